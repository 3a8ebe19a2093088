/*
 * Runs a top-level X11 window over a display connection of its own, which the object opens and
 * closes together with the window. Each change is flushed at once, because requests would
 * otherwise wait in Xlib's buffer. Nothing here runs an event loop: the owner has to poll
 * closeRequested to learn that the user wants the window closed.
 */
#include "clap_floating_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <new>

std::unique_ptr<clapFloatingWindow> clapFloatingWindow::open(int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<clapFloatingWindow> made(new (std::nothrow) clapFloatingWindow());
    if (!made) {
        XCloseDisplay(display);
        return nullptr;
    }
    made->display = display;
    const int screen = DefaultScreen(display);
    // X rejects a window of zero width or height, hence the floor of 1.
    made->handle = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width > 0 ? width : 1),
        static_cast<unsigned>(height > 0 ? height : 1), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    made->deleteAtom = deleteAtom;
    // With this protocol registered, the window manager sends a message on close instead of
    // cutting the display connection.
    XSetWMProtocols(display, made->handle, &deleteAtom, 1);
    made->resize(width, height);
    XFlush(display);
    return made;
}

clapFloatingWindow::~clapFloatingWindow()
{
    // The window is destroyed over the connection, so the connection closes last.
    XDestroyWindow(display, handle);
    XCloseDisplay(display);
}

void clapFloatingWindow::setTitle(const char* title)
{
    XStoreName(display, handle, title != nullptr ? title : "");
    XFlush(display);
}

void clapFloatingWindow::setTransientFor(unsigned long parent)
{
    XSetTransientForHint(display, handle, parent);
    XFlush(display);
}

// The editor's size is fixed between its own size choices, so the window
// manager is told not to offer another.
void clapFloatingWindow::resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    XResizeWindow(display, handle, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, handle, hints);
        XFree(hints);
    }
    XFlush(display);
}

void clapFloatingWindow::show()
{
    XMapRaised(display, handle);
    XFlush(display);
}

void clapFloatingWindow::hide()
{
    XUnmapWindow(display, handle);
    XFlush(display);
}

// Empties the event queue without blocking and drops everything but close messages. A request is
// therefore reported by one call only, and the window stays open until the owner acts.
bool clapFloatingWindow::closeRequested()
{
    bool closed = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom)
            closed = true;
    }
    return closed;
}
