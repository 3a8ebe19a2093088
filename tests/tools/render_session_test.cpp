// tressmor-render as a session at a terminal: the progress line, a tail of
// silence after the input, the MIDI map it renders with; and the snapshot
// tool's own command line.
#include <gtest/gtest.h>

#include "name_match.h"
#include "render_support.h"

namespace {

// Drives the render tool and the snapshot tool through their command lines and checks what a user
// would see: text on a terminal, warnings, exit codes and the files written. The progress test
// captures a terminal's screen and splits it into the lines drawn over each other. The MIDI tests
// set up two competing map files and compare the tool's output with a render made inside the test
// process. The name tests call matchName directly, and one then checks the same lookup through the
// tool.
constexpr int kRate = 44100;

// ---------------------------------------------------------------- progress

// The lines drawn in place: the text between carriage returns, escapes removed.
std::vector<std::string> drawnLines(const std::string& screen)
{
    std::vector<std::string> lines;
    std::string plain = screen;
    // The erase sequence is three bytes long and has to go first: left at the start of a part, it
    // would keep '[' from being the first character, and the line would be dropped below.
    for (size_t at; (at = plain.find("\x1b[K")) != std::string::npos;)
        plain.erase(at, 3);
    std::istringstream parts(plain);
    std::string part;
    // Progress lines open with the bar's '['; empty parts and the summary do not, so they are left
    // out.
    while (std::getline(parts, part, '\r'))
        if (part.find('[') == 0)
            lines.push_back(part);
    return lines;
}

// "] 42% ": the bar closed, then the share done.
bool showsPercent(const std::string& line)
{
    size_t at = line.find("] ");
    if (at == std::string::npos)
        return false;
    // For "] 42% " at is 0 and digits is 4, the place of the percent sign. Without a number digits
    // equals at + 2, and with nothing after the number it is npos; both are refused.
    size_t digits = line.find_first_not_of("0123456789", at + 2);
    return digits > at + 2 && digits != std::string::npos && line.compare(digits, 2, "% ") == 0;
}

struct TerminalCase {
    const char* name;
    int columns;
    // 0 leaves the terminal at its first width.
    int resizeTo;
    const char* wording;  // in the last line drawn
};

class ProgressLine : public RenderTool, public ::testing::WithParamInterface<TerminalCase> {};

TEST_P(ProgressLine, FitsTheTerminalAndRedrawsInPlace)
{
    const TerminalCase& c = GetParam();
    ASSERT_TRUE(writeSound(in(), testSignal(2, kRate, 0.2), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Enough silence after the input for the render to last well over the
    // second after which the line shows, on a fast machine too (600 s of
    // audio take under a second on an idle one).
    TerminalRun run = runOnTerminal({in(), out(), "--tail", "2400", "--plugin", TRESSMOR_PLUGIN_PATH}, isolated(),
                                    c.columns, c.resizeTo);
    ASSERT_EQ(run.exitCode, 0) << run.screen;
    std::vector<std::string> lines = drawnLines(run.screen);
    ASSERT_GE(lines.size(), 3u) << run.screen;
    int width = c.resizeTo > 0 ? c.resizeTo : c.columns;
    // The last two lines are taken as drawn after any resize, so they are held to the final width.
    // They may fall up to three characters short of width - 1: 36 to 39 characters on 40 columns,
    // 26 to 29 after narrowing to 30.
    for (const std::string& line : {lines[lines.size() - 2], lines.back()}) {
        EXPECT_LE(static_cast<int>(line.size()), width - 1) << line;
        EXPECT_GE(static_cast<int>(line.size()), width - 1 - 3) << "the bar should fill the width: " << line;
        EXPECT_NE(line.find(c.wording), std::string::npos) << line;
        EXPECT_TRUE(showsPercent(line)) << line;
    }
    // Earlier lines may date from before the resize, so they are held to the starting width only.
    for (const std::string& line : lines)
        EXPECT_LE(static_cast<int>(line.size()), c.columns - 1) << line;
    // One line feed only: the summary's, after the progress line is cleared.
    size_t summary = run.screen.find("out.wav: ");
    ASSERT_NE(summary, std::string::npos) << run.screen;
    // The first line feed on the whole screen must also be the first one after the summary begins,
    // which rules out any before it.
    EXPECT_EQ(run.screen.find('\n'), run.screen.find('\n', summary)) << "a progress update started a new line";
}

INSTANTIATE_TEST_SUITE_P(Widths, ProgressLine,
                         ::testing::Values(TerminalCase{"Columns40", 40, 0, " left"},
                                           TerminalCase{"Columns120", 120, 0, " elapsed, "},
                                           TerminalCase{"NarrowedTo30", 120, 30, " +"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- tail

TEST_F(RenderTool, TailAddsThatMuchSilenceAfterTheInputAndTheFilterRingsIntoIt)
{
    Planar signal = testSignal(1, kRate, 0.2);
    ASSERT_TRUE(writeSound(in(), signal, kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = tool({in(), out(), "--tail", "0.5", "--set", "FiltFreq=1 kHz", "--set", "FiltResn=1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    // 0.2 s of input is 8820 frames and the 0.5 s tail adds 22050, 30870 together.
    EXPECT_EQ(result.info.frames, 8820 + 22050);
    float ringing = 0.0f;
    // The 441 frames right after the input are the first 10 ms of the tail. The input there is
    // silence, so any level comes from the filter still ringing.
    for (size_t i = 8820; i < 8820 + 441; ++i)
        ringing = std::max(ringing, std::fabs(result.channels[0][i]));
    EXPECT_GT(ringing, 1e-4f) << "the resonant filter should ring on past the input";
    // Without --tail the output is exactly as long as the input.
    ToolRun none = tool({in(), out("plain.wav")});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    SoundFile plain;
    ASSERT_TRUE(readSound(out("plain.wav"), plain));
    EXPECT_EQ(plain.info.frames, 8820);
}

// ---------------------------------------------------------------- MIDI map

class MidiMapFile : public RenderTool {
protected:
    void SetUp() override
    {
        RenderTool::SetUp();
        ASSERT_TRUE(writeSound(in(), testSignal(2, kRate, 0.5), kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        // The per-user map binds controller 74 to nothing the test sends; the given one to Filter Frequency.
        std::filesystem::create_directories(folder.path("config/Brackwater"));
        // The second number is the controller. This map gives controller 1 a parameter and leaves
        // 74 without one, which the warning tests below depend on.
        std::ofstream(perUser()) << "25 1\n";
        // The folder and file names repeat those of the per-user map, so that maps can itself
        // serve as a config folder for the direct render.
        std::filesystem::create_directories(folder.path("maps/Brackwater"));
        std::ofstream(folder.path("maps/Brackwater/Tressmor MIDI Assignments.txt")) << "21 74\n";
    }
    std::string perUser() { return folder.path("config/Brackwater/Tressmor MIDI Assignments.txt"); }
    std::string given() { return folder.path("maps/Brackwater/Tressmor MIDI Assignments.txt"); }
};

TEST_F(MidiMapFile, RendersWithTheGivenMapAndLeavesThePerUserOneAlone)
{
    struct stat before {};
    ASSERT_EQ(stat(perUser().c_str(), &before), 0);
    std::vector<std::string> environment = isolated();
    // A temporary folder of the test's own lets the last check prove that the tool cleared away
    // what it put there.
    environment.push_back("TMPDIR=" + folder.path("tmp"));
    std::filesystem::create_directories(folder.path("tmp"));
    ToolRun run = runTool({in(), out(), "--midi-map", given(), "--midi-cc", "74=10@0.1", "--midi-cc", "74=90@0.3",
                           "--plugin", TRESSMOR_PLUGIN_PATH},
                          environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    // The same plug-in made with the given map's folder as its config folder.
    setenv("XDG_CONFIG_HOME", folder.path("maps").c_str(), 1);
    DirectSetup direct;
    // Cues are timed in frames: 0.1 s * 44100 = 4410 and 0.3 s * 44100 = 13230, the same moments
    // as the --midi-cc arguments.
    direct.cues = {{4410, 74, 10}, {13230, 74, 90}};
    SoundFile source;
    ASSERT_TRUE(readSound(in(), source));
    Planar expected = renderDirectly(source.channels, kRate, direct);
    // The samples must be equal, not merely close. The next check guards against both renders
    // ignoring the controller and agreeing for that reason.
    EXPECT_EQ(expected, result.channels);
    EXPECT_NE(expected, source.channels) << "the controller should have moved the filter";
    struct stat after {};
    ASSERT_EQ(stat(perUser().c_str(), &after), 0);
    EXPECT_EQ(fileText(perUser()), "25 1\n");
    // A rewrite with the same text would pass the content check, so the time of modification is
    // compared to the nanosecond.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path("tmp"))) << "the private config folder was left";
}

TEST_F(MidiMapFile, AnUnboundControllerIsWarnedAboutAndTheRenderGoesOn)
{
    // Under the per-user map controller 74 is unbound and 1 is bound, so one message draws the
    // warning and the other must not.
    ToolRun run = tool({in(), out(), "--midi-cc", "74=10@0.1", "--midi-cc", "1=64@0.2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: controller 74 is bound to no parameter of Tressmor (MIDI map " + perUser() +
                           "); its messages change nothing"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("controller 1 "), std::string::npos) << run.err;
    SoundFile result;
    EXPECT_TRUE(readSound(out(), result));
}

// A change timed after the end (of the input and its tail) cannot be sent: the
// render says so, alone and in a batch, and the changes inside it are sent.
TEST_F(MidiMapFile, AControlChangeAfterTheEndIsWarnedAbout)
{
    SoundFile input;
    ASSERT_TRUE(readSound(in(), input));
    double seconds = static_cast<double>(input.info.frames) / input.info.samplerate;
    std::string late = "1=64@" + std::to_string(seconds + 0.5);
    ToolRun run = tool({in(), out(), "--midi-cc", "1=10@0.1", "--midi-cc", late});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: --midi-cc 1=64@"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("comes after the end of the render"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("1=10@"), std::string::npos) << run.err;

    // One second of tail moves the end to 1.5 s, so the same change now falls inside the render.
    ToolRun tailed = tool({in(), out(), "--midi-cc", late, "--tail", "1"});
    ASSERT_EQ(tailed.exitCode, 0) << tailed.err;
    EXPECT_EQ(tailed.err.find("after the end"), std::string::npos) << tailed.err;

    ToolRun batch = tool({in(), "--out-dir", folder.path("batch"), "--midi-cc", late});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // In a batch the warning is expected on standard output, not on standard error as for a single
    // file.
    EXPECT_NE(batch.out.find("warning: --midi-cc 1=64@"), std::string::npos) << batch.out;
}

TEST_F(MidiMapFile, AMissingMapFileIsAnError)
{
    ToolRun run = tool({in(), out(), "--midi-map", folder.path("missing.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--midi-map: cannot read " + folder.path("missing.txt")), std::string::npos) << run.err;
    // The error has to come before any output file is made.
    EXPECT_NE(access(out().c_str(), F_OK), 0);
}

// ---------------------------------------------------------------- programs by name

TEST(ProgramNames, AFullNameFindsTheNameHostsSeeCutTo24Characters)
{
    std::vector<std::vector<std::string>> names{{"Series - Electric Compan"}, {"Series - Error Prone"}, {"Short"}};
    // The stored name is 24 characters long and the query 25, so the query matches as the uncut
    // form. The index counts entries of the outer list, and -1 means no match.
    EXPECT_EQ(matchName("Series - Electric Company", names).index, 0);
    EXPECT_EQ(matchName("series - electric company", names).index, 0);
    // Only names at the hosts' length are taken as cut; a short one is not a prefix match.
    EXPECT_EQ(matchName("Shorter", names).index, -1);
    // The rule works one way: a query shorter than the stored name is not completed to it.
    EXPECT_EQ(matchName("Series - Electric", names).index, -1);
}

// Six factory names end in a blank ("Knocker ", "Series - Acid Base "): the
// name as it shows, without the blank, finds them, in any case.
TEST(ProgramNames, ANameStoredWithATrailingBlankIsFoundWithoutIt)
{
    const std::vector<std::vector<std::string>> names{{"Knocker "}, {"Knock"}, {"Series - Acid Base "}};
    // "Knock" and "Knocker " sit side by side so that dropping the blank cannot blur them: each
    // query must reach its own entry. The stored form with its blank still matches too.
    const std::pair<const char*, int> cases[] = {
        {"Knocker", 0},
        {"knocker", 0},
        {"Knocker ", 0},
        {"Knock", 1},
        {"Series - Acid Base", 2},
        {"series - acid base", 2},
    };
    for (const auto& [query, index] : cases)
        EXPECT_EQ(matchName(query, names).index, index) << query;
}

TEST_F(RenderTool, AProgramIsFoundByItsFullNameWhereThePluginStoresItCut)
{
    int cut = programIndex("Series - Electric Compan");
    if (cut < 0)
        GTEST_SKIP() << "no program name cut to 24 characters in this bank";
    ToolRun run = tool({"--program", "Series - Electric Company", "--list-programs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    char current[64];
    // The star marks the program in use and the number is padded to three places, so program 7
    // would read "*  7" before the quoted name.
    snprintf(current, sizeof(current), "*%3d  \"Series - Electric Compan\"", cut);  // the --list-programs line
    EXPECT_NE(run.out.find(current), std::string::npos) << run.out;
}

TEST(SnapshotTool, HelpExitsZeroAndAnUnknownProgramIsNamedWithTheNearOnes)
{
    ToolWiring wiring;
    // The wiring names the program to run, here the snapshot tool in place of the render tool.
    wiring.program = TRESSMOR_SNAPSHOT_PATH;
    ToolRun help = runTool({"--help"}, {}, wiring);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("--program NAME|NUMBER"), std::string::npos) << help.out;
    ToolRun wrong = runTool({"--plugin", TRESSMOR_PLUGIN_PATH, "--program", "Warp Factr"}, {}, wiring);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("unknown program \"Warp Factr\"; did you mean \"Warp Factor\"?"), std::string::npos)
        << wrong.err;
    ToolRun bad = runTool({"--frobnicate"}, {}, wiring);
    EXPECT_EQ(bad.exitCode, 2);
}

// Every refusal names what was wrong, not only the usage.
TEST(SnapshotTool, EveryRefusalSaysWhatWasWrong)
{
    struct Refusal {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with a command line that cannot be understood, 1 with a well-formed one
    // whose file or plug-in cannot be used. The message is matched as a part of the error text, so
    // a usage text around it does no harm.
    const Refusal refusals[] = {
        {{"--frobnicate"}, 2, "tressmor-snapshot: unknown option --frobnicate"},
        {{"stray"}, 2, "unexpected argument \"stray\""},
        {{"--scale", "3"}, 2, "--scale takes 1, 1.5 or 2 (100, 150 or 200 %), not \"3\""},
        {{"--output"}, 2, "--output needs a value"},
        {{"--output", "/nonexistent-folder/x.png"}, 1, "cannot write /nonexistent-folder/x.png: /nonexistent-folder: "},
        {{"--output", "/tmp"}, 1, "cannot write /tmp: it is a folder"},
        {{"--plugin", "/nonexistent.so", "--output", "/tmp/x.png"}, 1, "/nonexistent.so"},
    };
    ToolWiring wiring;
    wiring.program = TRESSMOR_SNAPSHOT_PATH;
    for (const Refusal& refusal : refusals) {
        ToolRun run = runTool(refusal.arguments, {}, wiring);
        EXPECT_EQ(run.exitCode, refusal.exitCode) << refusal.says;
        EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
    }
}

// The width and height from a PNG's header chunk; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> pngDimensions(const std::string& bytes)
{
    // The signature takes 8 bytes and the chunk length 4, which puts the chunk type at 12, the
    // width at 16 and the height at 20. The last byte read is number 23, hence the minimum of 24.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        // PNG numbers are stored high byte first. Reading them as unsigned char keeps bytes from
        // 0x80 up from turning negative: 00 00 04 C2 gives 4 * 256 + 194 = 1218.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    return {word(16), word(20)};
}

TEST(SnapshotTool, ScaleRendersTheEditorAtThatSizeWhateverTheSavedSizeSays)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.path("config/Brackwater"));
    std::ofstream(scratch.path("config/Brackwater/Tressmor Settings.txt")) << "editor-size 150\n";
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + scratch.path("config")};
    ToolWiring wiring;
    wiring.program = TRESSMOR_SNAPSHOT_PATH;
    struct Case {
        const char* scale;
        uint32_t width, height;
    };
    // Scale 2 doubles 609 x 334 to 1218 x 668. The case without --scale takes the saved 150 %,
    // where 609 * 1.5 = 913.5 comes out as 913. It runs last, so it also shows that the scaled
    // runs before it did not change the saved size.
    const Case cases[] = {{"2", 1218, 668}, {"1", 609, 334}, {nullptr, 913, 501}};
    for (const Case& c : cases) {
        // A null pointer cannot be streamed as text, so the case without a scale gets words of its
        // own.
        SCOPED_TRACE(c.scale != nullptr ? c.scale : "the saved size");
        std::string output = scratch.path("editor.png");
        std::vector<std::string> arguments = {"--plugin", TRESSMOR_PLUGIN_PATH, "--quiet-meters", "--output", output};
        if (c.scale != nullptr) {
            arguments.push_back("--scale");
            arguments.push_back(c.scale);
        }
        ToolRun run = runTool(arguments, environment, wiring);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(pngDimensions(fileText(output)), std::make_pair(c.width, c.height));
    }
    // The user's saved choice is left as it was.
    EXPECT_EQ(fileText(scratch.path("config/Brackwater/Tressmor Settings.txt")), "editor-size 150\n");
    // A valid saved size does not stand in for a bad --scale; the command is still refused.
    EXPECT_EQ(runTool({"--scale", "3"}, environment, wiring).exitCode, 2);
}

}  // namespace
