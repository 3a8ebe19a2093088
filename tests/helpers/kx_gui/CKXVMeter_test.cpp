/*
 * Checks CKXVMeter by drawing it in a frame and reading pixels along one column of the bar. A test
 * sets the value, lets frame.idle() draw, and compares rows with the blended bar colour or the
 * background. Drawing also changes the meter: it limits the value and moves the old value one
 * step, so the number of idle calls matters.
 */
#include "CKXVMeter.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

using guitest::sameColor;

namespace {

constexpr CColor kMeterRed = {255, 0, 0, 90};
constexpr CColor kBackground = {20, 30, 40, 255};

class VMeterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.setBackgroundColor(kBackground);
        // The editor's hi band meter.
        meter = new CKXVMeter(CRect(218, 58, 225, 89), 36, kMeterRed, kMeterRed, kMeterRed, kMeterRed);
        // Value and old value start equal, so no fall is under way when a test begins.
        meter->setValue(0.0f);
        meter->setOldValue(0.0f);
        frame.addView(meter);
        frame.idle();
    }
    bool barAt(CCoord y) const
    {
        return sameColor(frame.getPixel(221, y), guitest::blendOver(kMeterRed, kBackground), 1);
    }
    bool backgroundAt(CCoord y) const { return sameColor(frame.getPixel(221, y), kBackground); }

    CFrame frame{CRect(0, 0, 300, 100), nullptr, nullptr};
    CKXVMeter* meter = nullptr;
};

TEST_F(VMeterTest, HalfFillsFrom73To89)
{
    meter->setValue(0.5f);
    // The meter is 31 high, so half is 15.5 and the top edge 89 - 15.5 = 73.5 becomes 73. Right
    // and bottom edges are exclusive: the bar covers rows 73 to 88 and ends before x = 225.
    EXPECT_EQ(meter->barRect(), CRect(218, 73, 225, 89));
    frame.idle();
    EXPECT_TRUE(backgroundAt(72));
    EXPECT_TRUE(barAt(73));
    EXPECT_TRUE(barAt(88));
    EXPECT_TRUE(backgroundAt(89));
    EXPECT_TRUE(sameColor(frame.getPixel(225, 80), kBackground));
}

TEST_F(VMeterTest, AboveOneIsFullAndBelowZeroEmpty)
{
    meter->setValue(1.7f);
    frame.idle();
    EXPECT_FLOAT_EQ(meter->getValue(), 1.0f) << "clamped when drawn";
    EXPECT_TRUE(barAt(58));
    EXPECT_TRUE(backgroundAt(57));
    meter->setValue(-0.3f);
    frame.idle();
    EXPECT_TRUE(backgroundAt(88));
    EXPECT_TRUE(backgroundAt(58));
}

TEST_F(VMeterTest, AfterAFallTheOldValueComesDownATenthPerDrawing)
{
    meter->setValue(1.0f);
    frame.idle();
    EXPECT_FALSE(meter->isDirty()) << "a rise is drawn at once";
    meter->setValue(0.45f);
    std::vector<float> oldValues;
    // The meter stays dirty until the old value has come down to the value, which ends the loop;
    // the limit of 20 stops a meter that never settles. The sixth step would go from 0.5 to 0.4
    // but is held at 0.45.
    for (int pass = 0; pass < 20 && meter->isDirty(); ++pass) {
        frame.idle();
        oldValues.push_back(meter->getOldValue());
        EXPECT_TRUE(backgroundAt(74)) << "the bar shows the value, not the old value";
        EXPECT_TRUE(barAt(75));
    }
    std::vector<float> expected = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.45f};
    ASSERT_EQ(oldValues.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(oldValues[i], expected[i], 1e-5f) << i;
}

TEST_F(VMeterTest, SetEnabledSwapsColoursOnlyOnAChange)
{
    // The first two colours serve the enabled state and the last two the disabled one. White is
    // opaque, so the pixel can be compared without blending.
    CKXVMeter* other = new CKXVMeter(CRect(10, 10, 20, 50), 37, kMeterRed, kMeterRed, kWhiteCColor, kWhiteCColor);
    other->setValue(1.0f);
    frame.addView(other);
    frame.idle();
    other->setEnabled(true);
    EXPECT_FALSE(other->isDirty());
    other->setEnabled(false);
    EXPECT_TRUE(other->isDirty());
    frame.idle();
    EXPECT_TRUE(sameColor(frame.getPixel(15, 30), kWhiteCColor));
    EXPECT_TRUE(other->isTypeOf("CKXVMeter"));
    EXPECT_TRUE(other->isTypeOf("CControl"));
}

}  // namespace
