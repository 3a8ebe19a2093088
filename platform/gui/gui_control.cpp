/*
 * Holds a control's value, tells the listener about user changes and passes edit brackets to the
 * frame under the control's tag. Setting a value only filters out NaN; limiting it to the range
 * waits for bounceValue, which drawing and editing code calls. A draw that ends with
 * setDirty(false) records the value it showed, and a later difference makes the control dirty
 * again.
 */
#include "gui_control.h"

#include "gui_frame.h"

#include <cmath>
#include <cstring>

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    if (background != nullptr)
        setBackground(background);
}

// The editing flag is not copied, so a copy made during a gesture starts outside any edit bracket.
CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), value(other.value), oldValue(other.oldValue),
      defaultValue(other.defaultValue), vmin(other.vmin), vmax(other.vmax), wheelInc(other.wheelInc)
{
}

void CControl::setValue(float newValue)
{
    value = std::isnan(newValue) ? vmin : newValue;
}

void CControl::bounceValue()
{
    // NaN needs its own test because both range comparisons are false for it.
    if (std::isnan(value) || value < vmin)
        value = vmin;
    else if (value > vmax)
        value = vmax;
}

void CControl::beginEdit()
{
    editing = true;
    if (pParentFrame != nullptr)
        pParentFrame->beginEdit(tag);
}

void CControl::endEdit()
{
    editing = false;
    if (pParentFrame != nullptr)
        pParentFrame->endEdit(tag);
}

bool CControl::checkDefaultValue(const long& buttons)
{
    // The flags must match exactly, so one further modifier makes this an ordinary press.
    if (buttons != (kLButton | kControl))
        return false;
    beginEdit();
    float previous = value;
    value = defaultValue;
    bounceValue();
    reportChangeFrom(previous);
    endEdit();
    return true;
}

void CControl::reportChangeFrom(float previous)
{
    if (value != previous && listener != nullptr)
        listener->valueChanged(this);
}

void CControl::setDirty(const bool dirty)
{
    CView::setDirty(dirty);
    if (!dirty)
        oldValue = value;
}

bool CControl::isDirty() const
{
    return value != oldValue || CView::isDirty();
}

bool CControl::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}
