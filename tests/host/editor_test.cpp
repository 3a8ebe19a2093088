// The editor as a Linux host sees it, through the VST interface only: the
// rectangle before any open and without a display, a child window inside the
// host's own X window under a private Xvfb, a click that reaches the host as
// bracketed automation, labels that follow, and nothing left behind on close.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "midi_temp_config_home.h"
#include "open_descriptors.h"
#include "plugin_fixture.h"
#include "zelEditorLayout.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_x11_client.h"
#include "gui_xvfb.h"

namespace {

using guitest::DisplayVariable;
using testsupport::openFileDescriptors;

constexpr int kWidth = kEditorWidth;
constexpr int kHeight = kEditorHeight;
constexpr VstInt32 kLoEngineType = kParamLoEngineType;

bool hasEditor(VstPlugin& plugin)
{
    return (plugin.effect()->flags & effFlagsHasEditor) != 0;
}

ERect* editorRect(VstPlugin& plugin)
{
    ERect* rect = nullptr;
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0)
        return nullptr;
    return rect;
}

class HostEditorTest : public ::testing::Test {
protected:
    // Learning writes the map file: never into the user's own settings.
    TempConfigHome configHome;
    void SetUp() override
    {
        plugin = loadTressmor();
        ASSERT_NE(plugin, nullptr);
        if (!hasEditor(*plugin))
            GTEST_SKIP() << "the plug-in reports no editor (effFlagsHasEditor is not set)";
    }
    std::unique_ptr<VstPlugin> plugin;
};

TEST_F(HostEditorTest, TheRectangleAnswersBeforeOpenWithoutADisplayAndBeforeAnyRate)
{
    DisplayVariable keep;
    unsetenv("DISPLAY");
    ERect* rect = editorRect(*plugin);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kHeight);
    EXPECT_EQ(rect->right, kWidth);
}

TEST_F(HostEditorTest, OpenWithoutAReachableDisplayFailsCleanly)
{
    DisplayVariable keep;
    int before = openFileDescriptors();
    for (const char* display : {static_cast<const char*>(nullptr), ":97", "nohost.invalid:0"}) {
        if (display == nullptr)
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display, 1);
        void* someWindow = reinterpret_cast<void*>(uintptr_t(0x1200007));
        EXPECT_EQ(plugin->dispatch(effEditOpen, 0, 0, someWindow), 0) << (display ? display : "unset");
        plugin->dispatch(effEditIdle);
        plugin->dispatch(effEditClose);
        EXPECT_NE(editorRect(*plugin), nullptr);
    }
    EXPECT_EQ(openFileDescriptors(), before);
    // The effect goes on working.
    plugin->start();
    plugin->setParameter(kLoEngineType, 1.0f);
    EXPECT_EQ(plugin->getParameter(kLoEngineType), 1.0f);
}

// Under a private Xvfb: the host's window, the plug-in's child in it.
class HostEditorWindowTest : public HostEditorTest {
protected:
    static void SetUpTestSuite() { server = new guitest::XvfbServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        HostEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!server->started())
            GTEST_SKIP() << "Xvfb could not be started";
        x11 = std::make_unique<editortest::X11Client>();
        if (!x11->available())
            GTEST_SKIP() << "no connection to the Xvfb display";
        host = x11->makeHostWindow(kWidth, kHeight);
    }
    void TearDown() override
    {
        if (plugin != nullptr && x11 != nullptr)
            plugin->dispatch(effEditClose);
        x11.reset();
    }

    bool openEditor() { return plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)) == 1; }
    Window child()
    {
        std::vector<Window> list = x11->children(host);
        return list.size() == 1 ? list[0] : 0;
    }
    void idle(int times = 3)
    {
        for (int i = 0; i < times; ++i)
            plugin->dispatch(effEditIdle);
        x11->syncNow();
    }
    std::vector<uint32_t> loLabels() { return x11->pixels(child(), 296, 278, 103, 9); }

    static guitest::XvfbServer* server;
    std::unique_ptr<editortest::X11Client> x11;
    Window host = 0;
};

guitest::XvfbServer* HostEditorWindowTest::server = nullptr;

TEST_F(HostEditorWindowTest, OpensAsAChildOfTheHostsWindowAndShowsAtOnce)
{
    // No sample rate or block size yet.
    ASSERT_TRUE(openEditor());
    Window editor = child();
    ASSERT_NE(editor, 0u);
    int width = 0, height = 0;
    ASSERT_TRUE(x11->windowSize(editor, width, height));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // Drawn inside open, before the first idle: the title bar is not black.
    std::vector<uint32_t> title = x11->pixels(editor, 0, 0, 100, 30);
    ASSERT_FALSE(title.empty());
    int lit = 0;
    for (uint32_t p : title)
        lit += p != 0 ? 1 : 0;
    EXPECT_GT(lit, 1000);
}

TEST_F(HostEditorWindowTest, AClickOnASelectorCellReachesTheHostAsBracketedAutomation)
{
    plugin->start();
    ASSERT_TRUE(openEditor());
    idle();
    std::vector<uint32_t> thruLabels = loLabels();
    plugin->log() = HostCallLog();

    // The Lo selector's "Fuzz" cell: column 0, row 1.
    x11->click(child(), 237 + 13, 244 + 2 + 8 + 4);
    idle();

    const HostCallLog& log = plugin->log();
    ASSERT_EQ(log.automations.size(), 1u);
    EXPECT_EQ(log.automations[0].index, kLoEngineType);
    EXPECT_EQ(log.automations[0].value, 1.0f / 7.0f);
    EXPECT_EQ(plugin->getParameter(kLoEngineType), log.automations[0].value);
    EXPECT_EQ(log.beginEdits, std::vector<VstInt32>{kLoEngineType});
    EXPECT_EQ(log.endEdits, std::vector<VstInt32>{kLoEngineType});
    std::vector<VstInt32> gesture;
    for (VstInt32 opcode : log.opcodes) {
        if (opcode == audioMasterBeginEdit || opcode == audioMasterAutomate || opcode == audioMasterEndEdit)
            gesture.push_back(opcode);
    }
    EXPECT_EQ(gesture, (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
    EXPECT_EQ(plugin->parameterDisplay(kLoEngineType), "Fuzz");
    // "-" became "AMT" under the first Lo knob.
    EXPECT_NE(loLabels(), thruLabels);
}

TEST_F(HostEditorWindowTest, AHostChangeIsShownAfterOneIdleWithoutEchoingAutomation)
{
    plugin->start();
    ASSERT_TRUE(openEditor());
    idle();
    std::vector<uint32_t> before = loLabels();
    plugin->log() = HostCallLog();
    plugin->setParameter(kLoEngineType, 6.0f / 7.0f);  // Degrade: RATE, BITS, ERR
    idle(1);
    EXPECT_NE(loLabels(), before);
    EXPECT_TRUE(plugin->log().automations.empty());
    EXPECT_TRUE(plugin->log().beginEdits.empty());
}

TEST_F(HostEditorWindowTest, CloseGivesBackEverythingOpenTookOverTwentyCycles)
{
    plugin->start();
    ASSERT_TRUE(openEditor());
    idle();
    plugin->dispatch(effEditClose);
    x11->syncNow();
    int descriptors = openFileDescriptors();
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(openEditor()) << cycle;
        EXPECT_EQ(x11->children(host).size(), 1u);
        idle(2);
        plugin->dispatch(effEditClose);
        x11->syncNow();
        EXPECT_TRUE(x11->children(host).empty()) << cycle;
    }
    EXPECT_EQ(openFileDescriptors(), descriptors);
    // Idle and close again with nothing open change nothing.
    plugin->dispatch(effEditIdle);
    plugin->dispatch(effEditClose);
}

// The effect calls the editor from the audio thread here; the ThreadSanitizer
// run picks these by their suite's name.
using HostEditorThreadsTest = HostEditorWindowTest;

TEST_F(HostEditorThreadsTest, ALearnStartedByClickCompletesOnTheAudioThreadAndTheOutlineGoes)
{
    plugin->start();
    ASSERT_TRUE(openEditor());
    idle();
    constexpr VstInt32 kFilterFrequency = 21;
    auto outlined = [&] {
        std::vector<uint32_t> corner = x11->pixels(child(), 451, 57, 1, 1);
        return !corner.empty() && corner[0] == 0xFFFFFF;
    };
    EXPECT_FALSE(outlined());

    x11->click(child(), 478, 84, ControlMask | ShiftMask);
    idle();
    EXPECT_TRUE(outlined());
    EXPECT_TRUE(plugin->log().automations.empty());

    std::vector<float> left(256, 0.1f), right(256, 0.1f);
    std::thread audio([&] {
        plugin->sendMidi({{0xB0, 74, 10}});
        plugin->processStereo(left, right);
        plugin->sendMidi({{0xB0, 74, 20}});
        plugin->processStereo(left, right);
    });
    audio.join();
    idle();
    EXPECT_FALSE(outlined());

    // The controller now moves the parameter, and the editor follows.
    std::vector<uint32_t> knobBefore = x11->pixels(child(), 451, 57, 55, 55);
    std::thread midi([&] { plugin->sendMidi({{0xB0, 74, 0}}); });
    midi.join();
    EXPECT_EQ(plugin->getParameter(kFilterFrequency), 0.0f);
    idle();
    EXPECT_NE(x11->pixels(child(), 451, 57, 55, 55), knobBefore);
    EXPECT_TRUE(plugin->log().automations.empty());
}

// The audio thread processes, takes MIDI and sets parameters while the host
// idles the editor, which reads the meters and applies what was handed over.
TEST_F(HostEditorThreadsTest, AudioAndMidiOnAnotherThreadWhileTheEditorIdles)
{
    plugin->start();
    ASSERT_TRUE(openEditor());
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        for (int block = 0; block < 400; ++block) {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = (i % 32 < 16) ? 0.6f : -0.6f;
            plugin->processStereo(left, right);
            plugin->setParameter(block % 26, static_cast<float>(block % 8) / 7.0f);
            plugin->sendMidi({{0xB0, 7, static_cast<unsigned char>(block % 128)}});
        }
        done = true;
    });
    int passes = 0;
    while (!done || passes < 10) {
        plugin->dispatch(effEditIdle);
        ++passes;
    }
    audio.join();
    idle();
    EXPECT_GE(passes, 10);
}

// Hosts that give each plug-in window a thread of its own: two editors open,
// idle and close at the same time, over and over, while a third thread keeps
// asking for editors in a window that does not exist, so that X errors arrive
// all the while. Each editor must see only its own connection's errors (it
// opens every time and stays usable), and the pictures the editors share must
// survive being drawn, decoded and let go on both threads.
TEST(HostTwoEditorsThreads, OpenIdleAndCloseOnTwoThreadsWhileAThirdMeetsXErrors)
{
    TempConfigHome configHome;
    guitest::XvfbServer server(2 * kWidth + 20, kHeight + 20);
    if (!server.started())
        GTEST_SKIP() << "Xvfb could not be started";
    editortest::X11Client x11;
    if (!x11.available())
        GTEST_SKIP() << "no connection to the Xvfb display";
    const Window hosts[2] = {x11.makeHostWindow(kWidth, kHeight), x11.makeHostWindow(kWidth, kHeight)};
    std::unique_ptr<VstPlugin> plugins[3];
    for (auto& plugin : plugins) {
        plugin = loadTressmor();
        ASSERT_NE(plugin, nullptr);
        if (!hasEditor(*plugin))
            GTEST_SKIP() << "the plug-in reports no editor";
        plugin->start();
    }
    constexpr int kCycles = 6;
    std::atomic<int> opened[2] = {};
    std::atomic<bool> editorsDone{false};
    auto editor = [&](int which) {
        VstPlugin& plugin = *plugins[which];
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            if (plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(hosts[which])) == 1)
                ++opened[which];
            for (int i = 0; i < 10; ++i) {
                plugin.setParameter((cycle * 10 + i) % 26, static_cast<float>(i % 8) / 7.0f);
                plugin.dispatch(effEditIdle);
            }
            plugin.dispatch(effEditClose);
        }
    };
    std::thread first(editor, 0), second(editor, 1);
    std::thread failing([&] {
        // A window id no X client has made: every open meets BadWindow.
        void* gone = reinterpret_cast<void*>(static_cast<uintptr_t>(0x3fffff01));
        while (!editorsDone.load())
            EXPECT_EQ(plugins[2]->dispatch(effEditOpen, 0, 0, gone), 0);
    });
    first.join();
    second.join();
    editorsDone = true;
    failing.join();
    EXPECT_EQ(opened[0].load(), kCycles);
    EXPECT_EQ(opened[1].load(), kCycles);
    x11.syncNow();
    EXPECT_TRUE(x11.children(hosts[0]).empty());
    EXPECT_TRUE(x11.children(hosts[1]).empty());
}

}  // namespace
