// The editor's bitmap controls and bitmap-font text.
//
// CKXMovieButton: a two-state switch from a two-picture strip (off above on)
// that shows "on" for any value above 0.5.
// CSelectorSwitch: a grid of choices, rows × columns, drawn from a film strip
// of one picture per choice; choice k lies in column k / rows, row k % rows,
// and has the value k / (count − 1). Clicking or dragging selects the cell
// under the pointer; beyond the last row or column the last one holds.
// CVudezizoResource: a bitmap font embedded in the plug-in: the information
// dictionary's "VudezizoInfo_<number>" names it, "<name>.tab" is its glyph
// table and "<name>.png" its glyph image.
// CCharacterDisplay / CKXTextDisplay: a view that writes a short string with
// such a font, left-aligned, centred or right-aligned, opaque or blended.
#pragma once

#include "gui_buttons.h"
#include "gui_control.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CKXMovieButton : public CMovieButton {
public:
    CKXMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background);
    CKXMovieButton(const CKXMovieButton& other) = default;
    ~CKXMovieButton() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
};

class CSelectorSwitch : public CControl {
public:
    // The bitmap holds rows × columns pictures stacked vertically; its size
    // fixes the cells' size.
    CSelectorSwitch(const CRect& size, CControlListener* listener, long tag, long rows, long columns,
                    CBitmap* background, const CPoint& offset);
    // Copies the grid, not the offset.
    CSelectorSwitch(const CSelectorSwitch& other);
    ~CSelectorSwitch() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    long getCount() const { return count; }
    // The picture drawn for the current value, 0..count − 1.
    long getPictureIndex() const;
    const CPoint& getOffset() const { return offset; }

protected:
    CPoint offset;
    long rows = 0;
    long columns = 0;
    long imageHeight = 0;
    float rowHeight = 0.0f;
    float columnWidth = 0.0f;
    long count = 0;
};

// One glyph of the font, as its table stores it (16-bit little-endian fields).
struct CVudezizoCharInfo {
    uint16_t code = 0;
    uint16_t reserved = 0;
    uint16_t x = 0;  // cell in the glyph image
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t offset = 0;   // drawn this far left of the pen
    uint16_t advance = 0;  // the pen moves this far right after the glyph
};

class CVudezizoResource : public CBaseObject {
public:
    explicit CVudezizoResource(long resourceNumber);
    ~CVudezizoResource() override;
    CVudezizoResource(const CVudezizoResource&) = delete;
    CVudezizoResource& operator=(const CVudezizoResource&) = delete;

    // The glyph of c; a character the font lacks gets the table's first glyph.
    // A font without a table has only empty glyphs.
    virtual CVudezizoCharInfo getCharacterInfo(char c);
    virtual CBitmap* getCharacterBitmap() { return characterBitmap; }

    int getGlyphCount() const { return glyphCount; }

    static constexpr int kTableHeaderSize = 20;
    static constexpr int kGlyphRecordSize = 16;
    // The index of a glyph is an 8-bit signed number.
    static constexpr int kMaxGlyphs = 127;
    // The base name, ".png" and the terminating zero share a 40-byte buffer.
    static constexpr size_t kImageNameSize = 40;

private:
    void readTable(const unsigned char* bytes, size_t size);
    CVudezizoCharInfo glyphAt(int index) const;

    CBitmap* characterBitmap = nullptr;
    std::unique_ptr<unsigned char[]> infoData;
    size_t infoSize = 0;
    const unsigned char* glyphTable = nullptr;
    int glyphCount = 0;
    std::map<char, short> characterIndex;
};

class CCharacterDisplay : public CView {
public:
    // The long is not used.
    CCharacterDisplay(const CRect& size, long unused);
    ~CCharacterDisplay() override;

    void draw(CDrawContext* context) override = 0;

    // The character count becomes the string's length in any case; the view
    // is marked dirty when the text changes.
    virtual void setDisplayString(const std::string& text);
    virtual void setDisplayString(const char* text);
    // Overwrites the text from pos on (growing it as needed); a position past
    // the end of the text is ignored.
    virtual void setDisplayStringAtPosition(const std::string& text, short pos);
    virtual void setDisplayStringAtPosition(const char* text, short pos);
    // Empties the text; the character count stays.
    virtual void clear();
    // 0 left, 1 centre, 2 right.
    virtual void setJustification(short justification);
    virtual void setAutoErase(bool autoErase) { this->autoErase = autoErase; }
    virtual short getSizeInChars() { return characterCount; }

    const std::string& getText() const { return text; }
    short getJustification() const { return justification; }
    bool getAutoErase() const { return autoErase; }

protected:
    short characterCount = 0;
    std::string text;
    bool autoErase = true;
    short justification = 1;
};

class CKXTextDisplay : public CCharacterDisplay {
public:
    // Holds a reference to the font while it lives; left-aligned at first.
    CKXTextDisplay(const CRect& size, long unused, CVudezizoResource* font);
    ~CKXTextDisplay() override;
    CKXTextDisplay(const CKXTextDisplay&) = delete;
    CKXTextDisplay& operator=(const CKXTextDisplay&) = delete;

    // Glyph by glyph from the view's top edge; only glyph rectangles are painted.
    void draw(CDrawContext* context) override;
    // Blends the glyphs with alpha (0..255) from now on.
    virtual void setAlpha(unsigned char alpha);

    unsigned char getAlpha() const { return alpha; }
    // Where the pen starts for the current text and justification.
    CCoord startPenX();

protected:
    CVudezizoResource* font = nullptr;
    unsigned char alpha = 255;
};
