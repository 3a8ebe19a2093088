/*
 * Runs a frame as a child of a host window on a private X server and judges it by the pixels that
 * server shows, not by the frame's own image. Input and redrawing pass through idle(), so the
 * tests call it repeatedly until the expected state appears or two seconds are over. They cover a
 * click that travels from the window to the listener and back to the screen, a host window that
 * disappears first, areas around the frame that would keep old pixels, and a parent that is no
 * window. The fixture starts the server before the host window, and the tests are skipped where
 * that fails.
 */
#include "gui_test_support.h"
#include "gui_xvfb.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <utility>

// Xlib's macros (None, Bool, Status) would break gtest's headers: last.
#include "gui_x11_parent.h"
#include <X11/Xutil.h>

using guitest::pictureColor;

namespace {

// Repeats step until it answers true, for at most two seconds.
bool eventually(const std::function<bool()>& step)
{
    // step may run many times, so it has to bear repetition; most callers drive idle() in it and
    // then test a condition. The steady clock keeps the limit unaffected by changes to the system
    // time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        if (step())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void* asSystemWindow(Window window)
{
    // A Window is a number, not an address. It is widened to pointer size first and carried in the
    // pointer's bits, so the result must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.started())
            GTEST_SKIP() << "no X server could be started";
        host = std::make_unique<guitest::X11ParentWindow>(server, 200, 100);
        if (!host->connected())
            GTEST_SKIP() << "the X server does not answer";
    }

    // The colour the X server shows in the window at (x, y).
    CColor windowPixel(Window window, int x, int y)
    {
        // Fetches one pixel from the server. The point must lie inside the window and be visible,
        // since X cannot supply the contents of hidden parts.
        XImage* image = XGetImage(host->display(), window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return kTransparentCColor;
        unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // The shifts expect a visual with eight bits a channel and red above green above blue.
        return CColor{static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                      static_cast<unsigned char>(pixel), 255};
    }

    // Members are destroyed in reverse order, so the host window goes before the server it lives
    // on.
    guitest::XvfbServer server;
    std::unique_ptr<guitest::X11ParentWindow> host;
};

TEST_F(X11WindowTest, ClickInTheChildWindowChangesAndRedrawsTheControl)
{
    guitest::TestResources resources;
    resources.addBitmap(10012, guitest::stripPng(20, 20, {pictureColor(0), pictureColor(1)}));
    resources.install();
    guitest::RecordingListener listener;
    CFrame* frame = new CFrame(CRect(0, 0, 120, 60), host->systemWindow(), nullptr);
    ASSERT_TRUE(frame->isWindowOpen());
    CBitmap* strip = new CBitmap(10012);
    CMovieButton* button = new CMovieButton(CRect(10, 10, 30, 30), &listener, 5, strip);
    strip->forget();
    frame->addView(button);
    Window child = frame->getWindowId();
    ASSERT_NE(child, 0u);

    // Waiting for the off picture before clicking makes sure that the window is up and painted,
    // and that the later on picture is a real change.
    EXPECT_TRUE(eventually([&] {
        frame->idle();
        return guitest::sameColor(windowPixel(child, 15, 15), pictureColor(0));
    })) << "the off picture is shown";

    host->click(child, 15, 15);
    EXPECT_TRUE(eventually([&] {
        frame->idle();
        return button->getValue() == 1.0f;
    }));
    // The tag given to the button arrives exactly once for one click.
    EXPECT_EQ(listener.changedTags, (std::vector<long>{5}));
    EXPECT_TRUE(eventually([&] {
        frame->idle();
        return guitest::sameColor(windowPixel(child, 15, 15), pictureColor(1));
    })) << "the on picture is shown";
    delete frame;
}

TEST_F(X11WindowTest, HostWindowDestroyedBeforeTheFrameIsSurvived)
{
    // On the heap so that the test decides when the frame ends, here after its parent window is
    // gone.
    CFrame* frame = new CFrame(CRect(0, 0, 60, 40), host->systemWindow(), nullptr);
    ASSERT_TRUE(frame->isWindowOpen());
    frame->addView(new CMovieButton(CRect(0, 0, 20, 20), nullptr, 1, nullptr));
    frame->idle();
    host->destroyWindow();
    // Destroying the host window takes the child window with it. Invalidating in each round gives
    // the frame something to paint, so it meets the missing window while drawing as well as in its
    // events.
    EXPECT_TRUE(eventually([&] {
        frame->invalidRect(CRect(0, 0, 60, 40));
        frame->idle();
        return !frame->isWindowOpen();
    }));
    // Drawing and deleting must still work once the window is closed.
    frame->draw();
    delete frame;
}

// The host's window is larger than the frame (200 x 100 against 120 x 60) and
// shows white that its server no longer repaints: where the frame's window
// does not cover it, it turns black; and when the host makes the frame's
// window larger than the frame, the frame paints the rest of it black too.
TEST_F(X11WindowTest, AHostWindowLargerThanTheFrameShowsNothingStale)
{
    Display* display = host->display();
    const Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(host->systemWindow()));
    const CColor white{255, 255, 255, 255};
    const CColor black{0, 0, 0, 255};
    // Clearing paints the white; taking the background away afterwards means the server no longer
    // fills exposed areas, so old pixels stay until somebody paints over them.
    auto paintWhiteAndDropBackground = [&] {
        XSetWindowBackground(display, parent, WhitePixel(display, DefaultScreen(display)));
        XClearWindow(display, parent);
        XSetWindowBackgroundPixmap(display, parent, 0 /* None */);
        XSync(display, False);
    };
    paintWhiteAndDropBackground();
    // Confirms the white at a place the frame will not cover, so that black there later must have
    // been painted.
    ASSERT_TRUE(guitest::sameColor(windowPixel(parent, 180, 90), white));
    CFrame frame(CRect(0, 0, 120, 60), host->systemWindow(), nullptr);
    ASSERT_TRUE(frame.isWindowOpen());
    frame.addView(new CMovieButton(CRect(0, 0, 20, 20), nullptr, 1, nullptr));
    frame.idle();
    XSync(display, False);
    // The frame covers 120 x 60. The points lie beyond its corner, to its right and below it, one
    // for each part of the uncovered area.
    for (const auto& [x, y] : {std::pair{180, 90}, std::pair{130, 10}, std::pair{10, 80}})
        EXPECT_TRUE(guitest::sameColor(windowPixel(parent, x, y), black)) << x << "," << y;

    paintWhiteAndDropBackground();
    const Window child = frame.getWindowId();
    // Sent over the host's connection, as a host would do it; the frame hears of the new size only
    // through its events in idle().
    XResizeWindow(display, child, 200, 100);
    XSync(display, False);
    EXPECT_TRUE(eventually([&] {
        frame.idle();
        return guitest::sameColor(windowPixel(child, 180, 90), black) &&
               guitest::sameColor(windowPixel(child, 10, 80), black) &&
               guitest::sameColor(windowPixel(child, 130, 10), black);
    }));
}

TEST_F(X11WindowTest, ParentThatIsNoWindowLeavesTheFrameOffscreen)
{
    CFrame frame(CRect(0, 0, 40, 40), asSystemWindow(0x3fffff0), nullptr);
    EXPECT_FALSE(frame.isWindowOpen());
    // Idling without a window has to be harmless too.
    frame.idle();
}

}  // namespace
