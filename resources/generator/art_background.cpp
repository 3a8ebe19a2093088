/*
 * Paints the editor's backdrop with cairo, back to front: plate, title bar, panels, band rows,
 * then ticks, captions and the info button. Control positions come from the layout table through
 * rectOf, while the panels and the title bar use fixed coordinates, so moving a control in the
 * table does not move the panel behind it. Both public functions run the same drawBackgroundInto,
 * which is what makes the hint blank match the full picture.
 */
#include "art_background.h"

#include "art_canvas.h"
#include "pixel_font.h"
#include "zelEditorLayout.h"

#include <cairo.h>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTitleBarHeight = 36;

// The name printed above each control, by tag.
struct ControlCaption {
    long tag;
    const char* text;
};

constexpr ControlCaption kCaptions[] = {
    {kParamHiXoverFreq, "HI X-OVER"},
    {kParamLoXoverFreq, "LO X-OVER"},
    {kParamHiGain, "GAIN"},
    {kParamMidGain, "GAIN"},
    {kParamLoGain, "GAIN"},
    {kParamFilterFrequency, "CUTOFF"},
    {kParamFilterResonance, "RESONANCE"},
    {kParamCompressor, "COMPRESSOR"},
    {kParamInputLevel, "INPUT"},
    {kParamOutputLevel, "OUTPUT"},
    {kParamMode, "MODE"},
    {kParamHiActive, "ON"},
    {kParamMidActive, "ON"},
    {kParamLoActive, "ON"},
    {kParamHiEngineType, "ENGINE"},
    {kParamMidEngineType, "ENGINE"},
    {kParamLoEngineType, "ENGINE"},
};

// Rows of the band section, top to bottom: name, top and bottom of the panel,
// and the band whose controls the row holds.
struct BandRow {
    const char* name;
    int top, bottom;
    int band;

    constexpr long meterTag() const { return kMeterTags[band]; }
    constexpr long knobTag(int knob) const { return bandParameter(band, zelParamRole::Knob, knob); }
    constexpr long labelTag(int knob) const { return zelLabelTagFor(knobTag(knob)); }
};

// Keep these from top to bottom: drawCrossoverPointers works out its gaps from neighbouring
// entries.
constexpr BandRow kBandRows[] = {
    {"HI BAND", 43, 120, kBandHi},
    {"MID BAND", 130, 207, kBandMid},
    {"LO BAND", 221, 298, kBandLo},
};

// The band panels run from x 92 to 408, between the left column, which ends at 88, and the right
// one, which starts at 414.
constexpr int kBandLeft = 92;
constexpr int kBandRight = 408;

// The tag must have an entry in the layout table, because the lookup result is dereferenced
// without a test.
const zelLayoutRect& rectOf(long tag)
{
    return zelFindLayoutEntry(tag)->rect;
}

double centreX(const zelLayoutRect& r)
{
    // Dividing by 2.0 keeps a half pixel: edges at 10 and 21 give 15.5.
    return (r.left + r.right) / 2.0;
}

void drawPanel(cairo_t* cr, double x, double y, double w, double h)
{
    setColor(cr, palette::kPanel);
    // The half-pixel inset centres the 1-wide stroke on whole pixels, so the edge stays sharp. At
    // scale 1, a panel 80 wide has its outline from 0.5 to 79.5 and fills pixels 0 to 79.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 5);
    // Preserving the path lets the stroke below follow the same outline without building it again.
    cairo_fill_preserve(cr);
    setColor(cr, palette::kPanelEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // A light edge along the top reads as a bevel.
    fillRect(cr, x + 5, y + 1, w - 10, 1, palette::kPanelLight);
}

void drawTitleBar(cairo_t* cr, int width)
{
    fillRect(cr, 0, 0, width, kTitleBarHeight, palette::kChassis);
    fillRect(cr, 0, kTitleBarHeight - 1, width, 1, palette::kChassisEdge);
    // This shadow row is translucent and lies on the plate's first row, so the plate has to be
    // painted before the title bar.
    fillRect(cr, 0, kTitleBarHeight, width, 1, artRgb(0x000000, 0.18));
    const PixelFont& font = regularFont();
    setColor(cr, palette::kChassisText);
    font.draw(cr, "TRESSMOR", 14, 11, 2);
    setColor(cr, palette::kAccent);
    // The measured width is doubled to match the 2 given to draw above.
    fillRect(cr, 14, 29, font.measure("TRESSMOR") * 2, 2, palette::kAccent);
    setColor(cr, palette::kChassisTextSoft);
    font.draw(cr, "three-band distortion", 134, 17);
    std::string vendor = "BRACKWATER";
    setColor(cr, palette::kChassisTextSoft);
    // Subtracting the text's width aligns it to the right, with the same margin of 14 as the title
    // on the left.
    font.draw(cr, vendor, width - 14 - font.measure(vendor), 17);
}

void drawPlate(cairo_t* cr, int width, int height)
{
    // The gradient starts at the bar's lower edge, not at 0, so its top colour shows in full where
    // the plate becomes visible.
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, kTitleBarHeight, 0, height);
    cairo_pattern_add_color_stop_rgb(plate, 0, palette::kPlateTop.red, palette::kPlateTop.green,
                                     palette::kPlateTop.blue);
    cairo_pattern_add_color_stop_rgb(plate, 1, palette::kPlateBottom.red, palette::kPlateBottom.green,
                                     palette::kPlateBottom.blue);
    cairo_set_source(cr, plate);
    cairo_rectangle(cr, 0, kTitleBarHeight, width, height - kTitleBarHeight);
    cairo_fill(cr);
    // The context keeps its own reference to the pattern, so this drops just the one from its
    // creation.
    cairo_pattern_destroy(plate);
}

void drawCaptions(cairo_t* cr)
{
    const PixelFont& font = regularFont();
    setColor(cr, palette::kText);
    for (const ControlCaption& caption : kCaptions) {
        const zelLayoutRect& r = rectOf(caption.tag);
        font.drawCentred(cr, caption.text, centreX(r), r.top - 9);
    }
}

// A tick at both ends of a large knob's travel.
void drawKnobTicks(cairo_t* cr)
{
    setColor(cr, palette::kTextSoft);
    cairo_set_line_width(cr, 1.0);
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (entry.kind != kViewFilmKnob)
            continue;
        double cx = centreX(entry.rect), cy = (entry.rect.top + entry.rect.bottom) / 2.0;
        // Cairo's y axis points down, so 3π/4 is the lower left and π/4 the lower right. The left
        // tick starts about 18.7 left of and 18.7 below the centre, and both are 3 long.
        for (double angle : {3 * kPi / 4, kPi / 4}) {
            cairo_move_to(cr, cx + std::cos(angle) * 26.5, cy + std::sin(angle) * 26.5);
            cairo_line_to(cr, cx + std::cos(angle) * 29.5, cy + std::sin(angle) * 29.5);
        }
    }
    // The ticks of all the knobs gather in one path and are stroked together here.
    cairo_stroke(cr);
}

void drawMeterTrough(cairo_t* cr, const zelLayoutRect& r)
{
    // The larger rectangle goes first; the trough painted over it leaves one pixel visible all
    // round as a frame.
    fillRect(cr, r.left - 1, r.top - 1, r.width() + 2, r.height() + 2, palette::kScreenEdge);
    fillRect(cr, r.left, r.top, r.width(), r.height(), palette::kScreenLight);
    // Ticks at a quarter, half and three quarters of the bar.
    for (int quarter = 1; quarter < 4; ++quarter) {
        // Measured up from the bottom: a bar 40 high gets ticks 10, 20 and 30 above it.
        int y = r.bottom - (r.height() * quarter) / 4;
        fillRect(cr, r.right + 1, y, 3, 1, palette::kTextSoft);
    }
    // fillRect has changed the source colour, so it is set again for the text.
    setColor(cr, palette::kTextSoft);
    smallFont().drawCentred(cr, "LVL", centreX(r) + 1, r.top - 8);
}

// The seat of an engine knob: a light well with ticks at both ends of its
// travel, on which the editor's translucent red wedge reads well.
void drawEngineKnobSeat(cairo_t* cr, const zelLayoutRect& r)
{
    double cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
    setColor(cr, palette::kScreenLight);
    cairo_arc(cr, cx, cy, 12.0, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, palette::kScreenEdge);
    cairo_set_line_width(cr, 1.0);
    // The same two directions as in drawKnobTicks; starting at 14 leaves a gap of 2 around the
    // well's radius of 12.
    for (double angle : {3 * kPi / 4, kPi / 4}) {
        cairo_move_to(cr, cx + std::cos(angle) * 14.0, cy + std::sin(angle) * 14.0);
        cairo_line_to(cr, cx + std::cos(angle) * 16.5, cy + std::sin(angle) * 16.5);
    }
    cairo_stroke(cr);
}

void drawBandRow(cairo_t* cr, const BandRow& row)
{
    // The panel goes down first, since the recess, the seats, the name and the meter all lie on
    // it.
    drawPanel(cr, kBandLeft, row.top, kBandRight - kBandLeft, row.bottom - row.top);
    const zelLayoutRect& firstKnob = rectOf(row.knobTag(0));
    const zelLayoutRect& lastLabel = rectOf(row.labelTag(kZelKnobsPerBand - 1));
    const zelLayoutRect& firstLabel = rectOf(row.labelTag(0));
    // The engine area: a recess holding the three engine knobs and their names.
    int left = firstLabel.left - 3, right = lastLabel.right + 3;
    // The box is spanned by the first knob's top and the outer labels' edges, which relies on the
    // table placing the labels below the knobs and in order from left to right.
    int top = firstKnob.top - 4, bottom = lastLabel.bottom + 3;
    setColor(cr, palette::kScreen);
    roundedRect(cr, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1, 4);
    cairo_fill_preserve(cr);
    setColor(cr, palette::kScreenEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (int knob = 0; knob < kZelKnobsPerBand; ++knob)
        drawEngineKnobSeat(cr, rectOf(row.knobTag(knob)));

    setColor(cr, palette::kText);
    regularFont().drawCentred(cr, row.name, (left + right) / 2.0, top - 10);
    drawMeterTrough(cr, rectOf(row.meterTag()));
}

// The crossovers sit between the bands they split: a small pointer from each
// crossover knob towards the gap between its two rows.
void drawCrossoverPointers(cairo_t* cr)
{
    // With the rows above, the gaps are (120 + 130) / 2 = 125 and (207 + 221) / 2 = 214.
    const int gaps[] = {(kBandRows[0].bottom + kBandRows[1].top) / 2, (kBandRows[1].bottom + kBandRows[2].top) / 2};
    setColor(cr, palette::kTextSoft);
    for (int i = 0; i < 2; ++i) {
        double y = gaps[i] + 0.5;
        // The base at 86 lies on the left column's panel and the tip at 91 stops just short of the
        // band panels at 92, so this must be drawn after the left panel.
        cairo_move_to(cr, 86, y - 3.5);
        cairo_line_to(cr, 91, y);
        cairo_line_to(cr, 86, y + 3.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void drawInfoButton(cairo_t* cr, const zelLayoutRect& area)
{
    // The button is inset by 4 at the left and top, 6 at the right and 5 at the bottom of its
    // layout area.
    double x = area.left + 4, y = area.top + 4, w = area.width() - 10, h = area.height() - 9;
    setColor(cr, palette::kChassis);
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 4);
    cairo_fill_preserve(cr);
    setColor(cr, palette::kChassisEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // An "i" in a red disc, then the caption.
    double cx = x + 14, cy = y + h / 2;
    setColor(cr, palette::kAccent);
    cairo_arc(cr, cx, cy, 7.5, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, palette::kWhite);
    regularFont().draw(cr, "i", cx - 0.5, cy - 3.5 - 0.5);
    setColor(cr, palette::kChassisText);
    regularFont().draw(cr, "INFO + MIDI LEARN", x + 28, cy - 4);
}

void drawHint(cairo_t* cr, int top)
{
    setColor(cr, palette::kTextSoft);
    regularFont().draw(cr, "Ctrl+Shift+click a control to learn MIDI", kBandLeft + 4, top);
}

void drawBackgroundInto(cairo_t* cr, int width, int height, bool withHint)
{
    // The plate covers everything below the title bar, so it has to come first; captions and ticks
    // come after the panels that would otherwise hide them.
    drawPlate(cr, width, height);
    drawTitleBar(cr, width);

    // Left column: the crossovers and the mode switch.
    drawPanel(cr, 8, 43, 80, 287);
    // Right column: filter, compressor and levels.
    drawPanel(cr, 414, 43, 187, 255);
    for (const BandRow& row : kBandRows)
        drawBandRow(cr, row);
    drawCrossoverPointers(cr);
    drawKnobTicks(cr);
    drawCaptions(cr);
    drawInfoButton(cr, zelFindLayoutEntry(kInfoTag)->rect);
    if (withHint)
        drawHint(cr, 311);
}

}  // namespace

std::vector<unsigned char> drawBackground(int width, int height, int scale)
{
    // Width, height and all drawing coordinates are unscaled; ArtImage multiplies the pixel size
    // and scales the context.
    ArtImage image(width, height, scale);
    drawBackgroundInto(image.cr(), width, height, true);
    return image.png();
}

// Draws the whole scene shifted so that the area's corner falls on the origin, and the small
// surface cuts off the rest. With an area at (90, 305), the point (96, 311) lands on (6, 6). Width
// and height must be those given to drawBackground, because the plate's gradient depends on the
// height.
std::vector<unsigned char> drawHintBlank(int width, int height, const zelLayoutRect& area, int scale)
{
    ArtImage image(area.width(), area.height(), scale);
    // The context is already scaled, so the shift is in unscaled units: at scale 2, 90 units move
    // 180 pixels.
    cairo_translate(image.cr(), -area.left, -area.top);
    drawBackgroundInto(image.cr(), width, height, false);
    return image.png();
}
