// The editor's bitmap font (number 20000): the glyph image and its glyph
// table, made from the regular pixel font.
//
// Table file: a 20-byte header (bytes 10..11 the glyph count; the rest holds a
// tag, the ascent and the line height, which the loader does not need), then
// one 16-byte record per glyph, all numbers unsigned 16-bit little-endian:
// character code, 0, cell x, cell y, width, height, offset (0: glyphs start at
// the pen) and advance (width + 1). The first record is the space, so a
// character the font lacks shows as a gap.
#pragma once

#include <vector>

struct ArtFont {
    std::vector<unsigned char> png;
    std::vector<unsigned char> table;
};

struct ArtColor;

// The glyphs in the given colour, at scale 1 or 2 (the glyph image of the
// high-resolution companion; the table is the same at both).
ArtFont drawEditorFont(const ArtColor& ink, int scale = 1);
