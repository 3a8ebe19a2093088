// A small LV2 host for the tests, on lilv (a real LV2 host library): finds the
// bundle through LV2_PATH, instantiates the plug-in with urid:map, connects
// and runs its ports, applies presets through lilv's state API and writes MIDI
// into its atom input. One Lv2World per test; instances borrow it.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// URIs become small integers in one table that the plug-in, lilv's state reader and the test's own
// event writer share, so a type number means the same to all three. The world owns that table and
// the loaded plug-in data, and an instance keeps a reference to the world, so the world must
// outlive it. Symbols are turned into port indices, which select slots in a value array the
// plug-in reads directly. A test builds a world, creates an instance, checks valid(), activates
// it, then sets values or presets before each run.
class Lv2UridMap {
public:
    Lv2UridMap()
    {
        // The C callbacks carry no object of their own, so the handle brings them back to this
        // one.
        map.handle = this;
        map.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Lv2UridMap*>(handle)->id(uri); };
        unmap.handle = this;
        unmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
            auto* self = static_cast<Lv2UridMap*>(handle);
            // Numbers start at 1, so urid 1 is uris[0]; 0 and numbers not yet given out yield
            // null.
            return urid >= 1 && urid <= self->uris.size() ? self->uris[urid - 1].c_str() : nullptr;
        };
        mapFeature = {LV2_URID__map, &map};
        unmapFeature = {LV2_URID__unmap, &unmap};
    }
    // Copying is off because the handles, the feature data and the features array hold addresses
    // inside this object.
    Lv2UridMap(const Lv2UridMap&) = delete;
    Lv2UridMap& operator=(const Lv2UridMap&) = delete;

    // Returns the number already given to an equal URI, or appends it and returns the new count:
    // the first URI gets 1, the second 2, and asking for the first again gives 1. Entries are
    // never removed, so a number keeps its meaning.
    LV2_URID id(const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Feature mapFeature{};
    LV2_Feature unmapFeature{};
    // LV2 expects the feature list to end with a null pointer.
    const LV2_Feature* features[3] = {&mapFeature, &unmapFeature, nullptr};

private:
    std::vector<std::string> uris;
};

class Lv2World {
public:
    explicit Lv2World(const std::string& lv2Path, const char* pluginUri = "urn:brackwater:tressmor")
    {
        world = lilv_world_new();
        LilvNode* path = lilv_new_string(world, lv2Path.c_str());
        // The search path has to be set before load_all, which is what scans it for bundles.
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, pluginUri);
        // Stays null when no loaded bundle describes pluginUri.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    ~Lv2World() { lilv_world_free(world); }
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    // Gives -1 for a symbol the plug-in does not have.
    int portIndex(const std::string& symbol) const
    {
        LilvNode* node = lilv_new_string(world, symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
        lilv_node_free(node);
        return port != nullptr ? static_cast<int>(lilv_port_get_index(plugin, port)) : -1;
    }
    uint32_t portCount() const { return lilv_plugin_get_num_ports(plugin); }
    // One entry for each port, audio and atom ports included, so that a port index can be used
    // directly as an array index. Ports without a default come back as NaN.
    std::vector<float> defaults() const
    {
        std::vector<float> values(portCount());
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, values.data());
        return values;
    }

    // The port values a preset stores, by symbol, read through lilv's state API.
    std::map<std::string, float> presetValues(const std::string& presetUri)
    {
        LilvNode* preset = lilv_new_uri(world, presetUri.c_str());
        // The preset's own data file must be loaded first; until then the world may know only that
        // the preset exists. If no state can be made from it, the result is an empty map.
        lilv_world_load_resource(world, preset);
        LilvState* state = lilv_state_new_from_world(world, &urids.map, preset);
        lilv_node_free(preset);
        std::map<std::string, float> values;
        if (state == nullptr)
            return values;
        // The callback is a plain C function pointer and so cannot capture; both pointers travel
        // through its data argument.
        struct Context {
            Lv2UridMap* urids;
            std::map<std::string, float>* values;
        } context{&urids, &values};
        lilv_state_emit_port_values(
            state,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
                auto* c = static_cast<Context*>(data);
                float number = 0.0f;
                // The state was read with the same URID map, so its type numbers can be compared
                // with ids from here. Float, double and 32-bit int values are converted to float;
                // a value of another type or size is recorded as 0.
                if (type == c->urids->id(LV2_ATOM__Float) && size == sizeof(float))
                    std::memcpy(&number, value, sizeof number);
                else if (type == c->urids->id(LV2_ATOM__Double) && size == sizeof(double))
                    number = static_cast<float>(*static_cast<const double*>(value));
                else if (type == c->urids->id(LV2_ATOM__Int) && size == sizeof(int32_t))
                    number = static_cast<float>(*static_cast<const int32_t*>(value));
                (*c->values)[symbol] = number;
            },
            &context);
        lilv_state_free(state);
        return values;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    Lv2UridMap urids;
};

// One instance with its port buffers: control ports hold values set by symbol;
// audio ports point at the caller's buffers for each run.
class Lv2Instance {
public:
    Lv2Instance(Lv2World& world, double rate) : world(world)
    {
        instance = lilv_plugin_instantiate(world.plugin, rate, world.urids.features);
        controls = world.defaults();
        // Built from 64-bit words, since atoms need 8-byte alignment; 8192 bytes in total.
        midiBuffer.assign(8192 / sizeof(uint64_t), 0);
        if (instance == nullptr)
            return;
        for (uint32_t port = 0; port < world.portCount(); ++port) {
            // The plug-in keeps these addresses, so controls must not be resized after this point.
            if (isControl(port))
                lilv_instance_connect_port(instance, port, &controls[port]);
        }
        midiPort = world.portIndex("midi_in");
        // Makes the buffer a valid empty sequence before the plug-in is given it.
        clearMidi();
        lilv_instance_connect_port(instance, midiPort, midiBuffer.data());
    }
    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        // An instance still active must be deactivated before it is freed; the flag avoids a
        // second deactivate after an explicit one.
        if (active)
            lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool valid() const { return instance != nullptr; }
    void activate()
    {
        lilv_instance_activate(instance);
        active = true;
    }
    void deactivate()
    {
        lilv_instance_deactivate(instance);
        active = false;
    }
    // Writes straight into the connected slot, so the plug-in sees the value at its next run. The
    // symbol must name an existing port.
    void set(const std::string& symbol, float value) { controls[world.portIndex(symbol)] = value; }
    float get(const std::string& symbol) const { return controls[world.portIndex(symbol)]; }
    // Ports the preset does not mention keep their current values.
    void applyPreset(const std::string& presetUri)
    {
        for (const auto& [symbol, value] : world.presetValues(presetUri))
            set(symbol, value);
    }

    struct Midi {
        uint32_t frame;
        uint8_t status, data1, data2;
    };
    // Runs frames through the four audio ports; midi goes into midi_in for this run only.
    void run(float* inL, float* inR, float* outL, float* outR, uint32_t frames, const std::vector<Midi>& midi = {})
    {
        float* audio[4] = {inL, inR, outL, outR};
        const char* symbols[4] = {"in_l", "in_r", "out_l", "out_r"};
        for (int i = 0; i < 4; ++i)
            lilv_instance_connect_port(instance, world.portIndex(symbols[i]), audio[i]);
        writeMidi(midi);
        lilv_instance_run(instance, frames);
        // Without this the next run would read the same events again.
        clearMidi();
    }

    LilvInstance* instance = nullptr;

private:
    // Tells control ports from audio and atom ports, which are connected to buffers of other
    // kinds.
    bool isControl(uint32_t port) const
    {
        LilvNode* control = lilv_new_uri(world.world, LV2_CORE__ControlPort);
        bool is = lilv_port_is_a(world.plugin, lilv_plugin_get_port_by_index(world.plugin, port), control);
        lilv_node_free(control);
        return is;
    }
    void clearMidi() { writeMidi({}); }
    // Rewrites the sequence from the start, keeping the events in the order given; their frames
    // should therefore ascend.
    void writeMidi(const std::vector<Midi>& midi)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(midiBuffer.data());
        sequence->atom.type = world.urids.id(LV2_ATOM__Sequence);
        // An atom's size leaves out its own 8-byte header, so an empty sequence counts only the
        // 8-byte body.
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        // Unit 0 means that time stamps are in frames.
        sequence->body.unit = 0;
        sequence->body.pad = 0;
        auto* at = reinterpret_cast<uint8_t*>(sequence + 1);
        for (const Midi& m : midi) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
            event->time.frames = m.frame;
            event->body.type = world.urids.id(LV2_MIDI__MidiEvent);
            event->body.size = 3;
            auto* bytes = reinterpret_cast<uint8_t*>(event + 1);
            bytes[0] = m.status;
            bytes[1] = m.data1;
            bytes[2] = m.data2;
            // Events start on 8-byte boundaries: 16 bytes of header plus 3 of MIDI make 19, padded
            // to 24. One event thus brings the sequence size to 8 + 24 = 32, while the event's own
            // size stays 3.
            const uint32_t step = lv2_atom_pad_size(sizeof(LV2_Atom_Event) + 3);
            at += step;
            sequence->atom.size += step;
        }
    }

    Lv2World& world;
    std::vector<float> controls;
    std::vector<uint64_t> midiBuffer;
    int midiPort = -1;
    bool active = false;
};
