// Bitmap buttons: CMovieButton, a push-on/push-off switch drawn from a
// two-picture strip (off above on), and CSplashScreen, a click area that shows
// a picture over another part of the window until the next click.
#pragma once

#include "gui_control.h"

class CMovieButton : public CControl {
public:
    // One picture is the view's height.
    CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 const CPoint& offset = CPoint());
    CMovieButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage, CBitmap* background,
                 const CPoint& offset = CPoint());
    CMovieButton(const CMovieButton& other) = default;

    // The on picture when the value is the maximum.
    void draw(CDrawContext* context) override;
    // A left press toggles: while held, the value is the opposite of the one
    // at the press (1 from 0, else 0) inside the view, edges included, and the
    // one at the press outside it; each change is reported.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    CPoint offset;
    CCoord heightOfOneImage = 0;
    // The value last drawn and the value at the press.
    float buttonState = 0.0f;
    float entryState = 0.0f;
};

class CSplashScreen : public CControl {
public:
    // size is the click area; toDisplay where the picture is shown, taken from
    // the bitmap at offset.
    CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background, const CRect& toDisplay,
                  const CPoint& offset = CPoint());
    CSplashScreen(const CSplashScreen& other) = default;

    void draw(CDrawContext* context) override;
    // A left press shows the picture or, while it is shown, hides it again.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    // While the picture is shown the next press anywhere is the splash's.
    bool hitTest(const CPoint& where, const long& buttons) override;
    void setValue(float value) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    bool isShown() const { return shown; }

protected:
    void show(bool on);

    CRect toDisplay;
    CRect keepSize;
    CPoint offset;
    bool shown = false;
};
