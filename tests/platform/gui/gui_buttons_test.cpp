/*
 * Drives a two-state button and a splash screen with mouse events sent through a frame, then
 * checks values, pixels and listener reports. The fixture builds the button from a strip of two
 * pictures, one for off and one for on, and calls idle to draw the first state. Later changes show
 * in the pixels after another idle. The listener records each reported change in order, so the
 * tests can also show that nothing extra was reported.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

using guitest::pictureColor;
using guitest::sameColor;

namespace {

constexpr CColor kGrey = {40, 40, 40, 255};

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two 10 by 8 pictures, the same size as the button's rectangle.
        resources.addBitmap(10011, guitest::stripPng(10, 8, {pictureColor(0), pictureColor(1)}));
        resources.addBitmap(
            10016, guitest::makePng(30, 20, [](cairo_t* cr) { guitest::fillArea(cr, 0, 0, 30, 20, pictureColor(9)); }));
        resources.install();
        frame.setBackgroundColor(kGrey);
        CBitmap* strip = new CBitmap(10011);
        button = new CMovieButton(CRect(10, 10, 20, 18), &listener, 8, strip);
        // The test gives up its own reference; the button keeps the bitmap alive from here.
        strip->forget();
        frame.addView(button);
        frame.idle();
    }
    void click(CPoint p, long buttons = kLButton)
    {
        frame.onMouseDown(p, buttons);
        frame.onMouseUp(p, buttons);
    }

    guitest::TestResources resources;
    guitest::RecordingListener listener;
    CFrame frame{CRect(0, 0, 100, 60), nullptr, nullptr};
    // Owned by the frame once added, so the fixture does not delete it.
    CMovieButton* button = nullptr;
};

TEST_F(ButtonsTest, ClickTogglesBetweenZeroAndOne)
{
    click(CPoint(12, 12));
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(12, 12), pictureColor(1)));
    click(CPoint(12, 12));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(12, 12), pictureColor(0)));
    EXPECT_EQ(listener.changedValues, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ButtonsTest, OnlyAnEntryStateOfZeroTurnsItOn)
{
    // Any value other than zero counts as on, so a click at 0.7 gives 0, not 1.
    button->setValue(0.7f);
    click(CPoint(12, 12));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
}

TEST_F(ButtonsTest, DraggingOutsideRestoresTheEntryStateAndTheEdgesCountAsInside)
{
    CPoint press(12, 12);
    frame.onMouseDown(press, kLButton);
    // The right and bottom edges of the button (10, 10, 20, 18) count as inside here, although
    // drawing excludes them. One pixel further right, x = 21, is outside.
    CPoint edge(20, 18);
    frame.onMouseMoved(edge, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    CPoint outside(21, 12);
    frame.onMouseMoved(outside, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    frame.onMouseUp(outside, kLButton);
    // Two reports for the whole gesture: the release outside adds none, as the value was already
    // restored.
    EXPECT_EQ(listener.changedValues, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ButtonsTest, PressWithoutTheLeftButtonIsNotHandled)
{
    CPoint p(12, 12);
    EXPECT_EQ(button->onMouseDown(p, kRButton), kMouseEventNotHandled);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
}

TEST_F(ButtonsTest, SplashShowsItsPictureUntilTheNextClickAnywhere)
{
    CBitmap* picture = new CBitmap(10016);
    // The first rectangle is the small area that takes the click; the second, 30 by 20 like the
    // picture, is where the picture appears.
    CSplashScreen* splash = new CSplashScreen(CRect(80, 50, 100, 60), &listener, 39, picture, CRect(50, 5, 80, 25),
                                              CPoint(0, 0));
    picture->forget();
    frame.addView(splash);
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(60, 10), kGrey));

    click(CPoint(85, 55));
    EXPECT_TRUE(splash->isShown());
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(60, 10), pictureColor(9)));

    click(CPoint(12, 12));  // on the button, which does not hear it
    EXPECT_FALSE(splash->isShown());
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(60, 10), kGrey));
    // One report for showing and one for hiding, both from the splash screen and none from the
    // button.
    EXPECT_EQ(listener.changedTags, (std::vector<long>{39, 39}));
}

}  // namespace
