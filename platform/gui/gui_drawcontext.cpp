/*
 * Wraps a cairo context so that views can draw in layout coordinates with integer rectangles, a
 * pen and two colours. Both constructors go through init, which takes hold of the target, applies
 * the scale and works out the drawable rectangle that later bounds the clip. Colours and line
 * width are only stored by their setters and reach cairo at the moment of a fill or stroke, while
 * draw mode and clip are passed on at once. Cairo's single current path is shared by the shape
 * methods and the beginPath group, so a path under construction must be finished before another
 * shape is drawn.
 */
#include "gui_drawcontext.h"

#include "gui_frame.h"

#include <cairo.h>

#include <cmath>

CDrawContext::CDrawContext(cairo_surface_t* target, double scale)
{
    init(target, scale);
}

CDrawContext::CDrawContext(CFrame* frame) : presentingFrame(frame)
{
    init(frame != nullptr ? frame->getImageSurface() : nullptr, frame != nullptr ? frame->getScale() : 1.0);
}

void CDrawContext::init(cairo_surface_t* target, double targetScale)
{
    // A null target is replaced by a one-pixel image, so cr can be used in either case. The extra
    // reference taken on a caller's surface matches the destroy below; afterwards cr's own
    // reference keeps the surface alive.
    if (target == nullptr)
        target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    else
        cairo_surface_reference(target);
    cr = cairo_create(target);
    int width = cairo_image_surface_get_width(target);
    int height = cairo_image_surface_get_height(target);
    cairo_surface_destroy(target);
    // At 1 the layout's coordinates are the target's pixels and nothing changes.
    scale = targetScale > 0.0 && std::isfinite(targetScale) ? targetScale : 1.0;
    // The size is converted to layout units and rounded up, so a partly covered last column still
    // counts: 151 pixels at 1.5 give 100.67, hence 101.
    if (scale != 1.0) {
        cairo_scale(cr, scale, scale);
        width = static_cast<int>(std::ceil(width / scale));
        height = static_cast<int>(std::ceil(height / scale));
    }
    surfaceRect = CRect(0, 0, width, height);
    clipRect = surfaceRect;
    // Needs cr to exist, because the mode is written straight into cairo, whose own default would
    // smooth edges.
    setDrawMode(kCopyMode);
}

CDrawContext::~CDrawContext()
{
    // Drawing ends before the image is shown. The frame is held by plain pointer, so it must
    // outlive a context made from it.
    cairo_destroy(cr);
    if (presentingFrame != nullptr)
        presentingFrame->presentImage(presentingFrame->getViewSize());
}

void CDrawContext::setDrawMode(CDrawMode mode)
{
    drawMode = mode;
    cairo_set_antialias(cr, mode == kAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::useColor(const CColor& color)
{
    // Cairo has one source colour for fills and strokes alike, so it is set again before each of
    // them. Components go from 0..255 to 0..1.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void CDrawContext::strokeCurrentPath()
{
    useColor(frameColor);
    cairo_set_line_width(cr, static_cast<double>(lineWidth));
    // Stroking uses up the path. The line width is interpreted under the transformation in force
    // here, so any temporary scaling must have been undone before.
    cairo_stroke(cr);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    // The fill comes first so that the outline lies on top of it.
    if (style != kDrawStroked)
        fillRect(rect);
    if (style == kDrawFilled || lineWidth <= 0)
        return;
    // Lines are centred on their path: inset by half a line to stay inside.
    double half = static_cast<double>(lineWidth) / 2.0;
    cairo_new_path(cr);
    // With a line width of 1, a rectangle 0, 0, 10, 10 becomes a path from 0.5 to 9.5, and the
    // stroke covers exactly 0 to 10.
    cairo_rectangle(cr, rect.left + half, rect.top + half, rect.width() - 2.0 * half, rect.height() - 2.0 * half);
    strokeCurrentPath();
}

void CDrawContext::fillRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    useColor(fillColor);
    cairo_fill(cr);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    if (rect.isEmpty())
        return;
    double centreX = (rect.left + rect.right) / 2.0;
    double centreY = (rect.top + rect.bottom) / 2.0;
    // Builds a unit circle stretched to the wanted radii, or returns false with an empty path when
    // the inset uses up a radius. A zero scale would put cr into an error state that stops all
    // later drawing. The restore drops the stretching but keeps the path, so the outline has an
    // even thickness.
    auto ellipse = [&](double inset) {
        double radiusX = rect.width() / 2.0 - inset;
        double radiusY = rect.height() / 2.0 - inset;
        cairo_new_path(cr);
        if (radiusX <= 0.0 || radiusY <= 0.0)
            return false;
        cairo_save(cr);
        cairo_translate(cr, centreX, centreY);
        cairo_scale(cr, radiusX, radiusY);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 6.283185307179586);
        cairo_restore(cr);
        return true;
    };
    if (style != kDrawStroked && ellipse(0.0)) {
        useColor(fillColor);
        cairo_fill(cr);
    }
    // The inset keeps the outer edge on the bounds: a width of 10 with a line of 2 gives radius 4,
    // and the stroke spans 3 to 5.
    if (style != kDrawFilled && lineWidth > 0 && ellipse(static_cast<double>(lineWidth) / 2.0))
        strokeCurrentPath();
}

void CDrawContext::moveTo(const CPoint& point)
{
    // Only remembered here; lineTo builds its own path from it, so the pen is independent of
    // beginPath.
    pen = point;
}

void CDrawContext::lineTo(const CPoint& point)
{
    // Half-pixel centres give crisp one-pixel lines.
    cairo_new_path(cr);
    // A one-pixel horizontal line at y = 3 runs along 3.5 and so fills row 3 alone, instead of
    // straddling rows 2 and 3.
    cairo_move_to(cr, pen.x + 0.5, pen.y + 0.5);
    cairo_line_to(cr, point.x + 0.5, point.y + 0.5);
    strokeCurrentPath();
    // The end becomes the new pen position, so successive calls draw a connected line.
    pen = point;
}

void CDrawContext::beginPath(const CPoint& start)
{
    cairo_new_path(cr);
    // Path points are used as given, without the half-pixel shift of lineTo.
    cairo_move_to(cr, start.x, start.y);
}

void CDrawContext::addEllipticArc(const CPoint& centre, double radiusX, double radiusY, double startAngle,
                                  double endAngle)
{
    // A radius of zero or less adds nothing, which also keeps a zero scale away from cairo.
    if (radiusX <= 0.0 || radiusY <= 0.0)
        return;
    // The path keeps device coordinates, so the scaled system only shapes the arc.
    cairo_save(cr);
    cairo_translate(cr, static_cast<double>(centre.x), static_cast<double>(centre.y));
    cairo_scale(cr, radiusX, radiusY);
    cairo_arc(cr, 0.0, 0.0, 1.0, startAngle, endAngle);
    cairo_restore(cr);
}

void CDrawContext::addLine(const CPoint& to)
{
    cairo_line_to(cr, to.x, to.y);
}

void CDrawContext::closePath()
{
    cairo_close_path(cr);
}

void CDrawContext::fillPath()
{
    useColor(fillColor);
    // Filling consumes the path, so a shape that needs both a fill and an outline has to be built
    // again before strokePath.
    cairo_fill(cr);
}

void CDrawContext::strokePath()
{
    strokeCurrentPath();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    clipRect.bound(surfaceRect);
    // Cairo intersects a new clip with the old one, so without the reset a clip could only shrink.
    // Setting a clip also discards any path being built.
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.width(), clipRect.height());
    cairo_clip(cr);
}

void CDrawContext::resetClipRect()
{
    clipRect = surfaceRect;
    cairo_reset_clip(cr);
}
