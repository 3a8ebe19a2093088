/*
 * Checks CKXVKnob through pixels read back from a CHighlightFrame and through the edits and value
 * changes it reports. The fixture puts one knob on a plain background and draws it, so a test
 * starts from a knob that is not dirty. A test sets a value or sends mouse events through the
 * frame, calls frame->idle() to redraw, and then reads pixels; without that idle it would read the
 * previous picture. Expected colours come from blending the knob's translucent colours over the
 * background.
 */
#include "CHighlightFrame.h"
#include "CKXVKnob.h"
#include "gui_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using guitest::blendOver;
using guitest::sameColor;

namespace {

// The four knob colours differ in alpha alone, so a pixel tells which one was used: over the
// background's red of 20, kFill gives about 20 + 235 * 90 / 255 = 103 and kFillDisabled about 43.
constexpr CColor kOutline = {255, 0, 0, 175};
constexpr CColor kFill = {255, 0, 0, 90};
constexpr CColor kOutlineDisabled = {255, 0, 0, 80};
constexpr CColor kFillDisabled = {255, 0, 0, 25};
constexpr CColor kBackground = {20, 30, 40, 255};

class VKnobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CHighlightFrame(CRect(0, 0, 120, 120), nullptr, &editor);
        frame->setBackgroundColor(kBackground);
        // Centre (50, 50); the wedge's radii are 49.
        knob = new CKXVKnob(CRect(0, 0, 101, 101), &listener, 14, kOutline, kFill, kOutlineDisabled, kFillDisabled,
                            nullptr);
        frame->addView(knob);
        frame->idle();
    }
    // The frame owns the added knob, so deleting it releases both. This runs before the editor and
    // listener members are destroyed, which the frame and the knob point to.
    void TearDown() override { delete frame; }

    // The pixel 40 pixels from the centre at the angle (clockwise from pointing right).
    CColor atAngle(double angle) const
    {
        return frame->getPixel(static_cast<CCoord>(std::floor(50.0 + 40.0 * std::cos(angle))),
                               static_cast<CCoord>(std::floor(50.0 + 40.0 * std::sin(angle))));
    }
    bool wedgeAt(double angle, const CColor& fill = kFill) const
    {
        return sameColor(atAngle(angle), blendOver(fill, kBackground), 2);
    }
    bool backgroundAt(double angle) const { return sameColor(atAngle(angle), kBackground); }
    void press(CPoint p, long buttons)
    {
        frame->onMouseDown(p, buttons);
        frame->onMouseUp(p, buttons);
    }

    guitest::EditLogEditor editor;
    guitest::RecordingListener listener;
    CHighlightFrame* frame = nullptr;
    CKXVKnob* knob = nullptr;
};

// Three quarters of pi less 0.1. The tests probe at least 0.05 inside an edge or 0.15 outside it;
// at radius 40 that is 2 and 6 pixels, enough to absorb the rounding to whole pixels.
constexpr double kStart = 2.256194591522217;
constexpr double kHalfPi = 1.5707963267948966;

TEST_F(VKnobTest, WedgeAngles)
{
    EXPECT_EQ(CKXVKnob::kStartAngle, 2.256194591522217f);
    // The end runs from 3/4 pi at value 0 to 9/4 pi at value 1, a sweep of 1.5 pi. Because the
    // start lies 0.1 before the end for 0, a sliver stays visible at zero.
    EXPECT_EQ(CKXVKnob::endAngleFor(0.0f), 2.356194496154785f);
    EXPECT_EQ(CKXVKnob::endAngleFor(1.0f), 7.0685834884643555f);
}

TEST_F(VKnobTest, AtZeroAThinWedgeOfATenthRadianAtTheLowerLeft)
{
    knob->setValue(0.0f);
    frame->idle();
    EXPECT_TRUE(wedgeAt(kStart + 0.05));
    EXPECT_TRUE(backgroundAt(kStart - 0.15));
    EXPECT_TRUE(backgroundAt(kStart + 0.25));
    EXPECT_TRUE(backgroundAt(3.0 * kHalfPi)) << "nothing at the top";
}

TEST_F(VKnobTest, AtOneTheWedgeEndsAtTheLowerRight)
{
    knob->setValue(1.0f);
    frame->idle();
    double end = 7.0685834884643555;
    for (double angle : {kStart + 0.05, 3.0 * kHalfPi, 4.0 * kHalfPi, end - 0.05})
        EXPECT_TRUE(wedgeAt(angle)) << angle;
    EXPECT_TRUE(backgroundAt(end + 0.15));
    EXPECT_TRUE(backgroundAt(kHalfPi)) << "the gap at the bottom stays open";
    EXPECT_TRUE(backgroundAt(kStart - 0.15));
}

// The bottom lies in the wedge's gap, so the stroke blends over the bare background there and the
// expected colour does not depend on the value.
TEST_F(VKnobTest, OutlineIsTheEllipseInTheInnerRectangle)
{
    // The stroke lies on radius 49 about (50.5, 50.5): the bottom row of the inner rectangle.
    EXPECT_TRUE(sameColor(frame->getPixel(50, 99), blendOver(kOutline, kBackground), 2));
    EXPECT_TRUE(sameColor(frame->getPixel(50, 100), kBackground));
}

TEST_F(VKnobTest, DisabledKnobDrawsWithTheDisabledColours)
{
    knob->setValue(1.0f);
    knob->setEnabled(false);
    frame->idle();
    EXPECT_TRUE(wedgeAt(3.0 * kHalfPi, kFillDisabled));
    EXPECT_TRUE(sameColor(frame->getPixel(50, 99), blendOver(kOutlineDisabled, kBackground), 2));
    knob->setEnabled(true);
    frame->idle();
    EXPECT_TRUE(wedgeAt(3.0 * kHalfPi, kFill));
}

TEST_F(VKnobTest, DisabledKnobIgnoresAPressButTheWheelStillTurnsIt)
{
    knob->setValue(0.3f);
    knob->setEnabled(false);
    CPoint p(50, 50);
    // The direct call shows the answer itself: handled, with no move or release wanted. The same
    // press, a drag and a command click then go through the frame and must leave the value alone.
    EXPECT_EQ(knob->onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame->onMouseDown(p, kLButton);
    CPoint up(50, 10);
    frame->onMouseMoved(up, kLButton);
    frame->onMouseUp(up, kLButton);
    press(p, kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
    EXPECT_TRUE(listener.changedTags.empty());
    EXPECT_TRUE(editor.edits.empty()) << "no edit begins";

    EXPECT_TRUE(frame->onWheel(p, 1.0f, 0));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);
    EXPECT_EQ(listener.changedTags, (std::vector<long>{14}));
}

TEST_F(VKnobTest, SetEnabledWithTheSameStateDoesNotMarkDirty)
{
    ASSERT_FALSE(knob->isDirty());
    knob->setEnabled(true);
    EXPECT_FALSE(knob->isDirty());
    knob->setEnabled(false);
    EXPECT_TRUE(knob->isDirty());
    // Drawing resets the dirty flag; without it the repeated setEnabled(false) below could not be
    // told from the first.
    frame->idle();
    knob->setEnabled(false);
    EXPECT_FALSE(knob->isDirty());
    EXPECT_EQ(knob->getCurrentFillColor(), kFillDisabled);
}

TEST_F(VKnobTest, CommandClickSetsTheDefaultAndReportsIt)
{
    knob->setValue(0.8f);
    press(CPoint(50, 50), kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    EXPECT_EQ(listener.changedValues, (std::vector<float>{0.5f}));
    // The log holds the tag for a begun edit and -(tag + 1) for its end, so 14 and -15 are one
    // complete pair.
    EXPECT_EQ(editor.edits, (std::vector<long>{14, -15}));
}

TEST_F(VKnobTest, CommandShiftClickTakenByTheListenerLeavesTheKnob)
{
    listener.takeModifierClicks = true;
    knob->setValue(0.8f);
    press(CPoint(50, 50), kLButton | kControl | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    ASSERT_EQ(listener.modifierClicks.size(), 1u);
    EXPECT_EQ(listener.modifierClicks[0].first, 14);
    EXPECT_TRUE(editor.edits.empty());
}

TEST_F(VKnobTest, DragIsLinearEvenWhenCircularKnobsAreAskedFor)
{
    editor.setKnobMode(kCircularMode);
    struct Case {
        long buttons;
        float expected;
    };
    // Moving up 20 pixels adds 0.1, which is 200 pixels for the full range; with shift the same
    // drag adds a tenth of that, 0.01. The value is reset in each round so that the cases do not
    // add up.
    for (Case c : {Case{kLButton, 0.6f}, Case{kLButton | kShift, 0.51f}}) {
        knob->setValue(0.5f);
        CPoint start(90, 50);  // right of the centre: a circular drag would jump
        frame->onMouseDown(start, c.buttons);
        CPoint up(90, 30);
        frame->onMouseMoved(up, c.buttons);
        frame->onMouseUp(up, c.buttons);
        EXPECT_FLOAT_EQ(knob->getValue(), c.expected) << c.buttons;
    }
}

TEST_F(VKnobTest, CopyKeepsColoursAndState)
{
    knob->setEnabled(false);
    // The copy joins no frame, so the test holds its reference and has to give it back with
    // forget().
    CView* copy = knob->newCopy();
    CKXVKnob* copiedKnob = dynamic_cast<CKXVKnob*>(copy);
    ASSERT_NE(copiedKnob, nullptr);
    EXPECT_FALSE(copiedKnob->getEnabled());
    EXPECT_EQ(copiedKnob->getCurrentOutlineColor(), kOutlineDisabled);
    EXPECT_TRUE(copy->isTypeOf("CKXVKnob"));
    EXPECT_TRUE(copy->isTypeOf("CKnob"));
    EXPECT_FALSE(copy->isTypeOf("CKXVMeter"));
    copy->forget();
}

}  // namespace
