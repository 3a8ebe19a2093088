// Program, bank and render state files on the command line: saved, loaded back
// to the same render, refused with a message and no output.
#include "render_tool_fixture.h"

#include "preset_file.h"

namespace {

class RenderState : public ToolInScratch {
protected:
    void SetUp() override
    {
        ToolInScratch::SetUp();
        ASSERT_TRUE(writeSound(at("in.wav"), testSignal(2, 44100.0f, 0.4), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    }
    // One edit of each kind: typed text with a unit, a raw host value after @, and a choice by
    // name. A saved state has to carry all three.
    const std::vector<std::string> edits = {"--program", "Warp Factor",           "--set", "Lo XOver=500 Hz",
                                            "--set",     "MidKnob2=@0.123456789", "--set", "Hi Type=RingMod"};
    std::vector<std::string> with(std::vector<std::string> words, const std::vector<std::string>& more)
    {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    }
};

TEST_F(RenderState, APresetSavedAndLoadedIntoAnotherProgramRendersTheSame)
{
    ToolRun saved = tool(with({"--save-preset", at("p.fxp")}, edits));
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_TRUE(saved.out.empty()) << saved.out;  // nothing rendered
    ASSERT_EQ(tool(with({at("in.wav"), at("edited.wav")}, edits)).exitCode, 0);
    // Loading starts from Multi Init, so a value the preset failed to carry would keep that
    // program's setting and could change the sound. The name "Warp Factor" in the output must come
    // from the preset, as this command line does not give it.
    ToolRun loaded = tool({at("in.wav"), at("loaded.wav"), "--program", "Multi Init", "--preset", at("p.fxp")});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("\"Warp Factor\""), std::string::npos) << loaded.out;
    EXPECT_TRUE(sameSound(at("edited.wav"), at("loaded.wav")));
}

TEST_F(RenderState, ABankOfEveryProgramRoundTripsByteForByte)
{
    ToolRun first = tool(with({"--save-bank", at("one.fxb")}, edits));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // A 156-byte bank header, then 64 programs of 160 bytes: a 56-byte header and 26 four-byte
    // values each. That makes 156 + 64 * 160 = 10396 bytes.
    EXPECT_EQ(fileText(at("one.fxb")).size(), 156u + 64u * (56u + 4u * 26u));
    ToolRun second = tool({"--bank", at("one.fxb"), "--save-bank", at("two.fxb")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(sameBytes(at("one.fxb"), at("two.fxb")));
    // The bank remembers the edited program as current; --program chooses another in it.
    ASSERT_EQ(tool(with({at("in.wav"), at("edited.wav")}, edits)).exitCode, 0);
    ASSERT_EQ(tool({at("in.wav"), at("banked.wav"), "--bank", at("one.fxb")}).exitCode, 0);
    EXPECT_TRUE(sameSound(at("edited.wav"), at("banked.wav")));
    ToolRun other = tool({"--bank", at("one.fxb"), "--program", "Multi Init", "--list-params"});
    EXPECT_NE(other.out.find("Thru"), std::string::npos) << other.out;
}

struct RefusedFile {
    const char* name;
    const char* option;
    size_t offset;       // where the damage goes
    std::string bytes;   // written there; empty: the file is cut at offset
    const char* reason;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedFile. Failure messages then show the case name in place of a dump of the struct's bytes.
void PrintTo(const RefusedFile& c, std::ostream* out)
{
    *out << c.name;
}

// RenderState already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RenderStateRefusal : public RenderState, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RenderStateRefusal, IsRefusedNamingTheFileAndNothingIsWritten)
{
    const RefusedFile& c = GetParam();
    bool bank = std::string(c.option) == "--bank";
    // The tool writes the good file itself, so the damage done below is the only difference that
    // can get it refused.
    ASSERT_EQ(tool({bank ? "--save-bank" : "--save-preset", at("good")}).exitCode, 0);
    std::string bytes = fileText(at("good"));
    if (c.bytes.empty())
        bytes.resize(c.offset);
    else
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool opens it.
    std::ofstream(at("bad"), std::ios::binary) << bytes;
    ToolRun run = tool({at("in.wav"), at("out.wav"), c.option, at("bad")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(std::string(c.option) + " " + at("bad") + " "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(at("out.wav")));
    // The whole folder is compared, so a leftover under any other name, such as a temporary file,
    // fails as well.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"bad", "good", "in.wav"}));
}

// Offsets follow the VST fxp and fxb layout: 8 holds the form, 16 the plug-in's id, 24 the
// parameter count. The corrupt value lies in the sixth program, which starts at 156 + 160 * 5 =
// 956; 60 bytes in is its second value, after the 56-byte header. The count needs the explicit
// length 4: a literal that begins with a zero byte would make an empty string, and that means a
// cut.
INSTANTIATE_TEST_SUITE_P(Forms, RenderStateRefusal,
                         ::testing::Values(RefusedFile{"OtherPlugin", "--preset", 16, "Abcd", "is for another plug-in"},
                                           RefusedFile{"WrongParameterCount", "--preset", 24,
                                                       std::string("\0\0\0\x19", 4), "holds 25 parameters"},
                                           RefusedFile{"Truncated", "--preset", 100, "", "is truncated"},
                                           RefusedFile{"ProgramChunk", "--preset", 8, "FPCh", "\"FPCh\""},
                                           RefusedFile{"BankChunk", "--bank", 8, "FBCh", "\"FBCh\""},
                                           RefusedFile{"TruncatedBank", "--bank", 5000, "", "is truncated"},
                                           RefusedFile{"CorruptValueInBank", "--bank", 156 + 160 * 5 + 60,
                                                       "\x7f\xc0\0\0", "is corrupt"},
                                           RefusedFile{"BankAsPreset", "--preset", 8, "FxBk", "is a bank file"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderState, SettingsRoundTripThroughAsSettings)
{
    ToolRun listed = tool(with({"--list-params", "--as-settings"}, edits));
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("Lo XOver=500 Hz\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Hi Type=RingMod\n"), std::string::npos) << listed.out;
    std::ofstream(at("state.txt")) << listed.out;

    // The listing read back must print as itself. Here the file is applied over plain Warp Factor,
    // and further down over Multi Init, where the values that differ must come from the file.
    ToolRun again = tool({"--program", "Warp Factor", "--settings", at("state.txt"), "--list-params", "--as-settings"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, listed.out);
    ASSERT_EQ(tool(with({at("in.wav"), at("edited.wav")}, edits)).exitCode, 0);
    ToolRun applied = tool({at("in.wav"), at("settled.wav"), "--program", "Multi Init", "--settings", at("state.txt")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_TRUE(sameSound(at("edited.wav"), at("settled.wav")));

    std::ofstream(at("bad.txt")) << "# comment\nLo XOver=550 Hz\nnot an assignment\n";
    ToolRun refused = tool({at("in.wav"), at("no.wav"), "--settings", at("bad.txt")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(at("bad.txt") + ":3: expected PARAM=VALUE"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(at("no.wav")));
}

// Factory programs store engine choices as host values ("Warp" as
// 0.714286029) that the name sets a hair apart; the name sounds the same, so
// it is what --as-settings writes, and the state written renders as the program.
TEST_F(RenderState, ChoicesOfFactoryProgramsAreWrittenByNameAndRenderTheSame)
{
    for (const char* program : {"Warp Factor", "Series - Zentrox", "Boxy Bits"}) {
        ToolRun listed = tool({"--program", program, "--list-params", "--as-settings"});
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        std::istringstream lines(listed.out);
        for (std::string line; std::getline(lines, line);)
            for (const char* choice : {"Type=", "Mode=", "Activ"}) {
                // The @ marks a raw host value, so a choice line holding one was not written by
                // name. Other lines may hold one.
                if (line.find(choice) != std::string::npos) {
                    EXPECT_EQ(line.find('@'), std::string::npos) << program << ": " << line;
                }
            }
        std::ofstream(at("state.txt")) << listed.out;
        ASSERT_EQ(tool({at("in.wav"), at("program.wav"), "--program", program}).exitCode, 0);
        // No --program is given, so the state file alone must bring back the program's sound.
        ToolRun applied = tool({at("in.wav"), at("state.wav"), "--settings", at("state.txt")});
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        EXPECT_TRUE(sameBytes(at("program.wav"), at("state.wav"))) << program;
    }
}

}  // namespace
