/*
 * Checks a compressor that follows the signal level with an envelope and turns the part above a
 * threshold into a gain. process() moves the envelope towards the input by the attack or release
 * coefficient, converts it to decibels and scales the sample, so each result depends on the
 * samples before it. The envelope starts at 1.0, that is 0 dB, and clear() puts it back there.
 * Several tests pin it by choosing an extreme release time, which makes the expected gain a plain
 * formula. The stereo form is compared with a second, mono compressor fed the louder channel.
 */
#include "kxsp_dynamics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// As a release time this makes the coefficient 1 - exp(-0) = 0, so the envelope cannot fall.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The effect's settings: attack 0.5 ms, release 50 ms, ratio 1000.
class EffectCompressor : public ::testing::Test {
protected:
    void SetUp() override
    {
        comp.setAttack(0.0005f);
        comp.setRelease(0.05f);
        comp.setRatio(1000.0f);
    }
    kxsp_compressor comp;
};

// Looks at the bits: a nonzero float whose exponent field is all zeros is denormal. Arithmetic on
// such values can be very slow on some processors.
bool isDenormal(float x)
{
    return x != 0.0f && (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) == 0;
}

}  // namespace

TEST(KxspCompressor, ConstructionValues)
{
    kxsp_compressor comp;
    EXPECT_EQ(comp.getRatio(), 2.0f);
    EXPECT_EQ(comp.getThreshold(), -10.0f);
    EXPECT_EQ(comp.getAttack(), 10.0f);
    EXPECT_EQ(comp.getRelease(), 100.0f);
    // Times are in seconds, so the starting attack is 10 * 44100 samples long. The expected value
    // repeats the calculation in single precision, which allows an exact comparison.
    EXPECT_EQ(comp.getAttackCoefficient(), 1.0f - expf(-1.0f / (10.0f * 44100.0f)));
    EXPECT_EQ(comp.getReleaseCoefficient(), 1.0f - expf(-1.0f / (100.0f * 44100.0f)));
    EXPECT_EQ(comp.getInputGainLinear(), 1.0f);
    EXPECT_EQ(comp.getOutputGainLinear(), 1.0f);
    EXPECT_EQ(comp.getEnvelope(), 1.0f);
}

TEST_F(EffectCompressor, TimeCoefficientsAt44100Hz)
{
    // 0.0005 s is 22.05 samples, and 1 - exp(-1 / 22.05) is about 0.0443. The release is 2205
    // samples long, giving about 0.000453.
    EXPECT_NEAR(comp.getAttackCoefficient(), 0.0443, 5e-5);
    EXPECT_NEAR(comp.getReleaseCoefficient(), 0.000453, 5e-7);
}

TEST_F(EffectCompressor, RateChangeKeepsTheTimesInSeconds)
{
    comp.setAudioSamplingRate(96000.0f);
    EXPECT_EQ(comp.getAttackCoefficient(), 1.0f - expf(-1.0f / (0.0005f * 96000.0f)));
    EXPECT_EQ(comp.getReleaseCoefficient(), 1.0f - expf(-1.0f / (0.05f * 96000.0f)));
}

TEST_F(EffectCompressor, SettersSkipUnchangedValues)
{
    // A rate change that bypasses the recomputation shows which setters recompute.
    comp.kxsp_block::setAudioSamplingRate(96000.0f);
    const float attack = comp.getAttackCoefficient();
    // The value is unchanged, so the coefficient still belongs to the old rate. The different time
    // below forces a recalculation, which then uses 96000.
    comp.setAttack(0.0005f);
    EXPECT_EQ(comp.getAttackCoefficient(), attack);
    comp.setAttack(0.001f);
    EXPECT_EQ(comp.getAttackCoefficient(), 1.0f - expf(-1.0f / (0.001f * 96000.0f)));
}

TEST(KxspCompressor, GainAtThresholdMinus10RatioTwoAndEnvelopeOne)
{
    kxsp_compressor comp;
    comp.setRelease(kInfinity);  // holds the envelope at exactly 1.0
    // The envelope is 10 dB above the threshold, and ratio 2 removes half of that: -5 dB is a
    // factor of 0.562341. The input of 0.5 lies below the envelope and does not move it.
    EXPECT_NEAR(comp.process(0.5f) / 0.5f, 0.562341f, 5e-7f);
    EXPECT_EQ(comp.getEnvelope(), 1.0f);
}

TEST(KxspCompressor, LevelExactlyAtTheThresholdGivesUnityGain)
{
    kxsp_compressor comp;
    comp.setRelease(kInfinity);
    comp.setThreshold(0.0f);
    EXPECT_EQ(comp.process(0.5f), 0.5f);
}

TEST(KxspCompressor, RatioOneOnlyAppliesTheGains)
{
    for (const auto& [inDb, outDb] : {std::pair{0.0f, 0.0f}, std::pair{10.0f, 18.0f}, std::pair{-6.0f, 3.0f}}) {
        kxsp_compressor comp;
        comp.setRatio(1.0f);
        comp.setInputGain(inDb);
        comp.setOutputGain(outDb);
        const float gi = powf(10.0f, inDb / 20.0f), go = powf(10.0f, outDb / 20.0f);
        EXPECT_EQ(comp.getInputGainLinear(), gi);
        EXPECT_EQ(comp.getOutputGainLinear(), go);
        for (int n = 0; n < 2000; ++n) {
            const float x = 0.9f * std::sin(0.01f * n);
            // Ratio 1 leaves no reduction at any level, so the gain must be exactly 1. The product
            // is written in the order input gain, sample, output gain, because another order could
            // round differently.
            ASSERT_EQ(comp.process(x), gi * x * go) << inDb << "/" << outDb << " dB, sample " << n;
        }
    }
}

TEST_F(EffectCompressor, EnvelopeBelowTheFloorCountsAsMinus100dB)
{
    comp.setThreshold(-30.0f);
    // The time is far shorter than one sample, so the coefficient becomes 1 and the envelope takes
    // on the input's level of 0.
    comp.setRelease(1e-9f);  // empties the envelope in one step
    comp.process(0.0f);
    EXPECT_LT(comp.getEnvelope(), 1e-5f);
    // The floor of 1e-5 is -100 dB. An envelope near zero is treated as that level, which avoids
    // the logarithm of 0 and is far below the threshold, so the sample passes unchanged.
    EXPECT_EQ(comp.process(2e-6f), 2e-6f);
}

TEST_F(EffectCompressor, AfterClearQuietInputStartsNear30dBDownAndRecovers)
{
    comp.setThreshold(-30.0f);
    comp.clear();
    const float quiet = 0.001f;
    const float first = comp.process(quiet) / quiet;
    // The envelope starts 30 dB over the threshold and ratio 1000 leaves 0.03 dB of it, hence a
    // gain of -29.97 dB. The tolerance covers the small fall during the first sample.
    EXPECT_NEAR(20.0f * log10f(first), -30.0f * (1.0f - 1.0f / 1000.0f), 0.01f);

    // The envelope falls from 0 dB to -30 dB in ln(1000^0.5) / 0.000453
    // samples, about 0.17 s; after 0.2 s the gain is back to 1.
    float gain = first;
    // 8820 samples are 0.2 s at 44100 Hz. While the envelope falls the gain may rise or stay the
    // same, but not drop.
    for (int n = 0; n < 8820; ++n) {
        const float g = comp.process(quiet) / quiet;
        ASSERT_GE(g, gain) << "sample " << n;
        gain = g;
    }
    EXPECT_EQ(gain, 1.0f);
}

TEST_F(EffectCompressor, ThirtyDecibelsOverComeOut003dBOver)
{
    comp.setThreshold(-30.0f);
    comp.setRelease(kInfinity);  // the detected level stays at 0 dB
    EXPECT_NEAR(20.0f * log10f(comp.process(1.0f)), -30.0f + 0.03f, 1e-4f);
}

TEST_F(EffectCompressor, LinkedStereoAppliesTheLouderChannelsGainToBoth)
{
    comp.setThreshold(-20.0f);
    // The reference needs the same settings as the fixture, since any difference would show up as
    // a stereo error.
    kxsp_compressor mono;
    mono.setAttack(0.0005f);
    mono.setRelease(0.05f);
    mono.setRatio(1000.0f);
    mono.setThreshold(-20.0f);

    for (int n = 0; n < 4000; ++n) {
        const float loud = 0.8f * std::sin(0.02f * n);
        const float soft = 0.1f * std::sin(0.05f * n);
        // The right channel is the louder one in the first half, the left in the second.
        const float left = n < 2000 ? 0.0f : loud;
        const float right = n < 2000 ? loud : soft;
        float outLeft = 0.0f, outRight = 0.0f;
        comp.processStereo(left, right, outLeft, outRight);
        // Chosen anew for each sample: in the second half both channels are sines, and near the
        // left one's zero crossings the right one can be larger.
        const float louder = std::fabs(left) > std::fabs(right) ? left : right;
        const float expected = mono.process(louder);
        // If the louder sample is 0, both are, so any gain fits and the division by zero is
        // avoided.
        const float gain = louder != 0.0f ? expected / louder : 1.0f;
        ASSERT_NEAR(outLeft, left * gain, 1e-6f) << "sample " << n;
        ASSERT_NEAR(outRight, right * gain, 1e-6f) << "sample " << n;
    }
    EXPECT_EQ(comp.getEnvelope(), mono.getEnvelope());
}

TEST_F(EffectCompressor, StereoSilenceOnOneSideIsReducedLikeThePeakSide)
{
    comp.setThreshold(-20.0f);
    float outLeft = 0.0f, outRight = 0.0f;
    for (int n = 0; n < 1000; ++n)
        comp.processStereo(0.0f, 1.0f, outLeft, outRight);
    comp.processStereo(0.5f, 1.0f, outLeft, outRight);
    EXPECT_LT(outRight, 0.2f);
    // Doubling is exact in binary floating point, so with one shared gain the outputs for 0.5 and
    // 1.0 match exactly.
    EXPECT_EQ(outLeft * 2.0f, outRight);
}

TEST_F(EffectCompressor, LongSilenceNeverLeavesADenormalEnvelope)
{
    // At about 0.000453 per sample the envelope needs some 193000 samples to reach the smallest
    // normal float, so 400000 go well past that point.
    for (int n = 0; n < 400000; ++n) {
        comp.process(0.0f);
        ASSERT_FALSE(isDenormal(comp.getEnvelope())) << "sample " << n;
    }
    EXPECT_EQ(comp.getEnvelope(), 0.0f);
    // 0.25 is about -12 dB, below the starting threshold of -10 dB, so an envelope that rises from
    // 0 gives no reduction.
    EXPECT_EQ(comp.process(0.25f), 0.25f);
}

TEST(KxspCompressor, ClearOnlyResetsTheEnvelope)
{
    kxsp_compressor comp;
    comp.setInputGain(6.0f);
    comp.setThreshold(-3.0f);
    // Silence moves the envelope away from 1.0 first, so that clear() has something to restore.
    for (int n = 0; n < 100; ++n)
        comp.process(0.0f);
    comp.clear();
    EXPECT_EQ(comp.getEnvelope(), 1.0f);
    EXPECT_EQ(comp.getInputGain(), 6.0f);
    EXPECT_EQ(comp.getThreshold(), -3.0f);
}
