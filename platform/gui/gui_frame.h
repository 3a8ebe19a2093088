// The frame: the top view of an editor window. It owns its views, keeps an
// image of the whole window (the back buffer) and brings it up to date on each
// idle pass, redrawing the rectangles of the views that are dirty or whose
// value changed since they were last drawn, and those invalidated explicitly.
//
// With a host window (an X11 window id passed as a pointer) the frame makes a
// child window of its size in it and, on idle, first handles the window's
// events (expose, press, motion, release, wheel) and then shows what it
// redrew. Without one, or when no display can be reached, the frame is
// offscreen: it only draws into its image, which can be read back or saved.
#pragma once

#include "gui_view.h"

#include <memory>

class AEffGUIEditor;
class GuiX11Window;
struct GuiWindowEvent;
typedef struct _cairo_surface cairo_surface_t;

class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    ~CFrame() override;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Handles the window's pending events, then redraws what changed.
    virtual void idle();
    // Redraws the whole frame now, or just the view's rectangle.
    using CViewContainer::draw;
    virtual void draw(CView* view = nullptr);
    // Redraws the rectangle now (with drawRect) and shows it.
    void redrawRect(const CRect& rect);
    // Redraws the rectangle on the next idle pass.
    void invalidRect(const CRect& rect);

    // The knob mode that knobs in this frame follow: the editor's.
    virtual long getKnobMode() const;
    // A control's gesture begins or ends; passed to the editor.
    virtual void beginEdit(long index);
    virtual void endEdit(long index);

    AEffGUIEditor* getEditor() const { return editor; }
    void* getSystemWindow() const { return systemWindow; }
    // True while the frame shows itself in a child window of the host's.
    bool isWindowOpen() const;
    // The child window's X11 id; 0 when offscreen.
    unsigned long getWindowId() const;

    // A context that draws into the image and shows the whole frame in the
    // window when released (forget).
    CDrawContext* createDrawContext();
    cairo_surface_t* getImageSurface() const { return image; }
    // The image's pixel; opaque black outside the frame.
    CColor getPixel(CCoord x, CCoord y) const;
    bool saveImage(const char* pngPath) const;
    // Copies the rectangle of the image into the window.
    void presentImage(const CRect& rect);

    bool isTypeOf(const char* name) const override;

protected:
    static constexpr int kMaxPendingRects = 32;

    void handleWindowEvents();
    void dispatchWindowEvent(GuiWindowEvent& event);
    void collectDirtyViews();
    void redrawPending();

    void* systemWindow = nullptr;
    AEffGUIEditor* editor = nullptr;
    cairo_surface_t* image = nullptr;
    std::unique_ptr<GuiX11Window> window;
    CRect pendingRects[kMaxPendingRects];
    int pendingCount = 0;
};
