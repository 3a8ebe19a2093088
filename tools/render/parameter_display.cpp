/*
 * Finds out what a parameter shows by moving it through evenly spaced host values and reading the
 * plug-in's text at each. The constructor keeps these samples, joins equal neighbours into
 * stretches and works out the number range, and most questions are answered from that. Only the
 * search for a shown number moves the parameter again, and it too puts the old value back.
 */
#include "parameter_display.h"

#include <cmath>

#include "name_match.h"
#include "sound_range.h"
#include "typed_value.h"

namespace {

constexpr int kDisplayScanSteps = 512;  // fine enough for any list of named values a plug-in shows
constexpr int kHalvings = 24;           // past a float's resolution of 0..1

std::string withUnit(const std::string& number, const std::string& unit)
{
    return unit.empty() ? number : number + " " + unit;
}

}  // namespace

ParameterDisplay::ParameterDisplay(VstPlugin& p, VstInt32 i) : plugin(p), index(i)
{
    unit = trimmed(plugin.parameterLabel(index));
    float before = plugin.getParameter(index);
    // 513 samples, as both 0 and 1 are included.
    for (int step = 0; step <= kDisplayScanSteps; ++step) {
        float value = static_cast<float>(step) / kDisplayScanSteps;
        values.push_back(value);
        texts.push_back(textAt(value));
    }
    plugin.setParameter(index, before);
    for (size_t k = 0; k < values.size(); ++k) {
        // Only neighbours are joined: a text that comes back after another starts a new stretch. A
        // switch that flips at 0.5 gives "Off" for 0 to 255/512 and "On" for 0.5 to 1.
        if (!shown.empty() && shown.back().text == texts[k])
            shown.back().last = values[k];
        else
            shown.push_back({texts[k], values[k], values[k]});
        ShownNumber number;
        if (!readShownNumber(texts[k], number))
            continue;
        low = hasNumbers ? std::fmin(low, number.value) : number.value;
        high = hasNumbers ? std::fmax(high, number.value) : number.value;
        hasNumbers = true;
    }
    // The range told and taken is the one the sound reaches, not the one shown.
    SoundRange sound = soundRangeOf(plugin, index);
    if (sound.known && hasNumbers) {
        low = std::fmax(low, sound.low);
        high = std::fmin(high, sound.high);
    }
}

std::string ParameterDisplay::textAt(float value) const
{
    // Leaves the parameter at `value`, although the method is const; the caller has to save and
    // restore it.
    plugin.setParameter(index, value);
    return trimmed(plugin.parameterDisplay(index));
}

std::vector<std::string> ParameterDisplay::words() const
{
    std::vector<std::string> result;
    for (const DisplayStretch& stretch : shown) {
        ShownNumber number;
        if (!readShownNumber(stretch.text, number))
            result.push_back(stretch.text);
    }
    return result;
}

std::string ParameterDisplay::range() const
{
    std::string numbers = withUnit(humanNumber(low), unit) + " to " + withUnit(humanNumber(high), unit);
    std::vector<std::string> named = words();
    if (named.empty())
        return numbers;
    // Without numbers, low and high are still 0 and mean nothing, so the words stand alone.
    if (!hasNumbers)
        return quotedList(named);
    return numbers + " or " + quotedList(named);
}

float ParameterDisplay::representative(size_t k) const
{
    const DisplayStretch& stretch = shown[k];
    if (shown.size() > 1) {
        // For the middle one of three stretches this is 0.5; if that stretch covers 0.2 to 0.4
        // instead, the result is its middle, 0.3.
        float even = static_cast<float>(k) / static_cast<float>(shown.size() - 1);
        if (even >= stretch.first && even <= stretch.last)
            return even;
    }
    return 0.5f * (stretch.first + stretch.last);
}

bool ParameterDisplay::findShown(double target, float& value) const
{
    float before = plugin.getParameter(index);
    for (size_t i = 0; i + 1 < values.size(); ++i) {
        ShownNumber low, high;
        if (!readShownNumber(texts[i], low) || !readShownNumber(texts[i + 1], high))
            continue;
        // A product above zero puts both numbers on the same side of the target. For 1000,
        // neighbours showing 990 and 1012 give -10 * 12, so they enclose it; falling displays work
        // the same way.
        if ((low.value - target) * (high.value - target) > 0.0 || low.value == high.value)
            continue;
        float a = values[i], b = values[i + 1];
        for (int halving = 0; halving < kHalvings; ++halving) {
            float middle = 0.5f * (a + b);
            ShownNumber shown;
            if (!readShownNumber(textAt(middle), shown))
                break;
            // Keeps `a` on the first sample's side and `b` at or past the target, which is why `b`
            // is the answer, even when a word in between ends the search early.
            if ((low.value - target) * (shown.value - target) > 0.0)
                a = middle;
            else
                b = middle;
        }
        plugin.setParameter(index, before);
        value = b;
        return true;
    }
    plugin.setParameter(index, before);
    return false;
}

std::string shownWithUnit(VstPlugin& plugin, VstInt32 index)
{
    return withUnit(trimmed(plugin.parameterDisplay(index)), trimmed(plugin.parameterLabel(index)));
}
