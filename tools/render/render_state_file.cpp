#include "render_state_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "name_match.h"
#include "parameter_display.h"
#include "sound_range.h"
#include "typed_setting.h"
#include "typed_value.h"

namespace {

// A # that starts the line or follows a blank begins a comment; one inside a
// value ("Mix#2") does not.
std::string withoutComment(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

std::string hostValueText(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "@%.9g", static_cast<double>(value));
    return text;
}

// The name a line should use: the short name when it finds this parameter
// again, else the index.
std::string settingName(const std::vector<std::vector<std::string>>& names, size_t index)
{
    const std::string& name = names[index].front();
    bool plain = !name.empty() && name.find('=') == std::string::npos && name.find('#') == std::string::npos &&
                 trimmed(name) == name;
    if (plain && matchName(name, names).index == static_cast<int>(index))
        return name;
    return std::to_string(index);
}

bool showsSame(VstPlugin& plugin, VstInt32 index, float other, float value)
{
    plugin.setParameter(index, other);
    std::string shown = shownWithUnit(plugin, index);
    plugin.setParameter(index, value);
    return shown == shownWithUnit(plugin, index);
}

// For a level shown beyond what its sound reaches: what the sound does there.
std::string soundNote(VstPlugin& plugin, VstInt32 index)
{
    SoundRange sound = soundRangeOf(plugin, index);
    ShownNumber shown;
    if (!sound.known || !readShownNumber(trimmed(plugin.parameterDisplay(index)), shown))
        return std::string();
    std::string unit = trimmed(plugin.parameterLabel(index));
    double reached = shown.value < sound.low ? sound.low : shown.value > sound.high ? sound.high : shown.value;
    if (reached == shown.value)
        return std::string();
    return ", sounding as " + humanNumber(reached) + (unit.empty() ? "" : " " + unit);
}

}  // namespace

bool parseRenderStateText(const std::string& text, const std::string& source, std::vector<RenderStateLine>& lines,
                          std::string& error)
{
    // Editors on some systems start a UTF-8 file with a byte order mark; it is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view body = text;
    if (body.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        body.remove_prefix(kByteOrderMark.size());
    std::istringstream in{std::string(body)};
    std::string line;
    std::vector<RenderStateLine> parsed;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string body = trimmed(withoutComment(line));
        if (body.empty())
            continue;
        size_t equals = body.find('=');
        if (equals == std::string::npos || trimmed(body.substr(0, equals)).empty()) {
            error = source + ":" + std::to_string(number) + ": expected PARAM=VALUE, found \"" + body + "\"";
            return false;
        }
        parsed.push_back({number, body});
    }
    lines = std::move(parsed);
    return true;
}

bool readRenderStateFile(const std::string& path, std::vector<RenderStateLine>& lines, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read render state file " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read render state file " + path;
        return false;
    }
    return parseRenderStateText(text.str(), path, lines, error);
}

bool applyRenderStateFile(PluginRack& rack, const std::string& path, std::string& error)
{
    std::vector<RenderStateLine> lines;
    if (!readRenderStateFile(path, lines, error))
        return false;
    for (const RenderStateLine& line : lines) {
        std::string why;
        if (!rack.applySetting(line.assignment, why)) {
            error = path + ":" + std::to_string(line.number) + ": " + why;
            return false;
        }
    }
    return true;
}

std::string renderStateText(PluginRack& rack)
{
    VstPlugin& lead = rack.leadPlugin();
    std::vector<std::vector<std::string>> names;
    for (VstInt32 i = 0; i < lead.effect()->numParams; ++i)
        names.push_back({lead.parameterName(i)});
    std::string text = "# " + rack.pluginName();
    std::string program = rack.programName();
    if (!program.empty())
        text += ", program \"" + program + "\"";
    text += "\n";
    for (size_t i = 0; i < names.size(); ++i) {
        VstInt32 index = static_cast<VstInt32>(i);
        float value = lead.getParameter(index);
        std::string typed = shownWithUnit(lead, index);
        std::string name = settingName(names, i);
        // The typed form is kept only when reading it back lands on the same
        // value, or on a value that shows the same choice where the sound
        // follows the choice alone.
        float readBack = 0.0f;
        std::string ignored;
        bool read = !typed.empty() && hostValueForTyped(lead, index, names[i].front(), typed, readBack, ignored);
        bool exact = read && (readBack == value ||
                              (soundFollowsShownChoice(lead, index) && showsSame(lead, index, readBack, value)));
        if (exact)
            text += name + "=" + typed + "\n";
        else
            text += name + "=" + hostValueText(value) + "  # " + typed + soundNote(lead, index) + "\n";
    }
    return text;
}
