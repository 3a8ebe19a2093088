/*
 * Lays the regular pixel font out on a grid of equal cells and records, in a binary table, where
 * each glyph lies and how far the pen moves after it. One loop draws a glyph and writes its
 * record, so image and table cannot disagree. The table uses unscaled pixels and does not depend
 * on the ink.
 */
#include "art_font.h"

#include "art_canvas.h"
#include "pixel_font.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kColumns = 16;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 10;
constexpr int kHeaderSize = 20;
constexpr int kRecordSize = 16;
// The loader counts glyphs with an 8-bit signed index.
constexpr int kMaxGlyphs = 127;

// Low byte first; the two bytes must already exist in the vector.
void put16(std::vector<unsigned char>& bytes, size_t at, unsigned value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

}  // namespace

ArtFont drawEditorFont(const ArtColor& ink, int scale)
{
    const PixelFont& font = regularFont();
    const std::vector<PixelGlyph>& glyphs = font.glyphs();
    int count = static_cast<int>(glyphs.size());
    // Checked before anything is drawn: a glyph larger than its cell would run into its neighbour.
    if (count > kMaxGlyphs || font.maxGlyphWidth() > kCellWidth || font.maxGlyphHeight() > kCellHeight) {
        std::fprintf(stderr, "artgen: the editor font does not fit its table\n");
        std::exit(1);
    }
    // Rounded up, so 95 glyphs take (95 + 15) / 16 = 6 rows.
    int rows = (count + kColumns - 1) / kColumns;
    ArtImage image(kColumns * kCellWidth, rows * kCellHeight, scale);

    ArtFont result;
    // Filling with zeros settles the header and record bytes that are not written below.
    result.table.assign(static_cast<size_t>(kHeaderSize + kRecordSize * count), 0);
    const char tag[] = "TRSFONT1";
    // The bound leaves out the string's closing zero, so 8 bytes are copied.
    for (size_t i = 0; i + 1 < sizeof(tag); ++i)
        result.table[i] = static_cast<unsigned char>(tag[i]);
    put16(result.table, 10, static_cast<unsigned>(count));
    put16(result.table, 12, static_cast<unsigned>(font.ascent()));
    put16(result.table, 14, static_cast<unsigned>(font.maxGlyphHeight()));

    setColor(image.cr(), ink);
    for (int i = 0; i < count; ++i) {
        const PixelGlyph& g = glyphs[static_cast<size_t>(i)];
        // Glyph 17 lands in column 1 of row 1, at x = 8, y = 10.
        int x = (i % kColumns) * kCellWidth;
        int y = (i / kColumns) * kCellHeight;
        font.drawGlyph(image.cr(), g, x, y);
        size_t at = static_cast<size_t>(kHeaderSize + kRecordSize * i);
        // The cast keeps a negative char from being sign-extended to a large number.
        put16(result.table, at + 0, static_cast<unsigned char>(g.code));
        put16(result.table, at + 4, static_cast<unsigned>(x));
        put16(result.table, at + 6, static_cast<unsigned>(y));
        put16(result.table, at + 8, static_cast<unsigned>(g.width));
        put16(result.table, at + 10, static_cast<unsigned>(g.height));
        put16(result.table, at + 12, 0);
        put16(result.table, at + 14, static_cast<unsigned>(g.width + 1));
    }
    result.png = image.png();
    return result;
}
