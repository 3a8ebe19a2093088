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
//
// The frame may show its views larger, at a scale (1.5 or 2 times): views and
// controls keep working in the layout's coordinates (the frame's size), while
// the image and the window are that many times larger. The frame maps its
// drawing onto the image and the pointer positions and exposed areas of the
// window back into the layout, so every gesture means at any scale what it
// means at 1.
#pragma once

#include "gui_view.h"

#include <memory>

class AEffGUIEditor;
class GuiX11Window;
struct GuiWindowEvent;
typedef struct _cairo_surface cairo_surface_t;

class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, double scale = 1.0);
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
    // The descriptor of the child window's display connection; -1 when offscreen.
    int getConnectionDescriptor() const;

    double getScale() const { return scale; }
    // Shows the frame at another scale: a new image, the window resized to
    // match and everything redrawn on the next idle. Scales outside 0.5..4
    // are refused (false).
    bool setScale(double newScale);
    // The frame's size in the image's (and the window's) pixels, rounded down.
    CCoord getDeviceWidth() const;
    CCoord getDeviceHeight() const;
    // The image's pixels that show the layout rectangle, rounded outward
    // (and kept inside the image).
    CRect toDevice(const CRect& layout) const;
    // The layout rectangle that covers the image's rectangle, rounded outward.
    CRect toLayout(const CRect& device) const;
    CPoint toLayout(const CPoint& device) const;

    // The pointer is followed through these (and the window's leave events),
    // so a view under it can be found between presses.
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    // The pointer left the window.
    void onMouseExited();

    // The last pointer position inside the window, in layout coordinates, and
    // whether the pointer is inside at all.
    bool getPointer(CPoint& where) const;
    // The view a press at the pointer would reach, or null; while a press is
    // held, the view that holds it.
    CView* getViewUnderPointer() const;
    CView* getMouseDownView() const { return mouseDownView; }

    // A context that draws into the image and shows the whole frame in the
    // window when released (forget).
    CDrawContext* createDrawContext();
    cairo_surface_t* getImageSurface() const { return image; }
    // The image's pixel (image coordinates: the layout's times the scale);
    // opaque black outside the image.
    CColor getPixel(CCoord x, CCoord y) const;
    bool saveImage(const char* pngPath) const;
    // Copies the image's pixels that show the layout rectangle into the window.
    void presentImage(const CRect& rect);

    bool isTypeOf(const char* name) const override;

protected:
    static constexpr int kMaxPendingRects = 32;

    void handleWindowEvents();
    void dispatchWindowEvent(GuiWindowEvent& event);
    void collectDirtyViews();
    void redrawPending();
    void makeImage();
    void notePointer(const CPoint& where);
    void drawArea(const CRect& layoutArea);

    void* systemWindow = nullptr;
    AEffGUIEditor* editor = nullptr;
    cairo_surface_t* image = nullptr;
    std::unique_ptr<GuiX11Window> window;
    double scale = 1.0;
    CPoint pointer;
    bool pointerInside = false;
    CRect pendingRects[kMaxPendingRects];
    int pendingCount = 0;
};
