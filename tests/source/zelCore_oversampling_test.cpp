// The Oversampling choice through the core, as an edition drives it: the
// latency it reports and tells the host, the state record that carries it,
// what it does to the sound (aligned with the 1x sound where the engines are
// linear, far fewer aliases where they distort), switching while playing, and
// the audio thread with the choice moving every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "alias_measure.h"
#include "band_limited_noise.h"
#include "realtime_counting.h"
#include "zelCore.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kOversampling = TressmorCore::kOversamplingParameter;
constexpr int kMode = 8;
constexpr int kFilterFrequency = 21;
constexpr int kFilterResonance = 22;
constexpr int kEngineTypes[] = {12, 16, 20};  // Hi, Mid, Lo
constexpr int kFirstKnobs[] = {9, 13, 17};
constexpr float kDistortType = 0.428571f;  // Engine Type "Distort", as the programs store it

struct FactorCase {
    int factor;
    float value;  // the choice's host value
    uint32_t latency;
};
constexpr FactorCase kFactors[] = {{2, 1.0f / 3.0f, 29}, {4, 2.0f / 3.0f, 36}, {8, 1.0f, 38}};

class CountingHost : public coreHost {
public:
    void latencyChanged() override { latencyChanges.fetch_add(1, std::memory_order_relaxed); }
    void valuesChanged() override { valueChanges.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> latencyChanges{0};
    std::atomic<int> valueChanges{0};
};

int programNamed(TressmorCore& core, const char* name)
{
    char text[64];
    for (int p = 0; p < core.programCount(); ++p)
        if (core.programName(p, text, sizeof text) && std::strcmp(text, name) == 0)
            return p;
    ADD_FAILURE() << "no program " << name;
    return 0;
}

// One core at 44.1 kHz, stereo, fed the same signal on both channels.
class CoreRig {
public:
    explicit CoreRig(const char* program, float oversampling = 0.0f, coreHost* host = nullptr) : core(host)
    {
        core.setSampleRate(kRate);
        core.setMaxBlockSize(512);
        core.selectProgram(programNamed(core, program));
        core.setParameterValue(kOversampling, oversampling);
    }
    // Every band on one engine with its first knob at a value.
    void allBands(float type, float knob)
    {
        for (int b = 0; b < 3; ++b) {
            core.setParameterValue(kEngineTypes[b], type);
            core.setParameterValue(kFirstKnobs[b], knob);
        }
    }
    // The left output, in blocks; changes[k] applies at frame changeAt[k] of the whole signal.
    std::vector<float> render(const std::vector<float>& input, uint32_t block = 256,
                              const std::vector<coreParameterChange>& changes = {})
    {
        core.reset();
        std::vector<float> left(input.size()), right(input.size());
        size_t next = 0;
        for (size_t start = 0; start < input.size(); start += block) {
            const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(block, input.size() - start));
            const float* ins[2] = {input.data() + start, input.data() + start};
            float* outs[2] = {left.data() + start, right.data() + start};
            std::vector<coreParameterChange> inBlock;
            for (; next < changes.size() && changes[next].offset < start + frames; ++next)
                inBlock.push_back(
                    {static_cast<uint32_t>(changes[next].offset - start), changes[next].index, changes[next].value});
            coreProcessBlock b;
            b.inputs = ins;
            b.inputCount = 2;
            b.outputs = outs;
            b.outputCount = 2;
            b.frames = frames;
            b.changes = inBlock.data();
            b.changeCount = static_cast<uint32_t>(inBlock.size());
            core.process(b);
        }
        return left;
    }
    TressmorCore core;
};

std::vector<float> sine(double hz, double level, size_t frames)
{
    std::vector<float> x(frames);
    for (size_t n = 0; n < frames; ++n)
        x[n] = static_cast<float>(level * std::sin(2.0 * kPi * hz * static_cast<double>(n) / kRate));
    return x;
}

// The power of a - b delayed by lag, relative to a's, in dB, over [from, end).
double differenceDb(const std::vector<float>& delayed, const std::vector<float>& reference, size_t lag, size_t from)
{
    double error = 0.0, power = 0.0;
    for (size_t n = from; n < delayed.size(); ++n) {
        const double d = delayed[n] - reference[n - lag];
        error += d * d;
        power += static_cast<double>(reference[n - lag]) * reference[n - lag];
    }
    return 10.0 * std::log10(error / power);
}

// ---------------------------------------------------------------- latency and state

TEST(TressmorCoreOversampling, ReportsTheLatencyOfEachChoiceAndTellsTheHostOfChanges)
{
    CountingHost host;
    TressmorCore core(&host);
    EXPECT_EQ(core.latencySamples(), 0u);
    int told = 0;
    for (const FactorCase& c : kFactors) {
        core.setParameterValue(kOversampling, c.value);
        EXPECT_EQ(core.latencySamples(), c.latency) << c.factor << "x";
        EXPECT_EQ(host.latencyChanges.load(), ++told) << c.factor << "x";
        core.setParameterValue(kOversampling, c.value);  // the same choice again
        EXPECT_EQ(host.latencyChanges.load(), told) << c.factor << "x";
    }
    core.setParameterValue(kOversampling, 0.0f);
    EXPECT_EQ(core.latencySamples(), 0u);
    EXPECT_EQ(host.latencyChanges.load(), told + 1);
}

TEST(TressmorCoreOversampling, StateRecordsCarryTheChoiceAndVersionOneRecordsLoadAtOneX)
{
    CountingHost host;
    TressmorCore saved(&host);
    saved.selectProgram(20);
    saved.setParameterValue(3, 0.25f);
    saved.setParameterValue(kOversampling, 2.0f / 3.0f);
    std::vector<uint8_t> record(saved.saveState(nullptr, 0));
    ASSERT_EQ(saved.saveState(record.data(), record.size()), record.size());
    EXPECT_EQ(record[4], 2);                                  // version
    EXPECT_EQ(record[8], TressmorCore::kCoreParameterCount);  // values

    TressmorCore loaded(&host);
    ASSERT_TRUE(loaded.loadState(record.data(), record.size()));
    EXPECT_EQ(loaded.parameterValue(kOversampling), 2.0f / 3.0f);
    EXPECT_EQ(loaded.latencySamples(), 36u);
    EXPECT_EQ(loaded.parameterValue(3), 0.25f);
    EXPECT_EQ(loaded.currentProgram(), 20);

    // The same state as version 1 wrote it: 26 values, no Oversampling.
    const size_t oversamplingAt = TressmorCore::kStateHeaderSize + 4 * kZelParameterCount;
    std::vector<uint8_t> older(record.begin(), record.begin() + static_cast<long>(oversamplingAt));
    older.insert(older.end(), record.begin() + static_cast<long>(oversamplingAt) + 4, record.end());
    older[4] = 1;
    older[8] = kZelParameterCount;
    ASSERT_TRUE(loaded.loadState(older.data(), older.size()));
    EXPECT_EQ(loaded.parameterValue(kOversampling), 0.0f);
    EXPECT_EQ(loaded.latencySamples(), 0u);
    EXPECT_EQ(loaded.parameterValue(3), 0.25f);

    // Refused, and nothing changed: a count that is not the version's, an
    // Oversampling value outside 0..1, a later version.
    loaded.setParameterValue(kOversampling, 1.0f);
    std::vector<uint8_t> wrongCount(record);
    wrongCount[8] = kZelParameterCount;
    std::vector<uint8_t> wildValue(record);
    const float wild = 1.5f;
    std::memcpy(wildValue.data() + oversamplingAt, &wild, 4);
    std::vector<uint8_t> later(record);
    later[4] = 3;
    for (const std::vector<uint8_t>* bad : {&wrongCount, &wildValue, &later, &older}) {
        std::vector<uint8_t> bytes(*bad);
        if (bad == &older)
            bytes.pop_back();  // a version 1 record cut short
        EXPECT_FALSE(loaded.loadState(bytes.data(), bytes.size()));
        EXPECT_EQ(loaded.parameterValue(kOversampling), 1.0f);
    }
}

// The editor reaches the choice through the effect's controller, which the
// core gives the parameters beyond the 26.
TEST(TressmorCoreOversampling, TheEditorsControllerHasTheChoiceItsTextsAndItsLatency)
{
    CountingHost host;
    TressmorCore core(&host);
    coreEditController& controller = core.editController();
    EXPECT_TRUE(controller.hasOversampling());
    controller.beginGesture(kOversampling);
    controller.setGestureValue(kOversampling, 2.0f / 3.0f);
    controller.endGesture(kOversampling);
    EXPECT_EQ(core.parameterValue(kOversampling), 2.0f / 3.0f);
    EXPECT_EQ(controller.parameterValue(kOversampling), 2.0f / 3.0f);
    EXPECT_EQ(controller.latencySamples(), 36u);
    EXPECT_EQ(host.latencyChanges.load(), 1);
    char name[64] = {}, value[64] = {};
    controller.parameterName(kOversampling, name, sizeof name);
    controller.valueText(kOversampling, value, sizeof value);
    EXPECT_STREQ(name, "Oversampling");
    EXPECT_STREQ(value, "4x");
    // The 26 still come from the effect.
    controller.parameterName(0, name, sizeof name);
    EXPECT_STREQ(name, "Hi X-over Freq");
}

// ---------------------------------------------------------------- the sound

struct LinearCase {
    const char* name;
    const char* program;
    bool distortAtZero;  // every band on Distort with AMT 0: linear, but oversampled
    // The resonant low-pass moved from the program's wide-open setting (host
    // values; negative keeps the program's), with a level low enough that
    // its clamp never acts: it must keep its 1x response at every factor.
    float filterFrequency = -1.0f, filterResonance = -1.0f;
    float level = 0.25f;

    void apply(CoreRig& rig) const
    {
        if (distortAtZero)
            rig.allBands(kDistortType, 0.0f);
        if (filterFrequency >= 0.0f)
            rig.core.setParameterValue(kFilterFrequency, filterFrequency);
        if (filterResonance >= 0.0f)
            rig.core.setParameterValue(kFilterResonance, filterResonance);
    }
};
const LinearCase kLinearCases[] = {
    {"Thru, Multi", "Multi Init", false},
    {"Thru, Series", "Series Init", false},
    {"Distort AMT 0, Multi", "Multi Init", true},
    {"Distort AMT 0, Series", "Series Init", true},
    {"Thru, resonant low-pass at 1.7 kHz, Multi", "Multi Init", false, 0.6f, 0.5f, 0.02f},
    {"Distort AMT 0, low-pass at 5 kHz, Series", "Series Init", true, 0.78f, 0.2f, 0.05f},
};

// Where the engines are linear the N x output is the 1x output delayed by the
// reported latency: within -60 dB for noise below 18 kHz.
TEST(TressmorCoreOversamplingSound, LinearEnginesGiveTheOneXSoundDelayedByTheLatency)
{
    for (const LinearCase& c : kLinearCases) {
        const std::vector<float> noise = testsupport::bandLimitedNoise(22050, 17300.0, kRate, c.level, 5u);
        CoreRig plain(c.program);
        c.apply(plain);
        const std::vector<float> reference = plain.render(noise);
        for (const FactorCase& f : kFactors) {
            CoreRig rig(c.program, f.value);
            c.apply(rig);
            ASSERT_EQ(rig.core.latencySamples(), f.latency);
            const std::vector<float> out = rig.render(noise, 100);
            EXPECT_LT(differenceDb(out, reference, f.latency, 4410), -60.0) << c.name << ", " << f.factor << "x";
        }
    }
}

// An impulse: the oversampled output lines up with the 1x one exactly at the
// reported latency, one sample either way is clearly worse.
TEST(TressmorCoreOversamplingSound, AnImpulseArrivesExactlyTheLatencyLater)
{
    for (const LinearCase& c : kLinearCases) {
        std::vector<float> impulse(2048, 0.0f);
        impulse[1000] = 2.0f * c.level;
        CoreRig plain(c.program);
        c.apply(plain);
        const std::vector<float> reference = plain.render(impulse);
        for (const FactorCase& f : kFactors) {
            CoreRig rig(c.program, f.value);
            c.apply(rig);
            const std::vector<float> out = rig.render(impulse, 64);
            double best = 1e30;
            size_t bestLag = 0;
            for (size_t lag = 0; lag < 64; ++lag) {
                const double db = differenceDb(out, reference, lag, 900);
                if (db < best) {
                    best = db;
                    bestLag = lag;
                }
            }
            EXPECT_EQ(bestLag, f.latency) << c.name << ", " << f.factor << "x";
            EXPECT_LT(best, -20.0) << c.name << ", " << f.factor << "x";
        }
    }
}

// The aliases of a 5 kHz sine at -6 dBFS (power of everything but its
// harmonics relative to the harmonics, as the oversampling benchmark measures
// them), through hard clipping on every band into limits low enough that
// nothing after the engines is driven out of its linear range (the resonant
// low-pass doubles its input and clamps it at 0.99; the compressor limits at
// 0 dBFS): what is left is what the engines fold.
TEST(TressmorCoreOversamplingSound, OversampledEnginesFoldFarLessOfAFiveKilohertzSine)
{
    struct ClipSetting {
        const char* name;
        float gain, limit;   // the Clip knobs: GAIN, and LO and HI alike
        double limitsDb[4];  // at 1x (at least), 2x, 4x, 8x (at most)
    };
    const ClipSetting settings[] = {
        {"Clip x3.7 into +-0.1", 0.3f, 0.1f, {-20.0, -27.0, -46.0, -54.0}},
        {"Clip x10 into +-0.2", 1.0f, 0.2f, {-20.0, -25.0, -36.0, -49.0}},
    };
    const size_t settle = 22050;
    const std::vector<float> tone = sine(5000.0, 0.5, settle + 44100);
    const float choices[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (const ClipSetting& c : settings) {
        for (int k = 0; k < 4; ++k) {
            CoreRig rig("Multi Init", choices[k]);
            rig.allBands(0.571429f, c.gain);  // Engine Type "Clip"
            for (int knob : kFirstKnobs) {
                rig.core.setParameterValue(knob + 1, c.limit);
                rig.core.setParameterValue(knob + 2, c.limit);
            }
            const double db = testsupport::aliasDb(rig.render(tone, 512), settle, kRate, 5000.0);
            if (k == 0)
                EXPECT_GT(db, c.limitsDb[0]) << c.name << " at 1x";
            else
                EXPECT_LT(db, c.limitsDb[k]) << c.name << " at " << (1 << k) << "x";
        }
    }
}

// The two programs that alias most at 1x fold through every nonlinear stage:
// their engines, the resonant low-pass's clamp (in its feedback loop) and the
// compressor's gain. Oversampled, they reach what the whole chain gives
// oversampled offline (tressmor-render --oversample).
TEST(TressmorCoreOversamplingSound, TheProgramsThatAliasMostReachTheWholeChainFigures)
{
    struct ProgramCase {
        const char* program;
        double atOneAtLeast;
        double limitsDb[3];  // at most, at 2x, 4x, 8x
    };
    const ProgramCase cases[] = {
        {"Superfuzz Bigmuff", -7.0, {-12.2, -15.1, -22.1}},
        {"Warp Factor", -16.0, {-24.3, -41.2, -47.8}},
    };
    const size_t settle = 22050;
    const std::vector<float> tone = sine(5000.0, 0.5, settle + 44100);
    for (const ProgramCase& c : cases) {
        CoreRig plain(c.program);
        EXPECT_GT(testsupport::aliasDb(plain.render(tone, 512), settle, kRate, 5000.0), c.atOneAtLeast) << c.program;
        for (int k = 0; k < 3; ++k) {
            CoreRig rig(c.program, kFactors[k].value);
            const double db = testsupport::aliasDb(rig.render(tone, 512), settle, kRate, 5000.0);
            EXPECT_LE(db, c.limitsDb[k]) << c.program << " at " << kFactors[k].factor << "x";
        }
    }
}

// A NaN or an infinity in the input reaches every phase of the oversampled
// low-pass and compressor (and the engines' and cascades' state); within a
// few control steps of finite input the output is finite again and plays
// the program's sound, as at 1x.
TEST(TressmorCoreOversamplingSound, NonFiniteInputPassesAndTheSoundComesBack)
{
    const std::vector<float> tone = sine(1000.0, 0.5, 8192);
    std::vector<float> poisoned = tone;
    poisoned[1000] = NAN;
    poisoned[1001] = INFINITY;
    poisoned[1002] = -INFINITY;
    for (const char* program : {"Superfuzz Bigmuff", "Warp Factor", "Series Init"}) {
        for (const FactorCase& f : kFactors) {
            CoreRig clean(program, f.value), rig(program, f.value);
            const std::vector<float> reference = clean.render(tone);
            const std::vector<float> out = rig.render(poisoned);
            size_t lastNonFinite = 0;
            for (size_t n = 0; n < out.size(); ++n)
                if (!std::isfinite(out[n]))
                    lastNonFinite = n;
            EXPECT_LT(lastNonFinite, 1500u) << program << " at " << f.factor << "x";
            double peak = 0.0, referencePeak = 0.0;
            for (size_t n = 6000; n < out.size(); ++n) {
                peak = std::max(peak, std::fabs(static_cast<double>(out[n])));
                referencePeak = std::max(referencePeak, std::fabs(static_cast<double>(reference[n])));
            }
            EXPECT_NEAR(peak, referencePeak, 0.05 * referencePeak) << program << " at " << f.factor << "x";
        }
    }
}

// ---------------------------------------------------------------- switching

// The largest sample of the output through an eighth-order Butterworth
// high-pass at 10 kHz (four biquads, in double): a 1 kHz sine, even faded in
// and out over a few milliseconds, leaves nearly nothing, while a step (a
// jump in time or level) leaves about its own height.
double stepDbfs(const std::vector<float>& x, size_t from)
{
    const double w = std::tan(kPi * 10000.0 / kRate);
    std::vector<double> y(x.begin(), x.end());
    for (int section = 0; section < 4; ++section) {
        const double q = 1.0 / (2.0 * std::sin(kPi * (2 * section + 1) / 16.0));
        const double norm = 1.0 / (1.0 + w / q + w * w);
        const double b0 = norm, b1 = -2.0 * norm, b2 = norm;
        const double a1 = 2.0 * (w * w - 1.0) * norm, a2 = (1.0 - w / q + w * w) * norm;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    double peak = 0.0;
    for (size_t n = from; n < y.size(); ++n)
        peak = std::max(peak, std::fabs(y[n]));
    return 20.0 * std::log10(peak + 1e-30);
}

TEST(TressmorCoreOversamplingSwitch, TheDetectorSeesAJumpOfTheLatency)
{
    // The fixture: a 1 kHz sine that jumps 29 samples late, as an unfaded
    // switch to 2x would have it.
    std::vector<float> jumped = sine(1000.0, 0.5, 8820);
    const std::vector<float> late = sine(1000.0, 0.5, 8820);
    for (size_t n = 4410; n < jumped.size(); ++n)
        jumped[n] = late[n - 29];
    EXPECT_GT(stepDbfs(jumped, 2000), -20.0);
    EXPECT_LT(stepDbfs(sine(1000.0, 0.5, 8820), 2000), -100.0);
}

// Switching the choice while a 1 kHz sine plays: no step above -60 dBFS, for
// every change of factor, for changes that come faster than a fade, and with
// engines that run oversampled as well as with Thru.
TEST(TressmorCoreOversamplingSwitch, ChangingTheChoiceWhilePlayingDoesNotClick)
{
    const float values[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    std::vector<coreParameterChange> changes;
    uint32_t at = 4410;
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to) {
            if (from == to)
                continue;
            changes.push_back({at, kOversampling, values[from]});
            changes.push_back({at + 2205, kOversampling, values[to]});
            at += 4410 + 37;
        }
    // Changes closer together than a fade: 1x, 8x, 2x and back within 200 samples.
    for (float v : {1.0f, 1.0f / 3.0f, 0.0f}) {
        changes.push_back({at, kOversampling, v});
        at += 70;
    }
    const std::vector<float> tone = sine(1000.0, 0.5, at + 8820);
    for (bool distortAtZero : {false, true}) {
        CoreRig rig("Multi Init");
        if (distortAtZero)
            rig.allBands(kDistortType, 0.0f);
        const std::vector<float> out = rig.render(tone, 256, changes);
        EXPECT_LT(stepDbfs(out, 2205), -60.0) << (distortAtZero ? "Distort AMT 0" : "Thru");
    }
}

// ---------------------------------------------------------------- real time

// The audio thread with the choice changing in every block (at a sample
// inside it), through a distorting program and Multi Init, blocks of one
// frame to the largest, mono and stereo: no allocation, free or wait.
TEST(TressmorCoreOversamplingRealtime, TheChoiceMovingEveryBlockAllocatesAndWaitsForNothing)
{
    CountingHost host;
    const std::vector<float> noise = testsupport::bandLimitedNoise(4096, 17000.0, kRate, 0.5f, 3u);
    std::vector<float> left(512), right(512);
    for (const char* program : {"Multi Init", "Superfuzz Bigmuff", "Warp Factor", "Series Init"}) {
        CoreRig rig(program, 0.0f, &host);
        rig.core.reset();
        for (int channels : {2, 1}) {
            const Counts counts = counted([&] {
                size_t position = 0;
                for (int block = 0; block < 96; ++block) {
                    const uint32_t frames = block % 7 == 0 ? 1u : (block % 5 == 0 ? 512u : 64u + block);
                    if (position + frames > noise.size())
                        position = 0;
                    const float* ins[2] = {noise.data() + position, noise.data() + position};
                    float* outs[2] = {left.data(), right.data()};
                    const coreParameterChange change = {frames / 2, kOversampling,
                                                        static_cast<float>(block % 4) / 3.0f};
                    coreProcessBlock b;
                    b.inputs = ins;
                    b.inputCount = channels;
                    b.outputs = outs;
                    b.outputCount = channels;
                    b.frames = frames;
                    b.changes = &change;
                    b.changeCount = 1;
                    rig.core.process(b);
                    position += frames;
                }
            });
            EXPECT_EQ(counts.allocations, 0) << program << ", " << channels << " channels";
            EXPECT_EQ(counts.frees, 0) << program << ", " << channels << " channels";
            EXPECT_EQ(counts.lockWaits, 0) << program << ", " << channels << " channels";
        }
    }
    EXPECT_GT(host.latencyChanges.load(), 0);
}

}  // namespace
