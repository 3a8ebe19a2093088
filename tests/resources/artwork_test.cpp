// The embedded artwork as the editor will find it: every picture at the size
// its view needs, and the bitmap font's dictionary entry, image and glyph
// table in the format the font loader reads.
#include "tressmor_resources.h"
#include "zelEditorLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PngSize {
    bool valid = false;
    uint32_t width = 0, height = 0;
    int colourType = -1;
};

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

unsigned little16(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

// The size from the PNG's header chunk, which must come first.
PngSize pngSize(const OsResource* resource)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngSize size;
    if (resource == nullptr || resource->size < 33 || std::memcmp(resource->bytes, kSignature, 8) != 0 ||
        std::memcmp(resource->bytes + 12, "IHDR", 4) != 0)
        return size;
    size.valid = true;
    size.width = bigEndian32(resource->bytes + 16);
    size.height = bigEndian32(resource->bytes + 20);
    size.colourType = resource->bytes[25];
    return size;
}

std::string bitmapName(long number)
{
    char name[24];
    std::snprintf(name, sizeof(name), "bmp%05ld", number);
    return name;
}

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override { tressmorRegisterResources(); }
};

struct PictureSize {
    long first, last;
    uint32_t width, height;
    bool seeThrough;  // round shapes: the plate must show around them
};

// One picture per view size: the whole window, 33 knob pictures of 55 x 55,
// two button pictures, eight selector pictures, the information picture, the
// size control's three pictures, the plate under the hint line and the
// Oversampling control's four pictures.
constexpr PictureSize kPictureSizes[] = {
    {kBitmapBackground, kBitmapBackground, kEditorWidth, kEditorHeight, false},
    {10001, 10010, 55, 33 * 55, true},
    {10011, 10011, 40, 2 * 51, true},
    {10012, 10014, 30, 2 * 30, true},
    {10015, 10015, 51, 8 * 33, false},
    {10016, 10016, 204, 256, false},
    {10017, 10017, 81, 3 * 14, false},
    {10018, 10018, 318, 10, false},
    {10019, 10019, 72, 4 * 14, false},
};

TEST_F(ArtworkTest, EveryBitmapIsEmbeddedAtTheSizeOfItsView)
{
    for (const PictureSize& expected : kPictureSizes) {
        for (long number = expected.first; number <= expected.last; ++number) {
            SCOPED_TRACE(number);
            PngSize size = pngSize(osFindResource(bitmapName(number).c_str(), "png"));
            ASSERT_TRUE(size.valid);
            EXPECT_EQ(size.width, expected.width);
            EXPECT_EQ(size.height, expected.height);
            // 6: with alpha; 2: opaque colour.
            EXPECT_EQ(size.colourType, expected.seeThrough ? 6 : 2);
        }
    }
    EXPECT_EQ(osFindResource(bitmapName(10020).c_str(), "png"), nullptr);
}

// The 200 % pictures are drawn at twice the size, not enlarged: exactly twice
// each dimension, with the same transparency, and knobs that share a picture
// share one embedded copy of its companion too.
TEST_F(ArtworkTest, EveryPictureHasACompanionAtTwiceItsSizeEmbeddedOnce)
{
    std::vector<std::string> names;
    for (const PictureSize& expected : kPictureSizes) {
        for (long number = expected.first; number <= expected.last; ++number)
            names.push_back(bitmapName(number));
    }
    names.push_back(kEditorFontBaseName);
    names.push_back(kEditorLightFontBaseName);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const OsResource* normal = osFindResource(name.c_str(), "png");
        const OsResource* large = osFindResource((name + "@2x").c_str(), "png");
        ASSERT_NE(large, nullptr);
        PngSize normalSize = pngSize(normal), largeSize = pngSize(large);
        ASSERT_TRUE(normalSize.valid && largeSize.valid);
        EXPECT_EQ(largeSize.width, 2 * normalSize.width);
        EXPECT_EQ(largeSize.height, 2 * normalSize.height);
        EXPECT_EQ(largeSize.colourType, normalSize.colourType);
    }
    EXPECT_EQ(osFindResource("bmp10001@2x", "png")->bytes, osFindResource("bmp10010@2x", "png")->bytes);
    EXPECT_EQ(osFindResource("tressmor_font@2x", "tab"), nullptr);
}

TEST_F(ArtworkTest, RegisteringTwiceOrFromManyThreadsAddsTheTableOnce)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { tressmorRegisterResources(); });
    for (std::thread& t : threads)
        t.join();
    // Removing our one registration leaves nothing behind to find.
    osRemoveResourceTable(&kTressmorArtwork);
    EXPECT_EQ(osFindResource("bmp10000", "png"), nullptr);
    osAddResourceTable(&kTressmorArtwork);
    EXPECT_NE(osFindResource("bmp10000", "png"), nullptr);
}

class EditorFontTest : public ArtworkTest {
protected:
    void SetUp() override
    {
        ArtworkTest::SetUp();
        baseName = osFindInfoValue("VudezizoInfo_20000");
        ASSERT_NE(baseName, nullptr);
        table = osFindResource(baseName, "tab");
        image = osFindResource(baseName, "png");
        ASSERT_NE(table, nullptr);
        ASSERT_NE(image, nullptr);
    }
    unsigned field(int glyph, int offset) const { return little16(table->bytes + 20 + 16 * glyph + offset); }
    unsigned glyphCount() const { return little16(table->bytes + 10); }

    const char* baseName = nullptr;
    const OsResource* table = nullptr;
    const OsResource* image = nullptr;
};

TEST_F(EditorFontTest, TheDictionaryNamesAFontWhoseImageNameFitsTheLoadersBuffer)
{
    EXPECT_EQ(std::string(baseName), kEditorFontBaseName);
    // Name, ".png" and the terminator share 40 bytes.
    EXPECT_LE(std::strlen(baseName), 35u);
    // The light font for the title bar and the hint line has the same glyphs.
    const char* light = osFindInfoValue("VudezizoInfo_20001");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(std::string(light), kEditorLightFontBaseName);
    EXPECT_LE(std::strlen(light), 35u);
    const OsResource* lightTable = osFindResource(light, "tab");
    ASSERT_NE(lightTable, nullptr);
    ASSERT_EQ(lightTable->size, table->size);
    EXPECT_EQ(std::memcmp(lightTable->bytes, table->bytes, table->size), 0);
    EXPECT_EQ(osFindInfoValue("VudezizoInfo_20002"), nullptr);
}

TEST_F(EditorFontTest, TheTableHoldsOneRecordPerGlyphAfterItsHeader)
{
    ASSERT_GE(table->size, 20u);
    unsigned count = glyphCount();
    EXPECT_EQ(table->size, 20u + 16u * count);
    // The loader numbers glyphs with an 8-bit signed index.
    EXPECT_LE(count, 127u);
    // Every printable ASCII character, once, and the space first (so an
    // unknown character shows as a gap).
    std::set<unsigned> codes;
    for (unsigned i = 0; i < count; ++i)
        EXPECT_TRUE(codes.insert(field(static_cast<int>(i), 0)).second) << "duplicate " << field(i, 0);
    for (unsigned c = 32; c < 127; ++c)
        EXPECT_TRUE(codes.count(c)) << char(c);
    EXPECT_EQ(field(0, 0), unsigned(' '));
}

TEST_F(EditorFontTest, EveryGlyphLiesInsideTheImageAndAdvancesPastItself)
{
    PngSize size = pngSize(image);
    ASSERT_TRUE(size.valid);
    for (unsigned i = 0; i < glyphCount(); ++i) {
        int g = static_cast<int>(i);
        SCOPED_TRACE(std::string(1, static_cast<char>(field(g, 0))));
        unsigned x = field(g, 4), y = field(g, 6), width = field(g, 8), height = field(g, 10);
        unsigned offset = field(g, 12), advance = field(g, 14);
        EXPECT_EQ(field(g, 2), 0u);
        EXPECT_LE(x + width, size.width);
        EXPECT_LE(y + height, size.height);
        EXPECT_GT(width, 0u);
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(advance, width + 1) << "one column between neighbours";
        // Capitals and digits fit the 7-pixel labels; descenders reach 2 below.
        unsigned code = field(g, 0);
        if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
            EXPECT_EQ(height, 7u);
        }
        EXPECT_LE(height, 9u);
    }
}

TEST_F(EditorFontTest, GlyphCellsDoNotOverlap)
{
    for (unsigned a = 0; a < glyphCount(); ++a) {
        for (unsigned b = a + 1; b < glyphCount(); ++b) {
            int i = static_cast<int>(a), j = static_cast<int>(b);
            bool apart = field(i, 4) + field(i, 8) <= field(j, 4) || field(j, 4) + field(j, 8) <= field(i, 4) ||
                         field(i, 6) + field(i, 10) <= field(j, 6) || field(j, 6) + field(j, 10) <= field(i, 6);
            EXPECT_TRUE(apart) << char(field(i, 0)) << " and " << char(field(j, 0));
        }
    }
}

}  // namespace
