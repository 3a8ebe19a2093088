// Pixel fonts defined in code: every glyph is a small grid of lit pixels,
// written out below as rows of '#' and '.'. The artwork is drawn with these
// and nothing else, so the pictures never depend on the fonts a build machine
// happens to have installed.
//
// kRegularFont: 7 pixels above the baseline, 2 below for descenders, printable
// ASCII. kSmallFont: 5 pixels tall, capitals, digits and a few signs, for the
// engine selector's 25 x 8 cells. Glyphs have their own widths; one empty
// column separates neighbours.
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

struct PixelGlyph {
    char code;
    int width;
    int height;
    std::vector<std::string> rows;  // height strings of width characters, '#' lit
};

class PixelFont {
public:
    PixelFont(int ascent, const char* const* definitions, int count);

    // The glyph of c, or the font's '?' (or first glyph) when it has none.
    const PixelGlyph& glyph(char c) const;
    const std::vector<PixelGlyph>& glyphs() const { return table; }
    int ascent() const { return ascentRows; }
    // Width in pixels of text drawn at scale 1: glyph widths plus the gaps.
    int measure(const std::string& text) const;
    int maxGlyphWidth() const;
    int maxGlyphHeight() const;

    // Fills the lit pixels of text with the current cairo source; (x, top) is
    // the top-left of the first glyph's cell, scale repeats each pixel.
    void draw(cairo_t* cr, const std::string& text, double x, double top, int scale = 1) const;
    // The same, centred on centreX.
    void drawCentred(cairo_t* cr, const std::string& text, double centreX, double top, int scale = 1) const;
    void drawGlyph(cairo_t* cr, const PixelGlyph& glyph, double x, double top, int scale = 1) const;

private:
    int ascentRows;
    std::vector<PixelGlyph> table;
    int missing = 0;
};

const PixelFont& regularFont();
const PixelFont& smallFont();
