// Knobs: CKnob, a control turned by dragging, drawn as a background bitmap
// with a handle (a handle bitmap or a line from the centre), and CAnimKnob,
// which draws one picture of a vertical film strip per value.
//
// Dragging follows the frame's knob mode: linear (vertical movement, 200
// pixels for the whole range), or circular (the value follows the pointer's
// angle about the centre; relative circular adds the change of angle). Alt
// held during a drag makes it circular, Shift makes the steps ten times finer.
// A left press with only the command flag sets the default value. The wheel
// moves the value by the wheel increment per step (a tenth of it with Shift)
// while the view takes the mouse at all.
//
// Angles: value 0 lies at 3π/4 (lower left), value 1 at 3π/4 + 3π/2 (lower
// right), clockwise on screen.
#pragma once

#include "gui_control.h"

class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint());
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    void setHandleColor(const CColor& color) { colorHandle = color; }
    void setZoomFactor(float factor) { zoomFactor = factor > 0.0f ? factor : 1.0f; }
    float getZoomFactor() const { return zoomFactor; }

    // Pixels of vertical drag for the whole range in linear mode.
    static constexpr float kLinearDragRange = 200.0f;

protected:
    void drawHandle(CDrawContext* context);
    long dragModeFor(const long& buttons) const;
    void startDrag(const CPoint& where, const long& buttons);
    float valueFromAngle(const CPoint& where) const;
    float angleOf(const CPoint& where) const;

    CBitmap* pHandle = nullptr;
    CPoint offset;
    CColor colorHandle = kWhiteCColor;
    float zoomFactor = 10.0f;

    // The drag under way: where and with which keys it started or last changed.
    CPoint firstPoint;
    float entryValue = 0.0f;
    float entryAngle = 0.0f;
    long dragButtons = 0;
    long dragMode = kLinearMode;
};

class CAnimKnob : public CKnob {
public:
    // subPixmaps pictures of heightOfOneImage pixels, stacked vertically.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint());
    // One picture of the view's height per step, as many as the bitmap holds.
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
              const CPoint& offset = CPoint());
    CAnimKnob(const CAnimKnob& other) = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // The picture shown for the current value, rounded to the nearest.
    long getPictureIndex() const;

protected:
    long subPixmaps = 1;
    CCoord heightOfOneImage = 0;
};
