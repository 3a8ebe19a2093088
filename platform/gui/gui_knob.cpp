/*
 * Turns pointer and wheel gestures into a control value and shows that value as a handle on a
 * circle or as one picture of a strip. A press opens an edit and records the starting point, value
 * and angle; moves compute the value from that record or from the pointer's angle, and the release
 * closes the edit. Drawing and circular dragging share the same start angle and sweep, so the
 * handle points to where the pointer is. The strip version inherits all the gestures and replaces
 * only the drawing.
 */
#include "gui_knob.h"

#include "gui_bitmap.h"
#include "gui_drawcontext.h"
#include "gui_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;
// With y growing downward, 135 degrees points to the lower left. The 270-degree sweep runs
// clockwise over the top to the lower right, leaving a 90-degree gap at the bottom.
constexpr float kStartAngle = 3.0f * kPi / 4.0f;
constexpr float kRangeAngle = 3.0f * kPi / 2.0f;

bool isNamed(const char* name, const char* expected)
{
    return name != nullptr && std::strcmp(name, expected) == 0;
}

}  // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CControl(size, listener, tag, background), pHandle(handle), offset(offset)
{
    // The knob holds its own reference to the handle bitmap, given back in the destructor.
    if (pHandle != nullptr)
        pHandle->remember();
}

CKnob::CKnob(const CKnob& other)
    : CControl(other), pHandle(other.pHandle), offset(other.offset), colorHandle(other.colorHandle),
      zoomFactor(other.zoomFactor)
{
    // The copy shares the bitmap and needs a reference of its own; otherwise two destructors would
    // give back one reference.
    if (pHandle != nullptr)
        pHandle->remember();
}

CKnob::~CKnob()
{
    if (pHandle != nullptr)
        pHandle->forget();
}

void CKnob::draw(CDrawContext* context)
{
    if (pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, offset);
        else
            pBackground->draw(context, size, offset);
    }
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context)
{
    float range = vmax - vmin;
    // An empty value range would divide by zero, so it shows the start position.
    float position = range != 0.0f ? (value - vmin) / range : 0.0f;
    float angle = kStartAngle + position * kRangeAngle;
    CCoord centreX = size.left + size.width() / 2;
    CCoord centreY = size.top + size.height() / 2;
    // The tip stays 2 units inside the smaller half-extent: a 40 by 40 knob has radius 18. At
    // mid-range the angle is 135 + 135 = 270 degrees, which puts the tip 18 above the centre.
    float radius = static_cast<float>(std::min(size.width(), size.height())) / 2.0f - 2.0f;
    CPoint tip(centreX + static_cast<CCoord>(std::cos(angle) * radius),
               centreY + static_cast<CCoord>(std::sin(angle) * radius));
    if (pHandle != nullptr) {
        // The bitmap is centred on the tip, and its rectangle takes the bitmap's own size.
        CRect at(tip.x - pHandle->getWidth() / 2, tip.y - pHandle->getHeight() / 2, 0, 0);
        at.right = at.left + pHandle->getWidth();
        at.bottom = at.top + pHandle->getHeight();
        pHandle->drawTransparent(context, at);
        return;
    }
    // The context may go on to draw other views, so its frame colour is put back afterwards.
    CColor oldColor = context->getFrameColor();
    context->setFrameColor(colorHandle);
    context->moveTo(CPoint(centreX, centreY));
    context->lineTo(tip);
    context->setFrameColor(oldColor);
}

long CKnob::dragModeFor(const long& buttons) const
{
    // Alt overrides the frame's mode; a knob without a frame falls back to linear dragging.
    if (buttons & kAlt)
        return kCircularMode;
    return pParentFrame != nullptr ? pParentFrame->getKnobMode() : static_cast<long>(kLinearMode);
}

float CKnob::angleOf(const CPoint& where) const
{
    float dx = static_cast<float>(where.x - (size.left + size.width() / 2));
    float dy = static_cast<float>(where.y - (size.top + size.height() / 2));
    float angle = std::atan2(dy, dx);
    // Measured from the start position, clockwise, 0..2π.
    float fromStart = angle - kStartAngle;
    // atan2 gives -180 to 180 degrees, so the difference can be negative. Straight up is -90 - 135
    // = -225, which becomes 135, half of the sweep. A pointer exactly on the centre counts as
    // pointing right, at 225.
    while (fromStart < 0.0f)
        fromStart += 2.0f * kPi;
    return fromStart;
}

float CKnob::valueFromAngle(const CPoint& where) const
{
    float fromStart = angleOf(where);
    float position;
    if (fromStart <= kRangeAngle)
        position = fromStart / kRangeAngle;
    else  // in the gap at the bottom: the nearer end
        position = fromStart < kRangeAngle + (2.0f * kPi - kRangeAngle) / 2.0f ? 1.0f : 0.0f;
    return vmin + position * (vmax - vmin);
}

void CKnob::startDrag(const CPoint& where, const long& buttons)
{
    // Sets the reference for the whole drag. The mode is stored too, so a change of the frame's
    // knob mode takes effect only at the next start.
    firstPoint = where;
    entryValue = value;
    entryAngle = angleOf(where);
    dragButtons = buttons;
    dragMode = dragModeFor(buttons);
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Checked before beginEdit, because this result asks for no release event and an edit opened
    // here would stay open.
    if (checkDefaultValue(buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    startDrag(where, buttons);
    // Circular mode moves the value to the pointer at the press itself; the other modes wait for a
    // movement.
    if (dragMode == kCircularMode) {
        float previous = value;
        value = valueFromAngle(where);
        bounceValue();
        reportChangeFrom(previous);
    }
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    // A change of Shift or Alt starts the drag afresh from here, so the value
    // does not jump when the step size or the mode changes.
    if ((buttons & (kShift | kAlt)) != (dragButtons & (kShift | kAlt)))
        startDrag(where, buttons);
    float previous = value;
    float range = vmax - vmin;
    // Shift divides the step by zoomFactor in the relative and linear modes. Circular mode ignores
    // it, since there the value follows the pointer directly.
    float fine = (buttons & kShift) ? zoomFactor : 1.0f;
    switch (dragMode) {
    case kCircularMode:
        value = valueFromAngle(where);
        break;
    case kRelativCircularMode:
        // Turning through the full 270 degrees covers the whole range, so a turn of 27 degrees
        // changes the value by a tenth of it.
        value = entryValue + (angleOf(where) - entryAngle) / kRangeAngle * range / fine;
        break;
    default:
        // Upward movement raises the value, as y grows downward, and kLinearDragRange units cover
        // the full range. Counting from the start of the drag rather than the last move keeps
        // rounding errors from adding up.
        value = entryValue + static_cast<float>(firstPoint.y - where.y) * range / kLinearDragRange / fine;
        break;
    }
    // The linear and relative formulas can go past either end, so the value is bounded before the
    // change is reported.
    bounceValue();
    reportChangeFrom(previous);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& /*where*/, const long& /*buttons*/)
{
    // Closes the edit opened by the press.
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint& /*where*/, const float& distance, const long& buttons)
{
    if (!bMouseEnabled)
        return false;
    float step = (buttons & kShift) ? wheelInc / zoomFactor : wheelInc;
    float previous = value;
    // A wheel event has no release, so each one forms a complete edit of its own.
    beginEdit();
    // The step is added to the value as it is, not scaled by the range, unlike dragging.
    value += distance * step;
    bounceValue();
    reportChangeFrom(previous);
    endEdit();
    return true;
}

bool CKnob::isTypeOf(const char* name) const
{
    return isNamed(name, "CKnob") || CControl::isTypeOf(name);
}

CView* CKnob::newCopy() const
{
    return new CKnob(*this);
}

// No handle bitmap is passed on, as the pictures show the position themselves. A count below 1
// becomes 1, so the last index, subPixmaps - 1, is never negative.
CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
                     CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(heightOfOneImage)
{
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), heightOfOneImage(size.height())
{
    // The count follows from the bitmap: 640 high with pictures of 64 gives 10, and an incomplete
    // last picture is ignored. The height test prevents a division by zero.
    if (background != nullptr && heightOfOneImage > 0)
        subPixmaps = std::max(1L, static_cast<long>(background->getHeight() / heightOfOneImage));
}

long CAnimKnob::getPictureIndex() const
{
    float range = vmax - vmin;
    float position = range != 0.0f ? (value - vmin) / range : 0.0f;
    // Written as a negation so that NaN also yields the first picture; it must not reach the
    // integer conversion below.
    if (!(position > 0.0f))
        return 0;
    if (position >= 1.0f)
        return subPixmaps - 1;
    // Rounds to the nearest picture: with 10 pictures, position 0.5 gives 4.5 + 0.5 and so index
    // 5, while 0.04 gives 0.86 and so index 0.
    return static_cast<long>(position * static_cast<float>(subPixmaps - 1) + 0.5f);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (pBackground != nullptr) {
        // The pictures are stacked vertically, so index 5 with a height of 64 starts 320 below the
        // offset.
        CPoint source(offset.x, offset.y + getPictureIndex() * heightOfOneImage);
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, source);
        else
            pBackground->draw(context, size, source);
    }
    setDirty(false);
}

bool CAnimKnob::isTypeOf(const char* name) const
{
    return isNamed(name, "CAnimKnob") || CKnob::isTypeOf(name);
}

CView* CAnimKnob::newCopy() const
{
    // Needed besides the base version, which would produce a plain CKnob without the strip's data.
    return new CAnimKnob(*this);
}
