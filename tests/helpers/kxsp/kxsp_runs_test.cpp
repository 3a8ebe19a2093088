// The run objects (crossover lanes, moog runs, compressor run) must give the
// very bits their per-sample counterparts give, leave the objects in the state
// per-sample processing leaves, and keep the moog filters' shared offset in
// step: each case runs the same signal both ways, in runs of uneven length,
// and compares every output bit and what follows the runs.
#include "kxsp_dynamics.h"
#include "kxsp_filters.h"
#include "kxsp_filters_crossover.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "test_noise.h"

namespace {

constexpr float kRate = 44100.0f;

// Loud noise and tones, then silence long enough for the filters' offsets to
// matter, then a quiet stretch.
std::vector<float> testSignal(int length, std::uint32_t seed)
{
    // For 6000 samples the parts are 0 to 1999 loud, 2000 to 3999 silent and 4000 to 5999 quiet.
    // The silence follows loud input, so the filters ring out into it instead of starting from
    // rest.
    std::vector<float> x(length);
    testsupport::LcgNoise noiseSource(seed);
    for (int n = 0; n < length; ++n) {
        const float noise = noiseSource.next();
        const float tone = std::sin(0.031f * n) + 0.5f * std::sin(0.47f * n);
        if (n < length / 3)
            x[n] = 0.8f * noise + 0.7f * tone;
        else if (n < 2 * length / 3)
            x[n] = 0.0f;
        else
            x[n] = 1e-3f * tone;
    }
    return x;
}

// Run lengths of 1 to 32 samples in a fixed uneven order.
std::vector<int> runLengths(int total)
{
    std::vector<int> lengths;
    for (int done = 0, k = 0; done < total; ++k) {
        // 13 and 32 share no factor, so 32 successive runs use each length from 1 to 32 once: 1,
        // 14, 27, 8 and so on, 528 samples in all. The last run is cut so that the lengths add up
        // to total.
        const int n = std::min(1 + (k * 13) % 32, total - done);
        lengths.push_back(n);
        done += n;
    }
    return lengths;
}

std::uint32_t bits(float x)
{
    // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal, and unlike == it can
    // match a NaN with itself.
    return std::bit_cast<std::uint32_t>(x);
}

// ------------------------------------------------------------- crossovers

void tune(kxsp_filter_crossover_lr_4& x, float hz)
{
    x.setAudioSamplingRate(kRate);
    x.setFrequency(hz);
}

template <int kChannels>
void expectLanesMatchSplit(float hz)
{
    const int length = 6000;
    // Each channel gets its own seed, so lanes that were swapped or mixed would show. With one
    // channel the second signal goes unused.
    std::vector<float> in[2] = {testSignal(length, 1), testSignal(length, 2)};
    kxsp_filter_crossover_lr_4 reference[kChannels], laned[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        tune(reference[c], hz);
        tune(laned[c], hz);
    }
    // The lanes work on the crossovers behind these pointers, so the results of a run must be
    // found in laned[] afterwards.
    kxsp_filter_crossover_lr_4* crossovers[kChannels];
    for (int c = 0; c < kChannels; ++c)
        crossovers[c] = &laned[c];

    int i = 0;
    for (int n : runLengths(length)) {
        // The object lives for a single run. The next one is built from the crossovers alone, so
        // filter state must travel through them at each boundary.
        kxsp_crossover_lanes<kChannels> lanes(crossovers);
        // The index i is not reset: it carries on through all runs, and end is fixed once at the
        // start of each.
        for (int end = i + n; i < end; ++i) {
            float x[kChannels];
            for (int c = 0; c < kChannels; ++c)
                x[c] = in[c][i];
            const kxsp_lanes4 y = lanes.split(kxsp_crossover_lanes<kChannels>::inputLanes(x));
            for (int c = 0; c < kChannels; ++c) {
                float high = 0.0f;
                const float low = reference[c].process(in[c][i], high);
                // The low outputs fill the first kChannels lanes and the high outputs follow. For
                // two channels that is low 0, low 1, high 0, high 1; for one it is low, high and
                // two lanes that are not looked at.
                ASSERT_EQ(bits(low), bits(y[c])) << "channel " << c << " sample " << i;
                ASSERT_EQ(bits(high), bits(y[kChannels + c])) << "channel " << c << " sample " << i;
            }
        }
    }
    // The state went back: both go on alike, the offsets' signs included.
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < 3; ++k) {
            // Three further steps through the plain process call expose history that was not
            // written back, even when the last output of the runs was right.
            float highRef = 0.0f, high = 0.0f;
            EXPECT_EQ(bits(reference[c].process(0.25f, highRef)), bits(laned[c].process(0.25f, high)));
            EXPECT_EQ(bits(highRef), bits(high));
            EXPECT_EQ(reference[c].getLowSectionA().getDenormalOffset(), laned[c].getLowSectionA().getDenormalOffset());
        }
}

TEST(CrossoverLanes, GiveTheBitsOfSplitForOneAndTwoChannels)
{
    for (float hz : {40.0f, 550.0f, 5000.0f, 18000.0f}) {
        SCOPED_TRACE(hz);
        expectLanesMatchSplit<1>(hz);
        expectLanesMatchSplit<2>(hz);
    }
}

TEST(CrossoverLanes, HighOutputsFeedASecondCrossoverAsItsInput)
{
    // With two channels the highs are lanes 2 and 3, here 3 and 4; with one channel the high is
    // lane 1, here 2. The result must equal inputLanes of those values in all four lanes, so that
    // a second crossover can take it directly.
    const kxsp_lanes4 two = kxsp_crossover_lanes<2>::highAsInput(kxsp_lanes4{1.0f, 2.0f, 3.0f, 4.0f});
    const kxsp_lanes4 one = kxsp_crossover_lanes<1>::highAsInput(kxsp_lanes4{1.0f, 2.0f, 0.0f, 0.0f});
    const float x2[2] = {3.0f, 4.0f};
    const float x1[1] = {2.0f};
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(two[lane], kxsp_crossover_lanes<2>::inputLanes(x2)[lane]) << lane;
        EXPECT_EQ(one[lane], kxsp_crossover_lanes<1>::inputLanes(x1)[lane]) << lane;
    }
}

// ------------------------------------------------------------- moog filter

void setUp(kxsp_filter_kx_moog& f, float hz, float resonance)
{
    // The per-sample filter and the run filter both go through here, so they start with the same
    // coefficients and any difference comes from the processing.
    f.setAudioSamplingRate(kRate);
    f.setFrequency(hz);
    f.setResonance(resonance);
}

struct MoogCase {
    float hz;
    float resonance;
};
// The first row equals the constructed cutoff and resonance. The last has fc above 1, as 30000 * 2
// / 44100 * 1.16 is about 1.58, which makes the complement of fc negative in the stages.
const MoogCase kMoogCases[] = {{20.0f, 0.0f}, {800.0f, 5.0f}, {3000.0f, 10.5f}, {30000.0f, 8.0f}};

TEST(MoogRuns, MonoRunGivesTheBitsOfStepAndLeavesTheOffsetAsStepDoes)
{
    const int length = 5000;
    const std::vector<float> in = testSignal(length, 3);
    for (const MoogCase& m : kMoogCases) {
        SCOPED_TRACE(m.hz);
        kxsp_filter_kx_moog reference, run;
        setUp(reference, m.hz, m.resonance);
        setUp(run, m.hz, m.resonance);
        std::vector<float> expected(length);
        for (int i = 0; i < length; ++i)
            expected[i] = reference.process(in[i]);
        // An odd count of steps: the offset ends with the other sign.
        expected.push_back(reference.process(0.5f));
        // 5000 steps and the extra one make 5001 sign changes, so the offset must end opposite to
        // its start. An even count would return to the start and hide a run that never wrote it
        // back.
        const double offsetAfter = reference.getTeenyNoise();

        int i = 0;
        for (int n : runLengths(length)) {
            kxsp_moog_mono_run filterRun(run);
            for (int end = i + n; i < end; ++i)
                ASSERT_EQ(bits(expected[i]), bits(filterRun.step(in[i]))) << i;
        }
        // The last run object is gone by now, so this plain step works from the state that was
        // handed back to the filter.
        EXPECT_EQ(bits(expected[length]), bits(run.process(0.5f)));
        EXPECT_EQ(offsetAfter, run.getTeenyNoise());
    }
}

TEST(MoogRuns, StereoRunGivesTheBitsOfStepsAlternatingLeftFirst)
{
    const int length = 5000;
    const std::vector<float> left = testSignal(length, 4), right = testSignal(length, 5);
    for (const MoogCase& m : kMoogCases) {
        SCOPED_TRACE(m.hz);
        kxsp_filter_kx_moog referenceLeft, referenceRight, runLeft, runRight;
        // The two channels may differ in setting; the lanes keep their own.
        setUp(referenceLeft, m.hz, m.resonance);
        setUp(runLeft, m.hz, m.resonance);
        // Halving cutoff and resonance for the right side makes a lane that used the other
        // channel's coefficients give different bits.
        setUp(referenceRight, m.hz * 0.5f, m.resonance * 0.5f);
        setUp(runRight, m.hz * 0.5f, m.resonance * 0.5f);
        referenceRight.shareOffsetWith(referenceLeft);
        runRight.shareOffsetWith(runLeft);
        std::vector<float> expectedLeft(length), expectedRight(length);
        for (int i = 0; i < length; ++i) {
            // The order matters because the offset is shared: left steps first and flips it, right
            // meets the opposite sign and flips it back. Stepping right first would swap the signs
            // between the channels.
            expectedLeft[i] = referenceLeft.process(left[i]);
            expectedRight[i] = referenceRight.process(right[i]);
        }
        const double offsetAfter = referenceLeft.getTeenyNoise();

        int i = 0;
        for (int n : runLengths(length)) {
            kxsp_moog_stereo_run filterRun(runLeft, runRight);
            for (int end = i + n; i < end; ++i) {
                // Both channels advance in one step, in double lanes; the narrowing to float
                // before the comparison gives the form in which process returns its output.
                const kxsp_lanes2d y = filterRun.step(kxsp_lanes2d{left[i], right[i]});
                ASSERT_EQ(bits(expectedLeft[i]), bits(static_cast<float>(y[0]))) << i;
                ASSERT_EQ(bits(expectedRight[i]), bits(static_cast<float>(y[1]))) << i;
            }
        }
        // Each frame flips the offset twice, so it stands at its starting value after any number
        // of frames.
        EXPECT_EQ(offsetAfter, runLeft.getTeenyNoise());
        // The stages went back: a step from the same offset gives the same.
        for (auto [ref, got] : {std::pair{&referenceLeft, &runLeft}, std::pair{&referenceRight, &runRight}}) {
            // Left goes first in this loop too. Its step flips the shared offset on the reference
            // side and on the run side alike, so the right filters again start from equal values.
            const float expected = ref->process(0.5f);
            EXPECT_EQ(bits(expected), bits(got->process(0.5f)));
        }
    }
}

TEST(MoogRuns, NaNInputPassesTheClampAsStepLetsItPass)
{
    kxsp_filter_kx_moog reference, run;
    setUp(reference, 1000.0f, 2.0f);
    setUp(run, 1000.0f, 2.0f);
    const float expected = reference.process(NAN);
    kxsp_moog_mono_run filterRun(run);
    EXPECT_TRUE(std::isnan(expected));
    // A clamp made of comparisons lets NaN through, as each comparison is false, whereas a minimum
    // or maximum may return the bound instead. Only being NaN is checked, not its bits.
    EXPECT_TRUE(std::isnan(filterRun.step(NAN)));
}

// ------------------------------------------------------------- compressor

// The detector as written out in full, without any shortcut: what every gain
// must equal.
struct ReferenceDetector {
    // Starts at full scale, as the compressor's own envelope must, since the gains are compared
    // from the first sample on.
    float envelope = 1.0f;

    float gain(const kxsp_compressor& c, float detected)
    {
        // The release is applied on every sample, also on those where the attack follows, so the
        // attack starts from the value already lowered.
        envelope = envelope - envelope * c.getReleaseCoefficient();
        // An exponent field of zero means zero or a denormal; both become plain zero, so a long
        // silence does not leave the envelope creeping through denormals.
        if ((std::bit_cast<std::uint32_t>(envelope) & 0x7f800000u) == 0)
            envelope = 0.0f;
        if (detected > envelope)
            envelope = envelope + (detected - envelope) * c.getAttackCoefficient();
        // The floor of 1e-5 bounds the level at -100 dB and keeps the logarithm away from zero.
        // The envelope itself is not raised.
        const float e = envelope < 1e-5f ? 1e-5f : envelope;
        const float level = 20.0f * log10f(e);
        // With threshold -15, ratio 1000 and level -5 this is (0.001 - 1) * 10 / 20 = -0.4995, a
        // gain of about 0.317. At exactly the threshold the second branch gives zero as well, so
        // the curve has no jump.
        const float exponent = c.getThreshold() > level
                                   ? 0.0f
                                   : (1.0f / c.getRatio() - 1.0f) * (level - c.getThreshold()) / 20.0f;
        return powf(10.0f, exponent);
    }
};

void configure(kxsp_compressor& c, float inputGain, float threshold, float ratio, float outputGain)
{
    c.setAudioSamplingRate(kRate);
    c.setAttack(0.0005f);
    c.setRelease(0.05f);
    c.setRatio(ratio);
    c.setThreshold(threshold);
    c.setInputGain(inputGain);
    c.setOutputGain(outputGain);
}

struct CompressorCase {
    float inputGain, threshold, ratio, outputGain;
};
// The morph's ends and middle, a mild ratio, and thresholds the signal's
// level hovers around.
const CompressorCase kCompressorCases[] = {
    {0.0f, 0.0f, 1000.0f, 0.0f},  {5.0f, -15.0f, 1000.0f, 9.0f}, {10.0f, -30.0f, 1000.0f, 18.0f},
    {0.0f, -6.0f, 2.0f, 0.0f},    {0.0f, -60.0f, 4.0f, 3.0f},    {0.0f, -99.99f, 1000.0f, 0.0f},
    {0.0f, 20.0f, 1000.0f, 0.0f},
};

TEST(CompressorRun, GainsAreTheFullFormulasBitForBit)
{
    const int length = 8000;
    const std::vector<float> left = testSignal(length, 6), right = testSignal(length, 7);
    for (const CompressorCase& k : kCompressorCases) {
        SCOPED_TRACE(k.threshold);
        kxsp_compressor stereo, mono;
        configure(stereo, k.inputGain, k.threshold, k.ratio, k.outputGain);
        configure(mono, k.inputGain, k.threshold, k.ratio, k.outputGain);
        // The stereo and mono detectors see different peaks, so each needs an envelope of its own,
        // carried across all the runs.
        ReferenceDetector stereoRef, monoRef;
        int i = 0;
        for (int n : runLengths(length)) {
            kxsp_compressor::Run stereoRun(stereo), monoRun(mono);
            for (int end = i + n; i < end; ++i) {
                const float ig = stereo.getInputGainLinear(), og = stereo.getOutputGainLinear();
                const float dl = fabsf(ig * left[i]), dr = fabsf(ig * right[i]);
                // The larger of the two magnitudes sets one gain for both channels, which keeps
                // the balance between left and right.
                const float g = stereoRef.gain(stereo, dr > dl ? dr : dl);
                float outLeft = 0.0f, outRight = 0.0f;
                stereoRun.processLinked(left[i], right[i], outLeft, outRight);
                // Float products depend on their order. The linked path multiplies by the gain and
                // then the output gain, the mono path below the other way round, and each expected
                // value has to follow its own path.
                ASSERT_EQ(bits(ig * left[i] * g * og), bits(outLeft)) << i;
                ASSERT_EQ(bits(ig * right[i] * g * og), bits(outRight)) << i;

                const float x = ig * left[i];
                const float gm = monoRef.gain(mono, fabsf(x));
                ASSERT_EQ(bits(x * og * gm), bits(monoRun.processMono(left[i]))) << i;
            }
        }
        // The envelope is read from the compressors after the last run has ended, so it shows what
        // the runs wrote back.
        EXPECT_EQ(bits(stereoRef.envelope), bits(stereo.getEnvelope()));
        EXPECT_EQ(bits(monoRef.envelope), bits(mono.getEnvelope()));
    }
}

// Envelopes stepped one float at a time across the bound below which the
// logarithm is skipped, and on past the threshold: every gain is the full
// formula's. With an instant attack and no release the envelope follows the
// rising detected peak.
TEST(CompressorRun, GainsJustAroundTheSkippedLogarithmAreExact)
{
    for (float threshold : {0.0f, -0.01f, -12.5f, -30.0f, -99.0f, 6.0f}) {
        SCOPED_TRACE(threshold);
        kxsp_compressor c;
        configure(c, 0.0f, threshold, 1000.0f, 0.0f);
        c.setAttack(1e-30f);
        c.setRelease(1e30f);
        // These four checks guard the rest of the test: an attack of exactly 1 sets the envelope
        // to any higher peak, a release of exactly 0 never lowers it, and unit gains leave the
        // input unscaled.
        ASSERT_EQ(c.getAttackCoefficient(), 1.0f);
        ASSERT_EQ(c.getReleaseCoefficient(), 0.0f);
        ASSERT_EQ(c.getInputGainLinear(), 1.0f);
        ASSERT_EQ(c.getOutputGainLinear(), 1.0f);
        ReferenceDetector reference;
        // The amplitude whose level equals the threshold: 1.0 for 0 dB, about 0.0316 for -30 and
        // about 1.12e-5 for -99, still above the detector's floor.
        const float edge = std::pow(10.0f, threshold / 20.0f);
        kxsp_compressor::Run run(c);
        (void)run.processMono(0.0f);
        reference.gain(c, 0.0f);
        int attenuated = 0;
        // The second argument only gives the direction: 2 * x lies above any positive x, so each
        // pass moves up by one representable float, from 0.15 percent below the edge to 0.05
        // percent above it.
        for (float x = edge * 0.9985f; x < edge * 1.0005f; x = std::nextafter(x, 2.0f * x)) {
            const float g = reference.gain(c, x);
            attenuated += g < 1.0f;
            ASSERT_EQ(bits(x * 1.0f * g), bits(run.processMono(x))) << x;
        }
        // Makes sure the loop met gains below 1; otherwise it could pass on unity gains alone.
        EXPECT_GT(attenuated, 0);
    }
}

}  // namespace
