/*
 * Tests a two-way crossover that returns its low output and passes the high one back through a
 * reference. Its tuning is checked by measuring gain and phase with sines, and its handling of
 * changes by comparing output or coefficients with separately built filters. Changing the
 * frequency keeps the running signal, while changing the sampling rate or calling clear() drops
 * it; several tests feed a constant first so that the two can be told apart. Unless a test sets
 * them, the frequency is 1000 Hz and the rate 44100 Hz.
 */
#include "kxsp_filters_crossover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Steady-state response of the crossover's outputs to a unit sine, measured
// by correlating one second of output (a whole number of periods for any
// whole frequency in Hz) after a settling time.
struct Response {
    std::complex<double> low, high;
};

// Runs a sine through both paths and returns gain and phase as complex numbers. The crossover must
// already be set to the given rate, since this function does not set it. The filter's state is
// left changed, so the callers pass a crossover that has not processed anything yet.
Response measure(kxsp_filter_crossover_lr_4& xover, double hz, double rate = 44100.0)
{
    // A fifth of a second, 8820 samples at 44100 Hz, lets the start-up transient die away before
    // summing begins.
    const int settle = static_cast<int>(rate / 5);
    const int length = static_cast<int>(rate);
    Response r{};
    for (int n = 0; n < settle + length; ++n) {
        const double phase = 2.0 * kPi * hz * n / rate;
        float high = 0.0f;
        const float low = xover.process(static_cast<float>(std::sin(phase)), high);
        if (n >= settle) {
            // An output of A * sin(phase + p) averages to A/2 * cos(p) against the sine and A/2 *
            // sin(p) against the cosine. The factor 2 / length turns that into A at angle p, so an
            // unchanged sine gives 1 + 0i.
            const std::complex<double> ref(std::sin(phase), std::cos(phase));
            r.low += 2.0 / length * low * ref;
            r.high += 2.0 / length * high * ref;
        }
    }
    return r;
}

double decibels(double gain)
{
    return 20.0 * std::log10(gain);
}

}  // namespace

TEST(KxspCrossover, ConstantInputSettlesToLowOne)
{
    kxsp_filter_crossover_lr_4 xover;
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < 20000; ++i)
        low = xover.process(1.0f, high);
    EXPECT_NEAR(low, 1.0f, 1e-5);
    EXPECT_NEAR(high, 0.0f, 1e-5);
}

TEST(KxspCrossover, EachPathPasses0424InPhaseAtTheCrossoverFrequency)
{
    kxsp_filter_crossover_lr_4 xover;
    const Response r = measure(xover, 1000.0);
    // Two equal sections in series make up each path, so each passes about 0.651 at this
    // frequency, and 0.651 * 0.651 = 0.424.
    EXPECT_NEAR(std::abs(r.low), 0.424, 5e-4);
    EXPECT_NEAR(std::abs(r.high), 0.424, 5e-4);
    EXPECT_NEAR(std::abs(r.low + r.high), 0.848, 1e-3);
    // Equal phase is what lets the two outputs add to twice 0.424; the angle of the quotient is
    // their phase difference.
    EXPECT_NEAR(std::arg(r.low / r.high), 0.0, 1e-3);
}

struct SumCase {
    double hz;
    double sumDecibels;
    double tolerance;
};

class KxspCrossoverSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(KxspCrossoverSum, SummedOutputsDipOnlyAroundTheCrossover)
{
    const SumCase c = GetParam();
    kxsp_filter_crossover_lr_4 xover;
    const Response r = measure(xover, c.hz);
    EXPECT_NEAR(decibels(std::abs(r.low + r.high)), c.sumDecibels, c.tolerance);
}

// At 1000 Hz the figure follows from the gains above: 20 * log10(0.848) = -1.43 dB. Farther from
// the crossover the sum returns toward 0 dB.
INSTANTIATE_TEST_SUITE_P(At1000Hz, KxspCrossoverSum,
                         ::testing::Values(SumCase{1000.0, -1.43, 0.005}, SumCase{400.0, -0.47, 0.005},
                                           SumCase{4000.0, -0.18, 0.005}, SumCase{100.0, -0.03, 0.01}));

TEST(KxspCrossover, FollowsANewFrequency)
{
    kxsp_filter_crossover_lr_4 xover;
    xover.setFrequency(250.0f);
    const Response r = measure(xover, 250.0);
    EXPECT_NEAR(std::abs(r.low), 0.424, 5e-4);
    EXPECT_NEAR(std::abs(r.high), 0.424, 5e-4);
}

TEST(KxspCrossover, FrequencyChangeRecomputesEverySectionWithoutClearing)
{
    kxsp_filter_crossover_lr_4 xover;
    float high = 0.0f;
    for (int i = 0; i < 20000; ++i)
        xover.process(1.0f, high);

    xover.setFrequency(3000.0f);
    // Single filters with just the frequency set serve as reference. Both sections of a path are
    // compared with them exactly, so a section left at the old frequency would be caught.
    kxsp_filter_rbj_low_pass lowRef;
    kxsp_filter_rbj_high_pass highRef;
    lowRef.setFrequency(3000.0f);
    highRef.setFrequency(3000.0f);
    for (const kxsp_filter_rbj* s : {static_cast<const kxsp_filter_rbj*>(&xover.getLowSectionA()),
                                     static_cast<const kxsp_filter_rbj*>(&xover.getLowSectionB())}) {
        EXPECT_EQ(s->getB0(), lowRef.getB0());
        EXPECT_EQ(s->getA1(), lowRef.getA1());
    }
    for (const kxsp_filter_rbj* s : {static_cast<const kxsp_filter_rbj*>(&xover.getHighSectionA()),
                                     static_cast<const kxsp_filter_rbj*>(&xover.getHighSectionB())}) {
        EXPECT_EQ(s->getB0(), highRef.getB0());
        EXPECT_EQ(s->getA1(), highRef.getA1());
    }
    // A cleared low path would restart near 0; a kept one stays near 1.
    EXPECT_GT(xover.process(1.0f, high), 0.99f);
}

TEST(KxspCrossover, SameFrequencyChangesNothing)
{
    kxsp_filter_crossover_lr_4 a, b;
    float ha = 0.0f, hb = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const float x = std::sin(0.05f * i);
        a.process(x, ha);
        b.process(x, hb);
    }
    a.setFrequency(1000.0f);
    for (int i = 0; i < 100; ++i) {
        // A different sine after the call keeps both filters working on new input. Equality is
        // exact, since even a restart or a slightly different coefficient in one of them would
        // show.
        const float x = std::sin(0.07f * i);
        ASSERT_EQ(a.process(x, ha), b.process(x, hb));
        ASSERT_EQ(ha, hb);
    }
}

// clear() forgets the signal, as for every block, and keeps the frequency:
// afterwards the crossover answers as a fresh one tuned the same.
TEST(KxspCrossover, ClearForgetsTheSignalAndKeepsTheFrequency)
{
    kxsp_filter_crossover_lr_4 xover, fresh;
    // The frequency is not the default, so a clear() that also reset the tuning would be noticed.
    xover.setFrequency(700.0f);
    fresh.setFrequency(700.0f);
    float high = 0.0f, freshHigh = 0.0f;
    for (int i = 0; i < 20000; ++i)
        xover.process(1.0f, high);
    xover.clear();
    for (int i = 0; i < 64; ++i) {
        const float x = std::sin(0.3f * i);
        ASSERT_EQ(xover.process(x, high), fresh.process(x, freshHigh)) << i;
        ASSERT_EQ(high, freshHigh) << i;
    }
}

TEST(KxspCrossover, RateChangeClearsTheSectionsAndKeepsTheFrequencyInHz)
{
    kxsp_filter_crossover_lr_4 xover;
    float high = 0.0f;
    for (int i = 0; i < 20000; ++i)
        xover.process(1.0f, high);
    xover.setAudioSamplingRate(96000.0f);

    kxsp_filter_rbj_low_pass ref;
    // The reference keeps its default frequency, which has to match the crossover's 1000 Hz for
    // the coefficients to agree. If the crossover had scaled its frequency with the rate, they
    // would differ.
    ref.setAudioSamplingRate(96000.0f);
    EXPECT_EQ(xover.getLowSectionA().getB0(), ref.getB0());
    EXPECT_EQ(xover.getHighSectionB().getAudioSamplingRate(), 96000.0f);
    EXPECT_LT(xover.process(1.0f, high), 0.01f);  // restarted from silence

    // A new crossover is measured because the one above has already been fed a constant.
    kxsp_filter_crossover_lr_4 fresh;
    fresh.setAudioSamplingRate(96000.0f);
    const Response r = measure(fresh, 1000.0, 96000.0);
    EXPECT_NEAR(std::abs(r.low), 0.424, 5e-4);
}

TEST(KxspCrossover, SingleOutputProcessIsAWire)
{
    kxsp_filter_crossover_lr_4 xover;
    // Called through the base class, as by code that knows only a block with one input and one
    // output; such a caller gets its input back unfiltered.
    kxsp_block& block = xover;
    for (float x : {0.25f, -1.0f, 3.0f})
        EXPECT_EQ(block.process(x), x);
}

// A frequency at or above half the rate would put the sections' poles outside
// the unit circle. The coefficients are computed from at most 0.45 of the
// rate, the stored frequency stays as given, and below the limit the
// coefficients are those of the frequency itself.
TEST(KxspCrossover, FrequencyAboveTheLimitIsComputedAtTheLimitAndStaysStable)
{
    struct Case {
        float rate, hz;
        bool limited;
    };
    // The limit is 3600 Hz at a rate of 8000 and 9922.5 Hz at 22050, so 10000 Hz is limited there
    // although it is below half the rate. 19845 Hz is exactly 0.45 * 44100 and stands for the
    // limit itself.
    const Case cases[] = {
        {8000.0f, 5500.0f, true},  {16000.0f, 10000.0f, true},  {22050.0f, 10000.0f, true},
        {8000.0f, 3000.0f, false}, {44100.0f, 10000.0f, false}, {44100.0f, 19845.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz at " << c.rate << " Hz");
        kxsp_filter_crossover_lr_4 xover, reference;
        xover.setAudioSamplingRate(c.rate);
        reference.setAudioSamplingRate(c.rate);
        xover.setFrequency(c.hz);
        reference.setFrequency(c.limited ? kxsp_filter_rbj::kMaxFrequencyRatio * c.rate : c.hz);
        // The getter returns the frequency as it was given, while the coefficients compared below
        // come from the limited one.
        EXPECT_EQ(xover.getLowSectionA().getFrequency(), c.hz);
        EXPECT_EQ(xover.getLowSectionA().getA1(), reference.getLowSectionA().getA1());
        EXPECT_EQ(xover.getHighSectionB().getB0(), reference.getHighSectionB().getB0());
        // For a second-order section a2 is the product of its two poles, so they cannot both lie
        // inside the unit circle unless it is below 1.
        EXPECT_LT(xover.getLowSectionA().getA2(), 1.0f);
        // Full-scale alternating noise for a second stays bounded.
        float peak = 0.0f;
        // A fixed seed makes the noise the same on each run. The unsigned product wraps by
        // definition, and the upper 24 bits divided by 2^23, less 1, give values from -1 to just
        // below 1.
        unsigned state = 1;
        for (int n = 0; n < static_cast<int>(c.rate); ++n) {
            state = state * 1664525u + 1013904223u;
            float high = 0.0f;
            const float low = xover.process(static_cast<float>(state >> 8) / 8388608.0f - 1.0f, high);
            peak = std::max({peak, std::fabs(low), std::fabs(high)});
        }
        EXPECT_LT(peak, 4.0f);
    }
}
