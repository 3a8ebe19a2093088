/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and copies plain char text into
 * bounded buffers. Malformed input turns into the replacement character instead of stopping the
 * conversion. The two buffer writers reserve room for the terminator before they store anything.
 */
#include "vst3_strings.h"

namespace vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[at], and how many bytes it took.
char32_t decodeUtf8(const unsigned char* text, size_t& length)
{
    // The lead byte's free bits start the value and each following byte adds six. For E2 82 AC
    // that gives 0x2, then 0x82, then 0x20AC.
    const unsigned char lead = text[0];
    struct Form {
        unsigned char mask, value;
        size_t length;
        char32_t minimum;
    };
    // Lead-byte forms: the bits that say the length, and the smallest code
    // point each length may carry (shorter encodings are refused).
    static constexpr Form kForms[] = {
        {0x80, 0x00, 1, 0x0},
        {0xE0, 0xC0, 2, 0x80},
        {0xF0, 0xE0, 3, 0x800},
        {0xF8, 0xF0, 4, 0x10000},
    };
    for (const Form& form : kForms) {
        if ((lead & form.mask) != form.value)
            continue;
        char32_t point = lead & static_cast<unsigned char>(~form.mask);
        for (size_t i = 1; i < form.length; ++i) {
            // The offending byte is not counted in length, so it is decoded afresh as a new lead.
            // A NUL fails this test too, which keeps a truncated sequence from reading past the
            // terminator.
            if ((text[i] & 0xC0) != 0x80) {
                length = i;
                return kReplacement;
            }
            point = (point << 6) | (text[i] & 0x3F);
        }
        length = form.length;
        // C0 80 decodes to 0, below the minimum 0x80 for two bytes, and is refused; so are
        // surrogates. The full length is still consumed.
        const bool valid = point >= form.minimum && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        return valid ? point : kReplacement;
    }
    // Reached by a stray continuation byte or a lead of F8 and above; skipping one byte keeps the
    // caller's loop moving.
    length = 1;
    return kReplacement;
}

void appendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

void copyUtf8ToUtf16(char16* to, size_t capacity, const char* from)
{
    if (to == nullptr || capacity == 0)
        return;
    size_t used = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(from != nullptr ? from : "");
    while (*text != 0) {
        size_t length = 1;
        const char32_t point = decodeUtf8(text, length);
        const size_t units = point >= 0x10000 ? 2 : 1;
        // Equality also stops, which leaves a unit for the terminator: a pair fits a capacity of 3
        // but not of 2.
        if (used + units >= capacity)
            break;
        if (units == 2) {
            // For U+1F600 the offset is 0xF600, which splits into D83D and DE00.
            to[used++] = static_cast<char16>(0xD800 + ((point - 0x10000) >> 10));
            to[used++] = static_cast<char16>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            to[used++] = static_cast<char16>(point);
        }
        text += length;
    }
    to[used] = 0;
}

std::string utf16ToUtf8(const char16* from, size_t limit)
{
    std::string out;
    if (from == nullptr)
        return out;
    for (size_t i = 0; i < limit && from[i] != 0; ++i) {
        char32_t point = from[i];
        const bool high = point >= 0xD800 && point <= 0xDBFF;
        const bool low = point >= 0xDC00 && point <= 0xDFFF;
        // from[i] is not the terminator here, so looking one unit ahead stays within the string.
        if (high && i + 1 < limit && from[i + 1] >= 0xDC00 && from[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<char32_t>(from[i + 1]) - 0xDC00);
            ++i;
        } else if (high || low) {
            point = kReplacement;
        }
        appendUtf8(out, point);
    }
    return out;
}

void copyText(char8* to, size_t capacity, const char* from)
{
    if (to == nullptr || capacity == 0)
        return;
    size_t i = 0;
    // A null source ends the loop at once and leaves just the terminator.
    for (; from != nullptr && from[i] != 0 && i + 1 < capacity; ++i)
        to[i] = from[i];
    to[i] = 0;
}

}  // namespace vst3
