// A vertical bar meter: fills its rectangle from the bottom in proportion to
// its value (clamped to 0..1). Its old value falls by at most 0.1 per drawing,
// so after a drop the frame keeps redrawing it on the following idle passes
// until the old value has caught up; the bar itself always shows the value.
#pragma once

#include "gui_control.h"

class CKXVMeter : public CControl {
public:
    CKXVMeter(const CRect& size, long tag, const CColor& color, const CColor& fill, const CColor& disabledColor,
              const CColor& disabledFill);
    CKXVMeter(const CKXVMeter& other);
    ~CKXVMeter() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    virtual void setEnabled(bool enabled);

    bool getEnabled() const { return enabled; }
    // The bar for the current value (unclamped values are clamped first).
    CRect barRect() const;

    static constexpr float kFallPerDrawing = 0.1f;

protected:
    CColor color;
    CColor colorFill;
    CColor colorDisabled;
    CColor colorFillDisabled;
    CColor colorCurrent;
    CColor colorCurrentFill;
    bool enabled = true;
};
