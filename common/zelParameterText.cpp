/*
 * Turns text typed for a parameter into a host value. The trimmed text takes one of two paths: a
 * parameter with named choices matches a name or a number, and any other reads a number, applies
 * its unit and checks the range. Both paths end in VSTvalueFromNaturalValue, except for minus
 * infinity, which gets its host value directly. A refusal returns false and leaves hostValue as it
 * was.
 */
#include "zelParameterText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string zelTrimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    // Blank text gives an empty string; past this test a last non-blank character must exist.
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

struct ChoiceNames {
    const char* const* names;
    int count;
};

constexpr const char* kSwitchNames[2] = {"Off", "On"};

// The names of a parameter's choices; count 0 for a parameter of numbers.
ChoiceNames choicesOf(int index)
{
    const zelParameterFacts* facts = parameterFacts(index);
    // The index must be valid here; zelHostValueFromText tests the facts for null before it calls
    // this.
    switch (facts->role) {
    case zelParamRole::EngineType:
        return {kEngineNameStrs, kZelEngineCount};
    case zelParamRole::Mode:
        return {kModeNameStrs, kZelModeCount};
    case zelParamRole::BandSwitch:
        return {kSwitchNames, 2};
    default:
        return {nullptr, 0};
    }
}

bool choiceFromText(const std::string& text, ChoiceNames choices, float& natural)
{
    std::string wanted = lowered(text);
    for (int choice = 0; choice < choices.count; ++choice) {
        if (wanted == lowered(choices.names[choice])) {
            natural = static_cast<float>(choice);
            return true;
        }
    }
    // Names were tried first, so a number is only the fallback. At most two digits keeps atoi from
    // overflowing, and the empty test is needed because an empty string has no non-digit either.
    // With four choices "3" gives 3 and "4" is refused.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 2)
        return false;
    int number = std::atoi(text.c_str());
    if (number >= choices.count)
        return false;
    natural = static_cast<float>(number);
    return true;
}

// The number at the start of text, a decimal comma read as a point; rest is
// what follows it. False when there is no number or both marks appear.
bool leadingNumber(std::string text, double& number, std::string& rest)
{
    bool comma = text.find(',') != std::string::npos;
    bool point = text.find('.') != std::string::npos;
    if (comma && point)
        return false;
    if (comma) {
        // A second comma is refused, so commas can't group thousands: "1,5" is 1.5 and "1,000" is
        // 1.
        if (text.find(',') != text.rfind(','))
            return false;
        text[text.find(',')] = '.';
    }
    const char* start = text.c_str();
    char* end = nullptr;
    number = std::strtod(start, &end);
    // strtod also accepts "inf" and "nan" and overflows on "1e999"; the finite test refuses them.
    if (end == start || !std::isfinite(number))
        return false;
    rest = lowered(zelTrimmed(end));
    return true;
}

struct UnitScale {
    const char* unit;
    const char* suffix;
    double factor;
};

constexpr UnitScale kUnitScales[] = {
    {"Hz", "", 1.0}, {"Hz", "hz", 1.0}, {"Hz", "khz", 1000.0}, {"Hz", "k", 1000.0},
    {"dB", "", 1.0}, {"dB", "db", 1.0}, {"", "", 1.0},         {"", "%", 0.01},
};

bool scaledByUnit(const char* units, const std::string& suffix, double& number)
{
    for (const UnitScale& scale : kUnitScales) {
        // Both strings must match one row, with the suffix already in lower case. "3 kHz" arrives
        // as 3 and "khz" and becomes 3000; "50%" becomes 0.5, but only for a parameter without a
        // unit.
        if (std::string(units) == scale.unit && suffix == scale.suffix) {
            number *= scale.factor;
            return true;
        }
    }
    return false;
}

bool isMinusInfinity(const std::string& text, const char* units)
{
    std::string value = lowered(text);
    return std::string(units) == "dB" && (value == "-inf" || value == "-inf db" || value == "-infdb");
}

}  // namespace

bool zelHostValueFromText(const zelParameterManager& parameters, int index, const char* text, float& hostValue)
{
    const zelParameterFacts* facts = parameterFacts(index);
    if (facts == nullptr || text == nullptr)
        return false;
    std::string typed = zelTrimmed(text);
    float natural = 0.0f;
    ChoiceNames choices = choicesOf(index);
    if (choices.count > 0) {
        if (!choiceFromText(typed, choices, natural))
            return false;
        hostValue = parameters.VSTvalueFromNaturalValue(index, natural);
        return true;
    }
    // This must come before leadingNumber, which refuses infinities.
    if (isMinusInfinity(typed, facts->units)) {
        hostValue = 0.0f;
        return true;
    }
    double number = 0.0;
    std::string suffix;
    if (!leadingNumber(typed, number, suffix) || !scaledByUnit(facts->units, suffix, number))
        return false;
    // Half a step of the display's last digit above and below the range is
    // still the range's end, as the display would show it.
    const double slack = 0.005 * (facts->maximum - facts->minimum);
    // For a range of 0 to 1 the slack is 0.005, so "100.4%" passes and is clamped to 1, while
    // "101%" is refused.
    if (number < facts->minimum - slack || number > facts->maximum + slack)
        return false;
    natural = static_cast<float>(std::fmin(std::fmax(number, facts->minimum), facts->maximum));
    hostValue = parameters.VSTvalueFromNaturalValue(index, natural);
    return true;
}
