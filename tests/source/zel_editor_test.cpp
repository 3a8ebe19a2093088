// The editor with the effect itself behind it: at 100 % the same pixels as
// before sizes existed, outside the three views added with them; the hint
// line's long name and value of the control under the pointer or in hand,
// the usual hint everywhere else; the program's name following program
// changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi_temp_config_home.h"
#include "zel.h"
#include "zelEditor.h"
#include "zelHighlightFrame.h"

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

CPoint centreOf(long tag)
{
    const zelLayoutRect& r = zelFindLayoutEntry(tag)->rect;
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class EditorReadoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display.unset();
        effect = std::make_unique<Tressmor>(quietHost);
        editor = dynamic_cast<zelEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->close();
    }
    zelHighlightFrame* frame() { return editor->getHighlightFrame(); }
    void hover(CPoint where)
    {
        frame()->onMouseMoved(where, 0);
        editor->idle();
    }
    std::vector<CColor> hintPixels()
    {
        const zelLayoutRect& r = zelFindLayoutEntry(kHintTag)->rect;
        std::vector<CColor> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(frame()->getPixel(x, y));
        return pixels;
    }

    TempConfigHome config;
    ScopedEnvironmentVariable display{"DISPLAY"};
    std::unique_ptr<Tressmor> effect;
    zelEditor* editor = nullptr;
};

TEST_F(EditorReadoutTest, TheControlUnderThePointerShowsItsLongNameAndValueWithItsUnit)
{
    effect->setParameter(kParamHiEngineType, 4.0f / 7.0f);
    char frequency[] = "550";
    ASSERT_TRUE(effect->string2parameter(kParamLoXoverFreq, frequency));
    struct Case {
        long tag;
        const char* text;
    };
    const Case cases[] = {
        {kParamLoXoverFreq, "Lo X-over Freq 550 Hz"},
        {kParamHiEngineType, "Hi Engine Type Clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hover(centreOf(c.tag));
        EXPECT_EQ(editor->getHintText(), c.text);
    }
    // Every parameter control tells its name first.
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (!isZelParameterIndex(entry.tag))
            continue;
        hover(centreOf(entry.tag));
        EXPECT_EQ(editor->getHintText().rfind(kParameterFacts[entry.tag].longName, 0), 0u) << entry.tag;
    }
}

TEST_F(EditorReadoutTest, ADragShowsTheValueAsItChangesAndTheUsualHintComesBackExactly)
{
    std::vector<CColor> usualHint = hintPixels();
    CPoint knob = centreOf(kParamLoXoverFreq);
    frame()->onMouseDown(knob, kLButton);
    std::vector<std::string> seen;
    for (int step = 1; step <= 3; ++step) {
        CPoint to(knob.x, knob.y - 30 * step);
        frame()->onMouseMoved(to, kLButton);
        editor->idle();
        seen.push_back(editor->getHintText());
        EXPECT_EQ(seen.back().rfind("Lo X-over Freq ", 0), 0u) << seen.back();
        EXPECT_EQ(seen.back().substr(seen.back().size() - 3), " Hz");
    }
    // The pointer left the knob upwards, yet the knob in hand keeps the readout.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(hintPixels(), usualHint);
    CPoint end(knob.x, knob.y - 90);
    frame()->onMouseUp(end, kLButton);

    // Over the plate, away from every control: the usual hint, pixel for pixel.
    hover(CPoint(200, 325));
    EXPECT_EQ(editor->getHintText(), "");
    EXPECT_EQ(hintPixels(), usualHint);
    hover(centreOf(kParamMode));
    frame()->onMouseExited();
    editor->idle();
    EXPECT_EQ(editor->getHintText(), "");
}

TEST_F(EditorReadoutTest, TheTitleBarShowsTheProgramAndFollowsTheHostsProgramChanges)
{
    char name[kVstMaxProgNameLen + 1] = {};
    effect->getProgramName(name);
    EXPECT_EQ(editor->getShownProgramName(), name);
    EXPECT_FALSE(editor->getShownProgramName().empty());

    effect->dispatcher(effSetProgram, 0, 27, nullptr, 0.0f);
    editor->idle();
    effect->getProgramName(name);
    EXPECT_EQ(editor->getShownProgramName(), name);
    EXPECT_EQ(editor->getShownProgramName(), "Series - Zentrox");

    char renamed[] = "My Own";
    effect->dispatcher(effSetProgramName, 0, 0, renamed, 0.0f);
    editor->idle();
    EXPECT_EQ(editor->getShownProgramName(), "My Own");
}

// The hint line at 100, 150 and 200 %, opened at that size.
class EditorHintAtSizes : public EditorReadoutTest {
protected:
    void reopenAt(double scale)
    {
        editor->close();
        editor->setHostScale(scale);
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
        ASSERT_EQ(frame()->getScale(), scale);
    }
    // The image pixels the hint line touches, and `margin` more on each side.
    std::vector<CColor> linePixels(CCoord margin)
    {
        const zelLayoutRect& r = zelFindLayoutEntry(kHintTag)->rect;
        CRect device = frame()->toDevice(CRect(r.left, r.top, r.right, r.bottom));
        std::vector<CColor> pixels;
        for (CCoord y = device.top - margin; y < device.bottom + margin; ++y)
            for (CCoord x = device.left - margin; x < device.right + margin; ++x)
                pixels.push_back(frame()->getPixel(x, y));
        return pixels;
    }
    static constexpr double kScales[] = {1.0, 1.5, 2.0};
};

// A new readout leaves no pixel of the one before: the line after two
// readouts is the line of an editor that showed only the last, a few image
// pixels around it included.
TEST_F(EditorHintAtSizes, ANewReadoutKeepsNothingOfTheOneBefore)
{
    const std::pair<long, long> changes[] = {{kParamLoXoverFreq, kParamMode}, {kParamCompressor, kParamHiGain}};
    for (double scale : kScales) {
        for (const auto& [first, second] : changes) {
            SCOPED_TRACE(testing::Message() << scale << " from " << first << " to " << second);
            reopenAt(scale);
            hover(centreOf(first));
            hover(centreOf(second));
            std::vector<CColor> changed = linePixels(3);
            reopenAt(scale);
            hover(centreOf(second));
            EXPECT_EQ(changed, linePixels(3));
        }
    }
}

// A readout covers the plate's own hint in every image pixel the line
// touches, also at 150 %, where the line's top edge falls inside an image
// row: right of the short readout "Mode Multi" the line's top row shows the
// blank plate, as the row below it does, and no row of the hint's letters.
TEST_F(EditorHintAtSizes, AReadoutLeavesNoRowOfThePlatesOwnHint)
{
    const zelLayoutRect& r = zelFindLayoutEntry(kHintTag)->rect;
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        reopenAt(scale);
        hover(centreOf(kParamMode));
        ASSERT_EQ(editor->getHintText(), "Mode Multi");
        CRect device = frame()->toDevice(CRect(r.left, r.top, r.right, r.bottom));
        CCoord fromX = frame()->toDevice(CRect(r.left + 120, r.top, r.right, r.bottom)).left;
        int differing = 0;
        for (CCoord x = fromX; x < device.right; ++x)
            differing += frame()->getPixel(x, device.top) == frame()->getPixel(x, device.top + 1) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

// A factory name longer than the host's 24-character field shows whole: the
// effect keeps it, and the title bar has the room.
TEST_F(EditorReadoutTest, TheTitleBarShowsAProgramNameLongerThanTheHostsField)
{
    effect->dispatcher(effSetProgram, 0, 28, nullptr, 0.0f);
    editor->idle();
    char hosts[kVstMaxProgNameLen + 1] = {};
    effect->getProgramName(hosts);
    EXPECT_EQ(std::string(hosts), "Series - Electric Compan");
    EXPECT_EQ(editor->getShownProgramName(), "Series - Electric Company");
}

// FNV-1a over the red, green and blue bytes of every pixel outside the size
// control, the program name and the hint line, row by row.
uint64_t hashOutsideTheNewViews(CFrame* frame)
{
    const long newViews[] = {kSizeTag, kProgramNameTag, kHintTag};
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < kEditorHeight; ++y) {
        for (int x = 0; x < kEditorWidth; ++x) {
            bool skipped = false;
            for (long tag : newViews) {
                const zelLayoutRect& r = zelFindLayoutEntry(tag)->rect;
                skipped = skipped || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            if (skipped)
                continue;
            CColor c = frame->getPixel(x, y);
            for (unsigned char byte : {c.blue, c.green, c.red}) {
                hash ^= byte;
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

// The hashes of the editor of programs 0 and 27 as it was drawn before the
// sizes, the readout and the program name came, with the selectors' Degrade
// cell reading "DEGRA" (the six letters of "DEGRAD" touched the border).
TEST_F(EditorReadoutTest, AtOneHundredTheEditorDrawsTheSamePixelsAsBeforeOutsideTheNewViews)
{
    struct Case {
        VstIntPtr program;
        uint64_t hash;
    };
    const Case cases[] = {{0, 0x04a871ebe4f543bbull}, {27, 0xa32187925b3ffaf4ull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        effect->dispatcher(effSetProgram, 0, c.program, nullptr, 0.0f);
        editor->close();
        ASSERT_TRUE(editor->open(nullptr));
        editor->idle();
        EXPECT_EQ(editor->getScale(), 1.0);
        EXPECT_EQ(hashOutsideTheNewViews(frame()), c.hash);
    }
}

}  // namespace
