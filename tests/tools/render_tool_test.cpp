// tressmor-render run as a user runs it, on small generated files, against
// the same plug-in driven directly through the host library.
#include <gtest/gtest.h>

#include "render_support.h"

namespace {

// Only the bench test uses this constant, as the plug-in given to --against. The error table
// further down has its own constant, kP, with the same path.
const std::string kPlugin = TRESSMOR_PLUGIN_PATH;

::testing::AssertionResult samePlanar(const Planar& expected, const Planar& actual)
{
    // The channel counts, and below them the frame counts, are compared before the samples,
    // because the sample loop indexes both sides with the expected sizes.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " channels expected, " << actual.size() << " got";
    for (size_t c = 0; c < expected.size(); ++c) {
        if (expected[c].size() != actual[c].size())
            return ::testing::AssertionFailure() << "channel " << c << ": " << expected[c].size()
                                                 << " frames expected, " << actual[c].size() << " got";
        // Comparing bytes rather than values makes the match exact to the bit: 0.0f and -0.0f
        // count as different, and a NaN equals a NaN with the same bits, which == would deny. The
        // first mismatch ends the comparison, so the message names the earliest frame of the
        // lowest channel that differs.
        for (size_t i = 0; i < expected[c].size(); ++i)
            if (std::memcmp(&expected[c][i], &actual[c][i], sizeof(float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << " frame " << i << ": " << expected[c][i]
                                                     << " expected, " << actual[c][i] << " got";
    }
    return ::testing::AssertionSuccess();
}

// Walks only the channels and frames both sides have and returns the largest absolute difference,
// or 0 when there is no overlap. A difference in length does not show in the result, so samePlanar
// is the one to use where the shape matters too.
float largestDifference(const Planar& a, const Planar& b)
{
    float largest = 0.0f;
    for (size_t c = 0; c < a.size() && c < b.size(); ++c)
        for (size_t i = 0; i < a[c].size() && i < b[c].size(); ++i)
            largest = std::max(largest, std::fabs(a[c][i] - b[c][i]));
    return largest;
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
    int channels;
    int rate;
    // Goes both to the tool's --block and to the direct run's blockSize, so that the two cut the
    // signal alike.
    int block;
};

// RenderTool already serves as the gtest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second ::testing::Test base. The other parameterised fixtures
// below follow the same pattern.
class RoundTrip : public RenderTool, public ::testing::WithParamInterface<RoundTripCase> {};

// Writes a generated signal to a file, has the tool render it, then renders the same signal in
// this process through renderDirectly and expects identical bits. Input and output are both float
// WAV, so no rounding to integer samples comes between the two results.
TEST_P(RoundTrip, MultiInitMatchesThePluginDrivenDirectly)
{
    const RoundTripCase& c = GetParam();
    Planar signal = testSignal(c.channels, static_cast<float>(c.rate), 0.4);
    ASSERT_TRUE(writeSound(in(), signal, c.rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = tool({in(), out(), "--program", "Multi Init", "--block", std::to_string(c.block)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    EXPECT_EQ(result.info.samplerate, c.rate);
    EXPECT_EQ(result.info.channels, c.channels);
    EXPECT_EQ(result.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    DirectSetup direct;
    direct.program = programIndex("Multi Init");
    // A negative index is no program, so the test stops here rather than comparing against a
    // render with the wrong settings.
    ASSERT_GE(direct.program, 0);
    direct.blockSize = c.block;
    EXPECT_TRUE(samePlanar(renderDirectly(signal, static_cast<float>(c.rate), direct), result.channels));
}

// The last case uses a block that does not divide the signal: 0.4 s at 44100 Hz is 17640 frames,
// which is 476 blocks of 37 and 28 frames over. At 96000 Hz the 38400 frames are exactly 75 blocks
// of 512, so both kinds of ending are covered.
INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Values(RoundTripCase{1, 44100, 512}, RoundTripCase{2, 44100, 512},
                                           RoundTripCase{1, 48000, 512}, RoundTripCase{2, 48000, 512},
                                           RoundTripCase{1, 96000, 512}, RoundTripCase{2, 96000, 512},
                                           RoundTripCase{2, 44100, 37}),
                         [](const auto& info) {
                             // The block size has to be part of the name: two cases are stereo at
                             // 44100 Hz, and gtest needs unique names within a suite. They become
                             // Stereo44100Block512 and Stereo44100Block37.
                             return std::string(info.param.channels == 1 ? "Mono" : "Stereo") +
                                    std::to_string(info.param.rate) + "Block" + std::to_string(info.param.block);
                         });

TEST_F(RenderTool, MultiInitAtZeroDbWithTypedLevelsMatchesDirectDriving)
{
    Planar signal = testSignal(2, 44100.0f, 0.4);
    ASSERT_TRUE(writeSound(in(), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = tool({in(), out(), "--program", "Multi Init", "--set", "Input=0 dB", "--set", "Output=0 dB"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    DirectSetup direct;
    direct.program = programIndex("Multi Init");
    // The direct run addresses parameters by index, the tool by name, so this order must pair 23
    // with Input and 24 with Output. Both sides start from the text "0 dB", which checks that the
    // tool's reading of it lands on exactly the value the direct run gets.
    direct.typed = {{23, "0 dB"}, {24, "0 dB"}};
    EXPECT_TRUE(samePlanar(renderDirectly(signal, 44100.0f, direct), result.channels));
}

struct FormatCase {
    // Serves twice: as the extension of the input file, such as in.flac, and as the name of the
    // test case, so it may hold only characters gtest accepts in names.
    const char* name;
    int format;
    float tolerance;  // one step of the format
};

class Formats : public RenderTool, public ::testing::WithParamInterface<FormatCase> {};

// Renders one input twice, first in the input's own format and then with --float, and holds both
// against one direct render. The first may be off by the rounding to integer samples; the second
// must match to the bit.
TEST_P(Formats, OutputKeepsTheInputFormatOrBecomesFloatWav)
{
    const FormatCase& c = GetParam();
    Planar signal = testSignal(2, 48000.0f, 0.3);
    std::string input = in(std::string("in.") + c.name);
    ASSERT_TRUE(writeSound(input, signal, 48000, c.format));
    SoundFile source;
    ASSERT_TRUE(readSound(input, source));
    DirectSetup direct;
    direct.program = 0;
    // The direct render starts from the samples read back from the file, not from the generated
    // signal. Storing them as 16 or 24 bit integers has already rounded them, and the tool sees
    // only the rounded ones; starting from the signal would break the exact comparison below.
    Planar expected = renderDirectly(source.channels, 48000.0f, direct);

    // The extension .out names no sound format, so the format found in the result has to come from
    // the input file.
    ToolRun same = tool({input, out("same.out"), "--program", "0"});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    SoundFile kept;
    ASSERT_TRUE(readSound(out("same.out"), kept));
    EXPECT_EQ(kept.info.format, c.format);
    EXPECT_EQ(kept.info.samplerate, 48000);
    EXPECT_LE(largestDifference(expected, kept.channels), c.tolerance);

    ToolRun asFloat = tool({input, out("float.wav"), "--program", "0", "--float"});
    ASSERT_EQ(asFloat.exitCode, 0) << asFloat.err;
    SoundFile floats;
    ASSERT_TRUE(readSound(out("float.wav"), floats));
    EXPECT_EQ(floats.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_TRUE(samePlanar(expected, floats.channels));
}

// Each tolerance is one integer step of the format with one per cent to spare: 1/32768 for 16 bits
// and 1/8388608 for 24 bits. That admits a sample rounded either to the nearest step or towards
// zero.
INSTANTIATE_TEST_SUITE_P(Files, Formats,
                         ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.01f / 32768.0f},
                                           FormatCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1.01f / 8388608.0f},
                                           FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.01f / 32768.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- MIDI

TEST_F(RenderTool, ControlChangesArriveAtTheirSampleAsWhenDrivenDirectly)
{
    // Filter Frequency (21) on controller 74, in this test's own config folder.
    std::error_code made;
    std::filesystem::create_directories(folder.path("config/Brackwater"), made);
    ASSERT_FALSE(made) << made.message();
    // The stream is a temporary that closes at the end of this statement, so the line is on disk
    // before the tool starts.
    std::ofstream(folder.path("config/Brackwater/Tressmor MIDI Assignments.txt")) << "21 74\n";
    Planar signal = testSignal(2, 44100.0f, 0.5);
    ASSERT_TRUE(writeSound(in(), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = tool({in(), out(), "--midi-cc", "74=10@0.1", "--midi-cc", "74=90@0.3001"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    DirectSetup direct;
    // Cue positions are seconds times the sample rate: 0.1 × 44100 is 4410, and 0.3001 × 44100 is
    // 13234.41, which gives 13234 whether it is rounded or cut off. A change of rate or of the
    // times above needs new positions here.
    direct.cues = {{4410, 74, 10}, {13234, 74, 90}};
    EXPECT_TRUE(samePlanar(renderDirectly(signal, 44100.0f, direct), result.channels));
}

// ---------------------------------------------------------------- typed values

std::string trimmedText(const std::string& text)
{
    // Strips spaces only, not tabs or line ends. Text that is empty or all spaces has no first
    // character to find and gives an empty string. For " 0.50 " the first kept position is 1 and
    // the last is 4, so 4 - 1 + 1 = 4 characters remain.
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The listing line of one parameter: its display with unit, and its host value.
struct Listed {
    std::string shown;
    // Host values run from 0 to 1, so -1 marks a parameter that was not found in the listing and
    // fails a comparison with any real value.
    double hostValue = -1.0;
};

// Searches the output of --list-params for the line that begins with the given index and holds an
// '@', then splits it there: the display stands to the left and the host value to the right.
// Without such a line it returns a default Listed, with empty text and -1.
Listed listedParameter(const std::string& listing, int index)
{
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // atoi gives 0 for a line that does not begin with a number, so a heading would pass for
        // parameter 0. Asking for the '@' as well keeps such lines out.
        if (std::atoi(line.c_str()) != index || line.find('@') == std::string::npos)
            continue;
        Listed listed;
        size_t at = line.find('@');
        listed.hostValue = std::atof(line.c_str() + at + 1);
        std::string head = line.substr(0, at);
        head = head.substr(0, head.find_last_not_of(' ') + 1);
        // The 16 is tied to the column layout of the tool's listing and must change with it. The
        // line needs display text beyond that column, since substr throws when its start lies past
        // the end of the string.
        listed.shown = head.substr(16);  // after the index and the name column
        listed.shown = listed.shown.substr(listed.shown.find_first_not_of(' '));
        return listed;
    }
    return {};
}

struct TypedCase {
    const char* setting;
    // Where the parameter is looked up in the listing and in the directly loaded plug-in. It is
    // given apart from the setting, which mostly uses a name, so a name resolved to the wrong
    // parameter is noticed.
    int index;
    const char* shows;  // what the parameter then displays, with its unit; empty: not checked
};

class TypedValues : public RenderTool, public ::testing::WithParamInterface<TypedCase> {};

// Needs no sound files: the tool applies the setting and lists the parameters, and the listing is
// read back. The value is checked by its display and, where possible, also by the host value of a
// second plug-in instance loaded in this process and given the same text.
TEST_P(TypedValues, SetTheParameterTheyName)
{
    const TypedCase& c = GetParam();
    ToolRun run = tool({"--set", c.setting, "--list-params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Listed listed = listedParameter(run.out, c.index);
    if (c.shows[0] != '\0') {
        EXPECT_EQ(listed.shown, c.shows) << run.out;
    }
    // Where the plug-in reads the text itself, and reads it right, the tool
    // must land on its value; units it misreads ("3 kHz" as 3) are the tool's to read.
    std::string text = c.setting;
    // Cuts at the first '=', so "3=@0.42" leaves "@0.42" and "Lo XOver=550 Hz" leaves "550 Hz".
    std::string value = text.substr(text.find('=') + 1);
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    // A value after '@' is the host value itself and not text for the plug-in, so it is compared
    // directly: "@0.42" must be listed as 0.42 within a millionth.
    if (value[0] == '@') {
        EXPECT_NEAR(listed.hostValue, std::atof(value.c_str() + 1), 1e-6);
    } else if (plugin->parameterFromText(c.index, value)) {
        std::string label = plugin->parameterLabel(c.index);
        // Builds the text the way the listing shows it, for example "550" and "Hz" as "550 Hz". A
        // parameter without a label gets no trailing space, which would spoil the comparison with
        // c.shows.
        std::string shown = trimmedText(plugin->parameterDisplay(c.index)) + (label.empty() ? "" : " " + label);
        // The plug-in may accept a text and still misread it, so its value counts as a reference
        // only when its own display agrees with the expected one.
        if (shown == c.shows) {
            EXPECT_NEAR(listed.hostValue, plugin->getParameter(c.index), 1e-6);
        }
    }
}

// The rows show what is accepted: names in any case and with or without spaces, units in any case,
// k for a thousand, a comma as decimal mark, and per cent as a fraction, so that 35 % becomes
// 0.35. Choices also go by number from 0, so 7 is the eighth Hi Type, RingMod. Test names use the
// position, because settings hold characters gtest does not allow; a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Settings, TypedValues,
    ::testing::Values(TypedCase{"Lo XOver=550 Hz", 1, "550 Hz"}, TypedCase{"lo xover=550", 1, "550 Hz"},
                      TypedCase{"LoXover=1000", 1, "1000 Hz"}, TypedCase{"Hi XOver=3 kHz", 0, "3000 Hz"},
                      TypedCase{"Hi XOver=3k", 0, "3000 Hz"}, TypedCase{"Hi XOver=3KHZ", 0, "3000 Hz"},
                      TypedCase{"Hi XOver=2500hz", 0, "2500 Hz"}, TypedCase{"FiltFreq=20 kHz", 21, "20000 Hz"},
                      TypedCase{"FiltFreq=12.5k", 21, "12500 Hz"}, TypedCase{"Output=6 dB", 24, "6 dB"},
                      TypedCase{"Output=-12DB", 24, "-12 dB"}, TypedCase{"Output=-12db", 24, "-12 dB"},
                      TypedCase{"LoKnob 1=50%", 17, "0.50"}, TypedCase{"LoKnob 1=35 %", 17, "0.35"},
                      TypedCase{"LoKnob 1=0,35", 17, "0.35"}, TypedCase{"HiActive=0", 5, "Off"},
                      TypedCase{"HiActive=1", 5, "On"}, TypedCase{"Mode=1", 8, "Series"},
                      TypedCase{"Hi Type=7", 12, "RingMod"}, TypedCase{"Mid Gain=-6 dB", 3, "-6 dB"},
                      TypedCase{"HiActive=Off", 5, "Off"}, TypedCase{"Mode=Series", 8, "Series"},
                      TypedCase{"mode=series", 8, "Series"}, TypedCase{"Hi Type=Clip", 12, "Clip"},
                      TypedCase{"LoKnob 1=0.35", 17, "0.35"}, TypedCase{"22=0.5", 22, "0.50"},
                      TypedCase{"3=@0.42", 3, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Values the tool must refuse rather than misread, each with what its message
// tells the user.
struct RefusedCase {
    const char* name;
    const char* setting;
    // A part of the expected error text, not the whole of it; the test searches for it in the
    // tool's error output.
    const char* message;
};

class RefusedValues : public RenderTool, public ::testing::WithParamInterface<RefusedCase> {};

// A refused value must end the run before anything is written: the folder may hold the input and
// nothing else, neither an output nor a temporary file. Here the exit code has to be exactly 1,
// while the Errors test accepts any code but 0.
TEST_P(RefusedValues, ExitNonZeroWithTheRangeOrChoicesAndWriteNothing)
{
    ASSERT_TRUE(writeSound(in(), testSignal(2, 44100.0f, 0.1), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ToolRun run = tool({in(), out(), "--set", GetParam().setting});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav"}));
}

// Limits apply after the units are worked out: 30k is 30000 Hz, above 10000, and 150% is 1.5,
// above 1. "1,000.5" is refused because a comma alone is read as the decimal mark, so both marks
// together are ambiguous. Messages give the parameter's own name, as in "Lo XOver" for a typed
// "LoXover".
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedValues,
    ::testing::Values(
        RefusedCase{"LevelAboveRange", "Output=12 dB", "Output takes -60 dB to 6 dB; \"12 dB\" is outside"},
        RefusedCase{"FrequencyBelowRange", "Lo XOver=50 Hz", "Lo XOver takes 100 Hz to 1000 Hz"},
        RefusedCase{"FrequencyAboveRange", "LoXover=2000", "Lo XOver takes 100 Hz to 1000 Hz"},
        RefusedCase{"KiloAboveRange", "Hi XOver=30k", "Hi XOver takes 1000 Hz to 10000 Hz"},
        RefusedCase{"PercentAboveRange", "LoKnob 1=150%", "LoKnob 1 takes 0 to 1"},
        RefusedCase{"FractionAboveRange", "FiltResn=1.5", "FiltResn takes 0 to 1"},
        RefusedCase{"WrongUnit", "FiltFreq=-6 dB", "FiltFreq shows Hz, not dB"},
        RefusedCase{"PercentOfHertz", "FiltFreq=50%", "FiltFreq shows Hz, not %"},
        RefusedCase{"ChoiceNumberOutOfRange", "Hi Type=9",
                    "no choice \"9\" for Hi Type; it takes 0 to 7 or \"Thru\", \"Fuzz\", \"Saturate\", \"Distort\", "
                    "\"Clip\", \"Warp\", \"Degrade\" or \"RingMod\""},
        RefusedCase{"SwitchNumberOutOfRange", "HiActive=2", "it takes 0 to 1 or \"Off\" or \"On\""},
        RefusedCase{"ChoiceFraction", "Mode=0.5", "no choice \"0.5\" for Mode"},
        RefusedCase{"BothDecimalMarks", "LoKnob 1=1,000.5", "write one decimal point"},
        RefusedCase{"UnknownUnit", "FiltFreq=20 kHzz", "cannot read \"20 kHzz\" as a value of FiltFreq"},
        RefusedCase{"EmptyValue", "Output=", "no value for Output"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program sets the parameters as a whole, so applying it after the settings would overwrite
// them. Among settings for the same parameter the last one stands, here Fuzz over Warp.
TEST_F(RenderTool, SettingsApplyInOrderAfterTheProgram)
{
    ToolRun run = tool({"--program", "Series Init", "--set", "Mode=Multi", "--set", "Hi Type=Warp", "--set",
                        "Hi Type=Fuzz", "--list-params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listedParameter(run.out, 8).shown, "Multi");
    EXPECT_EQ(listedParameter(run.out, 12).shown, "Fuzz");
}

TEST_F(RenderTool, LongNamesWorkWhereThePluginTellsThem)
{
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    // Parameter 1 is the one the typed cases reach as "Lo XOver", so its long name must lead to
    // the same display of 550 Hz.
    std::string longName = plugin->parameterLongName(1);
    if (longName.empty())
        GTEST_SKIP() << "the plug-in tells no long parameter names";
    ToolRun run = tool({"--set", longName + "=550 Hz", "--list-params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listedParameter(run.out, 1).shown, "550 Hz");
}

TEST_F(RenderTool, ListsTheProgramsThePluginNames)
{
    ToolRun run = tool({"--list-programs"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto plugin = loadPlugin();
    ASSERT_NE(plugin, nullptr);
    // The expected names come from the loaded plug-in, not from a list kept here. Each row is
    // matched from its number to the line end, so a name cut short or followed by other text does
    // not pass.
    for (VstInt32 i = 0; i < plugin->effect()->numPrograms; ++i)
        EXPECT_NE(run.out.find(std::to_string(i) + "  \"" + plugin->programNameIndexed(i) + "\"\n"), std::string::npos)
            << i;
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;  // IN and OUT stand for the scratch files
    const char* message;
};

class Errors : public RenderTool, public ::testing::WithParamInterface<ErrorCase> {};

// Every case starts with the same files in the folder, whichever of them it uses. After the failed
// run the folder listing, the input's bytes and the earlier result must all be as they were.
TEST_P(Errors, ExitNonZeroWithTheirMessageAndLeaveNoOutput)
{
    Planar signal = testSignal(2, 44100.0f, 0.1);
    ASSERT_TRUE(writeSound(in(), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(writeSound(in("three.wav"), testSignal(3, 44100.0f, 0.1), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // A properly written sound file in a container the tool does not take, so the refusal is about
    // the format and not about damaged data.
    ASSERT_TRUE(writeSound(in("in.au"), signal, 44100, SF_FORMAT_AU | SF_FORMAT_PCM_16));
    std::ofstream(in("text.wav")) << "not a sound file\n";
    // Cases that name kept.wav as their output check that a failed run leaves an existing file
    // alone. out.wav and missing.wav are deliberately not created.
    std::ofstream(out("kept.wav")) << "an earlier result\n";
    std::string before = fileText(in());
    std::vector<std::string> arguments;
    for (const std::string& word : GetParam().arguments) {
        std::string expanded = word;
        // Only a word that equals a name in full becomes a path in the scratch folder.
        // "missing.wav/out.wav" matches none and is passed on as it stands, a path into a folder
        // that does not exist.
        for (const char* name : {"in.wav", "three.wav", "in.au", "text.wav", "kept.wav", "out.wav", "missing.wav"})
            if (word == name)
                expanded = folder.path(name);
        arguments.push_back(expanded);
    }
    // Taken after the set-up and before the run, so that any file the tool adds or removes shows
    // up as a difference.
    std::vector<std::string> entries = folder.entries();
    // The rows bring their own --plugin, since some of them need a wrong one, so the arguments go
    // to runTool directly.
    ToolRun run = runTool(arguments, isolated());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Exactly one line end: the error must be a single line, with no usage text or second message
    // after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder.entries(), entries) << "an output or a temporary file was left";
    EXPECT_EQ(fileText(in()), before);
    EXPECT_EQ(fileText(out("kept.wav")), "an earlier result\n");
}

const std::string kP = TRESSMOR_PLUGIN_PATH;

// "libm.so.6" is the C maths library, which loads as a shared object but has no VST entry point,
// unlike text.wav, which does not load at all. "74=200@1" fails because MIDI controller values end
// at 127. In "--tail -1" the -1 has to be read as the value of --tail and not as another option.
INSTANTIATE_TEST_SUITE_P(
    Cases, Errors,
    ::testing::Values(
        ErrorCase{"MissingInput", {"missing.wav", "out.wav", "--plugin", kP}, "cannot read"},
        ErrorCase{"UnreadableInput", {"text.wav", "out.wav", "--plugin", kP}, "cannot read"},
        ErrorCase{"UnsupportedFormat", {"in.au", "out.wav", "--plugin", kP}, "reads WAV, AIFF, FLAC and Ogg"},
        ErrorCase{"ThreeChannels", {"three.wav", "out.wav", "--plugin", kP}, "mono or stereo"},
        ErrorCase{"OutputIsInput", {"in.wav", "in.wav", "--plugin", kP}, "is the input file"},
        ErrorCase{"UnknownProgram",
                  {"in.wav", "kept.wav", "--plugin", kP, "--program", "Mutli Init"},
                  "unknown program \"Mutli Init\"; did you mean \"Multi Init\""},
        ErrorCase{"ProgramNumberOutOfRange",
                  {"in.wav", "out.wav", "--plugin", kP, "--program", "64"},
                  "unknown program \"64\""},
        ErrorCase{"UnknownParameter",
                  {"in.wav", "kept.wav", "--plugin", kP, "--set", "LoXovr=550"},
                  "unknown parameter \"LoXovr\"; did you mean \"Lo XOver\""},
        ErrorCase{"NoEqualsSign", {"in.wav", "out.wav", "--plugin", kP, "--set", "Mode"}, "expected PARAM=VALUE"},
        ErrorCase{"ValueDoesNotParse",
                  {"in.wav", "kept.wav", "--plugin", kP, "--set", "Mode=Sideways"},
                  "cannot read \"Sideways\" as a value of Mode; it takes \"Multi\" or \"Series\""},
        ErrorCase{"HostValueOutOfRange",
                  {"in.wav", "out.wav", "--plugin", kP, "--set", "Mode=@1.5"},
                  "a host value is a number from 0 to 1"},
        ErrorCase{"PluginDoesNotLoad", {"in.wav", "out.wav", "--plugin", "text.wav"}, "cannot load"},
        ErrorCase{"NotAVstModule", {"in.wav", "out.wav", "--plugin", "libm.so.6"}, "has no VST entry"},
        ErrorCase{"BadControlChange",
                  {"in.wav", "out.wav", "--plugin", kP, "--midi-cc", "74=200@1"},
                  "expected CTRL=VALUE@SECONDS"},
        ErrorCase{"BlockOfZero",
                  {"in.wav", "out.wav", "--plugin", kP, "--block", "0"},
                  "--block: takes 1 to 65536 samples, not 0"},
        ErrorCase{"RateOutOfRange",
                  {"--demo", "out.wav", "--plugin", kP, "--rate", "100"},
                  "--rate: takes 8000 to 384000 Hz, not 100"},
        ErrorCase{"NegativeTail", {"in.wav", "out.wav", "--plugin", kP, "--tail", "-1"}, "--tail: takes 0 to 3600 s"},
        ErrorCase{
            "TailWithoutRender", {"--list-params", "--plugin", kP, "--tail", "1"}, "--tail works with renders only"},
        ErrorCase{"OutputMissing", {"in.wav", "--plugin", kP}, "expected IN OUT"},
        ErrorCase{"OutputFolderMissing", {"in.wav", "missing.wav/out.wav", "--plugin", kP}, "cannot write"},
        ErrorCase{"DemoWithFiles", {"in.wav", "--demo", "out.wav", "--plugin", kP}, "--demo OUT takes no other files"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTool, AnInstrumentIsRefusedAsNotAnEffect)
{
    const char* synth = "/usr/lib/vst/Kars-vst.so";  // zam-plugins' companion, where installed
    // The test depends on a plug-in from the system, so it is skipped rather than failed where
    // that file cannot be read.
    if (access(synth, R_OK) != 0)
        GTEST_SKIP() << synth << " is not installed";
    Planar signal = testSignal(1, 44100.0f, 0.1);
    ASSERT_TRUE(writeSound(in(), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ToolRun run = runTool({in(), out(), "--plugin", synth}, isolated());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("not an effect"), std::string::npos) << run.err;
    // access must fail here: the refusal may not leave an output file behind.
    EXPECT_NE(access(out().c_str(), F_OK), 0);
}

// ---------------------------------------------------------------- the rest

TEST_F(RenderTool, EndsWithAOneLineSummaryAndNoProgressOffATerminal)
{
    ASSERT_TRUE(writeSound(in(), testSignal(2, 44100.0f, 0.2), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ToolRun run = tool({in(), out()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The tool's output is captured, not shown on a terminal, so progress may appear in neither
    // stream: the error stream stays empty and the normal one holds just the summary line.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    for (const char* part : {"0.20 s", "stereo", "44100 Hz", "in peak", "RMS", "out peak", "real time"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in " << run.out;
}

TEST_F(RenderTool, OverwritesAnEarlierOutputOnlyWhenComplete)
{
    ASSERT_TRUE(writeSound(in(), testSignal(1, 44100.0f, 0.2), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    std::ofstream(out()) << "an earlier result\n";
    ToolRun run = tool({in(), out()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    // 0.2 s at 44100 Hz is 8820 frames, so the render is as long as its input when no --tail is
    // given.
    EXPECT_EQ(result.info.frames, 8820);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
    struct stat status {};
    ASSERT_EQ(stat(out().c_str(), &status), 0);
    // A file created through mkstemp is readable by its owner only and keeps that mode when
    // renamed into place, so the group's read bit is checked on the finished file. The check
    // assumes a umask that leaves this bit to new files, such as 022.
    EXPECT_NE(status.st_mode & S_IRGRP, 0u) << "the result should be as readable as any new file";
}

TEST_F(RenderTool, DemoRendersTheSameLoudLoopEveryTime)
{
    ToolRun first = tool({"--demo", out("a.wav"), "--rate", "48000", "--program", "Multi Init"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ToolRun second = tool({"--demo", out("b.wav"), "--rate", "48000", "--program", "Multi Init"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    SoundFile demo;
    ASSERT_TRUE(readSound(out("a.wav"), demo));
    EXPECT_EQ(demo.info.channels, 2);
    EXPECT_EQ(demo.info.samplerate, 48000);
    EXPECT_EQ(demo.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    double seconds = static_cast<double>(demo.info.frames) / 48000.0;
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 10.0);
    float peak = 0.0f;
    for (const auto& channel : demo.channels)
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    // Two silent files would also be identical, so the comparison below means something only once
    // the demo is known to be audible.
    EXPECT_GT(peak, 0.05f);
    // Compares the whole files and not just the samples, so anything that varies between runs,
    // such as a time of writing in the header, would fail here.
    EXPECT_EQ(fileText(out("a.wav")), fileText(out("b.wav")));
}

TEST_F(RenderTool, BenchPrintsARealTimeFactorPerPluginAndTheirRatio)
{
    ASSERT_TRUE(writeSound(in(), testSignal(2, 44100.0f, 0.2), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // Timings differ from run to run and machine to machine, so the checks below look only at the
    // number of lines and their wording, not at the figures.
    ToolRun run = tool({"--bench", in(), "--rounds", "2", "--against", kPlugin});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
    EXPECT_NE(run.out.find("x real time"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("times as fast"), std::string::npos) << run.out;
    // A bench run measures only, so the input must remain the sole file in the folder.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in.wav"}));
}

TEST_F(RenderTool, AMonoPluginRunsOncePerChannelOfAStereoFile)
{
    const char* mono = "/usr/lib/vst/ZaMultiComp-vst.so";  // zam-plugins, where installed
    if (access(mono, R_OK) != 0)
        GTEST_SKIP() << mono << " is not installed";
    Planar signal = testSignal(2, 44100.0f, 0.3);
    // Both channels get the same audio, so two instances with equal settings must give equal
    // results. With different channels there would be nothing to hold one against the other.
    signal[1] = signal[0];
    ASSERT_TRUE(writeSound(in(), signal, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ToolRun run = runTool({in(), out(), "--plugin", mono, "--set", "ZamComp 1 ON=1"}, isolated());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SoundFile result;
    ASSERT_TRUE(readSound(out(), result));
    // Two instances with the same settings on the same audio agree, and differ from the input.
    EXPECT_TRUE(samePlanar({result.channels[0]}, {result.channels[1]}));
    // Without this check an output that merely copied the input would pass, since its two channels
    // would agree as well.
    EXPECT_GT(largestDifference({signal[0]}, {result.channels[0]}), 1e-4f);
}

}  // namespace
