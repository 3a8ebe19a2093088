// Drawing helpers of the artwork generator: an ARGB picture with its cairo
// context, the palette every picture shares, and PNG encoding. Everything is
// drawn from code with cairo's own rasteriser, so a build gives the same
// pixels every time.
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

struct ArtColor {
    double red, green, blue, alpha;
};

constexpr ArtColor artRgb(unsigned hex, double alpha = 1.0)
{
    return ArtColor{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

// One palette for the whole editor: a dark chassis and plate, dark knobs with
// a red accent, and light "screens" (the engine areas, the selector, the
// meters) on which the editor's translucent red dials and bars read well. The
// learn outline is opaque white, so it stands out on every control's edge.
namespace palette {
constexpr ArtColor kChassis = artRgb(0x17191c);
constexpr ArtColor kChassisEdge = artRgb(0x0c0d0f);
constexpr ArtColor kChassisText = artRgb(0xe9eaeb);
constexpr ArtColor kChassisTextSoft = artRgb(0x8f969e);
constexpr ArtColor kPlateTop = artRgb(0x30343a);
constexpr ArtColor kPlateBottom = artRgb(0x25282d);
constexpr ArtColor kPanel = artRgb(0x393e45);
constexpr ArtColor kPanelEdge = artRgb(0x1e2125);
constexpr ArtColor kPanelLight = artRgb(0x4b5159);
constexpr ArtColor kText = artRgb(0xe3e6e9);
constexpr ArtColor kTextSoft = artRgb(0x9aa1a9);
constexpr ArtColor kScreen = artRgb(0xaab0b6);
constexpr ArtColor kScreenLight = artRgb(0xc3c8cd);
constexpr ArtColor kScreenEdge = artRgb(0x15171a);
constexpr ArtColor kScreenInk = artRgb(0x15171a);
constexpr ArtColor kAccent = artRgb(0xd5302a);
constexpr ArtColor kAccentBright = artRgb(0xff4a3d);
constexpr ArtColor kAccentDark = artRgb(0x4d1b19);
constexpr ArtColor kWhite = artRgb(0xffffff);
constexpr ArtColor kKnobDark = artRgb(0x111315);
constexpr ArtColor kKnobLight = artRgb(0x565c63);
constexpr ArtColor kTrack = artRgb(0x16181b);
}  // namespace palette

// A picture drawn at a scale (1, or 2 for the high-resolution companion) is
// that many times larger in pixels; drawing code keeps using the normal
// picture's coordinates, and cairo renders them at the finer resolution.
class ArtImage {
public:
    ArtImage(int width, int height, int scale = 1);
    ~ArtImage();
    ArtImage(const ArtImage&) = delete;
    ArtImage& operator=(const ArtImage&) = delete;

    cairo_t* cr() const { return context; }
    int width() const { return w; }
    int height() const { return h; }
    std::vector<unsigned char> png() const;
    bool savePng(const std::string& path) const;

private:
    cairo_surface_t* surface;
    cairo_t* context;
    int w, h;
    int scale;
};

void setColor(cairo_t* cr, const ArtColor& color);
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);
void fillRect(cairo_t* cr, double x, double y, double width, double height, const ArtColor& color);
// A 1-pixel outline that lies on the rectangle's outermost pixels.
void strokePixelRect(cairo_t* cr, int x, int y, int width, int height, const ArtColor& color);
