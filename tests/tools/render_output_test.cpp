// What tressmor-render does to what OUT names: only ever a complete file, put
// in place in the way that suits what OUT is, and never a damaged one.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "render_support.h"

namespace {

// Runs the render tool as a separate process in a scratch folder and checks what is then at the
// output path: a device, a pipe, standard output, a symbolic link or an earlier file. The fixture
// writes a 0.1 s mono input first, so a good result has 44100 * 0.1 = 4410 frames. Several tests
// also compare the folder's whole listing, which catches a temporary left behind. The
// parameterised fixtures add a table of cases to the same setup.
constexpr int kRate = 44100;

class RenderOutput : public RenderTool {
protected:
    void SetUp() override
    {
        RenderTool::SetUp();
        // Short and mono: small enough for a pipe's buffer.
        ASSERT_TRUE(writeSound(in(), testSignal(1, kRate, 0.1), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
    // The frames of a rendered WAV held in `bytes`.
    long long framesIn(const std::string& bytes)
    {
        // The bytes go through a file because readSound takes a path. The file is removed again so
        // that folder listings compared afterwards do not show it; bytes that do not read as sound
        // give -1, which matches no expected count.
        std::string path = folder.path("check.wav");
        std::ofstream(path, std::ios::binary) << bytes;
        SoundFile sound;
        long long frames = readSound(path, sound) ? sound.info.frames : -1;
        unlink(path.c_str());
        return frames;
    }
};

TEST_F(RenderOutput, ADeviceNodeIsWrittenIntoAndStaysADevice)
{
    struct stat before {};
    ASSERT_EQ(stat("/dev/null", &before), 0);
    ToolRun run = tool({in(), "/dev/null"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat after {};
    // lstat looks at the path itself, so a regular file or a link put in the device's place would
    // show here.
    ASSERT_EQ(lstat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(RenderOutput, AFifoReceivesTheWholeFile)
{
    std::string fifo = folder.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Held open for reading, so the tool's open does not wait; the file fits the pipe's buffer.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ToolRun run = tool({in(), fifo});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string bytes;
    char buffer[4096];
    // The tool has exited, so no writer is left and read returns 0 once the pipe is drained. The
    // samples alone are 4410 * 2 = 8820 bytes, more than one 4096-byte read.
    for (ssize_t got; (got = read(reader, buffer, sizeof(buffer))) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    close(reader);
    EXPECT_EQ(framesIn(bytes), 4410);
    struct stat status {};
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"fifo", "in.wav"}));
}

TEST_F(RenderOutput, DashWritesTheFileToStandardOutputAndTheSummaryToStandardError)
{
    ToolRun run = tool({in(), "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A line of text mixed into run.out would damage the WAV, so the summary is looked for in
    // run.err.
    EXPECT_EQ(framesIn(run.out), 4410);
    EXPECT_NE(run.err.find("standard output: 0.10 s of mono"), std::string::npos) << run.err;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav"}));
}

TEST_F(RenderOutput, DashAsInputReadsStandardInput)
{
    ToolWiring wiring;
    wiring.input = in();
    ToolRun run = runTool({"-", out(), "--plugin", TRESSMOR_PLUGIN_PATH}, isolated(), wiring);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    EXPECT_EQ(result.info.frames, 4410);
}

struct LinkCase {
    const char* name;
    bool targetExists;
};

class LinkedOutput : public RenderOutput, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedOutput, TheLinkStaysAndItsTargetGetsTheFile)
{
    ASSERT_EQ(mkdir(folder.path("store").c_str(), 0755), 0);
    if (GetParam().targetExists)
        std::ofstream(folder.path("store/real.wav")) << "an earlier result\n";
    // The link's text is relative and resolves from the folder that holds the link. In the
    // Dangling case store exists but real.wav does not, so the tool has to create it through the
    // link.
    ASSERT_EQ(symlink("store/real.wav", out("link.wav").c_str()), 0);
    ToolRun run = tool({in(), out("link.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    char target[256] = {};
    // readlink fails with -1 on a regular file, which is how a replaced link shows. It adds no
    // terminating zero; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink(out("link.wav").c_str(), target, sizeof(target) - 1), 0) << "the link was replaced";
    EXPECT_STREQ(target, "store/real.wav");
    SoundFile result;
    ASSERT_TRUE(readSound(folder.path("store/real.wav"), result));
    EXPECT_EQ(result.info.frames, 4410);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "link.wav", "store"}));
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedOutput, ::testing::Values(LinkCase{"ToAFile", true}, LinkCase{"Dangling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class KeptModes : public RenderOutput, public ::testing::WithParamInterface<mode_t> {};

TEST_P(KeptModes, AnEarlierOutputKeepsItsPermissionBits)
{
    std::ofstream(out()) << "an earlier result\n";
    // chmod sets these bits exactly, where a mode given at creation would be reduced by the umask.
    ASSERT_EQ(chmod(out().c_str(), GetParam()), 0);
    ToolRun run = tool({in(), out()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat status {};
    ASSERT_EQ(stat(out().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam());
    SoundFile result;
    EXPECT_TRUE(readSound(out(), result));
}

// The name carries the mode in decimal: 0640 runs as Mode416.
INSTANTIATE_TEST_SUITE_P(Modes, KeptModes, ::testing::Values(0600, 0640, 0604, 0666),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

TEST_F(RenderOutput, AReadOnlyFileIsRefusedAsCpWouldEvenInAWritableFolder)
{
    std::ofstream(out()) << "an earlier result\n";
    // Renaming over a file needs write permission on the folder, not on the file, so a tool that
    // renames a finished file into place has to look at this mode itself to refuse.
    ASSERT_EQ(chmod(out().c_str(), 0444), 0);
    ToolWiring wiring;
    if (geteuid() == 0) {
        // Root may write any file; an ordinary user, which cp refuses, is what is tested.
        wiring.user = 65534;
        wiring.group = 65534;
        // The other user must be able to create files in the folder and read the input, or the
        // refusal could come from those and not from the 0444 output.
        ASSERT_EQ(chmod(folder.root().c_str(), 0777), 0);
        ASSERT_EQ(chmod(in().c_str(), 0644), 0);
    }
    ToolRun run = runTool({in(), out(), "--plugin", TRESSMOR_PLUGIN_PATH}, isolated(), wiring);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write " + out() + ": Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(fileText(out()), "an earlier result\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

struct BrokenInputCase {
    const char* name;
    long keepBytes;  // of the written file; -1 keeps it whole
    double seconds;
    const char* message;
};

class BrokenInputs : public RenderOutput, public ::testing::WithParamInterface<BrokenInputCase> {};

TEST_P(BrokenInputs, AreErrorsThatSayHowFarTheyGotAndLeaveOutAlone)
{
    const BrokenInputCase& c = GetParam();
    std::string broken = in("broken.wav");
    // The header is written for the full length and truncate leaves it alone, so it then promises
    // more than the file holds. Truncated keeps 20044 bytes: 5000 of 8820 frames, and 5000 / 44100
    // is the 0.11 s in the message.
    ASSERT_TRUE(writeSound(broken, testSignal(2, kRate, c.seconds), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    if (c.keepBytes >= 0) {
        ASSERT_EQ(truncate(broken.c_str(), c.keepBytes), 0);
    }
    std::ofstream(out()) << "an earlier result\n";
    ToolRun run = tool({broken, out()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(fileText(out()), "an earlier result\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"broken.wav", "in.wav", "out.wav"}));
}

// 0.2 s of 16-bit stereo holds 8820 frames of 4 bytes after a 44-byte header.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenInputs,
    ::testing::Values(BrokenInputCase{"Truncated", 44 + 4 * 5000, 0.2,
                                      "broken.wav is cut short: its header promises 35280 bytes of audio, the file "
                                      "holds 20000; it ended after 0.11 s (5000 frames)"},
                      BrokenInputCase{"HeaderOnly", 44, 0.2,
                                      "broken.wav is cut short: its header promises 35280 bytes of audio, the file "
                                      "holds 0"},
                      BrokenInputCase{"Empty", -1, 0.0, "broken.wav has no audio"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pid that is certainly not running: a child that has been waited for.
pid_t goneProcess()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is waited for, an exited child stays in the process table and its pid still counts
    // as existing.
    waitpid(child, &status, 0);
    return child;
}

TEST_F(RenderOutput, RemovesTheTemporariesOfGoneRendersAndNoOthers)
{
    // The three names test the pid field: a finished process, this test, which is still running,
    // and a file that shares the prefix but has no pid. Only the first may go.
    std::string gone = ".tressmor-render." + std::to_string(goneProcess()) + ".a1b2c3";
    std::string living = ".tressmor-render." + std::to_string(getpid()) + ".d4e5f6";
    std::string foreign = ".tressmor-render-notes.txt";
    for (const std::string& name : {gone, living, foreign})
        std::ofstream(folder.path(name)) << "left behind\n";
    ToolRun run = tool({in(), out()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected{foreign, living, "in.wav", "out.wav"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
}

TEST_F(RenderOutput, ARenderKilledWithSigkillLeavesNothingBehind)
{
    // Built before the fork, so the child has just system calls to make. The 3000 s tail is there
    // to keep the render busy past the moment of the kill.
    ToolCommand command(TRESSMOR_RENDER_PATH, {in(), out(), "--tail", "3000", "--plugin", TRESSMOR_PLUGIN_PATH},
                        isolated());
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execve(command.argv[0], command.argv.data(), command.envp.data());
        // Reached if execve fails. The status is then an ordinary exit, which the WIFSIGNALED
        // check below reports.
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // well into the render
    // SIGKILL cannot be caught, so no handler in the tool can tidy up; the listing shows the
    // folder as the render had it at that moment.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the render ended before it was killed";
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav"}));
}

TEST_F(RenderOutput, SamplesClippedByAnIntegerFormatAreCountedWithAHint)
{
    const char* gain = "/usr/lib/vst/3BandEQ-vst.so";  // DPF's 3-band EQ, where installed: +24 dB master
    if (access(gain, R_OK) != 0)
        GTEST_SKIP() << gain << " is not installed";
    // The same gain is rendered twice: integer output has to cut samples beyond full scale and
    // count them, while float can hold them, so no count may appear. The last run, without the
    // gain, shows the note is absent when nothing clips.
    ToolRun clipped = runTool({in(), out(), "--plugin", gain, "--set", "Master=12 dB"}, isolated());
    ASSERT_EQ(clipped.exitCode, 0) << clipped.err;
    EXPECT_NE(clipped.out.find("samples clipped at full scale (--float keeps them)"), std::string::npos) << clipped.out;
    ToolRun floats = runTool({in(), out(), "--plugin", gain, "--set", "Master=12 dB", "--float"}, isolated());
    ASSERT_EQ(floats.exitCode, 0) << floats.err;
    EXPECT_EQ(floats.out.find("clipped"), std::string::npos) << floats.out;
    ToolRun quiet = tool({in(), out()});
    EXPECT_EQ(quiet.out.find("clipped"), std::string::npos) << quiet.out;
}

}  // namespace
