// Instances of the effect in one process never touch each other: whatever
// another instance does (its sampling rate, its processing, on this thread or
// another), an instance's output stays the same to the bit.
#include <gtest/gtest.h>

#include <thread>

#include "hosttests_audio.h"
#include "plugin_fixture.h"

using namespace hosttests;

namespace {

// RingMod at full amount on the Lo band turns constant input into the
// oscillator's sine, 40 + 800 x 0.5 = 440 Hz; the resonant filter rings and
// the compressor works, so every stage that keeps state takes part.
const std::vector<Setting> kRingModAndResonance = {
    {kLoKnob1, 1.0f},
    {kLoKnob2, 0.5f},
    {kLoKnob3, 0.0f},
    {kLoType, kEngineValue[7]},
    {kMidType, kEngineValue[5]},
    {kFilterRes, 0.8f},
    {kFilterFreq, 0.6f},
    {kCompressor, 1.0f},
};

HostBehaviour mono()
{
    HostBehaviour behaviour;
    behaviour.input1Connected = false;
    behaviour.output1Connected = false;
    behaviour.keepCallLog = false;
    return behaviour;
}

// A mono render in blocks of `block` frames; between blocks, between(i).
template <class Between>
std::vector<float> renderMono(VstPlugin& plugin, const std::vector<float>& in, int block, Between&& between)
{
    std::vector<float> out(in.size());
    for (size_t at = 0, i = 0; at < in.size(); at += block, ++i) {
        int frames = static_cast<int>(std::min<size_t>(block, in.size() - at));
        float* inputs[1] = {const_cast<float*>(in.data()) + at};
        float* outputs[1] = {out.data() + at};
        plugin.processReplacing(inputs, outputs, frames);
        between(i);
    }
    return out;
}

std::vector<float> renderMono(VstPlugin& plugin, const std::vector<float>& in, int block)
{
    return renderMono(plugin, in, block, [](size_t) {});
}

std::unique_ptr<VstPlugin> startedMono(float rate)
{
    auto plugin = loadTressmor(mono());
    if (plugin) {
        plugin->start(rate, 512);
        applySettings(*plugin, kRingModAndResonance);
        snap(*plugin);
    }
    return plugin;
}

}  // namespace

// A new instance at another rate retunes nothing of the first one's: its
// RingMod knob, moved afterwards, still gives 440 Hz at 44.1 kHz.
TEST(Instances, AnotherInstancesRateLeavesThisOnesPitch)
{
    auto a = started(44100.0f);
    ASSERT_NE(a, nullptr);
    auto b = started(48000.0f);
    ASSERT_NE(b, nullptr);
    applySettings(*a, {{kLoKnob1, 1.0f}, {kLoKnob2, 0.5f}, {kLoKnob3, 0.0f}, {kLoType, kEngineValue[7]}});
    snap(*a);
    const int frames = 44100;
    Stereo out = render(*a, constant(0.05f, frames));
    EXPECT_NEAR(frequencyOf(out.left, 44100.0, frames / 4), 440.0, 1.0);
    EXPECT_NEAR(frequencyOf(out.right, 44100.0, frames / 4), 440.0, 1.0);
}

// Every stage follows its own instance's rate: a render is the same to the bit
// after another instance at another rate was made and run.
TEST(Instances, AnotherInstancesRateLeavesThisOnesSound)
{
    const std::vector<float> in = noise(0.5f, 8192);
    auto alone = started(44100.0f);
    ASSERT_NE(alone, nullptr);
    applySettings(*alone, kRingModAndResonance);
    snap(*alone);
    const Stereo expected = render(*alone, in);

    auto a = started(44100.0f);
    ASSERT_NE(a, nullptr);
    applySettings(*a, kRingModAndResonance);
    auto b = started(96000.0f);
    ASSERT_NE(b, nullptr);
    applySettings(*b, kRingModAndResonance);
    render(*b, in);
    snap(*a);
    const Stereo got = render(*a, in);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
}

struct Interleaving {
    const char* name;
    bool otherThread;
};

class InstancesInterleaved : public ::testing::TestWithParam<Interleaving> {};

// Instance B processes mono audio between A's blocks, on this thread or on
// another one; A's mono render stays the render it gives alone.
TEST_P(InstancesInterleaved, ARenderIsTheSameWhateverAnotherInstanceProcesses)
{
    const std::vector<float> in = noise(0.3f, 44100);
    auto alone = startedMono(44100.0f);
    ASSERT_NE(alone, nullptr);
    const std::vector<float> expected = renderMono(*alone, in, 512);

    auto a = startedMono(44100.0f);
    auto b = startedMono(44100.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::vector<float> other = noise(0.5f, 333, 7);
    std::vector<float> got;
    if (GetParam().otherThread) {
        std::thread worker([&] {
            for (int round = 0; round < 200; ++round)
                renderMono(*b, other, 333);
        });
        got = renderMono(*a, in, 512);
        worker.join();
    } else {
        got = renderMono(*a, in, 512, [&](size_t) { renderMono(*b, other, 333); });
    }
    ASSERT_EQ(got.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < got.size(); ++i)
        differing += got[i] != expected[i];
    EXPECT_EQ(differing, 0u) << "of " << got.size() << " samples";
}

INSTANTIATE_TEST_SUITE_P(Threads, InstancesInterleaved,
                         ::testing::Values(Interleaving{"SameThread", false}, Interleaving{"OtherThread", true}),
                         [](const auto& info) { return std::string(info.param.name); });
