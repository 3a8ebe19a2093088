// The bundle as LV2's own command-line tools see it: sord_validate against
// the LV2 schemas, lv2info's listing, and lv2apply's render against
// tressmor-render --float. Each test is skipped when its tool is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lv2_vst_pair.h"
#include "render_support.h"
#include "lv2_learn.h"
#include "lv2_ports.h"
#include "zelIdentity.h"

using namespace lv2tests;

namespace {

// The tool's file as PATH finds it, or empty.
std::string onPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to the two usual folders. A PATH that is set but empty is kept as
    // it is and finds nothing.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" (size 5) the passes start at 0 and 3, and the next start, 6, ends the loop. The
    // <= also admits a start equal to the size, which happens after a trailing colon and yields an
    // empty entry.
    while (start <= folders.size()) {
        // The last entry has no colon after it, so find returns npos. Clamping to the size matters
        // for the step below: npos + 1 would wrap to 0 and the search would begin again without
        // end.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string file = folders.substr(start, end - start) + "/" + tool;
        // An empty entry is passed over, since it would turn into "/tool" in the root folder.
        if (end > start && access(file.c_str(), X_OK) == 0)
            return file;
        start = end + 1;
    }
    return "";
}

// Uses the same lookup as runProgram, so a test that gets past this check runs the very file found
// here.
bool installed(const std::string& tool)
{
    return !onPath(tool).empty();
}

// Runs a tool found on PATH with its arguments (words[0] is its name).
ToolRun runProgram(const std::vector<std::string>& words, const std::vector<std::string>& environment = {})
{
    // words must hold at least the tool's name. The name is resolved to a full path here and then
    // dropped, so runTool receives only the arguments after it. Callers check installed() first,
    // because a tool that is not found leaves the program path empty.
    ToolWiring wiring;
    wiring.program = onPath(words[0]);
    return runTool(std::vector<std::string>(words.begin() + 1, words.end()), environment, wiring);
}

// The Turtle of every LV2 schema bundle installed (lv2-dev): the bundles that
// describe a vocabulary rather than a plug-in.
std::vector<std::string> schemaFiles()
{
    std::vector<std::string> files;
    // With an error code, opening a folder that does not exist gives an empty iteration instead of
    // an exception. The function then returns no files, and the caller turns that into a skip. A
    // plain file lying among the bundles is passed over the same way.
    std::error_code error;
    for (const auto& bundle : std::filesystem::directory_iterator("/usr/lib/lv2", error)) {
        // Files are gathered per bundle and judged only after the last one, because the file that
        // marks the bundle as a vocabulary can come after others that do not.
        std::vector<std::string> turtle;
        bool vocabulary = false;
        for (const auto& file : std::filesystem::directory_iterator(bundle.path(), error)) {
            if (file.path().extension() != ".ttl")
                continue;
            turtle.push_back(file.path().string());
            const std::string text = fileText(file.path().string());
            // One hit is enough, and the "or" with the earlier value keeps it through the
            // remaining files. This is a plain text search, not a parse of the Turtle.
            vocabulary = vocabulary || text.find("owl:Ontology") != std::string::npos ||
                         text.find("lv2:Specification") != std::string::npos;
        }
        if (vocabulary)
            files.insert(files.end(), turtle.begin(), turtle.end());
    }
    return files;
}

// One NAME=value entry for a tool's environment. The lv2info test appends another folder to it
// after a colon.
const std::string kLv2Path = std::string("LV2_PATH=") + TRESSMOR_LV2_PATH;

}  // namespace

TEST(Lv2Tools, SordValidateFindsNothingAgainstTheLv2Schemas)
{
    if (!installed("sord_validate"))
        GTEST_SKIP() << "sord_validate (sordi) is not installed";
    std::vector<std::string> words{"sord_validate"};
    const std::vector<std::string> schemas = schemaFiles();
    // With no schemas the command would hold only the bundle's own three files, and a pass would
    // say nothing about the LV2 vocabulary.
    if (schemas.empty())
        GTEST_SKIP() << "no LV2 schemas in /usr/lib/lv2 (lv2-dev)";
    words.insert(words.end(), schemas.begin(), schemas.end());
    for (const char* name : {"manifest.ttl", "tressmor.ttl", "presets.ttl"})
        words.push_back(std::string(TRESSMOR_LV2_BUNDLE) + "/" + name);
    const ToolRun run = runProgram(words);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The summary is looked for in both streams joined, so it does not matter which one the tool
    // prints to. The word "Found" before the number keeps "Found 10 errors" from matching.
    EXPECT_NE((run.out + run.err).find("Found 0 errors"), std::string::npos) << run.out << run.err;
}

TEST(Lv2Tools, Lv2infoListsEveryPortWithItsRangeAndTheSixtyFourPresets)
{
    if (!installed("lv2info"))
        GTEST_SKIP() << "lv2info (lilv-utils) is not installed";
    const ToolRun run = runProgram({"lv2info", kTressmorIdentity.lv2PluginUri}, {kLv2Path + ":/usr/lib/lv2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& text = run.out;
    EXPECT_NE(text.find("Name:              Tressmor"), std::string::npos);
    EXPECT_NE(text.find("Class:             Distortion Plugin"), std::string::npos);
    EXPECT_NE(text.find("Author:            Brackwater, Inc."), std::string::npos);
    // The position in this list is the expected port index: audio at 0 to 3, the parameters from 4
    // on in the order of kParameterFacts, then the remaining ports. Reordering any of these pushes
    // fails the test.
    std::vector<std::string> symbols{"in_l", "in_r", "out_l", "out_r"};
    for (const zelParameterFacts& facts : kParameterFacts)
        symbols.push_back(facts.symbol);
    for (const char* symbol : {"midi_in", "hi_meter", "mid_meter", "lo_meter", "oversampling", "latency"})
        symbols.push_back(symbol);
    // The loop below walks only this list, so a port missing from it would go unnoticed without
    // this count.
    EXPECT_EQ(symbols.size(), static_cast<size_t>(kLv2PortCount));
    for (size_t index = 0; index < symbols.size(); ++index) {
        // The colon keeps port 1 from matching the heading of port 10.
        const std::string port = "\tPort " + std::to_string(index) + ":";
        const size_t at = text.find(port);
        ASSERT_NE(at, std::string::npos) << port;
        // The search for the next heading starts behind this one, or it would find itself and give
        // an empty block. The last port has no next heading: the count is then npos minus at,
        // still far past the end, and substr stops at the end of the text.
        const std::string block = text.substr(at, text.find("\tPort ", at + port.size()) - at);
        // The newline makes this a match on the whole symbol; a longer one that merely begins the
        // same way fails.
        EXPECT_NE(block.find("Symbol:      " + symbols[index] + "\n"), std::string::npos) << block;
        // Only control ports carry a range; the audio and MIDI ports are checked for their symbol
        // alone.
        const bool control = block.find("ControlPort") != std::string::npos;
        if (control) {
            EXPECT_TRUE(block.find("Minimum:") != std::string::npos && block.find("Maximum:") != std::string::npos &&
                        block.find("Default:") != std::string::npos)
                << block;
        }
    }
    const size_t presets = text.find("Presets:");
    ASSERT_NE(presets, std::string::npos);
    for (int program = 0; program < kNumPrograms; ++program) {
        std::string name = kPresetData[program].name;
        // Cuts trailing blanks from the stored name: for "Lead  " the last other character is at
        // 3, so everything from 4 goes. A name of blanks alone gives npos + 1, which is 0, and is
        // erased whole.
        name.erase(name.find_last_not_of(' ') + 1);
        // Searching from the "Presets:" heading keeps text in the port listing from counting as a
        // preset name. The order of the presets is not checked.
        EXPECT_NE(text.find("\t         " + name + "\n", presets), std::string::npos) << name;
    }
}

// lv2apply sets the ports named on its command line and leaves the others at
// their defaults; tressmor-render gets every parameter as the host value the
// wrapper would give the effect.
TEST(Lv2Tools, Lv2applyRendersAsTressmorRenderFloat)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "lv2apply is not built with ThreadSanitizer and cannot load a plug-in that is";
#endif
    if (!installed("lv2apply"))
        GTEST_SKIP() << "lv2apply (lilv-utils) is not installed";
    ScratchFolder folder;
    const float rate = 44100.0f;
    ASSERT_TRUE(writeSound(folder.path("in.wav"), testSignal(2, rate, 1.5), 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::vector<std::pair<std::string, float>> settings = {
        {"filter_freq", 2400.0f}, {"filter_resonance", 0.35f}, {"mode", 1.0f},      {"lo_type", 4.0f},
        {"lo_knob1", 0.7f},       {"mid_type", 2.0f},          {"mid_knob2", 0.4f}, {"hi_xover", 0.3f},
        {"input", 3.0f},          {"output", -7.5f},           {"compress", 0.5f},  {"hi_active", 0.0f},
    };
    Lv2World world(TRESSMOR_LV2_PATH);
    // Starts from the defaults and takes each setting in the loop below, so it ends up holding
    // what lv2apply uses for every port, including those its command line leaves out.
    std::vector<float> ports = world.defaults();
    std::vector<std::string> lv2apply{"lv2apply", "-i", folder.path("in.wav"), "-o", folder.path("lv2.wav")};
    for (const auto& [symbol, value] : settings) {
        ports[world.portIndex(symbol)] = value;
        lv2apply.insert(lv2apply.end(), {"-c", symbol, turtleNumberText(value)});
    }
    lv2apply.push_back(kTressmorIdentity.lv2PluginUri);
    const ToolRun lv2Run = runProgram(lv2apply, {kLv2Path});
    ASSERT_EQ(lv2Run.exitCode, 0) << lv2Run.out << lv2Run.err;

    PortConversion conversion;
    std::vector<std::string> render{folder.path("in.wav"), folder.path("vst.wav"), "--plugin", TRESSMOR_PLUGIN_PATH,
                                    "--float"};
    for (int parameter = 0; parameter < kZelParameterCount; ++parameter) {
        // Relies on the control ports lying side by side in parameter order: parameter 0 is read
        // from kFirstControlPort, parameter 1 from the port after it.
        const float host = conversion.host(parameter, ports[kFirstControlPort + parameter]);
        render.insert(render.end(), {"--set", std::to_string(parameter) + "=@" + turtleNumberText(host)});
    }
    const ToolRun vstRun = runTool(render);
    ASSERT_EQ(vstRun.exitCode, 0) << vstRun.out << vstRun.err;

    SoundFile lv2, vst;
    ASSERT_TRUE(readSound(folder.path("lv2.wav"), lv2));
    ASSERT_TRUE(readSound(folder.path("vst.wav"), vst));
    // Both files must hold float samples; rounding to integers could hide small differences from
    // the comparison below.
    EXPECT_EQ(lv2.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(vst.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(lv2.channels.size(), 2u);
    ASSERT_EQ(vst.channels.size(), 2u);
    // No tolerance is allowed: a single differing sample in either channel fails.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(differingSamples(lv2.channels[channel], vst.channels[channel]), 0u) << channel;
}

// A host that shows no UI loads only the DSP binary: no cairo, no Xlib in it
// or anything it pulls in. The UI binary has them.
TEST(Lv2Tools, TheDspBinaryNeedsNoDrawingOrWindowLibraries)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' type checks reference the editor's type information from the effect, "
                    "which links the editor into a sanitized DSP binary";
#endif
    if (!installed("ldd"))
        GTEST_SKIP() << "ldd is not installed";
    // ldd also lists the libraries that other libraries need, so an indirect dependency shows up
    // too.
    const ToolRun dsp = runProgram({"ldd", std::string(TRESSMOR_LV2_BUNDLE) + "/tressmor.so"});
    ASSERT_EQ(dsp.exitCode, 0) << dsp.err;
    // The names carry no version suffix, so any version of the library is caught.
    for (const char* library : {"libcairo", "libX11", "libxcb", "libfontconfig"})
        EXPECT_EQ(dsp.out.find(library), std::string::npos) << library << "\n" << dsp.out;
    const ToolRun ui = runProgram({"ldd", TRESSMOR_LV2_UI_PATH});
    ASSERT_EQ(ui.exitCode, 0) << ui.err;
    // Also a check on the method: it shows that a cairo dependency does appear in ldd's output
    // under this name.
    EXPECT_NE(ui.out.find("libcairo"), std::string::npos) << ui.out;
}

// What the main job does: the dry demo loop (tressmor-render --demo --dry)
// through lv2apply with a preset's port values equals the VST edition's demo
// render of that program.
TEST(Lv2Tools, TheDemoThroughLv2applyWithAPresetEqualsTheVstDemoOfTheProgram)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "lv2apply is not built with ThreadSanitizer and cannot load a plug-in that is";
#endif
    if (!installed("lv2apply"))
        GTEST_SKIP() << "lv2apply (lilv-utils) is not installed";
    ScratchFolder folder;
    const ToolRun dry = runTool({"--demo", folder.path("dry.wav"), "--dry", "--float"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // The same number picks both sides, as the ending of the preset's URI and as the argument of
    // --program, so the two must count programs alike.
    const int program = 20;
    Lv2World world(TRESSMOR_LV2_PATH);
    std::vector<std::string> lv2apply{"lv2apply", "-i", folder.path("dry.wav"), "-o", folder.path("lv2.wav")};
    for (const auto& [symbol, value] :
         world.presetValues(kTressmorIdentity.lv2PresetUriPrefix + std::to_string(program)))
        lv2apply.insert(lv2apply.end(), {"-c", symbol, turtleNumberText(value)});
    lv2apply.push_back(kTressmorIdentity.lv2PluginUri);
    const ToolRun lv2Run = runProgram(lv2apply, {kLv2Path});
    ASSERT_EQ(lv2Run.exitCode, 0) << lv2Run.err;
    // This run gets no input file and makes the demo loop itself. The comparison therefore also
    // depends on that loop being the same as the one written to dry.wav.
    const ToolRun vstRun = runTool({"--demo", folder.path("vst.wav"), "--float", "--plugin", TRESSMOR_PLUGIN_PATH,
                                    "--program", std::to_string(program)});
    ASSERT_EQ(vstRun.exitCode, 0) << vstRun.err;
    SoundFile lv2, vst;
    ASSERT_TRUE(readSound(folder.path("lv2.wav"), lv2));
    ASSERT_TRUE(readSound(folder.path("vst.wav"), vst));
    ASSERT_EQ(lv2.channels.size(), 2u);
    ASSERT_EQ(vst.channels.size(), 2u);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(differingSamples(lv2.channels[channel], vst.channels[channel]), 0u) << channel;
}

// The generator writes the bundle from the effect's facts and identity alone:
// run with a scratch settings folder and home, it leaves both empty (no
// vendor folder, no map file read or made) and writes the build's Turtle.
TEST(Lv2Tools, TheGeneratorTouchesNoUserFolderAndWritesTheBundlesTurtle)
{
    ScratchFolder folder;
    // All three are made beforehand: is_empty throws for a path that does not exist, so the check
    // below needs the folders to be there even if the generator never looks at them.
    for (const char* name : {"config", "home", "bundle"})
        std::filesystem::create_directories(folder.path(name));
    ToolWiring wiring;
    wiring.program = TRESSMOR_LV2GEN_PATH;
    // Both variables are redirected, so a settings path built from either one lands in a scratch
    // folder, where the emptiness check sees it.
    const ToolRun run = runTool({folder.path("bundle"), "tressmor.so", "tressmor_ui.so"},
                                {"XDG_CONFIG_HOME=" + folder.path("config"), "HOME=" + folder.path("home")}, wiring);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"config", "home"})
        EXPECT_TRUE(std::filesystem::is_empty(folder.path(name))) << name;
    for (const char* name : {"manifest.ttl", "tressmor.ttl", "presets.ttl"})
        EXPECT_EQ(fileText(folder.path(std::string("bundle/") + name)),
                  fileText(std::string(TRESSMOR_LV2_BUNDLE) + "/" + name))
            << name;
}
