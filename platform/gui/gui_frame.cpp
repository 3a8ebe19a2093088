/*
 * Keeps a back buffer of the whole editor and carries changes from the views to the window. On
 * each idle pass window events are mapped to layout coordinates and sent to the views, dirty views
 * are turned into pending rectangles, and those are redrawn into the image and presented. The
 * pending list is kept in layout coordinates and is shared by expose events, dirty views and
 * explicit invalidation. Conversions between layout and image pixels round outward for rectangles,
 * so no touched pixel is missed. Without a window the same drawing happens and only the presenting
 * is skipped.
 */
#include "gui_frame.h"

#include "gui_drawcontext.h"
#include "gui_editor.h"
#include "gui_x11window.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4.0;

bool isUsableScale(double scale)
{
    // NaN fails both comparisons and is therefore refused as well.
    return scale >= kMinScale && scale <= kMaxScale;
}

CCoord scaledDown(CCoord device, double scale)
{
    // Floor rather than a plain cast, which would round toward zero: at scale 2 a pointer at -1
    // must give -1, outside the layout, and not 0.
    return static_cast<CCoord>(std::floor(static_cast<double>(device) / scale));
}

CCoord scaledUp(CCoord layout, double scale)
{
    return static_cast<CCoord>(std::ceil(static_cast<double>(layout) * scale));
}

}  // namespace

CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, double scale)
    : CViewContainer(size), systemWindow(systemWindow), editor(editor), scale(isUsableScale(scale) ? scale : 1.0)
{
    pParentFrame = this;
    // The image and window sizes both derive from size and scale, which are already set here. An
    // unusable scale has been replaced by 1.
    makeImage();
    window.reset(GuiX11Window::create(systemWindow, getDeviceWidth(), getDeviceHeight()));
    invalidRect(size);
}

void CFrame::makeImage()
{
    // At least one pixel each way, so an empty frame still has an image to draw into. The old
    // pointer is overwritten, so a caller replacing the image must destroy the previous one first,
    // as setScale does.
    int width = static_cast<int>(std::max<CCoord>(getDeviceWidth(), 1));
    int height = static_cast<int>(std::max<CCoord>(getDeviceHeight(), 1));
    image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

// Rounded down: an image pixel only half covered by the layout would have no
// view to draw it.
CCoord CFrame::getDeviceWidth() const
{
    // A right edge of 101 at scale 1.5 gives 151.5, hence 151 pixels. The edge is used rather than
    // the width because layout position 0 maps to pixel 0.
    return static_cast<CCoord>(std::floor(static_cast<double>(size.right) * scale));
}

CCoord CFrame::getDeviceHeight() const
{
    return static_cast<CCoord>(std::floor(static_cast<double>(size.bottom) * scale));
}

CRect CFrame::toDevice(const CRect& layout) const
{
    // Left and top round down, right and bottom round up: at 1.5 a span of 1 to 3 becomes 1.5 to
    // 4.5 and so pixels 1 to 5. The bound then cuts off what rounding up pushed past the image.
    CRect device(static_cast<CCoord>(std::floor(static_cast<double>(layout.left) * scale)),
                 static_cast<CCoord>(std::floor(static_cast<double>(layout.top) * scale)),
                 scaledUp(layout.right, scale), scaledUp(layout.bottom, scale));
    return device.bound(CRect(0, 0, getDeviceWidth(), getDeviceHeight()));
}

CRect CFrame::toLayout(const CRect& device) const
{
    // The reverse mapping may grow the area again: pixels 1 to 5 at 1.5 give 0 to 4, wider than
    // the 1 to 3 they may have come from. The result is not limited to the frame.
    return CRect(scaledDown(device.left, scale), scaledDown(device.top, scale),
                 static_cast<CCoord>(std::ceil(static_cast<double>(device.right) / scale)),
                 static_cast<CCoord>(std::ceil(static_cast<double>(device.bottom) / scale)));
}

CPoint CFrame::toLayout(const CPoint& device) const
{
    return CPoint(scaledDown(device.x, scale), scaledDown(device.y, scale));
}

bool CFrame::setScale(double newScale)
{
    if (!isUsableScale(newScale))
        return false;
    if (newScale == scale)
        return true;
    // The new scale must be in place before makeImage and the resize, which both compute their
    // size from it. The old image is released here, so a surface pointer obtained earlier must not
    // be kept across this call.
    scale = newScale;
    cairo_surface_destroy(image);
    makeImage();
    if (window != nullptr)
        window->resize(getDeviceWidth(), getDeviceHeight());
    // The single whole-frame rectangle added next replaces all the smaller ones.
    pendingCount = 0;
    invalidRect(size);
    return true;
}

void CFrame::notePointer(const CPoint& where)
{
    pointer = where;
    pointerInside = size.pointInside(where);
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const long& buttons)
{
    // Noted before the views are called, so a handler that asks the frame for the pointer gets the
    // position of this event.
    notePointer(where);
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, const long& buttons)
{
    notePointer(where);
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, const long& buttons)
{
    notePointer(where);
    return CViewContainer::onMouseMoved(where, buttons);
}

void CFrame::onMouseExited()
{
    // Only the flag changes; the last position is kept.
    pointerInside = false;
}

bool CFrame::getPointer(CPoint& where) const
{
    where = pointer;
    // The position is filled in even when the result is false; it may then lie outside the frame,
    // as during a drag past the edge.
    return pointerInside;
}

CView* CFrame::getViewUnderPointer() const
{
    // A held press wins over the position, so a drag that leaves the view still belongs to it.
    if (mouseDownView != nullptr)
        return mouseDownView;
    return pointerInside ? viewAt(pointer, 0) : nullptr;
}

CFrame::~CFrame()
{
    // The views go first, while image and window still exist for any call they make back into the
    // frame.
    removeAll(true);
    window.reset();
    cairo_surface_destroy(image);
}

void CFrame::idle()
{
    // The order lets a change made by an event handler be collected and shown in the same pass.
    handleWindowEvents();
    collectDirtyViews();
    redrawPending();
}

void CFrame::handleWindowEvents()
{
    constexpr int kBatch = 64;
    GuiWindowEvent events[kBatch];
    int count = kBatch;
    // A full batch means that more events may be waiting. With 70 queued, the first poll takes 64,
    // the second takes 6 and the loop ends.
    while (count == kBatch && window != nullptr) {
        count = window->pollEvents(events, kBatch);
        for (int i = 0; i < count; ++i)
            dispatchWindowEvent(events[i]);
    }
}

void CFrame::dispatchWindowEvent(GuiWindowEvent& event)
{
    // An expose event carries an area instead of a position, so it is handled before the position
    // is converted.
    if (event.kind == GuiWindowEvent::kExpose) {
        invalidRect(toLayout(event.area));
        return;
    }
    // Views only ever see the layout's coordinates.
    event.where = toLayout(event.where);
    if (event.kind == GuiWindowEvent::kMouseExited) {
        onMouseExited();
        return;
    }
    switch (event.kind) {
    case GuiWindowEvent::kMouseDown:
        onMouseDown(event.where, event.buttons);
        break;
    case GuiWindowEvent::kMouseUp:
        onMouseUp(event.where, event.buttons);
        break;
    case GuiWindowEvent::kMouseMoved:
        onMouseMoved(event.where, event.buttons);
        break;
    case GuiWindowEvent::kWheel:
        onWheel(event.where, event.distance, event.buttons);
        break;
    case GuiWindowEvent::kNone:
    case GuiWindowEvent::kExpose:
    case GuiWindowEvent::kMouseExited:
        break;
    }
}

void CFrame::collectDirtyViews()
{
    // The frame's own flag stands for everything; rectangles of single views added afterwards are
    // already covered and get dropped by invalidRect.
    if (bDirty) {
        bDirty = false;
        invalidRect(size);
    }
    forEachVisibleView([this](CView* view) {
        if (!view->isDirty())
            return;
        // Only the redraw request is taken back here; a control's old value is
        // set by its own draw, so a meter can stay dirty while it falls.
        view->CView::setDirty(false);
        invalidRect(view->getViewSize());
    });
}

void CFrame::redrawPending()
{
    if (pendingCount == 0)
        return;
    CRect rects[kMaxPendingRects];
    int count = pendingCount;
    // The list is copied and emptied before drawing, so a view that invalidates something while it
    // draws queues it for the next pass instead of disturbing this loop.
    std::memcpy(static_cast<void*>(rects), pendingRects, sizeof(CRect) * static_cast<size_t>(count));
    pendingCount = 0;
    CRect deviceRects[kMaxPendingRects];
    {
        // Made from the image and not from the frame, so its destructor presents nothing. The
        // inner scope ends it before the flush and the single present of all rectangles.
        CDrawContext context(image, scale);
        for (int i = 0; i < count; ++i) {
            // Between scales a layout edge may cut an image pixel: redraw all
            // the layout pixels that touch the image pixels to be shown.
            deviceRects[i] = toDevice(rects[i]);
            drawRect(&context, toLayout(deviceRects[i]));
        }
    }
    // Cairo has to complete pending drawing before the image's pixels are read outside it.
    cairo_surface_flush(image);
    if (window != nullptr)
        window->present(image, deviceRects, count);
}

void CFrame::draw(CView* view)
{
    redrawRect(view != nullptr ? view->getViewSize() : size);
}

void CFrame::redrawRect(const CRect& rect)
{
    {
        CDrawContext context(image, scale);
        // Draws at once and leaves the pending list alone, so an area also queued there is drawn
        // again on the next idle.
        drawRect(&context, toLayout(toDevice(rect)));
    }
    cairo_surface_flush(image);
    presentImage(rect);
}

void CFrame::invalidRect(const CRect& rect)
{
    CRect area = rect;
    area.bound(size);
    if (area.isEmpty())
        return;
    for (int i = 0; i < pendingCount; ++i) {
        // Works on a copy because bound changes its object. If the overlap equals the new area,
        // that area lies wholly inside a pending one: 10..20 within 0..100 adds nothing.
        CRect common = pendingRects[i];
        if (common.bound(area) == area)
            return;
    }
    if (pendingCount < kMaxPendingRects) {
        pendingRects[pendingCount++] = area;
        return;
    }
    // Too many small areas: one that holds them all.
    for (int i = 1; i < pendingCount; ++i)
        pendingRects[0].unite(pendingRects[i]);
    // When a 33rd rectangle arrives, all are merged into their common bounds. This may redraw more
    // than needed but loses no area.
    pendingRects[0].unite(area);
    pendingCount = 1;
}

long CFrame::getKnobMode() const
{
    return editor != nullptr ? editor->getKnobMode() : static_cast<long>(kCircularMode);
}

void CFrame::beginEdit(long index)
{
    if (editor != nullptr)
        editor->beginEdit(index);
}

void CFrame::endEdit(long index)
{
    if (editor != nullptr)
        editor->endEdit(index);
}

bool CFrame::isWindowOpen() const
{
    return window != nullptr && window->isUsable();
}

unsigned long CFrame::getWindowId() const
{
    return window != nullptr ? window->getWindowId() : 0;
}

int CFrame::getConnectionDescriptor() const
{
    return window != nullptr ? window->getConnectionDescriptor() : -1;
}

CDrawContext* CFrame::createDrawContext()
{
    // The caller owns the new context and must release it before the frame goes away, since its
    // destructor calls back into the frame.
    return new CDrawContext(this);
}

CColor CFrame::getPixel(CCoord x, CCoord y) const
{
    // Direct reads of the pixel memory need cairo's pending drawing finished first.
    cairo_surface_flush(image);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return kBlackCColor;
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    uint32_t pixel;
    // RGB24 stores each pixel as a 32-bit number with red in bits 16 to 23, so 0x00FF8000 reads as
    // 255, 128, 0. The top byte is unused, hence the fixed alpha. Rows are stride bytes apart,
    // which may exceed width times 4.
    std::memcpy(&pixel, data + y * stride + x * 4, sizeof(pixel));
    return CColor{static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                  static_cast<unsigned char>(pixel), 255};
}

bool CFrame::saveImage(const char* pngPath) const
{
    return pngPath != nullptr && cairo_surface_write_to_png(image, pngPath) == CAIRO_STATUS_SUCCESS;
}

void CFrame::presentImage(const CRect& rect)
{
    if (window == nullptr)
        return;
    // Limited to the frame before conversion, so a view reaching past the edge presents only its
    // visible part.
    CRect area = rect;
    area.bound(size);
    CRect device = toDevice(area);
    window->present(image, &device, 1);
}

bool CFrame::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}
