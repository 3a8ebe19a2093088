/*
 * Checks how bitmaps load from registered resources and how they are copied or blended into a
 * frame's image surface, and separately tests reference counting and resource table lookup. The
 * fixture registers its pictures and paints the frame grey, so each drawing test can tell touched
 * pixels from untouched ones. Drawing goes through a CDrawContext on the frame's surface, and the
 * result is read back with getPixel. The last two tests use no fixture and work on the base object
 * and the resource tables directly.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

using guitest::pictureColor;
using guitest::sameColor;

namespace {

constexpr CColor kGrey = {50, 50, 50, 255};

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three 4 by 3 pictures are stacked vertically, so the bitmap is 4 wide and 9 high, and
        // picture k starts at row 3k.
        resources.addBitmap(10001, guitest::stripPng(4, 3, {pictureColor(0), pictureColor(1), pictureColor(2)}));
        resources.add("glyphs", "png", guitest::stripPng(2, 2, {pictureColor(5)}));
        // Four bytes that are no PNG: the resource is found but cannot be decoded, unlike a name
        // that is not registered.
        resources.add("broken", "png", {1, 2, 3, 4});
        resources.install();
        frame.setBackgroundColor(kGrey);
        frame.draw();
    }

    // Declared before the frame, so it is destroyed after it.
    guitest::TestResources resources;
    CFrame frame{CRect(0, 0, 20, 20), nullptr, nullptr};
};

TEST_F(BitmapTest, LoadsByResourceNumberAndByFileName)
{
    CBitmap strip(10001);
    EXPECT_TRUE(strip.isLoaded());
    EXPECT_EQ(strip.getWidth(), 4);
    EXPECT_EQ(strip.getHeight(), 9);
    CBitmap named("glyphs.png");
    EXPECT_EQ(named.getWidth(), 2);
    EXPECT_EQ(named.getHeight(), 2);
}

TEST_F(BitmapTest, MissingOrUndecodablePictureIsEmptyAndDrawsNothing)
{
    // One unknown number, one undecodable file and one unknown name; all three must give the same
    // empty bitmap.
    for (CBitmap* bitmap : {new CBitmap(12345), new CBitmap("broken.png"), new CBitmap("nothing.png")}) {
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        CDrawContext context(frame.getImageSurface());
        bitmap->draw(&context, CRect(0, 0, 10, 10));
        // Drops the sole reference, which deletes the bitmap.
        bitmap->forget();
    }
    EXPECT_TRUE(sameColor(frame.getPixel(5, 5), kGrey));
}

TEST_F(BitmapTest, DrawCopiesFromTheSourceOffsetClippedToTheDestination)
{
    CBitmap strip(10001);
    {
        CDrawContext context(frame.getImageSurface());
        // The offset (0, 3) skips the first picture, so the 4 by 3 destination shows the second
        // one. Its last pixel is (13, 12), since right and bottom are excluded.
        strip.draw(&context, CRect(10, 10, 14, 13), CPoint(0, 3));
    }
    EXPECT_TRUE(sameColor(frame.getPixel(10, 10), pictureColor(1)));
    EXPECT_TRUE(sameColor(frame.getPixel(13, 12), pictureColor(1)));
    EXPECT_TRUE(sameColor(frame.getPixel(14, 12), kGrey));
    EXPECT_TRUE(sameColor(frame.getPixel(13, 13), kGrey));
    EXPECT_TRUE(sameColor(frame.getPixel(9, 10), kGrey));
}

TEST_F(BitmapTest, AlphaBlendMixesWithWhatIsBeneath)
{
    CBitmap strip(10001);
    {
        CDrawContext context(frame.getImageSurface());
        strip.drawAlphaBlend(&context, CRect(0, 0, 4, 3), CPoint(0, 0), 128);
    }
    // The expected colour is picture 0 with its alpha replaced by 128, about half, laid over the
    // grey background.
    CColor expected = guitest::blendOver({pictureColor(0).red, pictureColor(0).green, pictureColor(0).blue, 128},
                                         kGrey);
    EXPECT_TRUE(sameColor(frame.getPixel(1, 1), expected, 1));
}

TEST(BaseObjectTest, ForgetDeletesWithTheLastReference)
{
    struct Probe : CBaseObject {
        explicit Probe(int* deaths) : deaths(deaths) {}
        ~Probe() override { ++*deaths; }
        // Points outside the object, so the count can still be read after the object has deleted
        // itself.
        int* deaths;
    };
    int deaths = 0;
    // A new object starts with one reference; remember makes it two, and the second forget brings
    // it to zero.
    Probe* probe = new Probe(&deaths);
    probe->remember();
    EXPECT_EQ(probe->getNbReference(), 2);
    probe->forget();
    EXPECT_EQ(deaths, 0);
    probe->forget();
    EXPECT_EQ(deaths, 1);
}

TEST(ResourcesTest, LaterTablesShadowEarlierOnesAndRemovalRestores)
{
    static const unsigned char first[] = {1};
    static const unsigned char second[] = {2};
    static const OsResource firstEntries[] = {{"item", "dat", first, 1}};
    static const OsResource secondEntries[] = {{"item", "dat", second, 1}};
    static const OsInfoEntry info[] = {{"key", "value"}};
    static const OsResourceTable firstTable = {firstEntries, 1, info, 1};
    static const OsResourceTable secondTable = {secondEntries, 1, nullptr, 0};
    ASSERT_TRUE(osAddResourceTable(&firstTable));
    ASSERT_TRUE(osAddResourceTable(&secondTable));
    // Adding a table twice succeeds but registers it once: the single removal below is enough to
    // bring the first table's entry back.
    ASSERT_TRUE(osAddResourceTable(&secondTable));
    EXPECT_EQ(osFindResource("item", "dat")->bytes[0], 2);
    EXPECT_EQ(osFindResource("item", "png"), nullptr);
    // The second table has no info entries, so the search goes on to the first table.
    EXPECT_STREQ(osFindInfoValue("key"), "value");
    EXPECT_EQ(osFindInfoValue("other"), nullptr);
    osRemoveResourceTable(&secondTable);
    EXPECT_EQ(osFindResource("item", "dat")->bytes[0], 1);
    osRemoveResourceTable(&firstTable);
    EXPECT_EQ(osFindResource("item", "dat"), nullptr);
    EXPECT_EQ(osFindInfoValue("key"), nullptr);
}

}  // namespace
