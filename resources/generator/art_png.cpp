/*
 * Turns a cairo ARGB32 surface into PNG bytes in memory. The pixels are first copied into tightly
 * packed RGB or RGBA rows with straight colours, and libpng then writes those rows through a
 * callback that appends to a vector. Any failure on the way ends in an empty result.
 */
#include "art_png.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <png.h>

namespace {

// Rows follow one another without padding, so row y starts at y * width * channels.
struct PixelRows {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;
};

bool everyPixelOpaque(const unsigned char* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            // A pixel is one 32-bit word in native byte order with alpha on top, so it is read as
            // a word. The stride gives the row distance, as it may exceed 4 * width.
            std::memcpy(&pixel, data + y * stride + 4 * x, sizeof(pixel));
            if ((pixel >> 24) != 0xff)
                return false;
        }
    }
    return true;
}

// cairo's un-premultiplication, rounded to nearest, so the stored colours are
// the ones its own writer would store.
unsigned char straightColour(uint32_t premultiplied, uint32_t alpha)
{
    // A fully transparent pixel has no colour to recover, and this avoids a division by zero.
    if (alpha == 0)
        return 0;
    // Adding half the divisor rounds: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
    // premultiplied colour is at most its alpha, so the result fits in a byte.
    return static_cast<unsigned char>((premultiplied * 255 + alpha / 2) / alpha);
}

PixelRows straightRows(cairo_surface_t* surface)
{
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    PixelRows rows;
    rows.width = cairo_image_surface_get_width(surface);
    rows.height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    bool opaque = everyPixelOpaque(data, rows.width, rows.height, stride);
    // A single translucent pixel gives the whole picture an alpha channel.
    rows.channels = opaque ? 3 : 4;
    rows.bytes.reserve(static_cast<size_t>(rows.width) * rows.height * rows.channels);
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, data + y * stride + 4 * x, sizeof(pixel));
            uint32_t alpha = pixel >> 24;
            for (int shift : {16, 8, 0})
                rows.bytes.push_back(straightColour((pixel >> shift) & 0xff, alpha));
            if (!opaque)
                rows.bytes.push_back(static_cast<unsigned char>(alpha));
        }
    }
    return rows;
}

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Kept apart so that nothing libpng may jump over lives in this frame.
bool writeRows(const PixelRows& rows, std::vector<unsigned char>& bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // On an error libpng jumps back to this setjmp, which then returns non-zero, and both structs
    // are freed here. The null test comes first because png_jmpbuf needs a valid struct.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // The vector's address is handed back to appendBytes through png_get_io_ptr, so it must
    // outlive the writing.
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 rows.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Built once; the smaller file costs nothing to decode.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    size_t rowBytes = static_cast<size_t>(rows.width) * rows.channels;
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, rows.bytes.data() + y * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<unsigned char> unfilteredPng(cairo_surface_t* surface)
{
    // The pixel reading above holds for this format alone.
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return {};
    std::vector<unsigned char> bytes;
    // After a failure the vector may hold part of a file, so an empty one is returned in its
    // place.
    if (!writeRows(straightRows(surface), bytes))
        return {};
    return bytes;
}
