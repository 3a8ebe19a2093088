// The frame's window on X11: a child window inside the host's window, on a
// Display connection of its own, so the toolkit needs no thread and no event
// loop of the host: the frame drains the events whenever the host calls idle.
// Pictures reach the window from the frame's image (double buffering): the
// frame draws into the image and presents the changed rectangles.
//
// Whatever size the host gives the windows, all of them is painted: the
// host's window, where the editor's window does not cover it, takes a black
// background, and so does the editor's window beyond the picture when the
// host makes it larger than the editor (embedding toolkits resize it to
// their own allocation). A host window larger than the editor then never
// shows what was on the screen before.
//
// Every request runs under a temporary X error handler and is synchronised
// before it is restored, so a host that destroys its window before closing
// the editor costs no more than a window that stops showing anything; Xlib's
// default handler would end the host's process.
#pragma once

#include "gui_types.h"

typedef struct _cairo_surface cairo_surface_t;

struct GuiWindowEvent {
    enum Kind { kNone, kExpose, kMouseDown, kMouseUp, kMouseMoved, kWheel, kMouseExited };
    Kind kind = kNone;
    CPoint where;
    long buttons = 0;    // buttons held (for a press and release: the one that changed) and modifiers
    float distance = 0;  // wheel steps, positive away from the user
    CRect area;          // exposed area
};

// The editor sizes a screen asks for: 1 (96 dots per inch), 1.5 (144) or 2
// (192 and above); the nearest one.
double guiScaleForDpi(double dpi);
// The scale the desktop asks of applications: the X resource Xft.dpi in the
// resource text (as the RESOURCE_MANAGER property holds it) when it gives
// one, else the whole-number GDK_SCALE, else 1. Either may be null.
double guiScaleFromSettings(const char* resources, const char* gdkScale);

class GuiX11Window {
public:
    // The scale of the default display's desktop (guiScaleFromSettings with
    // its resources and the environment's GDK_SCALE); 1 without a display.
    static double screenScale();

    // Null when there is no display or the parent is not a window.
    static GuiX11Window* create(void* parentWindow, CCoord width, CCoord height);
    ~GuiX11Window();
    GuiX11Window(const GuiX11Window&) = delete;
    GuiX11Window& operator=(const GuiX11Window&) = delete;

    // Fills events with pending events, at most max; never blocks. The
    // number delivered.
    int pollEvents(GuiWindowEvent* events, int max);
    // Copies the rectangles of the image into the window.
    void present(cairo_surface_t* image, const CRect* rects, int count);
    // A new size for the window (and the surface that paints into it).
    void resize(CCoord width, CCoord height);
    // False once the window is gone or the server refused a request.
    bool isUsable() const { return usable; }
    // The child window's XID.
    unsigned long getWindowId() const { return window; }
    // The descriptor of the display connection, for hosts that watch it.
    int getConnectionDescriptor() const;

private:
    GuiX11Window() = default;

    bool translate(const union _XEvent& x, GuiWindowEvent& event);
    // Paints the window black beyond the picture, where it is larger.
    void paintMargins();
    void putPixels(cairo_surface_t* image, const CRect& rect);
    void paintThroughCairo(cairo_surface_t* image, const CRect& rect);

    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
    struct _XGC* gc = nullptr;
    void* visual = nullptr;
    int depth = 0;
    // True when the window takes the image's 0x00RRGGBB pixels as they are.
    bool directPixels = false;
    bool usable = true;
    // The picture's size, and the window's as the server last told it.
    int contentWidth = 0, contentHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    // Used only for other visuals.
    cairo_surface_t* surface = nullptr;
};
