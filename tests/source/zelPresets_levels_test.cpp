// Renders source material through every factory program of a real effect
// object and checks the programs' levels against their input: the bank is
// balanced so that switching programs never makes the signal jump far above or
// below what went in, and no program makes the output filter whistle.
//
// Balance rule: a program named after a source ("Guitar", "Bass", "Vocals",
// "Synth") is judged on that source; every other program on the median of the
// five sources. Each such level is about -2 dB relative to the input, where
// the two Init programs sit. After a deliberate change to a program row, set
// its Output Level so that this level lands near -2 dB again.
#include "presets_signals.h"
#include "zel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace presets_signals;

constexpr double kSourceSeconds = 3.0;
constexpr double kSettleSeconds = 0.5;  // left out of the measurement: the compressor and filter settle
constexpr int kBlock = 512;
constexpr double kBalancedLevel = -2.0;

std::unique_ptr<Tressmor> effectRunning(int program)
{
    auto effect = std::make_unique<Tressmor>(nullptr);
    effect->setSampleRate(static_cast<float>(kRate));
    effect->setProgram(program);
    effect->suspend();
    effect->resume();
    return effect;
}

// Both inputs carry the same signal; the left output is returned.
std::vector<float> render(Tressmor& effect, const std::vector<float>& input)
{
    std::vector<float> left(input), right(input), outLeft(input.size()), outRight(input.size());
    for (std::size_t start = 0; start < input.size(); start += kBlock) {
        const int count = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - start));
        float* ins[2] = {&left[start], &right[start]};
        float* outs[2] = {&outLeft[start], &outRight[start]};
        effect.processReplacing(ins, outs, count);
    }
    return outLeft;
}

Source sourceNamedIn(const char* name)
{
    const struct {
        const char* prefix;
        Source source;
    } named[] = {{"Guitar ", kGuitar}, {"Bass ", kBass}, {"Vocals ", kVocals}, {"Synth ", kSynth}};
    for (const auto& n : named)
        if (std::strncmp(name, n.prefix, std::strlen(n.prefix)) == 0)
            return n.source;
    return kNumSources;
}

class FactoryProgramLevels : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        sources = new std::vector<std::vector<float>>();
        for (int s = 0; s < kNumSources; ++s) {
            sources->push_back(makeSource(static_cast<Source>(s), kSourceSeconds));
            inputLoudness[s] = integratedLoudness(sources->back(), settleSamples());
        }
    }
    static void TearDownTestSuite()
    {
        delete sources;
        sources = nullptr;
    }
    static std::size_t settleSamples() { return static_cast<std::size_t>(kSettleSeconds * kRate); }

    static std::vector<std::vector<float>>* sources;
    static double inputLoudness[kNumSources];
};

std::vector<std::vector<float>>* FactoryProgramLevels::sources = nullptr;
double FactoryProgramLevels::inputLoudness[kNumSources] = {};

TEST_P(FactoryProgramLevels, StayNearTheLoudnessOfTheInput)
{
    const int program = GetParam();
    const char* name = kPresetData[program].name;
    double relative[kNumSources];
    for (int s = 0; s < kNumSources; ++s) {
        auto effect = effectRunning(program);
        const std::vector<float> out = render(*effect, (*sources)[s]);
        relative[s] = integratedLoudness(out, settleSamples()) - inputLoudness[s];
        // On no material may a program be far louder or quieter than its input.
        EXPECT_GT(relative[s], -9.0) << name << " on " << kSourceNames[s];
        EXPECT_LT(relative[s], 4.0) << name << " on " << kSourceNames[s];
    }
    const Source own = sourceNamedIn(name);
    double balanced;
    if (own != kNumSources) {
        balanced = relative[own];
    } else {
        std::vector<double> sorted(relative, relative + kNumSources);
        std::sort(sorted.begin(), sorted.end());
        balanced = sorted[kNumSources / 2];
    }
    EXPECT_NEAR(balanced, kBalancedLevel, 1.5) << name;
}

TEST_P(FactoryProgramLevels, LeaveSilenceQuiet)
{
    const int program = GetParam();
    auto effect = effectRunning(program);
    const std::vector<float> out = render(*effect, std::vector<float>(static_cast<std::size_t>(1.5 * kRate), 0.0f));
    const auto tail = out.begin() + static_cast<std::ptrdiff_t>(kRate);
    double mean = 0.0;
    for (auto it = tail; it != out.end(); ++it)
        mean += *it;
    mean /= static_cast<double>(out.end() - tail);
    double swing = 0.0;
    for (auto it = tail; it != out.end(); ++it)
        swing = std::max(swing, std::fabs(*it - mean));
    // A resonance too high for the cutoff makes the filter ring on its own.
    EXPECT_LT(swing, 0.01) << kPresetData[program].name;
    // Fuzz leaves a small offset at zero input, which a full compressor
    // lifts to about 0.05; nothing may stand higher.
    EXPECT_LT(std::fabs(mean), 0.06) << kPresetData[program].name;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, FactoryProgramLevels, ::testing::Range(0, kNumPrograms));

}  // namespace
