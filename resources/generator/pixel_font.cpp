#include "pixel_font.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Each definition: the character, a space, then the rows from the top, each
// row a word of '#' (lit) and '.' (dark). Rows 8 and 9 of a regular glyph are
// its descender.
const char* const kRegularGlyphs[] = {
    "  ... ... ... ... ... ... ...",
    "! # # # # # . #",
    "\" #.# #.# ... ... ... ... ...",
    "# .#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",
    "$ ..#.. .#### #.#.. .###. ..#.# ####. ..#..",
    "% ##... ##..# ...#. ..#.. .#... #..## ...##",
    "& .##.. #..#. #.#.. .#... #.#.# #..#. .##.#",
    "' # # . . . . .",
    "( ..# .#. #.. #.. #.. .#. ..#",
    ") #.. .#. ..# ..# ..# .#. #..",
    "* ..... ..#.. #.#.# .###. #.#.# ..#.. .....",
    "+ ..... ..#.. ..#.. ##### ..#.. ..#.. .....",
    ", .. .. .. .. .. ## .# #. ..",
    "- .... .... .... #### .... .... ....",
    ". . . . . . . #",
    "/ ..... ....# ...#. ..#.. .#... #.... .....",
    "0 .###. #...# #..## #.#.# ##..# #...# .###.",
    "1 .#. ##. .#. .#. .#. .#. ###",
    "2 .###. #...# ....# ...#. ..#.. .#... #####",
    "3 ##### ...#. ..#.. ...#. ....# #...# .###.",
    "4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5 ##### #.... ####. ....# ....# #...# .###.",
    "6 ..##. .#... #.... ####. #...# #...# .###.",
    "7 ##### ....# ...#. ..#.. .#... .#... .#...",
    "8 .###. #...# #...# .###. #...# #...# .###.",
    "9 .###. #...# #...# .#### ....# ...#. .##..",
    ": . . # . . # .",
    "; .. .. ## .. .. ## .# #. ..",
    "< ...# ..#. .#.. #... .#.. ..#. ...#",
    "= .... .... #### .... #### .... ....",
    "> #... .#.. ..#. ...# ..#. .#.. #...",
    "? .###. #...# ....# ...#. ..#.. ..... ..#..",
    "@ .###. #...# ....# .##.# #.#.# #.#.# .###.",
    "A .###. #...# #...# ##### #...# #...# #...#",
    "B ####. #...# #...# ####. #...# #...# ####.",
    "C .###. #...# #.... #.... #.... #...# .###.",
    "D ####. #...# #...# #...# #...# #...# ####.",
    "E ##### #.... #.... ####. #.... #.... #####",
    "F ##### #.... #.... ####. #.... #.... #....",
    "G .###. #...# #.... #.### #...# #...# .####",
    "H #...# #...# #...# ##### #...# #...# #...#",
    "I ### .#. .#. .#. .#. .#. ###",
    "J ..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K #...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L #.... #.... #.... #.... #.... #.... #####",
    "M #...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N #...# #...# ##..# #.#.# #..## #...# #...#",
    "O .###. #...# #...# #...# #...# #...# .###.",
    "P ####. #...# #...# ####. #.... #.... #....",
    "Q .###. #...# #...# #...# #.#.# #..#. .##.#",
    "R ####. #...# #...# ####. #.#.. #..#. #...#",
    "S .#### #.... #.... .###. ....# ....# ####.",
    "T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U #...# #...# #...# #...# #...# #...# .###.",
    "V #...# #...# #...# #...# #...# .#.#. ..#..",
    "W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X #...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z ##### ....# ...#. ..#.. .#... #.... #####",
    "[ ### #.. #.. #.. #.. #.. ###",
    "\\ ..... #.... .#... ..#.. ...#. ....# .....",
    "] ### ..# ..# ..# ..# ..# ###",
    "^ ..#.. .#.#. #...# ..... ..... ..... .....",
    "_ ..... ..... ..... ..... ..... ..... #####",
    "` #. .# .. .. .. .. ..",
    "a ..... ..... .###. ....# .#### #...# .####",
    "b #.... #.... #.##. ##..# #...# #...# ####.",
    "c .... .... .### #... #... #... .###",
    "d ....# ....# .##.# #..## #...# #...# .####",
    "e ..... ..... .###. #...# ##### #.... .###.",
    "f ..## .#.. .#.. ###. .#.. .#.. .#..",
    "g ..... ..... .#### #...# #...# #...# .#### ....# .###.",
    "h #.... #.... #.##. ##..# #...# #...# #...#",
    "i # . # # # # #",
    "j ..# ... ..# ..# ..# ..# ..# #.# .#.",
    "k #... #... #..# #.#. ##.. #.#. #..#",
    "l #. #. #. #. #. #. .#",
    "m ..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#",
    "n ..... ..... #.##. ##..# #...# #...# #...#",
    "o ..... ..... .###. #...# #...# #...# .###.",
    "p ..... ..... ####. #...# #...# #...# ####. #.... #....",
    "q ..... ..... .#### #...# #...# #...# .#### ....# ....#",
    "r .... .... #.## ##.. #... #... #...",
    "s .... .... .### #... .##. ...# ###.",
    "t .#.. .#.. ###. .#.. .#.. .#.. ..##",
    "u ..... ..... #...# #...# #...# #..## .##.#",
    "v ..... ..... #...# #...# #...# .#.#. ..#..",
    "w ..... ..... #...# #...# #.#.# #.#.# .#.#.",
    "x ..... ..... #...# .#.#. ..#.. .#.#. #...#",
    "y ..... ..... #...# #...# #...# #...# .#### ....# .###.",
    "z ..... ..... ##### ...#. ..#.. .#... #####",
    "{ ..# .#. .#. #.. .#. .#. ..#",
    "| # # # # # # #",
    "} #.. .#. .#. ..# .#. .#. #..",
    "~ ..... ..... .#... #.#.# ...#. ..... .....",
};

// All glyphs here are 5 rows high, while widths run from 1 to 5. There are no lower-case letters,
// so text for this font must be in capitals or it shows as question marks.
const char* const kSmallGlyphs[] = {
    "  .. .. .. .. ..",
    "A .#. #.# ### #.# #.#",
    "B ##. #.# ##. #.# ##.",
    "C .## #.. #.. #.. .##",
    "D ##. #.# #.# #.# ##.",
    "E ### #.. ##. #.. ###",
    "F ### #.. ##. #.. #..",
    "G .## #.. #.# #.# .##",
    "H #.# #.# ### #.# #.#",
    "I ### .#. .#. .#. ###",
    "J ..# ..# ..# #.# .#.",
    "K #.# #.# ##. #.# #.#",
    "L #.. #.. #.. #.. ###",
    "M #...# ##.## #.#.# #...# #...#",
    "N #..# ##.# #.## #..# #..#",
    "O .#. #.# #.# #.# .#.",
    "P ##. #.# ##. #.. #..",
    "Q .#. #.# #.# ##. .##",
    "R ##. #.# ##. #.# #.#",
    "S .## #.. .#. ..# ##.",
    "T ### .#. .#. .#. .#.",
    "U #.# #.# #.# #.# ###",
    "V #.# #.# #.# #.# .#.",
    "W #...# #...# #.#.# ##.## #...#",
    "X #.# #.# .#. #.# #.#",
    "Y #.# #.# .#. .#. .#.",
    "Z ### ..# .#. #.. ###",
    "0 ### #.# #.# #.# ###",
    "1 .#. ##. .#. .#. ###",
    "2 ##. ..# .#. #.. ###",
    "3 ##. ..# .#. ..# ##.",
    "4 #.# #.# ### ..# ..#",
    "5 ### #.. ##. ..# ##.",
    "6 .## #.. ### #.# ###",
    "7 ### ..# .#. .#. .#.",
    "8 ### #.# ### #.# ###",
    "9 ### #.# ### ..# ##.",
    "- ... ... ### ... ...",
    "+ ... .#. ### .#. ...",
    ". . . . . #",
    ": . # . # .",
    "/ ..# ..# .#. #.. #..",
    "? ##. ..# .#. ... .#.",
    "( .# #. #. #. .#",
    ") #. .# .# .# #.",
};

// Marked as not returning, so the parser can call it and carry on below as if the check had
// passed.
[[noreturn]] void badGlyph(const char* definition)
{
    std::fprintf(stderr, "artgen: malformed glyph definition \"%s\"\n", definition);
    std::exit(1);
}

// Turns one definition into a glyph: "! # # # # # . #" gives the code '!', width 1 and height 7.
// The rows stay as text, and drawGlyph reads them directly.
PixelGlyph parseGlyph(const char* definition)
{
    std::string text(definition);
    // The character is taken by position and not by splitting at spaces, because it may itself be
    // the space.
    if (text.size() < 3 || text[1] != ' ')
        badGlyph(definition);
    PixelGlyph glyph;
    glyph.code = text[0];
    std::istringstream rows(text.substr(2));
    std::string row;
    // Reading by words skips any run of spaces between rows, so blank rows must be written out in
    // dots.
    while (rows >> row)
        glyph.rows.push_back(row);
    // Catches a definition with nothing but spaces after the character, which passes the length
    // test above.
    if (glyph.rows.empty())
        badGlyph(definition);
    // The first row sets the width that the others must match.
    glyph.width = static_cast<int>(glyph.rows[0].size());
    glyph.height = static_cast<int>(glyph.rows.size());
    for (const std::string& r : glyph.rows) {
        // drawGlyph indexes every row up to the common width, so a shorter row would be read past
        // its end.
        if (static_cast<int>(r.size()) != glyph.width || r.find_first_not_of("#.") != std::string::npos)
            badGlyph(definition);
    }
    return glyph;
}

}  // namespace

// The definitions are parsed in order, and that order is kept in the table, so it is also the
// order of the records in the editor's font file. Afterwards the place of '?' is noted for use by
// glyph.
PixelFont::PixelFont(int ascent, const char* const* definitions, int count) : ascentRows(ascent)
{
    for (int i = 0; i < count; ++i)
        table.push_back(parseGlyph(definitions[i]));
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].code == '?')
            missing = static_cast<int>(i);
    }
}

// A plain search in which the first match wins. Text is taken byte by byte, so a UTF-8 character
// of two bytes comes out as two question marks. The reference points into the table and stays
// valid as long as the font does.
const PixelGlyph& PixelFont::glyph(char c) const
{
    for (const PixelGlyph& g : table) {
        if (g.code == c)
            return g;
    }
    return table[static_cast<size_t>(missing)];
}

// Counts one dark column between glyphs but none after the last: "Hi" is 5 + 1 + 1 = 7, and an
// empty text is 0. The result is in unscaled pixels, so callers that draw at a larger scale must
// multiply it.
int PixelFont::measure(const std::string& text) const
{
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i)
        width += glyph(text[i]).width + (i + 1 < text.size() ? 1 : 0);
    return width;
}

// Together with maxGlyphHeight this tells the font table whether the glyphs fit its cells. The
// regular font gives 5 here.
int PixelFont::maxGlyphWidth() const
{
    int widest = 0;
    for (const PixelGlyph& g : table)
        widest = std::max(widest, g.width);
    return widest;
}

// For the regular font this is 9, not its ascent of 7, because g, j, p, q and y have two descender
// rows.
int PixelFont::maxGlyphHeight() const
{
    int tallest = 0;
    for (const PixelGlyph& g : table)
        tallest = std::max(tallest, g.height);
    return tallest;
}

// Gathers a square for each lit pixel into one path and fills it once at the end. A path left open
// on the context would be filled along with it, so callers must finish theirs first. At scale 2
// and x = 8, column 3 covers 14 to 16. The edges are sharp when x and top are whole numbers.
void PixelFont::drawGlyph(cairo_t* cr, const PixelGlyph& g, double x, double top, int scale) const
{
    for (int row = 0; row < g.height; ++row) {
        for (int column = 0; column < g.width; ++column) {
            if (g.rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#')
                cairo_rectangle(cr, x + column * scale, top + row * scale, scale, scale);
        }
    }
    // For a blank glyph such as the space, the path is empty and nothing is painted.
    cairo_fill(cr);
}

// The pen moves by the glyph's width plus one, times the scale, which matches the spacing in
// measure. x is a copy, so the caller's value stays as it was.
void PixelFont::draw(cairo_t* cr, const std::string& text, double x, double top, int scale) const
{
    for (char c : text) {
        const PixelGlyph& g = glyph(c);
        drawGlyph(cr, g, x, top, scale);
        x += (g.width + 1) * scale;
    }
}

// The left edge is cut to a whole pixel: a 9-pixel text centred on 20 would start at 15.5 and is
// drawn from 15. Cutting goes towards zero, so a leftover half pixel shifts the text to the left.
// The top is passed on unrounded and should be whole already.
void PixelFont::drawCentred(cairo_t* cr, const std::string& text, double centreX, double top, int scale) const
{
    // Whole pixels, so the glyphs stay crisp.
    double left = static_cast<int>(centreX - measure(text) * scale / 2.0);
    draw(cr, text, left, top, scale);
}

// The font is built on the first call and kept until the program ends, so references to it and to
// its glyphs can be held.
const PixelFont& regularFont()
{
    // The ascent of 7 counts the rows above the baseline; the length comes from the array, so a
    // glyph added there is picked up by itself.
    static const PixelFont font(7, kRegularGlyphs,
                                static_cast<int>(sizeof(kRegularGlyphs) / sizeof(kRegularGlyphs[0])));
    return font;
}

const PixelFont& smallFont()
{
    // With an ascent of 5, the same as the glyph height, this font has no descenders.
    static const PixelFont font(5, kSmallGlyphs, static_cast<int>(sizeof(kSmallGlyphs) / sizeof(kSmallGlyphs[0])));
    return font;
}
