// The VST3 edition sounds exactly like the VST 2.4 edition: the same samples,
// bit for bit, for program 0, for every factory program, with parameter
// changes inside blocks (the VST3 side at their offsets, the VST side cut
// there) and with MIDI control changes through the controller mapping and
// the bindings of the map file.
#include <filesystem>

#include "midi_temp_config_home.h"
#include "vst3_vst_pair.h"

namespace {

using namespace vst3tests;
using hosttests::Stereo;

constexpr int kFrames = 8 * kBlock + 100;

void expectSame(const Stereo& out3, const Stereo& out2)
{
    EXPECT_EQ(differingSamples(out3.left, out2.left), 0u);
    EXPECT_EQ(differingSamples(out3.right, out2.right), 0u);
    // Not silence: the comparison means something.
    EXPECT_GT(hosttests::rms(out2.left), 1e-3);
}

}  // namespace

TEST(Vst3Render, ProgramZeroIsSampleIdenticalToTheVstEdition)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    Stereo out3, out2;
    editions.render(testSignal(kFrames), {}, out3, out2);
    expectSame(out3, out2);
}

TEST(Vst3Render, EveryFactoryProgramIsSampleIdenticalToTheVstEdition)
{
    const Stereo in = testSignal(4 * kBlock);
    for (int program = 0; program < 64; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        Editions editions;
        ASSERT_TRUE(editions.ready());
        editions.selectProgram(program);
        Stereo out3, out2;
        editions.render(in, {}, out3, out2);
        EXPECT_EQ(differingSamples(out3.left, out2.left), 0u);
        EXPECT_EQ(differingSamples(out3.right, out2.right), 0u);
    }
}

// Changes inside blocks, at their first and last samples, several at one
// sample, the same parameter twice in a block, engine switches and the mode.
TEST(Vst3Render, ParameterChangesLandAtTheirSampleOffsets)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    const std::vector<Event> events = {
        {0, hosttests::kFilterFreq, 0.3f},   {100, hosttests::kLoType, hosttests::kEngineValue[4]},
        {100, hosttests::kLoGain, 0.9f},     {333, hosttests::kHiType, hosttests::kEngineValue[1]},
        {511, hosttests::kInput, 0.8f},      {512, hosttests::kMidType, hosttests::kEngineValue[5]},
        {700, hosttests::kFilterFreq, 0.9f}, {701, hosttests::kFilterFreq, 0.1f},
        {1500, hosttests::kMode, 1.0f},      {2047, hosttests::kHiXover, 0.2f},
        {2600, hosttests::kFilterRes, 0.7f}, {3000, hosttests::kCompressor, 0.6f},
        {4097, hosttests::kOutput, 0.4f},
    };
    Stereo out3, out2;
    editions.render(testSignal(kFrames), events, out3, out2);
    expectSame(out3, out2);
}

// A bound controller moves its parameter at the message's sample, and the
// VST3 edition reports the move to the host there, with the value the
// parameter took.
TEST(Vst3Render, MidiControllersThroughTheMappingMoveBoundParametersAsInTheVstEdition)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    // Filter Frequency on 74, Lo Engine Type on 20, Output and Input on 7.
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "21 74\n20 20\n24 7\n23 7\n");
    Editions editions;
    ASSERT_TRUE(editions.ready());
    std::vector<Event> events = {
        {50, -1, 0.0f, 74, 20},    {300, -1, 0.0f, 20, 70}, {900, -1, 0.0f, 7, 90},
        {1400, -1, 0.0f, 74, 127}, {1400, -1, 0.0f, 1, 64}, {3000, -1, 0.0f, 74, 0},
    };
    Stereo out3, out2;
    editions.render(testSignal(kFrames), events, out3, out2);
    expectSame(out3, out2);

    struct Expected {
        int frame, id;
    };
    const Expected expected[] = {{50, 21}, {300, 20}, {900, 24}, {900, 23}, {1400, 21}, {3000, 21}};
    // The first block also starts with every value (frame 0): what a host
    // that never asks hears of the values the effect starts with.
    std::vector<Editions::Reported> moves;
    size_t atStart = 0;
    for (const auto& r : editions.reported)
        (r.frame == 0 ? atStart : (moves.push_back(r), atStart)) += r.frame == 0;
    EXPECT_EQ(atStart, 27u);
    ASSERT_EQ(moves.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Queues are per parameter, so the reports come grouped by block and id.
        bool found = false;
        for (const auto& r : moves)
            found = found || (r.frame == expected[i].frame && r.id == expected[i].id);
        EXPECT_TRUE(found) << "frame " << expected[i].frame << " id " << expected[i].id;
    }
    EXPECT_EQ(editions.vst3->controller->getParamNormalized(21), editions.vst->getParameter(21));
    EXPECT_EQ(editions.vst3->controller->getParamNormalized(24), editions.vst->getParameter(24));
}
