// A synthetic left-button press or release as a host or a user sends it to a
// window. Only fills in the event, calling nothing in libX11, so that tests
// which load libX11 at run time share it with those that link it.
#pragma once

#include <X11/Xlib.h>

namespace x11test {

inline XEvent leftButtonEvent(Display* display, Window window, int type, int x, int y, unsigned state)
{
    XEvent event = {};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.state = state;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    return event;
}

// The event mask a window selects to receive a button event of this type.
inline long buttonEventMask(int type)
{
    return type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
}

}  // namespace x11test
