/*
 * Loads a plug-in module, calls its entry and keeps the record that later calls go through. Calls
 * the other way arrive at hostCallback, which finds the owning VstPlugin and hands them to answer,
 * where replies come from the HostBehaviour and are noted in the HostCallLog. The methods that
 * reach the plug-in use the record as it is, so they need an instance that load returned.
 * Destruction closes the effect and then gives up the module.
 */
#include "vsthost.h"

#include <dlfcn.h>

#include <cstring>

namespace {

typedef AEffect* (*PluginEntry)(audioMasterCallback);

// The plug-in calls back before its record exists (the version query inside the
// entry), so the instance being made is known to the callback through this.
thread_local VstPlugin* gLoading = nullptr;

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The user field is null until load sets it, so a call made inside the entry falls back to
    // gLoading even when it passes its record.
    VstPlugin* host = nullptr;
    if (effect != nullptr && effect->user != nullptr)
        host = static_cast<VstPlugin*>(effect->user);
    else
        host = gLoading;
    if (host == nullptr)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

}  // namespace

std::unique_ptr<VstPlugin> VstPlugin::load(const std::string& path, std::string* error, HostBehaviour behaviour)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return std::unique_ptr<VstPlugin>();
    };
    std::unique_ptr<VstPlugin> plugin(new VstPlugin());
    // The behaviour must be in place before the entry runs, as the plug-in may already ask for the
    // version there.
    plugin->answers = behaviour;
    int mode = RTLD_LOCAL | RTLD_LAZY | (behaviour.keepModuleLoaded ? RTLD_NODELETE : 0);
    plugin->module = dlopen(path.c_str(), mode);
    if (plugin->module == nullptr)
        return fail(std::string("cannot load ") + path + ": " + dlerror());
    auto entry = reinterpret_cast<PluginEntry>(dlsym(plugin->module, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<PluginEntry>(dlsym(plugin->module, "main"));
    if (entry == nullptr)
        return fail(path + " has no VST entry");
    gLoading = plugin.get();
    plugin->aeffect = entry(hostCallback);
    gLoading = nullptr;
    if (plugin->aeffect == nullptr)
        return fail(path + " made no effect");
    if (plugin->aeffect->magic != kEffectMagic) {
        // Cleared so that the destructor does not send effClose through a dispatcher field that
        // may hold anything.
        plugin->aeffect = nullptr;
        return fail(path + " answered a record that is not a VST effect");
    }
    plugin->aeffect->user = plugin.get();
    return plugin;
}

VstPlugin::~VstPlugin()
{
    // effClose must go first, since the dispatcher's code may be gone once dlclose has run. After
    // a failed load either pointer can be null, and its step is skipped.
    if (aeffect != nullptr)
        aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f);
    if (module != nullptr)
        dlclose(module);
}

// The order of the checks matters: the opcode is logged before a bare host gives up, and the
// version is answered even by a bare one. The lists follow keepCallLog, while the plain counters
// go up regardless, as they do not grow in memory.
VstIntPtr VstPlugin::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    bool logging = answers.keepCallLog;
    if (logging)
        calls.opcodes.push_back(opcode);
    if (opcode == audioMasterVersion)
        return answers.version;
    if (answers.bare)
        return 0;
    switch (opcode) {
    case audioMasterAutomate:
        if (logging)
            calls.automations.push_back({index, opt});
        return 0;
    case audioMasterBeginEdit:
        if (logging)
            calls.beginEdits.push_back(index);
        return 1;
    case audioMasterEndEdit:
        if (logging)
            calls.endEdits.push_back(index);
        return 1;
    case audioMasterWantMidi:
        ++calls.wantMidiCalls;
        return 1;
    case audioMasterPinConnected: {
        ++calls.pinQueries;
        // Pin 0 counts as connected whatever the flags say; value 0 asks about an input, other
        // values about an output. The reply is inverted, 0 meaning connected: index 1, value 0 and
        // input1Connected false give 1.
        bool connected = index == 0 || (value == 0 ? answers.input1Connected : answers.output1Connected);
        return connected ? 0 : 1;
    }
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(answers.sampleRate);
    case audioMasterGetBlockSize:
        return answers.blockSize;
    case audioMasterGetVendorString:
        if (ptr != nullptr)
            strcpy(static_cast<char*>(ptr), "Tressmor test host");
        return 1;
    case audioMasterGetProductString:
        if (ptr != nullptr)
            strcpy(static_cast<char*>(ptr), "vsthost");
        return 1;
    case audioMasterCanDo:
        return 0;
    case audioMasterSizeWindow:
        if (logging)
            calls.sizeWindowRequests.push_back({index, value});
        return answers.acceptSizeWindow ? 1 : 0;
    default:
        ++calls.otherCalls;
        (void)ptr;
        return 0;
    }
}

VstIntPtr VstPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

void VstPlugin::start(float sampleRate, VstInt32 blockSize)
{
    // Rate and block size go in after effOpen and before the effect is switched on, so that it can
    // prepare for them while suspended.
    dispatch(effOpen);
    setSampleRate(sampleRate);
    setBlockSize(blockSize);
    resume();
}

void VstPlugin::setSampleRate(float rate)
{
    // Stored before the dispatch, so a plug-in that asks for the rate while handling the change
    // gets the new one.
    answers.sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void VstPlugin::setBlockSize(VstInt32 size)
{
    answers.blockSize = size;
    dispatch(effSetBlockSize, 0, size);
}

void VstPlugin::resume()
{
    dispatch(effMainsChanged, 0, 1);
}
void VstPlugin::suspend()
{
    dispatch(effMainsChanged, 0, 0);
}

void VstPlugin::setParameter(VstInt32 index, float value)
{
    aeffect->setParameter(aeffect, index, value);
}
float VstPlugin::getParameter(VstInt32 index)
{
    return aeffect->getParameter(aeffect, index);
}

std::string VstPlugin::text(VstInt32 opcode, VstInt32 index, size_t size)
{
    // Roomier than any limit, so the answer shows what the plug-in wrote.
    std::vector<char> buffer(size + 256, 0);
    // The buffer starts out zeroed, so the string ends where the plug-in stopped writing even if
    // it adds no terminator.
    dispatch(opcode, index, 0, buffer.data());
    return std::string(buffer.data());
}

std::string VstPlugin::parameterName(VstInt32 index)
{
    return text(effGetParamName, index, kVstMaxParamStrLen);
}
std::string VstPlugin::parameterDisplay(VstInt32 index)
{
    return text(effGetParamDisplay, index, kVstMaxParamStrLen);
}
std::string VstPlugin::parameterLabel(VstInt32 index)
{
    return text(effGetParamLabel, index, kVstMaxParamStrLen);
}
std::string VstPlugin::parameterLongName(VstInt32 index)
{
    HostParameterProperties properties{};
    if (dispatch(effGetParameterProperties, index, 0, &properties) == 0)
        return std::string();
    // The plug-in may fill the whole label without a terminator, and the string constructor would
    // then read on past it.
    properties.label[sizeof(properties.label) - 1] = '\0';
    return std::string(properties.label);
}

bool VstPlugin::parameterFromText(VstInt32 index, const std::string& text)
{
    // The plug-in may write into the text, so it gets a copy of its own.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 256, '\0');
    return dispatch(effString2Parameter, index, 0, buffer.data()) != 0;
}

std::string VstPlugin::effectName()
{
    return text(effGetEffectName, 0, kVstMaxEffectNameLen);
}
std::string VstPlugin::vendorString()
{
    return text(effGetVendorString, 0, kVstMaxVendorStrLen);
}
std::string VstPlugin::productString()
{
    return text(effGetProductString, 0, kVstMaxProductStrLen);
}
std::string VstPlugin::programName()
{
    return text(effGetProgramName, 0, kVstMaxProgNameLen);
}

std::string VstPlugin::programNameIndexed(VstInt32 index)
{
    std::vector<char> buffer(kVstMaxProgNameLen + 256, 0);
    dispatch(effGetProgramNameIndexed, index, -1, buffer.data());
    return std::string(buffer.data());
}

void VstPlugin::setProgram(VstInt32 program)
{
    dispatch(effSetProgram, 0, program);
}
VstInt32 VstPlugin::program()
{
    return static_cast<VstInt32>(dispatch(effGetProgram));
}

VstIntPtr VstPlugin::canDo(const char* capability)
{
    return dispatch(effCanDo, 0, 0, const_cast<char*>(capability));
}

void VstPlugin::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    aeffect->processReplacing(aeffect, inputs, outputs, frames);
}

void VstPlugin::processStereo(std::vector<float>& left, std::vector<float>& right)
{
    // Inputs and outputs are the same buffers, so the audio is replaced in place. The frame count
    // comes from left, and right must be at least as long.
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {left.data(), right.data()};
    processReplacing(inputs, outputs, static_cast<VstInt32>(left.size()));
}

VstIntPtr VstPlugin::sendMidi(const std::vector<MidiMessage>& messages)
{
    std::vector<VstMidiEvent> events(messages.size());
    // VstEvents declares a short pointer array that longer lists run past, so raw storage is sized
    // for the real count: five messages get five slots on top of the struct itself. Both vectors
    // die on return, so the pointers are good only during the dispatch.
    size_t pointerSlots = messages.size() < 2 ? 2 : messages.size();
    std::vector<char> storage(sizeof(VstEvents) + pointerSlots * sizeof(VstEvent*), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        VstMidiEvent& e = events[i];
        e = {};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = messages[i].deltaFrames;
        e.midiData[0] = static_cast<char>(messages[i].status);
        e.midiData[1] = static_cast<char>(messages[i].data1);
        e.midiData[2] = static_cast<char>(messages[i].data2);
        list->events[i] = reinterpret_cast<VstEvent*>(&e);
    }
    return dispatch(effProcessEvents, 0, 0, list);
}
