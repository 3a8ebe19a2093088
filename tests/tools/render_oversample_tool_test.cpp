// tressmor-render --oversample: the command gives what the oversampler gives
// in the test's own process, with every frame, in the input's format.
#include "render_tool_fixture.h"

#include "rack_render.h"

namespace {

// Renders one signal twice, by the command and in process through a rack opened at the raised
// rate, and requires the same samples on each channel for 2x, 4x and 8x. The last test checks that
// another factor is refused.
class RenderOversampled : public ToolInScratch, public ::testing::WithParamInterface<int> {};

TEST_P(RenderOversampled, OutputIsTheOversampledRenderAlignedWithTheInput)
{
    int factor = GetParam();
    RackPlanar signal = testSignal(2, 44100.0f, 0.3);
    // A full-scale sample on both channels marks one frame, so a shift between output and input
    // would show.
    signal[0][4321] = signal[1][4321] = 1.0f;
    ASSERT_TRUE(writeSound(at("in.wav"), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = tool({at("in.wav"), at("out.wav"), "--program", "Superfuzz Bigmuff", "--oversample",
                        std::to_string(factor), "--block", "300"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("oversampled " + std::to_string(factor) + "x"), std::string::npos) << run.out;
    SoundFile result;
    ASSERT_TRUE(readSound(at("out.wav"), result));
    EXPECT_EQ(result.info.samplerate, 44100);

    // Rate and block grow together: factor 2 opens the rack at 88200 Hz with blocks of 600,
    // matching what renderThrough sets up.
    auto rack = openRack(2, 44100.0f * factor, 300 * factor);
    std::string error;
    ASSERT_TRUE(rack && rack->selectProgram("Superfuzz Bigmuff", error));
    RackPlanar expected = renderThrough(*rack, signal, 44100.0f, 300, factor);
    ASSERT_EQ(result.channels.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c) {
        // The length must equal the input's, with no extra frames from the oversampling filters.
        ASSERT_EQ(result.channels[c].size(), signal[c].size());
        EXPECT_EQ(result.channels[c], expected[c]) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, RenderOversampled, ::testing::Values(2, 4, 8),
                         [](const auto& info) { return "Times" + std::to_string(info.param); });

TEST_F(ToolInScratch, OversampleTakesTwoFourOrEight)
{
    ToolRun run = tool({"--demo", at("out.wav"), "--oversample", "3"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(at("out.wav")));
}

}  // namespace
