/*
 * Drives the moog-type low pass from outside: each case builds its own filter, sets cutoff,
 * resonance or sampling rate, and compares process output or the getters with known values. Many
 * coefficient checks are exact, so their expected expressions must repeat the filter's own
 * rounding and order of arithmetic. The two helpers measure a filter after it has settled, one its
 * gain for a sine, the other its output on silence. Both advance the filter they are given, so its
 * history carries into whatever is measured next.
 */
#include "kxsp_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Steady-state gain for a sine of the given amplitude: half a second to
// settle, then one second (a whole number of periods) of correlation.
double sineGain(kxsp_filter_kx_moog& f, double hz, double amplitude, double rate = 44100.0)
{
    // At 44100 Hz this is 22050 samples to settle and 44100 to measure. One second holds whole
    // periods only for a whole number of hertz, such as the 50, 200, 500 and 1000 used below.
    const int settle = static_cast<int>(rate / 2);
    const int length = static_cast<int>(rate);
    std::complex<double> acc;
    for (int n = 0; n < settle + length; ++n) {
        const double phase = 2.0 * kPi * hz * n / rate;
        const float y = f.process(static_cast<float>(amplitude * std::sin(phase)));
        if (n >= settle)
            acc += static_cast<double>(y) * std::complex<double>(std::sin(phase), std::cos(phase));
    }
    // For an output g * A * sin(phase + shift) the two sums are g * A * length / 2 times the
    // cosine and sine of the shift. The magnitude removes the shift, and the divisions leave g.
    return 2.0 * std::abs(acc) / length / amplitude;
}

// Largest output magnitude over `length` samples after `skip` samples of silence.
float silentPeak(kxsp_filter_kx_moog& f, int skip, int length)
{
    for (int n = 0; n < skip; ++n)
        f.process(0.0f);
    float peak = 0.0f;
    for (int n = 0; n < length; ++n)
        peak = std::fmax(peak, std::fabs(f.process(0.0f)));
    return peak;
}

}  // namespace

TEST(KxspFilterKxMoog, ConstructedAt20HzWithoutResonance)
{
    kxsp_filter_kx_moog f;
    EXPECT_EQ(f.getFrequency(), 20.0f);
    EXPECT_EQ(f.getResonance(), 0.0f);
    // The reciprocal of the rate is rounded to float before it is widened; dividing by 44100.0 in
    // double need not give the same bits.
    EXPECT_EQ(f.getNormalizedFrequency(), 20.0 * 2.0 * static_cast<double>(1.0f / 44100.0f));
    EXPECT_EQ(f.getFc(), f.getNormalizedFrequency() * 1.16);
    EXPECT_EQ(f.getFeedback(), 0.0);
}

TEST(KxspFilterKxMoog, CoefficientsAt20000Hz)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(20000.0f);
    // 20000 * 2 / 44100 * 1.16 = 1.0522: fc may pass 1, and its complement then turns negative.
    EXPECT_NEAR(f.getFc(), 1.0522, 5e-5);
    EXPECT_NEAR(f.getOneMinusFc(), -0.0522, 5e-5);
    const double fc = f.getFc();
    EXPECT_EQ(f.getFc4(), (fc * fc) * (fc * fc));
}

TEST(KxspFilterKxMoog, ConstantInputIsDoubledAndClamped)
{
    // Without resonance a constant settles at twice its value: 0.25 gives 0.5, while 1.0 would
    // give 2.0 and stops at 0.99. A new filter for each pair keeps one input's charge out of the
    // next.
    for (const auto& [in, out] : {std::pair{0.25f, 0.5f}, std::pair{1.0f, 0.99f}, std::pair{-1.0f, -0.99f}}) {
        kxsp_filter_kx_moog f;
        f.setFrequency(1000.0f);
        float y = 0.0f;
        for (int n = 0; n < 20000; ++n)
            y = f.process(in);
        EXPECT_NEAR(y, out, 1e-4) << "input " << in;
    }
}

struct GainCase {
    double hz;
    double gain;
    double tolerance;
};

class KxspFilterKxMoogGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(KxspFilterKxMoogGain, CutoffIsNotTheMinus3dBPoint)
{
    const GainCase c = GetParam();
    kxsp_filter_kx_moog f;
    f.setFrequency(1000.0f);
    // An amplitude of 0.1 keeps the output below 0.2, clear of the clamp at 0.99, which would
    // falsify the gain. Against the gain of 2 for a constant, 0.032 at 1000 Hz is about -36 dB.
    EXPECT_NEAR(sineGain(f, c.hz, 0.1), c.gain, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cutoff1000Hz, KxspFilterKxMoogGain,
                         ::testing::Values(GainCase{50.0, 1.93, 0.005}, GainCase{200.0, 1.22, 0.005},
                                           GainCase{500.0, 0.27, 0.005}, GainCase{1000.0, 0.032, 0.0005}));

TEST(KxspFilterKxMoog, OscillatesByItselfAtTheTopOfTheResonanceRange)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(1000.0f);
    f.setResonance(10.5f);
    // The input is silence throughout, so only the filter's own small offset can start the
    // oscillation; 88200 samples, two seconds, let it grow to its final size first.
    EXPECT_NEAR(silentPeak(f, 88200, 44100), 0.27f, 0.01f);
}

TEST(KxspFilterKxMoog, StaysSilentJustBelowSelfOscillation)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(1000.0f);
    f.setResonance(9.5f);
    // The offset changes sign with every sample, which places it at half the sampling rate, where
    // the low pass leaves almost nothing of it.
    EXPECT_LT(silentPeak(f, 88200, 44100), 1e-9f);
}

TEST(KxspFilterKxMoog, ResonanceScalingAndChangeTest)
{
    kxsp_filter_kx_moog f;
    f.setResonance(0.0f);  // equal to the stored s = 0
    EXPECT_EQ(f.getResonance(), 0.0f);
    EXPECT_EQ(f.getFeedback(), 0.0);
    f.setResonanceNormalized(1.0f);
    EXPECT_FLOAT_EQ(f.getResonance(), 4.2f);
    // The exact check fixes the order of the float products: 10.5 * 0.1 first, then * 4.
    EXPECT_EQ(f.getResonance(), 10.5f * 0.1f * 4.0f);
    const double fc = f.getFc();
    EXPECT_EQ(f.getFeedback(), static_cast<double>(f.getResonance()) * (fc * -0.15 * fc + 1.0));
}

TEST(KxspFilterKxMoog, FrequencyChangeTest)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(20.0f);
    const double fc = f.getFc();
    // A rate change that bypasses the recalculation shows whether the next
    // setFrequency recomputes.
    f.kxsp_block::setAudioSamplingRate(48000.0f);
    // The same 20 Hz is taken as no change, so fc stays as computed for the old rate; only 30 Hz
    // brings in 48000.
    f.setFrequency(20.0f);
    EXPECT_EQ(f.getFc(), fc);
    f.setFrequency(30.0f);
    EXPECT_EQ(f.getNormalizedFrequency(), 30.0 * 2.0 * static_cast<double>(1.0f / 48000.0f));
}

TEST(KxspFilterKxMoog, RateChangeKeepsTheCutoffInHz)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(1000.0f);
    for (int n = 0; n < 1000; ++n)
        f.process(0.3f);
    f.setAudioSamplingRate(96000.0f);
    EXPECT_EQ(f.getFrequency(), 1000.0f);
    EXPECT_EQ(f.getNormalizedFrequency(), 1000.0 * 2.0 * static_cast<double>(1.0f / 96000.0f));
    // After 1000 samples of 0.3 the output stands near 0.6, so stages left uncleared would show
    // here at once.
    EXPECT_LT(std::fabs(f.process(0.0f)), 1e-6f);  // the stages were cleared

    // This filter gets the rate first and the frequency second; equal coefficients show that the
    // order of the two calls does not matter.
    kxsp_filter_kx_moog fresh;
    fresh.setAudioSamplingRate(96000.0f);
    fresh.setFrequency(1000.0f);
    EXPECT_EQ(f.getFc(), fresh.getFc());
    EXPECT_EQ(f.getOneMinusFc(), fresh.getOneMinusFc());
    EXPECT_EQ(f.getFc4(), fresh.getFc4());
}

TEST(KxspFilterKxMoog, ClearedSilenceCarriesTheSharedOffset)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(5000.0f);
    for (int n = 0; n < 100; ++n)
        f.process(0.7f);
    f.clear();
    for (int n = 0; n < 100; ++n) {
        const float y = f.process(0.0f);
        ASSERT_NE(y, 0.0f) << "sample " << n;
        ASSERT_LT(std::fabs(y), 1e-4f) << "sample " << n;
    }
}

// Each filter steps its own offset, so one instance never moves another's;
// the two channels of a stereo path share one, the left meeting it with one
// sign and the right with the other.
TEST(KxspFilterKxMoog, OffsetsAlternatePerFilterOrPerSharingPair)
{
    kxsp_filter_kx_moog left, right, other;
    const double start = left.getTeenyNoise();
    EXPECT_EQ(start, 1e-5);
    left.process(0.0f);
    EXPECT_EQ(left.getTeenyNoise(), -start);
    EXPECT_EQ(other.getTeenyNoise(), start);
    right.shareOffsetWith(left);
    // Sharing takes effect at once: right reads the sign left has reached, and its next step flips
    // the value for both.
    EXPECT_EQ(right.getTeenyNoise(), -start);
    right.process(0.0f);
    EXPECT_EQ(left.getTeenyNoise(), start);
    other.process(0.0f);
    EXPECT_EQ(left.getTeenyNoise(), start);
    left.clear();
    EXPECT_EQ(left.getTeenyNoise(), start);
}

TEST(KxspFilterKxMoog, WidestCutoffAt44100HzIsNotLimited)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(23545.0f);
    // 23545 * 2 / 44100 * 1.16 is about 1.239.
    EXPECT_LT(f.getFc(), kxsp_filter_kx_moog::kMaxFc);
    EXPECT_EQ(f.getFc(), f.getNormalizedFrequency() * 1.16);
}

// At 22050 Hz the widest cutoffs would put fc beyond 2, where the stages
// diverge and fill the state with NaN; fc is held at its limit instead.
TEST(KxspFilterKxMoog, StaysStableWideOpenAt22050Hz)
{
    // At this rate the two cutoffs would give fc of about 2.10 and 2.48, both past the limit.
    for (float hz : {20000.0f, 23545.0f}) {
        kxsp_filter_kx_moog f;
        f.setAudioSamplingRate(22050.0f);
        f.setResonance(10.5f);
        f.setFrequency(hz);
        EXPECT_EQ(f.getFc(), kxsp_filter_kx_moog::kMaxFc);
        EXPECT_EQ(f.getOneMinusFc(), 1.0 - kxsp_filter_kx_moog::kMaxFc);
        for (int n = 0; n < 22050; ++n) {
            const float y = f.process(0.9f * std::sin(0.3f * n));
            ASSERT_TRUE(std::isfinite(y)) << hz << " Hz, sample " << n;
            ASSERT_LT(std::fabs(y), 4.0f) << hz << " Hz, sample " << n;
        }
    }
}

TEST(KxspFilterKxMoog, LimitAlsoHoldsWhenTheRateDropsUnderAWideCutoff)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(23545.0f);
    f.setAudioSamplingRate(22050.0f);
    EXPECT_EQ(f.getFc(), kxsp_filter_kx_moog::kMaxFc);
    f.setAudioSamplingRate(44100.0f);
    // The limit acts on fc and not on the stored cutoff, so the full 23545 Hz returns with the
    // higher rate.
    EXPECT_EQ(f.getFc(), f.getNormalizedFrequency() * 1.16);
}
