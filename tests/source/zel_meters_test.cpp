// The three band meters the editor polls: what each shows in "Multi" and in
// "Series", and how fast they fall at the rate the instance runs at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "zel.h"

// Parameter and band indices as the host numbers them.
namespace idx {
enum : int {
    kLoGain = 4,
    kMidGain = 3,
    kLoActive = 7,
    kMode = 8,
    kHiKnob1 = 9,
    kHiKnob2 = 10,
    kHiKnob3 = 11,
    kHiType = 12,
    kMidKnob1 = 13,
    kMidKnob2 = 14,
    kMidKnob3 = 15,
    kMidType = 16,
    kLoKnob1 = 17,
    kLoKnob2 = 18,
    kLoKnob3 = 19,
    kLoType = 20,
};
enum : int { kLo = 0, kMid = 1, kHi = 2 };
}  // namespace idx

// Samples between two control steps.
constexpr int kStepInterval = 32;

namespace {

constexpr float kClipValue = 0.571429f;  // Engine Type "Clip"
constexpr double kTwoPi = 6.283185307179586;

struct Meters {
    float hi, mid, lo;
};

class EffectMeters : public ::testing::Test {
public:
    void start(Tressmor& effect, float rate)
    {
        effect.setSampleRate(rate);
        effect.resume();
        effect.suspend();
        effect.resume();
        this->rate = rate;
    }
    void play(Tressmor& effect, const std::vector<float>& in)
    {
        std::vector<float> l(in), r(in), outL(in.size()), outR(in.size());
        for (size_t start = 0; start < in.size(); start += 256) {
            VstInt32 frames = static_cast<VstInt32>(std::min<size_t>(256, in.size() - start));
            float* inputs[2] = {l.data() + start, r.data() + start};
            float* outputs[2] = {outL.data() + start, outR.data() + start};
            effect.processReplacing(inputs, outputs, frames);
        }
    }
    std::vector<float> sine(double hz, float amplitude, int frames) const
    {
        std::vector<float> x(frames);
        for (int i = 0; i < frames; ++i)
            x[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * i / rate));
        return x;
    }
    static Meters read(Tressmor& effect)
    {
        Meters m{};
        effect.getMeterValues(m.hi, m.mid, m.lo);
        return m;
    }
    float rate = 44100.0f;
};

}  // namespace

struct BandTone {
    const char* what;
    double hz;
    int loudest;  // 0 hi, 1 mid, 2 lo
};

class MultiMeters : public EffectMeters, public ::testing::WithParamInterface<BandTone> {};

TEST_P(MultiMeters, ToneShowsOnItsBandsMeter)
{
    Tressmor effect(nullptr);
    start(effect, 44100.0f);
    play(effect, sine(GetParam().hz, 0.2f, 8192));
    Meters m = read(effect);
    const float values[3] = {m.hi, m.mid, m.lo};
    for (int i = 0; i < 3; ++i)
        if (i != GetParam().loudest) {
            EXPECT_LT(values[i], 0.1f * values[GetParam().loudest]) << i;
        }
    EXPECT_GT(values[GetParam().loudest], 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Tones, MultiMeters,
                         ::testing::Values(BandTone{"lo", 60.0, 2}, BandTone{"mid", 1000.0, 1},
                                           BandTone{"hi", 12000.0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EffectMeters, MultiMetersShowTheBandAfterItsGain)
{
    // The band gain scales what enters the engine, and so the meter.
    auto tone = [&](float loGain) {
        Tressmor effect(nullptr);
        effect.setParameter(idx::kLoGain, loGain);
        start(effect, 44100.0f);
        play(effect, sine(60.0, 0.1f, 8192));
        float gain = effect.getParameterManager()->getDSPValue(idx::kLoGain);
        return std::pair<float, float>(read(effect).lo, gain);
    };
    auto [at0725, gain0725] = tone(0.725f);
    auto [at1, gain1] = tone(1.0f);
    EXPECT_NEAR(at1 / at0725, gain1 / gain0725, 1e-3f * gain1 / gain0725);

    Tressmor off(nullptr);
    off.setParameter(idx::kLoActive, 0.0f);
    start(off, 44100.0f);
    play(off, sine(60.0, 0.1f, 8192));
    EXPECT_EQ(read(off).lo, 0.0f);
}

TEST_F(EffectMeters, SeriesMetersShowWhatEntersEachEngine)
{
    // Hi engine: Clip at gain 1 between -0.05 and +0.05. In the chain its
    // output feeds the Mid engine (Thru), whose output feeds the Lo engine.
    Tressmor effect(nullptr);
    effect.setParameter(idx::kMode, 1.0f);
    effect.setParameter(idx::kHiKnob1, 0.0f);
    effect.setParameter(idx::kHiKnob2, 0.05f);
    effect.setParameter(idx::kHiKnob3, 0.05f);
    effect.setParameter(idx::kHiType, kClipValue);
    start(effect, 44100.0f);
    play(effect, sine(1000.0, 0.2f, 8192));
    Meters m = read(effect);
    EXPECT_GT(m.hi, 0.1f);  // the whole band sum, not clipped
    EXPECT_NEAR(m.mid, 0.05f, 0.002f);
    EXPECT_NEAR(m.lo, 0.05f, 0.002f);

    // Now the Mid engine silences the chain: only the Lo meter drops (given a
    // second to fall from where it was).
    effect.setParameter(idx::kMidKnob2, 0.0f);
    effect.setParameter(idx::kMidKnob3, 0.0f);
    effect.setParameter(idx::kMidType, kClipValue);
    play(effect, sine(1000.0, 0.2f, 44100));
    m = read(effect);
    EXPECT_NEAR(m.mid, 0.05f, 0.002f);
    EXPECT_LT(m.lo, 1e-4f);
}

TEST_F(EffectMeters, SeriesMetersIgnoreTheBandGains)
{
    auto midMeter = [&](float midGain) {
        Tressmor effect(nullptr);
        effect.setParameter(idx::kMode, 1.0f);
        effect.setParameter(idx::kHiKnob2, 0.05f);
        effect.setParameter(idx::kHiKnob3, 0.05f);
        effect.setParameter(idx::kHiType, kClipValue);
        effect.setParameter(idx::kMidGain, midGain);
        start(effect, 44100.0f);
        play(effect, sine(1000.0, 0.2f, 8192));
        return read(effect).mid;
    };
    // The clip output is the same whatever the gain before it; the meter shows it unscaled.
    EXPECT_NEAR(midMeter(0.9f), midMeter(0.6f), 1e-3f);
}

namespace {

// Meter level after `seconds` of silence following a tone, relative to its level
// at the start of the silence.
double fallAfter(EffectMeters& fixture, Tressmor& effect, float rate, double seconds,
                 void (EffectMeters::*play)(Tressmor&, const std::vector<float>&))
{
    const int steps = static_cast<int>(std::lround(seconds * rate / kStepInterval));
    std::vector<float> tone(4096);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<float>(0.2 * std::sin(kTwoPi * 1000.0 * double(i) / rate));
    (fixture.*play)(effect, tone);
    // One sample more: the control step there takes in the tone's last peak.
    (fixture.*play)(effect, std::vector<float>(1, 0.0f));
    float mid, hi, lo;
    effect.getMeterValues(hi, mid, lo);
    const float start = mid;
    (fixture.*play)(effect, std::vector<float>(static_cast<size_t>(steps) * kStepInterval, 0.0f));
    effect.getMeterValues(hi, mid, lo);
    return double(mid) / start;
}

}  // namespace

class MeterFall : public EffectMeters, public ::testing::WithParamInterface<float> {};

TEST_P(MeterFall, FallsWithAHundredMillisecondTimeConstant)
{
    Tressmor effect(nullptr);
    start(effect, GetParam());
    EXPECT_NEAR(fallAfter(*this, effect, GetParam(), 0.1, &EffectMeters::play), std::exp(-1.0), 0.005);
}

INSTANTIATE_TEST_SUITE_P(Rates, MeterFall, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

TEST_F(EffectMeters, InstanceMadeAfterAnotherMovedTheSharedRateFallsAtItsOwnRate)
{
    Tressmor first(nullptr);
    start(first, 48000.0f);
    Tressmor second(nullptr);
    start(second, 44100.0f);
    EXPECT_NEAR(fallAfter(*this, second, 44100.0f, 0.1, &EffectMeters::play), std::exp(-1.0), 0.005);
}
