// The batch: which inputs become which outputs, and a run in which some
// files fail (one even crashes its job) while the others are rendered.
#include <gtest/gtest.h>

#include <csignal>
#include <set>

#include "batch_runner.h"
#include "render_support.h"

namespace {

// The planning tests lay out tiny files in a scratch folder, hand a BatchRequest to planBatch and
// check the three lists of the plan it returns: items, skipped and failed. The run test bypasses
// the planner: it fills a BatchPlan by hand and gives it to runBatch with fakeRender as the
// render, once per job count. It then checks the totals, the written files and the text sent to
// the two streams.
class BatchPlanning : public ::testing::Test {
protected:
    // The content is a bare "x", so these tests hold only while planning goes by path and never
    // decodes a file. The temporary stream closes at the end of its statement, so the file is on
    // disk before the path is returned.
    std::string touch(const std::string& relative)
    {
        std::string path = folder.path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    // Cuts the root and the slash after it from both paths, so every path in the plan must lie
    // under the scratch folder.
    std::vector<std::pair<std::string, std::string>> pairs(const BatchPlan& plan)
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const BatchItem& item : plan.items)
            found.emplace_back(item.input.substr(folder.root().size() + 1),
                               item.output.substr(folder.root().size() + 1));
        return found;
    }
    ScratchFolder folder;
};

TEST_F(BatchPlanning, FilesGoIntoTheFolderByNameAndFoldersAreMirroredWithRecursive)
{
    std::string loose = touch("loose/take.flac");
    touch("kit/kick.wav");
    touch("kit/toms/low.AIFF");
    touch("kit/notes.txt");          // not a sound file
    touch("kit/.hidden.wav");        // hidden
    touch("kit/.cache/inside.wav");  // in a hidden folder
    BatchRequest request;
    request.inputs = {loose, folder.path("kit")};
    request.outDir = folder.path("out");
    request.recursive = true;
    BatchPlan plan = planBatch(request);
    EXPECT_TRUE(plan.failed.empty());
    EXPECT_TRUE(plan.skipped.empty());
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A file named directly loses its folder, while one found in a folder keeps its path below
    // that folder: kit/toms/low.AIFF becomes out/toms/low.AIFF, without kit. The comparison also
    // fixes the order of the items.
    EXPECT_EQ(pairs(plan), (Pairs{{"loose/take.flac", "out/take.flac"},
                                  {"kit/kick.wav", "out/kick.wav"},
                                  {"kit/toms/low.AIFF", "out/toms/low.AIFF"}}));
}

TEST_F(BatchPlanning, ExistingOutputsAreSkippedUnlessOverwriteAndBadInputsAreNamed)
{
    std::string a = touch("in/a.wav"), b = touch("in/b.wav"), twin = touch("other/a.wav");
    touch("out/a.wav");
    BatchRequest request;
    request.inputs = {a, b, twin, folder.path("in"), folder.path("missing.wav")};
    request.outDir = folder.path("out");
    BatchPlan plan = planBatch(request);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].input, b);
    ASSERT_EQ(plan.skipped.size(), 1u);
    EXPECT_NE(plan.skipped[0].find("out/a.wav exists; skipped"), std::string::npos) << plan.skipped[0];
    // The twin fails although a itself was skipped, so a skipped input still claims its output.
    // The messages are joined so that their order does not matter.
    ASSERT_EQ(plan.failed.size(), 3u);
    std::string failed = plan.failed[0] + "\n" + plan.failed[1] + "\n" + plan.failed[2];
    EXPECT_NE(failed.find(twin + ": " + folder.path("out/a.wav") + " is already the output of " + a), std::string::npos)
        << failed;
    EXPECT_NE(failed.find(folder.path("in") + " is a folder; --recursive"), std::string::npos) << failed;
    EXPECT_NE(failed.find("cannot read " + folder.path("missing.wav")), std::string::npos) << failed;

    request.overwrite = true;
    request.inputs = {a, b};
    EXPECT_EQ(planBatch(request).items.size(), 2u);
}

TEST_F(BatchPlanning, AnOutputFolderInsideTheTreeIsNotTakenAsInput)
{
    touch("tree/a.wav");
    touch("tree/rendered/a.wav");  // from an earlier batch
    BatchRequest request;
    request.inputs = {folder.path("tree")};
    request.outDir = folder.path("tree/rendered");
    request.recursive = true;
    // Without this, tree/a.wav would be skipped because its output exists, and the plan would hold
    // no item to check.
    request.overwrite = true;
    BatchPlan plan = planBatch(request);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(plan.items[0].input, folder.path("tree/a.wav"));
}

// A stand-in for the render: writes its output, fails or crashes as its input's name says.
bool fakeRender(const BatchItem& item, std::string& summary, std::string& error)
{
    if (item.input.find("crash") != std::string::npos) {
        signal(SIGSEGV, SIG_DFL);  // past a sanitizer's handler, which would turn it into an exit
        // This ends the process that calls it, so the test can only go on if runBatch renders in a
        // separate process.
        raise(SIGSEGV);
    }
    if (item.input.find("bad") != std::string::npos) {
        error = "cannot read it";
        return false;
    }
    // An ofstream creates no folders, so out/deep has to exist before the render is called.
    std::ofstream(item.output) << "rendered " << item.input;
    summary = item.output + ": done";
    return true;
}

class BatchRunConcurrency : public ::testing::TestWithParam<int> {};

TEST_P(BatchRunConcurrency, FailuresAreReportedAndEveryOtherFileIsRendered)
{
    ScratchFolder folder;
    BatchPlan plan;
    std::vector<std::string> good;
    // Indexes 2 and 6 fail, with good files before and after each, which leaves seven to render.
    for (int i = 0; i < 9; ++i) {
        std::string name = i == 2 ? "bad" : i == 6 ? "crash" : "good" + std::to_string(i);
        plan.items.push_back({folder.path(name + ".wav"), folder.path("out/deep/" + name + ".wav"), 1.5});
        if (name.rfind("good", 0) == 0)
            good.push_back(folder.path("out/deep/" + name + ".wav"));
    }
    plan.skipped.push_back("out/x.wav exists; skipped");
    std::string linesPath = folder.path("lines"), problemsPath = folder.path("problems");
    FILE* lines = fopen(linesPath.c_str(), "w");
    FILE* problems = fopen(problemsPath.c_str(), "w");
    BatchTotals totals = runBatch(plan, GetParam(), fakeRender, {lines, problems, true});
    // Closing flushes the buffered text, which is read back by path below.
    fclose(lines);
    fclose(problems);
    EXPECT_EQ(totals.rendered, 7);
    EXPECT_EQ(totals.failed, 2);
    EXPECT_EQ(totals.skipped, 1);
    // Only rendered files count: 10.5 seconds, not the 13.5 of all nine items.
    EXPECT_DOUBLE_EQ(totals.audioSeconds, 7 * 1.5);
    for (const std::string& output : good)
        EXPECT_EQ(fileText(output).rfind("rendered ", 0), 0u) << output;
    std::string said = fileText(problemsPath);
    EXPECT_NE(said.find(folder.path("bad.wav") + ": cannot read it"), std::string::npos) << said;
    EXPECT_NE(said.find(folder.path("crash.wav") + ": the render stopped on signal 11"), std::string::npos) << said;
    EXPECT_NE(said.find("out/x.wav exists; skipped"), std::string::npos) << said;
    std::string summaries = fileText(linesPath);
    // Each summary is searched for separately, since parallel jobs may finish in any order.
    for (const std::string& output : good)
        EXPECT_NE(summaries.find(output + ": done\n"), std::string::npos) << summaries;
    // Nine items and one skipped entry make ten files, and 10.5 seconds is shown rounded up as
    // 0:11.
    EXPECT_NE(summaries.find("10 files: 7 rendered, 2 failed, 1 skipped; 0:11 of audio"), std::string::npos)
        << summaries;
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchRunConcurrency, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Jobs"; });

}  // namespace
