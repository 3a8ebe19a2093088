// The level ranges tressmor-render tells, takes and writes are the ones the
// sound reaches, measured: below the lowest level told the output does not get
// quieter, above it it does, a typed level below it is refused with the range,
// and --as-settings never writes one.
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
        size_t at = run.out.find("out peak ");
        if (run.exitCode != 0 || at == std::string::npos)
            return NAN;
        return std::strtod(run.out.c_str() + at + 9, nullptr);
    }
    // The rest of the first line of `text` that starts with `start` (after blanks), or "".
    static std::string lineAfter(const std::string& text, const std::string& start)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
                return line.substr(first + start.size());
        }
        return std::string();
    }
};

TEST_P(RenderLevels, TheRangeToldIsTheRangeTheSoundReaches)
{
    const LevelCase& c = GetParam();
    const std::string name = c.name, low = c.low, range = low + " dB to " + c.high + " dB";
    ToolRun listed = tool({"--list-params"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // " 24  Output     -6 dB   @0.525000  Output Level   takes -60 dB to 6 dB"
    std::string listing;
    for (int index = 0; index < 26 && listing.empty(); ++index) {
        std::string rest = lineAfter(listed.out, std::to_string(index) + "  " + name + " ");
        listing = rest;
    }
    ASSERT_NE(listing.find(" takes "), std::string::npos) << listed.out;
    EXPECT_EQ(listing.substr(listing.find(" takes ") + 7), range);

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
    std::string written = lineAfter(saved.out, name + "=");
    EXPECT_EQ(written.rfind("@", 0), 0u) << saved.out;
    EXPECT_NE(written.find("sounding as " + low + " dB"), std::string::npos) << written;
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
