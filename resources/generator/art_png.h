// PNG encoding of the high-resolution pictures, written for the editor's
// decoder rather than for the smallest file: every row is stored unfiltered.
//
// With libpng's usual filter choice, the flat areas of a picture become rows
// of zero differences that deflate codes as matches one byte back; inflating
// those copies one byte at a time, each waiting on the one just written, and
// the filters must then be undone row by row. Unfiltered, the same areas match
// the row above, which inflates at full speed and needs nothing undone: the
// 200 % background decodes in under half the time, and the files are no
// larger. The pixels are those cairo's own PNG writer stores.
#pragma once

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

// The picture of an ARGB32 image surface as PNG bytes: RGB when every pixel is
// opaque, else RGBA with the colours un-premultiplied as cairo does. Empty on
// failure.
std::vector<unsigned char> unfilteredPng(cairo_surface_t* surface);
