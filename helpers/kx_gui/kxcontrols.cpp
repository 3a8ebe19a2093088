/*
 * Draws a two-state button, a grid switch and a text line from pieces of bitmaps. The button and
 * the switch turn their value into the vertical position of a picture, and the switch also turns a
 * mouse position back into a value. The text view asks its font for one record per character and
 * copies that part of the font's image. A font loads its glyph table and image once, on
 * construction, and is shared by reference count, so each text view holds one reference for its
 * lifetime.
 */
#include "kxcontrols.h"

#include "gui_bitmap.h"
#include "gui_drawcontext.h"
#include "os_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool isNamed(const char* name, const char* expected)
{
    return name != nullptr && std::strcmp(name, expected) == 0;
}

void drawBackground(CBitmap* bitmap, CDrawContext* context, const CRect& size, const CPoint& source, bool transparent)
{
    if (bitmap == nullptr)
        return;
    if (transparent)
        bitmap->drawTransparent(context, size, source);
    else
        bitmap->draw(context, size, source);
}

// Combining single bytes makes the result independent of the machine's byte order and of
// alignment: 0x34, 0x12 reads as 0x1234.
uint16_t readLittleEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A larger length would not fit a short and could turn negative, so it stops at 32767.
short lengthAsCount(size_t length)
{
    return static_cast<short>(std::min<size_t>(length, 32767));
}

}  // namespace

// ---- CKXMovieButton

CKXMovieButton::CKXMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CMovieButton(size, listener, tag, background, CPoint(0, 0))
{
}

CKXMovieButton::~CKXMovieButton() = default;

void CKXMovieButton::draw(CDrawContext* context)
{
    bounceValue();
    // The second picture lies directly below the first; a value of exactly 0.5 still shows the
    // first.
    CPoint source(0, value > 0.5f ? heightOfOneImage : 0);
    drawBackground(pBackground, context, size, source, bTransparencyEnabled);
    buttonState = value;
    setDirty(false);
}

bool CKXMovieButton::isTypeOf(const char* name) const
{
    return isNamed(name, "CKXMovieButton") || CMovieButton::isTypeOf(name);
}

CView* CKXMovieButton::newCopy() const
{
    return new CKXMovieButton(*this);
}

// ---- CSelectorSwitch

CSelectorSwitch::CSelectorSwitch(const CRect& size, CControlListener* listener, long tag, long rows, long columns,
                                 CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), rows(rows), columns(columns), count(rows * columns)
{
    // Without a picture or a grid the cells have no size and the mouse does nothing.
    if (background != nullptr && rows > 0 && columns > 0) {
        // The bitmap stacks one whole picture per choice, and each picture shows the full grid.
        // With 4 rows, 2 columns and a bitmap 100 wide and 640 high, a picture is 80 high and a
        // cell 50 by 20.
        imageHeight = background->getHeight() / count;
        rowHeight = static_cast<float>(imageHeight / rows);
        columnWidth = static_cast<float>(background->getWidth() / columns);
    }
    defaultValue = 0.0f;
}

CSelectorSwitch::CSelectorSwitch(const CSelectorSwitch& other)
    : CControl(other), offset(0, 0), rows(other.rows), columns(other.columns), imageHeight(other.imageHeight),
      rowHeight(other.rowHeight), columnWidth(other.columnWidth), count(other.count)
{
}

CSelectorSwitch::~CSelectorSwitch() = default;

// The nearest choice, rounded in single precision as the effect rounds a
// stepped parameter: stored values such as 0.142857 for 1/7 lie just below
// their choice and must not fall to the one before it.
long CSelectorSwitch::getPictureIndex() const
{
    if (count < 2)
        return 0;
    float picture = std::floor(static_cast<float>(count - 1) * value + 0.5f);
    // Written as a negated comparison so that a NaN value also ends at picture 0.
    if (!(picture > 0.0f))
        return 0;
    // The cap at 1.0e6 comes before the cast, because converting a float beyond the range of long
    // is undefined; the outer min then keeps the index on the last picture.
    return std::min(static_cast<long>(std::min(picture, 1.0e6f)), count - 1);
}

void CSelectorSwitch::draw(CDrawContext* context)
{
    if (pBackground != nullptr) {
        CPoint source(0, getPictureIndex() * imageHeight);
        drawBackground(pBackground, context, size, source, bTransparencyEnabled);
    }
    setDirty(false);
}

CMouseEventResult CSelectorSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Opens the edit that onMouseUp closes. Passing the press on as a move selects the cell under
    // the mouse without any drag.
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSelectorSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    // Guards the divisions below: cell sizes stay 0 without a picture or grid, and count - 1 would
    // be 0 for a single choice.
    if (rowHeight <= 0.0f || columnWidth <= 0.0f || count < 2)
        return kMouseEventHandled;
    // The grid's cells start 2 pixels down and 1 pixel right of the view's corner.
    long row = static_cast<long>(static_cast<float>(where.y - 2 - size.top) / rowHeight);
    long column = static_cast<long>(static_cast<float>(where.x - 1 - size.left) / columnWidth);
    // Dragging beyond the bottom or right edge stays on the last row or column.
    row = std::min(row, rows - 1);
    column = std::min(column, columns - 1);
    // Choices are numbered down each column first. With 4 rows and 2 columns, row 1 of column 1 is
    // choice 1 + 4 * 1 = 5, stored as 5/7 = 0.714286, which getPictureIndex rounds back to 5.
    value = static_cast<float>(row + rows * column) / static_cast<float>(count - 1);
    value = std::clamp(value, 0.0f, 1.0f);
    if (isDirty()) {
        if (listener != nullptr)
            listener->valueChanged(this);
        // Asked again because the listener may already have cleared the dirty state; a redraw is
        // requested only if it has not.
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSelectorSwitch::onMouseUp(CPoint& /*where*/, const long& /*buttons*/)
{
    endEdit();
    return kMouseEventHandled;
}

bool CSelectorSwitch::isTypeOf(const char* name) const
{
    return isNamed(name, "CSelectorSwitch") || CControl::isTypeOf(name);
}

CView* CSelectorSwitch::newCopy() const
{
    return new CSelectorSwitch(*this);
}

// ---- CVudezizoResource

CVudezizoResource::CVudezizoResource(long resourceNumber)
{
    char key[40];
    std::snprintf(key, sizeof(key), "VudezizoInfo_%d", static_cast<int>(resourceNumber));
    // Number 128 looks up "VudezizoInfo_128"; the answer is the base name shared by the table and
    // the image. Without an entry the font stays empty, with neither glyphs nor image.
    const char* baseName = osFindInfoValue(key);
    if (baseName == nullptr)
        return;
    if (const OsResource* table = osFindResource(baseName, "tab"))
        readTable(table->bytes, table->size);
    // A longer name cannot take its ".png": such a font has no image.
    if (std::strlen(baseName) + std::strlen(".png") < kImageNameSize) {
        char imageName[kImageNameSize];
        std::snprintf(imageName, sizeof(imageName), "%s.png", baseName);
        characterBitmap = new CBitmap(imageName);
    }
}

CVudezizoResource::~CVudezizoResource()
{
    infoData.reset();
    // Pointed into infoData, so it must not outlive the buffer released above.
    glyphTable = nullptr;
    if (characterBitmap != nullptr)
        characterBitmap->forget();
    characterIndex.clear();
}

void CVudezizoResource::readTable(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return;
    // The font keeps its own copy, since glyphTable points into this buffer for as long as the
    // font lives.
    infoData.reset(new unsigned char[size]);
    std::memcpy(infoData.get(), bytes, size);
    infoSize = size;
    if (size < static_cast<size_t>(kTableHeaderSize))
        return;
    glyphTable = infoData.get() + kTableHeaderSize;
    // Only records that lie wholly inside the file count.
    size_t stated = readLittleEndian16(infoData.get() + 10);
    size_t present = (size - kTableHeaderSize) / kGlyphRecordSize;
    // A header that states 100 records in a file with room for 60 gives 60, so glyphAt never reads
    // past the copy.
    glyphCount = static_cast<int>(std::min({stated, present, static_cast<size_t>(kMaxGlyphs)}));
    for (int i = 0; i < glyphCount; ++i) {
        // Only the low byte of the code is the key: codes 0x0041 and 0x0141 share one entry, and
        // the later record takes it.
        char key = static_cast<char>(readLittleEndian16(glyphTable + i * kGlyphRecordSize) & 0xFF);
        characterIndex[key] = static_cast<short>(i);
    }
}

CVudezizoCharInfo CVudezizoResource::glyphAt(int index) const
{
    CVudezizoCharInfo info;
    // A font without a table, or an index outside it, answers a default record instead of reading
    // memory.
    if (glyphTable == nullptr || index < 0 || index >= glyphCount)
        return info;
    const unsigned char* record = glyphTable + index * kGlyphRecordSize;
    info.code = readLittleEndian16(record + 0);
    info.reserved = readLittleEndian16(record + 2);
    info.x = readLittleEndian16(record + 4);
    info.y = readLittleEndian16(record + 6);
    info.width = readLittleEndian16(record + 8);
    info.height = readLittleEndian16(record + 10);
    info.offset = readLittleEndian16(record + 12);
    info.advance = readLittleEndian16(record + 14);
    return info;
}

CVudezizoCharInfo CVudezizoResource::getCharacterInfo(char c)
{
    auto found = characterIndex.find(c);
    // An unknown character is entered as glyph 0, so it shows the table's first record and later
    // lookups find it directly. This write is why the method is not const.
    if (found == characterIndex.end())
        found = characterIndex.emplace(c, static_cast<short>(0)).first;
    return glyphAt(found->second);
}

// ---- CCharacterDisplay

CCharacterDisplay::CCharacterDisplay(const CRect& size, long /*unused*/) : CView(size) {}

CCharacterDisplay::~CCharacterDisplay() = default;

void CCharacterDisplay::setDisplayString(const std::string& newText)
{
    if (newText != text) {
        text = newText;
        setDirty(true);
    }
    // Set even when the text is equal, because clear and setDisplayStringAtPosition change the
    // text without touching the count.
    characterCount = lengthAsCount(newText.size());
}

void CCharacterDisplay::setDisplayString(const char* newText)
{
    setDisplayString(std::string(newText != nullptr ? newText : ""));
}

void CCharacterDisplay::setDisplayStringAtPosition(const std::string& part, short pos)
{
    // A position equal to the size is allowed and appends; beyond it, replace would throw.
    if (pos < 0 || static_cast<size_t>(pos) > text.size())
        return;
    // Overwrites as many characters as part has: "xy" at 2 turns "ABCDEF" into "ABxyEF". A part
    // that runs over the end lengthens the text, so "xyz" at 2 turns "ABC" into "ABxyz".
    text.replace(static_cast<size_t>(pos), part.size(), part);
    setDirty(true);
}

void CCharacterDisplay::setDisplayStringAtPosition(const char* part, short pos)
{
    setDisplayStringAtPosition(std::string(part != nullptr ? part : ""), pos);
}

void CCharacterDisplay::clear()
{
    text.clear();
    setDirty(true);
}

void CCharacterDisplay::setJustification(short newJustification)
{
    if (newJustification == justification)
        return;
    justification = newJustification;
    setDirty(true);
}

// ---- CKXTextDisplay

CKXTextDisplay::CKXTextDisplay(const CRect& size, long unused, CVudezizoResource* font)
    : CCharacterDisplay(size, unused), font(font)
{
    // Takes the reference that the destructor gives back, so the font cannot go away while this
    // view still draws with it.
    if (font != nullptr)
        font->remember();
    justification = 0;
}

CKXTextDisplay::~CKXTextDisplay()
{
    if (font != nullptr)
        font->forget();
}

void CKXTextDisplay::setAlpha(unsigned char newAlpha)
{
    // draw uses alpha only on its transparent path, so setting an alpha has to switch transparency
    // on.
    setTransparency(true);
    alpha = newAlpha;
}

CCoord CKXTextDisplay::startPenX()
{
    if (justification == 0)
        return size.left;
    if ((justification != 1 && justification != 2) || font == nullptr)
        return 0;
    size_t n = std::min(static_cast<size_t>(std::max<short>(characterCount, 0)), text.size());
    // The measured width is kept in 16 bits, as the table's numbers are.
    short width = 0;
    for (size_t i = 0; i < n; ++i) {
        CVudezizoCharInfo info = font->getCharacterInfo(text[i]);
        // Three characters with advance 10 and offset 1 measure 27. In a view from 100 to 200,
        // centred text then starts at 150 - 13 = 137 and right-justified text at 173.
        width = static_cast<short>(width + (info.advance - info.offset));
    }
    if (justification == 1)
        return (size.left + size.right) / 2 - width / 2;
    return size.right - width;
}

void CKXTextDisplay::draw(CDrawContext* context)
{
    // Cleared before the early returns, so a view without a font or image does not stay dirty.
    setDirty(false);
    if (font == nullptr)
        return;
    CBitmap* bitmap = font->getCharacterBitmap();
    if (bitmap == nullptr)
        return;
    // Limited by the text's size as well, because clear empties the text but leaves characterCount
    // standing.
    size_t n = std::min(static_cast<size_t>(std::max<short>(characterCount, 0)), text.size());
    CCoord pen = startPenX();
    for (size_t i = 0; i < n; ++i) {
        CVudezizoCharInfo info = font->getCharacterInfo(text[i]);
        // The glyph is placed left of the pen by its offset and takes its size from the record, so
        // it is copied unscaled.
        CRect dest(pen - info.offset, size.top, 0, 0);
        dest.right = dest.left + info.width;
        dest.bottom = dest.top + info.height;
        CPoint source(info.x, info.y);
        if (bTransparencyEnabled)
            bitmap->drawAlphaBlend(context, dest, source, alpha);
        else
            bitmap->draw(context, dest, source);
        // The pen moves by the advance, not by the picture's width, so neighbouring glyph pictures
        // may overlap or leave a gap.
        pen += info.advance;
    }
}
