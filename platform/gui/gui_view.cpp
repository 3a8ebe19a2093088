/*
 * Implements the view tree: plain views with default behaviour, and containers that pass drawing
 * and mouse input on to their children. Drawing runs from the first child to the last under a
 * narrowing clip, while presses and wheel steps search from the last child back, so what is
 * painted on top is also hit first. A handled press makes the container remember that child, and
 * later moves and the release go straight to it without another hit test. Attaching hands the
 * frame pointer down the tree, and invalidation needs that pointer to reach the frame.
 */
#include "gui_view.h"

#include "gui_bitmap.h"
#include "gui_control.h"
#include "gui_drawcontext.h"
#include "gui_frame.h"

#include <algorithm>
#include <cstring>

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// The copy takes its own reference to the shared bitmap, since both destructors will forget it.
// The parent and frame pointers keep their null defaults, so the copy can be added to a container
// at once.
CView::CView(const CView& other)
    : CBaseObject(), size(other.size), mouseableArea(other.mouseableArea), pBackground(other.pBackground),
      bDirty(other.bDirty), bMouseEnabled(other.bMouseEnabled), bTransparencyEnabled(other.bTransparencyEnabled),
      bVisible(other.bVisible)
{
    if (pBackground != nullptr)
        pBackground->remember();
}

CView::~CView()
{
    if (pBackground != nullptr)
        pBackground->forget();
}

void CView::draw(CDrawContext* context)
{
    if (pBackground != nullptr)
        pBackground->draw(context, size);
    setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    draw(context);
}

// The base handlers report "not implemented", which a container does not treat as a handled press,
// so a view that overrides none of them never captures the mouse.
CMouseEventResult CView::onMouseDown(CPoint& /*where*/, const long& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint& /*where*/, const long& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint& /*where*/, const long& /*buttons*/)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint& /*where*/, const float& /*distance*/, const long& /*buttons*/)
{
    return false;
}

bool CView::hitTest(const CPoint& where, const long& /*buttons*/)
{
    return mouseableArea.pointInside(where);
}

// Without a frame this does nothing, so views can be changed freely before they are attached.
void CView::invalid()
{
    if (pParentFrame != nullptr)
        pParentFrame->invalidRect(size);
}

void CView::setViewSize(const CRect& rect, bool invalidate)
{
    // Both rectangles are invalidated: the old one so that what lay beneath is repainted, the new
    // one so that the view appears there.
    if (invalidate)
        invalid();
    size = rect;
    if (invalidate)
        invalid();
}

void CView::setVisible(bool visible)
{
    if (bVisible == visible)
        return;
    bVisible = visible;
    invalid();
}

void CView::setBackground(CBitmap* background)
{
    // The new reference is taken before the old one is dropped. Setting the same bitmap again
    // could otherwise release its last reference and leave a dangling pointer.
    if (background != nullptr)
        background->remember();
    if (pBackground != nullptr)
        pBackground->forget();
    pBackground = background;
    setDirty(true);
}

// The frame is copied from the parent, so it stays null while the parent is itself outside a
// frame. CViewContainer::attached repeats the call for its children once that changes.
bool CView::attached(CView* parent)
{
    pParentView = parent;
    pParentFrame = parent != nullptr ? parent->getFrame() : nullptr;
    return true;
}

bool CView::removed(CView* /*parent*/)
{
    pParentView = nullptr;
    pParentFrame = nullptr;
    return true;
}

bool CView::isTypeOf(const char* name) const
{
    return name != nullptr && std::strcmp(name, "CView") == 0;
}

CView* CView::newCopy() const
{
    return new CView(*this);
}

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

bool CViewContainer::addView(CView* view)
{
    // A refused view is not taken over: on false the caller still holds its reference.
    if (view == nullptr || view->isAttached() || view == this)
        return false;
    views.push_back(view);
    view->attached(this);
    view->setDirty(true);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end())
        return false;
    views.erase(found);
    // A removed view must not stay the target of the running press, or the next move would go to a
    // view that may be deleted.
    if (mouseDownView == view)
        mouseDownView = nullptr;
    // The order matters: invalid() needs the frame pointer that removed() clears, and forget()
    // comes last because it may delete the view.
    view->invalid();
    view->removed(this);
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    mouseDownView = nullptr;
    // Views go in reverse order of addition, the topmost first.
    while (!views.empty()) {
        CView* view = views.back();
        // The view leaves the list before it is told or released, so the list never holds a
        // pointer to a view already let go.
        views.pop_back();
        view->removed(this);
        if (withForget)
            view->forget();
    }
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CViewContainer::getView(long index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return views[static_cast<size_t>(index)];
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect area = updateRect;
    area.bound(size);
    if (area.isEmpty())
        return;
    CRect oldClip = context->getClipRect();
    CRect clip = area;
    // Intersecting with the clip already set keeps a nested container from painting outside the
    // area its parent is drawing.
    clip.bound(oldClip);
    context->setClipRect(clip);
    drawBackgroundRect(context, area);
    for (CView* view : views) {
        if (view->isVisible() && view->getViewSize().rectOverlap(area))
            view->drawRect(context, area);
    }
    context->setClipRect(oldClip);
    bDirty = false;
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (pBackground != nullptr && pBackground->isLoaded()) {
        // The offset is the position inside the container, so a partial redraw shows the matching
        // part of the bitmap. With size.left 10 and rect.left 30, drawing starts 20 pixels into
        // it.
        pBackground->draw(context, rect, CPoint(rect.left - size.left, rect.top - size.top));
        return;
    }
    CColor oldFill = context->getFillColor();
    context->setFillColor(backgroundColor);
    context->fillRect(rect);
    context->setFillColor(oldFill);
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    backgroundColor = color;
    setDirty(true);
}

CView* CViewContainer::viewAt(const CPoint& where, const long& buttons) const
{
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView* view = *it;
        if (view->isVisible() && view->getMouseEnabled() && view->hitTest(where, buttons))
            return view;
    }
    return nullptr;
}

CMouseEventResult CViewContainer::pressView(CView* view, CPoint& where, const long& buttons)
{
    // A modified press is offered to the control's listener first, which may
    // take it (the editor starts MIDI learn on command-shift).
    CControl* control = dynamic_cast<CControl*>(view);
    if (control != nullptr && (buttons & kModifierMask) != 0 && control->getListener() != nullptr) {
        if (control->getListener()->controlModifierClicked(control, buttons) != 0)
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return view->onMouseDown(where, buttons);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const long& buttons)
{
    CView* view = viewAt(where, buttons);
    if (view == nullptr)
        return kMouseEventNotHandled;
    CMouseEventResult result = pressView(view, where, buttons);
    // Only a plain "handled" captures the mouse. The result that declines moves and release leaves
    // no target, so those events are then answered as not handled.
    if (result == kMouseEventHandled)
        mouseDownView = view;
    return result;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const long& buttons)
{
    CView* view = mouseDownView;
    if (view == nullptr)
        return kMouseEventNotHandled;
    // The press is over before the view hears of it, so whatever its handler does already finds
    // the container without a capture.
    mouseDownView = nullptr;
    return view->onMouseUp(where, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const long& buttons)
{
    if (mouseDownView == nullptr)
        return kMouseEventNotHandled;
    CMouseEventResult result = mouseDownView->onMouseMoved(where, buttons);
    // A view that stops handling moves loses the capture, and with it the release of this press.
    if (result == kMouseEventNotHandled || result == kMouseEventNotImplemented)
        mouseDownView = nullptr;
    return result;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const long& buttons)
{
    // Unlike a press, which goes to one view only, a wheel step is tried on the views further down
    // until one of them uses it.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView* view = *it;
        if (view->isVisible() && view->hitTest(where, buttons) && view->onWheel(where, distance, buttons))
            return true;
    }
    return false;
}

bool CViewContainer::isDirty() const
{
    if (bDirty)
        return true;
    // Hidden children are skipped: they are not drawn, so their flags would not be cleared and
    // would ask for a redraw forever.
    for (const CView* view : views) {
        if (view->isVisible() && view->isDirty())
            return true;
    }
    return false;
}

bool CViewContainer::attached(CView* parent)
{
    // The container's own frame pointer has to be set first, because each child reads it through
    // getFrame().
    CView::attached(parent);
    for (CView* view : views)
        view->attached(this);
    return true;
}

bool CViewContainer::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}
