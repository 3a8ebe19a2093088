// The host's side of a toolkit test on X11: its own connection to the private
// server, a mapped top-level window to parent a frame in, and clicks sent to
// the frame's window. For test programs that link libX11.
#pragma once

#include "gui_xvfb.h"
#include "x11_button_event.h"

#include <X11/Xlib.h>
#include <cstdint>

namespace guitest {

class X11ParentWindow {
public:
    X11ParentWindow(const XvfbServer& server, int width, int height)
        : connection(XOpenDisplay(server.displayName().c_str()))
    {
        if (connection == nullptr)
            return;
        parent = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(connection, parent);
        XSync(connection, False);
    }
    ~X11ParentWindow()
    {
        if (connection == nullptr)
            return;
        destroyWindow();
        XCloseDisplay(connection);
    }
    X11ParentWindow(const X11ParentWindow&) = delete;
    X11ParentWindow& operator=(const X11ParentWindow&) = delete;

    bool connected() const { return connection != nullptr; }
    Display* display() const { return connection; }
    // The window as a host hands it to a frame.
    void* systemWindow() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }

    // Gone at once, as when a host closes its window before the plug-in's frame.
    void destroyWindow()
    {
        if (parent == 0)
            return;
        XDestroyWindow(connection, parent);
        XSync(connection, False);
        parent = 0;
    }

    void sendButton(Window target, int type, int x, int y)
    {
        unsigned state = type == ButtonRelease ? Button1Mask : 0;
        XEvent event = x11test::leftButtonEvent(connection, target, type, x, y, state);
        XSendEvent(connection, target, True, x11test::buttonEventMask(type), &event);
        XFlush(connection);
    }
    void click(Window target, int x, int y)
    {
        sendButton(target, ButtonPress, x, y);
        sendButton(target, ButtonRelease, x, y);
    }

private:
    Display* connection;
    Window parent = 0;
};

}  // namespace guitest
