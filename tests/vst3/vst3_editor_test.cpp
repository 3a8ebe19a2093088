// The editor as a VST3 host sees it, under a private Xvfb: one view for
// "X11EmbedWindowID", embedded in the host's window on attached and driven by
// the host's run loop (a timer and the X connection's descriptor); a click
// that reaches the host as beginEdit, performEdit and endEdit; a size cell
// that resizes through the frame; the host's content scale for the first
// size; MIDI learn armed in the editor and completed through the controller
// mapping, reported back as an output change; and everything given back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "midi_temp_config_home.h"
#include "vst3_host.h"
#include "vst3_parameter_ids.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_x11_client.h"
#include "gui_xvfb.h"

namespace {

using namespace vst3host;

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << " x " << size.height;
}

constexpr Size kSize100 = {609, 334};
constexpr Size kSize150 = {913, 501};
constexpr Size kSize200 = {1218, 668};

class Vst3EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new guitest::XvfbServer(1400, 800); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        gdkScale.unset();
        if (!server->started())
            GTEST_SKIP() << "Xvfb could not be started";
        x11 = std::make_unique<editortest::X11Client>();
        if (!x11->available())
            GTEST_SKIP() << "no connection to the Xvfb display";
        x11->setResources(nullptr);
        host = x11->makeHostWindow(kSize200.width, kSize200.height);
        module = std::make_unique<Module>(TRESSMOR_VST3_BUNDLE);
        ASSERT_TRUE(module->ok()) << module->error;
        instance = std::make_unique<Instance>(*module);
        ASSERT_TRUE(instance->ok());
        handler.loop = &loop;
        handler.offerRunLoop = true;
        ASSERT_EQ(instance->controller->setComponentHandler(&handler), kResultOk);
    }
    void TearDown() override
    {
        if (view != nullptr) {
            view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        if (instance != nullptr) {
            instance->controller->setComponentHandler(&instance->handler);
            EXPECT_EQ(instance->close(), 0u);
        }
        EXPECT_TRUE(loop.timers.empty());
        EXPECT_TRUE(loop.watches.empty());
        EXPECT_EQ(loop.references.value(), 0u);
        EXPECT_EQ(frame.references.value(), 0u);
        instance.reset();
        module.reset();
        x11.reset();
    }

    bool openView()
    {
        view = instance->controller->createView(kEditorViewName);
        if (view == nullptr)
            return false;
        view->setFrame(&frame);
        return view->attached(reinterpret_cast<void*>(host), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void idle(int ticks = 4)
    {
        for (int i = 0; i < ticks; ++i) {
            x11->syncNow();
            loop.tick();
        }
    }
    Window child()
    {
        std::vector<Window> children = x11->children(host);
        return children.size() == 1 ? children[0] : 0;
    }
    Size childSize()
    {
        Size size{};
        x11->windowSize(child(), size.width, size.height);
        return size;
    }
    Size viewSize()
    {
        ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), kResultOk);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    static guitest::XvfbServer* server;
    TempConfigHome config;
    ScopedEnvironmentVariable gdkScale{"GDK_SCALE"};
    std::unique_ptr<editortest::X11Client> x11;
    Window host = 0;
    std::unique_ptr<Module> module;
    std::unique_ptr<Instance> instance;
    RunLoop loop;
    ComponentHandler handler;
    PlugFrame frame{&loop};
    IPlugView* view = nullptr;
};

guitest::XvfbServer* Vst3EditorTest::server = nullptr;

}  // namespace

TEST_F(Vst3EditorTest, EmbedsInTheHostsWindowAndRunsOnTheHostsRunLoop)
{
    IPlugView* made = instance->controller->createView(kEditorViewName);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(made->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(made->canResize(), kResultFalse);
    // One window per effect: no second view while this one lives.
    EXPECT_EQ(instance->controller->createView(kEditorViewName), nullptr);
    EXPECT_EQ(instance->controller->createView("other"), nullptr);
    EXPECT_EQ(made->attached(reinterpret_cast<void*>(host), "HWND"), kResultFalse);
    EXPECT_EQ(made->release(), 0u);

    ASSERT_TRUE(openView());
    EXPECT_EQ(viewSize(), kSize100);
    EXPECT_EQ(childSize(), kSize100);
    // The plug-in's own timer, the view's timer and its X connection.
    EXPECT_EQ(loop.timers.size(), 2u);
    ASSERT_EQ(loop.watches.size(), 1u);
    EXPECT_GE(loop.watches[0].fd, 0);
    idle();
    EXPECT_EQ(view->removed(), kResultOk);
    x11->syncNow();
    EXPECT_EQ(child(), 0u);
    EXPECT_EQ(loop.timers.size(), 1u);
    EXPECT_TRUE(loop.watches.empty());
    // Attached again, it opens again.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(host), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_NE(child(), 0u);
}

TEST_F(Vst3EditorTest, AClickReachesTheHostAsABracketedEdit)
{
    ASSERT_TRUE(openView());
    idle();
    // The Lo band's CLIP cell: Lo Engine Type to Clip (4 of 7).
    x11->click(child(), 275, 250);
    idle();
    ASSERT_EQ(handler.edits.size(), 3u);
    EXPECT_EQ(handler.edits[0].kind, 'b');
    EXPECT_EQ(handler.edits[1].kind, 'p');
    EXPECT_EQ(handler.edits[2].kind, 'e');
    for (const auto& edit : handler.edits)
        EXPECT_EQ(edit.id, 20u);
    EXPECT_EQ(static_cast<float>(handler.edits[1].value), 4.0f / 7.0f);
    EXPECT_EQ(static_cast<float>(instance->controller->getParamNormalized(20)), 4.0f / 7.0f);
}

TEST_F(Vst3EditorTest, ASizeCellResizesThroughTheFrameAndARefusalKeepsTheSize)
{
    ASSERT_TRUE(openView());
    idle();
    x11->click(child(), 487, 18);  // the 150 % cell
    idle();
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ((Size{frame.requests[0].right, frame.requests[0].bottom}), kSize150);
    EXPECT_EQ(viewSize(), kSize150);
    EXPECT_EQ(childSize(), kSize150);
    EXPECT_TRUE(handler.edits.empty());

    frame.accept = false;
    x11->click(child(), 514 * 3 / 2, 18 * 3 / 2);  // the 200 % cell, at 150 %
    idle();
    ASSERT_EQ(frame.requests.size(), 2u);
    EXPECT_EQ((Size{frame.requests[1].right, frame.requests[1].bottom}), kSize200);
    EXPECT_EQ(viewSize(), kSize150);
    EXPECT_EQ(childSize(), kSize150);
}

TEST_F(Vst3EditorTest, TheHostsContentScaleChoosesTheFirstSize)
{
    view = instance->controller->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    auto* scale = queryAs<IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    scale->release();
    EXPECT_EQ(viewSize(), kSize200);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(childSize(), kSize200);
}

// Ctrl+Shift click arms learn; a controller twice through the mapping binds
// it; the controller then moves the parameter and the host hears of it.
TEST_F(Vst3EditorTest, LearnArmedInTheEditorCompletesThroughTheMappingAndReportsTheMove)
{
    ASSERT_TRUE(openView());
    idle();
    x11->click(child(), 478, 84, ControlMask | ShiftMask);  // Filter Frequency
    idle();
    ASSERT_TRUE(handler.edits.empty());
    std::vector<float> l(256), r(256);
    float* io[2] = {l.data(), r.data()};
    const ParamID controller75 = kFirstControllerParamId + 75;
    instance->process(io, io, 256);  // the start's report of every value
    instance->in.add(controller75, 10, 10 / 127.0);
    instance->in.add(controller75, 20, 10 / 127.0);
    instance->process(io, io, 256);
    idle();
    instance->in.add(controller75, 100, 1.0);
    instance->process(io, io, 256);
    const ValueQueue* moved = instance->out.find(21);
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->points.size(), 1u);
    EXPECT_EQ(moved->points[0].offset, 100);
    EXPECT_EQ(moved->points[0].value, 1.0);
    EXPECT_EQ(instance->controller->getParamNormalized(21), 1.0);
    for (int i = 0; i < 100; ++i) {
        if (readWholeFile(config.mapFile("Tressmor MIDI Assignments.txt")).find("21 75\n") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(readWholeFile(config.mapFile("Tressmor MIDI Assignments.txt")).find("21 75\n"), std::string::npos);
}

// A host whose frame offers no run loop but whose component handler does:
// the editor runs on that one.
TEST_F(Vst3EditorTest, RunsOnTheHandlersRunLoopWhenTheFrameHasNone)
{
    PlugFrame bare{nullptr};
    view = instance->controller->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    view->setFrame(&bare);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(loop.timers.size(), 2u);
    EXPECT_EQ(loop.watches.size(), 1u);
    idle();
    x11->click(child(), 275, 250);
    idle();
    EXPECT_EQ(handler.edits.size(), 3u);
    view->removed();
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    EXPECT_EQ(bare.references.value(), 0u);
}
