/*
 * Pins down which pixels the drawing context touches when it fills, strokes, clips and fills
 * paths, and how rectangles intersect, unite and contain points. Each drawing test starts from a
 * black frame, draws inside a block so that the context is destroyed at its end, and then samples
 * pixels on both sides of the expected border. The rectangle test needs no frame.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

using guitest::sameColor;

namespace {

constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kBlue = {0, 0, 255, 255};

class DrawContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.setBackgroundColor(kBlackCColor);
        frame.draw();
    }
    CColor at(CCoord x, CCoord y) const { return frame.getPixel(x, y); }

    CFrame frame{CRect(0, 0, 30, 30), nullptr, nullptr};
};

TEST_F(DrawContextTest, FillCoversTheRectangleWithoutItsRightAndBottomEdge)
{
    {
        CDrawContext context(frame.getImageSurface());
        context.setFillColor(kRed);
        // Covers columns 5 to 9 and rows 6 to 11; the samples below sit just inside and just
        // outside these limits.
        context.fillRect(CRect(5, 6, 10, 12));
    }
    EXPECT_TRUE(sameColor(at(5, 6), kRed));
    EXPECT_TRUE(sameColor(at(9, 11), kRed));
    EXPECT_TRUE(sameColor(at(10, 11), kBlackCColor));
    EXPECT_TRUE(sameColor(at(9, 12), kBlackCColor));
    EXPECT_TRUE(sameColor(at(4, 6), kBlackCColor));
    EXPECT_TRUE(sameColor(at(5, 5), kBlackCColor));
}

TEST_F(DrawContextTest, OnePixelOutlineLiesOnTheOutermostPixels)
{
    {
        CDrawContext context(frame.getImageSurface());
        context.setFrameColor(kBlue);
        context.setLineWidth(1);
        // The line lies inside the rectangle: with right 15 and bottom 12 it takes column 14 and
        // row 11, and the interior from (6, 6) stays black.
        context.drawRect(CRect(5, 5, 15, 12), kDrawStroked);
    }
    for (CPoint p : {CPoint(5, 5), CPoint(14, 5), CPoint(5, 11), CPoint(14, 11), CPoint(9, 5), CPoint(5, 8)})
        EXPECT_TRUE(sameColor(at(p.x, p.y), kBlue)) << p.x << "," << p.y;
    for (CPoint p : {CPoint(4, 5), CPoint(15, 5), CPoint(5, 12), CPoint(6, 6), CPoint(9, 8)})
        EXPECT_TRUE(sameColor(at(p.x, p.y), kBlackCColor)) << p.x << "," << p.y;
}

TEST_F(DrawContextTest, ClipRectangleProtectsEverythingOutside)
{
    {
        CDrawContext context(frame.getImageSurface());
        context.setClipRect(CRect(0, 0, 10, 10));
        context.setFillColor(kRed);
        context.fillRect(CRect(0, 0, 30, 30));
    }
    EXPECT_TRUE(sameColor(at(9, 9), kRed));
    EXPECT_TRUE(sameColor(at(10, 9), kBlackCColor));
}

TEST_F(DrawContextTest, PathArcFillsTheWedgeBetweenItsAngles)
{
    {
        CDrawContext context(frame.getImageSurface());
        context.setFillColor(kRed);
        // A quarter from pointing right to pointing down (clockwise on screen).
        context.beginPath(CPoint(15, 15));
        // Angles are in radians and grow clockwise because y points down. Starting the path at the
        // centre makes the closed shape a wedge rather than a segment cut off by a chord.
        context.addEllipticArc(CPoint(15, 15), 12, 12, 0.0, 3.14159265 / 2.0);
        context.closePath();
        context.fillPath();
    }
    // The three samples lie equally far from the centre, about 7 pixels and so within the radius
    // of 12, which leaves the angle to decide.
    EXPECT_TRUE(sameColor(at(20, 20), kRed));
    EXPECT_TRUE(sameColor(at(10, 20), kBlackCColor));
    EXPECT_TRUE(sameColor(at(20, 10), kBlackCColor));
}

TEST(RectTest, IntersectionAndUnion)
{
    CRect a(0, 0, 10, 10);
    // Working on copies keeps a at (0, 0, 10, 10) for every check.
    EXPECT_EQ(CRect(a).bound(CRect(5, 5, 20, 20)), CRect(5, 5, 10, 10));
    // Rectangles that merely share an edge have no common pixel, so the result is empty.
    EXPECT_TRUE(CRect(a).bound(CRect(10, 0, 20, 10)).isEmpty());
    EXPECT_EQ(CRect(a).unite(CRect(20, 20, 30, 30)), CRect(0, 0, 30, 30));
    EXPECT_EQ(CRect().unite(a), a);
    EXPECT_FALSE(a.pointInside(CPoint(10, 5)));
    EXPECT_TRUE(a.pointInside(CPoint(9, 9)));
}

}  // namespace
