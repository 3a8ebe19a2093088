/*
 * Draws the information panel from top to bottom with one running y. The heading and paragraph
 * helpers take y by reference and leave it where the next item belongs, so the order of the calls
 * is the order on the picture. The closing hint is placed from the bottom edge instead.
 */
#include "art_info.h"

#include "art_canvas.h"
#include "art_engines.h"
#include "pixel_font.h"

#include <cairo.h>
#include <string>

namespace {

constexpr int kMargin = 8;
constexpr int kLine = 9;
constexpr int kEngineNameColumn = 56;

const char* const kAbout[] = {
    "Two crossovers split the input",   "into Lo, Mid and Hi bands; each", "band runs one of eight engines.",
    "Multi: the bands side by side.",   "Series: Hi, Mid, Lo in a chain.", "Then a resonant low-pass, the",
    "compressor and the output level.",
};

const char* const kLearn[] = {
    "Ctrl+Shift+click a control, then",
    "move a controller twice.",
    "Ctrl+Shift+click it again to",
    "forget its controllers.",
};

void heading(cairo_t* cr, const char* text, int width, int& y)
{
    setColor(cr, palette::kAccentBright);
    regularFont().draw(cr, text, kMargin, y);
    // The rule lies under the 9 rows a glyph with a descender can fill, and the step of 13 below
    // clears it.
    fillRect(cr, kMargin, y + 9, width - 2 * kMargin, 1, artRgb(0x4a4f55));
    y += kLine + 4;
}

void paragraph(cairo_t* cr, const char* const* lines, int count, int& y)
{
    setColor(cr, palette::kChassisText);
    for (int i = 0; i < count; ++i, y += kLine)
        regularFont().draw(cr, lines[i], kMargin, y);
}

}  // namespace

std::vector<unsigned char> drawInfoPicture(int width, int height, int scale)
{
    ArtImage image(width, height, scale);
    cairo_t* cr = image.cr();
    fillRect(cr, 0, 0, width, height, artRgb(0x1d2023));
    strokePixelRect(cr, 0, 0, width, height, palette::kAccent);
    strokePixelRect(cr, 1, 1, width - 2, height - 2, artRgb(0x33373c));

    const PixelFont& font = regularFont();
    int y = 8;
    setColor(cr, palette::kChassisText);
    // At double size the capitals fill 8 to 22. The subtitle starts 7 lower and is 7 high, so both
    // stand on the same baseline.
    font.draw(cr, "TRESSMOR", kMargin, y, 2);
    setColor(cr, palette::kChassisTextSoft);
    font.draw(cr, "3-band distortion", kMargin + font.measure("TRESSMOR") * 2 + 8, y + 7);
    y += 22;
    paragraph(cr, kAbout, static_cast<int>(sizeof(kAbout) / sizeof(kAbout[0])), y);

    y += 4;
    heading(cr, "ENGINES AND THEIR KNOBS", width, y);
    for (int type = 0; type < kArtEngineCount; ++type) {
        setColor(cr, palette::kChassisText);
        // Name and knob text come from two tables with the same index, so their orders must match.
        font.draw(cr, kEngineNameStrs[type], kMargin, y);
        setColor(cr, palette::kChassisTextSoft);
        font.draw(cr, kArtEngines[type].knobs, kMargin + kEngineNameColumn, y);
        y += kLine;
    }

    y += 4;
    heading(cr, "MIDI LEARN", width, y);
    paragraph(cr, kLearn, static_cast<int>(sizeof(kLearn) / sizeof(kLearn[0])), y);

    setColor(cr, palette::kChassisTextSoft);
    // With eight engines the text above ends at y = 235, so the height must be at least 249 to
    // keep this line clear of it.
    font.drawCentred(cr, "click to close", width / 2.0, height - 14);
    return image.png();
}
