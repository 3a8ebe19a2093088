/*
 * Checks a one-pole smoother numerically: its coefficient is exp(-1 / (time constant * rate)),
 * with the time constant divided by the downsampling ratio, and a step computes (output - target)
 * * coefficient + target. The fixture sets ratio 32 on a new smoother for each test, while the
 * plain tests start from the constructed ratio of 1. Changing the rate recomputes the coefficient
 * but must leave target and output alone.
 */
#include "kxsp_smoothers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The effect's smoothers: ratio 32, stepped once every 32 samples.
class EffectSmoother : public ::testing::Test {
protected:
    void SetUp() override { smoother.setDownsamplingRatio(32); }
    kxsp_smoother smoother;
};

bool isDenormal(float x)
{
    // A zero exponent field in a nonzero value marks a denormal; the mask leaves out the sign bit,
    // so negative ones count too.
    return x != 0.0f && (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) == 0;
}

}  // namespace

TEST(KxspSmoother, ConstructionValues)
{
    kxsp_smoother smoother;
    EXPECT_EQ(smoother.getTimeConstant(), 0.005f);
    EXPECT_EQ(smoother.getDownsamplingRatio(), 1);
    EXPECT_EQ(smoother.getCoefficient(), expf(-1.0f / (0.005f * 44100.0f)));
    EXPECT_EQ(smoother.getOutput(), 0.0f);
    EXPECT_EQ(smoother.getInput(), 0.0f);
}

TEST_F(EffectSmoother, CoefficientsForTheEffectsTimeConstants)
{
    EXPECT_NEAR(smoother.getCoefficient(), 0.864914f, 5e-7f);
    smoother.setTimeConstant(0.01f);
    EXPECT_NEAR(smoother.getCoefficient(), 0.930008f, 5e-7f);
}

TEST_F(EffectSmoother, StepResponse)
{
    smoother.setInput(1.0f);
    EXPECT_NEAR(smoother.process(), 0.13509f, 5e-6f);
    // Steps 2 to 6, so the check below sees step 7: 1 - 0.864914^7 = 0.6379.
    for (int n = 2; n < 7; ++n)
        smoother.process();
    EXPECT_NEAR(smoother.process(), 0.63791f, 5e-6f);
}

TEST_F(EffectSmoother, ProcessWithAValueSetsTheTarget)
{
    const float first = smoother.process(2.0f);
    EXPECT_EQ(smoother.getInput(), 2.0f);
    EXPECT_EQ(first, (0.0f - 2.0f) * smoother.getCoefficient() + 2.0f);
    EXPECT_GT(smoother.process(), first);
}

TEST_F(EffectSmoother, SetOutputJumpsAndStays)
{
    smoother.setInput(5.0f);
    smoother.process();
    for (float x : {0.3f, -12.5f, 20000.0f}) {
        // The target has to move along with the output, or the next step would glide back towards
        // 5.
        smoother.setOutput(x);
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ(smoother.process(), x);
    }
}

TEST_F(EffectSmoother, DecayFlushesToExactZeroInsteadOfDenormals)
{
    for (float start : {1.0f, -1.0f}) {
        smoother.setOutput(start);
        smoother.setInput(0.0f);
        float y = start;
        int steps = 0;
        // 0.864914^n drops below the normal floats after about 600 steps; the limit ends the loop
        // if zero is never reached.
        while (y != 0.0f && steps < 10000) {
            y = smoother.process();
            ASSERT_FALSE(isDenormal(y)) << "step " << steps;
            ++steps;
        }
        EXPECT_EQ(y, 0.0f);
        // -0 would pass the comparison above, so the decay from -1 needs this sign check.
        EXPECT_FALSE(std::signbit(y));
    }
}

TEST_F(EffectSmoother, RateChangeRecomputesAndKeepsTheValues)
{
    smoother.setInput(1.0f);
    smoother.process();
    const float output = smoother.getOutput();
    smoother.setAudioSamplingRate(96000.0f);
    // The exact match depends on this order of float operations: divide by the ratio first, then
    // multiply by the rate.
    EXPECT_EQ(smoother.getCoefficient(), expf(-1.0f / ((0.005f / 32.0f) * 96000.0f)));
    EXPECT_EQ(smoother.getOutput(), output);
    EXPECT_EQ(smoother.getInput(), 1.0f);
}

TEST_F(EffectSmoother, ClearEndsTheGlideAtTheTarget)
{
    smoother.setInput(1.0f);
    smoother.process();
    ASSERT_LT(smoother.getOutput(), 1.0f);
    smoother.clear();
    EXPECT_EQ(smoother.getOutput(), 1.0f);
    EXPECT_EQ(smoother.getInput(), 1.0f);
    EXPECT_EQ(smoother.process(), 1.0f);
}

TEST(KxspSmoother, RatioBelowOneIsTakenAsOne)
{
    kxsp_smoother reference, smoother;
    for (int n : {0, -32}) {
        smoother.setDownsamplingRatio(n);
        EXPECT_EQ(smoother.getDownsamplingRatio(), 1);
        EXPECT_EQ(smoother.getCoefficient(), reference.getCoefficient());
    }
}
