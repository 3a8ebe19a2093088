// Views and containers of the editor. Every view knows its rectangle in frame
// coordinates (nested containers use frame coordinates too), its frame, a
// dirty flag that asks the frame to redraw it on its next idle pass, and an
// optional background bitmap, of which it holds one reference.
//
// A container owns the views added to it: it releases them (forget) when it
// is destroyed or when they are removed. It draws its background and then its
// views in the order they were added; mouse presses go to the last added view
// under the pointer, which keeps the moves and the release of that press.
#pragma once

#include "gui_baseobject.h"
#include "gui_types.h"

#include <vector>

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    // Copies the look and state, not the place in a container.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // Draws the part of the view inside updateRect; the context is clipped to it.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const long& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const long& buttons);
    // Positive distance is the wheel turned away from the user. True when used.
    virtual bool onWheel(const CPoint& where, const float& distance, const long& buttons);
    // Whether a press at where belongs to this view (its mouseable area).
    virtual bool hitTest(const CPoint& where, const long& buttons);

    virtual void setDirty(const bool dirty = true) { bDirty = dirty; }
    virtual bool isDirty() const { return bDirty; }
    // Asks the frame to redraw the view's rectangle on its next idle pass.
    virtual void invalid();

    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getViewSize() const { return size; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    const CRect& getMouseableArea() const { return mouseableArea; }

    virtual void setMouseEnabled(const bool enabled = true) { bMouseEnabled = enabled; }
    bool getMouseEnabled() const { return bMouseEnabled; }
    virtual void setTransparency(bool enabled) { bTransparencyEnabled = enabled; }
    bool getTransparency() const { return bTransparencyEnabled; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return bVisible; }

    // Takes a reference to the bitmap and drops the one to the previous bitmap.
    virtual void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return pBackground; }

    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return pParentView != nullptr; }
    CFrame* getFrame() const { return pParentFrame; }
    CView* getParentView() const { return pParentView; }

    virtual bool isTypeOf(const char* name) const;
    virtual CView* newCopy() const;
    virtual bool isContainer() const { return false; }

protected:
    CRect size;
    CRect mouseableArea;
    CFrame* pParentFrame = nullptr;
    CView* pParentView = nullptr;
    CBitmap* pBackground = nullptr;
    bool bDirty = false;
    bool bMouseEnabled = true;
    bool bTransparencyEnabled = false;
    bool bVisible = true;
};

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;
    CViewContainer(const CViewContainer&) = delete;

    // The container takes over the caller's reference. False for null or for a
    // view that already has a parent.
    virtual bool addView(CView* view);
    // Releases the view when withForget is set (it is deleted unless someone
    // else holds a reference).
    virtual bool removeView(CView* view, bool withForget = true);
    virtual void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    long getNbViews() const { return static_cast<long>(views.size()); }
    CView* getView(long index) const;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Background bitmap from its top-left corner, or the background colour.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& rect);
    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return backgroundColor; }

    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;

    bool isDirty() const override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return nullptr; }
    bool isContainer() const override { return true; }

    // Calls visit(view) for every visible view inside, depth first, in order.
    template <class Visit>
    void forEachVisibleView(Visit&& visit) const
    {
        for (CView* view : views) {
            if (!view->isVisible())
                continue;
            if (view->isContainer())
                static_cast<const CViewContainer*>(view)->forEachVisibleView(visit);
            else
                visit(view);
        }
    }

protected:
    // The topmost visible, mouse-enabled view that takes a press at where.
    CView* viewAt(const CPoint& where, const long& buttons) const;
    CMouseEventResult pressView(CView* view, CPoint& where, const long& buttons);

    std::vector<CView*> views;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
};
