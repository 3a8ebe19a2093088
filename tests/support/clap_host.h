// A small CLAP host for the host-level tests of the CLAP edition: it loads
// the built Tressmor.clap through clap_entry, offers the host extensions a
// desktop host offers (or none, as a scanning host), records what the
// plug-in asks of it, and drives processing with event lists of its own.
// Built on the same declarations as the adapter, nothing else.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clap_abi.h"
#include "clap_extensions.h"
#include "clap_preset_discovery.h"

namespace claptest {

// The module, loaded and initialised; deinit and unload when it goes.
class ClapModule {
public:
    // Failure doesn't throw: each of the three steps leaves its reason in why and ok() stays
    // false, so a test checks ok() before using the module.
    explicit ClapModule(const std::string& path = TRESSMOR_CLAP_PATH)
    {
        // RTLD_NOW makes an unresolved function symbol fail the load here instead of crashing at
        // its first call; RTLD_LOCAL keeps the module's symbols out of the lookup for libraries
        // loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // Copied into a string at once, because dlerror's text lasts only until the next dl
            // call.
            why = dlerror();
            return;
        }
        entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
        if (entry == nullptr)
            why = "no clap_entry";
        else if (!entry->init(path.c_str()))
            why = "init refused";
        else
            initialised = true;
    }
    ~ClapModule()
    {
        // deinit runs code inside the module, so it comes before dlclose, and only after an init
        // that succeeded. A module that refused init is still unloaded.
        if (initialised)
            entry->deinit();
        if (handle != nullptr)
            dlclose(handle);
    }
    // A copy would deinit and unload the same module twice.
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    bool ok() const { return initialised; }
    const std::string& error() const { return why; }
    const clap_plugin_entry* clapEntry() const { return entry; }
    // Needs ok(), since entry is dereferenced unchecked and is null when loading failed. A null
    // factory is passed on to the caller.
    const clap_plugin_factory* pluginFactory() const
    {
        return static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }
    const clap_preset_discovery_factory* presetFactory() const
    {
        return static_cast<const clap_preset_discovery_factory*>(entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    }

private:
    // Everything obtained from the module, factories and plug-in instances included, points into
    // this mapping, so the ClapModule must outlive each ClapInstance made from it.
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    bool initialised = false;
    std::string why;
};

// What the plug-in told its host.
struct HostLog {
    int rescans = 0;
    // The flags of all rescan requests ORed together; they don't tell which call brought which
    // flag.
    uint32_t rescanFlags = 0;
    int flushRequests = 0;
    int dirtyMarks = 0;
    int restartRequests = 0;
    int callbackRequests = 0;
    int processRequests = 0;
    int latencyChanges = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    // Unregistering erases the entry, so what remains here is what the plug-in still holds.
    std::map<clap_id, uint32_t> timers;  // id -> period
    std::map<int, uint32_t> fds;         // descriptor -> flags
    int guiClosed = 0;
    std::vector<std::string> presetsLoaded;
    std::vector<std::string> presetErrors;
};

// One host record per instance, with its extensions.
class ClapHost {
public:
    explicit ClapHost(bool offerExtensions = true) : extensions(offerExtensions)
    {
        record.clap_version = CLAP_VERSION_OURS;
        // The callbacks are plain C function pointers and cannot capture, so each finds its object
        // through host_data. That ties the record to this address and is why the class can't be
        // copied.
        record.host_data = this;
        record.name = "tressmor-test-host";
        record.vendor = "Brackwater";
        record.url = "";
        record.version = "1.0";
        record.get_extension = [](const clap_host* host, const char* id) -> const void* {
            return self(host)->extension(id);
        };
        record.request_restart = [](const clap_host* host) { ++self(host)->log.restartRequests; };
        record.request_process = [](const clap_host* host) { ++self(host)->log.processRequests; };
        record.request_callback = [](const clap_host* host) { ++self(host)->log.callbackRequests; };
    }
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const clap_host* clapHost() const { return &record; }
    HostLog log;
    // The answer given to a resize request; the request is logged either way.
    bool acceptResize = true;
    // Read at each extension query, so a change affects only later queries, not a table the
    // plug-in already fetched.
    bool offerTimers = true;

private:
    static ClapHost* self(const clap_host* host) { return static_cast<ClapHost*>(host->host_data); }

    const void* extension(const char* id) const
    {
        if (!extensions || id == nullptr)
            return nullptr;
        // Built anew on each call because offerTimers may change. With timers off the name still
        // matches but yields null, the same answer as for an unknown extension.
        const std::pair<const char*, const void*> offered[] = {
            {CLAP_EXT_PARAMS, &kParams},
            {CLAP_EXT_STATE, &kState},
            {CLAP_EXT_GUI, &kGui},
            {CLAP_EXT_TIMER_SUPPORT, offerTimers ? &kTimers : nullptr},
            {CLAP_EXT_POSIX_FD_SUPPORT, &kFds},
            {CLAP_EXT_LATENCY, &kLatency},
            {CLAP_EXT_PRESET_LOAD, &kPresetLoad},
        };
        for (const auto& [name, table] : offered)
            if (std::strcmp(name, id) == 0)
                return table;
        return nullptr;
    }

    // The extension tables are shared by all hosts and hold no state of their own; each callback
    // reaches its log through the host argument.
    static inline const clap_host_params kParams = {
        [](const clap_host* host, uint32_t flags) {
            ++self(host)->log.rescans;
            self(host)->log.rescanFlags |= flags;
        },
        [](const clap_host*, clap_id, uint32_t) {},
        [](const clap_host* host) { ++self(host)->log.flushRequests; },
    };
    static inline const clap_host_state kState = {[](const clap_host* host) { ++self(host)->log.dirtyMarks; }};
    // Resizing can be granted, while requests to show or hide the window are always refused.
    static inline const clap_host_gui kGui = {
        [](const clap_host*) {},
        [](const clap_host* host, uint32_t width, uint32_t height) {
            self(host)->log.resizeRequests.emplace_back(width, height);
            return self(host)->acceptResize;
        },
        [](const clap_host*) { return false; },
        [](const clap_host*) { return false; },
        [](const clap_host* host, bool) { ++self(host)->log.guiClosed; },
    };
    static inline const clap_host_timer_support kTimers = {
        [](const clap_host* host, uint32_t period, clap_id* id) {
            // One counter for all hosts in the process, so ids run 100, 101, 102 and no two hosts
            // hand out the same one. Unregistering an id on the wrong host finds nothing and
            // returns false.
            static clap_id next = 100;
            *id = next++;
            self(host)->log.timers[*id] = period;
            return true;
        },
        [](const clap_host* host, clap_id id) { return self(host)->log.timers.erase(id) == 1; },
    };
    // Registering and modifying both overwrite the entry, so the map shows the latest flags;
    // removing a descriptor that isn't there returns false.
    static inline const clap_host_posix_fd_support kFds = {
        [](const clap_host* host, int fd, uint32_t flags) {
            self(host)->log.fds[fd] = flags;
            return true;
        },
        [](const clap_host* host, int fd, uint32_t flags) {
            self(host)->log.fds[fd] = flags;
            return true;
        },
        [](const clap_host* host, int fd) { return self(host)->log.fds.erase(fd) == 1; },
    };
    static inline const clap_host_latency kLatency = {[](const clap_host* host) { ++self(host)->log.latencyChanges; }};
    // A null key is logged as "(null)", since a std::string can't be built from a null pointer.
    static inline const clap_host_preset_load kPresetLoad = {
        [](const clap_host* host, uint32_t, const char*, const char* key, int32_t, const char*) {
            self(host)->log.presetErrors.emplace_back(key != nullptr ? key : "(null)");
        },
        [](const clap_host* host, uint32_t, const char*, const char* key) {
            self(host)->log.presetsLoaded.emplace_back(key != nullptr ? key : "(null)");
        },
    };

    clap_host record{};
    bool extensions;
};

// Input events, laid out before processing: each event in a slot of its own.
class InputEvents {
public:
    // Must be at least the size of the largest event used: the input side cuts off longer ones and
    // the output side refuses them.
    static constexpr size_t kSlot = 64;

    InputEvents()
    {
        list.ctx = this;
        list.size = [](const clap_input_events* l) {
            return static_cast<uint32_t>(static_cast<const InputEvents*>(l->ctx)->slots.size());
        };
        // The pointer leads into the vector, so adding or clearing events invalidates it; the list
        // must stay unchanged while a block is processed. An index past the end gives null.
        list.get = [](const clap_input_events* l, uint32_t i) -> const clap_event_header* {
            const auto* self = static_cast<const InputEvents*>(l->ctx);
            return i < self->slots.size() ? reinterpret_cast<const clap_event_header*>(self->slots[i].data()) : nullptr;
        };
    }
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    // Events are handed over in the order they were added, without sorting, so add them by
    // ascending time as CLAP requires.
    void param(uint32_t time, clap_id id, double value)
    {
        clap_event_param_value event{};
        event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        event.param_id = id;
        // -1 is CLAP's wildcard: the value addresses the parameter as a whole, not a single note,
        // port, channel or key.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        add(&event, sizeof event);
    }
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
    {
        clap_event_midi event{};
        event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
        event.port_index = 0;
        event.data[0] = status;
        event.data[1] = data1;
        event.data[2] = data2;
        add(&event, sizeof event);
    }
    // Any bytes as an event (at most a slot's worth).
    void raw(const void* bytes, size_t size)
    {
        // Zero-filled first, so a 10-byte event is followed by 54 zero bytes; of an 80-byte one
        // only the first 64 are kept.
        std::array<uint8_t, kSlot> slot{};
        std::memcpy(slot.data(), bytes, size < kSlot ? size : kSlot);
        slots.push_back(slot);
    }
    void clear() { slots.clear(); }
    size_t size() const { return slots.size(); }
    const clap_input_events* clapList() const { return &list; }

private:
    void add(const void* event, size_t size) { raw(event, size); }
    std::vector<std::array<uint8_t, kSlot>> slots;
    clap_input_events list{};
};

// Output events the plug-in pushes, copied; room reserved up front so that
// pushing allocates nothing while the realtime test counts.
class OutputEvents {
public:
    explicit OutputEvents(size_t capacity = 4096)
    {
        events.reserve(capacity);
        list.ctx = this;
        list.try_push = [](const clap_output_events* l, const clap_event_header* event) {
            auto* self = static_cast<OutputEvents*>(l->ctx);
            // Refusing when size reaches capacity means push_back never has to grow the vector,
            // which would allocate. A null event or one larger than a slot is refused as well.
            if (event == nullptr || event->size > InputEvents::kSlot || self->events.size() == self->events.capacity())
                return false;
            std::array<uint8_t, InputEvents::kSlot> slot{};
            std::memcpy(slot.data(), event, event->size);
            self->events.push_back(slot);
            return true;
        };
    }
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events* clapList() const { return &list; }
    size_t size() const { return events.size(); }
    // No bounds check: i must be below size().
    const clap_event_header& header(size_t i) const
    {
        return *reinterpret_cast<const clap_event_header*>(events[i].data());
    }
    // The type isn't checked either, so look at header(i) before choosing Event.
    template <typename Event>
    const Event& as(size_t i) const
    {
        return *reinterpret_cast<const Event*>(events[i].data());
    }
    // Clearing keeps the vector's capacity, so later pushes still don't allocate.
    void clear() { events.clear(); }

private:
    std::vector<std::array<uint8_t, InputEvents::kSlot>> events;
    clap_output_events list{};
};

// One plug-in instance made through the module's factory.
class ClapInstance {
public:
    // Needs a module whose ok() is true. When the factory is missing, or creation or init fails,
    // plugin stays null and ok() reports it.
    explicit ClapInstance(const ClapModule& module, bool offerExtensions = true) : host(offerExtensions)
    {
        const clap_plugin_factory* factory = module.pluginFactory();
        if (factory == nullptr)
            return;
        plugin = factory->create_plugin(factory, host.clapHost(), "com.brackwater.tressmor");
        // CLAP leaves destroying to the host even when init fails. Nulling the pointer then keeps
        // the destructor from destroying it again.
        if (plugin != nullptr && !plugin->init(plugin)) {
            plugin->destroy(plugin);
            plugin = nullptr;
        }
    }
    ~ClapInstance()
    {
        if (plugin == nullptr)
            return;
        // CLAP's order of teardown: stop processing, deactivate, destroy. It runs before the
        // members go, so the host record is still there for calls the plug-in makes meanwhile.
        if (processing)
            plugin->stop_processing(plugin);
        if (active)
            plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    bool ok() const { return plugin != nullptr; }
    const clap_plugin* clap() const { return plugin; }
    // Needs ok(). Gives null when the plug-in lacks the extension, and value(), saveState() and
    // loadState() use the result unchecked.
    template <typename Extension>
    const Extension* ext(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params* params() const { return ext<clap_plugin_params>(CLAP_EXT_PARAMS); }
    const clap_plugin_state* state() const { return ext<clap_plugin_state>(CLAP_EXT_STATE); }
    const clap_plugin_gui* gui() const { return ext<clap_plugin_gui>(CLAP_EXT_GUI); }

    bool activate(double rate = 44100.0, uint32_t maxFrames = 512)
    {
        active = plugin->activate(plugin, rate, 1, maxFrames);
        // If starting is refused, active stays true, so deactivate() or the destructor still
        // deactivates the plug-in.
        if (active)
            processing = plugin->start_processing(plugin);
        return active && processing;
    }
    void deactivate()
    {
        if (processing)
            plugin->stop_processing(plugin);
        // Resetting both flags makes a second call, or the destructor afterwards, skip the steps
        // already done.
        processing = false;
        if (active)
            plugin->deactivate(plugin);
        active = false;
    }

    // One stereo block through separate buffers, with events in and out.
    int32_t process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames,
                    const InputEvents* in = nullptr, OutputEvents* out = nullptr)
    {
        // The CLAP buffer struct holds non-const channel pointers for inputs too, hence the cast.
        float* inputs[2] = {const_cast<float*>(inLeft), const_cast<float*>(inRight)};
        float* outputs[2] = {outLeft, outRight};
        clap_audio_buffer input{inputs, nullptr, 2, 0, 0};
        clap_audio_buffer output{outputs, nullptr, 2, 0, 0};
        clap_process p{};
        p.steady_time = steadyTime;
        p.frames_count = frames;
        p.audio_inputs = &input;
        p.audio_outputs = &output;
        p.audio_inputs_count = 1;
        p.audio_outputs_count = 1;
        // CLAP expects valid event lists, so a caller who passes none gets an empty input list and
        // an output list whose contents are dropped.
        p.in_events = in != nullptr ? in->clapList() : empty.clapList();
        p.out_events = out != nullptr ? out->clapList() : discard.clapList();
        // Counts frames across calls: three blocks of 256 are stamped 0, 256 and 512. Deactivating
        // doesn't reset it.
        steadyTime += frames;
        const int32_t status = plugin->process(plugin, &p);
        // Without this, events from many blocks would pile up until the list was full and pushes
        // were refused.
        discard.clear();
        return status;
    }

    double value(clap_id id) const
    {
        // -1 comes back if get_value writes nothing; its return value isn't looked at.
        double v = -1.0;
        params()->get_value(plugin, id, &v);
        return v;
    }
    bool loadPreset(int program)
    {
        const auto* load = ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
        // The preset key is the program number in decimal, 12 as "12". The location is null
        // because the presets live in the plug-in itself.
        const std::string key = std::to_string(program);
        return load != nullptr &&
               load->from_location(plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key.c_str());
    }

    std::vector<uint8_t> saveState() const
    {
        std::vector<uint8_t> bytes;
        // Takes each write whole, so the plug-in never meets a short write here.
        clap_ostream stream{&bytes, [](const clap_ostream* s, const void* data, uint64_t size) -> int64_t {
                                auto* to = static_cast<std::vector<uint8_t>*>(s->ctx);
                                const auto* from = static_cast<const uint8_t*>(data);
                                to->insert(to->end(), from, from + size);
                                return static_cast<int64_t>(size);
                            }};
        // A failed save returns an empty vector, dropping whatever was written before the failure.
        if (!state()->save(plugin, &stream))
            bytes.clear();
        return bytes;
    }
    // Loads bytes handed over at most chunk bytes a read.
    bool loadState(const std::vector<uint8_t>& bytes, size_t chunk = SIZE_MAX)
    {
        struct Reader {
            const std::vector<uint8_t>* bytes;
            size_t at;
            size_t chunk;
        } reader{&bytes, 0, chunk};
        // Each read gives the least of what is left, what is asked for and chunk: with 10 bytes
        // left, 8 asked and a chunk of 3 it gives 3. At the end it gives 0, CLAP's end of stream.
        // A small chunk thus tests that the plug-in keeps reading after short reads.
        clap_istream stream{&reader, [](const clap_istream* s, void* data, uint64_t size) -> int64_t {
                                auto* r = static_cast<Reader*>(s->ctx);
                                size_t n = r->bytes->size() - r->at;
                                n = n < size ? n : static_cast<size_t>(size);
                                n = n < r->chunk ? n : r->chunk;
                                std::memcpy(data, r->bytes->data() + r->at, n);
                                r->at += n;
                                return static_cast<int64_t>(n);
                            }};
        return state()->load(plugin, &stream);
    }

    // Public so that tests can read its log and set its switches.
    ClapHost host;

private:
    const clap_plugin* plugin = nullptr;
    bool active = false;
    bool processing = false;
    int64_t steadyTime = 0;
    InputEvents empty;
    OutputEvents discard;
};

}  // namespace claptest
