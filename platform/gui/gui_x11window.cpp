/*
 * Puts a child window into a host's X11 window over a display connection of its own, copies
 * finished cairo images into it and turns X events into the toolkit's mouse, wheel and expose
 * events. Creation picks one of two drawing paths from the window's visual: raw pixels through
 * Xlib, or a cairo surface that converts them. Requests to the server run inside an error trap,
 * and once one fails the usable flag drops, after which polling, resizing and presenting return at
 * once. The window's actual size, reported by the server, is kept apart from the picture's size,
 * and the difference is painted black. The scale functions at the top work from resource text and
 * an environment value.
 */
#include "gui_x11window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Our own requests run under an error trap: a host that passes a window that
// is gone must not make Xlib end the process. Xlib has one error handler for
// the whole process, while every window has its own display connection and
// hosts may run each editor on a thread of its own. So the handler is ours
// while any trap is open on any thread (installed by the first, the previous
// one put back by the last), and what a trap notes is its thread's own: Xlib
// calls the handler on the thread whose request failed, within that thread's
// XSync. An error on a thread with no trap open (the host's own requests)
// goes on to the handler that was there before.
using X11ErrorHandler = int (*)(Display*, XErrorEvent*);

struct X11TrapsOpen {
    std::mutex lock;
    int count = 0;  // under lock
    // Atomic because noteX11Error reads it without taking the lock, possibly on a thread that has
    // no trap open.
    std::atomic<X11ErrorHandler> previous{nullptr};
};

X11TrapsOpen& trapsOpen()
{
    static X11TrapsOpen* traps = new X11TrapsOpen();  // outlives every window
    return *traps;
}

// Traps nest per thread: an error counts as ours while the depth is above zero, and the flag is
// shared by all nested levels.
thread_local int tTrapDepth = 0;
thread_local bool tRequestFailed = false;

int noteX11Error(Display* display, XErrorEvent* error)
{
    if (tTrapDepth > 0) {
        tRequestFailed = true;
        return 0;
    }
    X11ErrorHandler previous = trapsOpen().previous.load(std::memory_order_acquire);
    return previous != nullptr ? previous(display, error) : 0;
}

// Catches the errors of the requests made during its life: they are all
// answered by the XSync before it closes.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display) : display(display)
    {
        // Only the outermost trap clears the flag, so an inner trap cannot wipe out a failure that
        // the outer one has yet to report.
        if (tTrapDepth++ == 0)
            tRequestFailed = false;
        X11TrapsOpen& traps = trapsOpen();
        std::lock_guard<std::mutex> hold(traps.lock);
        if (traps.count++ == 0)
            traps.previous.store(XSetErrorHandler(noteX11Error), std::memory_order_release);
    }
    ~X11ErrorTrap()
    {
        // The sync has to come before the depth drops: errors still on their way must reach
        // noteX11Error while this thread counts as trapped, or they would go to the host's
        // handler.
        XSync(display, False);
        --tTrapDepth;
        X11TrapsOpen& traps = trapsOpen();
        std::lock_guard<std::mutex> hold(traps.lock);
        if (--traps.count == 0)
            XSetErrorHandler(traps.previous.load(std::memory_order_acquire));
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    bool failed()
    {
        // Xlib buffers requests and errors arrive later, so the answer is only known after a round
        // trip to the server. The flag stays set once raised, so later calls within the outermost
        // trap also return true.
        XSync(display, False);
        return tRequestFailed;
    }

private:
    Display* display;
};

// X reports the state from just before the event, so a press does not include its own button here;
// translatePress adds it.
long modifiersOf(unsigned int state)
{
    long buttons = 0;
    if (state & ShiftMask)
        buttons |= kShift;
    if (state & ControlMask)
        buttons |= kControl;
    if (state & Mod1Mask)
        buttons |= kAlt;
    if (state & Button1Mask)
        buttons |= kLButton;
    if (state & Button2Mask)
        buttons |= kMButton;
    if (state & Button3Mask)
        buttons |= kRButton;
    return buttons;
}

// Zero for the wheel buttons and any further ones. translateRelease drops those, so a wheel step
// gives one event, from its press.
long buttonFlagOf(unsigned int button)
{
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

// Buttons 4 and 5 are the wheel's steps away from and towards the user.
float wheelStepOf(unsigned int button)
{
    switch (button) {
    case Button4:
        return 1.0f;
    case Button5:
        return -1.0f;
    default:
        return 0.0f;
    }
}

bool translatePress(const XButtonEvent& press, GuiWindowEvent& event)
{
    event.where = CPoint(press.x, press.y);
    float step = wheelStepOf(press.button);
    if (step != 0.0f) {
        event.kind = GuiWindowEvent::kWheel;
        event.distance = step;
        event.buttons = modifiersOf(press.state) & kModifierMask;
        return true;
    }
    long button = buttonFlagOf(press.button);
    if (button == 0)
        return false;
    event.kind = GuiWindowEvent::kMouseDown;
    // Only the button that changed is passed, not others already held: a left press with Shift and
    // the right button down gives kShift | kLButton, 0x11.
    event.buttons = (modifiersOf(press.state) & kModifierMask) | button;
    return true;
}

bool translateRelease(const XButtonEvent& release, GuiWindowEvent& event)
{
    long button = buttonFlagOf(release.button);
    if (button == 0)
        return false;
    event.kind = GuiWindowEvent::kMouseUp;
    event.where = CPoint(release.x, release.y);
    event.buttons = (modifiersOf(release.state) & kModifierMask) | button;
    return true;
}

// The value of the resource line "Xft.dpi:" in resource text; false without one.
bool findXftDpi(const char* resources, double& dpi)
{
    constexpr const char* kKey = "Xft.dpi:";
    size_t keyLength = std::strlen(kKey);
    // Null text skips the loop. The key counts only at the start of a line, and a line with an
    // unusable value does not end the search.
    for (const char* line = resources; line != nullptr && *line != 0;) {
        if (std::strncmp(line, kKey, keyLength) == 0) {
            char* end = nullptr;
            double value = std::strtod(line + keyLength, &end);
            // Rejects a line without a number, and also infinity and NaN, since every comparison
            // with NaN is false.
            if (end != line + keyLength && value > 0.0 && value < 10000.0) {
                dpi = value;
                return true;
            }
        }
        line = std::strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return false;
}

}  // namespace

// Picks the nearest of three sizes: 96 gives 1.0, 144 gives 1.5, and 168 or more gives 2.0. The
// negated test sends NaN to 1.0 as well.
double guiScaleForDpi(double dpi)
{
    // Halfway between the sizes: 120 and 168 dots per inch.
    if (!(dpi >= 120.0))
        return 1.0;
    return dpi < 168.0 ? 1.5 : 2.0;
}

// A usable dpi entry decides alone, even when it yields 1.0; gdkScale is consulted only without
// one.
double guiScaleFromSettings(const char* resources, const char* gdkScale)
{
    double dpi = 0.0;
    if (findXftDpi(resources, dpi))
        return guiScaleForDpi(dpi);
    if (gdkScale != nullptr && *gdkScale != 0) {
        char* end = nullptr;
        long factor = std::strtol(gdkScale, &end, 10);
        // The whole string must be an integer: "2" and "3" both give 2.0, while "1.5" stops at the
        // point and falls through to 1.0.
        if (*end == 0 && factor >= 2)
            return 2.0;
    }
    return 1.0;
}

double GuiX11Window::screenScale()
{
    const char* gdkScale = std::getenv("GDK_SCALE");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return guiScaleFromSettings(nullptr, gdkScale);
    // The resource string belongs to the display, so it must be evaluated before the connection
    // closes.
    double scale = guiScaleFromSettings(XResourceManagerString(display), gdkScale);
    XCloseDisplay(display);
    return scale;
}

// Returns null when the window cannot be made. If only the final mapping step fails, the object is
// still returned, with usable false.
GuiX11Window* GuiX11Window::create(void* parentWindow, CCoord width, CCoord height)
{
    if (parentWindow == nullptr || width <= 0 || height <= 0)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    Window parent = static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow));

    Window window = 0;
    XWindowAttributes childAttributes;
    bool created = false;
    {
        // The inner scope matters: the trap's destructor syncs on the display, so it must run
        // before XCloseDisplay below.
        X11ErrorTrap trap(display);
        XWindowAttributes parentAttributes;
        if (XGetWindowAttributes(display, parent, &parentAttributes) != 0 && !trap.failed()) {
            XSetWindowAttributes attributes = {};
            // Without a background the server does not clear exposed areas before we draw, which
            // avoids flicker but leaves the margins for paintMargins to fill.
            attributes.background_pixmap = None;
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                    LeaveWindowMask | StructureNotifyMask;
            window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned int>(width),
                                   static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixmap | CWEventMask, &attributes);
            // Depth and visual were copied from the parent, so they are read back from the new
            // window to choose the drawing path.
            created = !trap.failed() && XGetWindowAttributes(display, window, &childAttributes) != 0 && !trap.failed();
        }
    }
    if (!created) {
        XCloseDisplay(display);
        return nullptr;
    }

    GuiX11Window* result = new GuiX11Window();
    result->display = display;
    result->window = window;
    result->gc = XCreateGC(display, window, 0, nullptr);
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    XSetForeground(display, result->gc, black);
    result->contentWidth = result->windowWidth = static_cast<int>(width);
    result->contentHeight = result->windowHeight = static_cast<int>(height);
    Visual* visual = childAttributes.visual;
    result->visual = visual;
    result->depth = childAttributes.depth;
    // True when the window's pixels have the layout of cairo's 32-bit images, with red in bits 16
    // to 23, green in 8 to 15 and blue in 0 to 7. They can then be sent unconverted, and no cairo
    // surface is made for the window.
    result->directPixels = (childAttributes.depth == 24 || childAttributes.depth == 32) &&
                           visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    if (!result->directPixels)
        result->surface = cairo_xlib_surface_create(display, window, visual, static_cast<int>(width),
                                                    static_cast<int>(height));
    {
        X11ErrorTrap trap(display);
        // The host's window, where ours does not cover it: the server paints
        // it from now on, also where it grows. Clearing makes no exposures.
        XSetWindowBackground(display, parent, black);
        XClearWindow(display, parent);
        XMapWindow(display, window);
        result->usable = !trap.failed();
    }
    return result;
}

// The strips right of and below the picture, if the window is larger.
void GuiX11Window::paintMargins()
{
    // The strips do not overlap: a 500 by 400 window with a 400 by 300 picture gets 100 by 400 at
    // x 400, then 400 by 100 at y 300.
    if (windowWidth > contentWidth)
        XFillRectangle(display, window, gc, contentWidth, 0, static_cast<unsigned int>(windowWidth - contentWidth),
                       static_cast<unsigned int>(windowHeight));
    if (windowHeight > contentHeight)
        XFillRectangle(display, window, gc, 0, contentHeight, static_cast<unsigned int>(contentWidth),
                       static_cast<unsigned int>(windowHeight - contentHeight));
}

GuiX11Window::~GuiX11Window()
{
    if (surface != nullptr) {
        // cairo keeps per-display caches in the surface's device; finishing
        // the device releases them before the connection goes.
        cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(surface));
        // The extra reference taken above keeps the device alive after the surface is gone, so
        // that it can still be finished.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        if (device != nullptr) {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
    }
    {
        X11ErrorTrap trap(display);
        XFreeGC(display, gc);
        // An unusable window may already have been destroyed along with the host's, so no request
        // is made for it; closing the connection releases whatever is left.
        if (usable)
            XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
}

// True means event was filled in for the caller. Size changes and destruction are dealt with here
// and return false.
bool GuiX11Window::translate(const XEvent& x, GuiWindowEvent& event)
{
    event = GuiWindowEvent();
    switch (x.type) {
    case Expose:
        if (x.xexpose.x + x.xexpose.width > contentWidth || x.xexpose.y + x.xexpose.height > contentHeight)
            paintMargins();
        event.kind = GuiWindowEvent::kExpose;
        // X gives a position and a size, CRect wants exclusive edges: x 10 with width 20 becomes
        // left 10, right 30.
        event.area = CRect(x.xexpose.x, x.xexpose.y, x.xexpose.x + x.xexpose.width, x.xexpose.y + x.xexpose.height);
        return true;
    case ButtonPress:
        return translatePress(x.xbutton, event);
    case ButtonRelease:
        return translateRelease(x.xbutton, event);
    case MotionNotify:
        event.kind = GuiWindowEvent::kMouseMoved;
        event.where = CPoint(x.xmotion.x, x.xmotion.y);
        event.buttons = modifiersOf(x.xmotion.state);
        return true;
    case LeaveNotify:
        event.kind = GuiWindowEvent::kMouseExited;
        event.where = CPoint(x.xcrossing.x, x.xcrossing.y);
        return true;
    case ConfigureNotify:
        // This is where the window's size is updated, including after our own resize, which sets
        // only the picture's size.
        if (x.xconfigure.window == window) {
            windowWidth = x.xconfigure.width;
            windowHeight = x.xconfigure.height;
            paintMargins();
        }
        return false;
    case DestroyNotify:
        if (x.xdestroywindow.window == window)
            usable = false;
        return false;
    default:
        return false;
    }
}

// Writes at most max events and returns how many; the rest stay queued for the next call.
int GuiX11Window::pollEvents(GuiWindowEvent* events, int max)
{
    if (!usable)
        return 0;
    X11ErrorTrap trap(display);
    int count = 0;
    // XPending guards XNextEvent, which would block on an empty queue. An event that translate
    // keeps to itself leaves its slot to be reused by the next.
    while (count < max && XPending(display) > 0) {
        XEvent x;
        XNextEvent(display, &x);
        if (translate(x, events[count]))
            ++count;
    }
    if (trap.failed())
        usable = false;
    return count;
}

void GuiX11Window::resize(CCoord width, CCoord height)
{
    if (!usable || width <= 0 || height <= 0)
        return;
    contentWidth = static_cast<int>(width);
    contentHeight = static_cast<int>(height);
    X11ErrorTrap trap(display);
    XResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    // cairo does not notice that an X window has changed size, and would go on clipping to the old
    // one.
    if (surface != nullptr)
        cairo_xlib_surface_set_size(surface, static_cast<int>(width), static_cast<int>(height));
    if (trap.failed())
        usable = false;
}

// Each rectangle applies to image and window alike, since the picture sits at the window's origin.
void GuiX11Window::present(cairo_surface_t* image, const CRect* rects, int count)
{
    if (!usable)
        return;
    X11ErrorTrap trap(display);
    for (int i = 0; i < count; ++i) {
        // A negative width or height would turn into a huge number in the unsigned casts of
        // putPixels.
        if (rects[i].isEmpty())
            continue;
        if (directPixels)
            putPixels(image, rects[i]);
        else
            paintThroughCairo(image, rects[i]);
    }
    if (trap.failed())
        usable = false;
}

void GuiX11Window::putPixels(cairo_surface_t* image, const CRect& rect)
{
    // Drawing that cairo still holds back must reach the image's memory before it is read
    // directly.
    cairo_surface_flush(image);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    // Wraps cairo's memory without copying it; the stride tells Xlib where each row begins.
    XImage* pixels = XCreateImage(display, static_cast<Visual*>(visual), static_cast<unsigned int>(depth), ZPixmap, 0,
                                  reinterpret_cast<char*>(cairo_image_surface_get_data(image)),
                                  static_cast<unsigned int>(width), static_cast<unsigned int>(height), 32,
                                  cairo_image_surface_get_stride(image));
    if (pixels == nullptr)
        return;
    // The image holds native 32-bit words; Xlib swaps them if the server differs.
    pixels->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    XPutImage(display, window, gc, pixels, static_cast<int>(rect.left), static_cast<int>(rect.top),
              static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<unsigned int>(rect.width()),
              static_cast<unsigned int>(rect.height()));
    pixels->data = nullptr;  // the image's memory stays cairo's
    // Frees the data pointer along with the structure, hence the null set just before.
    XDestroyImage(pixels);
}

void GuiX11Window::paintThroughCairo(cairo_surface_t* image, const CRect& rect)
{
    cairo_t* cr = cairo_create(surface);
    // Replaces the window's pixels instead of blending the image over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// Syncs in the traps may already have moved events into Xlib's queue, and those no longer make the
// descriptor readable; pollEvents still finds them.
int GuiX11Window::getConnectionDescriptor() const
{
    return display != nullptr ? ConnectionNumber(display) : -1;
}
