// MIDI controllers through the VST interface, with bindings from the map file.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "plugin_fixture.h"
#include "midi_temp_config_home.h"
#include "zelEditorLayout.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_private_display.h"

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

namespace {

// The threads of this process now.
size_t threadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

}  // namespace

// Every instance of a process shares one map writer thread, started with the
// first and ended with the last; a learn completed in any of them still
// reaches the file, written by that thread.
TEST(MidiMapWriterThreads, SixtyFourInstancesRunOneWriterThatSavesALearnInAnyOfThem)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile(kMapName), "21 74\n");
    editortest::PrivateEditorDisplay display(kEditorWidth, kEditorHeight);
    if (const char* why = display.unavailable())
        GTEST_SKIP() << why;

    // A runtime that starts a helper thread with the process's first thread
    // (ThreadSanitizer does) has it running before the count is taken.
    std::thread([] {}).join();
    const size_t before = threadCount();
    std::vector<std::unique_ptr<VstPlugin>> plugins;
    for (int i = 0; i < 64; ++i) {
        plugins.push_back(loadTressmor());
        ASSERT_NE(plugins.back(), nullptr);
        plugins.back()->start();
    }
    EXPECT_LE(threadCount(), before + 1);

    // A Ctrl+Shift click on the Filter Frequency knob of instance 37 arms its
    // learn; controller 75 twice completes it in the event call.
    VstPlugin& learner = *plugins[37];
    editortest::X11Client& x11 = display.x11();
    Window host = display.hostWindow();
    ASSERT_EQ(learner.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)), 1);
    std::vector<Window> children = x11.children(host);
    ASSERT_EQ(children.size(), 1u);
    for (int i = 0; i < 3; ++i)
        learner.dispatch(effEditIdle);
    x11.click(children[0], 478, 84, ControlMask | ShiftMask);
    for (int i = 0; i < 3; ++i)
        learner.dispatch(effEditIdle);
    EXPECT_EQ(learner.sendMidi({{0xB0, 75, 10}, {0xB0, 75, 10}}), 1);

    std::string saved;
    for (int i = 0; i < 400 && saved.find("21 75\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        saved = readWholeFile(config.mapFile(kMapName));
    }
    EXPECT_NE(saved.find("21 75\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("21 74\n"), std::string::npos) << "the earlier binding stays: " << saved;
    learner.dispatch(effEditClose);

    plugins.clear();
    EXPECT_EQ(threadCount(), before) << "the writer ends with the last instance";
}
