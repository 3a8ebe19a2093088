// The audio path as a host drives it: modes, pin layouts, the output ceiling,
// the compressor amount, when and how parameter changes arrive, sample-rate
// changes, suspend, and the programs.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hosttests_audio.h"

using namespace hosttests;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// The filter's alternating anti-denormal offset has opposite signs on the two
// channels and alternates on a single one, so renders that differ only by it
// agree to within this.
constexpr float kOffsetTolerance = 1e-4f;

float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

Stereo renderSettled(const std::vector<Setting>& settings, const std::vector<float>& in, float rate = 44100.0f)
{
    auto plugin = started(rate);
    EXPECT_NE(plugin, nullptr);
    applySettings(*plugin, settings);
    snap(*plugin);
    return render(*plugin, in);
}

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace

// ------------------------------------------------------------------ modes

struct ThruCase {
    const char* what;
    std::vector<Setting> settings;
};

class ModesOnThru : public ::testing::TestWithParam<ThruCase> {};

TEST_P(ModesOnThru, MultiAndSeriesGiveTheSameOutput)
{
    std::vector<Setting> multi = GetParam().settings, series = GetParam().settings;
    multi.push_back({kMode, 0.0f});
    series.push_back({kMode, 1.0f});
    auto in = noise(0.3f, 4096);
    Stereo a = renderSettled(multi, in);
    Stereo b = renderSettled(series, in);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_GT(rms(a.left), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ModesOnThru,
    ::testing::Values(ThruCase{"init", {}},
                      ThruCase{"band_gains", {{kHiGain, 0.3f}, {kMidGain, 0.9f}, {kLoGain, 0.6f}}},
                      ThruCase{"lo_off", {{kLoActive, 0.0f}}}, ThruCase{"mid_off", {{kMidActive, 0.0f}}},
                      ThruCase{"xovers_moved", {{kHiXover, 0.1f}, {kLoXover, 0.9f}}},
                      ThruCase{"filter_and_resonance", {{kFilterFreq, 0.6f}, {kFilterRes, 0.4f}}},
                      ThruCase{"compressor_and_levels", {{kCompressor, 0.7f}, {kInput, 0.9f}, {kOutput, 0.4f}}}),
    [](const auto& info) { return std::string(info.param.what); });

struct BandOffCase {
    const char* what;
    VstInt32 active;
    double hz;  // well inside the band at the default crossovers (316 Hz, 3162 Hz)
    float mode;
    float engine;  // on all three bands
};

class BandOff : public ::testing::TestWithParam<BandOffCase> {};

TEST_P(BandOff, RemovesTheBandsSignal)
{
    const BandOffCase& c = GetParam();
    std::vector<Setting> on = {{kMode, c.mode}, {kLoType, c.engine}, {kMidType, c.engine}, {kHiType, c.engine}};
    std::vector<Setting> off = on;
    off.push_back({c.active, 0.0f});
    auto in = sine(c.hz, 0.1f, 8192);
    double level = rms(renderSettled(on, in).left, 4096);
    double without = rms(renderSettled(off, in).left, 4096);
    EXPECT_GT(level, 0.05);
    EXPECT_LT(without, 0.05 * level) << dB(without / level) << " dB";
}

INSTANTIATE_TEST_SUITE_P(Bands, BandOff,
                         ::testing::Values(BandOffCase{"multi_lo", kLoActive, 60.0, 0.0f, 0.0f},
                                           BandOffCase{"multi_mid", kMidActive, 1000.0, 0.0f, 0.0f},
                                           BandOffCase{"multi_hi", kHiActive, 12000.0, 0.0f, 0.0f},
                                           BandOffCase{"multi_lo_saturate", kLoActive, 60.0, 0.0f, kEngineValue[2]},
                                           BandOffCase{"series_lo", kLoActive, 60.0, 1.0f, 0.0f},
                                           BandOffCase{"series_mid", kMidActive, 1000.0, 1.0f, 0.0f},
                                           BandOffCase{"series_hi_saturate", kHiActive, 12000.0, 1.0f, kEngineValue[2]},
                                           BandOffCase{"series_lo_warp", kLoActive, 60.0, 1.0f, kEngineValue[5]}),
                         [](const auto& info) { return std::string(info.param.what); });

// ------------------------------------------------------------------ pins

struct PinEngine {
    const char* what;
    float engine;
};

class OneInput : public ::testing::TestWithParam<PinEngine> {};

TEST_P(OneInput, FeedsBothOutputsAndNeverReadsInputTwo)
{
    HostBehaviour mono;
    mono.input1Connected = false;
    auto plugin = started(44100.0f, mono);
    auto stereo = started();
    ASSERT_NE(plugin, nullptr);
    for (VstPlugin* p : {plugin.get(), stereo.get()}) {
        applySettings(*p, {{kLoType, GetParam().engine},
                           {kMidType, GetParam().engine},
                           {kHiType, GetParam().engine},
                           {kLoKnob1, 0.6f},
                           {kMidKnob1, 0.6f},
                           {kHiKnob1, 0.6f},
                           {kLoKnob2, 0.5f},
                           {kMidKnob2, 0.5f},
                           {kHiKnob2, 0.5f},
                           {kLoKnob3, 0.5f},
                           {kMidKnob3, 0.5f},
                           {kHiKnob3, 0.5f}});
        snap(*p);
    }
    auto in = noise(0.3f, 4096);
    std::vector<float> unread(in.size(), kNaN);
    Stereo out = render(*plugin, in, unread);
    Stereo reference = render(*stereo, in, in);

    EXPECT_EQ(out.left, reference.left);
    EXPECT_EQ(out.right, reference.right);
    EXPECT_LT(maxDifference(out.left, out.right), kOffsetTolerance);
    EXPECT_GT(rms(out.right), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Engines, OneInput,
                         ::testing::Values(PinEngine{"thru", 0.0f}, PinEngine{"clip", kEngineValue[4]},
                                           PinEngine{"degrade", kEngineValue[6]},
                                           PinEngine{"ringmod", kEngineValue[7]}),
                         [](const auto& info) { return std::string(info.param.what); });

class OneOutput : public ::testing::TestWithParam<float> {};

TEST_P(OneOutput, LeavesBufferTwoAsItWasAndProcessesChannelOne)
{
    HostBehaviour mono;
    mono.output1Connected = false;
    auto plugin = started(44100.0f, mono);
    auto stereo = started();
    ASSERT_NE(plugin, nullptr);
    for (VstPlugin* p : {plugin.get(), stereo.get()}) {
        p->setParameter(kMode, GetParam());
        snap(*p);
    }
    auto in = noise(0.3f, 2048);
    std::vector<float> unread(in.size(), kNaN), out0(in.size(), 0.0f), out1(in.size(), 7.0f);
    for (size_t start = 0; start < in.size(); start += 256) {
        float* inputs[2] = {in.data() + start, unread.data() + start};
        float* outputs[2] = {out0.data() + start, out1.data() + start};
        plugin->processReplacing(inputs, outputs, 256);
    }
    for (float s : out1)
        ASSERT_EQ(s, 7.0f);
    Stereo reference = render(*stereo, in, in);
    EXPECT_LT(maxDifference(out0, reference.left), kOffsetTolerance);
    EXPECT_GT(rms(out0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Modes, OneOutput, ::testing::Values(0.0f, 1.0f),
                         [](const auto& info) { return info.param == 0.0f ? "multi" : "series"; });

// ------------------------------------------------------------------ ceiling

TEST(SignalPath, OutputStaysWithinUnitRangeWhateverTheSettings)
{
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> host(0.0f, 1.0f);
    auto loud = noise(3.0f, 2048, 77u);
    auto lowSine = sine(70.0, 2.0f, 2048);
    for (int trial = 0; trial < 48; ++trial) {
        auto plugin = started();
        for (VstInt32 i = 0; i < 26; ++i)
            plugin->setParameter(i, host(random));
        // Push the level: input and output at the top half of their ranges.
        plugin->setParameter(kInput, 0.5f + 0.5f * host(random));
        plugin->setParameter(kOutput, 0.5f + 0.5f * host(random));
        for (const auto* in : {&loud, &lowSine}) {
            Stereo out = render(*plugin, *in, 256);
            for (size_t i = 0; i < out.left.size(); ++i) {
                ASSERT_TRUE(out.left[i] >= -1.0f && out.left[i] <= 1.0f) << "trial " << trial << " sample " << i;
                ASSERT_TRUE(out.right[i] >= -1.0f && out.right[i] <= 1.0f) << "trial " << trial << " sample " << i;
            }
        }
    }
}

TEST(SignalPath, OutputStaysWithinUnitRangeForHostValuesOutsideTheirRange)
{
    const float wild[] = {-1.0f, 2.0f, 1e6f, -1e6f, kNaN};
    auto in = noise(0.5f, 1024, 5u);
    for (VstInt32 index = 0; index < 26; ++index)
        for (float value : wild) {
            auto plugin = started();
            plugin->setParameter(index, value);
            Stereo out = render(*plugin, in, 256);
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_TRUE(out.left[i] >= -1.0f && out.left[i] <= 1.0f)
                    << "parameter " << index << " at " << value << ", sample " << i << " is " << out.left[i];
        }
}

// ------------------------------------------------------------------ compressor

struct MorphCase {
    float amount;
    double quietGainDb;    // input gain plus output gain, below the threshold
    double loudCeilingDb;  // threshold plus output gain, far above it
};

class CompressorMorph : public ::testing::TestWithParam<MorphCase> {};

TEST_P(CompressorMorph, GainsAndThresholdFollowTheAmount)
{
    const MorphCase& c = GetParam();
    // Suspend leaves the detector at 0 dB; it takes a few hundred milliseconds
    // to release below the lowest threshold, so only the last part is measured.
    const int frames = 16384, from = 12288;
    auto quiet = sine(1000.0, 0.0003f, frames);
    double quietBase = rms(renderSettled({}, quiet).left, from);
    double quietMorphed = rms(renderSettled({{kCompressor, c.amount}}, quiet).left, from);
    EXPECT_NEAR(dB(quietMorphed / quietBase), c.quietGainDb, 0.1);

    // Output level at its minimum, exactly -60 dB, keeps the clip out of the way.
    auto loud = sine(1000.0, 0.2f, frames);
    float ceiling = peak(renderSettled({{kCompressor, c.amount}, {kOutput, 0.0f}}, loud).left, from);
    EXPECT_NEAR(dB(ceiling / 0.001), c.loudCeilingDb, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CompressorMorph,
                         ::testing::Values(MorphCase{0.25f, 7.0, -3.0}, MorphCase{0.5f, 14.0, -6.0},
                                           MorphCase{1.0f, 28.0, -12.0}),
                         [](const auto& info) { return "amount_" + std::to_string(int(info.param.amount * 100)); });

// ------------------------------------------------------------------ timing of changes

struct ArrivalCase {
    const char* what;
    std::vector<Setting> before;  // set on both instances
    Setting change;               // on one instance only
    int firstDifferent;           // sample of the call after the change
};

class ChangeArrival : public ::testing::TestWithParam<ArrivalCase> {};

// Both instances are 40 samples into a control period when the change comes,
// so the next control step falls on sample 24 of the following call.
TEST_P(ChangeArrival, SmoothedChangesWaitForTheNextControlStep)
{
    const ArrivalCase& c = GetParam();
    auto changed = started(), twin = started();
    for (VstPlugin* p : {changed.get(), twin.get()}) {
        applySettings(*p, c.before);
        snap(*p);
    }
    auto lead = noise(0.3f, 4096 + 40, 3u);
    Stereo a = render(*changed, lead), b = render(*twin, lead);
    ASSERT_EQ(a.left, b.left);

    changed->setParameter(c.change.index, c.change.value);
    auto rest = noise(0.3f, 128, 4u);
    a = render(*changed, rest);
    b = render(*twin, rest);
    int first = -1;
    for (size_t i = 0; i < rest.size() && first < 0; ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            first = static_cast<int>(i);
    EXPECT_EQ(first, c.firstDifferent);
}

const float kClip = kEngineValue[4];

INSTANTIATE_TEST_SUITE_P(
    Parameters, ChangeArrival,
    ::testing::Values(
        ArrivalCase{"hi_xover", {}, {kHiXover, 0.9f}, 24}, ArrivalCase{"lo_xover", {}, {kLoXover, 0.1f}, 24},
        ArrivalCase{"hi_gain", {}, {kHiGain, 0.2f}, 24}, ArrivalCase{"mid_active", {}, {kMidActive, 0.0f}, 24},
        ArrivalCase{"input", {}, {kInput, 0.9f}, 24}, ArrivalCase{"output", {}, {kOutput, 0.2f}, 24},
        ArrivalCase{"filter_frequency", {}, {kFilterFreq, 0.4f}, 24},
        ArrivalCase{"compressor", {}, {kCompressor, 1.0f}, 24},
        // Not smoothed: at the next sample.
        ArrivalCase{"resonance", {}, {kFilterRes, 0.8f}, 0},
        ArrivalCase{"knob", {{kMidType, kClip}, {kMidKnob2, 0.5f}, {kMidKnob3, 0.5f}}, {kMidKnob1, 1.0f}, 0},
        ArrivalCase{"engine_type", {}, {kMidType, kClip}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

struct ResonanceStep {
    float first, then;
};

class ResonanceChange : public ::testing::TestWithParam<ResonanceStep> {};

// Whatever came before, the filter ends up with the resonance set last.
TEST_P(ResonanceChange, SoundsAsIfSetDirectly)
{
    const ResonanceStep& c = GetParam();
    auto in = noise(0.3f, 4096, 21u);
    Stereo stepped = renderSettled({{kFilterFreq, 0.6f}, {kFilterRes, c.first}, {kFilterRes, c.then}}, in);
    Stereo direct = renderSettled({{kFilterFreq, 0.6f}, {kFilterRes, c.then}}, in);
    EXPECT_EQ(stepped.left, direct.left);
    EXPECT_EQ(stepped.right, direct.right);
}

// The first three pairs are those where the second value times 10.5 equals the
// filter's stored scaled resonance of the first.
INSTANTIATE_TEST_SUITE_P(Pairs, ResonanceChange,
                         ::testing::Values(ResonanceStep{0.5f, 0.2f}, ResonanceStep{1.0f, 0.4f},
                                           ResonanceStep{0.75f, 0.3f}, ResonanceStep{0.3f, 0.9f},
                                           ResonanceStep{0.0f, 0.6f}, ResonanceStep{0.6f, 0.0f}),
                         [](const auto& info) {
                             return "from_" + std::to_string(int(info.param.first * 100)) + "_to_" +
                                    std::to_string(int(info.param.then * 100));
                         });

TEST(SignalPath, ModeChangeTakesEffectAtTheNextCall)
{
    auto changed = started(), twin = started();
    for (VstPlugin* p : {changed.get(), twin.get()}) {
        applySettings(*p, {{kHiType, kEngineValue[2]}, {kHiKnob1, 1.0f}, {kLoType, kEngineValue[4]}});
        snap(*p);
    }
    auto in = noise(0.3f, 512, 9u);
    render(*changed, in);
    render(*twin, in);
    changed->setParameter(kMode, 1.0f);
    Stereo a = render(*changed, in), b = render(*twin, in);
    EXPECT_NE(a.left[0], b.left[0]);
}

// The output's DC filter, y[n] = (x[n] - x[n-1]) + R y[n-1], undone as far as
// the first difference: y[n] - R y[n-1] = x[n] - x[n-1]. Element 0 has no
// predecessor and stays 0.
std::vector<double> outputStepsBeforeDcFilter(const std::vector<float>& y, double rate = 44100.0)
{
    const double r = 1.0 - 2.0 * 3.141592653589793 * 3.0 / rate;
    std::vector<double> steps(y.size(), 0.0);
    for (size_t n = 1; n < y.size(); ++n)
        steps[n] = double(y[n]) - r * double(y[n - 1]);
    return steps;
}

TEST(SignalPath, OutputLevelGlidesWithItsTimeConstant)
{
    auto changed = started(), twin = started();
    snap(*changed);
    snap(*twin);
    // The same tone into both: before the output level the two are identical,
    // so within a control period the output steps differ by the two gains.
    const int steps = 60;
    auto tone = sine(1000.0, 0.02f, 8192 + 32 * steps);
    render(*changed, std::vector<float>(tone.begin(), tone.begin() + 8192));
    render(*twin, std::vector<float>(tone.begin(), tone.begin() + 8192));
    changed->setParameter(kOutput, 1.0f);
    std::vector<float> in(tone.begin() + 8192, tone.end());
    const std::vector<double> a = outputStepsBeforeDcFilter(render(*changed, in).left);
    const std::vector<double> b = outputStepsBeforeDcFilter(render(*twin, in).left);

    std::vector<double> ratio(steps);
    for (int k = 0; k < steps; ++k) {
        // One gain per control period: the period's steps, all but the first,
        // which spans the gain change, in proportion.
        double ab = 0.0, bb = 0.0, largest = 0.0;
        for (int i = 1; i < 32; ++i) {
            ab += a[32 * k + i] * b[32 * k + i];
            bb += b[32 * k + i] * b[32 * k + i];
            largest = std::max(largest, std::fabs(b[32 * k + i]));
        }
        ratio[k] = ab / bb;
        for (int i = 1; i < 32; ++i)
            ASSERT_NEAR(a[32 * k + i], ratio[k] * b[32 * k + i], 1e-5 * ratio[k] * largest) << k << " " << i;
    }
    // Each step closes the same fraction of the remaining gap: exp(-32 / (0.01 s x 44100)).
    const double coefficient = std::exp(-32.0 / (0.01 * 44100.0));
    for (int k = 1; k + 1 < 20; ++k)
        EXPECT_NEAR((ratio[k + 1] - ratio[k]) / (ratio[k] - ratio[k - 1]), coefficient, 2e-3) << k;
    EXPECT_GT(ratio[0], 1.0);
    EXPECT_LT(ratio[0], ratio[steps - 1]);
}

// ------------------------------------------------------------------ output DC filter

namespace {

// What entered the output's DC filter, rebuilt from its output by the direct
// computation x[n] = y[n] - R y[n-1] + x[n-1], starting from a cleared filter.
std::vector<double> dcFilterInput(const std::vector<float>& y, double rate)
{
    const double r = 1.0 - 2.0 * 3.141592653589793 * 3.0 / rate;
    std::vector<double> x(y.size());
    double previousX = 0.0, previousY = 0.0;
    for (size_t n = 0; n < y.size(); ++n) {
        x[n] = double(y[n]) - r * previousY + previousX;
        previousX = x[n];
        previousY = y[n];
    }
    return x;
}

}  // namespace

// Digital silence must stay silence: engines that map 0 to an offset (Fuzz)
// leave no DC at the output once the DC filter has settled.
TEST(OutputDcFilter, SilenceThroughEveryFactoryProgramHasNoDcAfterASecond)
{
    for (VstInt32 program = 0; program < 64; ++program) {
        auto plugin = started();
        plugin->setProgram(program);
        snap(*plugin);
        const Stereo out = render(*plugin, constant(0.0f, 44100 + 8820));
        for (const std::vector<float>* channel : {&out.left, &out.right}) {
            double sum = 0.0;
            for (size_t i = 44100; i < channel->size(); ++i)
                sum += (*channel)[i];
            const double dc = std::fabs(sum / double(channel->size() - 44100));
            EXPECT_LT(dc, 1e-4) << plugin->programNameIndexed(program) << ": " << dB(dc) << " dBFS";
        }
    }
}

// The filter runs at the instance's rate, and suspend clears it: rebuilt with
// that rate's coefficient from a cleared state, the filter's input is the
// steady level of a constant input, both from the start and after a suspend.
// With a stale coefficient the rebuilt level drifts; without the clear the
// level rebuilt after the suspend would be near 0.
class DcFilterRate : public ::testing::TestWithParam<float> {};

TEST_P(DcFilterRate, StepsAsTheDirectComputationFromStartAndAfterSuspend)
{
    const float rate = GetParam();
    auto plugin = started(rate);
    snap(*plugin);
    const int frames = static_cast<int>(rate);
    const std::vector<double> before = dcFilterInput(render(*plugin, constant(0.05f, frames)).left, rate);
    const double level = before[frames / 10];
    ASSERT_GT(level, 0.01);
    for (int n = frames / 10; n < frames; n += 97)
        ASSERT_NEAR(before[n], level, 1e-5 * level) << n;

    // Settled: the constant's DC is gone from the output.
    const Stereo settled = render(*plugin, constant(0.05f, frames));
    EXPECT_LT(peak(settled.left, frames / 2), 1e-4f);

    plugin->suspend();
    plugin->resume();
    const std::vector<double> after = dcFilterInput(render(*plugin, constant(0.05f, frames)).left, rate);
    for (int n = frames / 10; n < frames; n += 97)
        ASSERT_NEAR(after[n], level, 1e-5 * level) << n;
}

INSTANTIATE_TEST_SUITE_P(Rates, DcFilterRate, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// ------------------------------------------------------------------ sample rate

namespace {

// Gain of the path for a sine of `hz`, in the second half of a second, after
// the host has set the given rates in turn (the last one is the running rate).
double sineGain(const std::vector<Setting>& settings, double hz, std::vector<float> rates)
{
    const float rate = rates.back();
    auto plugin = started(rates.front());
    for (float r : rates)
        plugin->setSampleRate(r);
    applySettings(*plugin, settings);
    snap(*plugin);
    const int frames = static_cast<int>(rate);
    auto in = sine(hz, 0.05f, frames, rate);
    Stereo out = render(*plugin, in);
    return rms(out.left, frames / 2) / rms(in, frames / 2);
}

double sineGain(const std::vector<Setting>& settings, double hz, float rate)
{
    return sineGain(settings, hz, std::vector<float>{rate});
}

}  // namespace

TEST(SampleRate, CrossoverKeepsItsFrequencyInHz)
{
    // At the crossover frequency the bands above it carry half the amplitude.
    const double hz = 316.2278;  // Lo X-over at host value 0.5
    const std::vector<std::vector<float>> rateChanges = {
        {44100.0f}, {48000.0f}, {96000.0f}, {48000.0f, 44100.0f}, {96000.0f, 48000.0f}, {44100.0f, 48000.0f, 44100.0f}};
    for (const auto& rates : rateChanges) {
        double all = sineGain({}, hz, rates);
        double withoutLo = sineGain({{kLoActive, 0.0f}}, hz, rates);
        EXPECT_NEAR(withoutLo / all, 0.5, 0.02) << "rates set: " << ::testing::PrintToString(rates);
    }
    // What an instance that kept its 44100 Hz settings at 48000 Hz would give.
    double all = sineGain({}, hz * 44100.0 / 48000.0, 44100.0f);
    double withoutLo = sineGain({{kLoActive, 0.0f}}, hz * 44100.0 / 48000.0, 44100.0f);
    EXPECT_GT(std::fabs(withoutLo / all - 0.5), 0.05);
}

TEST(SampleRate, FilterKeepsItsCutoffInHz)
{
    const std::vector<Setting> cutoff = {{kFilterFreq, 0.5f}};
    const double hz = 1500.0;
    double at44 = sineGain(cutoff, hz, 44100.0f);
    double at48 = sineGain(cutoff, hz, 48000.0f);
    double backAt44 = sineGain(cutoff, hz, std::vector<float>{48000.0f, 44100.0f});
    double untuned = sineGain(cutoff, hz * 44100.0 / 48000.0, 44100.0f);
    EXPECT_NEAR(dB(at48 / at44), 0.0, 0.5);
    EXPECT_NEAR(dB(backAt44 / at44), 0.0, 0.01);
    EXPECT_GT(std::fabs(dB(untuned / at44)), 1.5);
}

TEST(SampleRate, SameRateAgainChangesNothing)
{
    auto in = noise(0.3f, 2048, 11u);
    auto a = started(48000.0f), b = started(48000.0f);
    render(*a, in);
    render(*b, in);
    a->setSampleRate(48000.0f);
    Stereo x = render(*a, in), y = render(*b, in);
    EXPECT_EQ(x.left, y.left);
    EXPECT_EQ(x.right, y.right);
}

TEST(SampleRate, RatesThatAreNotPositiveAndFiniteLeaveTheEffectAsItWas)
{
    auto in = noise(0.3f, 2048, 12u);
    auto a = started(48000.0f), b = started(48000.0f);
    render(*a, in);
    render(*b, in);
    for (float bad : {0.0f, -0.0f, -48000.0f, kNaN, std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        a->setSampleRate(bad);
    Stereo x = render(*a, in), y = render(*b, in);
    EXPECT_EQ(x.left, y.left);
    EXPECT_EQ(x.right, y.right);

    // A bad rate before the first good one leaves the 44100 Hz defaults.
    auto c = loadTressmor(), d = loadTressmor();
    c->dispatch(effOpen);
    c->setSampleRate(kNaN);
    c->setSampleRate(0.0f);
    c->resume();
    d->start(44100.0f);
    snap(*c);
    snap(*d);
    x = render(*c, in);
    y = render(*d, in);
    EXPECT_EQ(x.left, y.left);
}

TEST(SampleRate, InstanceMadeAfterAnotherMovedTheSharedRateRunsAtItsOwn)
{
    // The first instance moves the process-wide rate to 48000 Hz; the second,
    // made afterwards at 44100 Hz, must not inherit it: its RingMod keeps pitch.
    auto first = started(48000.0f);
    ASSERT_NE(first, nullptr);
    const std::vector<Setting> ring = {
        {kLoKnob1, 1.0f}, {kLoKnob2, 0.5f}, {kLoKnob3, 0.0f}, {kLoType, kEngineValue[7]}};
    auto knobBefore = loadTressmor();
    knobBefore->dispatch(effOpen);
    applySettings(*knobBefore, ring);
    knobBefore->setSampleRate(44100.0f);
    knobBefore->resume();
    snap(*knobBefore);
    Stereo out = render(*knobBefore, constant(0.05f, 44100));
    EXPECT_NEAR(frequencyOf(out.left, 44100.0, 11025), 440.0, 1.0);
}

// ------------------------------------------------------------------ suspend

TEST(Suspend, SnapsEverySmootherToItsTarget)
{
    auto in = noise(0.3f, 1024, 13u);
    // Without a suspend the first block glides up from silence.
    auto gliding = started();
    Stereo fromSilence = render(*gliding, in);
    // Suspended at once, or settled over a second of silence first: the same.
    auto snapped = started();
    snap(*snapped);
    Stereo direct = render(*snapped, in);
    auto settled = started();
    render(*settled, constant(0.0f, 44100));
    snap(*settled);
    Stereo afterSilence = render(*settled, in);

    EXPECT_LT(rms(fromSilence.left, 0, 32), 0.1 * rms(direct.left, 0, 32));
    // The first control step runs on the very first sample, so the glide has begun there.
    EXPECT_NE(fromSilence.left[0], 0.0f);
    EXPECT_LT(maxDifference(direct.left, afterSilence.left), kOffsetTolerance);
    EXPECT_LT(maxDifference(direct.right, afterSilence.right), kOffsetTolerance);
}

TEST(Suspend, ChangedSettingsApplyWithoutAGlide)
{
    const std::vector<Setting> changes = {{kOutput, 0.3f},  {kInput, 0.8f},      {kHiGain, 0.4f},
                                          {kLoXover, 0.8f}, {kFilterFreq, 0.7f}, {kCompressor, 0.6f}};
    auto in = noise(0.3f, 2048, 14u);
    // Changed while running, then suspended ...
    auto running = started();
    snap(*running);
    render(*running, in);
    applySettings(*running, changes);
    snap(*running);
    Stereo a = render(*running, in);
    // ... sounds like an instance that had these settings all along, once the
    // crossovers (which suspend leaves alone) have forgotten the earlier signal.
    Stereo b = renderSettled(changes, in);
    auto tail = [](const std::vector<float>& x) { return std::vector<float>(x.begin() + 1024, x.end()); };
    EXPECT_LT(maxDifference(tail(a.left), tail(b.left)), 1e-4f);
    EXPECT_LT(maxDifference(tail(a.right), tail(b.right)), 1e-4f);
}

// ------------------------------------------------------------------ programs

using Programs = PluginTest;

TEST_F(Programs, FactoryNamesAsReported)
{
    EXPECT_EQ(plugin->programName(), "Multi Init");
    EXPECT_EQ(plugin->programNameIndexed(0), "Multi Init");
    EXPECT_EQ(plugin->programNameIndexed(63), "Tiny 5");
    const struct {
        VstInt32 index;
        const char* name;
    } spaced[] = {{4, "Vastrel Foundry "},     {8, "Knocker "},
                  {16, "Smooth Distorter "},   {17, "Smooth Gater "},
                  {25, "Series - Acid Base "}, {33, "Series - Mr. Crunchy "}};
    for (const auto& s : spaced) {
        EXPECT_EQ(plugin->programNameIndexed(s.index), s.name);
        plugin->setProgram(s.index);
        EXPECT_EQ(plugin->programName(), s.name);
    }
    char text[64] = "untouched";
    EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, 64, -1, text), 0);

    // The one factory name longer than the host's field is reported cut, never overflowing.
    const std::string longest = "Series - Electric Company";
    std::string reported = plugin->programNameIndexed(28);
    EXPECT_LE(reported.size(), 24u);
    EXPECT_EQ(longest.compare(0, reported.size(), reported), 0) << reported;
}

TEST_F(Programs, InitIsNumberedOnlyForTheCurrentProgramName)
{
    char init[] = "init";
    const struct {
        VstInt32 program;
        const char* shown;
    } cases[] = {{4, "init 5"}, {0, "init 1"}, {63, "init 64"}};
    for (const auto& c : cases) {
        plugin->setProgram(c.program);
        plugin->dispatch(effSetProgramName, 0, 0, init);
        EXPECT_EQ(plugin->programName(), c.shown);
        EXPECT_EQ(plugin->programNameIndexed(c.program), "init");
    }
    for (const char* plain : {"Init", "init ", " init", "init2"}) {
        std::string name = plain;
        plugin->setProgram(5);
        plugin->dispatch(effSetProgramName, 0, 0, name.data());
        EXPECT_EQ(plugin->programName(), plain);
    }
}

TEST_F(Programs, LongNamesAreCutWithoutTouchingTheNextProgram)
{
    std::string longName(200, 'x');
    plugin->setProgram(5);
    plugin->dispatch(effSetProgramName, 0, 0, longName.data());
    std::string reported = plugin->programName();
    EXPECT_GE(reported.size(), 24u);
    EXPECT_LE(reported.size(), 25u);
    EXPECT_EQ(reported, std::string(reported.size(), 'x'));
    EXPECT_EQ(plugin->programNameIndexed(6), "Fuzzy Bits");
    EXPECT_EQ(plugin->programNameIndexed(4), "Vastrel Foundry ");
}

TEST_F(Programs, EditsAreKeptAcrossProgramSwitches)
{
    auto fresh = started();
    fresh->setProgram(10);
    std::vector<float> bank10(26);
    for (VstInt32 i = 0; i < 26; ++i)
        bank10[i] = fresh->getParameter(i);

    plugin->setProgram(3);
    const std::vector<Setting> edits = {
        {kFilterFreq, 0.3f}, {kMidType, kEngineValue[5]}, {kOutput, 0.61f}, {kLoKnob2, 0.77f}};
    applySettings(*plugin, edits);
    std::vector<float> edited(26);
    for (VstInt32 i = 0; i < 26; ++i)
        edited[i] = plugin->getParameter(i);

    plugin->setProgram(10);
    for (VstInt32 i = 0; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), bank10[i]) << "program 10, parameter " << i;
    plugin->setProgram(3);
    for (VstInt32 i = 0; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), edited[i]) << "program 3, parameter " << i;
    EXPECT_EQ(plugin->parameterDisplay(kMidType), "Warp");
}

TEST_F(Programs, HostRestoringABankWritesEveryProgram)
{
    for (VstInt32 p = 0; p < 64; ++p) {
        plugin->setProgram(p);
        for (VstInt32 i = 0; i < 26; ++i)
            plugin->setParameter(i, float((p * 26 + i) % 97) / 96.0f);
    }
    for (VstInt32 p = 63; p >= 0; --p) {
        plugin->setProgram(p);
        EXPECT_EQ(plugin->program(), p);
        for (VstInt32 i = 0; i < 26; ++i)
            ASSERT_EQ(plugin->getParameter(i), float((p * 26 + i) % 97) / 96.0f) << p << " " << i;
    }
}

TEST_F(Programs, SeriesInitDiffersFromMultiInitOnlyInMode)
{
    std::vector<float> multi(26);
    for (VstInt32 i = 0; i < 26; ++i)
        multi[i] = plugin->getParameter(i);
    plugin->setProgram(24);
    EXPECT_EQ(plugin->programName(), "Series Init");
    EXPECT_EQ(plugin->parameterDisplay(kMode), "Series");
    EXPECT_EQ(plugin->getParameter(kMode), 1.0f);
    for (VstInt32 i = 0; i < 26; ++i)
        if (i != kMode) {
            EXPECT_EQ(plugin->getParameter(i), multi[i]) << i;
        }

    // With every band on Thru the two modes sound the same.
    auto in = noise(0.3f, 4096, 15u);
    snap(*plugin);
    Stereo series = render(*plugin, in);
    auto other = started();
    snap(*other);
    Stereo multiOut = render(*other, in);
    EXPECT_EQ(series.left, multiOut.left);
}
