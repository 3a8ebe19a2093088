// MIDI controllers through the VST interface, with bindings from the map file.
#include <vector>

#include "plugin_fixture.h"
#include "midi_temp_config_home.h"

namespace {

// The tests that need bindings write this file before loading the plug-in, one "parameter
// controller" pair per line.
const std::string kMapName = "Tressmor MIDI Assignments.txt";

constexpr VstInt32 kFilterFrequency = 21;
constexpr VstInt32 kInputLevel = 23;
constexpr VstInt32 kOutputLevel = 24;

}  // namespace

TEST(MidiHost, MapFileBindsControllersThatSetParametersWithoutAutomation)
{
    TempConfigHome config;
    // parameter, controller: 74 drives the filter, 7 both levels in file order.
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile(kMapName), "21 74\n23 7\n24 7\n");
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    // Counted after start, so whatever loading and starting report to the host is left out of the
    // comparison at the end.
    size_t automationsBefore = plugin->log().automations.size();

    struct Case {
        unsigned char status, controller, value;
        std::vector<VstInt32> changed;
        float expected;
    };
    // The low four bits of the status byte are the channel, so 0xB3 is channel 4. A value of 64
    // gives 64 * (1/127), about 0.5039, and not exactly one half.
    const Case cases[] = {
        {0xB0, 74, 127, {kFilterFrequency}, 1.0f},
        {0xBF, 74, 0, {kFilterFrequency}, 0.0f},  // channel 16 alike
        {0xB3, 7, 64, {kInputLevel, kOutputLevel}, 64.0f * (1.0f / 127.0f)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin->sendMidi({{c.status, c.controller, c.value}}), 1);
        for (VstInt32 index : c.changed)
            EXPECT_FLOAT_EQ(plugin->getParameter(index), c.expected) << int(c.controller) << " -> " << index;
    }
    EXPECT_EQ(plugin->log().automations.size(), automationsBefore);
}

TEST(MidiHost, NotesPitchBendAndUnboundControllersChangeNothing)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile(kMapName), "21 74\n");
    auto plugin = loadTressmor();
    plugin->start();
    std::vector<float> before;
    for (VstInt32 i = 0; i < 26; ++i)
        before.push_back(plugin->getParameter(i));
    // Every message but 0xB0 75 carries 74, the bound controller's number, as its first data byte,
    // so only the status byte can tell it from a controller change. Controller 75 has no line in
    // the map.
    plugin->sendMidi({{0x90, 74, 100}, {0x80, 74, 0}, {0xE0, 74, 5}, {0xA0, 74, 3}, {0xB0, 75, 3}, {0xD0, 74, 0}});
    for (VstInt32 i = 0; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), before[i]) << i;
}

TEST(MidiHost, MalformedEventListsAreSurvived)
{
    TempConfigHome config;
    auto plugin = loadTressmor();
    plugin->start();
    // A null list is refused with 0, while a list without events counts as handled and returns 1.
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, nullptr), 0);
    VstEvents empty{};
    empty.numEvents = 0;
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &empty), 1);
    // VstEvents itself has room for two pointers, so no larger block is needed. The null entry
    // comes first, so the handler must get past it to reach the sysex event.
    VstEvents holes{};
    holes.numEvents = 2;
    holes.events[0] = nullptr;
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    holes.events[1] = &sysex;
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &holes), 1);
}

TEST(MidiHost, NoConfigFolderStillWorks)
{
    TempConfigHome config;
    // Nothing can be created under /proc, so the plug-in can neither find this folder nor make it.
    // The variable must be set before the load.
    setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    EXPECT_EQ(plugin->sendMidi({{0xB0, 1, 64}}), 1);
}
