/*
 * Checks a process-wide sampling rate that is kept together with its reciprocal, decibel
 * conversions, a sign-clearing absolute value, two text formatters and the memory wrappers. The
 * rate is shared state reached through mvr_set_attr and mvr_get_attr, so its tests use a fixture
 * that puts 44100 back; the other tests leave no state behind. Exact comparison is used where a
 * result must match to the last bit, and the FLOAT_EQ form where a few units of rounding are
 * allowed.
 */
#include "mvrmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Restores the process-wide rate so tests stay independent of their order.
class SamplingRate : public ::testing::Test {
protected:
    void TearDown() override { mvr_set_attr(kMvrAttrSamplingRate, 44100.0f); }
};

TEST_F(SamplingRate, StartsAt44100WithItsReciprocal)
{
    EXPECT_EQ(gAudioSamplingRate.load(), 44100.0f);
    EXPECT_EQ(gAudioSamplingRateReciprocal.load(), 1.0f / 44100.0f);
    EXPECT_FLOAT_EQ(gAudioSamplingRateReciprocal.load(), 2.2675737e-5f);
}

TEST_F(SamplingRate, SetThroughIdMinus100)
{
    mvr_set_attr(-100, 96000.0f);
    EXPECT_EQ(gAudioSamplingRate.load(), 96000.0f);
    EXPECT_EQ(gAudioSamplingRateReciprocal.load(), 1.0f / 96000.0f);
    EXPECT_EQ(mvr_get_attr(-100), 96000.0f);
}

TEST_F(SamplingRate, OtherIdsChangeNothingAndReadZero)
{
    // The ids on both sides of -100 catch a range check where an exact match is needed.
    for (int id : {0, 1, -1, -99, -101, 100, 600}) {
        mvr_set_attr(id, 22050.0f);
        EXPECT_EQ(gAudioSamplingRate.load(), 44100.0f) << id;
        EXPECT_EQ(mvr_get_attr(id), 0.0f) << id;
    }
}

TEST_F(SamplingRate, RatesThatAreNotFinitePositiveAreIgnored)
{
    // A rate other than the default shows that a refused value keeps the previous rate and does
    // not fall back to 44100.
    mvr_set_attr(-100, 48000.0f);
    // NaN fails every ordered comparison, so a guard written as rate <= 0 would let it through.
    for (float rate : {0.0f, -0.0f, -44100.0f, kNaN, kInf}) {
        mvr_set_attr(-100, rate);
        EXPECT_EQ(gAudioSamplingRate.load(), 48000.0f) << rate;
        EXPECT_EQ(gAudioSamplingRateReciprocal.load(), 1.0f / 48000.0f) << rate;
    }
}

struct DecibelCase {
    float dB;
    float amplitude;
};

TEST(Decibels, ToAmplitude)
{
    const DecibelCase cases[] = {
        {0.0f, 1.0f}, {-6.0f, 0.501187f}, {20.0f, 10.0f}, {-80.0f, 1e-4f}, {-40.0f, 0.01f}, {6.0f, 1.995262f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mvr_utilities_decibels2amplitude(c.dB), c.amplitude) << c.dB;
    }
}

TEST(Decibels, ToAmplitudeTakesTheProductInSinglePrecision)
{
    // 0.05f * dB rounds before the power: the result must match that, not pow(10, dB / 20).
    for (float dB : {-6.0f, -13.3f, 3.7f, -79.9f}) {
        const float product = 0.05f * dB;
        EXPECT_EQ(mvr_utilities_decibels2amplitude(dB), static_cast<float>(std::pow(10.0, double(product)))) << dB;
    }
}

TEST(Decibels, FromAmplitude)
{
    EXPECT_EQ(mvr_utilities_amplitude2decibels(0.0f), -kInf);
    // A negative amplitude or NaN has no logarithm and answers 0 dB, the same as amplitude 1,
    // while zero gives minus infinity.
    EXPECT_EQ(mvr_utilities_amplitude2decibels(-0.5f), 0.0f);
    EXPECT_EQ(mvr_utilities_amplitude2decibels(kNaN), 0.0f);
    EXPECT_EQ(mvr_utilities_amplitude2decibels(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(mvr_utilities_amplitude2decibels(10.0f), 20.0f);
    EXPECT_FLOAT_EQ(mvr_utilities_amplitude2decibels(0.5f), -6.0206f);
}

TEST(FastAbs, ClearsTheSignBitOnly)
{
    EXPECT_EQ(mvr_fast_abs(-2.5f), 2.5f);
    EXPECT_EQ(mvr_fast_abs(2.5f), 2.5f);
    EXPECT_FALSE(std::signbit(mvr_fast_abs(-0.0f)));
    EXPECT_EQ(mvr_fast_abs(-kInf), kInf);
    const float negativeNaN = -kNaN;
    // Without this the last check could pass on a NaN that had no sign to clear.
    ASSERT_TRUE(std::signbit(negativeNaN));
    EXPECT_TRUE(std::isnan(mvr_fast_abs(negativeNaN)));
    EXPECT_FALSE(std::signbit(mvr_fast_abs(negativeNaN)));
}

TEST(Float2OnOff, NonZeroIsOn)
{
    const struct {
        float x;
        const char* text;
    } cases[] = {{0.0f, "Off"}, {-0.0f, "Off"}, {1.0f, "On"}, {-1e-30f, "On"}, {kNaN, "On"}};
    for (const auto& c : cases) {
        // Four bytes just hold Off and its terminator; the x filling makes a missing terminator
        // show in the comparison.
        char text[4] = {'x', 'x', 'x', 'x'};
        float2OnOff(c.x, text);
        EXPECT_STREQ(text, c.text) << c.x;
    }
}

TEST(Float2Percent, TruncatesTowardsZero)
{
    // The value is multiplied by 100 and cut: 0.999 gives 99.9 and so 99, and -0.009 gives -0.9
    // and so 0 without a minus. Results beyond the int range are limited, as 3e8 would be 3e10,
    // and NaN reads 0.
    const struct {
        float x;
        const char* text;
    } cases[] = {
        {0.999f, "99"},       {-0.5f, "-50"},         {0.0f, "0"},          {1.0f, "100"}, {-0.009f, "0"}, {kNaN, "0"},
        {kInf, "2147483647"}, {-kInf, "-2147483648"}, {3e8f, "2147483647"},
    };
    for (const auto& c : cases) {
        char text[kFloat2PercentTextSize];
        const int written = float2percent(c.x, text);
        EXPECT_STREQ(text, c.text) << c.x;
        EXPECT_EQ(written, static_cast<int>(std::strlen(c.text))) << c.x;
    }
}

TEST(Memory, AllocClearsAndReallocKeepsTheContent)
{
    auto* block = static_cast<unsigned char*>(mvr_mem_alloc(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(block[i], 0) << i;
    }
    const char text[] = "abcdef";
    // The 7 bytes include the terminator, which the string comparison after the realloc relies on.
    EXPECT_EQ(mvr_memcpy(block, text, sizeof text), block);
    block = static_cast<unsigned char*>(mvr_mem_realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "abcdef");
    mvr_mem_free(block);
}

}  // namespace
