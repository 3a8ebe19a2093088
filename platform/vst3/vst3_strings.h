// Text between the effect (UTF-8, NUL-terminated) and VST3 (UTF-16 char16
// strings of a fixed capacity, NUL-terminated).
#pragma once

#include <cstddef>
#include <string>

#include "vst3_funknown.h"

namespace vst3 {

// Copies UTF-8 text into a UTF-16 buffer of capacity units, always
// terminated; what does not fit is cut at a whole character. Characters
// beyond the basic plane become two units; bytes that are no UTF-8 become
// U+FFFD.
void copyUtf8ToUtf16(char16* to, size_t capacity, const char* from);

// A terminated UTF-16 string as UTF-8, reading at most limit units.
std::string utf16ToUtf8(const char16* from, size_t limit = 1024);

// Copies text into a char buffer of capacity bytes, always terminated.
void copyText(char8* to, size_t capacity, const char* from);

}  // namespace vst3
