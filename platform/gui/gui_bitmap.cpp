#include "gui_bitmap.h"

#include "gui_drawcontext.h"
#include "gui_png.h"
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
        static DecodedPictures* pictures = new DecodedPictures();  // outlives every bitmap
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
    // Every bitmap hashes its bytes (the ten knobs' 2x strip is 325 KB each
    // time), so the hash takes eight bytes a step in four independent lanes
    // rather than one byte a step in a chain of multiplications.
    static Key keyOf(const unsigned char* bytes, size_t size)
    {
        constexpr uint64_t kPrime = 1099511628211ull;
        constexpr size_t kLanes = 4;
        uint64_t lanes[kLanes] = {1469598103934665603ull, 1, 2, 3};
        size_t position = 0;
        for (; size - position >= kLanes * sizeof(uint64_t); position += kLanes * sizeof(uint64_t)) {
            for (size_t lane = 0; lane < kLanes; ++lane) {
                uint64_t word;
                std::memcpy(&word, bytes + position + lane * sizeof(uint64_t), sizeof(word));
                lanes[lane] = mix(lanes[lane] ^ word);
            }
        }
        uint64_t hash = lanes[0];
        for (size_t lane = 1; lane < kLanes; ++lane)
            hash = mix(hash ^ lanes[lane]);
        for (; position < size; ++position)
            hash = (hash ^ bytes[position]) * kPrime;
        return Key(size, hash);
    }

private:
    // A bijection, so words that differ leave lanes that differ; the shift
    // carries high bits down where later multiplications spread them again.
    static uint64_t mix(uint64_t value)
    {
        value *= 1099511628211ull;
        return value ^ (value >> 29);
    }

    std::mutex lock;
    std::map<Key, cairo_surface_t*> entries;
};

// A surface of its own over a shared picture's pixels, for one paint. Painting
// a shared image surface as it is lets pixman take a reference on the
// picture's own pixman image, and pixman counts references without atomics:
// editors drawing the same picture on two threads (hosts that give each
// window its own thread) would race on that count. Over a view of its own
// each paint touches nothing shared but the pixels, which only ever are read.
// A view costs two small allocations per paint; the pixels are not copied.
cairo_surface_t* paintingViewOf(cairo_surface_t* picture)
{
    return cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(picture), cairo_image_surface_get_format(picture),
        cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture),
        cairo_image_surface_get_stride(picture));
}

uint32_t bigEndian32(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// The width and height a PNG's header gives, without decoding anything: the
// signature, then the IHDR chunk, which must come first. False for anything
// else, or for sizes cairo would refuse.
bool readPngSize(const unsigned char* bytes, size_t size, CCoord& width, CCoord& height)
{
    static const unsigned char kHeaderStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    constexpr size_t kSizeEnd = sizeof(kHeaderStart) + 8;
    constexpr uint32_t kLargestSide = 32767;
    if (bytes == nullptr || size < kSizeEnd || std::memcmp(bytes, kHeaderStart, sizeof(kHeaderStart)) != 0)
        return false;
    uint32_t w = bigEndian32(bytes + sizeof(kHeaderStart));
    uint32_t h = bigEndian32(bytes + sizeof(kHeaderStart) + 4);
    if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide)
        return false;
    width = static_cast<CCoord>(w);
    height = static_cast<CCoord>(h);
    return true;
}

}  // namespace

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
    // The bytes may not outlive the bitmap, so they are decoded now.
    surface = decode(pngBytes, size);
    takeSizeOf(surface);
    // Pictures handed over as bytes have no companion to look for.
    highResolutionLooked = true;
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
    const OsResource* resource = osFindResource(name, type);
    if (resource == nullptr || !readPngSize(resource->bytes, resource->size, width, height))
        return;
    // Only a name that fits is kept, to find the bytes again at the first
    // draw (a table may have been taken out by then) and the companion.
    if (std::strlen(name) < sizeof(resourceName) && std::strlen(type) < sizeof(resourceType)) {
        std::snprintf(resourceName, sizeof(resourceName), "%s", name);
        std::snprintf(resourceType, sizeof(resourceType), "%s", type);
        decodePending = true;
        return;
    }
    surface = decode(resource->bytes, resource->size);
}

void CBitmap::takeSizeOf(cairo_surface_t* decoded)
{
    if (decoded == nullptr)
        return;
    width = cairo_image_surface_get_width(decoded);
    height = cairo_image_surface_get_height(decoded);
}

cairo_surface_t* CBitmap::getSurface()
{
    if (!decodePending)
        return surface;
    decodePending = false;
    const OsResource* resource = osFindResource(resourceName, resourceType);
    if (resource == nullptr)
        return nullptr;
    surface = decode(resource->bytes, resource->size);
    // The header's size is the one every view was laid out with; a picture
    // of another size (a table shadowing the name since) would misplace
    // every part.
    if (surface != nullptr &&
        (cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height)) {
        DecodedPictures::shared().release(surface);
        surface = nullptr;
    }
    return surface;
}

cairo_surface_t* CBitmap::decode(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    DecodedPictures::Key key = DecodedPictures::keyOf(bytes, size);
    if (cairo_surface_t* known = DecodedPictures::shared().find(key))
        return known;
    cairo_surface_t* decoded = decodePng(bytes, size);
    if (decoded == nullptr)
        return nullptr;
    DecodedPictures::shared().add(key, decoded);
    return decoded;
}

cairo_surface_t* CBitmap::getHighResolutionSurface()
{
    if (highResolutionLooked)
        return highResolution;
    highResolutionLooked = true;
    if (!isLoaded() || resourceName[0] == 0)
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
    if (!isLoaded() || context == nullptr || dest.isEmpty())
        return;
    double scale = context->getScale();
    cairo_surface_t* companion = scale > 1.0 ? getHighResolutionSurface() : nullptr;
    cairo_surface_t* source = companion != nullptr ? companion : getSurface();
    if (source == nullptr)
        return;
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    cairo_translate(cr, static_cast<double>(dest.left - offset.x), static_cast<double>(dest.top - offset.y));
    cairo_filter_t filter = CAIRO_FILTER_NEAREST;
    if (companion != nullptr) {
        cairo_scale(cr, 0.5, 0.5);
        // Only at exactly twice the size does every picture pixel land on one
        // target pixel. Between, bilinear filtering shrinks by less than half
        // without losing detail, at a fraction of the cost of the
        // convolution filters.
        if (scale != 2.0)
            filter = CAIRO_FILTER_BILINEAR;
    } else {
        // The normal picture enlarged by a whole factor keeps its hard pixels.
        if (scale != std::floor(scale))
            filter = CAIRO_FILTER_BILINEAR;
    }
    cairo_surface_t* view = paintingViewOf(source);
    cairo_set_source_surface(cr, view, 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(view);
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
