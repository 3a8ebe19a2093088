// A frame that finds its controls by tag and can outline one of them, the
// pupil control, with a 1-pixel rectangle on the control's bounds, drawn on
// top of everything in every redraw. The editor outlines the control that is
// waiting for a MIDI controller. Knobs in this frame always drag linearly.
#pragma once

#include "gui_control.h"
#include "gui_frame.h"

#include <map>

class CHighlightFrame : public CFrame {
public:
    CHighlightFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, double scale = 1.0);
    ~CHighlightFrame() override;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Adds the view without entering it in the tag map.
    bool addView(CView* view) override;
    // Forgets the control's tag entry and the marking too, so no stale
    // pointer is left behind.
    bool removeView(CView* view, bool withForget = true) override;
    long getKnobMode() const override;

    // Adds the control and enters it under its tag (a later control with the
    // same tag takes the entry); null is ignored.
    virtual bool addView(CControl* control);
    virtual void setPupilControl(CControl* control) { pupilControl = control; }
    virtual CControl* getPupilControl() { return pupilControl; }
    virtual void setHighlightColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
    // On: outlines the control of tag (none if the tag has no control); off:
    // clears the outline whatever the tag. Old and new control are redrawn.
    virtual void setHighlightControl(long tag, bool on);
    // The control entered under tag, or null.
    virtual CControl* getControlFromID(long tag);

    CColor getHighlightColor() const { return highlightColor; }

protected:
    CControl* pupilControl = nullptr;
    CColor highlightColor = {255, 255, 255, 255};
    std::map<long, CControl*> controlsByTag;
};
