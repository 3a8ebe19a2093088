// The toolkit at 150 % and 200 %: the screen's scale from the desktop's
// settings, a frame whose image and window are larger while its views keep
// the layout's coordinates, and bitmaps that paint their high-resolution
// companion.
#include "gui_test_support.h"
#include "gui_x11window.h"
#include "gui_xvfb.h"

#include <cairo.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

// Xlib's macros would break gtest's headers: last.
#include "gui_x11_parent.h"
#include <X11/Xutil.h>

using guitest::FillControl;
using guitest::sameColor;

namespace {

constexpr CColor kGrey = {40, 40, 40, 255};
constexpr CColor kGreen = {0, 200, 0, 255};
constexpr CColor kBlue = {0, 0, 220, 255};
constexpr CColor kYellow = {230, 220, 0, 255};

// The desktop's two settings, either of them null when absent, and the scale expected from them.
struct ScaleCase {
    const char* resources;
    const char* gdkScale;
    double scale;
};

TEST(ScreenScaleTest, XftDpiPicksTheNearestSizeElseGdkScaleElseOne)
{
    // Dividing the dpi by 96 explains the choices among 1, 1.5 and 2: 110 gives 1.15 and picks 1,
    // 130 gives 1.35 and picks 1.5, 175 gives 1.82 and picks 2, and 288 gives 3 and is held at 2.
    // Text that is no number counts as 1, and a longer name that merely ends in Xft.dpi must not
    // match.
    const ScaleCase cases[] = {
        {"Xft.dpi:\t96\n", nullptr, 1.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", nullptr, 1.5},
        {"Xft.dpi:\t192\n", nullptr, 2.0},
        {"Xft.dpi:\t288\n", nullptr, 2.0},
        {"Xft.dpi:\t110\n", nullptr, 1.0},
        {"Xft.dpi:\t130\n", nullptr, 1.5},
        {"Xft.dpi:\t175\n", nullptr, 2.0},
        // Xft.dpi wins over GDK_SCALE.
        {"Xft.dpi:\t96\n", "2", 1.0},
        {"Xcursor.size:\t24\n", "2", 2.0},
        {nullptr, "2", 2.0},
        {nullptr, "3", 2.0},
        {nullptr, "1", 1.0},
        {nullptr, "two", 1.0},
        {"Xft.dpi:\tlots\n", nullptr, 1.0},
        {"MyXft.dpi:\t192\n", nullptr, 1.0},
        {nullptr, nullptr, 1.0},
        {"", "", 1.0},
    };
    for (const ScaleCase& c : cases) {
        // The null settings are replaced by text here because a std::string cannot be built from a
        // null pointer.
        SCOPED_TRACE(std::string(c.resources ? c.resources : "(none)") + " / " + (c.gdkScale ? c.gdkScale : "-"));
        // Comparing doubles exactly is fine, since 1, 1.5 and 2 all have exact binary forms.
        EXPECT_EQ(guiScaleFromSettings(c.resources, c.gdkScale), c.scale);
    }
}

class ScaledFrameTest : public ::testing::Test {
protected:
    // x and y are pixels of the frame's image, not layout coordinates: a frame 100 wide at scale 2
    // is read up to x = 199.
    CColor pixel(CFrame& frame, CCoord x, CCoord y) { return frame.getPixel(x, y); }
};

TEST_F(ScaledFrameTest, AtTwiceTheSizeTheImageDoublesAndViewsKeepTheirLayout)
{
    CFrame frame(CRect(0, 0, 100, 50), nullptr, nullptr, 2.0);
    frame.setBackgroundColor(kGrey);
    auto* fill = new FillControl(CRect(10, 10, 30, 30), 1, kGreen);
    frame.addView(fill);
    // The picture is brought up to date in idle(), so the pixels are read only after it.
    frame.idle();
    EXPECT_EQ(frame.getDeviceWidth(), 200);
    EXPECT_EQ(frame.getDeviceHeight(), 100);
    EXPECT_EQ(fill->getViewSize(), CRect(10, 10, 30, 30));
    // Layout 10 to 30 becomes image pixels 20 to 60 with the far edge left out: 20 and 59 are the
    // first and last green ones, 19 and 60 still background.
    EXPECT_TRUE(sameColor(pixel(frame, 19, 19), kGrey));
    EXPECT_TRUE(sameColor(pixel(frame, 20, 20), kGreen));
    EXPECT_TRUE(sameColor(pixel(frame, 59, 59), kGreen));
    EXPECT_TRUE(sameColor(pixel(frame, 60, 60), kGrey));
    EXPECT_TRUE(sameColor(pixel(frame, 199, 99), kGrey));
    // Points round down: 41 / 2 = 20.5 gives 20, and 39 / 2 = 19.5 gives 19.
    EXPECT_EQ(frame.toLayout(CPoint(41, 41)), CPoint(20, 20));
    EXPECT_EQ(frame.toLayout(CPoint(39, 0)), CPoint(19, 0));
}

TEST_F(ScaledFrameTest, AtOneAndAHalfEdgesRoundOutwardAndNothingIsLeftUndrawn)
{
    CFrame frame(CRect(0, 0, 61, 41), nullptr, nullptr, 1.5);
    frame.setBackgroundColor(kGrey);
    auto* fill = new FillControl(CRect(10, 10, 30, 30), 1, kGreen);
    frame.addView(fill);
    frame.idle();
    // The image's size is rounded down: 61 * 1.5 = 91.5 gives 91, and 41 * 1.5 = 61.5 gives 61.
    EXPECT_EQ(frame.getDeviceWidth(), 91);
    EXPECT_EQ(frame.getDeviceHeight(), 61);
    EXPECT_TRUE(sameColor(pixel(frame, 14, 14), kGrey));
    EXPECT_TRUE(sameColor(pixel(frame, 15, 15), kGreen));
    EXPECT_TRUE(sameColor(pixel(frame, 44, 44), kGreen));
    EXPECT_TRUE(sameColor(pixel(frame, 45, 45), kGrey));
    // The last pixel of the image, half a layout pixel from the edge, is drawn too.
    EXPECT_TRUE(sameColor(pixel(frame, 90, 60), kGrey));
    // Rectangles grow outward, so that a changed area is covered completely. To the image, 11 *
    // 1.5 = 16.5 becomes 16 and 13 * 1.5 = 19.5 becomes 20; back again, 16 / 1.5 = 10.67 becomes
    // 10 and 20 / 1.5 = 13.33 becomes 14. A round trip may therefore enlarge a rectangle, here
    // from 11..13 to 10..14.
    EXPECT_EQ(frame.toDevice(CRect(11, 11, 13, 13)), CRect(16, 16, 20, 20));
    EXPECT_EQ(frame.toLayout(CRect(16, 16, 20, 20)), CRect(10, 10, 14, 14));

    // A change redraws the view's image pixels only, edges included.
    fill->color = kBlue;
    // Assigning the colour tells nobody about it; the dirty mark is what makes the next idle()
    // redraw the view.
    fill->setDirty(true);
    frame.idle();
    // 15 and 44 are the view's first and last image pixels, where an area rounded inward would
    // leave green behind.
    for (CCoord at : {15, 30, 44})
        EXPECT_TRUE(sameColor(pixel(frame, at, at), kBlue)) << at;
    EXPECT_TRUE(sameColor(pixel(frame, 45, 45), kGrey));
}

TEST_F(ScaledFrameTest, ANewScaleMakesANewImageAndRedrawsEverything)
{
    CFrame frame(CRect(0, 0, 100, 50), nullptr, nullptr);
    frame.setBackgroundColor(kGrey);
    frame.addView(new FillControl(CRect(10, 10, 30, 30), 1, kGreen));
    frame.idle();
    EXPECT_TRUE(sameColor(pixel(frame, 29, 29), kGreen));
    // At scale 1 the view ends before pixel 30, so 45 is background. At scale 2 the view reaches
    // from 20 to 60, so an image left at the old scale would show grey at 59 below.
    EXPECT_TRUE(sameColor(pixel(frame, 45, 45), kGrey));

    ASSERT_TRUE(frame.setScale(2.0));
    frame.idle();
    EXPECT_EQ(cairo_image_surface_get_width(frame.getImageSurface()), 200);
    EXPECT_TRUE(sameColor(pixel(frame, 59, 59), kGreen));
    EXPECT_TRUE(sameColor(pixel(frame, 199, 99), kGrey));

    for (double refused : {0.0, -1.0, 10.0})
        EXPECT_FALSE(frame.setScale(refused)) << refused;
    // A refused scale must leave the one in force untouched.
    EXPECT_EQ(frame.getScale(), 2.0);
}

// Two bitmaps: the normal one green, its companion blue with a yellow second
// picture, so each pixel tells which one was painted.
class CompanionBitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pictures of a strip lie below each other, so this is 10 x 20 and its companion 20 x
        // 40. The companion is found by the normal picture's name with @2x added.
        resources.addBitmap(10030, guitest::stripPng(10, 10, {kGreen, kGreen}));
        resources.add("bmp10030@2x", "png", guitest::stripPng(20, 20, {kBlue, kYellow}));
        resources.addBitmap(10031, guitest::stripPng(10, 10, {kGreen}));
        // Not twice the size: ignored.
        resources.add("bmp10031@2x", "png", guitest::stripPng(15, 15, {kBlue}));
        resources.addBitmap(10032, guitest::makePng(2, 1, [](cairo_t* cr) {
                                guitest::fillArea(cr, 0, 0, 1, 1, kGreen);
                                guitest::fillArea(cr, 1, 0, 1, 1, kBlue);
                            }));
        // A normal picture whose header is whole but whose pixels cannot be
        // decoded: it shows whether anything tried.
        std::vector<unsigned char> undecodable = guitest::stripPng(10, 10, {kGreen, kGreen});
        undecodable[undecodable.size() - 20] ^= 0xff;
        resources.addBitmap(10033, undecodable);
        resources.add("bmp10033@2x", "png", guitest::stripPng(20, 20, {kBlue, kYellow}));
        // Installed once every picture has been added, and before a test creates its first CBitmap
        // by number.
        resources.install();
    }
    // Paints one bitmap on a fresh 40 x 40 image and returns a single pixel of it. The rectangle
    // and offset are in layout units, while x and y count image pixels. A new cairo image starts
    // zeroed, so black means that nothing was painted there.
    CColor drawAt(long number, double scale, CCoord x, CCoord y, CPoint offset = CPoint())
    {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
        {
            // The inner block ends the context and the bitmap before the surface they drew on is
            // read and destroyed.
            CDrawContext context(target, scale);
            CBitmap bitmap(number);
            bitmap.draw(&context, CRect(0, 0, 10, 10), offset);
        }
        // Cairo asks for a flush before the pixels are read directly, since drawing may still be
        // pending.
        cairo_surface_flush(target);
        const unsigned char* data = cairo_image_surface_get_data(target);
        // A pixel is one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
        // 7. The top byte is unused in RGB24, which is why the result gets a fixed alpha of 255.
        uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(target) + 4 * x);
        cairo_surface_destroy(target);
        return CColor{static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                      static_cast<unsigned char>(p), 255};
    }
    guitest::TestResources resources;
};

TEST_F(CompanionBitmapTest, AboveOneTheCompanionIsPaintedWithTheNormalPicturesOffsets)
{
    // The colours tell the source: green is the normal picture, blue the companion. At scale 2 the
    // 10 x 10 rectangle covers pixels 0 to 19, so 19 is its last painted pixel and 20 keeps the
    // black of the empty image.
    EXPECT_TRUE(sameColor(drawAt(10030, 1.0, 5, 5), kGreen));
    EXPECT_TRUE(sameColor(drawAt(10030, 2.0, 5, 5), kBlue));
    EXPECT_TRUE(sameColor(drawAt(10030, 2.0, 19, 19), kBlue));
    EXPECT_TRUE(sameColor(drawAt(10030, 2.0, 20, 20), kBlackCColor));
    // The second picture lies 10 normal pixels down, 20 of the companion's.
    EXPECT_TRUE(sameColor(drawAt(10030, 2.0, 5, 5, CPoint(0, 10)), kYellow));
    // 150 % filters the companion down; inside a picture its colour stays.
    EXPECT_TRUE(sameColor(drawAt(10030, 1.5, 7, 7), kBlue, 2));
    // At 150 % the rectangle covers 15 x 15 pixels, and (7, 7) is its middle, away from the edges
    // where filtering could mix in a neighbour.
    EXPECT_TRUE(sameColor(drawAt(10030, 1.5, 7, 7, CPoint(0, 10)), kYellow, 2));
}

TEST_F(CompanionBitmapTest, ThePictureSizeComesFromTheHeaderAndOnlyWhatIsPaintedIsDecoded)
{
    CBitmap bitmap(10033);
    // Loaded says only that the header could be read: the size is known, 10 x 20 for two pictures,
    // although the surface turns out to be null at the end of this test.
    EXPECT_TRUE(bitmap.isLoaded());
    EXPECT_EQ(bitmap.getWidth(), 10);
    EXPECT_EQ(bitmap.getHeight(), 20);
    // At 200 % only the companion is needed, so the broken pixels never matter.
    EXPECT_TRUE(sameColor(drawAt(10033, 2.0, 5, 5), kBlue));
    EXPECT_TRUE(sameColor(drawAt(10033, 2.0, 5, 5, CPoint(0, 10)), kYellow));
    // At 100 % they are needed and cannot be had: nothing is drawn.
    EXPECT_TRUE(sameColor(drawAt(10033, 1.0, 5, 5), kBlackCColor));
    EXPECT_EQ(bitmap.getSurface(), nullptr);
}

TEST_F(CompanionBitmapTest, WithoutAUsableCompanionTheNormalPictureIsEnlargedWithHardPixels)
{
    // The companion of 10031 is blue and 15 x 15 instead of 20 x 20; green shows that it was
    // passed over.
    EXPECT_TRUE(sameColor(drawAt(10031, 2.0, 5, 5), kGreen));
    CBitmap wrongSize(10031);
    EXPECT_EQ(wrongSize.getHighResolutionSurface(), nullptr);
    // Each pixel of the normal picture becomes a 2 x 2 block, unblended.
    EXPECT_TRUE(sameColor(drawAt(10032, 2.0, 1, 1), kGreen));
    // Normal pixel 0 covers image pixels 0 and 1, normal pixel 1 covers 2 and 3. The points tested
    // touch the border from both sides, where smoothing would give a mixture of green and blue.
    EXPECT_TRUE(sameColor(drawAt(10032, 2.0, 2, 0), kBlue));
    unsigned char png[] = {1, 2, 3};
    CBitmap fromBytes(png, sizeof(png));
    EXPECT_EQ(fromBytes.getHighResolutionSurface(), nullptr);
}

// A frame at 200 % in a window of the private X server.
class ScaledWindowTest : public ::testing::Test {
protected:
    // A machine without an X server skips these tests instead of failing them. The server is
    // checked first because the host window needs it.
    void SetUp() override
    {
        if (!server.started())
            GTEST_SKIP() << "no X server could be started";
        host = std::make_unique<guitest::X11ParentWindow>(server, 300, 200);
        if (!host->connected())
            GTEST_SKIP() << "the X server does not answer";
    }
    // Asks the server for the window's real size and not the frame for what it believes. On
    // failure width and height are left as they were.
    bool size(Window window, int& width, int& height)
    {
        XSync(host->display(), False);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(host->display(), window, &attributes) == 0)
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }
    // Keeps the frame running for the whole time instead of stopping at a change, because one of
    // the clicks is expected to change nothing and there would be no event to wait for.
    void idleFor(CFrame& frame, int milliseconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            frame.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Declared before host so that it is destroyed after it: the host window closes while its
    // server is still there.
    guitest::XvfbServer server;
    std::unique_ptr<guitest::X11ParentWindow> host;
};

TEST_F(ScaledWindowTest, ClicksReachTheControlAtItsLayoutPlaceAndTheWindowFollowsTheScale)
{
    guitest::TestResources resources;
    resources.addBitmap(10033, guitest::stripPng(20, 20, {kGreen, kBlue}));
    resources.install();
    guitest::RecordingListener listener;
    CFrame frame(CRect(0, 0, 120, 60), host->systemWindow(), nullptr, 2.0);
    ASSERT_TRUE(frame.isWindowOpen());
    CBitmap* strip = new CBitmap(10033);
    auto* button = new CMovieButton(CRect(10, 10, 30, 30), &listener, 5, strip);
    // Drops the test's own reference, and only after the button has been given the bitmap.
    strip->forget();
    frame.addView(button);
    Window child = frame.getWindowId();
    int width = 0, height = 0;
    ASSERT_TRUE(size(child, width, height));
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 120);

    // Layout (35, 35) is outside the button; (25, 25) inside.
    host->click(child, 70, 70);
    idleFor(frame, 100);
    // 70 / 2 = 35 lies beyond the button's edge at 30. Taken as layout coordinates without the
    // division, the click at (50, 50) below would miss as well.
    EXPECT_EQ(button->getValue(), 0.0f);
    host->click(child, 50, 50);
    idleFor(frame, 100);
    EXPECT_EQ(button->getValue(), 1.0f);
    // A single entry shows that the click outside reported nothing and the one inside reported
    // once.
    EXPECT_EQ(listener.changedTags, (std::vector<long>{5}));

    ASSERT_TRUE(frame.setScale(1.0));
    // Read without an idle() in between: the window must already have its new size when setScale
    // returns.
    ASSERT_TRUE(size(child, width, height));
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 60);
    host->click(child, 25, 25);
    idleFor(frame, 100);
    // The button toggles, so the second hit takes it from 1 back to 0.
    EXPECT_EQ(button->getValue(), 0.0f);
}

}  // namespace
