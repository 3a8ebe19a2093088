/*
 * Gives a plug-in editor an X11 window to live in, then clicks in that editor and saves its
 * picture as a PNG. The editor is expected to create its own window as a child of the one made
 * here, using parentHandle(). click() and savePicture() look that child up afresh through
 * editorWindow() on each call, so they work only once the editor is open, and both fail while
 * there is no child.
 */
#include "host_window.h"

#include <cerrno>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdint>

HostWindow::HostWindow(const std::string& displayName, int width, int height) : width(width), height(height)
{
    display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    // A null display marks a failed connection, which the destructor checks. The calls that talk
    // to X need an open one.
    if (display == nullptr)
        return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(display, window);
    // Xlib buffers requests; the sync makes sure the server has the window before its id is handed
    // to code that may use another connection.
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void* HostWindow::parentHandle() const
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

unsigned long HostWindow::editorWindow()
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    // X lists children from bottom to top, so the last is the topmost one.
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && count > 0)
        found = children[count - 1];
    // Xlib allocates the list, and it has to be released even when it is not used.
    if (children != nullptr)
        XFree(children);
    return found;
}

bool HostWindow::click(int x, int y)
{
    Window target = editorWindow();
    if (target == 0)
        return false;
    // A click is a press and a release, in that order. Coordinates are relative to the editor's
    // window, and a true result means the events were sent, not that the editor acted on them.
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event = {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = target;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        // X reports the buttons held just before an event: none at the press, button 1 at the
        // release.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(display, False);
    return true;
}

bool HostWindow::savePicture(const std::string& path, std::string& error)
{
    Window source = editorWindow();
    if (source == 0) {
        error = "the editor put no window into the host's window";
        return false;
    }
    XSync(display, False);
    XImage* image = XGetImage(display, source, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        error = "the editor's window could not be read back from the display";
        return false;
    }
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y) {
        // Rows are found by cairo's stride, which may be wider than the pixels need.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(picture);
    // Cleared so that an older error is not reported as the reason for a failed write.
    errno = 0;
    cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
    cairo_surface_destroy(picture);
    if (status != CAIRO_STATUS_SUCCESS)
        error = "cannot write " + path + ": " + (errno != 0 ? strerror(errno) : cairo_status_to_string(status));
    return status == CAIRO_STATUS_SUCCESS;
}
