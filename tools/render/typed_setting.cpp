/*
 * Finds the host value for a typed text by trying candidates on the live plug-in and reading its
 * display back. hostValueForTyped() sorts the text into a number or a word, then sends it to the
 * choice functions or to setNumber(), which share one Request. Most helpers move the parameter as
 * they probe, so the value it had is saved first and put back last. A candidate may come from the
 * plug-in's own text reading, from the stretches of the ParameterDisplay or from an end of the
 * host range.
 */
#include "typed_setting.h"

#include <cmath>

#include "name_match.h"
#include "parameter_display.h"
#include "typed_value.h"

namespace {

constexpr size_t kMaxListedChoices = 16;

// What a typed value reads as, and the parameter it is for.
struct Request {
    VstPlugin& plugin;
    VstInt32 index;
    const std::string& name;
    const std::string& typed;
    const ParameterDisplay& display;
    std::string& error;
};

// Leaves the parameter at `value`; hostValueForTyped() undoes this at the end.
std::string shownAt(VstPlugin& plugin, VstInt32 index, float value)
{
    plugin.setParameter(index, value);
    return trimmed(plugin.parameterDisplay(index));
}

bool showsNumber(VstPlugin& plugin, VstInt32 index, float value, double target)
{
    ShownNumber shown;
    if (!readShownNumber(shownAt(plugin, index, value), shown))
        return false;
    // Infinities must match exactly, since the difference of two equal ones is NaN and would fail
    // the test below.
    if (std::isinf(target) || std::isinf(shown.value))
        return shown.value == target;
    // A display of "3.2" has a half step of 0.05, so it stands for a typed 3.24 but not for 3.26.
    // The tiny extra terms absorb floating-point rounding at the edge.
    return std::fabs(shown.value - target) <= shown.halfStep * (1.0 + 1e-9) + 1e-9 * std::fabs(target);
}

// The plug-in's own reading of the text, kept only when the display agrees.
bool pluginReads(VstPlugin& plugin, VstInt32 index, const std::string& text, float& value)
{
    if (!plugin.parameterFromText(index, text))
        return false;
    // This is only a candidate: both callers compare the display with what was typed before they
    // accept it.
    value = plugin.getParameter(index);
    return true;
}

std::string choiceList(const ParameterDisplay& display)
{
    // Long lists are cut to their number range: 20 choices read "0 to 19", without the words.
    std::vector<std::string> words = display.words();
    if (words.size() > kMaxListedChoices)
        return "0 to " + std::to_string(words.size() - 1);
    return "0 to " + std::to_string(words.size() - 1) + " or " + quotedList(words);
}

bool chooseByNumber(const Request& r, const TypedNumber& number, float& value)
{
    const auto& stretches = r.display.stretches();
    // Choices count from 0, so with three of them 0, 1 and 2 are taken, while 3, 1.5, -1 and a
    // number with a unit are refused.
    double whole = std::floor(number.value);
    if (number.unit != TypedUnit::kNone || whole != number.value || whole < 0.0 ||
        whole >= static_cast<double>(stretches.size())) {
        r.error = "no choice \"" + r.typed + "\" for " + r.name + "; it takes " + choiceList(r.display);
        return false;
    }
    value = r.display.representative(static_cast<size_t>(whole));
    return true;
}

bool chooseByWord(const Request& r, float& value)
{
    std::string wanted = lowerTrimmed(r.typed);
    std::string unit = lowerTrimmed(r.display.label());
    // The plug-in's reading counts only if its display then shows the same words; otherwise the
    // stretches are searched, with the label allowed after the shown text.
    if (pluginReads(r.plugin, r.index, r.typed, value) && lowerTrimmed(shownAt(r.plugin, r.index, value)) == wanted)
        return true;
    const auto& stretches = r.display.stretches();
    for (size_t k = 0; k < stretches.size(); ++k) {
        std::string shown = lowerTrimmed(stretches[k].text);
        if (wanted == shown || (!unit.empty() && (wanted == shown + " " + unit || wanted == shown + unit))) {
            value = r.display.representative(k);
            return true;
        }
    }
    r.error = "cannot read \"" + r.typed + "\" as a value of " + r.name;
    if (r.display.isChoice())
        r.error += "; it takes " +
                   (stretches.size() <= kMaxListedChoices ? quotedList(r.display.words()) : choiceList(r.display));
    else
        r.error += " (it takes " + r.display.range() + "; @0..1 sets a host value)";
    return false;
}

// The typed number in the display's own unit, or false with the reason.
bool inDisplayUnit(const Request& r, const TypedNumber& number, double& target)
{
    TypedUnit shownUnit = unitOfLabel(r.display.label());
    target = number.value;
    if (number.unit == TypedUnit::kNone || number.unit == shownUnit)
        return true;
    // A display without a known unit that stays within 0 to 1 is taken as a fraction, so "50%"
    // becomes 0.5.
    bool fraction = shownUnit == TypedUnit::kNone && r.display.lowest() >= 0.0 && r.display.highest() <= 1.0;
    if (number.unit == TypedUnit::kPercent && fraction) {
        target = number.value / 100.0;
        return true;
    }
    std::string shows = r.display.label().empty() ? "plain numbers" : r.display.label();
    r.error = r.name + " shows " + shows + ", not " + unitName(number.unit) + " (it takes " + r.display.range() + ")";
    return false;
}

bool setNumber(const Request& r, const TypedNumber& number, float& value)
{
    double target = 0.0;
    if (!inDisplayUnit(r, number, target))
        return false;
    // A typed number may miss an end by the display's own rounding: if the ends show one decimal,
    // the slack is 0.05, and 10.04 passes for a highest of 10.0 while 10.1 is refused.
    double slack = 0.5;  // half a step of what the display shows at its ends
    const auto& stretches = r.display.stretches();
    ShownNumber first, last;
    if (readShownNumber(stretches.front().text, first) && readShownNumber(stretches.back().text, last))
        slack = std::fmax(first.halfStep, last.halfStep);
    bool below = target<r.display.lowest() - slack, above = target> r.display.highest() + slack;
    // An infinite target passes only where the display itself reaches that infinity.
    if (below || above || (std::isinf(target) && target != r.display.lowest() && target != r.display.highest())) {
        r.error = r.name + " takes " + r.display.range() + "; \"" + r.typed + "\" is outside";
        return false;
    }
    // Tries the plug-in's own reading first, then a search of the display. Both have to pass
    // showsNumber(), so a reading that lands on another value falls through to the next route.
    std::string text = humanNumber(target);
    if (pluginReads(r.plugin, r.index, text, value) && showsNumber(r.plugin, r.index, value, target))
        return true;
    if (r.display.findShown(target, value) && showsNumber(r.plugin, r.index, value, target))
        return true;
    // Inside the range but between two shown values, or at an end the search cannot reach.
    for (float end : {0.0f, 1.0f})
        if (showsNumber(r.plugin, r.index, end, target)) {
            value = end;
            return true;
        }
    r.error = "cannot set " + r.name + " to \"" + r.typed + "\": it shows \"" + shownAt(r.plugin, r.index, value) +
              "\" nearest (it takes " + r.display.range() + ")";
    return false;
}

// "20 ms" for a plug-in whose label is "ms": the label is the display's unit.
std::string withoutOwnLabel(const std::string& typed, const std::string& label)
{
    // Labels that unitOfLabel() knows stay on, because readTypedNumber() handles those. Others are
    // cut: "20 ms" becomes "20", and with the label "kHz" a typed "2 kHz" becomes "2", in the
    // display's own unit. A text that is only the label is left whole.
    std::string lower = lowerTrimmed(typed), unit = lowerTrimmed(label);
    if (unit.empty() || unitOfLabel(label) != TypedUnit::kNone || lower.size() <= unit.size() ||
        lower.compare(lower.size() - unit.size(), unit.size(), unit) != 0)
        return typed;
    return trimmed(typed.substr(0, typed.size() - unit.size()));
}

}  // namespace

// Use `hostValue` only when the answer is true: on failure it may hold a rejected candidate.
bool hostValueForTyped(VstPlugin& plugin, VstInt32 index, const std::string& name, const std::string& typed,
                       float& hostValue, std::string& error)
{
    float before = plugin.getParameter(index);
    ParameterDisplay display(plugin, index);
    std::string text = withoutOwnLabel(typed, display.label());
    // The request keeps the text as typed, with its label, for messages and for matching words.
    Request request{plugin, index, name, typed, display, error};
    TypedNumber number;
    bool done = false;
    switch (readTypedNumber(text, number)) {
    case TypedReading::kAmbiguousComma:
        error = "\"" + typed + "\" for " + name +
                ": write one decimal point (\"0.35\" or \"0,35\"), no thousands marks";
        break;
    case TypedReading::kNumber:
        done = display.isChoice() ? chooseByNumber(request, number, hostValue) : setNumber(request, number, hostValue);
        break;
    case TypedReading::kNotANumber:
        done = chooseByWord(request, hostValue);
        break;
    }
    // Runs after failures too, since a refused value has often moved the parameter while being
    // tried.
    plugin.setParameter(index, before);
    return done;
}
