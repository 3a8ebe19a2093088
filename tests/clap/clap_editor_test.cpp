// clap.gui under a private Xvfb: the editor embedded in a host window and
// floating in a window of its own, idle driven by the host timer it
// registers (and its display descriptor), its size and the host's scale,
// gestures reaching the host as output events through request_flush and
// flush, the size choice going through request_resize, and MIDI learn from
// the editor completed by note-port events.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "clap_host.h"
#include "midi_temp_config_home.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_x11_client.h"
#include "gui_xvfb.h"

using namespace claptest;

namespace {

constexpr uint32_t kWidth100 = 609, kHeight100 = 334;
constexpr int kLoGain = 4;
constexpr int kFilterFrequency = 21;

class ClapEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new guitest::XvfbServer(1400, 800); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->started())
            GTEST_SKIP() << "Xvfb could not be started";
        x11 = std::make_unique<editortest::X11Client>();
        if (!x11->available())
            GTEST_SKIP() << "no connection to the Xvfb display";
        host = x11->makeHostWindow(1300, 700);
        instance = std::make_unique<ClapInstance>(module);
        ASSERT_TRUE(instance->ok());
        gui = instance->gui();
    }
    void TearDown() override
    {
        if (gui != nullptr && instance != nullptr)
            gui->destroy(instance->clap());
        instance.reset();
        x11.reset();
    }
    bool embed()
    {
        if (!gui->create(instance->clap(), CLAP_WINDOW_API_X11, false))
            return false;
        clap_window window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = host;
        return gui->set_parent(instance->clap(), &window) && gui->show(instance->clap());
    }
    // What the host's timer does, a few times over.
    void idle(int times = 3)
    {
        const auto* timers = instance->ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
        for (int i = 0; i < times; ++i)
            for (const auto& [id, period] : std::map<clap_id, uint32_t>(instance->host.log.timers))
                timers->on_timer(instance->clap(), id);
        x11->syncNow();
    }
    Window child()
    {
        std::vector<Window> list = x11->children(host);
        return list.size() == 1 ? list[0] : 0;
    }
    std::pair<uint32_t, uint32_t> size()
    {
        uint32_t width = 0, height = 0;
        gui->get_size(instance->clap(), &width, &height);
        return {width, height};
    }

    static guitest::XvfbServer* server;
    TempConfigHome config;
    ClapModule module;
    std::unique_ptr<editortest::X11Client> x11;
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_gui* gui = nullptr;
    Window host = 0;
};

guitest::XvfbServer* ClapEditor::server = nullptr;

}  // namespace

TEST_F(ClapEditor, EmbeddedItOpensInTheHostWindowAndRegistersItsTimerAndDescriptor)
{
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(instance->clap(), &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->create(instance->clap(), "win32", false));
    EXPECT_EQ(size(), std::make_pair(kWidth100, kHeight100));
    ASSERT_TRUE(embed());
    EXPECT_FALSE(gui->create(instance->clap(), CLAP_WINDOW_API_X11, false)) << "already made";
    ASSERT_NE(child(), 0u);
    int width = 0, height = 0;
    ASSERT_TRUE(x11->windowSize(child(), width, height));
    EXPECT_EQ(width, static_cast<int>(kWidth100));
    EXPECT_EQ(height, static_cast<int>(kHeight100));
    ASSERT_EQ(instance->host.log.timers.size(), 1u);
    EXPECT_GE(instance->host.log.timers.begin()->second, 10u);
    EXPECT_LE(instance->host.log.timers.begin()->second, 50u);
    ASSERT_EQ(instance->host.log.fds.size(), 1u);
    EXPECT_EQ(instance->host.log.fds.begin()->second, CLAP_POSIX_FD_READ);
    const auto* fds = instance->ext<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
    fds->on_fd(instance->clap(), instance->host.log.fds.begin()->first, CLAP_POSIX_FD_READ);
    idle();
    // Not resizable by dragging: only its own sizes.
    EXPECT_FALSE(gui->can_resize(instance->clap()));
    EXPECT_TRUE(gui->set_size(instance->clap(), kWidth100, kHeight100));
    EXPECT_FALSE(gui->set_size(instance->clap(), 800, 400));
    gui->destroy(instance->clap());
    x11->syncNow();
    EXPECT_TRUE(x11->children(host).empty());
    EXPECT_TRUE(instance->host.log.timers.empty());
    EXPECT_TRUE(instance->host.log.fds.empty());
}

TEST_F(ClapEditor, WithoutAParentOrAnEditorMadeNothingOpens)
{
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = host;
    EXPECT_FALSE(gui->set_parent(instance->clap(), &window)) << "not made yet";
    ASSERT_TRUE(gui->create(instance->clap(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->set_parent(instance->clap(), nullptr));
    window.x11 = 0;
    EXPECT_FALSE(gui->set_parent(instance->clap(), &window));
    window.api = "cocoa";
    window.x11 = host;
    EXPECT_FALSE(gui->set_parent(instance->clap(), &window));
    EXPECT_TRUE(x11->children(host).empty());
}

// With no size chosen by the user the host's scale decides.
TEST_F(ClapEditor, TheHostsScaleSizesTheEditor)
{
    EXPECT_FALSE(gui->set_scale(instance->clap(), 0.0));
    EXPECT_FALSE(gui->set_scale(instance->clap(), -1.0));
    ASSERT_TRUE(gui->set_scale(instance->clap(), 2.0));
    EXPECT_EQ(size(), std::make_pair(2 * kWidth100, 2 * kHeight100));
    ASSERT_TRUE(embed());
    int width = 0, height = 0;
    ASSERT_TRUE(x11->windowSize(child(), width, height));
    EXPECT_EQ(width, static_cast<int>(2 * kWidth100));
}

// A knob dragged in the editor: the value is the effect's at once, and the
// host, asked to flush, hears begin, the values and end of the gesture.
TEST_F(ClapEditor, AKnobGestureReachesTheHostThroughFlushAsOutputEvents)
{
    ASSERT_TRUE(embed());
    idle();
    const double before = instance->value(kLoGain);
    HostLog fresh;
    fresh.timers = instance->host.log.timers;
    fresh.fds = instance->host.log.fds;
    instance->host.log = fresh;
    const Window editor = child();
    x11->press(editor, 124, 262);
    x11->moveHeld(editor, 124, 252);
    x11->moveHeld(editor, 124, 242);
    x11->release(editor, 124, 242);
    idle();
    EXPECT_GT(instance->host.log.flushRequests, 0);
    EXPECT_EQ(instance->host.log.dirtyMarks, 1);
    EXPECT_GT(instance->value(kLoGain), before);

    OutputEvents out;
    instance->params()->flush(instance->clap(), nullptr, out.clapList());
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.header(0).type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.as<clap_event_param_gesture>(0).param_id, static_cast<clap_id>(kLoGain));
    for (size_t i = 1; i + 1 < out.size(); ++i) {
        ASSERT_EQ(out.header(i).type, CLAP_EVENT_PARAM_VALUE) << i;
        EXPECT_EQ(out.as<clap_event_param_value>(i).param_id, static_cast<clap_id>(kLoGain));
    }
    EXPECT_EQ(out.as<clap_event_param_value>(out.size() - 2).value, instance->value(kLoGain));
    EXPECT_EQ(out.header(out.size() - 1).type, CLAP_EVENT_PARAM_GESTURE_END);
    // Handed over once: the next flush, or process, has nothing more.
    OutputEvents again;
    instance->params()->flush(instance->clap(), nullptr, again.clapList());
    EXPECT_EQ(again.size(), 0u);
}

TEST_F(ClapEditor, AGestureWhileProcessingReachesTheHostFromTheNextBlock)
{
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(embed());
    idle();
    // The Mode button.
    x11->click(child(), 54, 298);
    idle();
    std::vector<float> in(256, 0.0f), outL(256), outR(256);
    OutputEvents out;
    instance->process(in.data(), in.data(), outL.data(), outR.data(), 256, nullptr, &out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out.header(0).type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.header(1).type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(out.as<clap_event_param_value>(1).param_id, 8u);
    EXPECT_EQ(out.as<clap_event_param_value>(1).value, 1.0);
    EXPECT_EQ(out.header(1).time, 0u);
    EXPECT_EQ(out.header(2).type, CLAP_EVENT_PARAM_GESTURE_END);
}

// The size control's 150 % cell: the editor asks the host through
// request_resize, and has the new size when the host agrees.
TEST_F(ClapEditor, TheSizeChoiceAsksTheHostThroughRequestResize)
{
    ASSERT_TRUE(embed());
    idle();
    x11->click(child(), 487, 18);
    idle();
    ASSERT_EQ(instance->host.log.resizeRequests.size(), 1u);
    EXPECT_EQ(instance->host.log.resizeRequests[0], std::make_pair(913u, 501u));
    EXPECT_EQ(size(), std::make_pair(913u, 501u));
    // A host that refuses keeps the editor at its size.
    instance->host.acceptResize = false;
    // The 200 % cell, at its place in the 150 % editor.
    x11->click(child(), 771, 27);
    idle();
    ASSERT_EQ(instance->host.log.resizeRequests.size(), 2u);
    EXPECT_EQ(size(), std::make_pair(913u, 501u));
}

// Ctrl+Shift click on the filter cutoff knob arms learn; controller 75 twice
// through the note port binds it; then 75 moves the cutoff and the host
// hears of it as an output event.
TEST_F(ClapEditor, MidiLearnFromTheEditorCompletesWithNotePortEvents)
{
    ASSERT_TRUE(instance->activate());
    ASSERT_TRUE(embed());
    idle();
    x11->click(child(), 478, 84, ControlMask | ShiftMask);
    idle();
    std::vector<float> in(256, 0.0f), outL(256), outR(256);
    InputEvents learn;
    learn.midi(10, 0xB0, 75, 10);
    learn.midi(20, 0xB0, 75, 10);
    instance->process(in.data(), in.data(), outL.data(), outR.data(), 256, &learn);
    idle();
    InputEvents move;
    move.midi(100, 0xB2, 75, 127);
    OutputEvents out;
    instance->process(in.data(), in.data(), outL.data(), outR.data(), 256, &move, &out);
    EXPECT_EQ(instance->value(kFilterFrequency), 1.0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.header(0).type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(out.header(0).time, 100u);
    EXPECT_EQ(out.as<clap_event_param_value>(0).param_id, static_cast<clap_id>(kFilterFrequency));
    EXPECT_EQ(out.as<clap_event_param_value>(0).value, 1.0);
    // The session changed: the host is asked for the main thread, and told there.
    EXPECT_GE(instance->host.log.callbackRequests, 1);
    const int dirty = instance->host.log.dirtyMarks;
    instance->clap()->on_main_thread(instance->clap());
    EXPECT_EQ(instance->host.log.dirtyMarks, dirty + 1);
    // The binding reaches the map file, written off the audio thread.
    const auto mapFile = config.mapFile("Tressmor MIDI Assignments.txt");
    std::string text;
    for (int i = 0; i < 400 && text.find("21 75\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        text = readWholeFile(mapFile);
    }
    EXPECT_NE(text.find("21 75\n"), std::string::npos) << text;
}

TEST_F(ClapEditor, FloatingItOpensInAWindowOfItsOwnThatShowsAndHides)
{
    ASSERT_TRUE(gui->create(instance->clap(), CLAP_WINDOW_API_X11, true));
    clap_window transient{};
    transient.api = CLAP_WINDOW_API_X11;
    transient.x11 = host;
    EXPECT_TRUE(gui->set_transient(instance->clap(), &transient));
    gui->suggest_title(instance->clap(), "Tressmor (track 1)");
    clap_window parent = transient;
    EXPECT_FALSE(gui->set_parent(instance->clap(), &parent)) << "a floating editor has no parent";
    ASSERT_TRUE(gui->show(instance->clap()));
    idle();
    EXPECT_EQ(instance->host.log.timers.size(), 1u);
    EXPECT_TRUE(x11->children(host).empty());
    ASSERT_TRUE(gui->hide(instance->clap()));
    idle();
    ASSERT_TRUE(gui->show(instance->clap()));
    gui->destroy(instance->clap());
    EXPECT_TRUE(instance->host.log.timers.empty());
}
