// Whole records through a host's IBStream: the effect's state is small and
// read or written in one piece.
#pragma once

#include <cstdint>
#include <vector>

#include "vst3_funknown.h"

namespace vst3 {

// Reads from the stream's position to its end into bytes. False when the
// stream fails or holds more than limit bytes (no record of ours is that long).
bool readToEnd(IBStream* stream, std::vector<uint8_t>& bytes, size_t limit);

// Writes all of bytes; false when the stream takes fewer.
bool writeAll(IBStream* stream, const std::vector<uint8_t>& bytes);

}  // namespace vst3
