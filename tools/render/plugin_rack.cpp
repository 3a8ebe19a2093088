/*
 * Runs an effect plug-in over a file's channels, with one instance for them all where its pins
 * suffice and otherwise one for each channel. Opening loads the instances and builds the pin
 * tables that processing fills in for each block. Names and typed values are worked out on the
 * lead instance, and the outcome is then sent to all of them, so that the channels stay alike.
 * Programs and settings belong between open and start, and start must come before the first block.
 */
#include "plugin_rack.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "name_match.h"
#include "parameter_display.h"
#include "typed_setting.h"

namespace {

constexpr unsigned char kControlChange = 0xB0;  // on MIDI channel 1

std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a loaded module cannot serve as an effect, or empty when it can.
std::string notAnEffect(VstPlugin& plugin)
{
    AEffect* e = plugin.effect();
    // Asked first, so that an instrument without inputs is called an instrument rather than an
    // effect lacking them.
    if ((e->flags & effFlagsIsSynth) != 0 || plugin.dispatch(effGetPlugCategory) == kPlugCategSynth)
        return "is an instrument, not an effect";
    if (e->numInputs < 1)
        return "has no audio input, so it is not an effect";
    if (e->numOutputs < 1)
        return "has no audio output";
    // process() calls processReplacing and has no other way to run the plug-in.
    if ((e->flags & effFlagsCanReplacing) == 0 || e->processReplacing == nullptr)
        return "does not offer processReplacing";
    return std::string();
}

}  // namespace

PluginRack::~PluginRack()
{
    // Hosts stop processing before they close a plug-in.
    if (started)
        for (auto& plugin : instances)
            plugin->suspend();
}

std::unique_ptr<PluginRack> PluginRack::open(const std::string& path, int channels, float sampleRate, int blockSize,
                                             std::string& error)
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
    // A plug-in with two inputs and two outputs takes a stereo file alone. One with a single input
    // and two outputs does not, and is loaded twice. A mono file needs one instance in either
    // case.
    bool oneForAll = e->numInputs >= channels && e->numOutputs >= channels;
    rack->instances.push_back(std::move(first));
    if (!oneForAll) {
        behaviour.input1Connected = behaviour.output1Connected = false;
        // Starts at 1 because the instance already loaded serves channel 0.
        for (int c = 1; c < channels; ++c) {
            auto another = VstPlugin::load(path, &error, behaviour);
            if (!another)
                return nullptr;
            rack->instances.push_back(std::move(another));
        }
    }
    // All instances are loaded by now, so a failed load has returned before effOpen was sent to
    // any of them.
    for (auto& plugin : rack->instances) {
        plugin->dispatch(effOpen);
        plugin->setSampleRate(sampleRate);
        plugin->setBlockSize(blockSize);
        AEffect* effect = plugin->effect();
        // A full block for each pin the plug-in has, since it may touch them all, even those the
        // file has no channel for.
        std::vector<std::vector<float>> ins(effect->numInputs, std::vector<float>(blockSize, 0.0f));
        std::vector<std::vector<float>> outs(effect->numOutputs, std::vector<float>(blockSize, 0.0f));
        std::vector<float*> inPointers, outPointers;
        for (auto& pin : ins)
            inPointers.push_back(pin.data());
        for (auto& pin : outs)
            outPointers.push_back(pin.data());
        // Moving the outer vector leaves the inner buffers where they are, so the pointers just
        // collected stay valid. Copying, or resizing a buffer later, would leave them dangling.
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
    // Kept because the fallback below has to switch programs to read their names.
    VstInt32 current = lead().program();
    bool switched = false;
    for (VstInt32 i = 0; i < count; ++i) {
        // Zero-filled and well beyond the nominal length, so that a plug-in that writes a longer
        // name still has room and the text still ends.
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
    // Only the fallback moved the program. With indexed names nothing was switched, and setting
    // the program again could reset parameters for no reason.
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
    // A negative index means no single match. The message then names the candidates of an
    // ambiguous name, or close names, or else points to the list.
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
    // The star marks the lead's current program. Numbers count from 0, as the index given to
    // setProgram does.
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
        // The long name is added only when it says something new. When present it is the second
        // item, where listParameters() looks for it.
        if (!longName.empty() && longName != item.front())
            item.push_back(longName);
        names.push_back(item);
    }
    return names;
}

void PluginRack::setEverywhere(VstInt32 index, float value)
{
    // With one instance per channel, setting only one of them would make the channels sound
    // different.
    for (auto& plugin : instances)
        plugin->setParameter(index, value);
}

bool PluginRack::applySetting(const std::string& assignment, std::string& error)
{
    // Splits at the first equals sign, so a value may hold more of them: "Mode=A=B" sets Mode to
    // "A=B".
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
    // An @ gives the host value itself and bypasses the display: "Gain=@0.25" sets 0.25, whatever
    // text the plug-in shows for it.
    if (!value.empty() && value[0] == '@') {
        double raw = 0.0;
        if (!parseNumber(value.substr(1), raw) || raw < 0.0 || raw > 1.0) {
            error = "value \"" + value + "\" for " + name + ": a host value is a number from 0 to 1";
            return false;
        }
        setEverywhere(index, static_cast<float>(raw));
        return true;
    }
    if (value.empty()) {
        error = "--set \"" + assignment + "\": no value for " + name;
        return false;
    }
    float hostValue = 0.0f;
    // The typed text is turned into a host value on the lead alone; on failure the error is
    // already filled in and setEverywhere() is not reached.
    if (!hostValueForTyped(lead(), index, name, value, hostValue, error))
        return false;
    setEverywhere(index, hostValue);
    return true;
}

void PluginRack::listParameters()
{
    auto names = parameterNames();
    for (size_t i = 0; i < names.size(); ++i) {
        VstInt32 index = static_cast<VstInt32>(i);
        std::string shown = shownWithUnit(lead(), index);
        std::string longName = names[i].size() > 1 ? names[i][1] : "";
        // This scan moves the parameter through its whole range and puts it back, so it must be
        // finished before the current value is read for printing.
        std::string range = ParameterDisplay(lead(), index).range();
        printf("%3zu  %-10s %-14s @%.6f  %-18s takes %s\n", i, names[i].front().c_str(), shown.c_str(),
               lead().getParameter(index), longName.c_str(), range.c_str());
    }
}

// ---------------------------------------------------------------- processing

void PluginRack::start()
{
    // Switched on, off and on again: a stop lets plug-ins that glide towards
    // new settings (Tressmor's smoothers) jump to them before the first block.
    for (auto& plugin : instances) {
        // A first start gives on, off, on. A later one finds the plug-in running and needs only
        // off and on.
        if (!started)
            plugin->resume();
        plugin->suspend();
        plugin->resume();
    }
    // Tells the destructor that there is something to suspend.
    started = true;
}

void PluginRack::process(float* const* inputs, float* const* outputs, int frames)
{
    bool oneForAll = instances.size() == 1;
    for (size_t i = 0; i < instances.size(); ++i) {
        std::vector<float*>& ins = inputPointers[i];
        std::vector<float*>& outs = outputPointers[i];
        // A lone instance takes all the file's channels on its first pins; otherwise instance i
        // uses only pin 0, for channel i. With two instances on a stereo file, the second reads
        // inputs[1] and writes outputs[1].
        int pinsUsed = oneForAll ? fileChannels : 1;
        // Pins without a channel get the rack's own buffers: zeros going in, and on the output
        // side a place for sound that is dropped. They hold one block, so `frames` must not exceed
        // the block size given to open(). A mono file in a stereo plug-in uses them for pin 1.
        for (int pin = 0; pin < static_cast<int>(ins.size()); ++pin)
            ins[pin] = pin < pinsUsed ? inputs[oneForAll ? pin : i] : inputPins[i][pin].data();
        for (int pin = 0; pin < static_cast<int>(outs.size()); ++pin)
            outs[pin] = pin < pinsUsed ? outputs[oneForAll ? pin : i] : outputPins[i][pin].data();
        instances[i]->processReplacing(ins.data(), outs.data(), frames);
    }
}

void PluginRack::controlChange(int controller, int value)
{
    // Both numbers are cut to a byte, and MIDI data bytes run from 0 to 127, so the caller has to
    // keep within that.
    VstPlugin::MidiMessage message{kControlChange, static_cast<unsigned char>(controller),
                                   static_cast<unsigned char>(value)};
    for (auto& plugin : instances)
        plugin->sendMidi({message});
}

bool PluginRack::controllerMovesParameters(int controller)
{
    HostBehaviour behaviour;
    behaviour.keepCallLog = false;
    behaviour.keepModuleLoaded = true;
    // A separate instance takes the test messages, so the parameters of the instances that render
    // are not disturbed.
    auto probe = VstPlugin::load(modulePath, nullptr, behaviour);
    if (!probe)
        return true;  // nothing to tell; no warning
    probe->start();
    auto values = [&probe] {
        std::vector<float> all;
        for (VstInt32 i = 0; i < probe->effect()->numParams; ++i)
            all.push_back(probe->getParameter(i));
        return all;
    };
    std::vector<float> before = values();
    bool moved = false;
    // Both ends of the controller's range: one of them differs from any parameter's value.
    for (unsigned char value : {static_cast<unsigned char>(0), static_cast<unsigned char>(127)}) {
        probe->sendMidi({{kControlChange, static_cast<unsigned char>(controller), value}});
        // The values are compared straight after each message with no audio processed in between,
        // so only a change made on receipt counts. Once one is seen, the result stays true.
        moved = moved || values() != before;
    }
    probe->suspend();
    return moved;
}

std::string PluginRack::pluginName()
{
    // The effect's own name comes first, then the product string, then the module's file name, so
    // the result is usable in messages even when the plug-in tells neither.
    std::string name = lead().effectName();
    if (name.empty())
        name = lead().productString();
    return name.empty() ? baseName(modulePath) : name;
}

std::string PluginRack::programName()
{
    return lead().programName();
}
