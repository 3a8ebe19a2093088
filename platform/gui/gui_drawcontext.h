// A drawing context: cairo drawing into an image (a frame's back buffer or any
// cairo surface) with a frame (stroke) colour, a fill colour, a line width and
// a draw mode (kAntialias smooths edges; kCopyMode, the default, keeps them
// hard). Rectangles and ellipses are stroked inside their bounds, so a 1-pixel
// outline of a rectangle covers exactly its outermost pixels; fills cover the
// rectangle's pixels, right and bottom edges excluded.
//
// A context may draw at a scale (1.5, 2): coordinates stay those of the
// layout, and cairo maps them onto a target that many times larger, so lines,
// fills and paths come out sharp at the larger size and bitmaps can pick
// their high-resolution pictures.
//
// Paths: beginPath at a point, add elliptic arcs and lines, closePath, then
// fillPath or strokePath. Angles are in radians and grow clockwise on screen
// (y grows downward), 0 pointing right.
#pragma once

#include "gui_baseobject.h"
#include "gui_types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CFrame;

class CDrawContext : public CBaseObject {
public:
    explicit CDrawContext(cairo_surface_t* target, double scale = 1.0);
    // Draws into the frame's back buffer and shows the result in the frame's
    // window when released.
    explicit CDrawContext(CFrame* frame);
    ~CDrawContext() override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setLineWidth(CCoord width) { lineWidth = width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return drawMode; }

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // A straight line from the pen to the point, in the frame colour.
    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);

    void beginPath(const CPoint& start);
    // The arc of the ellipse about centre with the two radii, from startAngle to
    // endAngle with increasing angle; a line joins the path to its start.
    void addEllipticArc(const CPoint& centre, double radiusX, double radiusY, double startAngle, double endAngle);
    void addLine(const CPoint& to);
    void closePath();
    void fillPath();
    void strokePath();

    // Drawing outside the clip rectangle leaves the pixels as they are.
    void setClipRect(const CRect& clip);
    void resetClipRect();
    CRect getClipRect() const { return clipRect; }

    cairo_t* getCairo() const { return cr; }
    // Target pixels per layout pixel.
    double getScale() const { return scale; }

private:
    void init(cairo_surface_t* target, double scale);
    void useColor(const CColor& color);
    void strokeCurrentPath();

    cairo_t* cr = nullptr;
    CFrame* presentingFrame = nullptr;
    CColor frameColor = kWhiteCColor;
    CColor fillColor = kBlackCColor;
    CCoord lineWidth = 1;
    CDrawMode drawMode = kCopyMode;
    double scale = 1.0;
    CRect clipRect;
    CRect surfaceRect;
    CPoint pen;
};
