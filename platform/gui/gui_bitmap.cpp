#include "gui_bitmap.h"

#include "gui_drawcontext.h"
#include "os_resources.h"

#include <cairo.h>
#include <cstdio>
#include <cstring>

namespace {

struct PngReader {
    const unsigned char* bytes;
    size_t size;
    size_t position;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length)
{
    PngReader* reader = static_cast<PngReader*>(closure);
    if (reader->size - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CBitmap::CBitmap(long resourceNumber)
{
    char name[24];
    resourceNameFor(resourceNumber, name, sizeof(name));
    loadResource(name, "png");
}

CBitmap::CBitmap(const char* fileName)
{
    if (fileName == nullptr)
        return;
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr) {
        loadResource(fileName, "png");
        return;
    }
    char name[256];
    size_t length = static_cast<size_t>(dot - fileName);
    if (length >= sizeof(name))
        return;
    std::memcpy(name, fileName, length);
    name[length] = 0;
    loadResource(name, dot + 1);
}

CBitmap::CBitmap(const unsigned char* pngBytes, size_t size)
{
    decode(pngBytes, size);
}

CBitmap::~CBitmap()
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

void CBitmap::resourceNameFor(long resourceNumber, char* name, size_t size)
{
    std::snprintf(name, size, "bmp%05ld", resourceNumber);
}

void CBitmap::loadResource(const char* name, const char* type)
{
    if (const OsResource* resource = osFindResource(name, type))
        decode(resource->bytes, resource->size);
}

void CBitmap::decode(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return;
    PngReader reader = {bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return;
    }
    surface = decoded;
    width = cairo_image_surface_get_width(decoded);
    height = cairo_image_surface_get_height(decoded);
}

void CBitmap::paint(CDrawContext* context, const CRect& dest, const CPoint& offset, double alpha)
{
    if (surface == nullptr || context == nullptr || dest.isEmpty())
        return;
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, static_cast<double>(dest.left - offset.x),
                             static_cast<double>(dest.top - offset.y));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    paint(context, dest, offset, 1.0);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    paint(context, dest, offset, 1.0);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset, unsigned char alpha)
{
    paint(context, dest, offset, alpha / 255.0);
}
