// A text buffer prefilled with a sentinel, to see exactly how far a text
// operation wrote.
#pragma once

#include <cstring>
#include <string>

constexpr char kSentinel = '#';

struct TextBuffer {
    TextBuffer() { std::memset(bytes, kSentinel, sizeof bytes); }
    int written() const
    {
        int last = -1;
        for (int i = 0; i < static_cast<int>(sizeof bytes); ++i) {
            if (bytes[i] != kSentinel) {
                last = i;
            }
        }
        return last + 1;
    }
    std::string str() const { return bytes; }
    char bytes[80];
};
