/*
 * Wraps a cairo image surface and its context, and offers the small drawing helpers the pictures
 * share. Drawing goes through cr(), then png or savePng encodes the surface. The helpers change
 * the context's source colour, and the stroking one its line width, without restoring them.
 */
#include "art_canvas.h"

#include "art_png.h"

#include <cairo.h>
#include <cmath>

namespace {

// Cairo hands over the encoded file in pieces; appending them in order to the vector behind
// closure rebuilds it.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

ArtImage::ArtImage(int width, int height, int scale) : w(width), h(height), scale(scale)
{
    // A picture of 600 by 300 at scale 2 gets 1200 by 600 pixels, while callers keep drawing in
    // 600 by 300.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    context = cairo_create(surface);
    if (scale != 1)
        cairo_scale(context, scale, scale);
}

ArtImage::~ArtImage()
{
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

std::vector<unsigned char> ArtImage::png() const
{
    // The 100 % pictures keep the bytes they have always had.
    if (scale != 1)
        return unfilteredPng(surface);
    cairo_surface_flush(surface);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
    return bytes;
}

bool ArtImage::savePng(const std::string& path) const
{
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void setColor(cairo_t* cr, const ArtColor& color)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    const double pi = 3.14159265358979323846;
    // Without a new sub-path, the first arc would be joined by a line to any current point.
    cairo_new_sub_path(cr);
    // Each arc is linked to the previous one by a straight line, which forms the sides; the radius
    // must not exceed half the shorter side.
    cairo_arc(cr, x + width - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, double x, double y, double width, double height, const ArtColor& color)
{
    setColor(cr, color);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

void strokePixelRect(cairo_t* cr, int x, int y, int width, int height, const ArtColor& color)
{
    setColor(cr, color);
    cairo_set_line_width(cr, 1.0);
    // Half a pixel inwards, a width of 10 runs from 0.5 to 9.5, so the stroke covers whole pixels
    // at scale 1.
    cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1.0, height - 1.0);
    cairo_stroke(cr);
}
