// Pictures of the editor: PNG images embedded in the plug-in (os_resources),
// decoded into cairo images (gui_png). A bitmap made from resource number n
// is the embedded resource "bmp<n>" of type "png" (five digits at least,
// "bmp10000"); one made from a file name "name.png" is the resource "name" of
// type "png". A picture that cannot be found, or has no readable PNG header,
// has size 0 x 0 and draws nothing.
//
// Drawing copies the part of the picture that starts at the source offset into
// the destination rectangle, clipped to it, composited with the picture's own
// alpha.
//
// An embedded picture may have a companion drawn at twice its resolution, the
// resource "<name>@2x" of the same type. Into a context that draws at a scale
// above 1 the bitmap paints that companion instead (decoded on first use, so
// a 100 % editor never pays for it): pixel for pixel at 200 %, smoothly
// filtered down at 150 %. Sizes and offsets stay those of the normal picture.
//
// An embedded picture's size comes from its PNG header; its pixels are decoded
// when first drawn or asked for, so a picture only ever painted through its
// companion is never decoded at all. A header that promises a picture whose
// body then cannot be decoded keeps its size and draws nothing.
#pragma once

#include "gui_baseobject.h"
#include "gui_types.h"

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;
class CDrawContext;

class CBitmap : public CBaseObject {
public:
    explicit CBitmap(long resourceNumber);
    explicit CBitmap(const char* fileName);
    // Decodes PNG bytes held elsewhere.
    CBitmap(const unsigned char* pngBytes, size_t size);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0; }

    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // The picture's alpha channel carries its transparency, so this is the same
    // composite as draw; kept for views that ask for it by name.
    void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());
    // Composited with a further constant alpha (255 = as draw).
    void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset, unsigned char alpha);

    // The normal picture, decoded on the first call; null when it cannot be.
    cairo_surface_t* getSurface();
    // The companion at twice the resolution, or null when there is none.
    cairo_surface_t* getHighResolutionSurface();

    // The embedded resource name of picture number n ("bmp10000"); size >= 24.
    static void resourceNameFor(long resourceNumber, char* name, size_t size);

private:
    void loadResource(const char* name, const char* type);
    static cairo_surface_t* decode(const unsigned char* bytes, size_t size);
    void takeSizeOf(cairo_surface_t* decoded);
    void paint(CDrawContext* context, const CRect& dest, const CPoint& offset, double alpha);

    cairo_surface_t* surface = nullptr;
    // Embedded and not decoded yet: found again by name at the first use.
    bool decodePending = false;
    cairo_surface_t* highResolution = nullptr;
    bool highResolutionLooked = false;
    char resourceName[64] = "";
    char resourceType[16] = "";
    CCoord width = 0;
    CCoord height = 0;
};
