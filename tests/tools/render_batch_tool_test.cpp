// tressmor-render IN... --out-dir DIR as a user runs it: good files rendered
// beside a bad one, folders mirrored, outputs kept or replaced, and the same
// samples whether files run one by one or four at once.
#include "render_tool_fixture.h"

namespace {

class RenderBatch : public ToolInScratch {
protected:
    void makeInputs()
    {
        // Mono and stereo, odd and even lengths: Tressmor's mono path flips a
        // shared offset once a sample, so files rendered side by side in one
        // process would not come out as they do alone.
        struct Input {
            const char* name;
            int channels;
            int rate;
            double seconds;
        };
        const Input inputs[] = {{"a.wav", 1, 44100, 0.31},  {"b.wav", 2, 48000, 0.27},      {"c.wav", 1, 44100, 0.2301},
                                {"d/e.wav", 2, 44100, 0.3}, {"d/f.flac", 1, 96000, 0.1501}, {"g.aiff", 1, 22050, 0.4}};
        std::filesystem::create_directories(at("in/d"));
        for (const Input& input : inputs) {
            std::string name = input.name;
            int format = name.ends_with(".flac")   ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                         : name.ends_with(".aiff") ? SF_FORMAT_AIFF | SF_FORMAT_PCM_16
                                                   : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            ASSERT_TRUE(writeSound(at("in/" + name),
                                   testSignal(input.channels, static_cast<float>(input.rate), input.seconds),
                                   input.rate, format));
            names.push_back(name);
        }
    }
    std::vector<std::string> names;
};

TEST_F(RenderBatch, AnUnreadableFileIsReportedAndTheOthersAreRendered)
{
    makeInputs();
    std::ofstream(at("in/broken.wav")) << "not a sound file";
    ToolRun run = tool({at("in/a.wav"), at("in/broken.wav"), at("in/b.wav"), at("in/missing.wav"), "--out-dir",
                        at("out"), "--program", "Superfuzz Bigmuff", "--jobs", "2"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot read " + at("in/broken.wav")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot read " + at("in/missing.wav")), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(at("out/a.wav") + ": "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(at("out/b.wav") + ": "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("4 files: 2 rendered, 2 failed, 0 skipped"), std::string::npos) << run.out;
    // Nothing else in the folder but the batch's mark: no output for the bad file, no temporary left.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(at("out")))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{".tressmor-render-output", "a.wav", "b.wav"}));
    SoundFile a;
    ASSERT_TRUE(readSound(at("out/a.wav"), a));
    EXPECT_EQ(a.info.channels, 1);
    EXPECT_EQ(a.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
}

TEST_F(RenderBatch, FourJobsGiveTheSamplesOfFilesRenderedOneByOneConcurrently)
{
    makeInputs();
    // Both kinds of run get the same program and setting, so a difference in samples can come only
    // from how the files were run.
    const std::vector<std::string> state = {"--program", "Series - Zentrox", "--set", "FiltResn=0.5"};
    std::vector<std::string> batch = {at("in"), "--recursive", "--out-dir", at("out"), "--jobs", "4"};
    batch.insert(batch.end(), state.begin(), state.end());
    ToolRun run = tool(batch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("6 files: 6 rendered, 0 failed, 0 skipped"), std::string::npos) << run.out;
    for (const std::string& name : names) {
        std::filesystem::create_directories(std::filesystem::path(at("alone/" + name)).parent_path());
        std::vector<std::string> alone = {at("in/" + name), at("alone/" + name)};
        alone.insert(alone.end(), state.begin(), state.end());
        ToolRun single = tool(alone);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        // The settings were appended after the two paths, so alone[1] is still the output path.
        EXPECT_TRUE(sameSound(alone[1], at("out/" + name))) << name;
    }
}

TEST_F(RenderBatch, ExistingOutputsAreSkippedWithAMessageUnlessOverwrite)
{
    makeInputs();
    std::filesystem::create_directories(at("out"));
    // Plain text stands in for the earlier output: finding it unchanged proves the skip, and a
    // readable sound later proves the replacement.
    std::ofstream(at("out/a.wav")) << "an earlier file";
    ToolRun run = tool({at("in/a.wav"), at("in/c.wav"), "--out-dir", at("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(at("out/a.wav") + " exists; skipped"), std::string::npos) << run.err;
    EXPECT_EQ(fileText(at("out/a.wav")), "an earlier file");
    EXPECT_NE(run.out.find("2 files: 1 rendered, 0 failed, 1 skipped"), std::string::npos) << run.out;

    run = tool({at("in/a.wav"), "--out-dir", at("out"), "--overwrite"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    SoundFile replaced;
    EXPECT_TRUE(readSound(at("out/a.wav"), replaced));
}

TEST_F(RenderBatch, AFolderNeedsRecursiveAndAMistypedSettingStopsTheBatchOnce)
{
    makeInputs();
    ToolRun run = tool({at("in"), "--out-dir", at("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is a folder; --recursive"), std::string::npos) << run.err;

    run = tool({at("in"), "--recursive", "--out-dir", at("out2"), "--set", "Hi Type=Bogus"});
    EXPECT_EQ(run.exitCode, 1);
    // One line feed means one message for the whole batch, not one for each of the six inputs.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(at("out2/a.wav")));

    // Three plain paths without --out-dir are a usage error, hence 2 where the failures above gave
    // 1.
    run = tool({at("in/a.wav"), at("in/b.wav"), at("x.wav")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--out-dir"), std::string::npos) << run.err;
}

// A rerun finds the earlier batch's output folder (marked) inside the tree and
// leaves it out, whatever --out-dir it gets now; what it leaves out is said.
TEST_F(RenderBatch, ARerunWithRecursiveLeavesEarlierOutputFoldersOut)
{
    makeInputs();
    std::ofstream(at("in/notes.txt")) << "not sound";
    ToolRun first = tool({at("in"), "--recursive", "--out-dir", at("in/rendered")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("6 files: 6 rendered"), std::string::npos) << first.out;
    EXPECT_NE(first.err.find("left out 1 file ending in .txt"), std::string::npos) << first.err;
    for (const char* again : {"rendered-again", "rendered-once-more"}) {
        ToolRun rerun = tool({at("in"), "--recursive", "--out-dir", at(std::string("in/") + again)});
        ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
        EXPECT_NE(rerun.out.find("6 files: 6 rendered"), std::string::npos) << again << ": " << rerun.out;
        EXPECT_NE(rerun.err.find("folder"), std::string::npos) << rerun.err;
        EXPECT_FALSE(std::filesystem::exists(at(std::string("in/") + again + "/rendered")));
    }
}

// The same input named twice, or by its name and its folder, is one file.
TEST_F(RenderBatch, AnInputNamedTwiceIsRenderedOnceAndSaidSo)
{
    makeInputs();
    ToolRun run = tool({at("in/a.wav"), at("in/../in/a.wav"), at("in/b.wav"), "--out-dir", at("out")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("named more than once; rendered once"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("2 files: 2 rendered, 0 failed, 0 skipped"), std::string::npos) << run.out;
}

}  // namespace
