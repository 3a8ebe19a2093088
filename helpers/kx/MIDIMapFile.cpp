/*
 * Turns a controller map into decimal text and back, and moves that text to and from a per-user
 * file. Saving formats the whole map before one atomic write; loading reads a bounded block and
 * gives it to the same parser that callers can use directly. Parsing splits the text at
 * separators, reads each token as a clamped number and pairs the numbers up. No state outlives a
 * call, so guarding a shared map is up to the caller.
 */
#include "MIDIMapFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "os_files.h"

namespace {

constexpr int kNoController = -1;

bool isSeparator(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An optional sign, then the digits up to the first other character; no digits
// read as 0. Numbers beyond the range of int stop at INT_MIN or INT_MAX instead of
// overflowing.
int readDecimal(const char* token, const char* end)
{
    bool negative = false;
    if (token < end && (*token == '+' || *token == '-')) {
        negative = *token == '-';
        ++token;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t magnitude = 0;
    for (; token < end && isDigit(*token); ++token) {
        magnitude = magnitude * 10 + (*token - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside 64 bits,
        // however long the token: 99999999999 ends as 2147483647.
        if (magnitude > limit)
            magnitude = limit;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Controller numbers keep their low eight bits, as a signed byte.
int8_t wrapToSignedByte(int value)
{
    // 200 becomes -56, and 256 becomes 0.
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu));
}

// Calls take(number) for each token of the text, in order.
template <typename Take>
void forEachNumber(const char* text, std::size_t length, Take&& take)
{
    const char* end = text + length;
    const char* p = text;
    while (p < end) {
        while (p < end && isSeparator(*p))
            ++p;
        if (p == end)
            break;
        const char* token = p;
        while (p < end && !isSeparator(*p))
            ++p;
        // Every token counts towards a pair, even without digits: "12abc" gives 12, "abc" gives 0,
        // and a tab does not split "5\t7", which gives 5.
        take(readDecimal(token, p));
    }
}

}  // namespace

std::string FormatMIDIMap(const kx_midiMap& map)
{
    std::string text;
    char line[32];
    for (const kx_midiBinding& binding : map) {
        const int length = std::snprintf(line, sizeof line, "%d %d\n", binding.parameter,
                                         static_cast<int>(binding.controller));
        // The longest line, "-2147483648 -128\n", has 17 characters, so the buffer never truncates
        // it.
        text.append(line, static_cast<std::size_t>(length));
    }
    return text;
}

int SaveMIDIMap(const kx_userFile& file, const kx_midiMap& map)
{
    if (file.vendorFolder == nullptr || file.fileName == nullptr)
        return EINVAL;
    std::string path;
    if (const int error = osUserVendorFile(file.vendorFolder, file.fileName, true, path))
        return error;
    const std::string text = FormatMIDIMap(map);
    return osWriteFileAtomically(path, text.data(), text.size());
}

void ParseMIDIMap(const char* text, std::size_t length, kx_midiMap& map)
{
    bool haveParameter = false;
    int parameter = 0;
    forEachNumber(text, length, [&](int number) {
        if (!haveParameter) {
            parameter = number;
            haveParameter = true;
            return;
        }
        haveParameter = false;
        // The test sees the number before wrapping, so 255 is not skipped and is stored as
        // controller -1.
        if (number != kNoController)
            map.insert(wrapToSignedByte(number), parameter);
    });
}

int LoadMIDIMap(const kx_userFile& file, kx_midiMap& map)
{
    if (file.vendorFolder == nullptr || file.fileName == nullptr)
        return EINVAL;
    std::string path;
    if (const int error = osUserVendorFile(file.vendorFolder, file.fileName, false, path))
        return error;
    char text[kMIDIMapReadLimit + 1];
    std::size_t bytesRead = 0;
    // Returning before the parse is what leaves the map untouched after a failed read.
    if (const int error = osReadFile(path, text, kMIDIMapReadLimit, bytesRead))
        return error;
    text[bytesRead] = '\0';
    ParseMIDIMap(text, bytesRead, map);
    return 0;
}
