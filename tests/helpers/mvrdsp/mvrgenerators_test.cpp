/*
 * Tests a wavetable oscillator with 512 entries per period. Setting the waveform or polarity
 * rewrites the table; a dsp call moves the phase by frequency * 512 / rate entries, wraps it and
 * interpolates between neighbouring entries. The tests look directly at table, phase and increment
 * as well as at the output. An oscillator copies the process-wide sampling rate when it is
 * initialised and keeps its own from then on, so the rate has to be set before init.
 */
#include "mvrgenerators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mvrmain.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The oscillator reads the process-wide rate; every test starts from 44100 Hz
// and leaves it there.
class GenWavetable : public ::testing::Test {
protected:
    void SetUp() override
    {
        mvr_set_attr(kMvrAttrSamplingRate, 44100.0f);
        gen_wavetable_init(&osc);
    }
    // The rate is shared by the whole process, so a test that changes it would otherwise affect
    // whatever runs next.
    void TearDown() override { mvr_set_attr(kMvrAttrSamplingRate, 44100.0f); }

    void expectTableIsSine(float sign)
    {
        // Builds the period from one quarter of 128 entries: forward, mirrored, then both negated.
        // Mirroring starts at entry 127 of the quarter, so the peak 0.999925 stands twice, at 127
        // and 128, and entries 255 and 256 are both 0.
        for (int k = 0; k < kQuarterSineSize; ++k) {
            ASSERT_EQ(osc.table[k], sign * quarterSine[k]) << k;
            ASSERT_EQ(osc.table[128 + k], sign * quarterSine[127 - k]) << 128 + k;
            ASSERT_EQ(osc.table[256 + k], -sign * quarterSine[k]) << 256 + k;
            ASSERT_EQ(osc.table[384 + k], -sign * quarterSine[127 - k]) << 384 + k;
        }
    }

    void expectPhaseInTable()
    {
        // The range is half open, as 512 would already read past the last entry. A NaN fails both
        // comparisons.
        EXPECT_GE(osc.phase, 0.0f);
        EXPECT_LT(osc.phase, 512.0f);
    }

    gen_wavetable osc;
};

TEST(QuarterSine, IsTheFirstQuarterToSixPlaces)
{
    EXPECT_EQ(quarterSine[0], 0.0f);
    EXPECT_EQ(quarterSine[1], 0.012272f);
    EXPECT_EQ(quarterSine[2], 0.024541f);
    EXPECT_EQ(quarterSine[127], 0.999925f);
    // Six decimal places allow an error of 5e-7; the rest of the tolerance covers rounding to
    // float.
    for (int i = 0; i < kQuarterSineSize; ++i)
        EXPECT_NEAR(quarterSine[i], std::sin(2.0 * M_PI * i / 512.0), 6e-7) << i;
}

TEST_F(GenWavetable, InitHoldsTheSineAndStandsStill)
{
    expectTableIsSine(1.0f);
    EXPECT_EQ(osc.table[127], 0.999925f);
    EXPECT_EQ(osc.table[128], 0.999925f);
    EXPECT_EQ(osc.table[255], 0.0f);
    EXPECT_EQ(osc.table[256], 0.0f);
    EXPECT_EQ(osc.table[383], -0.999925f);
    EXPECT_EQ(osc.table[384], -0.999925f);
    EXPECT_EQ(gen_wavetable_get_attr(&osc, kGenWavetableFrequency), 0.0f);
    // At frequency 0 the phase stays on entry 0, so the output remains 0 without any special case.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(gen_wavetable_dsp_no_modulation(&osc), 0.0f);
}

TEST_F(GenWavetable, IncrementFollowsTheOscillatorsOwnRate)
{
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 40.0f);
    EXPECT_NEAR(osc.increment, 0.464399f, 5e-7f);
    // Written in the order that gives the same float: 40 * 512 / 44100 = 0.464399. Regrouping the
    // factors could change the last bit.
    EXPECT_EQ(osc.increment, 40.0f * 512.0f * gAudioSamplingRateReciprocal.load());
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 840.0f);
    EXPECT_NEAR(osc.increment, 9.752381f, 5e-6f);
    EXPECT_EQ(gen_wavetable_get_attr(&osc, kGenWavetableFrequency), 840.0f);

    // The library's rate is only where a new oscillator starts.
    mvr_set_attr(kMvrAttrSamplingRate, 88200.0f);
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 840.0f);
    EXPECT_NEAR(osc.increment, 9.752381f, 5e-6f);
    // A new rate recomputes the increment from the stored frequency, so 840 Hz now moves 4.87619
    // entries a sample instead of 9.752381.
    gen_wavetable_set_sampling_rate(&osc, 88200.0f);
    EXPECT_EQ(osc.increment, 840.0f * 512.0f * (1.0f / 88200.0f));
    EXPECT_EQ(gen_wavetable_get_attr(&osc, kGenWavetableFrequency), 840.0f);
}

TEST_F(GenWavetable, QuarterRateVisitsTheQuarterPoints)
{
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 11025.0f);
    EXPECT_NEAR(osc.increment, 128.0f, 1e-5f);
    // The phase moves before the table is read, so the first output comes from entry 128 and not
    // from entry 0.
    const float expected[] = {0.999925f, 0.0f, -0.999925f, 0.0f, 0.999925f};
    for (float e : expected)
        EXPECT_NEAR(gen_wavetable_dsp_no_modulation(&osc), e, 1e-6f);
    EXPECT_EQ(gen_wavetable_get_output(&osc), osc.output);
}

TEST_F(GenWavetable, InterpolatesAndWrapsFromTheLastEntryToTheFirst)
{
    gen_wavetable_set_attr(&osc, kGenWavetableWaveform, kWaveformRisingRamp);
    // A phasor input of 0 to 1 spans entries 0 to 511, so 0.5 falls between entry 255 with -1/256
    // and entry 256 with 0.
    EXPECT_EQ(gen_wavetable_dsp_phasor(&osc, 0.5f), -0.001953125f);  // entry 255.5
    gen_wavetable_set_attr(&osc, kGenWavetablePhase, 359.6484375f);  // entry 511.5
    EXPECT_EQ(osc.phase, 511.5f);
    // Frequency is still 0, so the phase stays at 511.5 and the result is the mean of entry 511
    // and entry 0.
    EXPECT_EQ(gen_wavetable_dsp_no_modulation(&osc), (0.99609375f - 1.0f) / 2.0f);
}

TEST_F(GenWavetable, PhaseIsSetInDegrees)
{
    gen_wavetable_set_attr(&osc, kGenWavetablePhase, 90.0f);
    // 90 / 360 * 512 = 128.
    EXPECT_EQ(osc.phase, 128.0f);
    // The phasor input replaces the running phase: adding it to 128 would land on another entry.
    EXPECT_EQ(gen_wavetable_dsp_phasor(&osc, 1.0f), osc.table[511]);
}

TEST_F(GenWavetable, FrequencyModulationAddsHertz)
{
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 5512.5f);             // 64 entries
    EXPECT_NEAR(gen_wavetable_dsp(&osc, 5512.5f), 0.999925f, 1e-6f);           // 128
    EXPECT_NEAR(gen_wavetable_dsp(&osc, 0.0f), quarterSine[63], 1e-6f);        // 192, mirrored
    // 5512.5 - 22050 = -16537.5 Hz is a step of -192 entries, which takes the phase from 192 back
    // to 0.
    EXPECT_NEAR(gen_wavetable_dsp(&osc, -22050.0f), 0.0f, 1e-6f);              // 0
    EXPECT_NEAR(gen_wavetable_dsp(&osc, -11025.0f), -quarterSine[63], 1e-6f);  // -64 + 512
    EXPECT_NEAR(osc.phase, 448.0f, 1e-4f);
}

TEST_F(GenWavetable, PolarityNegatesAFreshlyBuiltSine)
{
    // Setting the polarity builds the waveform afresh and then negates it for any value other than
    // 0. Without the rebuild, a second setting would turn the table upright again.
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 1.0f);
    expectTableIsSine(-1.0f);
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 1.0f);  // rebuilt, still upside down
    expectTableIsSine(-1.0f);
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, kNaN);  // NaN is not 0
    expectTableIsSine(-1.0f);
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 0.0f);
    expectTableIsSine(1.0f);
}

TEST_F(GenWavetable, WaveformWithoutTableOnlyAppliesThePolarity)
{
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 1.0f);
    // Number 3 skips the rebuild but not the negation, so the polarity acts on whatever the table
    // already holds.
    gen_wavetable_set_attr(&osc, kGenWavetableWaveform, 3.0f);
    expectTableIsSine(1.0f);  // the negated sine negated again
    gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 0.0f);
    expectTableIsSine(1.0f);  // waveform 3 still has no table
}

TEST_F(GenWavetable, WaveformNumbersAreTruncated)
{
    gen_wavetable_set_attr(&osc, kGenWavetableWaveform, 1.9f);
    // 1.9 is cut to 1. Entry 300 tells the waveforms apart, since the square is -1 across the
    // whole second half.
    EXPECT_EQ(osc.table[300], -1.0f);  // square
    gen_wavetable_set_attr(&osc, kGenWavetableWaveform, -0.5f);
    expectTableIsSine(1.0f);
    // Numbers without a waveform leave the sine from the step before in place, as the polarity is
    // 0 here. The huge ones and the NaN could not be converted to an integer directly.
    for (float n : {27.0f, -1.0f, 1e10f, -1e10f, kNaN}) {
        gen_wavetable_set_attr(&osc, kGenWavetableWaveform, n);
        expectTableIsSine(1.0f);
    }
}

struct TableEntry {
    // Waveform number, passed to the attribute as a float.
    int waveform;
    int index;
    // Value at polarity 0; the test with negative polarity expects its opposite.
    float value;
};

// Entries that tell each waveform apart, including where its ends lie and
// where a staircase leaves the entries past its last run as they were. Each
// waveform is built over a unipolar square (1 in the first half, 0 after).
constexpr TableEntry kWaveformEntries[] = {
    {kWaveformSquare, 255, 1.0f},
    {kWaveformSquare, 256, -1.0f},
    {kWaveformTriangle, 1, 0.0078125f},
    {kWaveformTriangle, 127, 0.9921875f},
    {kWaveformTriangle, 128, 0.9921875f},
    {kWaveformTriangle, 255, 0.0f},
    {kWaveformTriangle, 257, -0.0078125f},
    {kWaveformTriangle, 383, -0.9921875f},
    {kWaveformRisingRamp, 0, -1.0f},
    {kWaveformRisingRamp, 256, 0.0f},
    {kWaveformRisingRamp, 511, 0.99609375f},
    {kWaveformNarrowPulse, 51, 1.0f},
    {kWaveformNarrowPulse, 52, -1.0f},
    {kWaveformQuarterPulse, 127, 1.0f},
    {kWaveformQuarterPulse, 128, -1.0f},
    {kWaveformThirdPulse, 169, 1.0f},
    {kWaveformThirdPulse, 170, -1.0f},
    {kWaveformUnipolarSine, 0, 0.5f},
    {kWaveformUnipolarSine, 128, 0.9999625f},
    {kWaveformUnipolarSine, 256, 0.5f},
    {kWaveformUnipolarSine, 383, 1.0f - 0.9999625f},
    {kWaveformUnipolarSquare, 255, 1.0f},
    {kWaveformUnipolarSquare, 256, 0.0f},
    {kWaveformUnipolarTriangle, 0, 0.5f},
    {kWaveformUnipolarTriangle, 127, 0.99609375f},
    {kWaveformUnipolarTriangle, 384, 1.0f - 0.99609375f},
    {kWaveformUnipolarRamp, 0, 0.0f},
    {kWaveformUnipolarRamp, 511, 0.998046875f},
    {kWaveformThreeLevelStep, 169, -1.0f},
    {kWaveformThreeLevelStep, 170, 0.0f},
    {kWaveformThreeLevelStep, 340, 0.0f},
    {kWaveformThreeLevelStep, 341, 1.0f},
    {kWaveformStaircase4, 127, -1.0f},
    {kWaveformStaircase4, 128, -0.3333333f},
    {kWaveformStaircase4, 384, 1.0f},
    {kWaveformStaircase5, 101, -1.0f},
    {kWaveformStaircase5, 102, -0.5f},
    {kWaveformStaircase5, 509, 1.0f},
    {kWaveformStaircase5, 510, 0.0f},
    {kWaveformStaircase7, 73, -0.6666666f},
    {kWaveformStaircase7, 510, 1.0000001f},
    {kWaveformStaircase7, 511, 0.0f},
    {kWaveformStaircase9, 56, -0.75f},
    {kWaveformStaircase9, 503, 1.0f},
    {kWaveformStaircase9, 504, 0.0f},
    {kWaveformStaircase9, 511, 0.0f},
    {kWaveformStaircase13, 39, -0.8333333f},
    {kWaveformStaircase13, 506, 1.0000001f},
    {kWaveformStaircase13, 507, 0.0f},
    {kWaveformStaircase17, 30, -0.875f},
    {kWaveformStaircase17, 509, 1.0f},
    {kWaveformStaircase17, 510, 0.0f},
};

TEST_F(GenWavetable, EveryWaveformHasItsShape)
{
    for (const TableEntry& e : kWaveformEntries) {
        // Restores the known base for each row, so entries a staircase does not write show up as
        // 0. Five runs of 102 entries end at 509, for example, and leave 510 and 511 untouched.
        gen_wavetable_set_attr(&osc, kGenWavetableWaveform, kWaveformUnipolarSquare);
        gen_wavetable_set_attr(&osc, kGenWavetableWaveform, static_cast<float>(e.waveform));
        EXPECT_NEAR(osc.table[e.index], e.value, 1e-7f) << "waveform " << e.waveform << " entry " << e.index;
    }
}

TEST_F(GenWavetable, NegativePolarityFlipsEveryWaveform)
{
    for (const TableEntry& e : kWaveformEntries) {
        // Each row starts upright and only then turns negative. The entries a staircase leaves
        // alone lie in the zero half of the base, so negating them again changes nothing.
        gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 0.0f);
        gen_wavetable_set_attr(&osc, kGenWavetableWaveform, kWaveformUnipolarSquare);
        gen_wavetable_set_attr(&osc, kGenWavetablePolarity, 1.0f);
        gen_wavetable_set_attr(&osc, kGenWavetableWaveform, static_cast<float>(e.waveform));
        EXPECT_NEAR(osc.table[e.index], -e.value, 1e-7f) << "waveform " << e.waveform << " entry " << e.index;
    }
}

// Beyond the documented range the phase must still never leave the table.
TEST_F(GenWavetable, PhaseStaysInTheTableForAnySetting)
{
    // The increment is about 1161 entries, more than two table lengths, so subtracting 512 just
    // once would not bring the phase back.
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, 100000.0f);  // above the rate
    for (int n = 0; n < 1000; ++n) {
        const float y = gen_wavetable_dsp_no_modulation(&osc);
        ASSERT_LE(std::fabs(y), 1.0f);
        ASSERT_TRUE(osc.phase >= 0.0f && osc.phase < 512.0f) << osc.phase;
    }
    // 360 degrees is the edge case: it equals entry 512, the first position outside the table.
    for (float degrees : {720.0f, -1e9f, 1e30f, kNaN, 360.0f}) {
        gen_wavetable_set_attr(&osc, kGenWavetablePhase, degrees);
        expectPhaseInTable();
    }
    for (float p : {2.5f, -1.0f, kNaN, 1e30f}) {
        EXPECT_LE(std::fabs(gen_wavetable_dsp_phasor(&osc, p)), 1.0f) << p;
        expectPhaseInTable();
    }
    gen_wavetable_set_attr(&osc, kGenWavetableFrequency, kNaN);
    gen_wavetable_dsp_no_modulation(&osc);
    expectPhaseInTable();
}

// A tiny step back from 0 wraps to 512 - epsilon, which rounds to 512 itself
// in single precision: that phase must read entry 0, not one past the table.
TEST_F(GenWavetable, TinyBackwardStepFromZeroReadsTheFirstEntry)
{
    // The ramp has -1 at entry 0 and 0.996 at entry 511, so the result shows which one was read;
    // the sine is 0 at both.
    gen_wavetable_set_attr(&osc, kGenWavetableWaveform, kWaveformRisingRamp);
    // Solves the increment formula for a step of -1e-6 entries. Floats just below 512 are about
    // 3e-5 apart, so 512 - 1e-6 rounds to 512.
    const float fm = -1e-6f / (512.0f * gAudioSamplingRateReciprocal.load());
    EXPECT_EQ(gen_wavetable_dsp(&osc, fm), -1.0f);
    expectPhaseInTable();
}

TEST_F(GenWavetable, OtherAttributesAreIgnoredAndLoadingDoesNothing)
{
    gen_wavetable_set_attr(&osc, 401, 1000.0f);
    EXPECT_EQ(osc.increment, 0.0f);
    EXPECT_EQ(gen_wavetable_get_attr(&osc, kGenWavetablePhase), 0.0f);
    // Loading reports 0 and must leave the current table as it was.
    EXPECT_EQ(gen_wavetable_load_file(&osc, "/nonexistent"), 0);
    expectTableIsSine(1.0f);
}

}  // namespace
