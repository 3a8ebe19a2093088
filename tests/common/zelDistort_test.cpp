/*
 * Checks the distortion engines from the inside out: the two waveshapers alone, then createEngine
 * and its type limits, then whole engines driven by setKnob and process, and last the knob names
 * and parameter numbers. Expected outputs are either worked numbers or come from a second engine
 * that is fed the same samples and compared with it. Degrade and RingMod carry state from sample
 * to sample, so compared engines must start alike and advance in step. The sampling rate belongs
 * to the process, not to an engine, which is why the engine tests share a fixture that sets it
 * before and after each test.
 */
#include "zelDistort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mvrmain.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using EnginePtr = std::unique_ptr<zelDistortEngine>;

// Takes ownership of the raw pointer at once, so the engine is freed even when a failed ASSERT
// leaves the test early.
EnginePtr makeEngine(int type)
{
    return EnginePtr(createEngine(type));
}

// Compares representations instead of values: a NaN matches the same NaN, and 0.0f differs from
// -0.0f. The == operator would answer the other way in both cases.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A test signal with some of everything: both signs, quiet and loud.
std::vector<float> testSignal(int length)
{
    std::vector<float> x(length);
    // The sine repeats about every 126 samples, while the cosine takes about 2027 and sweeps its
    // level from loud through nearly silent and back. The peaks stay within 0.9, so the signal is
    // below full scale.
    for (int n = 0; n < length; ++n)
        x[n] = 0.9f * std::sin(0.05f * n) * std::cos(0.0031f * n);
    return x;
}

// Every engine reads the process-wide rate through its primitives.
class Engines : public ::testing::Test {
protected:
    // Runs before the test body makes any engine, so a rate left behind by another test cannot
    // change the tuning of an oscillator.
    void SetUp() override { mvr_set_attr(kMvrAttrSamplingRate, 44100.0f); }
    void TearDown() override { mvr_set_attr(kMvrAttrSamplingRate, 44100.0f); }
};

// ------------------------------------------------------------- waveshapers

struct ShaperCase {
    float input;
    float expected;
};

TEST(KxspDistortParabolic, WorkedValuesAtUnitPreGain)
{
    kxsp_distort_parabolic shaper;
    const ShaperCase cases[] = {
        {0.2f, 0.4f},   {0.5f, 0.916667f}, {0.7f, 1.0f}, {-0.5f, -0.916667f},
        {-0.7f, -1.0f}, {0.0f, 0.0f},      {5.0f, 1.0f}, {-5.0f, -1.0f},
    };
    for (const ShaperCase& c : cases)
        EXPECT_NEAR(shaper.process(c.input), c.expected, 5e-7f) << c.input;
}

TEST(KxspDistortParabolic, PiecesMeetWithoutAStep)
{
    kxsp_distort_parabolic shaper;
    for (float edge : {0.333333f, 0.666666f}) {
        // nextafter gives the closest floats below and above the edge, so the two samples straddle
        // it. At 0.333333 both should be near 0.6667 and at 0.666666 near 1; a visible difference
        // would be a step in the curve.
        const float below = shaper.process(std::nextafter(edge, 0.0f));
        const float above = shaper.process(std::nextafter(edge, 1.0f));
        EXPECT_NEAR(below, above, 1e-5f) << edge;
        EXPECT_NEAR(-below, shaper.process(-std::nextafter(edge, 0.0f)), 1e-7f);
    }
}

TEST(KxspDistortParabolic, PreGainScalesTheInputOnly)
{
    kxsp_distort_parabolic shaper;
    shaper.setPreGain(2.0f);
    shaper.setDistortionAmount(0.0f);  // not used by this shaper
    // 0.1 doubled is 0.2, on the straight piece, which gives 0.4. Below, 0.4 doubled is 0.8,
    // already on the flat piece. The output itself is not scaled, or the second result would
    // exceed 1.
    EXPECT_EQ(shaper.process(0.1f), 0.4f);
    EXPECT_EQ(shaper.process(0.4f), 1.0f);
}

TEST(KxspDistortCubicSigmoid, WorkedValuesAtFullAmount)
{
    kxsp_distort_cubic_sigmoid shaper;
    shaper.setDistortionAmount(1.0f);
    // Up to the seam at 0.39685 the curve is 9x^3: 0.3 gives 9 * 0.027 = 0.243, and 0.39 gives
    // 0.533871. An input of 0.4 is on the second cubic, which is why it gives less than 0.39 does.
    const ShaperCase cases[] = {
        {0.3f, 0.243f}, {0.39f, 0.533871f},  {0.4f, 0.450790f}, {0.5f, 0.771990f},
        {0.8f, 1.0f},   {-0.5f, -0.771990f}, {-0.3f, -0.243f},  {0.0f, 0.0f},
    };
    for (const ShaperCase& c : cases)
        EXPECT_NEAR(shaper.process(c.input), c.expected, 5e-7f) << c.input;
}

TEST(KxspDistortCubicSigmoid, StepsDownAtTheSeamOfTheTwoCubics)
{
    kxsp_distort_cubic_sigmoid shaper;
    shaper.setDistortionAmount(1.0f);
    // 9 * 0.39685^3 is 0.5625, but the second cubic begins at 0.4375, so the output drops by 0.125
    // as the input rises. The drop is part of the expected curve, and smoothing it would fail
    // here. 0.7631 itself still belongs to the second cubic; the next float gives exactly 1.
    EXPECT_NEAR(shaper.process(std::nextafter(0.39685f, 0.0f)), 0.5625f, 1e-5f);
    EXPECT_NEAR(shaper.process(0.39685f), 0.4375f, 1e-5f);
    EXPECT_NEAR(shaper.process(0.7631f), 0.99974f, 1e-5f);
    EXPECT_EQ(shaper.process(std::nextafter(0.7631f, 1.0f)), 1.0f);
}

TEST(KxspDistortCubicSigmoid, NoAmountReturnsTheInputForAnyPreGain)
{
    kxsp_distort_cubic_sigmoid shaper;
    for (float gain : {1.0f, 3.0f, 0.01f, -2.0f}) {
        shaper.setPreGain(gain);
        // The comparison is exact, so the wet term has to vanish completely. 1e-20f is far too
        // small for its cube to be held in a float, which shows that the dry term alone carries
        // it.
        for (float x : {0.3f, -0.77f, 1e-20f, 4.0f})
            EXPECT_EQ(shaper.process(x), x) << gain << " " << x;
    }
    shaper.setPreGain(0.0f);  // a silent shaper input silences the dry path too
    EXPECT_EQ(shaper.process(0.5f), 0.0f);
}

TEST(KxspDistortCubicSigmoid, DryTermUsesTheInputBeforePreGain)
{
    kxsp_distort_cubic_sigmoid shaper;
    shaper.setPreGain(2.0f);
    shaper.setDistortionAmount(0.5f);
    // The shaper sees 0.1 * 2 = 0.2, so wet is 0.072 and the result 0.036 + 0.05 = 0.086. Had the
    // dry term used the amplified input, it would be 0.136.
    const float wet = 9.0f * 0.2f * 0.2f * 0.2f;
    EXPECT_NEAR(shaper.process(0.1f), wet * 0.5f + 0.1f * 0.5f, 1e-7f);
}

// ------------------------------------------------------------- engine types

TEST(CreateEngine, MakesTheClassOfEachType)
{
    const EnginePtr engines[kZelEngineCount] = {
        makeEngine(0), makeEngine(1), makeEngine(2), makeEngine(3),
        makeEngine(4), makeEngine(5), makeEngine(6), makeEngine(7),
    };
    for (int t = 0; t < kZelEngineCount; ++t)
        EXPECT_EQ(engines[t]->getEngineType(), t);
    // getEngineType only proves what number an engine reports. The casts check the class of the
    // object behind it, so a class that reports another one's number is caught.
    EXPECT_NE(dynamic_cast<zelBypass*>(engines[kEngineThru].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelFuzz*>(engines[kEngineFuzz].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelSaturate*>(engines[kEngineSaturate].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelDistort*>(engines[kEngineDistort].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelClip*>(engines[kEngineClip].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelSineWarp*>(engines[kEngineWarp].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelDegrade*>(engines[kEngineDegrade].get()), nullptr);
    EXPECT_NE(dynamic_cast<zelAM*>(engines[kEngineRingMod].get()), nullptr);
}

TEST(CreateEngine, LimitsTheTypeToTheEightEngines)
{
    EXPECT_EQ(makeEngine(-1)->getEngineType(), kEngineThru);
    // This spelling gives the smallest int: 2147483648 does not fit an int, so it cannot be
    // written and negated directly. Types below 0 become Thru and types above 7 become RingMod.
    EXPECT_EQ(makeEngine(-2147483647 - 1)->getEngineType(), kEngineThru);
    EXPECT_EQ(makeEngine(8)->getEngineType(), kEngineRingMod);
    EXPECT_EQ(makeEngine(2147483647)->getEngineType(), kEngineRingMod);
}

TEST(EngineTypeFromValue, TruncatesAndLimitsToZeroToSeven)
{
    // Converting 1e30f, an infinity or a NaN straight to int is undefined in C++, so the limits
    // have to act on the float first. NaN must land on 0 although it fails every ordered
    // comparison. 0.99 gives 0 and 6.9999 gives 6, since nothing is rounded up.
    const struct {
        float value;
        int type;
    } cases[] = {
        {0.0f, 0},  {0.99f, 0}, {1.0f, 1},  {3.5f, 3},  {6.9999f, 6}, {7.0f, 7},  {7.5f, 7}, {8.0f, 7},
        {1e30f, 7}, {kInf, 7},  {-0.5f, 0}, {-1.0f, 0}, {-1e30f, 0},  {-kInf, 0}, {kNaN, 0}, {-0.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineTypeFromValue(c.value), c.type) << c.value;
}

// ------------------------------------------------------------------ engines

TEST_F(Engines, ThruReturnsItsInputBitForBitWhateverTheKnobs)
{
    EnginePtr thru = makeEngine(kEngineThru);
    for (int k = -1; k <= 3; ++k)
        thru->setKnob(k, 0.8f);
    // These inputs reveal arithmetic that looks harmless: adding zero would turn -0.0f into 0.0f,
    // and flushing denormals would lose 1e-42f.
    const float inputs[] = {0.3f, -0.0f, 1e-42f, -1e-42f, kInf, -kInf, 123.0f, kNaN};
    for (float x : inputs)
        EXPECT_TRUE(sameBits(thru->process(x), x)) << x;
}

// Each engine's own defaults, before any knob reaches it.
TEST_F(Engines, FreshEnginesRunTheirDefaults)
{
    // A default need not equal knob position 0: a fresh Saturate has pre-gain 1 and turns 0.2 into
    // 0.4, while its knob at 0 gives pre-gain 1.5 and 0.6. Warp gives sin(2 pi * amount * x), so
    // 0.25 at amount 1 is sin(pi / 2) = 1. Fuzz does not map silence to zero.
    const struct {
        int type;
        float input;
        float expected;
    } cases[] = {
        {kEngineFuzz, 0.0f, 0.001333f},                              // drive 0, level 1
        {kEngineSaturate, 0.2f, 0.4f},                               // pre-gain 1
        {kEngineDistort, 0.5f, 0.5f},                                // amount 0
        {kEngineClip, 2.0f, 0.9f},                                   // limits +-0.9, gain 1
        {kEngineClip, -2.0f, -0.9f},    {kEngineWarp, 0.25f, 1.0f},  // amount 1
        {kEngineDegrade, 0.3f, 0.3f},                                // full rate and resolution
        {kEngineRingMod, 0.7f, 0.7f},                                // mix 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(makeEngine(c.type)->process(c.input), c.expected, 2e-7f) << c.type;
}

// One row of the table below. Knobs are listed in the order 0, 1, 2, and those an engine does not
// use are written as 0.
struct KnobCase {
    int type;
    float knobs[kZelKnobsPerBand];
    float input;
    float expected;
};

// The first output of a fresh engine after its three knobs are set.
constexpr KnobCase kKnobCases[] = {
    {kEngineFuzz, {0.0f, 0, 0}, 1.0f, 0.980730f},
    {kEngineFuzz, {0.0f, 0, 0}, -1.0f, -0.987793f},
    {kEngineFuzz, {1.0f, 0, 0}, 0.05f, 0.980730f},      // drive gain 32.4
    {kEngineSaturate, {0.0f, 0, 0}, 0.2f, 0.6f},        // pre-gain 1.5
    {kEngineSaturate, {1.0f, 0, 0}, 0.03f, 0.911592f},  // pre-gain 16.5
    {kEngineSaturate, {1.0f, 0, 0}, 0.1f, 1.0f},
    {kEngineDistort, {1.0f, 0.0f, 0}, 0.5f, 0.771990f},  // pre-gain 1
    {kEngineDistort, {1.0f, 1.0f, 0}, 0.1f, 0.771990f},  // pre-gain 5
    {kEngineDistort, {0.5f, 0.0f, 0}, 0.5f, 0.635995f},
    {kEngineClip, {1.0f, 1.0f, 1.0f}, 0.05f, 0.5f},  // gain 10
    {kEngineClip, {1.0f, 1.0f, 1.0f}, 0.2f, 1.0f},
    {kEngineClip, {0.0f, 0.3f, 0.6f}, -0.5f, -0.3f},  // LO is the lower limit's size
    {kEngineClip, {0.0f, 0.3f, 0.6f}, 0.7f, 0.6f},
    {kEngineWarp, {0.0f, 0, 0}, 0.5f, 1.0f},           // amount 0.5
    {kEngineWarp, {0.125f, 0, 0}, 0.25f, 1.0f},        // amount 1
    {kEngineWarp, {1.0f, 0, 0}, 1.0f, 0.0f},           // amount 4.5: sin(9 pi)
    {kEngineDegrade, {0.0f, 1.0f, 0.0f}, 0.3f, 0.0f},  // no bits kept
    {kEngineDegrade, {0.0f, 1.0f, 0.0f}, -0.3f, -2.0f},
    {kEngineDegrade, {0.0f, 0.5f, 0.0f}, 0.3f, 0.296875f},  // 8 bits
    {kEngineRingMod, {0.0f, 0.7f, 0.9f}, 0.7f, 0.7f},       // no mix
};

TEST_F(Engines, KnobsMapOntoTheirPrimitives)
{
    // Three rows traced: Saturate at 1 has pre-gain 16.5, so 0.03 becomes 0.495 and (3 - (2 -
    // 1.485)^2) / 3 = 0.911592. Distort at amount 0.5 mixes half of 0.771990 with half of 0.5,
    // giving 0.635995. Degrade with 8 bits truncates 0.3 * 256 = 76.8 to 76, and 76 / 256 =
    // 0.296875.
    for (const KnobCase& c : kKnobCases) {
        EnginePtr engine = makeEngine(c.type);
        for (int k = 0; k < kZelKnobsPerBand; ++k)
            engine->setKnob(k, c.knobs[k]);
        EXPECT_NEAR(engine->process(c.input), c.expected, 1e-6f)
            << "type " << c.type << " knobs " << c.knobs[0] << " " << c.knobs[1] << " " << c.knobs[2] << " input "
            << c.input;
    }
}

TEST_F(Engines, KnobNumbersOutsideZeroToTwoChangeNothing)
{
    const std::vector<float> signal = testSignal(3000);
    for (int type = 0; type < kZelEngineCount; ++type) {
        EnginePtr touched = makeEngine(type);
        EnginePtr untouched = makeEngine(type);
        // Such numbers must be ignored, not limited: if -1 were taken as knob 0 or 3 as knob 2,
        // the value 0.37 would reach a real knob and the outputs would part.
        for (int knob : {-1, 3, 100, -2147483647 - 1})
            touched->setKnob(knob, 0.37f);
        for (float x : signal)
            ASSERT_TRUE(sameBits(touched->process(x), untouched->process(x))) << "type " << type;
    }
}

TEST_F(Engines, DistortWithoutAmountIsTransparentWhateverTheGain)
{
    EnginePtr distort = makeEngine(kEngineDistort);
    distort->setKnob(0, 0.0f);
    // The gain reaches the wet term only, and amount 0 removes that term. Gain knob 0 means
    // pre-gain 1, so the shaper's silent case at pre-gain 0 does not arise.
    for (float gain : {0.0f, 0.4f, 1.0f}) {
        distort->setKnob(1, gain);
        for (float x : testSignal(500))
            ASSERT_EQ(distort->process(x), x) << gain;
    }
}

TEST_F(Engines, ClipWithBothLimitsAtZeroIsSilent)
{
    EnginePtr clip = makeEngine(kEngineClip);
    clip->setKnob(0, 1.0f);
    clip->setKnob(1, 0.0f);
    clip->setKnob(2, 0.0f);
    // ASSERT_EQ treats -0.0f as equal to 0.0f, so a negative sample held at a lower limit of minus
    // zero passes too.
    for (float x : testSignal(500))
        ASSERT_EQ(clip->process(x), 0.0f);
}

TEST_F(Engines, DegradeAtRestTruncatesToMultiplesOfTwoToTheMinus23)
{
    EnginePtr degrade = makeEngine(kEngineDegrade);
    for (int k = 0; k < kZelKnobsPerBand; ++k)
        degrade->setKnob(k, 0.0f);
    for (float x : testSignal(2000)) {
        // 8388608 is 2^23. The product is formed in double, where scaling a float by a power of
        // two is exact, and trunc cuts toward zero, so samples of either sign can only shrink.
        const float expected = static_cast<float>(std::trunc(x * 8388608.0) / 8388608.0);
        ASSERT_EQ(degrade->process(x), expected) << x;
    }
}

TEST_F(Engines, DegradeRateKnobHoldsSamples)
{
    EnginePtr degrade = makeEngine(kEngineDegrade);
    degrade->setKnob(0, 0.5f);  // rate 0.505
    degrade->setKnob(2, 0.0f);
    int takenOver = 0;
    float held = 0.0f;
    for (int n = 1; n <= 1000; ++n) {
        // Multiples of 1/1024 below 1 survive Degrade's finest truncation unchanged, and no two
        // calls get the same one. A new output therefore means exactly that a sample was taken
        // over: 1000 * 0.505 = 505 times.
        const float x = static_cast<float>(n) / 1024.0f;
        const float y = degrade->process(x);
        if (y != held)
            ++takenOver;
        EXPECT_TRUE(y == x || y == held) << n;
        held = y;
    }
    EXPECT_NEAR(takenOver, 505, 1);
}

// ERR 0.5 is a noise period of 50: the code held on call 2 is ORed into the
// following 50 samples, and call 53 takes a new one.
TEST_F(Engines, DegradeErrKnobSetsHowLongACodeIsHeld)
{
    EnginePtr degrade = makeEngine(kEngineDegrade);
    degrade->setKnob(0, 0.0f);
    degrade->setKnob(1, 0.0f);
    degrade->setKnob(2, 0.5f);
    EXPECT_EQ(degrade->process(0.25f), 0.25f);
    EXPECT_EQ(degrade->process(0.5f), 0.5f);
    // Silence goes in from here on, so the output is the held code alone. Calls 3 to 52 are its 50
    // samples; call 53 takes its code from silence and gives 0.
    for (int call = 3; call <= 52; ++call)
        ASSERT_EQ(degrade->process(0.0f), 0.5f) << call;
    EXPECT_EQ(degrade->process(0.0f), 0.0f);
}

class RingMod : public Engines {
protected:
    void SetUp() override
    {
        // The base class must set the rate first, because the oscillator of the engine made next
        // depends on it.
        Engines::SetUp();
        ringMod = makeEngine(kEngineRingMod);
    }

    // Upward zero crossings of the output for a constant input of 1.
    int upwardCrossings(int samples)
    {
        // With knob 0 at 1 the output for a constant 1 is the oscillator itself; at mix 0 it would
        // stay 1 and never cross. Counting goes on from the current phase, so a count over whole
        // seconds may differ by one.
        int crossings = 0;
        float previous = ringMod->process(1.0f);
        for (int n = 1; n < samples; ++n) {
            const float y = ringMod->process(1.0f);
            if (previous < 0.0f && y >= 0.0f)
                ++crossings;
            previous = y;
        }
        return crossings;
    }

    EnginePtr ringMod;
};

TEST_F(RingMod, NoMixReturnsTheInputUnchanged)
{
    ringMod->setKnob(0, 0.0f);
    ringMod->setKnob(1, 0.3f);
    ringMod->setKnob(2, 1.0f);
    for (float x : testSignal(2000))
        ASSERT_TRUE(sameBits(ringMod->process(x), x)) << x;
}

TEST_F(RingMod, FullMixMultipliesByAFortyHertzSine)
{
    ringMod->setKnob(0, 1.0f);
    ringMod->setKnob(1, 0.0f);
    ringMod->setKnob(2, 0.0f);
    gen_wavetable reference;
    gen_wavetable_init(&reference);
    gen_wavetable_set_attr(&reference, kGenWavetableFrequency, 40.0f);
    const std::vector<float> signal = testSignal(4410);
    for (size_t n = 0; n < signal.size(); ++n) {
        // Stepped once per sample, in time with the engine's own oscillator, so m is the exact
        // factor expected. The first value already lies one step into the period, hence n + 1 in
        // the phase below.
        const float m = gen_wavetable_dsp_no_modulation(&reference);
        ASSERT_EQ(ringMod->process(signal[n]), m * signal[n]) << n;
        // The table is a mirrored quarter wave: within one entry's step of a sine.
        const double phase = 2.0 * M_PI * 40.0 * double(n + 1) / 44100.0;
        ASSERT_NEAR(m, std::sin(phase), 0.0125) << n;
    }
}

TEST_F(RingMod, FrequencyKnobSpansFortyToEightHundredFortyHertz)
{
    ringMod->setKnob(0, 1.0f);
    ringMod->setKnob(1, 0.0f);
    // 44100 samples are one second at this rate, so the number of crossings is the frequency in
    // hertz. The knob maps to 40 + 800 * knob.
    EXPECT_NEAR(upwardCrossings(44100), 40, 1);
    ringMod->setKnob(1, 1.0f);
    EXPECT_NEAR(upwardCrossings(44100), 840, 1);
}

TEST_F(RingMod, ShapeDrivesTheSineIntoTheClip)
{
    ringMod->setKnob(0, 1.0f);
    ringMod->setKnob(1, 0.0f);
    ringMod->setKnob(2, 1.0f);  // gain 3: |3 sin| >= 1 for 78 % of a period
    int clipped = 0;
    // One period of 40 Hz is 44100 / 40 = 1102.5 samples, rounded up. |sin| reaches 1/3 for 1 - (2
    // / pi) * asin(1/3) = 0.784 of it.
    const int period = 1103;
    for (int n = 0; n < period; ++n) {
        const float y = ringMod->process(1.0f);
        ASSERT_LE(std::fabs(y), 1.0f);
        if (std::fabs(y) == 1.0f)
            ++clipped;
    }
    EXPECT_NEAR(clipped / double(period), 0.78, 0.02);
}

// The frequency in Hz stays what the knob said when the rate changes: the
// engine retunes its oscillator to its own new rate.
TEST_F(RingMod, KeepsItsFrequencyInHertzAcrossARateChange)
{
    ringMod->setKnob(0, 1.0f);
    ringMod->setKnob(1, 0.0f);
    ringMod->setAudioSamplingRate(88200.0f);
    EXPECT_EQ(ringMod->getAudioSamplingRate(), 88200.0f);

    // This engine hears of the rate before its knobs, the other one after. Equal bits show that
    // the order of the two calls does not matter.
    EnginePtr tunedAtNewRate = makeEngine(kEngineRingMod);
    tunedAtNewRate->setAudioSamplingRate(88200.0f);
    tunedAtNewRate->setKnob(0, 1.0f);
    tunedAtNewRate->setKnob(1, 0.0f);
    for (int n = 0; n < 5000; ++n)
        ASSERT_TRUE(sameBits(ringMod->process(1.0f), tunedAtNewRate->process(1.0f))) << n;
    EXPECT_NEAR(upwardCrossings(88200), 40, 1);
}

// Oversampled, RingMod's oscillator steps a factor times less per sample, so
// over factor times the samples it makes the same number of periods; at 1
// again it is exactly as before.
TEST_F(RingMod, OversampledKeepsItsFrequencyInHertz)
{
    ringMod->setKnob(0, 1.0f);
    ringMod->setKnob(1, 0.5f);  // 440 Hz
    for (int factor : {2, 4, 8}) {
        // The factor changes on a running oscillator. One second now takes 44100 * factor calls,
        // so the count stays at 440 only if each step shrinks by the same factor.
        ringMod->setOversampling(factor);
        EXPECT_NEAR(upwardCrossings(44100 * factor), 440, 1) << factor << "x";
    }
    ringMod->setOversampling(1);
    EXPECT_NEAR(upwardCrossings(44100), 440, 1);
}

// Oversampled, Degrade takes over a sample factor times more rarely, so its
// holds last as long in time, and ERR at 0 still adds no grit; back at 1x it
// runs exactly as an engine that was never oversampled.
TEST_F(Engines, DegradeOversampledHoldsAsLongInTime)
{
    for (int factor : {1, 2, 4, 8}) {
        EnginePtr degrade = makeEngine(kEngineDegrade);
        degrade->setKnob(0, 0.5f);  // rate 0.505: about every second sample at the base rate
        degrade->setKnob(2, 0.0f);
        degrade->setOversampling(factor);
        int takenOver = 0;
        float held = 0.0f;
        for (int n = 1; n <= 1000 * factor; ++n) {
            // Up to 8000 calls are made at 8x, so the finer step of 1/16384 keeps the input below
            // 0.5 and still exact after truncation. Each factor should take over 1000 * factor *
            // 0.505 / factor = 505 samples.
            const float x = static_cast<float>(n) / 16384.0f;
            const float y = degrade->process(x);
            if (y != held)
                ++takenOver;
            ASSERT_TRUE(y == x || y == held) << factor << "x, call " << n;
            held = y;
        }
        EXPECT_NEAR(takenOver, 505, 1) << factor << "x";
    }
    EnginePtr roundTrip = makeEngine(kEngineDegrade);
    EnginePtr plain = makeEngine(kEngineDegrade);
    // The list holds pointers because a unique_ptr cannot be copied into it.
    for (EnginePtr* e : {&roundTrip, &plain}) {
        (*e)->setKnob(0, 0.3f);
        (*e)->setKnob(1, 0.4f);
        (*e)->setKnob(2, 0.2f);
    }
    roundTrip->setOversampling(4);
    roundTrip->setOversampling(1);
    for (int n = 0; n < 2000; ++n) {
        const float x = 0.5f * std::sin(0.01f * static_cast<float>(n));
        ASSERT_TRUE(sameBits(roundTrip->process(x), plain->process(x))) << n;
    }
}

TEST_F(Engines, OnlyRingModRetunesOnARateChange)
{
    const std::vector<float> signal = testSignal(2000);
    for (int type = 0; type < kZelEngineCount; ++type) {
        if (type == kEngineRingMod)
            continue;
        EnginePtr retuned = makeEngine(type);
        EnginePtr untouched = makeEngine(type);
        for (int k = 0; k < kZelKnobsPerBand; ++k) {
            retuned->setKnob(k, 0.4f);
            untouched->setKnob(k, 0.4f);
        }
        retuned->setAudioSamplingRate(96000.0f);
        // clear comes before the first sample, so it must leave a fresh engine with its knob
        // settings exactly as they were.
        retuned->clear();
        for (float x : signal)
            ASSERT_TRUE(sameBits(retuned->process(x), untouched->process(x))) << "type " << type;
    }
}

// ------------------------------------------------------------- knob names

constexpr const char* kExpectedNames[kZelEngineCount][kZelKnobsPerBand] = {
    {"-", "-", "-"},      {"AMT", "-", "-"},  {"AMT", "-", "-"},       {"AMT", "GAIN", "-"},
    {"GAIN", "LO", "HI"}, {"FREQ", "-", "-"}, {"RATE", "BITS", "ERR"}, {"AMT", "FREQ", "SHAPE"},
};

// True exactly where the table above has a name other than "-".
constexpr bool kExpectedEnabled[kZelEngineCount][kZelKnobsPerBand] = {
    {false, false, false}, {true, false, false}, {true, false, false}, {true, true, false},
    {true, true, true},    {true, false, false}, {true, true, true},   {true, true, true},
};

TEST(KnobNames, LabelEveryKnobOfEveryEngine)
{
    for (int t = 0; t < kZelEngineCount; ++t) {
        for (int k = 0; k < kZelKnobsPerBand; ++k) {
            EXPECT_STREQ(kKnobNameStrs[t][k], kExpectedNames[t][k]) << t << " " << k;
            EXPECT_LE(std::strlen(kKnobNameStrs[t][k]), size_t(kKnobNameMaxLength));
            char text[kKnobNameMaxLength + 1];
            // Filling the buffer first makes a missing terminating zero show up as trailing x
            // characters. The extra byte of its size is for that zero.
            std::memset(text, 'x', sizeof text);
            copyKnobName(t, k, text);
            EXPECT_STREQ(text, kExpectedNames[t][k]);
            EXPECT_EQ(isEngineKnobUsed(t, k), kExpectedEnabled[t][k]) << t << " " << k;
        }
    }
}

TEST(KnobNames, OutOfRangeTypesAndKnobsStayInTheTable)
{
    char text[kKnobNameMaxLength + 1];
    // Types are limited, so 9 reads the RingMod row and -4 the Thru row. Knobs are not: knob 3 of
    // Clip gives "-", where a limited one would give "HI".
    copyKnobName(9, 2, text);
    EXPECT_STREQ(text, "SHAPE");
    copyKnobName(-4, 0, text);
    EXPECT_STREQ(text, "-");
    copyKnobName(engineTypeFromValue(kNaN), 1, text);
    EXPECT_STREQ(text, "-");
    for (int knob : {-1, 3, 1000}) {
        copyKnobName(kEngineClip, knob, text);
        EXPECT_STREQ(text, "-");
        EXPECT_FALSE(isEngineKnobUsed(kEngineClip, knob));
    }
    EXPECT_TRUE(isEngineKnobUsed(100, 2));
}

TEST(FindKnobParam, NamesBandAndKnobOfTheNineKnobParameters)
{
    // Parameter numbers fall as the band number rises: a knob is 17 - 4 * band + knob, so band 1,
    // knob 1 is 14. Engine types follow 20 - 4 * band.
    const struct {
        int index;
        int band;
        int knob;
    } knobs[] = {
        {17, 0, 0}, {18, 0, 1}, {19, 0, 2}, {13, 1, 0}, {14, 1, 1}, {15, 1, 2}, {9, 2, 0}, {10, 2, 1}, {11, 2, 2},
    };
    for (const auto& c : knobs) {
        int band = -1, knob = -1;
        ASSERT_TRUE(findKnobParam(c.index, &band, &knob)) << c.index;
        EXPECT_EQ(band, c.band) << c.index;
        EXPECT_EQ(knob, c.knob) << c.index;
        EXPECT_EQ(bandParameter(band, zelParamRole::Knob, knob), c.index);
    }
    // These are neighbours of the knob numbers and values beyond the table. A refused index must
    // also leave both outputs untouched, hence the -1 set before each call.
    for (int index : {-1, 0, 8, 12, 16, 20, 21, 25, 26}) {
        int band = -1, knob = -1;
        EXPECT_FALSE(findKnobParam(index, &band, &knob)) << index;
        EXPECT_EQ(band, -1);
        EXPECT_EQ(knob, -1);
    }
    EXPECT_EQ(bandParameter(kBandLo, zelParamRole::EngineType), 20);
    EXPECT_EQ(bandParameter(kBandMid, zelParamRole::EngineType), 16);
    EXPECT_EQ(bandParameter(kBandHi, zelParamRole::EngineType), 12);
}

}  // namespace
