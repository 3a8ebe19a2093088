#include "lv2_plugin.h"

#include <cmath>
#include <cstring>
#include <new>

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

namespace {

// The block size the effect is told when the host does not say; the effect
// takes any length whatever it was told.
constexpr VstIntPtr kNominalBlockSize = 4096;

const LV2_URID_Map* findUridMap(const LV2_Feature* const* features)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>(features[i]->data);
    return nullptr;
}

}  // namespace

lv2Plugin::lv2Plugin(const lv2EffectTable& table) : table(table)
{
    audioPorts.assign(table.audioInputCount + table.audioOutputCount, nullptr);
    controlPorts.assign(table.parameterCount, nullptr);
    appliedPorts.assign(table.parameterCount, NAN);
    meterPorts.assign(table.meterCount, nullptr);
    meterLevels.assign(table.meterCount, 0.0f);
    inputs.assign(table.audioInputCount, nullptr);
    outputs.assign(table.audioOutputCount, nullptr);
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
}

lv2Plugin::~lv2Plugin()
{
    if (aeffect != nullptr)
        aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f);
}

lv2Plugin* lv2Plugin::create(double rate, const LV2_Feature* const* features)
{
    auto* plugin = new (std::nothrow) lv2Plugin(lv2EffectDescription());
    if (plugin != nullptr && !plugin->start(rate, features)) {
        delete plugin;
        plugin = nullptr;
    }
    return plugin;
}

bool lv2Plugin::start(double rate, const LV2_Feature* const* features)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        return false;
    // Without urid:map the MIDI input cannot be read, but the audio still can:
    // hosts that only process files (lv2apply) offer no features at all.
    if (const LV2_URID_Map* map = findUridMap(features)) {
        atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
        midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    }
    sampleRate = static_cast<float>(rate);

    aeffect = VSTPluginMain(hostCallback);
    if (aeffect == nullptr)
        return false;
    aeffect->user = this;
    if (aeffect->numInputs != table.audioInputCount || aeffect->numOutputs != table.audioOutputCount
        || aeffect->numParams != table.parameterCount) {
        return false;
    }
    aeffect->dispatcher(aeffect, effOpen, 0, 0, nullptr, 0.0f);
    aeffect->dispatcher(aeffect, effSetSampleRate, 0, 0, nullptr, sampleRate);
    aeffect->dispatcher(aeffect, effSetBlockSize, 0, kNominalBlockSize, nullptr, 0.0f);
    return true;
}

// The effect's questions, answered as a plain VST 2.4 host with every pin
// connected. Automation from the effect has nowhere to go on the DSP side:
// LV2 control inputs belong to the host.
VstIntPtr lv2Plugin::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                                  void* /*ptr*/, float /*opt*/)
{
    const auto* self = effect != nullptr ? static_cast<const lv2Plugin*>(effect->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        return self != nullptr ? static_cast<VstIntPtr>(self->sampleRate) : 0;  // told with effSetSampleRate
    case audioMasterGetBlockSize:
        return kNominalBlockSize;
    case audioMasterWantMidi:
        return 1;
    default:  // audioMasterPinConnected answers 0: connected
        return 0;
    }
}

void lv2Plugin::connectPort(uint32_t port, void* data)
{
    uint32_t index = port;
    if (index < audioPorts.size()) {
        audioPorts[index] = static_cast<float*>(data);
        return;
    }
    index -= static_cast<uint32_t>(audioPorts.size());
    if (index < controlPorts.size()) {
        controlPorts[index] = static_cast<const float*>(data);
        return;
    }
    index -= static_cast<uint32_t>(controlPorts.size());
    if (index == 0) {
        midiPort = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    }
    index -= 1;
    if (index < meterPorts.size())
        meterPorts[index] = static_cast<float*>(data);
}

void lv2Plugin::activate()
{
    aeffect->dispatcher(aeffect, effMainsChanged, 0, 1, nullptr, 0.0f);
    settleOnNextRun = true;
}

void lv2Plugin::deactivate() { aeffect->dispatcher(aeffect, effMainsChanged, 0, 0, nullptr, 0.0f); }

// Only a port whose value changed reaches the effect, so a parameter that a
// MIDI controller moved keeps its value until the host moves the port. NaN
// is no value: the port keeps what it last gave.
void lv2Plugin::applyChangedPorts()
{
    for (int parameter = 0; parameter < table.parameterCount; ++parameter) {
        const float* port = controlPorts[parameter];
        if (port == nullptr)
            continue;
        const float value = *port;
        if (std::isnan(value) || value == appliedPorts[parameter])
            continue;
        appliedPorts[parameter] = value;
        aeffect->setParameter(aeffect, parameter, table.hostFromPort(aeffect, parameter, value));
    }
}

void lv2Plugin::runAudio(uint32_t from, uint32_t to)
{
    for (int channel = 0; channel < table.audioInputCount; ++channel)
        inputs[channel] = audioPorts[channel] + from;
    for (int channel = 0; channel < table.audioOutputCount; ++channel)
        outputs[channel] = audioPorts[table.audioInputCount + channel] + from;
    aeffect->processReplacing(aeffect, inputs.data(), outputs.data(), static_cast<VstInt32>(to - from));
}

void lv2Plugin::sendMidi(const uint8_t* data, uint32_t size)
{
    if (size == 0 || size > 3 || (data[0] & 0x80) == 0 || data[0] >= 0xF0)
        return;
    std::memset(midi.midiData, 0, sizeof midi.midiData);
    std::memcpy(midi.midiData, data, size);
    midi.deltaFrames = 0;
    aeffect->dispatcher(aeffect, effProcessEvents, 0, 0, &events, 0.0f);
}

void lv2Plugin::publishMeters()
{
    table.readMeters(aeffect, meterLevels.data());
    for (size_t meter = 0; meter < meterPorts.size(); ++meter)
        if (meterPorts[meter] != nullptr)
            *meterPorts[meter] = meterLevels[meter];
}

void lv2Plugin::run(uint32_t frames)
{
    for (float* port : audioPorts)
        if (port == nullptr)
            return;
    applyChangedPorts();
    if (settleOnNextRun) {
        // The ports' values at the first run are where the effect starts, not
        // a change to glide to: a stop and start (suspend, resume) lands every
        // smoother on them, as a VST host's stop does. Both calls only store.
        aeffect->dispatcher(aeffect, effMainsChanged, 0, 0, nullptr, 0.0f);
        aeffect->dispatcher(aeffect, effMainsChanged, 0, 1, nullptr, 0.0f);
        settleOnNextRun = false;
    }
    uint32_t done = 0;
    if (midiPort != nullptr && atomSequence != 0 && midiPort->atom.type == atomSequence) {
        LV2_ATOM_SEQUENCE_FOREACH(midiPort, event)
        {
            if (event->body.type != midiEvent)
                continue;
            // Events arrive in time order; one out of order or past the end plays where the run is.
            int64_t at = event->time.frames;
            uint32_t frame = at < static_cast<int64_t>(done) ? done : at > frames ? frames : static_cast<uint32_t>(at);
            if (frame > done) {
                runAudio(done, frame);
                done = frame;
            }
            sendMidi(static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body)), event->body.size);
        }
    }
    if (done < frames || frames == 0)
        runAudio(done, frames);
    publishMeters();
}

// ---------------------------------------------------------------- the C entry points

namespace {

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double rate, const char* /*bundle*/,
                       const LV2_Feature* const* features)
{
    return lv2Plugin::create(rate, features);
}

lv2Plugin* self(LV2_Handle handle) { return static_cast<lv2Plugin*>(handle); }

void connectPort(LV2_Handle handle, uint32_t port, void* data) { self(handle)->connectPort(port, data); }
void activate(LV2_Handle handle) { self(handle)->activate(); }
void run(LV2_Handle handle, uint32_t frames) { self(handle)->run(frames); }
void deactivate(LV2_Handle handle) { self(handle)->deactivate(); }
void cleanup(LV2_Handle handle) { delete self(handle); }

void learnClick(void* handle, int parameter)
{
    AEffect* effect = self(handle)->effect();
    lv2EffectDescription().learnClick(effect, parameter);
}

int armedParameter(void* handle) { return lv2EffectDescription().armedParameter(self(handle)->effect()); }

float parameterValue(void* handle, int parameter)
{
    AEffect* effect = self(handle)->effect();
    return effect->getParameter(effect, parameter);
}

const lv2LearnInterface kLearnInterface = {learnClick, armedParameter, parameterValue};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, lv2EffectDescription().learnInterfaceUri) == 0 ? &kLearnInterface : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const LV2_Descriptor descriptor = {
        lv2EffectDescription().pluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
    };
    return index == 0 ? &descriptor : nullptr;
}
