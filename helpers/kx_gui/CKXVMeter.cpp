/*
 * Draws a level as a bar rising from the bottom of the view. barRect turns the value into a
 * rectangle, draw fills it with the current colours, and setEnabled chooses those colours.
 */
#include "CKXVMeter.h"

#include "gui_drawcontext.h"

#include <algorithm>
#include <cstring>

CKXVMeter::CKXVMeter(const CRect& size, long tag, const CColor& color, const CColor& fill, const CColor& disabledColor,
                     const CColor& disabledFill)
    : CControl(size, nullptr, tag, nullptr), color(color), colorFill(fill), colorDisabled(disabledColor),
      colorFillDisabled(disabledFill), colorCurrent(color), colorCurrentFill(fill)
{
}

CKXVMeter::CKXVMeter(const CKXVMeter& other) = default;

CKXVMeter::~CKXVMeter() = default;

CRect CKXVMeter::barRect() const
{
    float shown = std::clamp(value, vmin, vmax);
    CRect bar = size;
    // With bottom 100, height 80 and value 0.25 the top is 100 - 20 = 80; at value 0 top equals
    // bottom and the bar is empty.
    bar.top = static_cast<CCoord>(static_cast<float>(size.bottom) - static_cast<float>(size.height()) * shown);
    return bar;
}

void CKXVMeter::draw(CDrawContext* context)
{
    bounceValue();
    // A rise is taken over at once, a fall in steps: from 1.0 towards 0.2 the old value goes 0.9,
    // 0.8 and so on, and max stops it at the value.
    setOldValue(std::max(value, oldValue - kFallPerDrawing));
    context->setFrameColor(colorCurrent);
    context->setFillColor(colorCurrentFill);
    context->fillRect(barRect());
}

void CKXVMeter::setEnabled(bool newEnabled)
{
    if (enabled == newEnabled)
        return;
    enabled = newEnabled;
    colorCurrent = enabled ? color : colorDisabled;
    colorCurrentFill = enabled ? colorFill : colorFillDisabled;
    setDirty(true);
}

bool CKXVMeter::isTypeOf(const char* name) const
{
    return (name != nullptr && std::strcmp(name, "CKXVMeter") == 0) || CControl::isTypeOf(name);
}

CView* CKXVMeter::newCopy() const
{
    return new CKXVMeter(*this);
}
