/*
 * Tests the movie button, the selector switch and the bitmap-font text display against resources
 * built in memory. Each fixture that needs pictures or a font registers them under a number or
 * name and installs them before the object that looks them up is made. Controls are then driven
 * through a frame: values or mouse events go in, idle() draws, and pixels, listener records and
 * the edit log are read. Pictures and glyphs have distinct colours, so one pixel shows which was
 * drawn. Bitmaps, fonts and copies are counted by reference, and the tests give back the
 * references they hold.
 */
#include "gui_test_support.h"
#include "kxcontrols.h"

#include <gtest/gtest.h>

using guitest::pictureColor;
using guitest::sameColor;

namespace {

constexpr CColor kBackground = {20, 30, 40, 255};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources.addBitmap(10012, guitest::stripPng(30, 30, {pictureColor(0), pictureColor(1)}));
        resources.install();
        CBitmap* strip = new CBitmap(10012);
        button = new CKXMovieButton(CRect(161, 65, 191, 95), &listener, 5, strip);
        // Gives up the test's own reference; the button keeps the strip alive from here on.
        strip->forget();
        frame.addView(button);
    }
    // Draws what is pending before reading, so a caller sees the picture for the value just set.
    // The pixel lies inside the button's rectangle.
    CColor shown()
    {
        frame.idle();
        return frame.getPixel(170, 80);
    }

    guitest::TestResources resources;
    guitest::RecordingListener listener;
    // Declared after the resources and the listener, so it is destroyed before them and takes the
    // button with it.
    CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
    CKXMovieButton* button = nullptr;
};

TEST_F(ButtonTest, OnPictureForValuesAboveOneHalf)
{
    struct Case {
        float value;
        int picture;
    };
    // One half itself still counts as off, and values outside 0 to 1 pick the nearer picture
    // instead of running off the two-picture strip.
    for (Case c : {Case{0.0f, 0}, Case{0.5f, 0}, Case{0.51f, 1}, Case{1.0f, 1}, Case{3.0f, 1}, Case{-1.0f, 0}}) {
        button->setValue(c.value);
        EXPECT_TRUE(sameColor(shown(), pictureColor(c.picture))) << c.value;
    }
}

TEST_F(ButtonTest, ClickFromAHostValueOfPointSevenTurnsItOff)
{
    // 0.7 already shows as on, so the click has to go to 0. Plain inversion would give 0.3, and
    // setting whatever is not exactly 1 to 1 would leave the button on.
    button->setValue(0.7f);
    CPoint p(170, 80);
    frame.onMouseDown(p, kLButton);
    frame.onMouseUp(p, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_TRUE(sameColor(shown(), pictureColor(0)));
    EXPECT_EQ(listener.changedValues, (std::vector<float>{0.0f}));
    EXPECT_TRUE(button->isTypeOf("CKXMovieButton"));
    EXPECT_TRUE(button->isTypeOf("CMovieButton"));
}

class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<CColor> pictures;
        for (int k = 0; k < 8; ++k)
            pictures.push_back(pictureColor(k));
        // Eight pictures of 51 by 33, the size of the control's rectangle, one for each of the 4 *
        // 2 choices.
        resources.addBitmap(10015, guitest::stripPng(51, 33, pictures));
        resources.install();
        frame = new CFrame(CRect(0, 0, 320, 120), nullptr, &editor);
        CBitmap* strip = new CBitmap(10015);
        selector = new CSelectorSwitch(CRect(237, 57, 288, 90), &listener, 12, 4, 2, strip, CPoint(3, 4));
        strip->forget();
        frame->addView(selector);
    }
    // The frame is deleted by hand, while the editor, listener and resources are still alive; the
    // selector goes with it.
    void TearDown() override { delete frame; }

    // The cells are 25 wide and 8 high and start at (238, 59).
    static CPoint cell(int row, int column) { return CPoint(238 + 25 * column + 5, 59 + 8 * row + 3); }
    // Returns the value after a full press and release, so a test can check a choice in one
    // expression. The release matters: without it the edit would stay open and the next press
    // would start inside it.
    float pressAt(CPoint p, long buttons = kLButton)
    {
        frame->onMouseDown(p, buttons);
        frame->onMouseUp(p, buttons);
        return selector->getValue();
    }

    guitest::TestResources resources;
    guitest::RecordingListener listener;
    guitest::EditLogEditor editor;
    CFrame* frame = nullptr;
    CSelectorSwitch* selector = nullptr;
};

TEST_F(SelectorTest, ChoicesRunDownTheFirstColumnThenTheSecond)
{
    EXPECT_EQ(selector->getCount(), 8);
    EXPECT_FLOAT_EQ(selector->getDefaultValue(), 0.0f);
    // The choice number is row + 4 * column and its value that number over 7. For k = 6 the cell
    // is row 2, column 1, the point (268, 78), and the value 6/7.
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(pressAt(cell(k % 4, k / 4)), static_cast<float>(k) / 7.0f) << k;
    EXPECT_FLOAT_EQ(pressAt(cell(2, 1)), 6.0f / 7.0f);
    EXPECT_FLOAT_EQ(pressAt(cell(0, 1)), 4.0f / 7.0f);
}

// The picture is the nearest choice, as the effect rounds Engine Type: the
// factory programs' six-digit values of k/7 lie just below or above k/7.
TEST_F(SelectorTest, EachValueDrawsTheNearestChoice)
{
    struct Case {
        float value;
        int picture;
    };
    // The index is 7 times the value, rounded to nearest. 0.142857 * 7 = 0.999999 must give 1,
    // where cutting off would give 0; 0.92 * 7 = 6.44 gives 6 and 0.99 * 7 = 6.93 gives 7.
    for (Case c : {Case{3.0f / 7.0f, 3}, Case{0.0f, 0}, Case{0.142857f, 1}, Case{0.285714f, 2}, Case{0.428571f, 3},
                   Case{0.571429f, 4}, Case{0.999f / 7.0f, 1}, Case{0.49f / 7.0f, 0}, Case{5.49f / 7.0f, 5},
                   Case{5.51f / 7.0f, 6}, Case{0.92f, 6}, Case{0.99f, 7}, Case{1.0f, 7}}) {
        selector->setValue(c.value);
        frame->idle();
        EXPECT_EQ(selector->getPictureIndex(), c.picture) << c.value;
        EXPECT_TRUE(sameColor(frame->getPixel(260, 70), pictureColor(c.picture))) << c.value;
    }
}

TEST_F(SelectorTest, DraggingBeyondTheGridHoldsTheLastRowOrColumn)
{
    CPoint press = cell(0, 0);
    frame->onMouseDown(press, kLButton);
    struct Case {
        CPoint where;
        float value;
    };
    // The values match a division that cuts toward zero. At y = 45 the row is (45 - 59) / 8 = -1,
    // so column 1 gives 4 - 1 = 3, while column 0 gives -1 and is raised to 0. At y = 57, -2 / 8
    // is 0. Far below, (140 - 59) / 8 = 10 is held at row 3.
    for (Case c : {Case{CPoint(240, 140), 3.0f / 7.0f},  // below the grid in column 0: row 3
                   Case{CPoint(300, 60), 4.0f / 7.0f},   // right of the grid: column 1
                   Case{CPoint(300, 140), 1.0f},         // both: the last choice
                   Case{CPoint(268, 45), 3.0f / 7.0f},   // above column 1: row -1 of column 1
                   Case{CPoint(240, 45), 0.0f},          // above column 0: limited to 0
                   Case{CPoint(240, 57), 0.0f}}) {       // 2 pixels above the first row: still row 0
        CPoint where = c.where;
        frame->onMouseMoved(where, kLButton);
        EXPECT_FLOAT_EQ(selector->getValue(), c.value) << where.x << "," << where.y;
    }
    frame->onMouseUp(press, kLButton);
    // However many moves the drag has, it is one edit: a begin logged as the tag 12 and an end
    // logged as -(12 + 1).
    EXPECT_EQ(editor.edits, (std::vector<long>{12, -13}));
}

TEST_F(SelectorTest, ChangesAreReportedAndOtherButtonsIgnored)
{
    pressAt(cell(1, 0));
    EXPECT_EQ(listener.changedTags, (std::vector<long>{12}));
    // The right button is aimed at another cell, so the value staying at 1/7 shows that the press
    // was refused. The counts below still hold the first press alone: one change, and one begin
    // with its end.
    EXPECT_FLOAT_EQ(pressAt(cell(3, 1), kRButton), 1.0f / 7.0f);
    CPoint p = cell(3, 1);
    EXPECT_EQ(selector->onMouseDown(p, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(listener.changedTags.size(), 1u);
    EXPECT_EQ(editor.edits.size(), 2u);
}

TEST_F(SelectorTest, CopyKeepsTheGridButNotTheOffset)
{
    EXPECT_EQ(selector->getOffset(), CPoint(3, 4));
    CSelectorSwitch* copy = static_cast<CSelectorSwitch*>(selector->newCopy());
    EXPECT_EQ(copy->getOffset(), CPoint(0, 0));
    EXPECT_EQ(copy->getCount(), 8);
    copy->forget();
}

TEST(SelectorWithoutBitmapTest, MouseChangesNothing)
{
    // Built on the stack with neither listener nor bitmap and never added to a frame, so the mouse
    // calls have to cope with null for both.
    CSelectorSwitch selector(CRect(0, 0, 50, 30), nullptr, 1, 4, 2, nullptr, CPoint());
    CPoint p(10, 10);
    selector.onMouseDown(p, kLButton);
    selector.onMouseUp(p, kLButton);
    EXPECT_FLOAT_EQ(selector.getValue(), 0.0f);
}

// ---- Bitmap-font text

constexpr CColor kGlyphA = {250, 0, 0, 255};
constexpr CColor kGlyphB = {0, 250, 0, 255};
constexpr CColor kGlyphC = {0, 0, 250, 255};

// One font record, in the order in which the table stores its fields. x, y, width and height give
// the glyph's place in the font picture; offset shifts it left from the pen, and advance moves the
// pen on.
struct Glyph {
    uint16_t code, x, y, width, height, offset, advance;
};

// Builds a font table: a 20-byte header that is zero but for the record count in bytes 10 and 11,
// then 16 bytes per glyph, all numbers low byte first. The count is passed separately so that a
// test can state more records than follow, as with 40 stated and 3 given.
std::vector<unsigned char> glyphTable(const std::vector<Glyph>& glyphs, uint16_t statedCount)
{
    std::vector<unsigned char> bytes(20, 0);
    bytes[10] = static_cast<unsigned char>(statedCount & 0xFF);
    bytes[11] = static_cast<unsigned char>(statedCount >> 8);
    for (const Glyph& g : glyphs) {
        // The second of the eight 16-bit fields has no member in Glyph and is written as zero;
        // leaving it out would shift the fields after it.
        for (uint16_t field : {g.code, uint16_t(0), g.x, g.y, g.width, g.height, g.offset, g.advance}) {
            bytes.push_back(static_cast<unsigned char>(field & 0xFF));
            bytes.push_back(static_cast<unsigned char>(field >> 8));
        }
    }
    return bytes;
}

class TextDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.setBackgroundColor(kBackground);
        frame.idle();
    }
    // The font "testfont" under number 20000, with glyphs A, B and C (A first).
    void installFont() { font = makeFont(resources, true, true, true); }
    // Builds the font, leaving out the table, the picture or the name on request. The number leads
    // to the name through the VudezizoInfo_ entry, and the name leads to the "tab" and "png"
    // resources, so the three parts have to agree. The caller owns the returned reference.
    static CVudezizoResource* makeFont(guitest::TestResources& into, bool withTable, bool withImage, bool withName)
    {
        std::vector<Glyph> glyphs = {{'A', 0, 0, 3, 5, 0, 4}, {'B', 3, 0, 3, 5, 1, 4}, {'C', 6, 0, 2, 5, 0, 3}};
        if (withTable)
            into.add("testfont", "tab", glyphTable(glyphs, 3));
        if (withImage) {
            // The three glyphs lie side by side in an 8 by 5 picture, at the x positions and
            // widths given in the table above: 0 to 2, 3 to 5, and 6 and 7.
            into.add("testfont", "png", guitest::makePng(8, 5, [](cairo_t* cr) {
                         guitest::fillArea(cr, 0, 0, 3, 5, kGlyphA);
                         guitest::fillArea(cr, 3, 0, 3, 5, kGlyphB);
                         guitest::fillArea(cr, 6, 0, 2, 5, kGlyphC);
                     }));
        }
        if (withName)
            into.addInfo("VudezizoInfo_20000", "testfont");
        into.install();
        return new CVudezizoResource(20000);
    }
    // Uses whatever font the member holds, so the font has to be set first. The display is drawn
    // before it is returned and belongs to the frame.
    CKXTextDisplay* addDisplay(const CRect& rect, const char* text, short justification)
    {
        CKXTextDisplay* display = new CKXTextDisplay(rect, 0, font);
        display->setDisplayString(text);
        display->setJustification(justification);
        frame.addView(display);
        frame.idle();
        return display;
    }
    void TearDown() override
    {
        // A test may run without this font or may have released it and reset the pointer; the
        // check covers both.
        if (font != nullptr)
            font->forget();
    }
    CColor at(CCoord x, CCoord y) const { return frame.getPixel(x, y); }

    guitest::TestResources resources;
    CFrame frame{CRect(0, 0, 400, 40), nullptr, nullptr};
    CVudezizoResource* font = nullptr;
};

TEST_F(TextDisplayTest, LeftTextDrawsEachGlyphOffsetFromThePen)
{
    installFont();
    CKXTextDisplay* display = new CKXTextDisplay(CRect(10, 10, 60, 12), 0, font);
    EXPECT_EQ(display->getJustification(), 0) << "text displays start left-aligned";
    display->setDisplayString("AB");
    frame.addView(display);
    frame.idle();
    // A is drawn at pen 10 and covers x = 10 to 12. Its advance of 4 puts the pen at 14, and B,
    // shifted left by 1, covers 13 to 15.
    EXPECT_TRUE(sameColor(at(10, 10), kGlyphA));
    EXPECT_TRUE(sameColor(at(13, 10), kGlyphB)) << "B has offset 1: drawn at pen 14 - 1";
    EXPECT_TRUE(sameColor(at(15, 10), kGlyphB));
    EXPECT_TRUE(sameColor(at(16, 10), kBackground));
    EXPECT_TRUE(sameColor(at(12, 15), kBackground));
    EXPECT_TRUE(sameColor(at(9, 10), kBackground));
    // The display does not clip to its 2-pixel height; only the frame's update
    // area does, so a whole-frame redraw shows the glyphs' full height.
    frame.draw();
    EXPECT_TRUE(sameColor(at(12, 14), kGlyphA));
}

TEST_F(TextDisplayTest, CentredAndRightTextAreMeasuredByAdvanceLessOffset)
{
    installFont();
    CKXTextDisplay* centred = addDisplay(CRect(296, 10, 329, 17), "CCC", 1);
    // Each C counts 3 - 0, so the text is 9 wide in a width of 33, and the pen starts at 296 + (33
    // - 9) / 2 = 308.
    EXPECT_EQ(centred->startPenX(), 308) << "width 9 in 296..329";
    EXPECT_TRUE(sameColor(at(308, 10), kGlyphC));
    EXPECT_TRUE(sameColor(at(307, 10), kBackground));
    CKXTextDisplay* right = addDisplay(CRect(100, 20, 150, 27), "AB", 2);
    // A counts 4 - 0 and B 4 - 1, together 7, so the text starts 7 before the right edge.
    EXPECT_EQ(right->startPenX(), 150 - 7);
    // Justification 3 is neither centred nor right here; the text starts at the left edge.
    CKXTextDisplay* odd = addDisplay(CRect(0, 30, 50, 37), "AB", 3);
    EXPECT_EQ(odd->startPenX(), 0);
}

TEST_F(TextDisplayTest, MissingCharacterDrawsTheFirstGlyph)
{
    installFont();
    EXPECT_EQ(font->getCharacterInfo('z').code, 'A');
    EXPECT_EQ(font->getCharacterInfo('C').advance, 3);
    addDisplay(CRect(10, 10, 60, 17), "z", 0);
    EXPECT_TRUE(sameColor(at(11, 11), kGlyphA));
}

TEST_F(TextDisplayTest, ClearDrawsNothingButKeepsTheCharacterCount)
{
    installFont();
    CKXTextDisplay* display = addDisplay(CRect(10, 10, 60, 17), "ABC", 0);
    ASSERT_TRUE(sameColor(at(10, 10), kGlyphA));
    display->clear();
    EXPECT_TRUE(display->isDirty());
    // The count survives clear(), so text written later by position, which does not set the count,
    // still shows in full.
    EXPECT_EQ(display->getSizeInChars(), 3);
    frame.idle();
    EXPECT_TRUE(sameColor(at(10, 10), kBackground));
}

TEST_F(TextDisplayTest, SameStringIsNotRedrawnButSetsTheCount)
{
    installFont();
    CKXTextDisplay* display = addDisplay(CRect(10, 10, 60, 17), "ABC", 0);
    display->setDisplayStringAtPosition("A", 0);
    frame.idle();
    display->clear();
    display->setDisplayStringAtPosition("CAB", 0);
    frame.idle();
    EXPECT_EQ(display->getSizeInChars(), 3);
    // setDisplayString() sets the count to the length of its text, here from 3 to 2. Giving the
    // same text again, this time as a std::string, must leave the display undisturbed.
    display->setDisplayString("AB");
    EXPECT_TRUE(display->isDirty());
    frame.idle();
    display->setDisplayString(std::string("AB"));
    EXPECT_FALSE(display->isDirty());
    EXPECT_EQ(display->getSizeInChars(), 2);
}

TEST_F(TextDisplayTest, CountLimitsTheCharactersDrawnAndPositionsOverwrite)
{
    installFont();
    CKXTextDisplay* display = addDisplay(CRect(10, 10, 60, 17), "A", 0);
    // Position 1 is just past the end of "A", so the text grows to "ABC". The count stays at 1, as
    // it was set by the display's first string.
    display->setDisplayStringAtPosition("BC", 1);
    EXPECT_EQ(display->getText(), "ABC");
    EXPECT_EQ(display->getSizeInChars(), 1);
    frame.idle();
    EXPECT_TRUE(sameColor(at(13, 10), kBackground)) << "only the first character counts";
    display->setDisplayStringAtPosition("C", 9);
    EXPECT_EQ(display->getText(), "ABC") << "a position past the end is ignored";
    // Overwrites the C at position 2 and appends the A beyond it; writing may run past the old end
    // as long as it starts within it or right at it.
    display->setDisplayStringAtPosition("CA", 2);
    EXPECT_EQ(display->getText(), "ABCA");
}

TEST_F(TextDisplayTest, AlphaBlendsTheGlyphsFromThenOn)
{
    installFont();
    CKXTextDisplay* display = addDisplay(CRect(10, 10, 60, 17), "A", 0);
    EXPECT_FALSE(display->getTransparency());
    display->setAlpha(80);
    // Marked dirty by hand, so the redraw does not depend on setAlpha() doing so. Transparency is
    // checked after the drawing, not before.
    display->setDirty(true);
    frame.idle();
    EXPECT_TRUE(display->getTransparency());
    EXPECT_TRUE(sameColor(at(10, 10), guitest::blendOver({250, 0, 0, 80}, kBackground), 1));
}

TEST_F(TextDisplayTest, FontWithoutTableOrNameDrawsNothing)
{
    struct Case {
        bool table, image, name;
    };
    for (Case c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, true}}) {
        guitest::TestResources own;
        font = makeFont(own, c.table, c.image, c.name);
        // With a whole font the centred "ABC" would be 10 wide and start at 30, and B would cover
        // x = 33 to 35, so the pixel at 35 would show it. The one at 10 catches text drawn from
        // the left edge.
        CKXTextDisplay* display = addDisplay(CRect(10, 10, 60, 17), "ABC", 1);
        EXPECT_TRUE(sameColor(at(10, 10), kBackground));
        EXPECT_TRUE(sameColor(at(35, 12), kBackground));
        frame.removeView(display);
        font->forget();
        // The font is released here, before its resources leave scope; the null pointer keeps
        // TearDown from releasing it again.
        font = nullptr;
    }
}

TEST_F(TextDisplayTest, TableIsReadOnlyAsFarAsItReaches)
{
    std::vector<Glyph> glyphs = {{'A', 0, 0, 3, 5, 0, 4}, {'B', 3, 0, 3, 5, 1, 4}, {'A', 6, 0, 2, 5, 0, 3}};
    resources.add("short", "tab", glyphTable(glyphs, 40));  // claims 40 records
    resources.addInfo("VudezizoInfo_7", "short");
    resources.install();
    CVudezizoResource* shortFont = new CVudezizoResource(7);
    // 68 bytes less the header of 20 leave 48, which is three records of 16. The count is of
    // records read, so the repeated A is included.
    EXPECT_EQ(shortFont->getGlyphCount(), 3);
    EXPECT_EQ(shortFont->getCharacterInfo('A').x, 6) << "a later record replaces an earlier one";
    // No picture was registered for this font, yet getCharacterBitmap() still returns an object to
    // ask; it just reports that nothing is loaded.
    EXPECT_EQ(shortFont->getCharacterBitmap()->isLoaded(), false);
    shortFont->forget();
}

TEST_F(TextDisplayTest, DisplaysShareTheFontByReference)
{
    installFont();
    addDisplay(CRect(10, 10, 60, 17), "A", 0);
    addDisplay(CRect(10, 20, 60, 27), "B", 0);
    // One reference belongs to the test and one to each display. Removing the displays gives
    // theirs back and leaves the test's own, which TearDown releases.
    EXPECT_EQ(font->getNbReference(), 3);
    frame.removeAll();
    EXPECT_EQ(font->getNbReference(), 1);
}

}  // namespace
