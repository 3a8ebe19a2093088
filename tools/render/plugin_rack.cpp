#include "plugin_rack.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "name_match.h"

namespace {

constexpr int kDisplayScanSteps = 512;  // fine enough for any list of named values a plug-in shows
constexpr size_t kMaxListedChoices = 16;
constexpr int kHalvings = 24;  // past a float's resolution of 0..1
constexpr unsigned char kControlChange = 0xB0;  // on MIDI channel 1

std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lowerTrimmed(const std::string& text)
{
    std::string result = trimmed(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Why a loaded module cannot serve as an effect, or empty when it can.
std::string notAnEffect(VstPlugin& plugin)
{
    AEffect* e = plugin.effect();
    if ((e->flags & effFlagsIsSynth) != 0 || plugin.dispatch(effGetPlugCategory) == kPlugCategSynth)
        return "is an instrument, not an effect";
    if (e->numInputs < 1)
        return "has no audio input, so it is not an effect";
    if (e->numOutputs < 1)
        return "has no audio output";
    if ((e->flags & effFlagsCanReplacing) == 0 || e->processReplacing == nullptr)
        return "does not offer processReplacing";
    return std::string();
}

// The named values a parameter shows over its range, each with the host value
// that stands for it: k/(n-1) when that falls inside its stretch (the usual
// spacing of switches and selectors), else the middle of the stretch.
struct DisplayStretch {
    std::string text;
    float first, last;
};

float representative(const std::vector<DisplayStretch>& stretches, size_t k)
{
    const DisplayStretch& stretch = stretches[k];
    if (stretches.size() > 1) {
        float even = static_cast<float>(k) / static_cast<float>(stretches.size() - 1);
        if (even >= stretch.first && even <= stretch.last)
            return even;
    }
    return 0.5f * (stretch.first + stretch.last);
}

// A number at the start of the text and what follows it, blanks aside.
bool leadingNumber(const std::string& text, double& number, std::string& rest)
{
    std::string body = trimmed(text);
    if (body.empty())
        return false;
    char* end = nullptr;
    number = std::strtod(body.c_str(), &end);
    if (end == body.c_str() || !std::isfinite(number))
        return false;
    rest = trimmed(std::string(end));
    return true;
}

}  // namespace

PluginRack::~PluginRack()
{
    // Hosts stop processing before they close a plug-in.
    if (started)
        for (auto& plugin : instances)
            plugin->suspend();
}

std::unique_ptr<PluginRack> PluginRack::open(const std::string& path, int channels, float sampleRate,
                                             int blockSize, std::string& error)
{
    HostBehaviour behaviour;
    behaviour.keepCallLog = false;
    behaviour.keepModuleLoaded = true;  // the tool ends soon after the plug-in is closed
    behaviour.sampleRate = sampleRate;
    behaviour.blockSize = blockSize;
    behaviour.input1Connected = channels == 2;
    behaviour.output1Connected = channels == 2;
    std::unique_ptr<PluginRack> rack(new PluginRack());
    rack->modulePath = path;
    rack->fileChannels = channels;
    rack->block = blockSize;
    auto first = VstPlugin::load(path, &error, behaviour);
    if (!first)
        return nullptr;
    std::string why = notAnEffect(*first);
    if (!why.empty()) {
        error = path + " " + why;
        return nullptr;
    }
    AEffect* e = first->effect();
    bool oneForAll = e->numInputs >= channels && e->numOutputs >= channels;
    rack->instances.push_back(std::move(first));
    if (!oneForAll) {
        behaviour.input1Connected = behaviour.output1Connected = false;
        for (int c = 1; c < channels; ++c) {
            auto another = VstPlugin::load(path, &error, behaviour);
            if (!another)
                return nullptr;
            rack->instances.push_back(std::move(another));
        }
    }
    for (auto& plugin : rack->instances) {
        plugin->dispatch(effOpen);
        plugin->setSampleRate(sampleRate);
        plugin->setBlockSize(blockSize);
        AEffect* effect = plugin->effect();
        std::vector<std::vector<float>> ins(effect->numInputs, std::vector<float>(blockSize, 0.0f));
        std::vector<std::vector<float>> outs(effect->numOutputs, std::vector<float>(blockSize, 0.0f));
        std::vector<float*> inPointers, outPointers;
        for (auto& pin : ins)
            inPointers.push_back(pin.data());
        for (auto& pin : outs)
            outPointers.push_back(pin.data());
        rack->inputPins.push_back(std::move(ins));
        rack->outputPins.push_back(std::move(outs));
        rack->inputPointers.push_back(std::move(inPointers));
        rack->outputPointers.push_back(std::move(outPointers));
    }
    return rack;
}

// ---------------------------------------------------------------- programs

std::vector<std::vector<std::string>> PluginRack::programNames()
{
    VstInt32 count = lead().effect()->numPrograms;
    std::vector<std::vector<std::string>> names;
    VstInt32 current = lead().program();
    bool switched = false;
    for (VstInt32 i = 0; i < count; ++i) {
        std::vector<char> text(kVstMaxProgNameLen + 256, 0);
        if (lead().dispatch(effGetProgramNameIndexed, i, -1, text.data()) != 0) {
            names.push_back({std::string(text.data())});
            continue;
        }
        // A plug-in without indexed names tells only its current program's.
        lead().setProgram(i);
        switched = true;
        names.push_back({lead().programName()});
    }
    if (switched)
        lead().setProgram(current);
    return names;
}

bool PluginRack::selectProgram(const std::string& which, std::string& error)
{
    auto names = programNames();
    if (names.empty()) {
        error = pluginName() + " has no programs";
        return false;
    }
    NameMatch match = matchName(which, names);
    if (match.index < 0) {
        if (match.ambiguous)
            error = "program \"" + which + "\" could be " + candidateList(match) + "; give its number";
        else if (!match.choices.empty())
            error = "unknown program \"" + which + "\"; did you mean " + quotedList(match.choices) + "?";
        else
            error = "unknown program \"" + which + "\" (see --list-programs)";
        return false;
    }
    for (auto& plugin : instances)
        plugin->setProgram(match.index);
    return true;
}

void PluginRack::listPrograms()
{
    auto names = programNames();
    VstInt32 current = lead().program();
    for (size_t i = 0; i < names.size(); ++i)
        printf("%c%3zu  \"%s\"\n", static_cast<VstInt32>(i) == current ? '*' : ' ', i, names[i].front().c_str());
}

// ---------------------------------------------------------------- parameters

std::vector<std::vector<std::string>> PluginRack::parameterNames()
{
    std::vector<std::vector<std::string>> names;
    for (VstInt32 i = 0; i < lead().effect()->numParams; ++i) {
        std::vector<std::string> item{lead().parameterName(i)};
        std::string longName = lead().parameterLongName(i);
        if (!longName.empty() && longName != item.front())
            item.push_back(longName);
        names.push_back(item);
    }
    return names;
}

void PluginRack::setEverywhere(VstInt32 index, float value)
{
    for (auto& plugin : instances)
        plugin->setParameter(index, value);
}

bool PluginRack::setFromText(VstInt32 index, const std::string& text)
{
    float before = lead().getParameter(index);
    if (lead().parameterFromText(index, text)) {
        setEverywhere(index, lead().getParameter(index));
        return true;
    }
    if (lead().getParameter(index) != before)
        lead().setParameter(index, before);
    return false;
}

std::vector<PluginRack::DisplaySample> PluginRack::scanDisplay(VstInt32 index)
{
    float before = lead().getParameter(index);
    std::vector<DisplaySample> samples;
    for (int step = 0; step <= kDisplayScanSteps; ++step) {
        float value = static_cast<float>(step) / kDisplayScanSteps;
        samples.push_back({value, shownAt(index, value)});
    }
    lead().setParameter(index, before);
    return samples;
}

std::string PluginRack::shownAt(VstInt32 index, float value)
{
    lead().setParameter(index, value);
    return trimmed(lead().parameterDisplay(index));
}

bool PluginRack::setFromDisplay(VstInt32 index, const std::string& text, std::vector<std::string>& choices)
{
    std::vector<DisplaySample> samples = scanDisplay(index);
    std::vector<DisplayStretch> stretches;
    for (const DisplaySample& sample : samples) {
        if (!stretches.empty() && stretches.back().text == sample.shown)
            stretches.back().last = sample.value;
        else
            stretches.push_back({sample.shown, sample.value, sample.value});
    }
    std::string wanted = lowerTrimmed(text);
    std::string unit = lowerTrimmed(lead().parameterLabel(index));
    for (size_t k = 0; k < stretches.size(); ++k) {
        std::string shown = lowerTrimmed(stretches[k].text);
        if (wanted == shown || (!unit.empty() && (wanted == shown + " " + unit || wanted == shown + unit))) {
            setEverywhere(index, representative(stretches, k));
            return true;
        }
    }
    if (setFromShownNumber(index, text, samples))
        return true;
    if (stretches.size() <= kMaxListedChoices)
        for (const DisplayStretch& stretch : stretches)
            choices.push_back(stretch.text);
    return false;
}

// For a plug-in that reads no typed text: the host value whose displayed number
// is the typed one, found between the two scanned values that enclose it.
bool PluginRack::setFromShownNumber(VstInt32 index, const std::string& text, const std::vector<DisplaySample>& samples)
{
    double target = 0.0;
    std::string rest;
    if (!leadingNumber(text, target, rest))
        return false;
    std::string unit = lowerTrimmed(lead().parameterLabel(index));
    if (!rest.empty() && lowerTrimmed(rest) != unit)
        return false;
    float before = lead().getParameter(index);
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        double low = 0.0, high = 0.0;
        if (!leadingNumber(samples[i].shown, low, rest) || !leadingNumber(samples[i + 1].shown, high, rest))
            continue;
        if ((low - target) * (high - target) > 0.0 || low == high)
            continue;
        float a = samples[i].value, b = samples[i + 1].value;
        for (int halving = 0; halving < kHalvings; ++halving) {
            float middle = 0.5f * (a + b);
            double shown = 0.0;
            if (!leadingNumber(shownAt(index, middle), shown, rest))
                break;
            if ((low - target) * (shown - target) > 0.0)
                a = middle;
            else
                b = middle;
        }
        lead().setParameter(index, before);
        setEverywhere(index, b);
        return true;
    }
    lead().setParameter(index, before);
    return false;
}

bool PluginRack::applySetting(const std::string& assignment, std::string& error)
{
    size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        error = "--set \"" + assignment + "\": expected PARAM=VALUE";
        return false;
    }
    std::string which = trimmed(assignment.substr(0, equals));
    std::string value = trimmed(assignment.substr(equals + 1));
    auto names = parameterNames();
    NameMatch match = matchName(which, names);
    if (match.index < 0) {
        if (match.ambiguous)
            error = "parameter \"" + which + "\" could be " + candidateList(match) + "; give its index";
        else if (!match.choices.empty())
            error = "unknown parameter \"" + which + "\"; did you mean " + quotedList(match.choices) + "?";
        else
            error = "unknown parameter \"" + which + "\" (see --list-params)";
        return false;
    }
    VstInt32 index = match.index;
    std::string name = names[index].front();
    if (!value.empty() && value[0] == '@') {
        double raw = 0.0;
        if (!parseNumber(value.substr(1), raw) || raw < 0.0 || raw > 1.0) {
            error = "value \"" + value + "\" for " + name + ": a host value is a number from 0 to 1";
            return false;
        }
        setEverywhere(index, static_cast<float>(raw));
        return true;
    }
    std::vector<std::string> choices;
    if (!value.empty() && (setFromText(index, value) || setFromDisplay(index, value, choices)))
        return true;
    error = "cannot read \"" + value + "\" as a value of " + name;
    if (!choices.empty())
        error += "; it takes " + quotedList(choices);
    else
        error += " (it shows values like \"" + shownWithUnit(index) + "\"; @0..1 sets a host value)";
    return false;
}

std::string PluginRack::shownWithUnit(VstInt32 index)
{
    std::string shown = trimmed(lead().parameterDisplay(index));
    std::string unit = trimmed(lead().parameterLabel(index));
    return unit.empty() ? shown : shown + " " + unit;
}

void PluginRack::listParameters()
{
    auto names = parameterNames();
    for (size_t i = 0; i < names.size(); ++i) {
        VstInt32 index = static_cast<VstInt32>(i);
        std::string shown = shownWithUnit(index);
        printf("%3zu  %-10s %-14s @%.6f", i, names[i].front().c_str(), shown.c_str(), lead().getParameter(index));
        if (names[i].size() > 1)
            printf("  %s", names[i][1].c_str());
        printf("\n");
    }
}

// ---------------------------------------------------------------- processing

void PluginRack::start()
{
    // Switched on, off and on again: a stop lets plug-ins that glide towards
    // new settings (Tressmor's smoothers) jump to them before the first block.
    for (auto& plugin : instances) {
        if (!started)
            plugin->resume();
        plugin->suspend();
        plugin->resume();
    }
    started = true;
}

void PluginRack::process(float* const* inputs, float* const* outputs, int frames)
{
    bool oneForAll = instances.size() == 1;
    for (size_t i = 0; i < instances.size(); ++i) {
        std::vector<float*>& ins = inputPointers[i];
        std::vector<float*>& outs = outputPointers[i];
        int pinsUsed = oneForAll ? fileChannels : 1;
        for (int pin = 0; pin < static_cast<int>(ins.size()); ++pin)
            ins[pin] = pin < pinsUsed ? inputs[oneForAll ? pin : i] : inputPins[i][pin].data();
        for (int pin = 0; pin < static_cast<int>(outs.size()); ++pin)
            outs[pin] = pin < pinsUsed ? outputs[oneForAll ? pin : i] : outputPins[i][pin].data();
        instances[i]->processReplacing(ins.data(), outs.data(), frames);
    }
}

void PluginRack::controlChange(int controller, int value)
{
    VstPlugin::MidiMessage message{kControlChange, static_cast<unsigned char>(controller),
                                   static_cast<unsigned char>(value)};
    for (auto& plugin : instances)
        plugin->sendMidi({message});
}

std::string PluginRack::pluginName()
{
    std::string name = lead().effectName();
    if (name.empty())
        name = lead().productString();
    return name.empty() ? baseName(modulePath) : name;
}

std::string PluginRack::programName() { return lead().programName(); }
