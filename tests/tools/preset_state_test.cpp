// Program and bank files between the plug-in and disk: what is saved is what
// loads, down to the render, and a refused file changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "preset_state.h"
#include "rack_render.h"
#include "render_support.h"

namespace {

// Moves program and bank state out of one plug-in rack, through encoded bytes, into a second rack,
// and compares parameter values, names and rendered audio. Renders are compared bit for bit,
// channel by channel, and an empty one counts as a mismatch because renderThrough returns an empty
// result on failure; two failed renders must not pass as equal. The last test goes through files
// on disk instead and checks that refused ones leave the rack's state alone. The fixture's scratch
// folder holds those files and the configuration directory.
bool sameRender(const RackPlanar& a, const RackPlanar& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].size() != b[c].size() || std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
            return false;
    return true;
}

// Reads the current program's parameters only, so select the program of interest first.
std::vector<float> valuesOf(PluginRack& rack)
{
    std::vector<float> values;
    for (VstInt32 i = 0; i < rack.leadPlugin().effect()->numParams; ++i)
        values.push_back(rack.leadPlugin().getParameter(i));
    return values;
}

class PresetState : public ::testing::Test {
protected:
    // Must run before a rack is opened, so that configuration looked up through this variable
    // lands in the scratch folder and not in the user's own. The final 1 replaces a value already
    // set.
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1); }
    // A failed ASSERT here returns from this helper only; the calling test is marked failed but
    // carries on.
    void set(PluginRack& rack, const std::string& assignment)
    {
        std::string error;
        ASSERT_TRUE(rack.applySetting(assignment, error)) << error;
    }
    ScratchFolder folder;
};

TEST_F(PresetState, ProgramSavedAndLoadedIntoAnotherProgramRendersTheSame)
{
    auto edited = openRack();
    ASSERT_TRUE(edited);
    std::string error;
    ASSERT_TRUE(edited->selectProgram("Superfuzz Bigmuff", error)) << error;
    set(*edited, "Lo XOver=330 Hz");
    set(*edited, "Mid Gain=@0.3141");
    PresetProgram saved = currentProgramState(*edited);
    PresetBytes bytes = encodeProgramFile(presetIdentity(*edited), saved);

    auto loaded = openRack();
    // Starts from a different program, so matching values and name must have come from the decoded
    // file and not from the rack's starting state.
    ASSERT_TRUE(loaded->selectProgram("Multi Init", error)) << error;
    PresetProgram decoded;
    ASSERT_TRUE(decodeProgramFile(bytes, presetIdentity(*loaded), decoded, error)) << error;
    applyProgramState(*loaded, decoded);
    EXPECT_EQ(loaded->programName(), "Superfuzz Bigmuff");
    EXPECT_EQ(valuesOf(*loaded), valuesOf(*edited));

    RackPlanar signal = testSignal(2, 44100.0f, 0.5);
    // The values could match while the plug-in's internal settings lag behind them; equal audio
    // shows that the loaded values took effect.
    EXPECT_TRUE(sameRender(renderThrough(*edited, signal, 44100.0f), renderThrough(*loaded, signal, 44100.0f)));
}

TEST_F(PresetState, BankOfEveryProgramRoundTripsAndEndsOnItsCurrentProgram)
{
    auto edited = openRack();
    ASSERT_TRUE(edited);
    std::string error;
    // An edit in two programs, one of them left current.
    ASSERT_TRUE(edited->selectProgram("3", error));
    set(*edited, "Hi Type=Clip");
    ASSERT_TRUE(edited->selectProgram("40", error));
    set(*edited, "Output=@0.25");
    PresetBank bank = bankState(*edited);
    ASSERT_EQ(bank.programs.size(), 64u);
    EXPECT_EQ(bank.currentProgram, 40);
    // Collecting the state of all 64 programs must leave the rack where it was: still on program
    // 40, with its edit in place.
    EXPECT_EQ(edited->leadPlugin().program(), 40);
    EXPECT_EQ(edited->leadPlugin().getParameter(24), 0.25f);

    auto loaded = openRack();
    PresetBank decoded;
    ASSERT_TRUE(decodeBankFile(encodeBankFile(presetIdentity(*loaded), bank), presetIdentity(*loaded), decoded, error))
        << error;
    applyBankState(*loaded, decoded);
    EXPECT_EQ(loaded->leadPlugin().program(), 40);
    // Reads the second rack back the same way as the first, so the loop covers the edit in program
    // 3 as well as the one in the current program.
    PresetBank again = bankState(*loaded);
    for (size_t i = 0; i < bank.programs.size(); ++i) {
        EXPECT_EQ(again.programs[i].name, bank.programs[i].name) << i;
        EXPECT_EQ(again.programs[i].values, bank.programs[i].values) << i;
    }
}

TEST_F(PresetState, RefusedFilesLeaveThePluginAsItWas)
{
    auto rack = openRack();
    ASSERT_TRUE(rack);
    std::string error;
    ASSERT_TRUE(rack->selectProgram("Warp Factor", error));
    std::vector<float> before = valuesOf(*rack);
    PresetIdentity identity = presetIdentity(*rack);
    PresetIdentity stranger = identity;
    // Changes only the id, so the file written with it is well formed and is refused for its owner
    // alone.
    stranger.uniqueId = 0x41626364;

    PresetBank bank = bankState(*rack);
    PresetBytes damaged = encodeBankFile(identity, bank);
    damaged.resize(damaged.size() - 100);  // the last program cut short
    std::string bankPath = folder.path("cut.fxb"), presetPath = folder.path("other.fxp");
    // The stream is a temporary, destroyed at the end of the statement, which flushes and closes
    // the file before it is loaded below.
    std::ofstream(bankPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<long>(damaged.size()));
    PresetBytes other = encodeProgramFile(stranger, currentProgramState(*rack));
    std::ofstream(presetPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<long>(other.size()));

    // All three loads share one error string. Each check looks for its own file name, so a message
    // left from the previous load cannot satisfy it.
    EXPECT_FALSE(loadBankFile(*rack, bankPath, error));
    EXPECT_NE(error.find("cut.fxb is truncated"), std::string::npos) << error;
    EXPECT_FALSE(loadProgramFile(*rack, presetPath, error));
    EXPECT_NE(error.find("other.fxp is for another plug-in"), std::string::npos) << error;
    EXPECT_FALSE(loadProgramFile(*rack, folder.path("missing.fxp"), error));
    EXPECT_NE(error.find("missing.fxp"), std::string::npos) << error;
    // Checked after all three refusals, so a change made by one of them to the current program's
    // values shows here.
    EXPECT_EQ(valuesOf(*rack), before);
    EXPECT_EQ(rack->programName(), "Warp Factor");
}

}  // namespace
