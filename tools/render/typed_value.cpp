/*
 * Reads numbers out of text, both what a user types and what a plug-in displays, and writes
 * numbers back in short form. Both readers lower and trim the text and pass it to scanNumber(),
 * which returns a cleaned copy for strtod and the length it used. They differ in what may follow:
 * readTypedNumber() accepts only a known unit, while readShownNumber() ignores the rest and works
 * out the precision from the decimals.
 */
#include "typed_value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "name_match.h"

namespace {

struct UnitWord {
    const char* word;  // lower case
    TypedUnit unit;
    double scale;
};

// Longest words first, so "khz" is not read as "k" followed by "hz".
constexpr UnitWord kUnitWords[] = {
    {"khz", TypedUnit::kHertz, 1000.0}, {"hz", TypedUnit::kHertz, 1.0},  {"k", TypedUnit::kHertz, 1000.0},
    {"db", TypedUnit::kDecibel, 1.0},   {"%", TypedUnit::kPercent, 1.0},
};

// Indexed by the value of TypedUnit, so the order must follow that enum.
constexpr const char* kUnitNames[] = {"", "Hz", "dB", "%"};

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Sign, digits with at most one decimal point or comma, an exponent; or "inf".
// Answers the length read, 0 when the text does not start with a number.
size_t scanNumber(const std::string& text, std::string& normalised, bool& comma, bool& twoSeparators)
{
    // The text must already be in lower case, as "inf" and the exponent's "e" are matched only
    // that way.
    size_t at = 0;
    normalised.clear();
    comma = twoSeparators = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        normalised += text[at++];
    if (text.compare(at, 3, "inf") == 0) {
        normalised += "inf";
        return at + 3;
    }
    size_t digits = 0;
    bool separator = false;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (isDigit(c)) {
            normalised += c;
            ++digits;
        } else if (c == '.' || c == ',') {
            twoSeparators = twoSeparators || separator;
            separator = true;
            comma = comma || c == ',';
            // A comma is stored as a point, so "0,35" leaves here as "0.35". A second mark is only
            // flagged, and the caller decides what to do with it.
            normalised += '.';
        } else {
            break;
        }
    }
    // A lone sign or point is no number.
    if (digits == 0)
        return 0;
    // An exponent is taken only when digits follow: "2e3" is read whole, while "2e" stops after
    // the 2 and leaves the "e" to the caller.
    if (at + 1 < text.size() && (text[at] == 'e') && (isDigit(text[at + 1]) || text[at + 1] == '-')) {
        size_t exponent = at + 1 + (text[at + 1] == '-' ? 1 : 0);
        size_t end = exponent;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        if (end > exponent) {
            normalised += text.substr(at, end - at);
            at = end;
        }
    }
    return at;
}

}  // namespace

TypedReading readTypedNumber(const std::string& text, TypedNumber& number)
{
    std::string lower = lowerTrimmed(text);
    std::string normalised;
    bool twoSeparators = false;
    size_t length = scanNumber(lower, normalised, number.decimalComma, twoSeparators);
    if (length == 0)
        return TypedReading::kNotANumber;
    // The whole remainder has to equal a unit word. "20 kHz" leaves "khz", which gives hertz and a
    // scale of 1000, so the value becomes 20000; "20 kHzz" is not a number.
    std::string rest = trimmed(lower.substr(length));
    double scale = 1.0;
    number.unit = TypedUnit::kNone;
    if (!rest.empty()) {
        const UnitWord* found = nullptr;
        for (const UnitWord& word : kUnitWords)
            if (rest == word.word) {
                found = &word;
                break;
            }
        // Comes before the test for two marks, so a text like "1.2.3 x" counts as a word and can
        // still match a choice by name.
        if (found == nullptr)
            return TypedReading::kNotANumber;
        number.unit = found->unit;
        scale = found->scale;
    }
    // "1,000.5" or "1.000,5": which mark is the decimal point cannot be told.
    if (twoSeparators)
        return TypedReading::kAmbiguousComma;
    number.value = std::strtod(normalised.c_str(), nullptr) * scale;
    if (std::isnan(number.value))
        return TypedReading::kNotANumber;
    return TypedReading::kNumber;
}

TypedUnit unitOfLabel(const std::string& label)
{
    std::string unit = lowerTrimmed(label);
    if (unit == "hz")
        return TypedUnit::kHertz;
    if (unit == "db")
        return TypedUnit::kDecibel;
    if (unit == "%")
        return TypedUnit::kPercent;
    return TypedUnit::kNone;
}

const char* unitName(TypedUnit unit)
{
    return kUnitNames[static_cast<int>(unit)];
}

bool readShownNumber(const std::string& shown, ShownNumber& number)
{
    std::string lower = lowerTrimmed(shown);
    std::string normalised;
    bool comma = false, twoSeparators = false;
    size_t length = scanNumber(lower, normalised, comma, twoSeparators);
    // Two marks leave the value in doubt, so such a display counts as showing no number.
    if (length == 0 || twoSeparators)
        return false;
    number.value = std::strtod(normalised.c_str(), nullptr);
    size_t point = normalised.find('.');
    size_t exponent = normalised.find('e');
    // "40.0" has one decimal and so a half step of 0.05; "3162" has none and gets 0.5.
    size_t decimals = point == std::string::npos
                          ? 0
                          : (exponent == std::string::npos ? normalised.size() : exponent) - point - 1;
    number.halfStep = 0.5 * std::pow(10.0, -static_cast<double>(decimals));
    return !std::isnan(number.value);
}

std::string humanNumber(double value)
{
    // Infinities are spelled out in the form scanNumber() reads back.
    if (std::isinf(value))
        return value < 0.0 ? "-inf" : "inf";
    char text[64];
    snprintf(text, sizeof(text), "%.6f", value);
    std::string result = text;
    // Stripping stops at the decimal point, so "100.000000" becomes "100." and then "100", keeping
    // its own zeros. Tiny negative values round to "-0", which is turned into "0".
    result.erase(result.find_last_not_of('0') + 1);
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result == "-0" ? "0" : result;
}
