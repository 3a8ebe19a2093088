/*
 * Draws a knob as a filled wedge with an ellipse around it, over a background bitmap if one was
 * given. draw uses only the current colour pair, which setEnabled picks from the normal or the
 * dimmed one. The same enabled flag decides whether onMouseDown hands a press on to CKnob.
 */
#include "CKXVKnob.h"

#include "gui_bitmap.h"
#include "gui_drawcontext.h"

#include <cstring>

CKXVKnob::CKXVKnob(const CRect& size, CControlListener* listener, long tag, const CColor& outline, const CColor& fill,
                   const CColor& disabledOutline, const CColor& disabledFill, CBitmap* background)
    : CKnob(size, listener, tag, background, nullptr, CPoint(0, 0)), colorOutline(outline), colorFill(fill),
      colorOutlineDisabled(disabledOutline), colorFillDisabled(disabledFill), colorCurrentOutline(outline),
      colorCurrentFill(fill)
{
}

CKXVKnob::CKXVKnob(const CKXVKnob& other) = default;

CKXVKnob::~CKXVKnob() = default;

// Value 0 gives 2.356 rad (3π/4, lower left), 0.5 gives 4.712 (3π/2, straight up) and 1 gives
// 7.069 (9π/4, lower right after passing a full turn).
float CKXVKnob::endAngleFor(float value)
{
    // 3π/2 of travel after the start angle and the 0.1 rad sliver, summed in
    // double and stored as float.
    return static_cast<float>(static_cast<double>(value) * 4.71238898038469 + 2.256194591522217 + 0.10000000149011612);
}

void CKXVKnob::draw(CDrawContext* context)
{
    if (pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, offset);
        else
            pBackground->draw(context, size, offset);
    }
    context->setDrawMode(kAntialias);
    context->setFillColor(colorCurrentFill);

    CRect inner = size;
    inner.inset(1, 1);
    CPoint centre(size.left + size.width() / 2, size.top + size.height() / 2);
    // Starting the path at the centre makes the closed shape a pie wedge; without that point it
    // would be a segment cut off by a chord.
    context->beginPath(centre);
    context->addEllipticArc(centre, static_cast<double>(inner.width() / 2), static_cast<double>(inner.height() / 2),
                            kStartAngle, endAngleFor(value));
    context->closePath();
    context->fillPath();

    context->setFrameColor(colorCurrentOutline);
    context->drawEllipse(inner, kDrawStroked);
    setDirty(false);
}

CMouseEventResult CKXVKnob::onMouseDown(CPoint& where, const long& buttons)
{
    // This result ends the gesture at once: the press counts as handled and no drag follows.
    if (!enabled)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CKnob::onMouseDown(where, buttons);
}

void CKXVKnob::setEnabled(bool newEnabled)
{
    if (enabled == newEnabled)
        return;
    enabled = newEnabled;
    colorCurrentOutline = enabled ? colorOutline : colorOutlineDisabled;
    colorCurrentFill = enabled ? colorFill : colorFillDisabled;
    setDirty(true);
}

bool CKXVKnob::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CKXVKnob") == 0) || CKnob::isTypeOf(name);
}

CView* CKXVKnob::newCopy() const
{
    return new CKXVKnob(*this);
}
