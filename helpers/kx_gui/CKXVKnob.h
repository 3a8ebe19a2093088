// A knob drawn with vector graphics: a filled pie wedge inside an outlined
// ellipse, no bitmap needed. The wedge starts 0.1 rad short of 3π/4 (lower
// left) and sweeps 3π/2 over the range plus those 0.1 rad, so even value 0
// shows a thin sliver. A disabled knob draws with its dimmed colours and
// swallows mouse presses; the wheel still turns it, as the stock knob's wheel
// handling looks only at whether the view takes the mouse.
#pragma once

#include "gui_knob.h"

class CKXVKnob : public CKnob {
public:
    CKXVKnob(const CRect& size, CControlListener* listener, long tag, const CColor& outline, const CColor& fill,
             const CColor& disabledOutline, const CColor& disabledFill, CBitmap* background);
    CKXVKnob(const CKXVKnob& other);
    ~CKXVKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    virtual void setEnabled(bool enabled);

    bool getEnabled() const { return enabled; }
    CColor getCurrentOutlineColor() const { return colorCurrentOutline; }
    CColor getCurrentFillColor() const { return colorCurrentFill; }

    // The wedge's angles in radians, clockwise on screen from pointing right.
    static constexpr float kStartAngle = 2.2561946f;
    static float endAngleFor(float value);

protected:
    CColor colorOutline;
    CColor colorFill;
    CColor colorOutlineDisabled;
    CColor colorFillDisabled;
    CColor colorCurrentOutline;
    CColor colorCurrentFill;
    bool enabled = true;
};
