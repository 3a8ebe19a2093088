// A batch told to stop: SIGINT, SIGTERM or SIGHUP reaching only the parent
// process ends every job with it, leaves no partial output and writes nothing
// more once the parent has gone.
#include <csignal>
#include <thread>

#include "render_tool_fixture.h"

namespace {

// The tool started without waiting for it, its output to files of the scratch folder.
pid_t startTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::string& capture)
{
    // Built before the fork, so the child only has to open, redirect and exec. The result is -1
    // when fork fails; otherwise the caller must reap the process with waitpid.
    ToolCommand command(TRESSMOR_RENDER_PATH, arguments, environment);
    pid_t child = fork();
    if (child == 0) {
        // The child leaves by _exit, which skips the exit handlers and buffers copied from the
        // test process: 126 when redirection fails, 127 when exec does.
        int in = open("/dev/null", O_RDONLY);
        int out = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(out, STDERR_FILENO) < 0)
            _exit(126);
        execve(command.argv[0], command.argv.data(), command.envp.data());
        _exit(127);
    }
    return child;
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    // Linux lists here the children started by the main thread. A process that is gone gives an
    // unreadable file and so an empty result.
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    std::vector<pid_t> children;
    for (pid_t pid; list >> pid;)
        children.push_back(pid);
    return children;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool stillRunning(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or brackets, so the last one is sought; the
    // state letter stands two places after it. In "12 (a) b) S 1" that is S. A missing file gives
    // empty text, which counts as gone.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

class RenderBatchStop : public ToolInScratch, public ::testing::WithParamInterface<int> {};

TEST_P(RenderBatchStop, ASignalToTheParentEndsEveryJobAndNothingIsWrittenAfterwards)
{
    const int signalNumber = GetParam();
    std::filesystem::create_directories(at("in"));
    // Long enough, oversampled, that two jobs are still at work when the signal comes.
    ToolRun made = tool({"--demo", at("in/a.wav"), "--tail", "40"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (int i = 1; i < 6; ++i)
        std::filesystem::copy_file(at("in/a.wav"), at("in/a" + std::to_string(i) + ".wav"));

    pid_t parent = startTool({at("in"), "--recursive", "--out-dir", at("out"), "--jobs", "2", "--oversample", "8",
                              "--plugin", TRESSMOR_PLUGIN_PATH},
                             {"XDG_CONFIG_HOME=" + at("config")}, at("log.txt"));
    ASSERT_GT(parent, 0);
    std::vector<pid_t> jobs;
    // Waits up to 500 times 10 ms, about 5 s. The pids must be taken while the parent lives, since
    // its list of children goes with it.
    for (int tries = 0; tries < 500 && jobs.size() < 2; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        jobs = childrenOf(parent);
    }
    ASSERT_EQ(jobs.size(), 2u) << "the jobs did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The signal goes to the parent's pid and not to its process group, so the jobs do not receive
    // it from the test.
    ASSERT_EQ(kill(parent, signalNumber), 0);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    // The parent must die of the signal itself; exiting with 130 would fail here. exitCodeOf then
    // maps SIGINT, which is 2, to 128 + 2 = 130.
    ASSERT_TRUE(WIFSIGNALED(status)) << fileText(at("log.txt"));
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(exitCodeOf(status), 128 + signalNumber);
    for (pid_t job : jobs)
        EXPECT_FALSE(stillRunning(job)) << "job " << job << " outlived the batch";

    // The error code makes a missing out folder read as empty instead of throwing, and sorting
    // makes two listings comparable.
    auto written = [&] {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(at("out"), ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> atExit = written();
    EXPECT_LT(atExit.size(), 6u);
    for (const std::string& name : atExit)
        EXPECT_EQ(name.rfind(".tressmor-render.", 0), std::string::npos) << "a temporary was left: " << name;
    // A job that outlived the parent would have time to add or rename a file, and the second
    // listing would differ.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(written(), atExit);
    std::string log = fileText(at("log.txt"));
    // sigabbrev_np gives "INT", and insert puts SIG in front before the strings are joined, so the
    // log must hold "stopped by SIGINT".
    EXPECT_NE(log.find("stopped by " + std::string(sigabbrev_np(signalNumber)).insert(0, "SIG")), std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderBatchStop, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string("SIG") + sigabbrev_np(info.param); });

}  // namespace
