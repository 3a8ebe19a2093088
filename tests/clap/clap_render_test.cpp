// The CLAP edition sounds as the VST 2.4 edition, sample for sample: program
// 0, every factory program, and parameter events and learned controllers
// inside a block, which must land exactly where a VST 2.4 host that cut its
// block at that sample would have set the parameter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "clap_host.h"
#include "hosttests_audio.h"
#include "midi_temp_config_home.h"

using namespace claptest;

namespace {

constexpr uint32_t kBlock = 512;
constexpr int kBlocks = 16;

// Content in all three bands, different on the two channels.
hosttests::Stereo testSignal(int frames)
{
    hosttests::Stereo in{hosttests::noise(0.3f, frames, 12345u), hosttests::sine(220.0, 0.5f, frames)};
    const std::vector<float> high = hosttests::sine(6100.0, 0.2f, frames);
    for (int i = 0; i < frames; ++i)
        in.right[i] += high[i] + 0.5f * in.left[i];
    return in;
}

size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t count = a.size() == b.size() ? 0 : SIZE_MAX;
    for (size_t i = 0; count != SIZE_MAX && i < a.size(); ++i)
        count += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return count;
}

// A parameter change at a sample of a block, in both editions' terms.
struct Change {
    uint32_t block, offset;
    clap_id id;
    double clapValue;
    float hostValue;
};

// One instance of each edition, started alike and fed the same signal.
class ClapAgainstVst : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.ok()) << module.error();
        HostBehaviour behaviour;
        behaviour.keepCallLog = false;
        vst = hosttests::started(44100.0f, behaviour);
        ASSERT_NE(vst, nullptr);
        // CLAP's activate starts the effect afresh (filters cleared, glides
        // settled), as a VST 2.4 host's stop and start does.
        hosttests::snap(*vst);
        clap = std::make_unique<ClapInstance>(module);
        ASSERT_TRUE(clap->ok());
        ASSERT_TRUE(clap->activate(44100.0, kBlock));
        in = testSignal(kBlock * kBlocks);
    }

    hosttests::Stereo renderClap(const std::vector<Change>& changes = {})
    {
        hosttests::Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
        InputEvents events;
        for (int b = 0; b < kBlocks; ++b) {
            events.clear();
            for (const Change& c : changes)
                if (c.block == static_cast<uint32_t>(b))
                    events.param(c.offset, c.id, c.clapValue);
            const size_t at = static_cast<size_t>(b) * kBlock;
            clap->process(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at,
                          kBlock, &events);
        }
        return out;
    }
    // The VST edition cut at every sample a change lands on.
    hosttests::Stereo renderVst(const std::vector<Change>& changes = {})
    {
        hosttests::Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
        std::vector<float> left(in.left), right(in.right);
        for (int b = 0; b < kBlocks; ++b) {
            uint32_t done = 0;
            auto play = [&](uint32_t until) {
                const size_t at = static_cast<size_t>(b) * kBlock + done;
                float* inputs[2] = {left.data() + at, right.data() + at};
                float* outputs[2] = {out.left.data() + at, out.right.data() + at};
                if (until > done)
                    vst->processReplacing(inputs, outputs, static_cast<VstInt32>(until - done));
                done = until;
            };
            for (const Change& c : changes) {
                if (c.block != static_cast<uint32_t>(b))
                    continue;
                play(c.offset);
                vst->setParameter(static_cast<VstInt32>(c.id), c.hostValue);
            }
            play(kBlock);
        }
        return out;
    }
    void expectIdentical(const std::vector<Change>& changes = {})
    {
        const hosttests::Stereo fromClap = renderClap(changes);
        const hosttests::Stereo fromVst = renderVst(changes);
        EXPECT_GT(hosttests::rms(fromVst.left), 1e-4);
        EXPECT_EQ(differingSamples(fromClap.left, fromVst.left), 0u);
        EXPECT_EQ(differingSamples(fromClap.right, fromVst.right), 0u);
    }
    // Every parameter moving to program's values at one sample.
    std::vector<Change> programAt(int program, uint32_t block, uint32_t offset)
    {
        ClapInstance source(module);
        EXPECT_TRUE(source.loadPreset(program));
        auto reference = hosttests::started();
        reference->setProgram(program);
        std::vector<Change> changes;
        for (clap_id id = 0; id < 26; ++id)
            changes.push_back(
                {block, offset, id, source.value(id), reference->getParameter(static_cast<VstInt32>(id))});
        return changes;
    }

    ClapModule module;
    std::unique_ptr<VstPlugin> vst;
    std::unique_ptr<ClapInstance> clap;
    hosttests::Stereo in;
};

}  // namespace

TEST_F(ClapAgainstVst, ProgramZeroSoundsTheSame)
{
    expectIdentical();
}

TEST_F(ClapAgainstVst, EveryFactoryProgramSoundsTheSame)
{
    for (int program = 0; program < 64; ++program) {
        SCOPED_TRACE(program);
        SetUp();
        ASSERT_TRUE(clap->loadPreset(program));
        vst->setProgram(program);
        expectIdentical();
    }
}

// All 26 parameters jump to another program's values at sample 0, 1 or 511
// of a block: exactly where the VST 2.4 edition, cut there, has them.
TEST_F(ClapAgainstVst, AProgramsValuesAsEventsLandOnTheirSample)
{
    for (uint32_t offset : {0u, 1u, 511u}) {
        for (int program : {20, 36, 2}) {
            SCOPED_TRACE(testing::Message() << "program " << program << " at " << offset);
            SetUp();
            expectIdentical(programAt(program, 3, offset));
        }
    }
}

TEST_F(ClapAgainstVst, SeveralEventsInOneBlockEachLandOnItsOwnSample)
{
    // The filter closes at 1, the input rises at 100, the filter opens at 511,
    // and in a later block the Lo engine turns to Fuzz at 0.
    const std::vector<Change> changes = {
        {2, 1, 21, 0.3, 0.3f},        {2, 100, 23, 0.8, 0.8f}, {2, 511, 21, 0.9, 0.9f},
        {5, 0, 20, 1.0, 1.0f / 7.0f}, {5, 0, 17, 0.7, 0.7f},
    };
    expectIdentical(changes);
}

// More events in one block than the adapter's arrays hold at once: a change
// on each of 600 samples, every one still on its own sample.
TEST_F(ClapAgainstVst, MoreEventsThanOneRunHoldsStillLandEachOnItsSample)
{
    std::vector<Change> changes;
    for (uint32_t i = 0; i < 600; ++i) {
        const float value = 0.2f + 0.6f * static_cast<float>(i % 50) / 50.0f;
        changes.push_back({4 + i / kBlock, i % kBlock, 21, value, value});
    }
    expectIdentical(changes);
}

// A learned controller moves its parameter at the message's sample, as the
// VST 2.4 edition cut there and set to value/127 would have it.
TEST_F(ClapAgainstVst, ABoundControllerMovesItsParameterOnTheMessagesSample)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "21 74\n");
    SetUp();
    hosttests::Stereo fromClap{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    InputEvents events;
    OutputEvents moved;
    for (int b = 0; b < kBlocks; ++b) {
        events.clear();
        if (b == 2) {
            events.midi(300, 0xB0, 74, 20);
            events.midi(301, 0x90, 60, 100);  // a note: nothing
            events.midi(450, 0xB5, 74, 127);
        }
        const size_t at = static_cast<size_t>(b) * kBlock;
        clap->process(in.left.data() + at, in.right.data() + at, fromClap.left.data() + at, fromClap.right.data() + at,
                      kBlock, &events, &moved);
    }
    const std::vector<Change> changes = {
        {2, 300, 21, 0.0, 20.0f * (1.0f / 127.0f)},
        {2, 450, 21, 0.0, 1.0f},
    };
    const hosttests::Stereo fromVst = renderVst(changes);
    EXPECT_EQ(differingSamples(fromClap.left, fromVst.left), 0u);
    EXPECT_EQ(differingSamples(fromClap.right, fromVst.right), 0u);
    // The host heard both moves, at their samples, in CLAP values.
    ASSERT_EQ(moved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(moved.header(i).type, CLAP_EVENT_PARAM_VALUE);
        const auto& event = moved.as<clap_event_param_value>(i);
        EXPECT_EQ(event.header.time, changes[i].offset);
        EXPECT_EQ(event.param_id, 21u);
        EXPECT_EQ(event.value, static_cast<double>(changes[i].hostValue));
    }
}
