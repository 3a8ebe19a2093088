/*
 * Tests two lo-fi effects sample by sample. The downsampler adds its rate to a phase on each call
 * and takes over a new input when the phase reaches 1, repeating the held one otherwise. The derez
 * turns a sample into an integer code in steps of 2^-23, clears low bits by shifting down and up,
 * and ORs in a code held from an earlier call. Both need their init call before any attribute or
 * sample, which the fixtures make for each test.
 */
#include "mvrfilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kCodeStep = 1.1920928955e-7;  // 2^-23 as the derez writes it

// --------------------------------------------------------- filter_downsample

class FilterDownsample : public ::testing::Test {
protected:
    void SetUp() override { filter_downsample_init(&hold); }

    // Numbers of the calls (from 1) on which a new input was taken over, when
    // every input is its own call number.
    std::vector<int> takeOverCalls(int calls)
    {
        // The inputs are distinct and start at 1 while the held value starts at 0, so output
        // equals input just on the calls that take it over.
        std::vector<int> taken;
        for (int n = 1; n <= calls; ++n) {
            if (filter_downsample_dsp(&hold, static_cast<float>(n)) == static_cast<float>(n))
                taken.push_back(n);
        }
        return taken;
    }

    filter_downsample hold;
};

TEST_F(FilterDownsample, FullRatePassesEverySampleFromTheFirstCall)
{
    EXPECT_EQ(filter_downsample_get_attr(&hold, kFilterDownsampleRate), 1.0f);
    for (float x : {0.3f, -0.7f, 1e-20f, 5.0f})
        EXPECT_EQ(filter_downsample_dsp(&hold, x), x);
}

TEST_F(FilterDownsample, HalfRateRepeatsEverySecondSample)
{
    filter_downsample_set_attr(&hold, kFilterDownsampleRate, 0.5f);
    // The phase is 0.5 after call 1 and reaches 1 on call 2. Before that first take-over the
    // output is the initial 0.
    const float expected[] = {0, 2, 2, 4, 4, 6, 6};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(filter_downsample_dsp(&hold, static_cast<float>(n)), expected[n - 1]) << n;
    EXPECT_EQ(filter_downsample_get_output(&hold), 6.0f);
}

TEST_F(FilterDownsample, HundredthRateFirstTakesOverOnCall101ThenEvery100)
{
    filter_downsample_set_attr(&hold, kFilterDownsampleRate, 0.01f);
    const std::vector<int> taken = takeOverCalls(1000);
    ASSERT_GE(taken.size(), 3u);
    // In float, 100 additions of 0.01 end just short of 1, so the first take-over needs one more
    // call. The excess over 1 is carried on, which makes the later gaps 100; restarting from 0
    // would repeat the 101.
    EXPECT_EQ(taken[0], 101);
    for (size_t k = 1; k < taken.size(); ++k)
        EXPECT_EQ(taken[k] - taken[k - 1], 100) << "take-over " << k;
}

TEST_F(FilterDownsample, SettingTheRateRestartsThePhase)
{
    filter_downsample_set_attr(&hold, kFilterDownsampleRate, 0.5f);
    filter_downsample_dsp(&hold, 1.0f);  // phase 0.5
    filter_downsample_set_attr(&hold, kFilterDownsampleRate, 0.5f);
    // Had the phase stayed at 0.5, this call would reach 1 and return 2.
    EXPECT_EQ(filter_downsample_dsp(&hold, 2.0f), 0.0f);
    EXPECT_EQ(filter_downsample_dsp(&hold, 3.0f), 3.0f);
}

TEST_F(FilterDownsample, UnknownAttributesAreIgnored)
{
    filter_downsample_set_attr(&hold, 221, 0.1f);
    EXPECT_EQ(filter_downsample_get_attr(&hold, kFilterDownsampleRate), 1.0f);
    EXPECT_EQ(filter_downsample_get_attr(&hold, 221), 0.0f);
}

// -------------------------------------------------------------- filter_derez

class FilterDerez : public ::testing::Test {
protected:
    void SetUp() override { filter_derez_init(&derez); }

    // With a noise period of 0 the OR has no effect, so tests that pass 0 see the bit reduction
    // alone.
    void set(float bits, float noisePeriod)
    {
        filter_derez_set_attr(&derez, kFilterDerezBits, bits);
        filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, noisePeriod);
    }

    // Expected result at full resolution: the code is cut towards zero, so 1e-8, a code of 0.08,
    // becomes 0.
    static float truncatedTo24Bits(float x) { return static_cast<float>(std::trunc(x * 8388608.0f) * kCodeStep); }

    filter_derez derez;
};

TEST_F(FilterDerez, FullResolutionTruncatesTowardsZero)
{
    set(24.0f, 0.0f);
    for (float x : {0.3f, -0.3f, 0.123456789f, -0.987654321f, 1e-8f, -1e-8f, 0.0f, 0.99999994f}) {
        EXPECT_EQ(filter_derez_dsp(&derez, x), truncatedTo24Bits(x)) << x;
        EXPECT_EQ(filter_derez_get_output(&derez), truncatedTo24Bits(x));
    }
}

// The arithmetic shift rounds every negative code down to -2^24. A negative
// input closer to 0 than 2^-23 has the code 0 and stays 0.
TEST_F(FilterDerez, NoBitsFloorsNegativeInputsToMinusTwo)
{
    set(0.0f, 0.0f);
    // -2e-7 has the code -1, which shifts down to -1 and back up to -2^24, and -2^24 * 2^-23 = -2.
    // A positive code below 2^24 shifts to 0.
    for (float x : {-0.999f, -0.5f, -2e-7f})
        EXPECT_EQ(filter_derez_dsp(&derez, x), -2.0f) << x;
    for (float x : {-1e-7f, 0.0f, 1e-7f, 0.5f, 0.999f})
        EXPECT_EQ(filter_derez_dsp(&derez, x), 0.0f) << x;
}

TEST_F(FilterDerez, SixteenBitsClearTheLowEightBits)
{
    set(16.0f, 0.0f);
    EXPECT_EQ(filter_derez_dsp(&derez, 0.5f), 0.5f);
    // 0.3 has the code 2516582; clearing its low 8 bits leaves 9830 * 256 = 2516480. The 0.5 above
    // is a single high bit and survives unchanged.
    EXPECT_EQ(filter_derez_dsp(&derez, 0.3f), static_cast<float>(2516480 * kCodeStep));
    EXPECT_NEAR(filter_derez_get_output(&derez), 0.299988f, 5e-7f);
}

TEST_F(FilterDerez, BitsAreStoredAsATruncatedShift)
{
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezBits), 24.0f);
    filter_derez_set_attr(&derez, kFilterDerezBits, 7.5f);  // 16.5 -> shift 16
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezBits), 8.0f);
    filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, 0.0f);
    // 2516582 >> 16 is 38, so the result is 38 * 65536 steps, or 0.296875.
    EXPECT_EQ(filter_derez_dsp(&derez, 0.3f), static_cast<float>((2516582 >> 16 << 16) * kCodeStep));
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezNoisePeriod), 0.0f);
}

// The held code is 0 at first, taken on the second call, and then refreshed
// every (period + 1) calls; in between it is ORed into every code.
TEST_F(FilterDerez, HeldCodeIsRefreshedEveryPeriodPlusOneCalls)
{
    // 0.25 and 0.5 are single, different bits in the code, so an OR of the two reads as their sum,
    // 0.75.
    filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, 50.0f);
    EXPECT_EQ(filter_derez_dsp(&derez, 0.25f), 0.25f);  // nothing held yet
    EXPECT_EQ(filter_derez_dsp(&derez, 0.5f), 0.5f);    // takes 0.5
    for (int call = 3; call <= 52; ++call)
        ASSERT_EQ(filter_derez_dsp(&derez, 0.25f), 0.75f) << "call " << call;
    EXPECT_EQ(filter_derez_dsp(&derez, 0.25f), 0.25f);  // call 53 takes 0.25
    // A zero input shows the held code by itself.
    EXPECT_EQ(filter_derez_dsp(&derez, 0.0f), 0.25f);
}

TEST_F(FilterDerez, FirstOutputAfterInitHasNoGrit)
{
    // No attribute is set here, so this covers the state that init leaves, noise period included.
    EXPECT_EQ(filter_derez_dsp(&derez, 0.3f), truncatedTo24Bits(0.3f));
}

// Settings and inputs that would make a conversion or a shift undefined.
TEST_F(FilterDerez, OutOfRangeSettingsAreLimited)
{
    set(-8.0f, 0.0f);  // more than 24 bits cleared is 24
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezBits), 0.0f);
    EXPECT_EQ(filter_derez_dsp(&derez, -0.5f), -2.0f);
    set(40.0f, 0.0f);  // more than 24 bits kept is 24
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezBits), 24.0f);
    filter_derez_set_attr(&derez, kFilterDerezBits, kNaN);  // ignored
    EXPECT_EQ(filter_derez_get_attr(&derez, kFilterDerezBits), 24.0f);

    set(24.0f, -5.0f);  // a negative period is 0: the OR changes nothing
    for (float x : {0.25f, 0.5f, 0.125f})
        EXPECT_EQ(filter_derez_dsp(&derez, x), x);
    filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, 1e20f);
    filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, kNaN);
    EXPECT_EQ(filter_derez_dsp(&derez, 0.5f), 0.5f);
}

TEST_F(FilterDerez, HugeAndNaNInputsStayDefined)
{
    set(24.0f, 0.0f);
    EXPECT_EQ(filter_derez_dsp(&derez, kNaN), 0.0f);
    // The code saturates at the ends of a 32-bit integer, giving about 256 and -256. Converting
    // such a value to an integer directly would be undefined, as it would be for the NaN above.
    EXPECT_EQ(filter_derez_dsp(&derez, 1e10f), static_cast<float>(2147483647 * kCodeStep));
    EXPECT_EQ(filter_derez_dsp(&derez, -1e10f), static_cast<float>(-2147483648.0 * kCodeStep));
}

}  // namespace
