#include "gui_frame.h"

#include "gui_drawcontext.h"
#include "gui_editor.h"
#include "gui_x11window.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>

CFrame::CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor)
    : CViewContainer(size), systemWindow(systemWindow), editor(editor)
{
    pParentFrame = this;
    int width = static_cast<int>(size.right > 0 ? size.right : 1);
    int height = static_cast<int>(size.bottom > 0 ? size.bottom : 1);
    image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    window.reset(GuiX11Window::create(systemWindow, size.right, size.bottom));
    invalidRect(size);
}

CFrame::~CFrame()
{
    removeAll(true);
    window.reset();
    cairo_surface_destroy(image);
}

void CFrame::idle()
{
    handleWindowEvents();
    collectDirtyViews();
    redrawPending();
}

void CFrame::handleWindowEvents()
{
    constexpr int kBatch = 64;
    GuiWindowEvent events[kBatch];
    int count = kBatch;
    while (count == kBatch && window != nullptr) {
        count = window->pollEvents(events, kBatch);
        for (int i = 0; i < count; ++i)
            dispatchWindowEvent(events[i]);
    }
}

void CFrame::dispatchWindowEvent(GuiWindowEvent& event)
{
    switch (event.kind) {
    case GuiWindowEvent::kExpose: invalidRect(event.area); break;
    case GuiWindowEvent::kMouseDown: onMouseDown(event.where, event.buttons); break;
    case GuiWindowEvent::kMouseUp: onMouseUp(event.where, event.buttons); break;
    case GuiWindowEvent::kMouseMoved: onMouseMoved(event.where, event.buttons); break;
    case GuiWindowEvent::kWheel: onWheel(event.where, event.distance, event.buttons); break;
    case GuiWindowEvent::kNone: break;
    }
}

void CFrame::collectDirtyViews()
{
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
    std::memcpy(static_cast<void*>(rects), pendingRects, sizeof(CRect) * static_cast<size_t>(count));
    pendingCount = 0;
    {
        CDrawContext context(image);
        for (int i = 0; i < count; ++i)
            drawRect(&context, rects[i]);
    }
    cairo_surface_flush(image);
    if (window != nullptr)
        window->present(image, rects, count);
}

void CFrame::draw(CView* view)
{
    redrawRect(view != nullptr ? view->getViewSize() : size);
}

void CFrame::redrawRect(const CRect& rect)
{
    {
        CDrawContext context(image);
        drawRect(&context, rect);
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

CDrawContext* CFrame::createDrawContext()
{
    return new CDrawContext(this);
}

CColor CFrame::getPixel(CCoord x, CCoord y) const
{
    cairo_surface_flush(image);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return kBlackCColor;
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    uint32_t pixel;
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
    CRect area = rect;
    area.bound(size);
    window->present(image, &area, 1);
}

bool CFrame::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}
