// PNG decoding into cairo image surfaces, for the editor's pictures.
//
// libpng, under cairo's reader, inflates one image row per call; for a narrow
// picture (a 110 pixel film strip has 441-byte rows) most of every row then
// goes through zlib's byte-at-a-time slow path instead of its fast loop. The
// common case here, 8-bit RGB or RGBA without interlacing, palette or
// transparency key, is therefore inflated in one pass into a buffer of the
// whole image and converted exactly as cairo converts it; every other PNG is
// left to cairo's reader.
#pragma once

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

// A new image surface (RGB24 for RGB, premultiplied ARGB32 for RGBA) with the
// picture, or null when the bytes are not a PNG that can be decoded.
cairo_surface_t* decodePng(const unsigned char* bytes, size_t size);
