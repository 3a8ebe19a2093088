// The module as a CLAP host first meets it: the one exported symbol, the
// entry's version and factories, the descriptor, the extensions an instance
// offers, an instance made by a host that offers no extensions at all (as a
// scanning host), and the preset discovery factory's 64 factory programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "clap_host.h"
#include "hosttests_audio.h"

using namespace claptest;

namespace {

// Lists the names in the dynamic symbol table of the shared object at path by running nm and
// keeping the text after the last space of each output line. A pipe that can't be opened gives an
// empty list, and so does a failing nm, whose messages go to /dev/null; a caller that expects at
// least one name therefore fails in both cases rather than passing unnoticed.
std::vector<std::string> exportedSymbols(const char* path)
{
    std::vector<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        const size_t last = text.find_last_of(' ');
        // Take the line "0000000000001139 T clap_entry" and its newline: the last space is at 18
        // and the last character before the line end at 28, so the length is 28 - 18 = 10, exactly
        // the name without its newline.
        if (last != std::string::npos)
            names.push_back(text.substr(last + 1, text.find_last_not_of("\r\n") - last));
    }
    pclose(pipe);
    return names;
}

// Copies the descriptor's feature words into strings so they can be compared as one vector. The
// array carries no count and ends at a null pointer; a null array gives an empty list.
std::vector<std::string> features(const clap_plugin_descriptor& descriptor)
{
    std::vector<std::string> words;
    for (const char* const* f = descriptor.features; f != nullptr && *f != nullptr; ++f)
        words.emplace_back(*f);
    return words;
}

}  // namespace

TEST(ClapEntry, TheModuleExportsClapEntryAlone)
{
    // The whole vector is compared, so a second exported symbol fails the test just as a missing
    // clap_entry does.
    EXPECT_EQ(exportedSymbols(TRESSMOR_CLAP_PATH), std::vector<std::string>{"clap_entry"});
}

TEST(ClapEntry, EntryAndDescriptorNameTheEffect)
{
    ClapModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    EXPECT_EQ(module.clapEntry()->clap_version.major, 1u);
    EXPECT_EQ(module.clapEntry()->get_factory("no.such-factory"), nullptr);
    EXPECT_EQ(module.clapEntry()->get_factory(nullptr), nullptr);
    const clap_plugin_factory* factory = module.pluginFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // With a count of 1 the only valid index is 0, so index 1 is the first one past the end and
    // must give null.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->clap_version.major, 1u);
    EXPECT_STREQ(descriptor->id, "com.brackwater.tressmor");
    EXPECT_STREQ(descriptor->name, "Tressmor");
    EXPECT_STREQ(descriptor->vendor, "Brackwater, Inc.");
    EXPECT_STREQ(descriptor->version, "1.0.0");
    EXPECT_STREQ(descriptor->description, "A three-band distortion");
    EXPECT_EQ(features(*descriptor), (std::vector<std::string>{"audio-effect", "distortion", "stereo"}));
    for (const char* text : {descriptor->url, descriptor->manual_url, descriptor->support_url, descriptor->description})
        EXPECT_NE(text, nullptr);
}

TEST(ClapEntry, TheFactoryRefusesOtherIdsAndHostsOfAnotherMajorVersion)
{
    ClapModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    const clap_plugin_factory* factory = module.pluginFactory();
    ClapHost host;
    EXPECT_EQ(factory->create_plugin(factory, host.clapHost(), "com.brackwater.other"), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, host.clapHost(), nullptr), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, "com.brackwater.tressmor"), nullptr);
    // A copy of a host that is otherwise complete, so that the version is the only thing the
    // factory can object to in the last call.
    clap_host old = *host.clapHost();
    old.clap_version = {0, 9, 0};
    EXPECT_EQ(factory->create_plugin(factory, &old, "com.brackwater.tressmor"), nullptr);
}

// Hosts initialise and close a module many times over (one scan per type).
TEST(ClapEntry, RepeatedInitAndDeinitKeepTheFactoryWorking)
{
    for (int round = 0; round < 3; ++round) {
        // Both objects live inside the loop body, so each round builds them anew. The instance is
        // declared after the module and is thus destroyed first, while the module it came from
        // still exists; keep that order.
        ClapModule module;
        ASSERT_TRUE(module.ok()) << module.error();
        ClapInstance instance(module);
        ASSERT_TRUE(instance.ok()) << round;
    }
}

TEST(ClapEntry, AnInstanceOffersTheExtensionsOfTheEdition)
{
    ClapModule module;
    ClapInstance instance(module);
    ASSERT_TRUE(instance.ok());
    // The last two ids are two names for preset loading, the current one and the compatibility
    // one, and both must be answered.
    for (const char* id : {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI,
                           CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_LATENCY, CLAP_EXT_RENDER,
                           CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT})
        EXPECT_NE(instance.ext<void>(id), nullptr) << id;
    for (const char* id : {"clap.note-name", "clap.thread-pool", "", "clap.params.draft"})
        EXPECT_EQ(instance.ext<void>(id), nullptr) << id;
    EXPECT_EQ(instance.clap()->get_extension(instance.clap(), nullptr), nullptr);
}

TEST(ClapEntry, OneStereoMainPortEachWayInPlaceAndOneMidiNoteInput)
{
    ClapModule module;
    ClapInstance instance(module);
    ASSERT_TRUE(instance.ok());
    const auto* audio = instance.ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    for (bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        ASSERT_EQ(audio->count(instance.clap(), input), 1u);
        clap_audio_port_info info{};
        ASSERT_TRUE(audio->get(instance.clap(), 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        // Masked, so that further flags on the port don't fail the test; only the main bit is
        // required.
        EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        // The pair names the port of the opposite direction that may share its buffer. Both ports
        // have id 0, so input 0 and output 0 point at each other and a host may process in place.
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_FALSE(audio->get(instance.clap(), 1, input, &info));
        EXPECT_FALSE(audio->get(instance.clap(), 0, input, nullptr));
    }
    const auto* notes = instance.ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ(notes->count(instance.clap(), true), 1u);
    EXPECT_EQ(notes->count(instance.clap(), false), 0u);
    clap_note_port_info info{};
    ASSERT_TRUE(notes->get(instance.clap(), 0, true, &info));
    // The field is a bit mask, but it is compared whole: offering another dialect beside MIDI
    // would fail here.
    EXPECT_EQ(info.supported_dialects, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ(info.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_FALSE(notes->get(instance.clap(), 0, false, &info));
}

// A scanning host offers no host extension; the instance still answers
// everything a scan asks and processes.
TEST(ClapEntry, AnInstanceOfAHostWithoutExtensionsInitialisesAndProcesses)
{
    ClapModule module;
    ClapInstance instance(module, false);
    ASSERT_TRUE(instance.ok());
    // The ids run from 0 to 26. The last, 26, is Oversampling, which the 26 host values compared
    // in the preset load test don't include.
    EXPECT_EQ(instance.params()->count(instance.clap()), 27u);
    const auto* gui = instance.gui();
    EXPECT_TRUE(gui->is_api_supported(instance.clap(), CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(gui->is_api_supported(instance.clap(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(instance.clap(), "wayland", false));
    EXPECT_FALSE(instance.saveState().empty());
    ASSERT_TRUE(instance.activate());
    std::vector<float> left = hosttests::sine(440.0, 0.5f, 512), right = left, outL(512), outR(512);
    EXPECT_EQ(instance.process(left.data(), right.data(), outL.data(), outR.data(), 512), CLAP_PROCESS_CONTINUE);
    // outL starts as zeros, so a peak above 0 shows that process wrote sound into it.
    EXPECT_GT(hosttests::peak(outL), 0.0f);
    const auto* latency = instance.ext<clap_plugin_latency>(CLAP_EXT_LATENCY);
    // Zero holds for the settings of a new instance; the lifecycle tests read 36 once Oversampling
    // is set to 4x and the instance is activated again.
    EXPECT_EQ(latency->get(instance.clap()), 0u);
}

namespace {

// Collects what the provider reports. The C callbacks get it back through the indexer_data and
// receiver_data pointers, so it must outlive the provider. Presets hold their own strings and can
// be read after the provider is destroyed, whereas a location is a plain struct copy whose
// pointers still belong to the provider.
struct Indexed {
    std::vector<clap_preset_discovery_location> locations;
    struct Preset {
        std::string name, key;
        std::vector<std::string> pluginIds;
        uint32_t flags = 0;
    };
    std::vector<Preset> presets;
};

}  // namespace

TEST(ClapEntry, ThePresetDiscoveryProviderListsTheSixtyFourProgramsInsideThePlugin)
{
    ClapModule module;
    ASSERT_TRUE(module.ok());
    const clap_preset_discovery_factory* factory = module.presetFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(module.clapEntry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factory);
    ASSERT_EQ(factory->count(factory), 1u);
    const clap_preset_discovery_provider_descriptor* descriptor = factory->get_descriptor(factory, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);

    Indexed indexed;
    clap_preset_discovery_indexer indexer{};
    indexer.clap_version = CLAP_VERSION_OURS;
    indexer.name = "test indexer";
    indexer.indexer_data = &indexed;
    // The lambda captures nothing, as it must to convert to a C function pointer; its state comes
    // through indexer_data.
    indexer.declare_location = [](const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* l) {
        static_cast<Indexed*>(i->indexer_data)->locations.push_back(*l);
        return true;
    };
    EXPECT_EQ(factory->create(factory, &indexer, "no.such.provider"), nullptr);
    const clap_preset_discovery_provider* provider = factory->create(factory, &indexer, descriptor->id);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->init(provider));
    ASSERT_EQ(indexed.locations.size(), 1u);
    EXPECT_EQ(indexed.locations[0].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
    EXPECT_EQ(indexed.locations[0].location, nullptr);
    EXPECT_EQ(indexed.locations[0].flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);

    // Callbacks not assigned below stay null. If the provider comes to report more about a preset,
    // the matching callback has to be set here as well.
    clap_preset_discovery_metadata_receiver receiver{};
    receiver.receiver_data = &indexed;
    receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key) {
        // Opens a new entry, and the two callbacks below fill in the last one. They rely on
        // begin_preset having come first, since back() on an empty vector is undefined.
        static_cast<Indexed*>(r->receiver_data)->presets.push_back({name, key, {}, 0});
        return true;
    };
    receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id) {
        static_cast<Indexed*>(r->receiver_data)
            ->presets.back()
            .pluginIds.push_back(std::string(id->abi) + ":" + id->id);
    };
    receiver.set_flags = [](const clap_preset_discovery_metadata_receiver* r, uint32_t flags) {
        static_cast<Indexed*>(r->receiver_data)->presets.back().flags = flags;
    };
    // The receiver is the same as in the next call, so the later count of exactly 64 also shows
    // that this refused call added no preset.
    EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/x", &receiver));
    ASSERT_TRUE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &receiver));
    provider->destroy(provider);

    ASSERT_EQ(indexed.presets.size(), 64u);
    std::set<std::string> keys;
    auto vst = hosttests::started();
    ASSERT_NE(vst, nullptr);
    for (size_t i = 0; i < indexed.presets.size(); ++i) {
        const Indexed::Preset& preset = indexed.presets[i];
        SCOPED_TRACE(preset.name);
        // The key is the program's index in decimal, program 22 having the key "22", which is the
        // form the preset load test sees reported to the host.
        EXPECT_EQ(preset.key, std::to_string(i));
        keys.insert(preset.key);
        EXPECT_EQ(preset.pluginIds, std::vector<std::string>{"clap:com.brackwater.tressmor"});
        EXPECT_EQ(preset.flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        // The VST 2.4 edition shows 24 characters of the same name.
        EXPECT_EQ(preset.name.substr(0, 24), vst->programNameIndexed(static_cast<VstInt32>(i)));
    }
    EXPECT_EQ(keys.size(), 64u);
}

TEST(ClapEntry, PresetLoadTakesAProgramsKeyAndRefusesTheRest)
{
    ClapModule module;
    ClapInstance instance(module);
    ASSERT_TRUE(instance.ok());
    const auto* load = instance.ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    auto vst = hosttests::started();
    vst->setProgram(22);
    // Starts from an empty log, so the entries checked below come from the loads in this test and
    // not from creating the instance.
    instance.host.log = HostLog();
    ASSERT_TRUE(instance.loadPreset(22));
    EXPECT_EQ(instance.host.log.presetsLoaded, std::vector<std::string>{"22"});
    EXPECT_GE(instance.host.log.rescans, 1);
    EXPECT_EQ(instance.host.log.rescanFlags & CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_VALUES);
    // The instance now holds the VST edition's program 22: its state record
    // (program number, then the 26 host values from byte 16) says so.
    const std::vector<uint8_t> state = instance.saveState();
    // 16 bytes of header and 26 floats of 4 bytes make 120, the least that the reads below need.
    ASSERT_GE(state.size(), 16u + 4u * 26u);
    EXPECT_EQ(state[12], 22);
    for (VstInt32 index = 0; index < 26; ++index) {
        float value = 0.0f;
        // Value 3, for example, lies at byte 16 + 4 * 3 = 28. Copying the bytes avoids reading a
        // float through a pointer into a byte buffer.
        std::memcpy(&value, state.data() + 16 + 4 * index, sizeof value);
        EXPECT_EQ(value, vst->getParameter(index)) << index;
    }
    const std::vector<uint8_t> before = instance.saveState();
    // "64" is one past the last program, "1x" and " 3" would get through a lenient number parser,
    // and the twenty nines overflow even 64 bits.
    for (const char* key : {"64", "-1", "", "1x", " 3", "abc", "99999999999999999999"})
        EXPECT_FALSE(load->from_location(instance.clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, key)) << key;
    EXPECT_FALSE(load->from_location(instance.clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
    EXPECT_FALSE(load->from_location(instance.clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/preset", "3"));
    EXPECT_EQ(instance.saveState(), before);
    // Seven keys from the loop, the null key and the file location make nine. The log has not been
    // cleared since before the successful load, so that load must have reported no error either.
    EXPECT_EQ(instance.host.log.presetErrors.size(), 9u);
}
