// The LV2 edition's DSP side through its C interface only, as a careless or
// hostile LV2 host would drive it: lv2_descriptor, instantiate at any rate
// (with or without urid:map), connect_port, activate, run with blocks of 0 to
// 4096 frames, control ports set to anything (NaN, infinities, far outside
// their ranges), audio in place or not, deactivate and activate again, and a
// MIDI input sequence made of wild events: times before the block, beyond it
// and out of order, types that are MIDI and that are not, body sizes of 0 to
// far beyond the sequence, and a sequence whose declared size ends anywhere,
// inside an event's header too. Each sequence lies in a buffer of exactly its
// declared size, so AddressSanitizer sees any read past its end.
//
// Beyond the sanitizers' own findings the run stops on a broken promise: an
// output sample that is not finite or lies outside -1..+1, a meter that is not
// finite or runs away (above 1000) while every input sample so far was finite
// and within -1..+1 (a non-finite input sample may show on the meters until
// the next control step puts them right).
// The port layout is the edition's published one: the audio inputs and
// outputs, one control per parameter, the MIDI input, the meters.
#include <fuzzer/FuzzedDataProvider.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "lv2_ports.h"
#include "zelIdentity.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

[[noreturn]] void fail(const char* what, double detail = 0.0)
{
    std::fprintf(stderr, "broken promise: %s (%g)\n", what, detail);
    std::abort();
}

constexpr uint32_t kAudioPorts = 4;
constexpr uint32_t kMidiPort = kLv2MidiIn;
constexpr uint32_t kFirstMeter = kLv2HiMeter;
constexpr uint32_t kControls = kLv2ParameterCount;
constexpr uint32_t kMaxFrames = 4096;
// A meter above this (+60 dBFS) on tame input has left every setting's range.
constexpr float kRunawayMeter = 1000.0f;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kWildFloats[] = {0.0f,     -0.0f,  1.0f,  0.5f,   -1.0f, 2.0f,   100.0f,  1000.0f, 5500.0f, 10000.0f,
                             20000.0f, -80.0f, 12.0f, 1e-45f, 1e30f, -1e30f, 3.4e38f, kInf,    -kInf,   NAN};
const double kRates[] = {8000.0,
                         11025.0,
                         16000.0,
                         22050.0,
                         44100.0,
                         48000.0,
                         96000.0,
                         384000.0,
                         0.0,
                         -1.0,
                         1.0,
                         1e12,
                         std::numeric_limits<double>::infinity(),
                         NAN};

// The URIDs a host hands out; every string gets its own number from 1 on.
std::vector<std::string> gUris;

LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < gUris.size(); ++i)
        if (gUris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    gUris.emplace_back(uri);
    return static_cast<LV2_URID>(gUris.size());
}

float wildFloat(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return in.PickValueInArray(kWildFloats);
    return in.ConsumeFloatingPoint<float>();
}

// A sequence as a host writes it, then cut to a declared size of the input's
// choosing; the buffer holds exactly that many bytes after the atom header.
std::vector<unsigned char> makeSequence(FuzzedDataProvider& in, uint32_t frames)
{
    const LV2_URID sequenceType = mapUri(nullptr, LV2_ATOM__Sequence);
    const LV2_URID midiType = mapUri(nullptr, LV2_MIDI__MidiEvent);
    std::vector<unsigned char> body(sizeof(LV2_Atom_Sequence_Body), 0);
    const int count = in.ConsumeIntegralInRange(0, 16);
    for (int k = 0; k < count; ++k) {
        LV2_Atom_Event event{};
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            event.time.frames = in.ConsumeIntegral<int64_t>();
            break;
        case 1:
            event.time.frames = in.ConsumeIntegralInRange<int64_t>(0, frames);
            break;
        default:
            event.time.frames = in.ConsumeIntegralInRange<int64_t>(0, frames > 0 ? frames - 1 : 0);
            break;
        }
        const int kind = in.ConsumeIntegralInRange(0, 5);
        event.body.type = kind < 4 ? midiType : kind == 4 ? sequenceType : in.ConsumeIntegral<uint32_t>();
        std::vector<unsigned char> data;
        if (in.ConsumeBool()) {  // mostly controller messages
            data = {static_cast<unsigned char>(0xB0 | in.ConsumeIntegralInRange(0, 15)),
                    static_cast<unsigned char>(in.ConsumeIntegralInRange(0, 8)), in.ConsumeIntegral<unsigned char>()};
        } else {
            data = in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange(0, 12));
        }
        event.body.size = in.ConsumeBool() ? static_cast<uint32_t>(data.size()) : in.ConsumeIntegral<uint32_t>();
        const unsigned char* header = reinterpret_cast<const unsigned char*>(&event);
        body.insert(body.end(), header, header + sizeof(event));
        body.insert(body.end(), data.begin(), data.end());
        body.resize((body.size() + 7) & ~size_t{7}, 0);
    }
    uint32_t declared = static_cast<uint32_t>(body.size());
    if (in.ConsumeBool())
        declared = in.ConsumeIntegralInRange<uint32_t>(0, declared);
    body.resize(declared);
    std::vector<unsigned char> sequence(sizeof(LV2_Atom) + declared);
    LV2_Atom atom{declared, in.ConsumeIntegralInRange(0, 7) != 0 ? sequenceType : in.ConsumeIntegral<uint32_t>()};
    std::memcpy(sequence.data(), &atom, sizeof(atom));
    std::memcpy(sequence.data() + sizeof(atom), body.data(), declared);
    return sequence;
}

// A tone, noise or silence at a wild level, with non-finite samples sprinkled in.
void fillInput(FuzzedDataProvider& in, std::vector<float>& samples, uint32_t frames)
{
    const int kind = in.ConsumeIntegralInRange(0, 2);
    const float level = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(0.0f, 2.0f) : wildFloat(in);
    uint32_t state = in.ConsumeIntegral<uint32_t>() | 1u;
    for (uint32_t i = 0; i < frames; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = static_cast<float>(state) * 4.656613e-10f - 1.0f;
        const float pick[] = {0.0f, sinf(static_cast<float>(i) * 0.05f), noise};
        samples[i] = level * pick[kind];
    }
    const int specials = in.ConsumeIntegralInRange(0, 3);
    for (int k = 0; k < specials && frames > 0; ++k)
        samples[in.ConsumeIntegralInRange<uint32_t>(0, frames - 1)] = wildFloat(in);
}

class Session {
public:
    Session(FuzzedDataProvider& in, const LV2_Descriptor* descriptor) : descriptor(descriptor)
    {
        LV2_URID_Map map{nullptr, mapUri};
        const LV2_Feature mapFeature{LV2_URID__map, &map};
        const LV2_Feature* withMap[] = {&mapFeature, nullptr};
        const LV2_Feature* none[] = {nullptr};
        const double rate = in.ConsumeBool() ? in.PickValueInArray(kRates) : in.ConsumeFloatingPoint<double>();
        handle = descriptor->instantiate(descriptor, rate, "", in.ConsumeIntegralInRange(0, 7) != 0 ? withMap : none);
        if (handle == nullptr)
            return;
        for (auto& channel : audio)
            channel.assign(kMaxFrames, 0.0f);
        for (uint32_t port = 0; port < kAudioPorts; ++port)
            descriptor->connect_port(handle, port, audio[port].data());
        for (uint32_t p = 0; p < kControls; ++p)
            descriptor->connect_port(handle, lv2PortOfParameter(static_cast<int>(p)), &controls[p]);
        descriptor->connect_port(handle, kLv2Latency, &latency);
        connectOutputs(0);
        sequence = makeSequence(in, 0);
        descriptor->connect_port(handle, kMidiPort, sequence.data());
        for (uint32_t m = 0; m < kLv2MeterCount; ++m)
            descriptor->connect_port(handle, kFirstMeter + m, &meters[m]);
        descriptor->activate(handle);
        active = true;
    }
    ~Session()
    {
        if (handle == nullptr)
            return;
        if (active)
            descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run(FuzzedDataProvider& in)
    {
        if (handle == nullptr)
            return;
        uint32_t budget = 1 << 16;  // frames per input: explore rather than wait
        while (in.remaining_bytes() > 0 && budget > 0) {
            switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1:
                for (int k = in.ConsumeIntegralInRange(1, 4); k > 0; --k)
                    controls[in.ConsumeIntegralInRange<uint32_t>(0, kControls - 1)] = wildFloat(in);
                break;
            case 2:
                controls[in.ConsumeIntegralInRange<uint32_t>(0, kControls - 1)] = in.ConsumeFloatingPointInRange(
                    -100.0f, 20000.0f);
                break;
            case 3:
                if (active)
                    descriptor->deactivate(handle);
                else
                    descriptor->activate(handle);
                active = !active;
                break;
            case 4:
                // In place: each output on its input, or both outputs on one buffer.
                connectOutputs(in.ConsumeIntegralInRange(0, 2));
                break;
            default: {
                const uint32_t frames = in.ConsumeBool() ? in.PickValueInArray({0u, 1u, 31u, 32u, 33u, 512u, 4096u})
                                                         : in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
                budget -= std::min(budget, frames > 0 ? frames : 1);
                runBlock(in, frames);
                break;
            }
            }
        }
    }

private:
    void connectOutputs(int how)
    {
        float* left = how == 0 ? audio[2].data() : audio[0].data();
        float* right = how == 0 ? audio[3].data() : how == 1 ? audio[1].data() : audio[0].data();
        outputs[0] = left;
        outputs[1] = right;
        descriptor->connect_port(handle, 2, left);
        descriptor->connect_port(handle, 3, right);
    }

    void runBlock(FuzzedDataProvider& in, uint32_t frames)
    {
        fillInput(in, audio[0], frames);
        fillInput(in, audio[1], frames);
        sequence = makeSequence(in, frames);
        descriptor->connect_port(handle, kMidiPort, sequence.data());
        descriptor->run(handle, frames);
        for (const float* channel : outputs)
            for (uint32_t i = 0; i < frames; ++i)
                if (!std::isfinite(channel[i]) || channel[i] < -1.0f || channel[i] > 1.0f)
                    fail("output sample not finite or outside -1..+1", channel[i]);
        for (const std::vector<float>& channel : {audio[0], audio[1]})
            for (uint32_t i = 0; i < frames; ++i)
                inputTame = inputTame && std::isfinite(channel[i]) && std::fabs(channel[i]) <= 1.0f;
        if (inputTame)
            for (float meter : meters) {
                if (!(std::fabs(meter) <= kRunawayMeter))
                    fail("meter not finite or running away on tame input", meter);
            }
    }

    const LV2_Descriptor* descriptor;
    LV2_Handle handle = nullptr;
    bool active = false;
    // Every input sample so far was finite and within -1..+1.
    bool inputTame = true;
    std::vector<float> audio[kAudioPorts];
    float* outputs[2] = {nullptr, nullptr};
    float controls[kControls] = {};
    float latency = 0.0f;
    float meters[kLv2MeterCount] = {};
    std::vector<unsigned char> sequence;
};

// A private settings folder, so that nothing of the user's is read or written.
std::filesystem::path gSettingsFolder;

void removeSettingsFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gSettingsFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gSettingsFolder = std::filesystem::temp_directory_path() / ("tressmor-fuzz-lv2-" + std::to_string(getpid()));
    std::filesystem::create_directories(gSettingsFolder / kTressmorIdentity.vendorFolder);
    setenv("XDG_CONFIG_HOME", gSettingsFolder.c_str(), 1);
    std::atexit(removeSettingsFolder);
    std::FILE* map = std::fopen(
        (gSettingsFolder / kTressmorIdentity.vendorFolder / kTressmorIdentity.midiMapFileName).c_str(), "w");
    if (map != nullptr) {
        // parameter controller: Mode, two Engine Types, a knob, a gain, the filter.
        std::fputs("8 1\n20 2\n12 4\n17 5\n4 6\n21 7\n", map);
        std::fclose(map);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const LV2_Descriptor* descriptor = lv2_descriptor(in.ConsumeIntegralInRange(0, 15) == 0 ? 1 : 0);
    if (descriptor == nullptr)
        return 0;
    Session session(in, descriptor);
    session.run(in);
    return 0;
}
