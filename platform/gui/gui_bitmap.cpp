#include "gui_bitmap.h"

#include "gui_drawcontext.h"
#include "os_resources.h"

#include <cairo.h>
#include <cmath>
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
    surface = decode(pngBytes, size);
    // Pictures handed over as bytes have no companion to look for.
    highResolutionLooked = true;
    if (surface != nullptr) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    }
}

CBitmap::~CBitmap()
{
    if (surface != nullptr)
        cairo_surface_destroy(surface);
    if (highResolution != nullptr)
        cairo_surface_destroy(highResolution);
}

void CBitmap::resourceNameFor(long resourceNumber, char* name, size_t size)
{
    std::snprintf(name, size, "bmp%05ld", resourceNumber);
}

void CBitmap::loadResource(const char* name, const char* type)
{
    // Only a name that fits is kept to look for the companion with.
    if (std::strlen(name) < sizeof(resourceName) && std::strlen(type) < sizeof(resourceType)) {
        std::snprintf(resourceName, sizeof(resourceName), "%s", name);
        std::snprintf(resourceType, sizeof(resourceType), "%s", type);
    }
    const OsResource* resource = osFindResource(name, type);
    if (resource == nullptr)
        return;
    surface = decode(resource->bytes, resource->size);
    if (surface != nullptr) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    }
}

cairo_surface_t* CBitmap::decode(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    PngReader reader = {bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    return decoded;
}

cairo_surface_t* CBitmap::getHighResolutionSurface()
{
    if (highResolutionLooked)
        return highResolution;
    highResolutionLooked = true;
    if (surface == nullptr || resourceName[0] == 0)
        return nullptr;
    char name[sizeof(resourceName) + 4];
    std::snprintf(name, sizeof(name), "%s@2x", resourceName);
    const OsResource* resource = osFindResource(name, resourceType);
    if (resource == nullptr)
        return nullptr;
    highResolution = decode(resource->bytes, resource->size);
    // A companion that is not exactly twice the size would misplace every part.
    if (highResolution != nullptr && (cairo_image_surface_get_width(highResolution) != 2 * width ||
                                      cairo_image_surface_get_height(highResolution) != 2 * height)) {
        cairo_surface_destroy(highResolution);
        highResolution = nullptr;
    }
    return highResolution;
}

void CBitmap::paint(CDrawContext* context, const CRect& dest, const CPoint& offset, double alpha)
{
    if (surface == nullptr || context == nullptr || dest.isEmpty())
        return;
    cairo_t* cr = context->getCairo();
    double scale = context->getScale();
    cairo_surface_t* source = scale > 1.0 ? getHighResolutionSurface() : nullptr;
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    cairo_translate(cr, static_cast<double>(dest.left - offset.x), static_cast<double>(dest.top - offset.y));
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    if (source != nullptr) {
        cairo_scale(cr, 0.5, 0.5);
        // Only at exactly twice the size does every picture pixel land on one target pixel.
        if (scale != 2.0)
            filter = CAIRO_FILTER_GOOD;
    } else {
        source = surface;
        // The normal picture enlarged by a whole factor keeps its hard pixels.
        if (scale != std::floor(scale))
            filter = CAIRO_FILTER_GOOD;
    }
    cairo_set_source_surface(cr, source, 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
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
