// Recovery from what a host should never send, through the plug-in module:
// non-finite audio (NonFiniteRecovery), parameter values outside 0..1 and NaN
// (WildHostValues), and sample rates that are zero, negative or not finite
// (BadSampleRates).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hosttests_audio.h"
#include "plugin_fixture.h"
#include "torture_support.h"

namespace {

using namespace hosttests;
using namespace torture;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kRate = 44100;
// One control step is 32 samples; the filters (crossovers, resonant low-pass,
// engines) settle well within a quarter of a second.
constexpr int kSettle = 32 + kRate / 4;
constexpr int kMeasure = kRate / 4;

// A block with NaN, both infinities and a huge value among ordinary samples.
std::vector<float> poisoned(std::vector<float> block)
{
    const float bad[] = {NAN, kInf, -kInf, std::numeric_limits<float>::max(), NAN};
    for (size_t k = 0; k < sizeof bad / sizeof bad[0]; ++k)
        block[(k * 97 + 13) % block.size()] = bad[k];
    return block;
}

}  // namespace

// The block that carries NaN and infinity already comes out finite: NaN leaves
// the final clip as 0, never as NaN, on both channels and in every program.
TEST(NonFiniteRecovery, ABlockWithNaNAndInfinityComesOutFiniteAtOnce)
{
    std::vector<float> tone = sine(220.0, 0.5f, 4096);
    for (VstInt32 program = 0; program < kPrograms; ++program) {
        auto plugin = startedWithProgram(program);
        render(*plugin, tone, 512);
        std::vector<float> bad = poisoned(std::vector<float>(tone.begin(), tone.begin() + 512));
        Stereo out = render(*plugin, bad, 512);
        ASSERT_TRUE(saneOutput(out)) << programLabel(*plugin, program);
        // Also when only one input carries them and the other is clean.
        Stereo mixed = render(*plugin, bad, std::vector<float>(tone.begin(), tone.begin() + 512), 512);
        ASSERT_TRUE(saneOutput(mixed)) << programLabel(*plugin, program);
    }
}

// Once clean input has run for one control step and the filters' settling
// time, a sine comes out at the level a fresh instance of the same program
// gives it: nothing stays stuck at NaN, infinity or silence.
TEST(NonFiniteRecovery, AfterOneControlStepAndSettlingASineIsBackAtTheFreshLevel)
{
    std::vector<float> tone = sine(1000.0, 0.4f, kSettle + kMeasure);
    std::vector<float> warmup = sine(1000.0, 0.4f, 2048);
    std::vector<float> bad = poisoned(std::vector<float>(warmup.begin(), warmup.begin() + 512));
    for (VstInt32 program = 0; program < kPrograms; ++program) {
        auto fresh = startedWithProgram(program);
        render(*fresh, warmup, 512);
        render(*fresh, std::vector<float>(warmup.begin(), warmup.begin() + 512), 512);
        Stereo expected = render(*fresh, tone, 512);

        auto hit = startedWithProgram(program);
        render(*hit, warmup, 512);
        render(*hit, bad, 512);
        Stereo got = render(*hit, tone, 512);
        ASSERT_TRUE(saneOutput(got)) << programLabel(*hit, program);
        for (auto channel : {&Stereo::left, &Stereo::right}) {
            double want = levelDb(expected.*channel, kSettle);
            double have = levelDb(got.*channel, kSettle);
            EXPECT_NEAR(have, want, 0.5) << programLabel(*hit, program)
                                         << (channel == &Stereo::left ? " left" : " right");
        }
    }
}

// Values outside 0..1, huge, infinite and NaN, for every parameter: processing
// stays finite and bounded, every text query still answers a terminated text,
// engine type and mode names stay names of the table.
TEST(WildHostValues, NeverBreakProcessingOrTexts)
{
    const float wild[] = {-1.0f, 2.0f, 1.0000001f, -0.0f, 1e30f, -1e30f, kInf, -kInf, NAN, 7.0f, 1e-45f};
    const std::vector<std::string> engineNames = {"Thru", "Fuzz", "Saturate", "Distort",
                                                  "Clip", "Warp", "Degrade",  "RingMod"};
    const std::vector<std::string> modeNames = {"Multi", "Series"};
    std::vector<float> in = richSignal(256, 0.8f);
    auto plugin = startedWithProgram(0);
    for (float value : wild)
        for (VstInt32 index = 0; index < kParameters; ++index) {
            plugin->setParameter(index, value);
            ASSERT_FALSE(std::isnan(plugin->getParameter(index))) << index << " <- " << value;
            ASSERT_TRUE(saneOutput(render(*plugin, in, 64))) << index << " <- " << value;
            std::vector<char> text(kVstMaxParamStrLen + 1 + 32, '\x7f');
            plugin->dispatch(effGetParamDisplay, index, 0, text.data());
            ASSERT_NE(std::memchr(text.data(), 0, kVstMaxParamStrLen + 1), nullptr) << index << " <- " << value;
            std::string shown(text.data());
            if (index == kHiType || index == kMidType || index == kLoType) {
                EXPECT_NE(std::find(engineNames.begin(), engineNames.end(), shown), engineNames.end())
                    << index << " <- " << value << " shows \"" << shown << "\"";
            }
            if (index == kMode) {
                EXPECT_NE(std::find(modeNames.begin(), modeNames.end(), shown), modeNames.end())
                    << value << " shows \"" << shown << "\"";
            }
        }
}

// After wild values, valid ones make the instance sound as a fresh one with
// the same settings does: every parameter is still usable. (The wild values
// went into the current program's record, as all automation does, so the
// valid values are set one by one rather than by choosing the program again.)
TEST(WildHostValues, ValidValuesAfterWildOnesSoundAsAFreshInstance)
{
    const float wild[] = {NAN, kInf, -kInf, 1e30f, -5.0f};
    std::vector<float> loud = richSignal(4096, 1.5f);
    std::vector<float> tone = sine(1000.0, 0.4f, kSettle + kMeasure);
    for (VstInt32 program : {0, 9, 18, 27, 36, 45, 54, 63}) {
        auto fresh = startedWithProgram(program);
        std::vector<float> values;
        for (VstInt32 index = 0; index < kParameters; ++index)
            values.push_back(fresh->getParameter(index));
        double want = levelDb(render(*fresh, tone, 512).left, kSettle);
        auto plugin = startedWithProgram(program);
        for (size_t k = 0; k < sizeof wild / sizeof wild[0]; ++k) {
            for (VstInt32 index = 0; index < kParameters; ++index)
                plugin->setParameter(index, wild[(k + static_cast<size_t>(index)) % 5]);
            ASSERT_TRUE(saneOutput(render(*plugin, loud, 512))) << programLabel(*plugin, program);
        }
        for (VstInt32 index = 0; index < kParameters; ++index)
            plugin->setParameter(index, values[static_cast<size_t>(index)]);
        snap(*plugin);
        Stereo out = render(*plugin, tone, 512);
        ASSERT_TRUE(saneOutput(out));
        EXPECT_NEAR(levelDb(out.left, kSettle), want, 0.5) << programLabel(*plugin, program);
    }
}

// Zero, negative and non-finite rates are ignored: the instance goes on at the
// rate it had, sample for sample as one that never heard of them.
TEST(BadSampleRates, ChangeNothing)
{
    const float bad[] = {0.0f, -0.0f, -44100.0f, -kInf, kInf, NAN, -1e-45f};
    std::vector<float> in = richSignal(8192);
    for (float rate : {44100.0f, 48000.0f}) {
        for (VstInt32 program : {0, 21, 42, 63}) {
            auto plain = startedWithProgram(program, rate);
            Stereo expected = render(*plain, in, 512);
            auto told = startedWithProgram(program, rate);
            for (float b : bad)
                told->setSampleRate(b);
            told->suspend();
            for (float b : bad)
                told->setSampleRate(b);
            told->resume();
            Stereo got;
            got.left.resize(in.size());
            got.right.resize(in.size());
            for (size_t start = 0; start < in.size(); start += 512) {
                told->setSampleRate(bad[(start / 512) % 7]);
                std::vector<float> l(in.begin() + static_cast<long>(start),
                                     in.begin() + static_cast<long>(start) + 512);
                std::vector<float> r(l);
                float* inputs[2] = {l.data(), r.data()};
                float* outputs[2] = {got.left.data() + start, got.right.data() + start};
                told->processReplacing(inputs, outputs, 512);
            }
            ASSERT_EQ(got.left, expected.left) << programLabel(*told, program) << " at " << rate;
            ASSERT_EQ(got.right, expected.right) << programLabel(*told, program) << " at " << rate;
        }
    }
}

TEST(WildHostValues, InfiniteResonanceOrKnobsLeaveTheOutputAlive)
{
    struct Case {
        VstInt32 index;
        float value;
    };
    const Case cases[] = {{22, INFINITY}, {22, -INFINITY}, {25, INFINITY}, {9, INFINITY}, {13, -INFINITY}};
    for (const auto& c : cases) {
        auto plugin = loadTressmor();
        ASSERT_NE(plugin, nullptr);
        plugin->start();
        plugin->setParameter(12, 4.0f / 7.0f);  // Hi "Clip", whose knobs scale gains
        plugin->setParameter(c.index, c.value);
        std::vector<float> left(4096), right(4096);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.3f * sinf(0.05f * static_cast<float>(i));
        plugin->processStereo(left, right);
        float peak = 0.0f;
        for (size_t i = 2048; i < left.size(); ++i)
            peak = std::max(peak, std::fabs(left[i]));
        EXPECT_GT(peak, 0.01f) << "parameter " << c.index << " at " << c.value;
    }
}
