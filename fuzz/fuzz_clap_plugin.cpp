// The CLAP edition at its host boundary: each input is a run of calls on one
// fresh instance made through clap_entry, as a careless or hostile host would
// make them: state.load of arbitrary bytes handed over in arbitrary pieces,
// and blocks of 0 to 2048 frames with input event lists of every kind
// (parameter values of any id, time and double, MIDI bytes, events whose
// size, space or type is wrong), params.flush with the same lists, activate
// and deactivate in between.
//
// Beyond the sanitizers' own findings, the run stops on a broken promise: an
// output sample that is not finite or lies outside -1..+1, a parameter value
// outside its range or not finite, a load that was taken but does not save
// back as the same record (a version 1 record: as the current version's of
// the same values, at 1x), a refused load that changed the instance.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "clap_abi.h"
#include "clap_extensions.h"

// Resolved at link time, so the plug-in's code is part of the fuzzer and no library is loaded.
extern "C" const clap_plugin_entry clap_entry;

namespace {

// Ends through abort, which the fuzzer reports as a crash of the current input. It doesn't return,
// so callers need no error path after it.
[[noreturn]] void fail(const char* what, double detail = 0.0)
{
    std::fprintf(stderr, "broken promise: %s (%g)\n", what, detail);
    std::abort();
}

// What a record the instance took saves back as: itself, or for a version 1
// record (26 values, from before the Oversampling choice) the current
// version's record of the same values with the choice at 1x (0.0).
std::vector<uint8_t> asCurrentRecord(const std::vector<uint8_t>& taken)
{
    constexpr size_t kHeader = 16, kOldValues = 26;
    // Bytes 4 to 7 hold the version, low byte first, so 1, 0, 0, 0 is version 1. A record of
    // another version is expected back byte for byte.
    if (taken.size() < kHeader || taken[4] != 1 || taken[5] != 0 || taken[6] != 0 || taken[7] != 0)
        return taken;
    // Header and old values take 16 + 4 * 26 = 120 bytes, which a version 1 record must have for
    // these ranges to be valid.
    std::vector<uint8_t> current(taken.begin(), taken.begin() + kHeader + 4 * kOldValues);
    current[4] = 2;
    // Only the low byte of the value count changes, from 26 to 27.
    current[8] = static_cast<uint8_t>(kOldValues + 1);
    // The new value takes bytes 120 to 123, and whatever followed the old values moves up by four.
    // Order matters: the tail must be appended after it.
    current.insert(current.end(), 4, 0);  // 0.0f
    current.insert(current.end(), taken.begin() + kHeader + 4 * kOldValues, taken.end());
    return current;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// Mixes ordinary values with ones that are hard to convert: 1e300 has no finite float, 1e-300
// becomes zero as a float, and a NaN makes every ordered comparison false.
const double kWildDoubles[] = {0.0,      -0.0,   1.0,   0.5,    -1.0,  2.0,   3.0, 7.0,         8.0,
                               0.999999, 1e-300, 1e300, -1e300, kInf,  -kInf, NAN, 100.0,       1000.0,
                               20000.0,  -80.0,  12.0,  6.0,    -60.0, 1e-45, 5.5, 4294967296.0};
// Blocks have at most 2048 frames, so 2047 is the last frame of the largest block and 2048 lies
// just past it. In shorter blocks more of these times are out of bounds.
const uint32_t kWildTimes[] = {0, 1, 2, 31, 32, 255, 511, 512, 1023, 2047, 2048, 65536, UINT32_MAX};

// An input event list that owns copies of its events. The callbacks find their object through ctx,
// so it must stay where it was built: a copied or moved one would still point at the old object.
struct Events {
    std::vector<std::vector<uint8_t>> slots;
    clap_input_events list{};

    Events()
    {
        list.ctx = this;
        list.size = [](const clap_input_events* l) {
            return static_cast<uint32_t>(static_cast<const Events*>(l->ctx)->slots.size());
        };
        list.get = [](const clap_input_events* l, uint32_t i) -> const clap_event_header* {
            const auto* self = static_cast<const Events*>(l->ctx);
            // An index past the end gives null, so a plug-in that asks too far gets no event
            // instead of a read outside the vector.
            if (i >= self->slots.size())
                return nullptr;
            return reinterpret_cast<const clap_event_header*>(self->slots[i].data());
        };
    }
    // Copies the event, so the caller's local may go out of scope. The space behind it is zeroed,
    // which keeps runs repeatable if more than the event itself is read.
    void add(const void* event, size_t size)
    {
        // Room for the largest event a header may claim to be, so a wrong size never reads past the slot.
        std::vector<uint8_t> slot(std::max<size_t>(size, sizeof(clap_event_param_value)) + 64, 0);
        std::memcpy(slot.data(), event, size);
        slots.push_back(std::move(slot));
    }
};

// An output event list that checks each event's header and keeps nothing. It accepts each event of
// a plausible size, so the plug-in never sees a full queue here.
struct Pushed {
    clap_output_events list{};
    Pushed()
    {
        list.ctx = this;
        list.try_push = [](const clap_output_events*, const clap_event_header* event) {
            // The null test must come first, as the rest reads the header; a null event is
            // reported as size -1.
            if (event == nullptr || event->size < sizeof(clap_event_header) || event->size > 256)
                fail("an output event of a wrong size", event != nullptr ? event->size : -1);
            return true;
        };
    }
};

// Shared by process and flush, so both see the same kinds of events. Times are drawn independently
// and not sorted, so a list can run backwards in time.
void fill(FuzzedDataProvider& in, Events& events)
{
    const int count = in.ConsumeIntegralInRange(0, 40);
    // Stops early once the input is used up; otherwise the provider would go on returning default
    // values and pad the list with near-identical events.
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const uint32_t time = in.ConsumeBool() ? in.PickValueInArray(kWildTimes) : in.ConsumeIntegral<uint32_t>();
        // 2 and 3 both land in the default case, so two of the four draws give an arbitrary
        // header.
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            clap_event_param_value event{};
            event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            // Half the choices stay among small ids so that events often reach a real parameter;
            // the others take the full 32-bit range.
            event.param_id = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 28)
                                              : in.ConsumeIntegral<uint32_t>();
            event.value = in.ConsumeBool() ? in.PickValueInArray(kWildDoubles) : in.ConsumeFloatingPoint<double>();
            events.add(&event, sizeof event);
            break;
        }
        case 1: {
            clap_event_midi event{};
            event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
            // 0xB0 with a channel in the low four bits is a MIDI control change, for example 0xB5
            // on the sixth channel. The data bytes below aren't limited to MIDI's seven bits.
            event.data[0] = in.ConsumeBool() ? static_cast<uint8_t>(0xB0 | in.ConsumeIntegralInRange(0, 15))
                                             : in.ConsumeIntegral<uint8_t>();
            event.data[1] = in.ConsumeIntegral<uint8_t>();
            event.data[2] = in.ConsumeIntegral<uint8_t>();
            events.add(&event, sizeof event);
            break;
        }
        default: {
            // Any header: a wrong size, space or type.
            clap_event_param_value event{};
            // The claimed size is independent of the bytes really copied, up to 80. By chance the
            // header can also come out valid, or name another event type over a parameter event's
            // payload.
            event.header.size = in.ConsumeIntegralInRange<uint32_t>(0, 80);
            event.header.time = time;
            event.header.space_id = in.ConsumeBool() ? CLAP_CORE_EVENT_SPACE_ID : in.ConsumeIntegral<uint16_t>();
            event.header.type = in.ConsumeIntegralInRange<uint16_t>(0, 14);
            event.header.flags = in.ConsumeIntegral<uint32_t>();
            event.param_id = in.ConsumeIntegralInRange<uint32_t>(0, 30);
            event.value = in.PickValueInArray(kWildDoubles);
            events.add(&event, sizeof event);
            break;
        }
        }
    }
}

// One plug-in instance and the calls made on it. The fuzz bytes choose each step, and every step
// is followed by a check of all parameter values.
class Session {
public:
    Session()
    {
        // Static, so the host outlives every instance that may hold a pointer to it. It offers no
        // extensions and ignores the plug-in's requests.
        static const clap_host host = {
            {1, 1, 6},
            nullptr,
            "fuzz",
            "",
            "",
            "1",
            [](const clap_host*, const char*) -> const void* { return nullptr; },
            [](const clap_host*) {},
            [](const clap_host*) {},
            [](const clap_host*) {},
        };
        const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
        plugin = factory->create_plugin(factory, &host, "com.brackwater.tressmor");
        // init must succeed before the extensions are asked for below.
        if (plugin == nullptr || !plugin->init(plugin))
            fail("no instance");
        params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    }
    ~Session()
    {
        // CLAP wants an instance deactivated before it is destroyed.
        if (active)
            plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }

    void run(FuzzedDataProvider& in)
    {
        // Choosing a step uses up at least one byte, so the loop ends even when the step itself
        // reads nothing, as reset does.
        while (in.remaining_bytes() > 0) {
            switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0:
                load(in);
                break;
            case 1:
                process(in);
                break;
            case 2:
                flush(in);
                break;
            case 3:
                toggleActive(in);
                break;
            default:
                plugin->reset(plugin);
                break;
            }
            // Checking after each step, not once at the end, ties a bad value to the call that
            // caused it.
            checkValues();
        }
    }

private:
    // Takes each write whole and reports it as fully written, so short writes are not exercised
    // here. It is also the way load compares the instance before and after.
    std::vector<uint8_t> save()
    {
        std::vector<uint8_t> bytes;
        clap_ostream stream{&bytes, [](const clap_ostream* s, const void* data, uint64_t size) -> int64_t {
                                auto* to = static_cast<std::vector<uint8_t>*>(s->ctx);
                                to->insert(to->end(), static_cast<const uint8_t*>(data),
                                           static_cast<const uint8_t*>(data) + size);
                                return static_cast<int64_t>(size);
                            }};
        if (!state->save(plugin, &stream))
            fail("state.save refused");
        return bytes;
    }

    void load(FuzzedDataProvider& in)
    {
        struct Reader {
            std::vector<uint8_t> bytes;
            // The next byte to hand out; it can't pass the end, because each read is cut to what
            // is left.
            size_t at = 0;
            size_t piece = 1;
        } reader;
        reader.piece = in.ConsumeIntegralInRange<size_t>(1, 300);
        reader.bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 5000));
        clap_istream stream{
            &reader, [](const clap_istream* s, void* data, uint64_t size) -> int64_t {
                auto* r = static_cast<Reader*>(s->ctx);
                // The smallest of what is left, what was asked for and the piece size. With 700
                // bytes, pieces of 300 and large requests, the reads give 300, 300, 100 and then
                // 0, which means the end of the stream.
                size_t n = std::min<size_t>({r->bytes.size() - r->at, static_cast<size_t>(size), r->piece});
                // An empty vector may have a null data pointer, which memcpy must not be given
                // even for zero bytes.
                if (n > 0)
                    std::memcpy(data, r->bytes.data() + r->at, n);
                r->at += n;
                return static_cast<int64_t>(n);
            }};
        // Must be taken before the load, as it is what a refused load is compared with.
        const std::vector<uint8_t> before = save();
        if (state->load(plugin, &stream)) {
            // The comparison covers all the bytes offered, so a load that takes a record with
            // extra bytes at the end must also save those bytes.
            if (save() != asCurrentRecord(reader.bytes))
                fail("a record taken does not save back as itself", static_cast<double>(reader.bytes.size()));
        } else if (save() != before) {
            fail("a refused record changed the instance");
        }
    }

    // Runs whether or not the instance is active. The order of the draws is part of the input
    // format: moving one changes what saved inputs do.
    void process(FuzzedDataProvider& in)
    {
        const uint32_t frames = in.ConsumeIntegralInRange<uint32_t>(0, 2048);
        Events events;
        fill(in, events);
        std::vector<float> left(frames), right(frames);
        // A sine that peaks at 0.8, within the allowed output range, with a period of about 126
        // frames.
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = right[i] = 0.8f * std::sin(0.05f * static_cast<float>(i));
        // The coin is drawn before the frame count is tested, so later draws don't shift when the
        // block is empty.
        if (in.ConsumeBool() && frames > 0)
            left[frames / 2] = std::numeric_limits<float>::quiet_NaN();
        float* io[2] = {left.data(), right.data()};
        // Input and output share these buffers, so processing is in place. A process call that
        // leaves the block untouched would leave the NaN there and fail the check below.
        clap_audio_buffer buffer{io, nullptr, in.ConsumeBool() ? 2u : 1u, 0, 0};
        Pushed out;
        clap_process p{};
        p.frames_count = frames;
        p.audio_inputs = &buffer;
        p.audio_outputs = &buffer;
        // With 0 the plug-in is told it has no input, although the pointer is set.
        p.audio_inputs_count = in.ConsumeIntegralInRange<uint32_t>(0, 1);
        p.audio_outputs_count = 1;
        p.in_events = &events.list;
        p.out_events = &out.list;
        plugin->process(plugin, &p);
        for (uint32_t i = 0; i < frames; ++i) {
            // With one channel the right buffer isn't part of the output, so 0 stands in for it.
            // The finite test is needed because a NaN passes the comparison with 1.
            for (float s : {left[i], buffer.channel_count == 2 ? right[i] : 0.0f})
                if (!std::isfinite(s) || std::fabs(s) > 1.0f)
                    fail("an output sample out of -1..1", s);
        }
    }

    // Sends parameter events without audio, in the active state as well as the inactive one.
    void flush(FuzzedDataProvider& in)
    {
        Events events;
        fill(in, events);
        Pushed out;
        params->flush(plugin, &events.list, &out.list);
    }

    void toggleActive(FuzzedDataProvider& in)
    {
        if (active) {
            // The reverse of the start below: processing stops before deactivation.
            plugin->stop_processing(plugin);
            plugin->deactivate(plugin);
            active = false;
            return;
        }
        // Some of these rates are unusable. If activation is refused, active stays false and the
        // next toggle tries again.
        const double rates[] = {44100.0, 48000.0, 96000.0, 8000.0, 192000.0, 0.0, -1.0, NAN};
        // 2048 is also the largest block process draws; the two must change together, or blocks
        // could exceed the promised maximum.
        active = plugin->activate(plugin, in.PickValueInArray(rates), 1, 2048);
        if (active)
            plugin->start_processing(plugin);
    }

    void checkValues()
    {
        for (uint32_t index = 0; index < params->count(plugin); ++index) {
            clap_param_info info{};
            double value = 0.0;
            // Info is looked up by index but value and text by id, so get_info has to run first to
            // supply the id.
            if (!params->get_info(plugin, index, &info) || !params->get_value(plugin, info.id, &value))
                fail("a parameter without info or value", index);
            // The finite test catches NaN, which neither range comparison would.
            if (!std::isfinite(value) || value < info.min_value || value > info.max_value)
                fail("a parameter value outside its range", value);
            char text[64];
            // The text is searched only after the call succeeds, as the array starts
            // uninitialised. The zero byte must lie within the 64 bytes, or the text was cut
            // without an end.
            if (!params->value_to_text(plugin, info.id, value, text, sizeof text) ||
                std::memchr(text, 0, sizeof text) == nullptr)
                fail("a value without a text", index);
        }
    }

    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    // True from a successful activate until deactivate; toggleActive and the destructor choose
    // their calls by it.
    bool active = false;
};

// Set once at start-up and read again by the exit handler. It was constructed before that handler
// is registered, so it is still alive when the handler runs.
std::filesystem::path gSettingsFolder;

void removeSettingsFolder()
{
    // The overload with an error code doesn't report file system errors by throwing, which would
    // end the process from inside an exit handler. After fail the folder stays, because abort
    // skips these handlers.
    std::error_code ignored;
    std::filesystem::remove_all(gSettingsFolder, ignored);
}

}  // namespace

// A private settings folder whose map file binds a few controllers, so MIDI
// reaches parameters; nothing of the user's is touched.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The process id keeps fuzzers running side by side out of each other's folders.
    gSettingsFolder = std::filesystem::temp_directory_path() / ("tressmor-clap-fuzz-" + std::to_string(getpid()));
    // The folders must exist before the map file is opened, since ofstream doesn't create them.
    std::filesystem::create_directories(gSettingsFolder / "Brackwater");
    // Set before the first instance is made, so each one sees this folder in its environment.
    setenv("XDG_CONFIG_HOME", gSettingsFolder.c_str(), 1);
    std::atexit(removeSettingsFolder);
    // The stream closes when this function returns, so the file is fully written before the first
    // input runs.
    std::ofstream map(gSettingsFolder / "Brackwater" / "Tressmor MIDI Assignments.txt", std::ios::trunc);
    map << "8 1\n20 2\n16 3\n12 4\n17 5\n4 6\n22 7\n21 7\n25 -1\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // A new instance for each input, so that a failure can be repeated from that input alone,
    // without the ones before it.
    Session session;
    session.run(in);
    return 0;
}
