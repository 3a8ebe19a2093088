/*
 * Checks a one-pole follower that moves its output towards an input, with one coefficient for
 * rising and one for falling. A step computes (output - input) * k + input, where k is exp(-1 /
 * (time * rate)), so a k near 1 is slow and a k near 0 jumps to the input. The follower keeps its
 * own rate, apart from the process-wide one. The fixtures initialise it before each test and free
 * it afterwards, and fields are read directly where a test needs the coefficients or the stored
 * input.
 */
#include "mvrmain.h"
#include "mvrmodulators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

class ModLag : public ::testing::Test {
protected:
    void SetUp() override { mod_lag_init(&lag); }
    void TearDown() override
    {
        mod_lag_free(&lag);
        mvr_set_attr(kMvrAttrSamplingRate, 44100.0f);
    }
    mod_lag lag;
};

// The effect's meter followers: they take a rising peak at once and fall
// with 100 ms when stepped every 32 samples.
class MeterLag : public ModLag {
protected:
    void SetUp() override
    {
        ModLag::SetUp();
        // The times are scaled by the step interval, 100 ms / 32 = 3.125 ms, because a coefficient
        // is worked out per sample but applied once in 32.
        mod_lag_set_attr(&lag, kModLagRiseTime, 3.125e-7f);
        mod_lag_set_attr(&lag, kModLagFallTime, 0.003125f);
    }
};

bool isDenormal(float x)
{
    return x != 0.0f && (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) == 0;
}

}  // namespace

TEST_F(ModLag, InitSetsOneMillisecondBothWays)
{
    EXPECT_EQ(mod_lag_get_attr(&lag, kModLagRiseTime), 0.001f);
    EXPECT_EQ(mod_lag_get_attr(&lag, kModLagFallTime), 0.001f);
    // 0.001 s at 44100 is 44.1 samples, and exp(-1 / 44.1) is 0.977579.
    EXPECT_NEAR(lag.riseCoefficient, 0.977579f, 5e-7f);
    EXPECT_EQ(lag.fallCoefficient, lag.riseCoefficient);
    EXPECT_EQ(mod_lag_get_output(&lag), 0.0f);
}

TEST_F(ModLag, CoefficientProductInFloatExponentialInDouble)
{
    mod_lag_set_attr(&lag, kModLagRiseTime, 0.0123f);
    const float samples = 0.0123f * 44100.0f;
    EXPECT_EQ(lag.riseCoefficient, static_cast<float>(std::exp(-1.0 / samples)));
}

TEST_F(MeterLag, Coefficients)
{
    EXPECT_NEAR(lag.riseCoefficient, 3.1e-32f, 0.05e-32f);
    EXPECT_NEAR(lag.fallCoefficient, 0.99277f, 5e-6f);
}

TEST_F(MeterLag, RisesInOneStepAndFallsWithTheFallTime)
{
    // With k near 3e-32 the remainder vanishes beside 0.8 in float, so the peak is met exactly.
    EXPECT_EQ(mod_lag_dsp(&lag, 0.8f), 0.8f);
    const float k = lag.fallCoefficient;
    EXPECT_EQ(mod_lag_dsp(&lag, 0.2f), (0.8f - 0.2f) * k + 0.2f);
    EXPECT_EQ(mod_lag_dsp(&lag, 0.9f), 0.9f);
    EXPECT_EQ(mod_lag_dsp_no_input(&lag), 0.9f);  // at the input: the fall step holds it
}

TEST_F(ModLag, InputIsNotReadableAndUnknownIdsAreIgnored)
{
    mod_lag_set_attr(&lag, kModLagInput, 0.7f);
    EXPECT_EQ(mod_lag_get_attr(&lag, kModLagInput), 0.0f);
    const mod_lag before = lag;
    // -100 is the id of the process-wide rate, which the follower must not pass on.
    for (int id : {0, 529, 532, 541, -100}) {
        mod_lag_set_attr(&lag, id, 5.0f);
        EXPECT_EQ(mod_lag_get_attr(&lag, id), 0.0f) << id;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lag.riseCoefficient), std::bit_cast<std::uint32_t>(before.riseCoefficient));
    EXPECT_EQ(lag.input, 0.7f);
    EXPECT_EQ(gAudioSamplingRate.load(), 44100.0f);
}

TEST_F(ModLag, ClearKeepsTheInput)
{
    mod_lag_dsp(&lag, 1.0f);
    mod_lag_dsp(&lag, 1.0f);
    mod_lag_clear(&lag);
    EXPECT_EQ(mod_lag_get_output(&lag), 0.0f);
    const float k = lag.riseCoefficient;
    EXPECT_EQ(mod_lag_dsp_no_input(&lag), (0.0f - 1.0f) * k + 1.0f);
}

TEST_F(ModLag, CoefficientsFollowTheFollowersOwnRate)
{
    mod_lag_set_attr(&lag, kModLagFallTime, 0.01f);
    const float rise = lag.riseCoefficient, fall = lag.fallCoefficient;
    // The rise time is set again below to force a new coefficient, and it still comes out for
    // 44100 because the follower does not look at the process-wide rate.
    mvr_set_attr(kMvrAttrSamplingRate, 96000.0f);
    mod_lag_set_attr(&lag, kModLagRiseTime, 0.001f);
    EXPECT_EQ(lag.riseCoefficient, rise);
    mvr_set_attr(kMvrAttrSamplingRate, 44100.0f);
    // Setting the follower's own rate recomputes both coefficients from the stored times: 0.01 s
    // grows from 441 to 960 samples, so the fall gets slower per step.
    mod_lag_set_sampling_rate(&lag, 96000.0f);
    EXPECT_EQ(mod_lag_get_attr(&lag, kModLagFallTime), 0.01f);
    EXPECT_EQ(lag.riseCoefficient, static_cast<float>(std::exp(-1.0 / (0.001f * 96000.0f))));
    EXPECT_EQ(lag.fallCoefficient, static_cast<float>(std::exp(-1.0 / (0.01f * 96000.0f))));
    EXPECT_GT(lag.fallCoefficient, fall);
}

TEST_F(ModLag, SymmetricStepUsesTheRiseCoefficientBothWays)
{
    mod_lag_set_attr(&lag, kModLagFallTime, 1.0f);
    const float k = lag.riseCoefficient;
    const float up = mod_lag_dsp_symmetric(&lag, 1.0f);
    EXPECT_EQ(up, (0.0f - 1.0f) * k + 1.0f);
    EXPECT_EQ(mod_lag_dsp_symmetric(&lag, 0.0f), up * k);
    EXPECT_EQ(mod_lag_dsp_symmetric_no_input(&lag), up * k * k);
}

TEST_F(ModLag, SymmetricDecayFlushesToZeroTheAsymmetricDoesNot)
{
    mod_lag symmetric = lag;
    symmetric.output = 1.0f;
    lag.output = 1.0f;
    bool asymmetricWentDenormal = false;
    // From 1.0 the decay goes below the smallest normal float, about 1.2e-38, near step 3850, so
    // 10000 steps pass well through that region.
    for (int n = 0; n < 10000; ++n) {
        ASSERT_FALSE(isDenormal(mod_lag_dsp_symmetric(&symmetric, 0.0f))) << "step " << n;
        asymmetricWentDenormal |= isDenormal(mod_lag_dsp(&lag, 0.0f));
    }
    EXPECT_EQ(mod_lag_get_output(&symmetric), 0.0f);
    EXPECT_TRUE(asymmetricWentDenormal);
}
