#include "lv2_plugin.h"

#include <cmath>
#include <cstring>
#include <new>

#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "core_identity.h"
#include "lv2_learn.h"

namespace {

// The longest block the effect is told of when the host does not say; the
// effect takes blocks of any length whatever it was told.
constexpr uint32_t kNominalBlockSize = 4096;

const void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

// The host's buf-size:maxBlockLength among its options, else the nominal size.
uint32_t maxBlockLength(const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    const LV2_URID key = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID atomInt = map.map(map.handle, LV2_ATOM__Int);
    for (const LV2_Options_Option* option = options;
         option != nullptr && (option->key != 0 || option->value != nullptr); ++option) {
        if (option->key != key || option->type != atomInt || option->size != sizeof(int32_t) ||
            option->value == nullptr)
            continue;
        int32_t length = 0;
        std::memcpy(&length, option->value, sizeof length);
        return length > 0 ? static_cast<uint32_t>(length) : kNominalBlockSize;
    }
    return kNominalBlockSize;
}

// Channel messages of up to three bytes; system messages (and anything that
// does not start with a status byte) mean nothing to the effect.
bool isChannelMessage(const uint8_t* bytes, uint32_t size)
{
    return size >= 1 && size <= 3 && (bytes[0] & 0x80) != 0 && bytes[0] < 0xF0;
}

// Calls visit for each event of the sequence that its declared size holds
// whole, header and body; one cut short by the size ends the reading.
template <class Visit>
void forEachWholeEvent(const LV2_Atom_Sequence& sequence, Visit&& visit)
{
    const uint64_t size = sequence.atom.size;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence.body);
    uint64_t at = sizeof(LV2_Atom_Sequence_Body);
    while (at <= size && size - at >= sizeof(LV2_Atom_Event)) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
        if (event->body.size > size - at - sizeof(LV2_Atom_Event))
            return;
        visit(*event);
        // Events are 64-bit aligned: the header's 16 bytes, the body padded.
        at += sizeof(LV2_Atom_Event) + ((static_cast<uint64_t>(event->body.size) + 7u) & ~uint64_t{7});
    }
}

float meterLevel(float level)
{
    if (!(level >= 0.0f))
        return 0.0f;
    return level < kLv2MeterMaximum ? level : kLv2MeterMaximum;
}

}  // namespace

lv2Plugin::~lv2Plugin()
{
    delete core;
}

lv2Plugin* lv2Plugin::create(double rate, const LV2_Feature* const* features)
{
    auto* plugin = new (std::nothrow) lv2Plugin();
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
    core = coreCreateEffect(nullptr);
    if (core == nullptr || core->parameterCount() != kLv2ParameterCount)
        return false;
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        coreParameterInfo info;
        if (!core->parameterInfo(parameter, info))
            return false;
        parameterPorts[parameter] = lv2ParameterPortOf(info);
        applied[parameter] = NAN;
    }
    uint32_t blockLength = kNominalBlockSize;
    // Without urid:map the MIDI input cannot be read, but the audio still can:
    // hosts that only process files (lv2apply) offer no features at all.
    if (const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map))) {
        atomSequence = map->map(map->handle, LV2_ATOM__Sequence);
        midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
        blockLength = maxBlockLength(features, *map);
    }
    core->setSampleRate(rate);
    core->setMaxBlockSize(blockLength);
    return true;
}

void lv2Plugin::connectPort(uint32_t port, void* data)
{
    const lv2PortPlace place = lv2PortAt(port);
    switch (place.role) {
    case lv2PortRole::AudioInput:
        audio[place.item] = static_cast<float*>(data);
        return;
    case lv2PortRole::AudioOutput:
        audio[2 + place.item] = static_cast<float*>(data);
        return;
    case lv2PortRole::Parameter:
        controls[place.item] = static_cast<const float*>(data);
        return;
    case lv2PortRole::MidiInput:
        midiPort = static_cast<const LV2_Atom_Sequence*>(data);
        return;
    case lv2PortRole::Meter:
        meters[place.item] = static_cast<float*>(data);
        return;
    case lv2PortRole::Latency:
        latencyPort = static_cast<float*>(data);
        return;
    case lv2PortRole::None:
        return;
    }
}

// Only a port whose value changed reaches the effect, so a parameter that a
// MIDI controller moved keeps its value until the host moves the port. NaN
// is no value: the port keeps what it last gave.
void lv2Plugin::applyChangedPorts()
{
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        const float* port = controls[parameter];
        if (port == nullptr)
            continue;
        const float value = *port;
        if (std::isnan(value) || value == applied[parameter])
            continue;
        applied[parameter] = value;
        const lv2HostValue host = lv2HostFromPort(*core, parameterPorts[parameter], lv2PortValue{value});
        core->setParameterValue(parameter, host.value);
        midiMarks[parameter].store(0, std::memory_order_relaxed);
    }
}

void lv2Plugin::processAudio(uint32_t from, uint32_t to)
{
    const float* inputs[2] = {audio[0] + from, audio[1] + from};
    float* outputs[2] = {audio[2] + from, audio[3] + from};
    coreProcessBlock block;
    block.inputs = inputs;
    block.inputCount = 2;
    block.outputs = outputs;
    block.outputCount = 2;
    block.frames = to - from;
    core->process(block);
}

// One message as a block of no audio, so that it takes effect between the
// samples before its frame and those from it on.
void lv2Plugin::sendMidi(const uint8_t* bytes, uint32_t size)
{
    coreMidiMessage message{};
    std::memcpy(message.bytes, bytes, size);
    coreProcessBlock block;
    block.midi = &message;
    block.midiCount = 1;
    block.moved = moved;
    block.movedCapacity = kMovedCapacity;
    core->process(block);
    for (uint32_t i = 0; i < block.movedCount && i < kMovedCapacity; ++i) {
        const int parameter = moved[i].index;
        if (parameter < 0 || parameter >= kLv2ParameterCount)
            continue;
        midiValues[parameter].store(moved[i].value, std::memory_order_relaxed);
        lastMark = lastMark == UINT32_MAX ? 1 : lastMark + 1;
        midiMarks[parameter].store(lastMark, std::memory_order_release);
    }
}

// Events arrive in time order; one out of order or past the end plays where
// the run is.
void lv2Plugin::processEvents(const LV2_Atom_Sequence& sequence, uint32_t frames, uint32_t& done)
{
    forEachWholeEvent(sequence, [&](const LV2_Atom_Event& event) {
        const auto* bytes = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event.body));
        if (event.body.type != midiEvent || !isChannelMessage(bytes, event.body.size))
            return;
        const int64_t at = event.time.frames;
        const uint32_t frame = at < static_cast<int64_t>(done)     ? done
                               : at > static_cast<int64_t>(frames) ? frames
                                                                   : static_cast<uint32_t>(at);
        if (frame > done) {
            processAudio(done, frame);
            done = frame;
        }
        sendMidi(bytes, event.body.size);
    });
}

void lv2Plugin::publishOutputs()
{
    float levels[kLv2MeterCount] = {};
    core->meterValues(levels[0], levels[1], levels[2]);
    for (int meter = 0; meter < kLv2MeterCount; ++meter)
        if (meters[meter] != nullptr)
            *meters[meter] = meterLevel(levels[meter]);
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float>(core->latencySamples());
}

void lv2Plugin::run(uint32_t frames)
{
    for (float* port : audio)
        if (port == nullptr)
            return;
    applyChangedPorts();
    if (startAfresh) {
        core->reset();
        startAfresh = false;
    }
    uint32_t done = 0;
    if (midiPort != nullptr && atomSequence != 0 && midiPort->atom.type == atomSequence)
        processEvents(*midiPort, frames, done);
    if (done < frames || frames == 0)
        processAudio(done, frames);
    publishOutputs();
}

void lv2Plugin::learnClick(int parameter)
{
    core->learnClick(parameter);
}

int lv2Plugin::armedParameter() const
{
    return core->armedParameter();
}

float lv2Plugin::parameterValue(int parameter) const
{
    return core->parameterValue(parameter);
}

uint32_t lv2Plugin::midiMove(int parameter, float* value) const
{
    if (parameter < 0 || parameter >= kLv2ParameterCount || value == nullptr)
        return 0;
    const uint32_t mark = midiMarks[parameter].load(std::memory_order_acquire);
    if (mark != 0)
        *value = midiValues[parameter].load(std::memory_order_relaxed);
    return mark;
}

// ---------------------------------------------------------------- the C entry points

namespace {

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double rate, const char* /*bundle*/,
                       const LV2_Feature* const* features)
{
    return lv2Plugin::create(rate, features);
}

lv2Plugin* self(LV2_Handle handle)
{
    return static_cast<lv2Plugin*>(handle);
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    self(handle)->connectPort(port, data);
}
void activate(LV2_Handle handle)
{
    self(handle)->activate();
}
void run(LV2_Handle handle, uint32_t frames)
{
    self(handle)->run(frames);
}
void deactivate(LV2_Handle handle)
{
    self(handle)->deactivate();
}
void cleanup(LV2_Handle handle)
{
    delete self(handle);
}

const lv2LearnInterface kLearnInterface = {
    .learnClick = [](void* handle, int parameter) { self(handle)->learnClick(parameter); },
    .armedParameter = [](void* handle) { return self(handle)->armedParameter(); },
    .parameterValue = [](void* handle, int parameter) { return self(handle)->parameterValue(parameter); },
    .midiMove = [](void* handle, int parameter, float* value) { return self(handle)->midiMove(parameter, value); },
};

const void* extensionData(const char* uri)
{
    return uri != nullptr && std::strcmp(uri, coreEffectIdentity().lv2LearnUri) == 0 ? &kLearnInterface : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    static const LV2_Descriptor descriptor = {
        .URI = coreEffectIdentity().lv2PluginUri,
        .instantiate = instantiate,
        .connect_port = connectPort,
        .activate = activate,
        .run = run,
        .deactivate = deactivate,
        .cleanup = cleanup,
        .extension_data = extensionData,
    };
    return index == 0 ? &descriptor : nullptr;
}
