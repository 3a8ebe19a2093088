/*
 * Rectangle arithmetic done in place: each function changes the rectangle it is called on and
 * returns it, so calls can be chained.
 */
#include "gui_types.h"

#include <algorithm>

CRect& CRect::offset(CCoord dx, CCoord dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

CRect& CRect::inset(CCoord dx, CCoord dy)
{
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

CRect& CRect::moveTo(CCoord x, CCoord y)
{
    return offset(x - left, y - top);
}

CRect& CRect::bound(const CRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Crossed edges collapse to the zero rectangle: {0, 0, 10, 10} bound to {20, 0, 30, 10} gets
    // left 20 and right 10, so it ends as {0, 0, 0, 0}.
    if (isEmpty())
        *this = CRect();
    return *this;
}

CRect& CRect::unite(const CRect& other)
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return *this = other;
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}
