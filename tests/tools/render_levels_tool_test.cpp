// The level ranges tressmor-render tells, takes and writes are the ones the
// sound reaches, measured: below the lowest level told the output does not get
// quieter, above it it does, a typed level below it is refused with the range,
// and --as-settings never writes one.
#include <regex>

#include "render_tool_fixture.h"

namespace {

struct LevelCase {
    const char* name;  // as --list-params shows it
    const char* low;   // the lowest level the sound takes, as told
    const char* high;  // the highest
};

class RenderLevels : public ToolInScratch, public ::testing::WithParamInterface<LevelCase> {
protected:
    // The output peak of the demo loop through "Multi Init" with one setting, in dBFS.
    double outputPeak(const std::string& setting)
    {
        ToolRun run = tool({"--demo", at("out.wav"), "--program", "Multi Init", "--set", setting});
        std::smatch found;
        if (run.exitCode != 0 || !std::regex_search(run.out, found, std::regex("out peak (-?[0-9.]+) dBFS")))
            return NAN;
        return std::stod(found[1]);
    }
};

TEST_P(RenderLevels, TheRangeToldIsTheRangeTheSoundReaches)
{
    const LevelCase& c = GetParam();
    const std::string name = c.name, low = c.low, range = low + " dB to " + c.high + " dB";
    ToolRun listed = tool({"--list-params"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(listed.out, line, std::regex(name + " .* takes (-?[0-9]+ dB to -?[0-9]+) dB")))
        << listed.out;
    EXPECT_EQ(line[1].str() + " dB", range);

    // Host value 0.001 shows a level far below the range (about -76 dB); it sounds as the lowest level told.
    double atLow = outputPeak(name + "=" + low + " dB");
    double belowShown = outputPeak(name + "=@0.001");
    double tenAbove = outputPeak(name + "=" + std::to_string(std::stoi(low) + 10) + " dB");
    ASSERT_FALSE(std::isnan(atLow) || std::isnan(belowShown) || std::isnan(tenAbove));
    EXPECT_NEAR(belowShown, atLow, 0.05);
    EXPECT_NEAR(tenAbove - atLow, 10.0, 0.2);

    ToolRun below = tool({"--list-params", "--set", name + "=" + std::to_string(std::stoi(low) - 2) + " dB"});
    EXPECT_EQ(below.exitCode, 1);
    EXPECT_NE(below.err.find(name + " takes " + range), std::string::npos) << below.err;

    ToolRun saved = tool({"--list-params", "--as-settings", "--set", name + "=@0.001"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::smatch written;
    ASSERT_TRUE(std::regex_search(saved.out, written, std::regex("\n" + name + "=([^\n]*)"))) << saved.out;
    EXPECT_EQ(written[1].str().rfind("@", 0), 0u) << written[1];
    EXPECT_NE(written[1].str().find("sounding as " + low + " dB"), std::string::npos) << written[1];
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderLevels,
                         ::testing::Values(LevelCase{"Input", "-40", "6"}, LevelCase{"Output", "-60", "6"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// A level that rounds to 0 dB shows, and is written, as "0 dB".
TEST_F(ToolInScratch, ALevelRoundingToZeroShowsNoSign)
{
    ToolRun run = tool({"--list-params", "--as-settings", "--set", "Output=-0.3 dB"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nOutput="), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("-0 dB"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0 dB"), std::string::npos) << run.out;
}

}  // namespace
