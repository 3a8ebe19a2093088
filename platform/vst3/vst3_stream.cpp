/*
 * Moves byte records through a stream that may take or give fewer bytes per call than asked, so
 * both functions loop.
 */
#include "vst3_stream.h"

namespace vst3 {

bool readToEnd(IBStream* stream, std::vector<uint8_t>& bytes, size_t limit)
{
    bytes.clear();
    if (stream == nullptr)
        return false;
    uint8_t chunk[512];
    for (;;) {
        int32 got = 0;
        const tresult result = stream->read(chunk, static_cast<int32>(sizeof chunk), &got);
        // A count beyond the chunk would make the insert below read past the buffer.
        if (got < 0 || got > static_cast<int32>(sizeof chunk))
            return false;
        // The end: nothing more read (some streams answer an error there).
        if (got == 0)
            return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Tested after appending, so on failure bytes may hold up to 512 more than limit.
        if (bytes.size() > limit)
            return false;
        if (result != kResultOk)
            return true;
    }
}

bool writeAll(IBStream* stream, const std::vector<uint8_t>& bytes)
{
    if (stream == nullptr)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        int32 put = 0;
        const tresult result = stream->write(const_cast<uint8_t*>(bytes.data() + done),
                                             static_cast<int32>(bytes.size() - done), &put);
        // A zero count would loop forever, and one above the remainder would push done past the
        // end.
        if (result != kResultOk || put <= 0 || static_cast<size_t>(put) > bytes.size() - done)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace vst3
