/*
 * Tests the second-order low and high pass by their coefficients, by the gain computed from those
 * coefficients, and by samples run through them. A wrapper counts recalculations to show which
 * setter calls do work and which are ignored. The remaining cases deal with the state: a new
 * frequency keeps it, while clear and a new rate drop it. The small offset that process adds
 * against denormals outlives both, sign included, and processIgnoreDenormals leaves it out.
 */
#include "kxsp_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Counts how often the coefficients are recomputed.
template <class Filter>
class CountingFilter : public Filter {
public:
    // Works only through virtual dispatch: the setters in the base class must reach this override,
    // which counts and then lets the real filter do its work.
    void recalculate() override
    {
        ++recalculations;
        Filter::recalculate();
    }
    // Starts at 0 even if a base constructor recalculates, since the override is not reached while
    // the base is being built.
    int recalculations = 0;
};

// Gain of the biquad's transfer function at normalised angular frequency w.
template <class Filter>
double magnitudeAt(const Filter& f, double w)
{
    // Evaluates (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at z = e^(jw), real and
    // imaginary parts apart. The feedback coefficients count as positive here and are therefore
    // subtracted in the difference equation.
    const double cr = std::cos(w), ci = -std::sin(w);            // z^-1
    const double c2r = std::cos(2 * w), c2i = -std::sin(2 * w);  // z^-2
    const double nr = f.getB0() + f.getB1() * cr + f.getB2() * c2r;
    const double ni = f.getB1() * ci + f.getB2() * c2i;
    const double dr = 1.0 + f.getA1() * cr + f.getA2() * c2r;
    const double di = f.getA1() * ci + f.getA2() * c2i;
    return std::hypot(nr, ni) / std::hypot(dr, di);
}

}  // namespace

TEST(KxspFilterRbj, CoefficientsAt1000HzAnd44100Hz)
{
    kxsp_filter_rbj_low_pass low;
    kxsp_filter_rbj_high_pass high;

    EXPECT_EQ(low.getFrequency(), 1000.0f);
    EXPECT_EQ(low.getResonance(), 0.707f);
    // This is sin(w) * sinh(1 / (2 * 0.707)) = 0.141994 * 0.767658. The common form sin(w) / (2 *
    // 0.707) would give 0.1004 and fail here.
    EXPECT_NEAR(low.getAlpha(), 0.109003, 5e-7);
    EXPECT_NEAR(low.getB0(), 0.0045683, 5e-8);
    EXPECT_EQ(low.getB2(), low.getB0());
    EXPECT_NEAR(low.getB1(), 0.0091366, 5e-8);
    EXPECT_NEAR(low.getA1(), -1.785148, 5e-7);
    EXPECT_NEAR(low.getA2(), 0.803421, 5e-7);

    EXPECT_NEAR(high.getB0(), 0.897142, 5e-7);
    EXPECT_EQ(high.getB2(), high.getB0());
    EXPECT_NEAR(high.getB1(), -1.794285, 5e-7);
    // Both types share the denominator, so equal settings must give identical feedback
    // coefficients; only the b terms tell them apart.
    EXPECT_EQ(high.getA1(), low.getA1());
    EXPECT_EQ(high.getA2(), low.getA2());
}

TEST(KxspFilterRbj, OmegaIsFormedInDoublePrecision)
{
    kxsp_filter_rbj_low_pass low;
    low.setFrequency(1234.5f);
    // The product and quotient are formed in double and rounded to float once at the end; float
    // steps in between could change the last bit.
    EXPECT_EQ(low.getOmega(), static_cast<float>(1234.5 * 6.283185307179586 / 44100.0));
}

struct GainCase {
    float rate;
    float frequency;
};

class KxspFilterRbjGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(KxspFilterRbjGain, LowPassPassesDcHighPassPassesNyquist)
{
    const GainCase c = GetParam();
    kxsp_filter_rbj_low_pass low;
    kxsp_filter_rbj_high_pass high;
    low.setAudioSamplingRate(c.rate);
    high.setAudioSamplingRate(c.rate);
    low.setFrequency(c.frequency);
    high.setFrequency(c.frequency);

    // At w = 0 every power of z is 1, so equal sums mean a gain of 1. At 100 Hz both sums are only
    // about 2e-4, left over from terms near 1 and 2, so float rounding weighs heavily and the gain
    // check below allows 1e-3.
    EXPECT_NEAR(low.getB0() + low.getB1() + low.getB2(), 1.0f + low.getA1() + low.getA2(), 1e-6);
    EXPECT_NEAR(magnitudeAt(low, 0.0), 1.0, 1e-3);
    EXPECT_NEAR(magnitudeAt(high, 0.0), 0.0, 1e-6);
    // An angle of pi is half the sampling rate, the upper end of the band.
    EXPECT_NEAR(magnitudeAt(high, M_PI), 1.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(RatesAndFrequencies, KxspFilterRbjGain,
                         ::testing::Values(GainCase{44100.0f, 100.0f}, GainCase{44100.0f, 1000.0f},
                                           GainCase{44100.0f, 8000.0f}, GainCase{48000.0f, 250.0f},
                                           GainCase{96000.0f, 4000.0f}, GainCase{22050.0f, 5000.0f}));

TEST(KxspFilterRbj, FrequencyChangeTest)
{
    CountingFilter<kxsp_filter_rbj_low_pass> f;
    f.setFrequency(1000.0f);  // the stored value: nothing at all happens
    EXPECT_EQ(f.recalculations, 0);
    f.setFrequency(2000.0f);
    EXPECT_EQ(f.recalculations, 1);
    f.setFrequency(2000.0f);
    EXPECT_EQ(f.recalculations, 1);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares unequal even to itself, so both calls count as changes and recalculate: 1 + 2 =
    // 3.
    f.setFrequency(nan);
    f.setFrequency(nan);
    EXPECT_EQ(f.recalculations, 3);
    EXPECT_TRUE(std::isnan(f.getFrequency()));
}

TEST(KxspFilterRbj, ResonanceChangeTestAndNormalizedRange)
{
    CountingFilter<kxsp_filter_rbj_high_pass> f;
    f.setResonance(0.707f);
    EXPECT_EQ(f.recalculations, 0);
    f.setResonanceNormalized(0.0f);
    EXPECT_EQ(f.getResonance(), 1.0f);
    f.setResonanceNormalized(1.0f);
    EXPECT_EQ(f.getResonance(), 11.0f);
    // Two recalculations belong to the normalized values 0 and 1, which map to 1 and 11; the
    // repeated 0.707 added none.
    EXPECT_EQ(f.recalculations, 2);
}

TEST(KxspFilterRbj, FrequencyChangeKeepsTheState)
{
    kxsp_filter_rbj_low_pass swept;
    for (int i = 0; i < 256; ++i)
        swept.process(1.0f);
    // After 256 ones the output has settled near 1. From cleared state the first output would be
    // b0 alone, about 0.034 at 3000 Hz.
    swept.setFrequency(3000.0f);
    // The sweep must not restart from silence: its output carries on from
    // the settled value rather than from 0.
    EXPECT_GT(swept.process(1.0f), 0.9f);
}

TEST(KxspFilterRbj, RateChangeClearsAndRecomputesForTheSameHz)
{
    kxsp_filter_rbj_low_pass f, fresh;
    for (int i = 0; i < 16; ++i)
        f.process(0.5f);
    f.setAudioSamplingRate(96000.0f);

    fresh.setAudioSamplingRate(96000.0f);
    EXPECT_EQ(f.getFrequency(), 1000.0f);
    EXPECT_EQ(f.getB0(), fresh.getB0());
    EXPECT_EQ(f.getA1(), fresh.getA1());
    EXPECT_EQ(f.getA2(), fresh.getA2());
    // With no offset added, zero input gives an exact zero only if all four stored samples are
    // zero.
    EXPECT_EQ(f.processIgnoreDenormals(0.0f), 0.0f);  // the state is gone
}

TEST(KxspFilterRbj, SilenceCirculatesTheDenormalOffset)
{
    kxsp_filter_rbj_low_pass f;
    for (int i = 0; i < 100; ++i)
        f.process(0.8f);
    f.clear();

    // The offset reaches the output only by way of the stored history, so the first sample after
    // clear is still exactly zero and the loop starts at 1.
    EXPECT_EQ(f.process(0.0f), 0.0f);
    for (int i = 1; i < 1000; ++i) {
        const float y = f.process(0.0f);
        ASSERT_NE(y, 0.0f) << "sample " << i;
        ASSERT_LT(std::fabs(y), 1e-11f) << "sample " << i;
        ASSERT_GT(std::fabs(y), 1e-14f) << "sample " << i;
    }
}

TEST(KxspFilterRbj, ProcessIgnoreDenormalsGivesExactZeros)
{
    kxsp_filter_rbj_high_pass f;
    for (int i = 0; i < 100; ++i)
        f.process(0.8f);
    f.clear();
    const float offset = f.getDenormalOffset();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(f.processIgnoreDenormals(0.0f), 0.0f);
    // One hundred calls are an even number, so a sign flipped each time would pass unseen here;
    // the exact zeros above show that the offset was not added.
    EXPECT_EQ(f.getDenormalOffset(), offset);
}

TEST(KxspFilterRbj, OffsetAlternatesAndClearKeepsItsSign)
{
    kxsp_filter_rbj_low_pass f;
    EXPECT_EQ(f.getDenormalOffset(), 1e-12f);
    f.process(0.0f);
    EXPECT_EQ(f.getDenormalOffset(), -1e-12f);
    f.clear();
    EXPECT_EQ(f.getDenormalOffset(), -1e-12f);
    f.setAudioSamplingRate(48000.0f);
    EXPECT_EQ(f.getDenormalOffset(), -1e-12f);
    f.process(0.0f);
    EXPECT_EQ(f.getDenormalOffset(), 1e-12f);
}

TEST(KxspFilterRbj, DirectFormOneStep)
{
    // An impulse runs through the difference equation term by term.
    kxsp_filter_rbj_low_pass f;
    const float b0 = f.getB0(), b1 = f.getB1(), b2 = f.getB2();
    const float a1 = f.getA1(), a2 = f.getA2();
    const float y0 = f.processIgnoreDenormals(1.0f);
    const float y1 = f.processIgnoreDenormals(0.0f);
    const float y2 = f.processIgnoreDenormals(0.0f);
    // At the first step the impulse meets b0 with no history; one step later it stands at b1 and
    // the first output feeds back through a1, and after two steps it stands at b2 with both
    // feedback terms at work.
    EXPECT_EQ(y0, b0);
    EXPECT_EQ(y1, b1 - a1 * y0);
    EXPECT_EQ(y2, b2 - a1 * y1 - a2 * y0);
}
