/*
 * Checks how mouse and wheel input turns into knob values in linear and circular mode, and how a
 * picture strip follows a value. Input goes through the frame, which takes the knob mode from the
 * editor, and the fixture chooses linear. The knob starts at 0.5, and its changes reach a
 * recording listener. Modified presses are offered to that listener first; it declines them by
 * default, so they still reach the knob.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

namespace {

// An editor whose knob mode the test chooses; it has no effect.
class ModeEditor : public AEffGUIEditor {
public:
    ModeEditor() : AEffGUIEditor(nullptr) {}
};

class KnobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor.setKnobMode(kLinearMode);
        frame = new CFrame(CRect(0, 0, 200, 200), nullptr, &editor);
        // Covers pixels 50 to 100 both ways, which puts the middle pixel at (75, 75).
        knob = new CKnob(CRect(50, 50, 101, 101), &listener, 7, nullptr, nullptr);
        knob->setValue(0.5f);
        frame->addView(knob);
    }
    void TearDown() override { delete frame; }

    // The points are passed by value because the mouse methods take them by non-const reference,
    // so callers can hand in temporaries.
    void drag(CPoint from, CPoint to, long buttons)
    {
        frame->onMouseDown(from, buttons);
        frame->onMouseMoved(to, buttons);
        frame->onMouseUp(to, buttons);
    }

    ModeEditor editor;
    guitest::RecordingListener listener;
    CFrame* frame = nullptr;
    CKnob* knob = nullptr;
};

TEST_F(KnobTest, LinearDragFollowsVerticalMovementOver200Pixels)
{
    // 20 pixels up out of 200 adds 0.1 to 0.5; the 30 pixels sideways add nothing. The next drag
    // goes down 100 pixels and takes off 0.5.
    drag(CPoint(60, 80), CPoint(90, 60), kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
    drag(CPoint(60, 80), CPoint(60, 180), kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.1f);
    // 380 pixels up would add 1.9.
    drag(CPoint(60, 80), CPoint(60, -300), kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f) << "limited to the maximum";
    ASSERT_FALSE(listener.changedValues.empty());
    EXPECT_FLOAT_EQ(listener.changedValues.back(), 1.0f);
}

TEST_F(KnobTest, ShiftMakesTheDragTenTimesFiner)
{
    // 20 / 200 / 10 = 0.01 on top of 0.5.
    drag(CPoint(60, 80), CPoint(60, 60), kLButton | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.51f);
}

TEST_F(KnobTest, ShiftPressedDuringADragContinuesFromWhereTheValueIs)
{
    CPoint start(60, 80);
    frame->onMouseDown(start, kLButton);
    CPoint coarse(60, 60);
    frame->onMouseMoved(coarse, kLButton);
    CPoint shiftPressed(60, 40);
    // The move on which shift first appears changes nothing: it sets a new starting point at 0.6.
    // Otherwise the 20 pixels already dragged would be rescaled and the value would jump. The next
    // 20 pixels then add 0.01.
    frame->onMouseMoved(shiftPressed, kLButton | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
    CPoint fine(60, 20);
    frame->onMouseMoved(fine, kLButton | kShift);
    frame->onMouseUp(fine, kLButton | kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.61f);
}

TEST_F(KnobTest, CommandClickAloneSetsTheDefault)
{
    knob->setValue(0.9f);
    CPoint p(60, 60);
    frame->onMouseDown(p, kLButton | kControl);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    // One report, from the click; setValue called by the test reports nothing.
    ASSERT_EQ(listener.changedTags.size(), 1u);
    knob->setValue(0.9f);
    drag(p, CPoint(60, 40), kLButton | kControl | kShift);
    EXPECT_NE(knob->getValue(), 0.5f) << "command with shift is a drag, not the default";
}

TEST_F(KnobTest, OtherButtonsAreNotHandled)
{
    CPoint p(60, 60);
    EXPECT_EQ(knob->onMouseDown(p, kRButton), kMouseEventNotHandled);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
}

TEST_F(KnobTest, WheelStepsByTheWheelIncrement)
{
    frame->onWheel(CPoint(60, 60), 1.0f, 0);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);
    // One step is 0.1, and shift makes it a tenth of that, so 0.6 becomes 0.59.
    frame->onWheel(CPoint(60, 60), -1.0f, kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.59f);
    knob->setMouseEnabled(false);
    EXPECT_FALSE(knob->onWheel(CPoint(60, 60), 1.0f, 0));
    EXPECT_FLOAT_EQ(knob->getValue(), 0.59f);
}

TEST_F(KnobTest, CircularModeFollowsThePointersAngle)
{
    editor.setKnobMode(kCircularMode);
    CPoint top(75, 55);  // straight up from the centre (75, 75): the middle of the range
    knob->setValue(0.0f);
    frame->onMouseDown(top, kLButton);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5f);
    CPoint right(100, 75);  // pointing right: 3/4 of the way
    frame->onMouseMoved(right, kLButton);
    // A quarter turn from the top adds a third to the half already reached, so the full range
    // spans three quarters of a turn.
    EXPECT_NEAR(knob->getValue(), 5.0f / 6.0f, 1e-5f);
    frame->onMouseUp(right, kLButton);
}

TEST_F(KnobTest, AltMakesALinearDragCircular)
{
    knob->setValue(0.0f);
    // Press and release at the same point: a linear drag would leave the value at 0, so reaching
    // 0.5 shows that the angle was used.
    drag(CPoint(75, 55), CPoint(75, 55), kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5f);
}

TEST_F(KnobTest, GestureIsBracketedThroughTheFrame)
{
    // Logs the index on begin and its negative on end, so one list shows both the calls and their
    // order; this needs a tag other than zero.
    struct EditFrame : CFrame {
        EditFrame() : CFrame(CRect(0, 0, 100, 100), nullptr, nullptr) {}
        void beginEdit(long index) override { log.push_back(index); }
        void endEdit(long index) override { log.push_back(-index); }
        std::vector<long> log;
    } editFrame;
    CKnob* other = new CKnob(CRect(0, 0, 50, 50), nullptr, 3, nullptr, nullptr);
    editFrame.addView(other);
    CPoint p(10, 10);
    editFrame.onMouseDown(p, kLButton);
    EXPECT_TRUE(other->isEditing());
    editFrame.onMouseUp(p, kLButton);
    EXPECT_EQ(editFrame.log, (std::vector<long>{3, -3}));
}

TEST(AnimKnobTest, PictureFollowsTheValueRoundedToTheNearest)
{
    guitest::TestResources resources;
    std::vector<CColor> colors;
    for (int k = 0; k < 33; ++k)
        colors.push_back(guitest::pictureColor(k));
    resources.addBitmap(10001, guitest::stripPng(5, 5, colors));
    resources.install();
    CBitmap* strip = new CBitmap(10001);
    CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr);
    CAnimKnob* knob = new CAnimKnob(CRect(5, 5, 10, 10), nullptr, 1, 33, 5, strip, CPoint(0, 0));
    strip->forget();
    frame.addView(knob);
    // With 33 pictures the index is the value times 32, rounded. 1/64 gives exactly 0.5 and goes
    // up to 1, 0.01 gives 0.32 and stays at 0, and values outside 0 to 1 end at the first or last
    // picture.
    struct Case {
        float value;
        int picture;
    };
    for (Case c : {Case{0.0f, 0}, Case{1.0f, 32}, Case{0.5f, 16}, Case{1.0f / 64.0f, 1}, Case{0.01f, 0}, Case{1.5f, 32},
                   Case{-1.0f, 0}}) {
        knob->setValue(c.value);
        frame.idle();
        EXPECT_EQ(knob->getPictureIndex(), c.picture) << c.value;
        // Checks the pixel as well as the index, so the offset into the strip is tested too.
        EXPECT_TRUE(guitest::sameColor(frame.getPixel(7, 7), guitest::pictureColor(c.picture))) << c.value;
    }
}

}  // namespace
