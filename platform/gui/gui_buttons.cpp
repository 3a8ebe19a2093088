/*
 * Two controls that turn a left press into a value change, report it to the listener and draw a
 * bitmap according to that value. The movie button runs a gesture: the press records the starting
 * value and opens an edit, moves recompute the value from that start, and the release closes the
 * edit. The splash screen does everything in the press, and swaps its own view rectangle between
 * the click area and the picture's area.
 */
#include "gui_buttons.h"

#include "gui_bitmap.h"
#include "gui_drawcontext.h"
#include "gui_frame.h"

#include <cstring>

namespace {

bool isNamed(const char* name, const char* expected)
{
    // A null name matches nothing and never reaches strcmp.
    return name != nullptr && std::strcmp(name, expected) == 0;
}

bool insideWithEdges(const CRect& rect, const CPoint& p)
{
    // Right and bottom count as inside: in a view from 0 to 20, x = 20 still hits.
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

}  // namespace

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieButton(size, listener, tag, size.height(), background, offset)
{
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                           CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), heightOfOneImage(heightOfOneImage)
{
}

void CMovieButton::draw(CDrawContext* context)
{
    // Limiting comes first because the picture is chosen by equality: with a maximum of 1, a value
    // of 1.5 becomes 1 and shows the on picture, while 0.99 shows off.
    bounceValue();
    CPoint source(offset.x, offset.y + (value == vmax ? heightOfOneImage : 0));
    if (pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, size, source);
        else
            pBackground->draw(context, size, source);
    }
    buttonState = value;
    setDirty(false);
}

CMouseEventResult CMovieButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    entryState = value;
    beginEdit();
    // The press is handled as a first move, so the value flips at once, without waiting for the
    // mouse to move.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    float previous = value;
    if (insideWithEdges(size, where))
        value = entryState == 0.0f ? vmax : vmin;
    else
        value = entryState;
    // Moves that stay on one side of the edge report nothing; from 0, pressing, dragging out and
    // back in reports 1, 0, 1.
    if (value != previous) {
        if (listener != nullptr)
            listener->valueChanged(this);
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(CPoint& /*where*/, const long& /*buttons*/)
{
    endEdit();
    return kMouseEventHandled;
}

bool CMovieButton::isTypeOf(const char* name) const
{
    return isNamed(name, "CMovieButton") || CControl::isTypeOf(name);
}

CView* CMovieButton::newCopy() const
{
    return new CMovieButton(*this);
}

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), keepSize(size), offset(offset)
{
}

void CSplashScreen::draw(CDrawContext* context)
{
    if (shown && pBackground != nullptr) {
        if (bTransparencyEnabled)
            pBackground->drawTransparent(context, toDisplay, offset);
        else
            pBackground->draw(context, toDisplay, offset);
    }
    setDirty(false);
}

void CSplashScreen::show(bool on)
{
    if (on == shown)
        return;
    shown = on;
    // While shown the view is the picture, so the frame redraws and hides
    // exactly the picture's area.
    if (on) {
        size = toDisplay;
        mouseableArea = toDisplay;
        setDirty(true);
    } else {
        // Must come before size is restored, while the view still covers the picture that has to
        // be erased.
        invalid();
        size = keepSize;
        mouseableArea = keepSize;
    }
}

void CSplashScreen::setValue(float newValue)
{
    CControl::setValue(newValue);
    // Visibility follows the value, so setting it from outside also shows or hides the picture;
    // anything but the maximum hides it.
    show(value == vmax);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint& /*where*/, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // setValue has already switched the picture when the listener hears of it.
    setValue(shown ? vmin : vmax);
    if (listener != nullptr)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CSplashScreen::hitTest(const CPoint& where, const long& buttons)
{
    return shown || CControl::hitTest(where, buttons);
}

bool CSplashScreen::isTypeOf(const char* name) const
{
    return isNamed(name, "CSplashScreen") || CControl::isTypeOf(name);
}

CView* CSplashScreen::newCopy() const
{
    return new CSplashScreen(*this);
}
