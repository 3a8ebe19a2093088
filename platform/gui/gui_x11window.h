// The frame's window on X11: a child window inside the host's window, on a
// Display connection of its own, so the toolkit needs no thread and no event
// loop of the host: the frame drains the events whenever the host calls idle.
// Pictures reach the window from the frame's image (double buffering): the
// frame draws into the image and presents the changed rectangles.
#pragma once

#include "gui_types.h"

typedef struct _cairo_surface cairo_surface_t;

struct GuiWindowEvent {
    enum Kind { kNone, kExpose, kMouseDown, kMouseUp, kMouseMoved, kWheel };
    Kind kind = kNone;
    CPoint where;
    long buttons = 0;   // buttons held (for a press and release: the one that changed) and modifiers
    float distance = 0; // wheel steps, positive away from the user
    CRect area;         // exposed area
};

class GuiX11Window {
public:
    // Null when there is no display or the parent is not a window.
    static GuiX11Window* create(void* parentWindow, CCoord width, CCoord height);
    ~GuiX11Window();
    GuiX11Window(const GuiX11Window&) = delete;
    GuiX11Window& operator=(const GuiX11Window&) = delete;

    // The next pending event, if any; never blocks.
    bool nextEvent(GuiWindowEvent& event);
    // Copies the rectangle of the image into the window.
    void present(cairo_surface_t* image, const CRect& rect);
    // The child window's XID.
    unsigned long getWindowId() const { return window; }

private:
    GuiX11Window() = default;

    void putPixels(cairo_surface_t* image, const CRect& rect);
    void paintThroughCairo(cairo_surface_t* image, const CRect& rect);

    struct _XDisplay* display = nullptr;
    unsigned long window = 0;
    struct _XGC* gc = nullptr;
    void* visual = nullptr;
    int depth = 0;
    // True when the window takes the image's 0x00RRGGBB pixels as they are.
    bool directPixels = false;
    // Used only for other visuals.
    cairo_surface_t* surface = nullptr;
};
