/*
 * Draws the strips of control pictures with cairo, one picture for each state a control can show.
 * Every public function makes one image tall enough for its stack, calls a private helper once per
 * state with the top edge of that picture, and returns the finished image as PNG bytes. The
 * helpers share the cairo context, so a colour, line width or cap set for one shape stays in force
 * for the next unless it is set again or restored. Sizes and offsets are the same at both scales,
 * since the scale goes to the image alone.
 */
#include "art_controls.h"

#include "art_canvas.h"
#include "art_engines.h"
#include "pixel_font.h"

#include <cairo.h>
#include <cmath>

namespace {

// Angles are in radians and grow clockwise, because cairo's y axis points down.
constexpr double kPi = 3.14159265358979323846;
// The value arc of the large knobs starts at the lower left and sweeps three
// quarters of a turn clockwise, as the knob's drag does.
constexpr double kArcStart = 3.0 * kPi / 4.0;
// The sweep ends at 135 + 270 = 405 degrees, which is 45 degrees: the lower right, leaving the gap
// at the bottom.
constexpr double kArcSweep = 3.0 * kPi / 2.0;

// The radii are fixed and size moves just the centre. The track reaches 24 + 1.5 = 25.5 pixels
// out, so a size below 51 would let it spill into the neighbouring picture. This helper does not
// save the context; it sets the butt cap first because the pointer of the picture before left a
// round one.
void drawKnobPicture(cairo_t* cr, double top, int size, double value)
{
    double cx = size / 2.0;
    double cy = top + size / 2.0;
    // Value 0 gives 135 degrees, 0.5 gives 270 (straight up) and 1 gives 405. The value arc and
    // the pointer both use this angle, so they agree.
    double angle = kArcStart + value * kArcSweep;

    // Track and value arc.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 3.0);
    setColor(cr, palette::kTrack);
    // Stroking and filling empty the path. If a point were left over, cairo_arc would first draw a
    // line from it to the start of the arc.
    cairo_arc(cr, cx, cy, 24.0, kArcStart, kArcStart + kArcSweep);
    cairo_stroke(cr);
    // At value 0 the arc has no length, so the first picture shows the bare track.
    if (value > 0.0) {
        setColor(cr, palette::kAccent);
        cairo_arc(cr, cx, cy, 24.0, kArcStart, angle);
        cairo_stroke(cr);
    }

    // Shadow, body and rim.
    setColor(cr, artRgb(0x000000, 0.28));
    // The shadow lies lower and a little to the right; the body drawn next covers all but its
    // lower edge.
    cairo_arc(cr, cx + 0.5, cy + 1.5, 19.5, 0, 2 * kPi);
    cairo_fill(cr);
    // The inner circle sits up and to the left of the centre, which puts the highlight there. The
    // outer radius of 19 reaches past the 18.5 of the body, so the gradient covers all of it.
    cairo_pattern_t* body = cairo_pattern_create_radial(cx - 5, cy - 7, 2, cx, cy, 19);
    cairo_pattern_add_color_stop_rgb(body, 0, palette::kKnobLight.red, palette::kKnobLight.green,
                                     palette::kKnobLight.blue);
    cairo_pattern_add_color_stop_rgb(body, 1, palette::kKnobDark.red, palette::kKnobDark.green,
                                     palette::kKnobDark.blue);
    cairo_set_source(cr, body);
    cairo_arc(cr, cx, cy, 18.5, 0, 2 * kPi);
    cairo_fill(cr);
    // The context holds its own reference to its source, so the pattern can be released here.
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1.0);
    setColor(cr, artRgb(0x5d636a));
    cairo_arc(cr, cx, cy, 18.0, 0, 2 * kPi);
    cairo_stroke(cr);

    // Pointer.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.5);
    setColor(cr, palette::kWhite);
    // The pointer runs from radius 7 to 15.5, and its round cap adds 1.25. It thus ends at 16.75,
    // inside the rim, which begins at 17.5.
    cairo_move_to(cr, cx + std::cos(angle) * 7.0, cy + std::sin(angle) * 7.0);
    cairo_line_to(cr, cx + std::cos(angle) * 15.5, cy + std::sin(angle) * 15.5);
    cairo_stroke(cr);
}

void drawModeRow(cairo_t* cr, const char* text, double top, int width, bool lit)
{
    const PixelFont& font = regularFont();
    if (lit) {
        setColor(cr, palette::kAccent);
        // The bar starts 3 pixels above the text and is 13 high, which leaves 3 pixels above and
        // below the 7 rows of a capital.
        roundedRect(cr, 3, top - 3, width - 6, 13, 2);
        cairo_fill(cr);
    }
    setColor(cr, lit ? palette::kWhite : palette::kChassisTextSoft);
    font.drawCentred(cr, text, width / 2.0, top);
}

void drawModePicture(cairo_t* cr, double top, int width, int height, bool series)
{
    // The translation lets all the offsets below count from the picture's own top edge; the
    // restore at the end undoes it for the next picture.
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    setColor(cr, palette::kChassis);
    // With edges on half pixels, the 1-pixel outline covers whole pixels instead of blurring over
    // two.
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 4);
    // The path is kept so that the edge is stroked along the very shape that was filled.
    cairo_fill_preserve(cr);
    setColor(cr, palette::kChassisEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The rows have fixed places: their bars cover 9 to 22 and 29 to 42, with the rule at 25
    // between them. The height must leave room for the second bar.
    drawModeRow(cr, "MULTI", 12, width, !series);
    drawModeRow(cr, "SERIES", 32, width, series);
    // A thin rule between the two choices.
    fillRect(cr, 6, 25, width - 12, 1, artRgb(0x3c4147));
    cairo_restore(cr);
}

void drawBandPicture(cairo_t* cr, double top, int size, const std::string& name, bool on)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    setColor(cr, artRgb(0x000000, 0.25));
    // The shadow reaches down to size and the cap to size - 2, so two pixels of shadow show
    // beneath the cap.
    roundedRect(cr, 1, 2, size - 2, size - 2, 4);
    cairo_fill(cr);
    cairo_pattern_t* cap = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.27, 0.29, 0.31);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.12, 0.13, 0.15);
    cairo_set_source(cr, cap);
    roundedRect(cr, 1, 0.5, size - 2, size - 2.5, 4);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);

    setColor(cr, on ? palette::kWhite : palette::kChassisTextSoft);
    regularFont().drawCentred(cr, name, size / 2.0, 4);

    // The lamp.
    double cx = size / 2.0, cy = size - 8.5;
    // The glow fades to nothing at its own radius of 7, so it has no visible edge. It is drawn
    // first, and the lamp lies on top of it.
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 1, cx, cy, 7);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.35, 0.28, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.2, 0.15, 0.0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, 7, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    setColor(cr, on ? palette::kAccentBright : palette::kAccentDark);
    cairo_arc(cr, cx, cy, 3.0, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The cell grid follows the selector's hit test: columns start one pixel in
// and are width / columns wide, rows start two pixels down and are
// (height / rows) high; the last row takes what is left.
void drawSelectorPicture(cairo_t* cr, double top, int width, int height, int rows, int columns, int chosen)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    int cellWidth = width / columns;
    int cellHeight = height / rows;
    fillRect(cr, 0, 0, width, height, palette::kScreenLight);
    strokePixelRect(cr, 0, 0, width, height, palette::kScreenEdge);
    const PixelFont& font = smallFont();
    for (int choice = 0; choice < rows * columns; ++choice) {
        // Choices run down the columns: with 4 rows, choice 5 is column 1, row 1.
        int column = choice / rows;
        int row = choice % rows;
        int x = 1 + column * cellWidth;
        int y = 2 + row * cellHeight;
        // The last row stops one pixel above the bottom to spare the frame. With height 50 and 4
        // rows, cells are 12 high, the last starts at 38 and gets 50 - 1 - 38 = 11.
        int h = row == rows - 1 ? height - 1 - y : cellHeight;
        // A lit cell is filled one pixel short of its width, which leaves the column where the
        // rule is drawn.
        bool lit = choice == chosen;
        if (lit)
            fillRect(cr, x, y, cellWidth - 1, h, palette::kAccent);
        setColor(cr, lit ? palette::kWhite : palette::kScreenInk);
        // The choice indexes the engine table directly, so rows * columns must not exceed its
        // length. The added half pixel turns the truncation in drawCentred into rounding to
        // nearest, and 5 is the small font's height.
        font.drawCentred(cr, kArtEngines[choice].cellName, x + (cellWidth - 1) / 2.0 + 0.5, y + (h - 5) / 2);
    }
    // A faint rule between the two columns.
    fillRect(cr, 1 + cellWidth - 1, 2, 1, height - 3, artRgb(0x8d939a));
    cairo_restore(cr);
}

// The size cells sit on the title bar: its chassis colour, the chosen size lit
// in the accent colour as the selectors light their engine. The cells follow
// the selector's hit test (one row, columns width / count wide from x = 1).
void drawSizePicture(cairo_t* cr, double top, int width, int height, const std::vector<std::string>& cells, int chosen)
{
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    int count = static_cast<int>(cells.size());
    // There must be at least one cell, as the count is the divisor here.
    int cellWidth = width / count;
    fillRect(cr, 0, 0, width, height, palette::kChassis);
    const PixelFont& font = regularFont();
    for (int k = 0; k < count; ++k) {
        int x = 1 + k * cellWidth;
        bool lit = k == chosen;
        if (lit) {
            setColor(cr, palette::kAccent);
            roundedRect(cr, x, 1, cellWidth - 2, height - 2, 2);
            cairo_fill(cr);
        }
        setColor(cr, lit ? palette::kWhite : palette::kChassisTextSoft);
        // All of this is integer arithmetic, so the text starts on a whole pixel; 7 is the height
        // of a capital.
        font.draw(cr, cells[static_cast<size_t>(k)],
                  x + (cellWidth - 1 - font.measure(cells[static_cast<size_t>(k)])) / 2, (height - 7) / 2);
    }
    cairo_restore(cr);
}

}  // namespace

// At least two pictures are needed, because the value is k / (pictures - 1). With 33 of them,
// picture 16 shows 0.5 and picture 32 shows exactly 1.
std::vector<unsigned char> drawFilmKnobStrip(int pictures, int size, int scale)
{
    ArtImage image(size, size * pictures, scale);
    for (int k = 0; k < pictures; ++k)
        drawKnobPicture(image.cr(), k * size, size, static_cast<double>(k) / (pictures - 1));
    return image.png();
}

std::vector<unsigned char> drawModeButton(int width, int height, int scale)
{
    // MULTI lit is the upper picture and SERIES lit the lower one.
    ArtImage image(width, 2 * height, scale);
    drawModePicture(image.cr(), 0, width, height, false);
    drawModePicture(image.cr(), height, width, height, true);
    return image.png();
}

std::vector<unsigned char> drawBandButton(int size, const std::string& bandName, int scale)
{
    ArtImage image(size, 2 * size, scale);
    drawBandPicture(image.cr(), 0, size, bandName, false);
    drawBandPicture(image.cr(), size, size, bandName, true);
    return image.png();
}

std::vector<unsigned char> drawSelectorStrip(int width, int height, int rows, int columns, int scale)
{
    // Picture k has choice k lit, so the strip's order is the order of the engine table.
    int count = rows * columns;
    ArtImage image(width, height * count, scale);
    for (int k = 0; k < count; ++k)
        drawSelectorPicture(image.cr(), k * height, width, height, rows, columns, k);
    return image.png();
}

std::vector<unsigned char> drawSizeStrip(int width, int height, const std::vector<std::string>& cells, int scale)
{
    int count = static_cast<int>(cells.size());
    ArtImage image(width, height * count, scale);
    for (int k = 0; k < count; ++k)
        drawSizePicture(image.cr(), k * height, width, height, cells, k);
    return image.png();
}
