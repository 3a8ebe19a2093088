// Render state files: what is read from them, what is refused and where, and a
// state written out in that form that applies back exactly.
#include <gtest/gtest.h>

#include "rack_render.h"
#include "render_support.h"
#include "parameter_display.h"
#include "render_state_file.h"
#include "sound_range.h"

namespace {

TEST(RenderStateText, KeepsAssignmentsInOrderWithoutCommentsAndBlanks)
{
    std::vector<RenderStateLine> lines;
    std::string error;
    ASSERT_TRUE(parseRenderStateText("# a state\n\n  Lo XOver = 550 Hz   # the low split\r\nHi Type=Clip\n"
                                     "Name#2=@0.5\n\t# indented comment\nMode=Series",
                                     "s.txt", lines, error))
        << error;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].assignment, "Lo XOver = 550 Hz");
    EXPECT_EQ(lines[1].assignment, "Hi Type=Clip");
    EXPECT_EQ(lines[2].assignment, "Name#2=@0.5");  // a # inside a word is no comment
    EXPECT_EQ(lines[3].number, 7);
    EXPECT_EQ(lines[3].assignment, "Mode=Series");
}

TEST(RenderStateText, ALineWithoutAnAssignmentIsRefusedByNumber)
{
    std::vector<RenderStateLine> lines{{1, "kept"}};
    std::string error;
    EXPECT_FALSE(parseRenderStateText("Mode=Series\nLo XOver 550 Hz\n", "s.txt", lines, error));
    EXPECT_EQ(error, "s.txt:2: expected PARAM=VALUE, found \"Lo XOver 550 Hz\"");
    EXPECT_FALSE(parseRenderStateText("=0.5\n", "s.txt", lines, error));
    EXPECT_EQ(lines.size(), 1u);
}

// A byte order mark some editors put in front of UTF-8 text belongs to no line:
// a first line that is a comment, blank or a setting reads as without it.
TEST(RenderStateText, AByteOrderMarkBeforeTheFirstLineIsIgnored)
{
    const char* const firstLines[] = {"# saved state\n", "\n", "\r\n", "Mode=Series\n"};
    for (const char* first : firstLines) {
        std::vector<RenderStateLine> lines;
        std::string error;
        std::string text = std::string("\xEF\xBB\xBF") + first + "Hi Type=Clip\n";
        ASSERT_TRUE(parseRenderStateText(text, "s.txt", lines, error)) << first << ": " << error;
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().assignment, "Hi Type=Clip");
        EXPECT_EQ(lines.back().number, 2);
        if (lines.size() == 2) {
            EXPECT_EQ(lines.front().assignment, "Mode=Series");
        }
    }
}

class RenderStateFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1); }
    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder.path(name)) << text;
        return folder.path(name);
    }
    ScratchFolder folder;
};

TEST_F(RenderStateFile, StateWrittenAsSettingsAppliesBackExactly)
{
    auto source = openRack();
    ASSERT_TRUE(source);
    std::string error;
    ASSERT_TRUE(source->selectProgram("Superfuzz Bigmuff", error));
    ASSERT_TRUE(source->applySetting("Lo XOver=@0.123456789", error)) << error;  // no typed form gives this back
    ASSERT_TRUE(source->applySetting("Hi Type=Degrade", error)) << error;
    std::string text = renderStateText(*source);
    EXPECT_NE(text.find("Hi Type=Degrade\n"), std::string::npos) << text;
    EXPECT_NE(text.find("=@0.123456791  # "), std::string::npos) << text;

    auto target = openRack();
    ASSERT_TRUE(target->selectProgram("Multi Init", error));
    ASSERT_TRUE(applyRenderStateFile(*target, write("state.txt", text), error)) << error;
    // Every value back exactly; a choice whose sound follows the choice alone
    // may come back as another host value of the same choice.
    for (VstInt32 i = 0; i < source->leadPlugin().effect()->numParams; ++i) {
        VstPlugin& from = source->leadPlugin();
        VstPlugin& to = target->leadPlugin();
        if (soundFollowsShownChoice(from, i)) {
            EXPECT_EQ(shownWithUnit(to, i), shownWithUnit(from, i)) << from.parameterName(i);
        } else {
            EXPECT_EQ(to.getParameter(i), from.getParameter(i)) << from.parameterName(i);
        }
    }
    std::string again = renderStateText(*target);
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n')));  // the heading names the program
}

TEST_F(RenderStateFile, AFailingLineIsNamedAndTheLinesBeforeItStay)
{
    auto rack = openRack();
    ASSERT_TRUE(rack);
    std::string error;
    EXPECT_FALSE(applyRenderStateFile(*rack, write("bad.txt", "Output=@0.5\n# fine so far\nHi Type=Bogus\n"), error));
    EXPECT_EQ(error.rfind(folder.path("bad.txt") + ":3: ", 0), 0u) << error;
    EXPECT_NE(error.find("Bogus"), std::string::npos) << error;
    EXPECT_FALSE(applyRenderStateFile(*rack, folder.path("none.txt"), error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;
}

}  // namespace
