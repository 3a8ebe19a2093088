// What a host does on X11 around a plug-in's editor, for host-level tests: a
// connection to the display, a top-level window to give the plug-in, finding
// the plug-in's child window, synthetic clicks into it and reading its
// pixels back. libX11 is loaded at run time (the test programs do not link
// it); available() is false when it or the display cannot be reached.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "x11_button_event.h"
// Xlib's None clashes with a name of GoogleTest; nothing here needs it.
#undef None

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace editortest {

class X11Client {
public:
    X11Client()
    {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr || !bindAll())
            return;
        display = openDisplay(nullptr);
    }
    ~X11Client()
    {
        for (Window w : windows)
            destroyWindow(display, w);
        if (display != nullptr)
            closeDisplay(display);
        if (library != nullptr)
            dlclose(library);
    }
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool available() const { return display != nullptr; }

    // A mapped top-level window of the given size, as a host makes for an editor.
    Window makeHostWindow(int width, int height)
    {
        Window root = DefaultRootWindow(display);
        Window w = createSimpleWindow(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      0, 0, 0);
        windows.push_back(w);
        mapWindow(display, w);
        sync(display, False);
        return w;
    }

    // Fills the window with the pixel, then takes its background away, so
    // the server paints nothing there any more: what the window shows from
    // then on is what was last drawn, as in a host window that draws nothing
    // where its plug-in's window does not cover it.
    void paintThenDropBackground(Window w, unsigned long pixel)
    {
        setWindowBackground(display, w, pixel);
        clearWindow(display, w);
        sync(display, False);
        setWindowBackgroundPixmap(display, w, 0 /* None */);
        sync(display, False);
    }
    void resizeWindow(Window w, int width, int height)
    {
        resize(display, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
        sync(display, False);
    }

    std::vector<Window> children(Window parent)
    {
        Window root = 0, parentOfParent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (queryTree(display, parent, &root, &parentOfParent, &list, &count) != 0) {
            result.assign(list, list + count);
            if (list != nullptr)
                xfree(list);
        }
        return result;
    }

    bool windowSize(Window w, int& width, int& height)
    {
        XWindowAttributes attributes;
        if (getWindowAttributes(display, w, &attributes) == 0)
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    // A left click at (x, y) in the window, with modifier state (ShiftMask, ControlMask).
    void click(Window w, int x, int y, unsigned modifiers = 0)
    {
        sendButton(w, ButtonPress, x, y, modifiers);
        sendButton(w, ButtonRelease, x, y, modifiers | Button1Mask);
        flush(display);
    }

    // A press, pointer moves with the button held, and the release, as a drag.
    void press(Window w, int x, int y, unsigned modifiers = 0)
    {
        sendButton(w, ButtonPress, x, y, modifiers);
        flush(display);
    }
    void moveHeld(Window w, int x, int y, unsigned modifiers = 0) { move(w, x, y, modifiers | Button1Mask); }
    // The pointer moves over the window with the buttons and keys in state.
    void move(Window w, int x, int y, unsigned state = 0)
    {
        XEvent event = {};
        event.xmotion.type = MotionNotify;
        event.xmotion.display = display;
        event.xmotion.window = w;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.state = state;
        event.xmotion.same_screen = True;
        sendEvent(display, w, True, PointerMotionMask, &event);
        flush(display);
    }
    void release(Window w, int x, int y, unsigned modifiers = 0)
    {
        sendButton(w, ButtonRelease, x, y, modifiers | Button1Mask);
        flush(display);
    }

    // The desktop's resources (the root window's RESOURCE_MANAGER, where
    // Xft.dpi lives); null removes them.
    void setResources(const char* text)
    {
        Window root = DefaultRootWindow(display);
        Atom property = internAtom(display, "RESOURCE_MANAGER", False);
        if (text == nullptr)
            deleteProperty(display, root, property);
        else
            changeProperty(display, root, property, 31 /* XA_STRING */, 8, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
        sync(display, False);
    }

    // The window's pixels in the rectangle as 0xRRGGBB, row by row; empty on failure.
    std::vector<uint32_t> pixels(Window w, int x, int y, int width, int height)
    {
        sync(display, False);
        XImage* image = getImage(display, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 AllPlanes, ZPixmap);
        std::vector<uint32_t> result;
        if (image == nullptr)
            return result;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column)
                result.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
        }
        XDestroyImage(image);
        return result;
    }

    void syncNow() { sync(display, False); }
    Display* raw() const { return display; }

private:
    template <class F>
    bool bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
        return function != nullptr;
    }
    bool bindAll()
    {
        return bind(openDisplay, "XOpenDisplay") && bind(closeDisplay, "XCloseDisplay") &&
               bind(createSimpleWindow, "XCreateSimpleWindow") && bind(mapWindow, "XMapWindow") &&
               bind(destroyWindow, "XDestroyWindow") && bind(sync, "XSync") && bind(flush, "XFlush") &&
               bind(queryTree, "XQueryTree") && bind(xfree, "XFree") && bind(sendEvent, "XSendEvent") &&
               bind(getImage, "XGetImage") && bind(getWindowAttributes, "XGetWindowAttributes") &&
               bind(internAtom, "XInternAtom") && bind(changeProperty, "XChangeProperty") &&
               bind(deleteProperty, "XDeleteProperty") && bind(setWindowBackground, "XSetWindowBackground") &&
               bind(setWindowBackgroundPixmap, "XSetWindowBackgroundPixmap") && bind(clearWindow, "XClearWindow") &&
               bind(resize, "XResizeWindow");
    }
    void sendButton(Window w, int type, int x, int y, unsigned state)
    {
        XEvent event = x11test::leftButtonEvent(display, w, type, x, y, state);
        sendEvent(display, w, True, x11test::buttonEventMask(type), &event);
    }

    void* library = nullptr;
    Display* display = nullptr;
    std::vector<Window> windows;

    Display* (*openDisplay)(const char*) = nullptr;
    int (*setWindowBackground)(Display*, Window, unsigned long) = nullptr;
    int (*setWindowBackgroundPixmap)(Display*, Window, Pixmap) = nullptr;
    int (*clearWindow)(Display*, Window) = nullptr;
    int (*resize)(Display*, Window, unsigned, unsigned) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*createSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                 unsigned long) = nullptr;
    int (*mapWindow)(Display*, Window) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    int (*flush)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    int (*xfree)(void*) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    int (*deleteProperty)(Display*, Window, Atom) = nullptr;
};

}  // namespace editortest
