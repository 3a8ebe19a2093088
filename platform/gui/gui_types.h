// Basic value types of the editor toolkit: integer pixel coordinates (x to the
// right, y downward, in frame coordinates everywhere), rectangles whose right
// and bottom edges are exclusive, 8-bit RGBA colours, the mouse button and
// modifier mask and the answers a view gives to mouse events.
#pragma once

typedef long CCoord;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : x(x), y(y) {}
    constexpr bool operator==(const CPoint& other) const = default;
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
};

struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    constexpr bool operator==(const CRect& other) const = default;

    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    // Right and bottom are outside the rectangle.
    constexpr bool pointInside(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    CRect& offset(CCoord dx, CCoord dy);
    CRect& inset(CCoord dx, CCoord dy);
    CRect& moveTo(CCoord x, CCoord y);
    // Intersection; an empty rectangle when they do not overlap.
    CRect& bound(const CRect& other);
    // The smallest rectangle holding both; an empty one does not count.
    CRect& unite(const CRect& other);
};

struct CColor {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255;

    constexpr bool operator==(const CColor& other) const = default;
};

constexpr CColor kBlackCColor = {0, 0, 0, 255};
constexpr CColor kWhiteCColor = {255, 255, 255, 255};
constexpr CColor kTransparentCColor = {0, 0, 0, 0};

// Mouse buttons and modifier keys, in one mask. The command flag is the Ctrl
// key on Linux.
enum CButton : long {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 0x10,
    kControl = 0x20,
    kAlt = 0x40,
};
constexpr long kModifierMask = kShift | kControl | kAlt;
constexpr long kMouseButtonMask = kLButton | kMButton | kRButton;

enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    // The press was taken, but the view wants no moves or release of this press.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CDrawMode { kCopyMode = 0, kAntialias };

// How a knob follows a drag.
enum CKnobMode { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };
