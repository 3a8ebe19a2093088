/*
 * Checks how a frame marks one of its controls with an outline, found by tag, by reading back the
 * pixels it draws. A fixture puts two blue controls on a dark background; tests change the
 * marking, call idle() to have it drawn, then sample corners and neighbouring pixels. Pixels are
 * meaningful only after that idle(), whereas the marked control and the tag lookup can be asked
 * for at once. Other tests cover tag lookup, removal of views, knob mode and the edit calls that
 * reach the editor.
 */
#include "CHighlightFrame.h"
#include "gui_test_support.h"
#include "kxcontrols.h"

#include <gtest/gtest.h>

using guitest::FillControl;
using guitest::sameColor;

namespace {

// Background, control and outline colours all differ, so one pixel tells which of the three was
// drawn last at that point.
constexpr CColor kBackground = {20, 30, 40, 255};
constexpr CColor kBlue = {0, 0, 200, 255};

class HighlightFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CHighlightFrame(CRect(0, 0, 100, 60), nullptr, nullptr);
        frame->setBackgroundColor(kBackground);
        five = new FillControl(CRect(10, 10, 30, 30), 5, kBlue);
        seven = new FillControl(CRect(50, 10, 70, 30), 7, kBlue);
        frame->addView(five);
        frame->addView(seven);
        // Draws everything once, so that later drawing counts and pixels come from what the test
        // itself does.
        frame->idle();
    }
    // Only the frame is deleted: the views added to it are its own to free, and deleting them here
    // as well would free them twice.
    void TearDown() override { delete frame; }

    // Right and bottom lie just outside the rectangle, hence the - 1. For (10, 10, 30, 30) the
    // pixels (10, 10), (29, 29) and (10, 29) must be white, (13, 13) still blue and (9, 10)
    // background, so the outline is thin and stays inside the bounds.
    bool outlined(const CRect& r) const
    {
        return sameColor(frame->getPixel(r.left, r.top), kWhiteCColor) &&
               sameColor(frame->getPixel(r.right - 1, r.bottom - 1), kWhiteCColor) &&
               sameColor(frame->getPixel(r.left, r.bottom - 1), kWhiteCColor) &&
               sameColor(frame->getPixel(r.left + 3, r.top + 3), kBlue) &&
               sameColor(frame->getPixel(r.left - 1, r.top), kBackground);
    }
    bool plain(const CRect& r) const
    {
        return sameColor(frame->getPixel(r.left, r.top), kBlue) &&
               sameColor(frame->getPixel(r.right - 1, r.bottom - 1), kBlue);
    }

    CHighlightFrame* frame = nullptr;
    FillControl* five = nullptr;
    FillControl* seven = nullptr;
};

TEST_F(HighlightFrameTest, OutlineLiesOnTheControlsBoundsOnTopOfIt)
{
    frame->setHighlightControl(5, true);
    EXPECT_EQ(frame->getPupilControl(), five);
    frame->idle();
    EXPECT_TRUE(outlined(five->getViewSize()));
    // The control now paints over its own area again, which would wipe out an outline that was not
    // redrawn after it.
    five->setDirty(true);
    frame->idle();
    EXPECT_TRUE(outlined(five->getViewSize())) << "redrawing the control keeps the outline on top";
}

TEST_F(HighlightFrameTest, SwitchingMarksOnlyTheNewControlAndRedrawsBoth)
{
    frame->setHighlightControl(5, true);
    frame->idle();
    // Counted after the first marking has been drawn. Exactly one more drawing each is expected:
    // the old control to lose its outline, the new one to gain it.
    int fiveDrawings = five->drawings;
    int sevenDrawings = seven->drawings;
    frame->setHighlightControl(7, true);
    frame->idle();
    EXPECT_EQ(five->drawings, fiveDrawings + 1);
    EXPECT_EQ(seven->drawings, sevenDrawings + 1);
    EXPECT_TRUE(plain(five->getViewSize()));
    EXPECT_TRUE(outlined(seven->getViewSize()));
}

TEST_F(HighlightFrameTest, OffClearsTheMarkingWhateverTheTag)
{
    frame->setHighlightControl(5, true);
    frame->idle();
    // Tag 7 is not the marked one, yet switching off still clears control 5.
    frame->setHighlightControl(7, false);
    EXPECT_EQ(frame->getPupilControl(), nullptr);
    frame->idle();
    EXPECT_TRUE(plain(five->getViewSize()));
    EXPECT_TRUE(plain(seven->getViewSize()));
}

TEST_F(HighlightFrameTest, TagWithoutAControlClearsThePreviousMarking)
{
    frame->setHighlightControl(5, true);
    frame->setHighlightControl(99, true);
    EXPECT_EQ(frame->getPupilControl(), nullptr);
    frame->idle();
    EXPECT_TRUE(plain(five->getViewSize()));
}

TEST_F(HighlightFrameTest, ControlsAreFoundByTagButPlainViewsAreNot)
{
    EXPECT_EQ(frame->getControlFromID(5), five);
    CKXTextDisplay* label = new CKXTextDisplay(CRect(0, 40, 30, 47), 0, nullptr);
    EXPECT_TRUE(frame->addView(label));
    EXPECT_EQ(frame->getControlFromID(0), nullptr);
    // The cast picks the overload for controls; a null control is refused and adds nothing to the
    // count below.
    EXPECT_FALSE(frame->addView(static_cast<CControl*>(nullptr)));

    FillControl* another = new FillControl(CRect(80, 10, 90, 20), 5, kBlue);
    frame->addView(another);
    EXPECT_EQ(frame->getControlFromID(5), another) << "the later control takes the tag";
    EXPECT_TRUE(frame->isChild(five));
    // Five, seven, the label and the newcomer: losing its tag to a later control does not remove
    // the earlier one from the frame.
    EXPECT_EQ(frame->getNbViews(), 4);
}

TEST_F(HighlightFrameTest, KnobModeIsAlwaysLinear)
{
    guitest::EditLogEditor editor;
    // The editor asks for circular mode, but the frame answers linear with or without an editor.
    editor.setKnobMode(kCircularMode);
    CHighlightFrame own(CRect(0, 0, 10, 10), nullptr, &editor);
    EXPECT_EQ(own.getKnobMode(), kLinearMode);
    EXPECT_EQ(frame->getKnobMode(), kLinearMode);
}

TEST_F(HighlightFrameTest, HighlightColourIsStoredAndRedrawsTheFrame)
{
    EXPECT_EQ(frame->getHighlightColor(), kWhiteCColor);
    frame->setHighlightControl(7, true);
    frame->idle();
    frame->setHighlightColor(255, 255, 0, 255);
    EXPECT_TRUE(frame->isDirty());
    frame->idle();
    // (50, 10) is the top left corner of control 7, where the outline runs.
    EXPECT_TRUE(sameColor(frame->getPixel(50, 10), CColor{255, 255, 0, 255}));
}

TEST_F(HighlightFrameTest, RemovingTheMarkedControlLeavesNoStalePointer)
{
    frame->setHighlightControl(7, true);
    frame->removeView(seven);
    EXPECT_EQ(frame->getPupilControl(), nullptr);
    EXPECT_EQ(frame->getControlFromID(7), nullptr);
    // Drawing after the removal would go through the old pointer if the frame had kept it; seven
    // itself must not be used from here on.
    frame->idle();
}

TEST_F(HighlightFrameTest, EditBracketsReachTheEditor)
{
    // Declared before the frame, so it is destroyed after it and the frame's editor pointer stays
    // valid throughout.
    guitest::EditLogEditor editor;
    CHighlightFrame own(CRect(0, 0, 100, 100), nullptr, &editor);
    CKnob* knob = new CKnob(CRect(0, 0, 40, 40), nullptr, 9, nullptr, nullptr);
    own.addView(static_cast<CControl*>(knob));
    CPoint p(10, 10);
    own.onMouseDown(p, kLButton);
    own.onMouseUp(p, kLButton);
    // A press and release inside the knob, whose tag is 9, must log exactly two entries in this
    // order.
    EXPECT_EQ(editor.edits, (std::vector<long>{9, -10}));
}

}  // namespace
