#include "gui_png.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kChunkFrame = 12;  // length, type and CRC around the data
constexpr uint32_t kLargestSide = 32767;

uint32_t bigEndian32(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

struct Chunk {
    const unsigned char* type = nullptr;
    const unsigned char* data = nullptr;
    size_t length = 0;
};

// Walks the chunks after the signature, checking each one's bounds and CRC.
class ChunkReader {
public:
    ChunkReader(const unsigned char* bytes, size_t size) : bytes(bytes), size(size), position(sizeof(kSignature)) {}

    bool next(Chunk& chunk)
    {
        if (size - position < kChunkFrame)
            return false;
        size_t length = bigEndian32(bytes + position);
        if (length > size - position - kChunkFrame)
            return false;
        const unsigned char* type = bytes + position + 4;
        uint32_t expected = bigEndian32(type + 4 + length);
        if (crc32(0L, type, static_cast<uInt>(length + 4)) != expected)
            return false;
        chunk = Chunk{type, type + 4, length};
        position += kChunkFrame + length;
        return true;
    }

private:
    const unsigned char* bytes;
    size_t size;
    size_t position;
};

bool isType(const Chunk& chunk, const char* name)
{
    return std::memcmp(chunk.type, name, 4) == 0;
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;  // 3 for RGB, 4 for RGBA
    size_t rowBytes() const { return size_t(width) * size_t(channels); }
};

// Only the layout this decoder handles: 8-bit RGB or RGBA, not interlaced.
bool readHeader(const Chunk& chunk, Header& header)
{
    if (!isType(chunk, "IHDR") || chunk.length != 13)
        return false;
    const unsigned char* data = chunk.data;
    header.width = bigEndian32(data);
    header.height = bigEndian32(data + 4);
    unsigned depth = data[8], colourType = data[9], compression = data[10], filter = data[11], interlace = data[12];
    header.channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
    return header.width != 0 && header.height != 0 && header.width <= kLargestSide && header.height <= kLargestSide &&
           depth == 8 && header.channels != 0 && compression == 0 && filter == 0 && interlace == 0;
}

// Inflates the IDAT chunks' stream a block of rows at a time (a filter byte
// before each row): blocks large enough for zlib's fast loop, small enough to
// stay in the cache while they are converted. The zlib checksum is not
// computed: the chunk CRCs have already checked every compressed byte. Any
// chunk but IDAT before the image is complete (a palette, a transparency key,
// gamma or colour-space information) ends the stream, and so leaves the
// picture to cairo, which knows what it does with them.
class RowInflater {
public:
    explicit RowInflater(ChunkReader& chunks) : chunks(chunks) { ready = inflateInit(&stream) == Z_OK; }
    ~RowInflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;

    // Fills out completely; false when the stream ends or breaks first.
    bool fill(unsigned char* out, size_t size)
    {
        if (!ready)
            return false;
        inflateValidate(&stream, 0);
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(size);
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0 && !nextData())
                return false;
            int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                return stream.avail_out == 0;
            if (status != Z_OK)
                return false;
        }
        return true;
    }

private:
    bool nextData()
    {
        Chunk chunk;
        if (!chunks.next(chunk) || !isType(chunk, "IDAT"))
            return false;
        stream.next_in = const_cast<unsigned char*>(chunk.data);
        stream.avail_in = static_cast<uInt>(chunk.length);
        return true;
    }

    ChunkReader& chunks;
    z_stream stream = {};
    bool ready = false;
};

unsigned char paethPredictor(int left, int up, int upLeft)
{
    int estimate = left + up - upLeft;
    int toLeft = estimate > left ? estimate - left : left - estimate;
    int toUp = estimate > up ? estimate - up : up - estimate;
    int toUpLeft = estimate > upLeft ? estimate - upLeft : upLeft - estimate;
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<unsigned char>(left);
    return static_cast<unsigned char>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes one row's filter in place; previous is the row above, already
// unfiltered, or null for the first row (which filters against zeros).
bool unfilterRow(unsigned filter, unsigned char* row, const unsigned char* previous, size_t length, size_t pixelBytes)
{
    auto left = [&](size_t i) -> int { return i >= pixelBytes ? row[i - pixelBytes] : 0; };
    auto up = [&](size_t i) -> int { return previous != nullptr ? previous[i] : 0; };
    auto upLeft = [&](size_t i) -> int {
        return previous != nullptr && i >= pixelBytes ? previous[i - pixelBytes] : 0;
    };
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = pixelBytes; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - pixelBytes]);
        return true;
    case 2:
        for (size_t i = 0; previous != nullptr && i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + previous[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + ((left(i) + up(i)) >> 1));
        return true;
    case 4:
        for (size_t i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + paethPredictor(left(i), up(i), upLeft(i)));
        return true;
    }
    return false;
}

// cairo's premultiplication, to give exactly the pixels its reader gives.
uint32_t premultiplied(uint32_t alpha, uint32_t colour)
{
    uint32_t product = alpha * colour + 0x80;
    return (product + (product >> 8)) >> 8;
}

// One loop per layout, so that the opaque one has no branch per pixel.
void convertRow(const unsigned char* row, const Header& header, uint32_t* target)
{
    if (header.channels == 3) {
        for (uint32_t x = 0; x < header.width; ++x, row += 3)
            target[x] = 0xff000000u | (uint32_t(row[0]) << 16) | (uint32_t(row[1]) << 8) | uint32_t(row[2]);
        return;
    }
    for (uint32_t x = 0; x < header.width; ++x, row += 4) {
        uint32_t alpha = row[3];
        uint32_t red = row[0], green = row[1], blue = row[2];
        if (alpha != 0xff) {
            red = premultiplied(alpha, red);
            green = premultiplied(alpha, green);
            blue = premultiplied(alpha, blue);
        }
        target[x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
}

bool decodeRows(RowInflater& inflater, const Header& header, unsigned char* data, size_t stride)
{
    constexpr size_t kBlockBytes = 64 * 1024;
    size_t rowBytes = header.rowBytes();
    size_t storedRow = rowBytes + 1;
    size_t rowsPerBlock = kBlockBytes / storedRow > 0 ? kBlockBytes / storedRow : 1;
    std::vector<unsigned char> block(rowsPerBlock * storedRow);
    std::vector<unsigned char> lastRow(rowBytes);
    const unsigned char* previous = nullptr;
    for (uint32_t y = 0; y < header.height;) {
        size_t rows = std::min<size_t>(rowsPerBlock, header.height - y);
        if (!inflater.fill(block.data(), rows * storedRow))
            return false;
        for (size_t i = 0; i < rows; ++i, ++y) {
            unsigned char* row = block.data() + i * storedRow;
            if (!unfilterRow(row[0], row + 1, previous, rowBytes, size_t(header.channels)))
                return false;
            convertRow(row + 1, header, reinterpret_cast<uint32_t*>(data + size_t(y) * stride));
            previous = row + 1;
        }
        // The next block's first row is unfiltered against this one's last.
        std::memcpy(lastRow.data(), previous, rowBytes);
        previous = lastRow.data();
    }
    return true;
}

cairo_surface_t* surfaceFromStream(RowInflater& inflater, const Header& header)
{
    cairo_format_t format = header.channels == 3 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* surface = cairo_image_surface_create(format, int(header.width), int(header.height));
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        decodeRows(inflater, header, cairo_image_surface_get_data(surface),
                   size_t(cairo_image_surface_get_stride(surface)))) {
        cairo_surface_mark_dirty(surface);
        return surface;
    }
    cairo_surface_destroy(surface);
    return nullptr;
}

// The common layout decoded here; false (with nothing made) for any other.
bool decodeCommonLayout(const unsigned char* bytes, size_t size, cairo_surface_t*& surface)
{
    if (size < sizeof(kSignature) || std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0)
        return false;
    ChunkReader chunks(bytes, size);
    Chunk first;
    Header header;
    if (!chunks.next(first) || !readHeader(first, header))
        return false;
    RowInflater inflater(chunks);
    surface = surfaceFromStream(inflater, header);
    return surface != nullptr;
}

struct StreamReader {
    const unsigned char* bytes;
    size_t size;
    size_t position;
};

cairo_status_t readStream(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<StreamReader*>(closure);
    if (reader->size - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodeWithCairo(const unsigned char* bytes, size_t size)
{
    StreamReader reader = {bytes, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readStream, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    return decoded;
}

}  // namespace

cairo_surface_t* decodePng(const unsigned char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    cairo_surface_t* surface = nullptr;
    if (decodeCommonLayout(bytes, size, surface))
        return surface;
    return decodeWithCairo(bytes, size);
}
