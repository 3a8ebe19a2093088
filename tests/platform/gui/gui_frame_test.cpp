/*
 * Exercises the frame as container, painter and mouse dispatcher, using controls that record what
 * the frame does to them. Two overlapping controls share the fixture: the one added later lies on
 * top. The first idle, in the setup, paints everything, so every test starts with one drawing per
 * control and counts from there. Changes mark a control dirty and the next idle repaints it, while
 * mouse events sent to the frame are routed to a control and kept in its list of calls. No window
 * is opened, so pixels come from the frame's own image.
 */
#include "gui_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using guitest::sameColor;

namespace {

constexpr CColor kGrey = {40, 40, 40, 255};
constexpr CColor kGreen = {0, 200, 0, 255};

// A control that paints its rectangle, counts its drawings and its death, and
// keeps every mouse call.
class ProbeControl : public CControl {
public:
    ProbeControl(const CRect& size, CControlListener* listener, long tag, int* deaths = nullptr)
        : CControl(size, listener, tag), deaths(deaths)
    {
    }
    ~ProbeControl() override
    {
        // The counter belongs to the test and outlives the control, so deletions by the frame can
        // be counted afterwards.
        if (deaths != nullptr)
            ++*deaths;
    }
    void draw(CDrawContext* context) override
    {
        ++drawings;
        context->setFillColor(kGreen);
        context->fillRect(size);
        // Without this the control would stay dirty and be drawn again on each idle, which would
        // spoil the counts.
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        calls.push_back({'d', where, buttons});
        return downResult;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        calls.push_back({'m', where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        calls.push_back({'u', where, buttons});
        return kMouseEventHandled;
    }

    struct Call {
        char kind;
        CPoint where;
        long buttons;
    };
    std::vector<Call> calls;
    // What a press answers; tests change it to tell the frame whether moves and the release are
    // wanted.
    CMouseEventResult downResult = kMouseEventHandled;
    int drawings = 0;
    int* deaths;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 100, 60), nullptr, nullptr);
        frame->setBackgroundColor(kGrey);
        lower = new ProbeControl(CRect(10, 10, 40, 40), &listener, 1, &deaths);
        // Overlaps the lower control in the square from (30, 30) to (40, 40).
        upper = new ProbeControl(CRect(30, 30, 60, 50), &listener, 2, &deaths);
        frame->addView(lower);
        frame->addView(upper);
        frame->idle();
    }
    // Harmless after a test has deleted the frame itself, provided that it set the pointer to
    // null.
    void TearDown() override { delete frame; }

    CPoint at(CCoord x, CCoord y) { return CPoint(x, y); }

    guitest::RecordingListener listener;
    CFrame* frame = nullptr;
    ProbeControl* lower = nullptr;
    ProbeControl* upper = nullptr;
    int deaths = 0;
};

TEST_F(FrameTest, FirstIdleDrawsBackgroundAndViews)
{
    EXPECT_FALSE(frame->isWindowOpen());
    EXPECT_TRUE(sameColor(frame->getPixel(5, 5), kGrey));
    EXPECT_TRUE(sameColor(frame->getPixel(15, 15), kGreen));
    EXPECT_EQ(lower->drawings, 1);
    frame->idle();
    EXPECT_EQ(lower->drawings, 1) << "nothing changed, nothing redrawn";
}

TEST_F(FrameTest, ValueChangedSinceLastDrawingIsRedrawnOnTheNextIdle)
{
    lower->setValue(0.25f);
    EXPECT_TRUE(lower->isDirty());
    frame->idle();
    EXPECT_EQ(lower->drawings, 2);
    EXPECT_FALSE(lower->isDirty());
    // Setting the value that was drawn last leaves the control clean, so the idle below draws
    // nothing.
    lower->setValue(0.25f);
    frame->idle();
    EXPECT_EQ(lower->drawings, 2) << "the value drawn last";
}

TEST_F(FrameTest, DirtyViewRedrawsTheViewsItOverlaps)
{
    // The lower control is not dirty itself, but it shares pixels with the upper one, so it must
    // be painted again as well.
    upper->setDirty(true);
    frame->idle();
    EXPECT_EQ(upper->drawings, 2);
    EXPECT_EQ(lower->drawings, 2) << "lower lies partly under upper's rectangle";
}

TEST_F(FrameTest, PressGoesToTheTopmostViewWhichKeepsItsMovesAndRelease)
{
    // Lies in both controls, so the order of adding decides who gets the press.
    CPoint overlap = at(35, 35);
    frame->onMouseDown(overlap, kLButton);
    // Outside both controls: the moves and the release reach the upper one because it took the
    // press, not because of the position.
    CPoint outside = at(90, 55);
    frame->onMouseMoved(outside, kLButton);
    frame->onMouseUp(outside, kLButton);
    ASSERT_EQ(upper->calls.size(), 3u);
    EXPECT_EQ(upper->calls[1].kind, 'm');
    EXPECT_EQ(upper->calls[1].where, outside);
    EXPECT_EQ(upper->calls[2].kind, 'u');
    EXPECT_TRUE(lower->calls.empty());
    frame->onMouseMoved(outside, kLButton);
    EXPECT_EQ(upper->calls.size(), 3u) << "released: moves go nowhere";
}

TEST_F(FrameTest, PressThatWantsNoMovesGetsNone)
{
    lower->downResult = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    CPoint p = at(15, 15);
    frame->onMouseDown(p, kLButton);
    frame->onMouseMoved(p, kLButton);
    frame->onMouseUp(p, kLButton);
    EXPECT_EQ(lower->calls.size(), 1u);
}

TEST_F(FrameTest, ModifiedPressIsOfferedToTheListenerFirst)
{
    CPoint p = at(15, 15);
    frame->onMouseDown(p, kLButton | kShift);
    ASSERT_EQ(listener.modifierClicks.size(), 1u);
    // The listener gets the control's tag, 1, and the full button mask including the modifier.
    EXPECT_EQ(listener.modifierClicks[0], std::make_pair(1L, static_cast<long>(kLButton | kShift)));
    EXPECT_EQ(lower->calls.size(), 1u) << "the listener declined";

    listener.takeModifierClicks = true;
    frame->onMouseDown(p, kLButton | kShift | kControl);
    // Taking the click keeps the press from the control, so its count stays at one.
    EXPECT_EQ(lower->calls.size(), 1u) << "the listener took it";
    frame->onMouseDown(p, kLButton);
    EXPECT_EQ(listener.modifierClicks.size(), 2u) << "a plain press is not offered";
}

TEST_F(FrameTest, FrameDeletesItsViews)
{
    delete frame;
    // Keeps the teardown from deleting the frame a second time.
    frame = nullptr;
    EXPECT_EQ(deaths, 2);
}

TEST_F(FrameTest, RemovedViewIsReleasedAndItsAreaRedrawn)
{
    EXPECT_TRUE(frame->removeView(lower));
    // The frame held the last reference, so removal deletes the control and the pointer must not
    // be used again.
    EXPECT_EQ(deaths, 1);
    frame->idle();
    EXPECT_TRUE(sameColor(frame->getPixel(15, 15), kGrey));
}

TEST_F(FrameTest, ImageIsSavedAsPng)
{
    // A writable array, because mkstemp replaces the X characters with the name it chose.
    char path[] = "/tmp/gui_frame_testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp has already created and opened the file; saveImage takes a path, so the descriptor
    // is not needed.
    close(fd);
    ASSERT_TRUE(frame->saveImage(path));
    FILE* file = std::fopen(path, "rb");
    unsigned char magic[4] = {};
    ASSERT_EQ(std::fread(magic, 1, 4, file), 4u);
    std::fclose(file);
    std::remove(path);
    EXPECT_EQ(magic[1], 'P');
    EXPECT_EQ(magic[2], 'N');
    EXPECT_EQ(magic[3], 'G');
}

TEST(FrameBackgroundTest, BackgroundBitmapIsDrawnFromItsCorner)
{
    guitest::TestResources resources;
    resources.addBitmap(10000, guitest::makePng(20, 10, [](cairo_t* cr) {
                            guitest::fillArea(cr, 0, 0, 10, 10, guitest::pictureColor(1));
                            guitest::fillArea(cr, 10, 0, 10, 10, guitest::pictureColor(2));
                        }));
    resources.install();
    CBitmap* background = new CBitmap(10000);
    CFrame frame(CRect(0, 0, background->getWidth(), background->getHeight()), nullptr, nullptr);
    frame.setBackground(background);
    background->forget();
    // One reference from creation, a second from setBackground, and one dropped by forget.
    EXPECT_EQ(background->getNbReference(), 1) << "the frame holds the only reference";
    // Tells whether a partial redraw keeps the picture anchored at the frame's corner. Pixel 15 is
    // then picture column 15, in the second colour; if the picture started at x = 12, it would be
    // column 3, in the first.
    frame.redrawRect(CRect(12, 0, 20, 10));
    EXPECT_TRUE(sameColor(frame.getPixel(15, 5), guitest::pictureColor(2)));
    frame.draw();
    EXPECT_TRUE(sameColor(frame.getPixel(5, 5), guitest::pictureColor(1)));
}

}  // namespace
