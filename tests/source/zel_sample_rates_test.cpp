// The signal path at low and very high sampling rates: every frequency the
// path computes coefficients from must stay within what the rate can carry,
// or the band split turns a quiet tone into full-scale noise that only the
// final clip keeps within +-1 (and the meters show 1e38 or NaN).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zel.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kMinus20dB = 0.1f;
constexpr float kMinus6dB = 0.5011872f;
constexpr int kBlock = 256;

const float kRates[] = {8000.0f, 11025.0f, 16000.0f, 22050.0f, 384000.0f};

struct Played {
    float outputPeak = 0.0f;  // after the first tenth of a second
    double outputRms = 0.0;   // the same stretch
    float meterPeak = 0.0f;   // the largest meter reading after any block
    bool metersFinite = true;
};

void start(Tressmor& effect, float rate)
{
    effect.setSampleRate(rate);
    effect.resume();
    effect.suspend();
    effect.resume();
}

// Half a second of a sine through the effect in blocks, the meters read after each.
Played play(Tressmor& effect, float rate, double hz, float amplitude)
{
    const int frames = static_cast<int>(rate / 2.0f);
    const int settled = static_cast<int>(rate / 10.0f);
    std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
    for (int i = 0; i < frames; ++i)
        inL[i] = inR[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * i / rate));
    // The plain-function library's rate is shared: another instance may have moved it.
    effect.setSampleRate(rate);
    Played run;
    double sum = 0.0;
    for (int start = 0; start < frames; start += kBlock) {
        const int n = std::min(kBlock, frames - start);
        float* inputs[2] = {inL.data() + start, inR.data() + start};
        float* outputs[2] = {outL.data() + start, outR.data() + start};
        effect.processReplacing(inputs, outputs, n);
        float meters[3];
        effect.getMeterValues(meters[0], meters[1], meters[2]);
        for (float m : meters) {
            run.metersFinite = run.metersFinite && std::isfinite(m);
            run.meterPeak = std::max(run.meterPeak, std::fabs(m));
        }
    }
    for (int i = settled; i < frames; ++i) {
        run.outputPeak = std::max({run.outputPeak, std::fabs(outL[i]), std::fabs(outR[i])});
        sum += static_cast<double>(outL[i]) * outL[i];
    }
    run.outputRms = std::sqrt(sum / (frames - settled));
    return run;
}

void setNatural(Tressmor& effect, int index, float natural)
{
    effect.setParameter(index, effect.getParameterManager()->VSTvalueFromNaturalValue(index, natural));
}

// "Multi Init" with every band, the input and the output at 0 dB.
void neutral(Tressmor& effect)
{
    effect.setProgram(0);
    for (int index : {kParamHiGain, kParamMidGain, kParamLoGain, kParamInputLevel, kParamOutputLevel})
        setNatural(effect, index, 0.0f);
}

struct Crossovers {
    const char* what;
    float hi, lo;  // Hz
};

const Crossovers kCrossovers[] = {
    {"both at their maximum", 10000.0f, 1000.0f}, {"Hi at its maximum", 10000.0f, 550.0f},
    {"Lo at its maximum", 5500.0f, 1000.0f},      {"the defaults", 5500.0f, 550.0f},
    {"both at their minimum", 1000.0f, 100.0f},
};

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace

class RateExtremes : public ::testing::TestWithParam<float> {};

// With the bands at 0 dB and Thru the three bands sum back to about the input:
// a -20 dBFS tone, low or high in the band, never comes out above -6 dBFS.
TEST_P(RateExtremes, QuietToneStaysQuietWithAnyCrossoverSetting)
{
    const float rate = GetParam();
    for (const Crossovers& c : kCrossovers) {
        for (double hz : {100.0, 0.3 * std::min(rate, 22050.0f)}) {
            Tressmor effect(nullptr);
            start(effect, rate);
            neutral(effect);
            setNatural(effect, kParamHiXoverFreq, c.hi);
            setNatural(effect, kParamLoXoverFreq, c.lo);
            effect.suspend();
            effect.resume();
            const Played run = play(effect, rate, hz, kMinus20dB);
            SCOPED_TRACE(::testing::Message() << rate << " Hz, crossovers " << c.what << ", tone " << hz << " Hz");
            EXPECT_TRUE(run.metersFinite);
            EXPECT_LE(run.meterPeak, kMinus6dB);
            EXPECT_LE(run.outputPeak, kMinus6dB);
            EXPECT_GT(run.outputPeak, 0.05f) << "the tone passes";
        }
    }
}

// Every factory program at the rate: meters finite and below +12 dBFS, and the output within 12 dB of what the same
// program gives the same tone at 44100 Hz (an unstable split gives noise
// near full scale instead).
TEST_P(RateExtremes, EveryFactoryProgramStaysStable)
{
    const float rate = GetParam();
    Tressmor reference(nullptr), effect(nullptr);
    start(reference, 44100.0f);
    start(effect, rate);
    for (int program = 0; program < kNumPrograms; ++program) {
        char name[kVstMaxProgNameLen + 1] = {};
        reference.setProgram(program);
        effect.setProgram(program);
        effect.getProgramName(name);
        reference.suspend();
        effect.suspend();
        reference.resume();
        effect.resume();
        SCOPED_TRACE(::testing::Message() << rate << " Hz, program " << program << " " << name);
        const Played expected = play(reference, 44100.0f, 100.0, kMinus20dB);
        const Played run = play(effect, rate, 100.0, kMinus20dB);
        EXPECT_TRUE(run.metersFinite);
        EXPECT_LE(run.meterPeak, 4.0f);
        if (expected.outputRms > 1e-4) {
            EXPECT_LT(std::fabs(dB(run.outputRms / expected.outputRms)), 12.0)
                << run.outputRms << " against " << expected.outputRms;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RateExtremes, ::testing::ValuesIn(kRates),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });
