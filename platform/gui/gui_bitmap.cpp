#include "gui_bitmap.h"

#include "gui_drawcontext.h"
#include "os_resources.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Decoded pictures shared by every bitmap made from the same bytes while any
// of them lives (ten knobs share one film strip; each open makes new
// bitmaps): one decode and one copy in memory instead of one per bitmap.
// An entry is keyed by the bytes' size and hash, so a picture handed over
// again from other memory is still found. The cache holds a reference of its
// own; every reference a bitmap takes or drops goes through the lock, so the
// last bitmap to let go sees the count at two and takes the entry out.
class DecodedPictures {
public:
    using Key = std::pair<size_t, uint64_t>;

    static DecodedPictures& shared()
    {
        static DecodedPictures* pictures = new DecodedPictures(); // outlives every bitmap
        return *pictures;
    }
    // A new reference to the decoded picture of key, or null.
    cairo_surface_t* find(const Key& key)
    {
        std::lock_guard<std::mutex> hold(lock);
        auto found = entries.find(key);
        return found != entries.end() ? cairo_surface_reference(found->second) : nullptr;
    }
    // Keeps the caller's surface for others; the caller keeps its reference.
    void add(const Key& key, cairo_surface_t* surface)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (entries.emplace(key, surface).second)
            cairo_surface_reference(surface);
    }
    void release(cairo_surface_t* surface)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (cairo_surface_get_reference_count(surface) == 2) {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->second == surface) {
                    entries.erase(it);
                    cairo_surface_destroy(surface);
                    break;
                }
            }
        }
        cairo_surface_destroy(surface);
    }
    static Key keyOf(const unsigned char* bytes, size_t size)
    {
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
        return Key(size, hash);
    }

private:
    std::mutex lock;
    std::map<Key, cairo_surface_t*> entries;
};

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
        DecodedPictures::shared().release(surface);
    if (highResolution != nullptr)
        DecodedPictures::shared().release(highResolution);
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
    DecodedPictures::Key key = DecodedPictures::keyOf(bytes, size);
    if (cairo_surface_t* known = DecodedPictures::shared().find(key))
        return known;
    PngReader reader = {bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    DecodedPictures::shared().add(key, decoded);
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
        DecodedPictures::shared().release(highResolution);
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
        // Only at exactly twice the size does every picture pixel land on one
        // target pixel. Between, bilinear filtering shrinks by less than half
        // without losing detail, at a fraction of the cost of the
        // convolution filters.
        if (scale != 2.0)
            filter = CAIRO_FILTER_BILINEAR;
    } else {
        source = surface;
        // The normal picture enlarged by a whole factor keeps its hard pixels.
        if (scale != std::floor(scale))
            filter = CAIRO_FILTER_BILINEAR;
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
