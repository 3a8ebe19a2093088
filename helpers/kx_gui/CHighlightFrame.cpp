/*
 * Adds a lookup from tag to control to the frame, and an outline around one chosen control. The
 * CControl overload of addView fills the lookup, removeView takes entries out, and
 * setHighlightControl uses it to find the control that drawRect then outlines. The map and
 * pupilControl are plain pointers into the view tree, so both must be cleared when a view leaves.
 */
#include "CHighlightFrame.h"

#include "gui_drawcontext.h"

CHighlightFrame::CHighlightFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, double scale)
    : CFrame(size, systemWindow, editor, scale)
{
}

CHighlightFrame::~CHighlightFrame()
{
    pupilControl = nullptr;
    controlsByTag.clear();
}

void CHighlightFrame::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CFrame::drawRect(context, updateRect);
    if (pupilControl == nullptr || context == nullptr)
        return;
    CRect bounds = pupilControl->getViewSize();
    CColor oldColor = context->getFrameColor();
    CCoord oldWidth = context->getLineWidth();
    CRect oldClip = context->getClipRect();
    // Limits the outline to the area being redrawn; clip, line width and colour are put back
    // afterwards for whoever draws next with this context.
    context->setClipRect(updateRect);
    context->setLineWidth(1);
    context->setFrameColor(highlightColor);
    context->drawRect(bounds, kDrawStroked);
    context->setLineWidth(oldWidth);
    context->setFrameColor(oldColor);
    context->setClipRect(oldClip);
}

bool CHighlightFrame::addView(CView* view)
{
    return CViewContainer::addView(view);
}

bool CHighlightFrame::addView(CControl* control)
{
    if (control == nullptr)
        return false;
    // A control that another container holds is not this frame's to find.
    if (!CViewContainer::addView(control))
        return false;
    controlsByTag[control->getTag()] = control;
    return true;
}

bool CHighlightFrame::removeView(CView* view, bool withForget)
{
    // Both pointers are dropped before the base call, which may release the view. The map is
    // searched by pointer, not by tag, because the entry under the view's tag may belong to a
    // later control.
    if (view == pupilControl)
        pupilControl = nullptr;
    for (auto it = controlsByTag.begin(); it != controlsByTag.end();) {
        if (it->second == view)
            it = controlsByTag.erase(it);
        else
            ++it;
    }
    return CFrame::removeView(view, withForget);
}

long CHighlightFrame::getKnobMode() const
{
    return kLinearMode;
}

void CHighlightFrame::setHighlightColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    highlightColor = CColor{red, green, blue, alpha};
    setDirty(true);
}

void CHighlightFrame::setHighlightControl(long tag, bool on)
{
    CControl* old = pupilControl;
    // The old control must repaint to lose its outline, even when no new one is marked.
    if (old != nullptr)
        old->setDirty(true);
    CControl* marked = nullptr;
    if (on) {
        marked = getControlFromID(tag);
        if (marked != nullptr)
            marked->setDirty(true);
    }
    setPupilControl(marked);
}

CControl* CHighlightFrame::getControlFromID(long tag)
{
    auto found = controlsByTag.find(tag);
    return found != controlsByTag.end() ? found->second : nullptr;
}
