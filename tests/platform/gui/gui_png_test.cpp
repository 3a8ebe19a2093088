// The PNG decoder against cairo's own reader: for every picture, whichever
// path decodes it, the pixels must be the ones cairo gives, since the 100 %
// editor's pixels are pinned to them.
#include "gui_png.h"
#include "tressmor_resources.h"

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Emits the most significant byte first, the byte order PNG uses for its lengths, sizes and
// checksums: 0x00000107 is appended as 00 00 01 07.
void appendBigEndian(Bytes& out, uint32_t value)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk is length, type, data and CRC. The length counts the data alone, while the CRC covers
// type and data. Exactly four characters of type are copied, so a shorter string would be read
// past its end.
void appendChunk(Bytes& out, const char* type, const Bytes& data)
{
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    // Taken after the length so that the checksum starts at the type. It is an index and not a
    // pointer because the inserts below may move the vector's storage.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    appendBigEndian(out, static_cast<uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(data.size() + 4))));
}

struct PngRecipe {
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned colourType = 6;  // 2 RGB, 6 RGBA
    unsigned depth = 8;
    size_t idatPiece = 0;                                    // split the stream into IDAT chunks of this size (0: one)
    std::vector<std::pair<std::string, Bytes>> extraChunks;  // before the image data
};

// Random rows, each under the filter type its row number picks from filters.
// The bytes need not come from a real encoder: whatever they are, cairo's
// reader says what they mean. Small values make the Paeth predictor's ties
// common; the occasional large one makes sums wrap.
Bytes randomRows(const PngRecipe& recipe, const std::vector<unsigned char>& filters, unsigned seed)
{
    // Anything but colour type 2 counts as four channels. With the whole bytes of depth this gives
    // the row length: 5 pixels of RGBA at 16 bits are 5 * 4 * 2 = 40 bytes, without the filter
    // byte.
    size_t channels = recipe.colourType == 2 ? 3 : 4;
    size_t rowBytes = recipe.width * channels * (recipe.depth / 8);
    // A fixed seed gives the same picture on every run, so a failing case can be repeated.
    std::mt19937 random(seed);
    Bytes rows;
    for (uint32_t y = 0; y < recipe.height; ++y) {
        // Each row begins with its filter byte. The list repeats when it is shorter than the
        // picture: with {4, 1, 3}, row 3 gets 4 again. It must not be empty, since its size is the
        // divisor.
        rows.push_back(filters[y % filters.size()]);
        for (size_t i = 0; i < rowBytes; ++i)
            rows.push_back(static_cast<unsigned char>(random() % 9 == 0 ? random() : random() % 3));
    }
    return rows;
}

// Wraps rows into a complete file without checking that they fit the recipe's size. The test of
// broken pictures relies on that to build files whose chunks are whole but whose contents are
// wrong.
Bytes makePng(const PngRecipe& recipe, const Bytes& rows)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    appendBigEndian(header, recipe.width);
    appendBigEndian(header, recipe.height);
    // The three zeros are the compression method, the filter method and no interlacing, which
    // complete the 13 bytes of IHDR.
    header.insert(header.end(),
                  {static_cast<unsigned char>(recipe.depth), static_cast<unsigned char>(recipe.colourType), 0, 0, 0});
    appendChunk(png, "IHDR", header);
    // These go between IHDR and the first IDAT, where PNG expects gAMA, bKGD and tRNS.
    for (const auto& [type, data] : recipe.extraChunks)
        appendChunk(png, type.c_str(), data);
    // compressBound gives the worst case, and compress2 then replaces packedSize with the length
    // really used. Without the resize that follows, the unused tail would end up in the IDAT data.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 6);
    packed.resize(packedSize);
    // With 0 the piece is the whole stream, so the loop below runs once. A zlib stream has a
    // header and a checksum even for empty input, so the step cannot be zero.
    size_t piece = recipe.idatPiece == 0 ? packed.size() : recipe.idatPiece;
    // The last piece takes what is left: 20 packed bytes in pieces of 7 become chunks of 7, 7 and
    // 6. The decoder has to join them again, since the cuts ignore row borders.
    for (size_t start = 0; start < packed.size(); start += piece)
        appendChunk(png, "IDAT",
                    Bytes(packed.begin() + static_cast<long>(start),
                          packed.begin() + static_cast<long>(std::min(packed.size(), start + piece))));
    appendChunk(png, "IEND", {});
    return png;
}

// A cursor over bytes it does not own. position stays at or below the size, which keeps the
// subtraction in readBytes from wrapping.
struct Reader {
    const Bytes* bytes;
    size_t position;
};

// Cairo's read callback: it delivers the full length or fails, and a failed read leaves the
// position where it was.
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<Reader*>(closure);
    if (reader->bytes->size() - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodeWithCairo(const Bytes& png)
{
    // The cursor can live on the stack because cairo reads the whole stream before the call
    // returns.
    Reader reader = {&png, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    // Cairo reports failure through a surface in an error state, not through null. Such a surface
    // is released and turned into nullptr, so that a refusal looks the same from both decoders.
    // Otherwise the caller owns the surface.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// Both decoders' answers: equal formats, sizes and every pixel, or both none.
::testing::AssertionResult decodesAsCairoDoes(const Bytes& png)
{
    cairo_surface_t* expected = decodeWithCairo(png);
    cairo_surface_t* decoded = decodePng(png.data(), png.size());
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (expected == nullptr || decoded == nullptr) {
        // At least one pointer is null here, so they are equal only if both decoders refused the
        // picture, which counts as agreement.
        if (expected != decoded)
            result = ::testing::AssertionFailure() << (expected == nullptr ? "cairo refused it" : "not decoded");
    } else if (cairo_image_surface_get_format(expected) != cairo_image_surface_get_format(decoded) ||
               cairo_image_surface_get_width(expected) != cairo_image_surface_get_width(decoded) ||
               cairo_image_surface_get_height(expected) != cairo_image_surface_get_height(decoded)) {
        result = ::testing::AssertionFailure() << "another format or size";
    } else {
        int width = cairo_image_surface_get_width(expected);
        // The loop stops at the first row that differs, so the message names that one.
        for (int y = 0; y < cairo_image_surface_get_height(expected) && result; ++y) {
            const unsigned char* want = cairo_image_surface_get_data(expected) +
                                        y * cairo_image_surface_get_stride(expected);
            const unsigned char* got = cairo_image_surface_get_data(decoded) +
                                       y * cairo_image_surface_get_stride(decoded);
            // Each surface is stepped by its own stride and compared over width * 4 bytes, which
            // leaves any padding at the end of a row out of it.
            if (std::memcmp(want, got, 4 * static_cast<size_t>(width)) != 0)
                result = ::testing::AssertionFailure() << "pixels differ in row " << y;
        }
    }
    if (expected != nullptr)
        cairo_surface_destroy(expected);
    if (decoded != nullptr)
        cairo_surface_destroy(decoded);
    return result;
}

struct DecodeCase {
    const char* what;
    PngRecipe recipe;
    std::vector<unsigned char> filters;
};

TEST(PngDecoderTest, GivesCairosPixelsForEveryFilterLayoutAndChunkSplit)
{
    // The recipe's numbers are width, height, colour type, depth and IDAT piece, followed by the
    // extra chunks; the last braces hold the filters. {13, 11, 6, 8, 7, {}} is 13 x 11 RGBA, whose
    // rows take 1 + 52 = 53 bytes before packing, cut into chunks of 7 packed bytes.
    const DecodeCase cases[] = {
        {"RGBA, no filter", {7, 5, 6, 8, 0, {}}, {0}},
        {"RGBA, sub", {7, 5, 6, 8, 0, {}}, {1}},
        {"RGBA, up (first row against zeros)", {7, 5, 6, 8, 0, {}}, {2}},
        {"RGBA, average", {7, 5, 6, 8, 0, {}}, {3}},
        {"RGBA, Paeth", {7, 5, 6, 8, 0, {}}, {4}},
        {"RGB, every filter in turn", {9, 10, 2, 8, 0, {}}, {0, 1, 2, 3, 4}},
        {"one pixel wide", {1, 12, 6, 8, 0, {}}, {4, 3, 2, 1, 0}},
        {"stream split inside rows", {13, 11, 6, 8, 7, {}}, {4, 1, 3}},
        // Rows cross the decoder's blocks, so a block's first row is
        // unfiltered against the previous block's last.
        {"larger than a block, RGBA", {300, 120, 6, 8, 8192, {}}, {2, 4, 3, 1, 0}},
        {"larger than a block, RGB", {517, 90, 2, 8, 8192, {}}, {3, 2, 4}},
        // Layouts and chunks left to cairo's reader.
        {"16 bits a channel", {5, 4, 6, 16, 0, {}}, {4}},
        {"with a gamma chunk", {6, 4, 2, 8, 0, {{"gAMA", {0, 0, 0xb1, 0x8f}}}}, {1}},
        {"with a background chunk", {6, 4, 6, 8, 0, {{"bKGD", {0, 1, 0, 2, 0, 3}}}}, {2}},
        {"RGB with a transparent colour", {6, 4, 2, 8, 0, {{"tRNS", {0, 5, 0, 5, 0, 5}}}}, {0}},
    };
    unsigned seed = 1;
    for (const DecodeCase& c : cases) {
        Bytes png = makePng(c.recipe, randomRows(c.recipe, c.filters, seed++));
        EXPECT_TRUE(decodesAsCairoDoes(png)) << c.what;
    }
}

TEST(PngDecoderTest, BrokenPicturesAreRefused)
{
    PngRecipe recipe{8, 6, 6, 8, 0, {}};
    Bytes rows = randomRows(recipe, {4}, 99);
    // The undamaged picture must decode first; otherwise the refusals below would prove nothing
    // about the damage.
    Bytes good = makePng(recipe, rows);
    cairo_surface_t* decodedGood = decodePng(good.data(), good.size());
    ASSERT_NE(decodedGood, nullptr);
    cairo_surface_destroy(decodedGood);

    Bytes badCrc = good;
    badCrc[40] ^= 0x10;  // inside the image data
    Bytes unknownFilter = rows;
    // Byte 0 is the first row's filter type, and PNG defines only 0 to 4.
    unknownFilter[0] = 5;
    Bytes shortStream = rows;
    // A row is 1 + 8 * 4 = 33 bytes, so the last one keeps 24. The stream is packed afterwards and
    // is valid in itself; only the picture is incomplete.
    shortStream.resize(rows.size() - 9);
    // IEND takes the last 12 bytes and the CRC of IDAT the 4 before it, so the cut also removes
    // the last 4 bytes of the packed stream.
    Bytes cutFile(good.begin(), good.end() - 20);
    for (const Bytes& broken : {badCrc, makePng(recipe, unknownFilter), makePng(recipe, shortStream), cutFile,
                                Bytes{1, 2, 3, 4}, Bytes(good.begin(), good.begin() + 8)}) {
        cairo_surface_t* decoded = decodePng(broken.data(), broken.size());
        EXPECT_EQ(decoded, nullptr);
        if (decoded != nullptr)
            cairo_surface_destroy(decoded);
    }
    EXPECT_EQ(decodePng(nullptr, 0), nullptr);
}

TEST(PngDecoderTest, EveryEmbeddedPictureDecodesToCairosPixels)
{
    int pictures = 0;
    for (int i = 0; i < kTressmorArtwork.resourceCount; ++i) {
        const OsResource& resource = kTressmorArtwork.resources[i];
        if (std::strcmp(resource.type, "png") != 0)
            continue;
        // Counted so that a table without any PNG fails at the end instead of passing with nothing
        // compared.
        ++pictures;
        EXPECT_TRUE(decodesAsCairoDoes(Bytes(resource.bytes, resource.bytes + resource.size))) << resource.name;
    }
    EXPECT_GT(pictures, 0);
}

}  // namespace
