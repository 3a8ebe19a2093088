/*
 * One Plugin object serves the host as audio processor, edit controller, unit info and MIDI
 * mapping, all around a single effect core that holds the parameters, programs and state. Each
 * audio block passes from the host's buffers and parameter changes through the translator into the
 * core, and moved values go back to the host afterwards. Changes the effect announces are parked
 * in atomics: the next block reports the values, and a run-loop timer delivers the restart flags,
 * or a host call does so for latency. The timer needs the handler's run loop and must be stopped
 * before the handler or the object goes.
 */
#include "vst3_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vst3_editor_view.h"
#include "vst3_run_loop_client.h"
#include "vst3_stream.h"
#include "vst3_strings.h"

namespace vst3 {

namespace {

// Also the cap on how many channels process passes to the core, however wide the host's bus is.
constexpr int32 kStereoChannels = 2;
constexpr int32 kMidiChannels = 16;

// The buses: one stereo audio input and output, one event input.
struct BusFacts {
    MediaType type;
    BusDirection direction;
    int32 channels;
    const char* name;
};
// The bus queries and checks below all answer from this table, so a row added here shows up in the
// counts, infos and index checks at once.
constexpr BusFacts kBuses[] = {
    {kAudio, kInput, kStereoChannels, "Input"},
    {kAudio, kOutput, kStereoChannels, "Output"},
    {kEvent, kInput, kMidiChannels, "MIDI Input"},
};

// The index counts only buses of the given type and direction: seen++ runs only when both match,
// so (kEvent, kInput, 0) finds the third row. A negative index or one past the last match never
// equals seen and gives nullptr.
const BusFacts* busAt(MediaType type, BusDirection dir, int32 index)
{
    int32 seen = 0;
    for (const BusFacts& bus : kBuses)
        if (bus.type == type && bus.direction == dir && seen++ == index)
            return &bus;
    return nullptr;
}

// The interfaces queryInterface hands out, and which base of the object is each.
struct Offered {
    const Uid* iid;
    // A function rather than a stored pointer, because with multiple inheritance each base lies at
    // its own address in the object and the cast has to adjust for it.
    FUnknown* (*as)(Plugin*);
};
// FUnknown and IPluginBase go through IComponent because a direct cast to a base inherited along
// several paths would be ambiguous. The fixed choice also keeps the FUnknown pointer the same on
// every query, which COM-style hosts compare to recognise an object.
const Offered kOffered[] = {
    {&FUnknown::iid, [](Plugin* p) -> FUnknown* { return static_cast<IComponent*>(p); }},
    {&IPluginBase::iid, [](Plugin* p) -> FUnknown* { return static_cast<IComponent*>(p); }},
    {&IComponent::iid, [](Plugin* p) -> FUnknown* { return static_cast<IComponent*>(p); }},
    {&IAudioProcessor::iid, [](Plugin* p) -> FUnknown* { return static_cast<IAudioProcessor*>(p); }},
    {&IEditController::iid, [](Plugin* p) -> FUnknown* { return static_cast<IEditController*>(p); }},
    {&IMidiMapping::iid, [](Plugin* p) -> FUnknown* { return static_cast<IMidiMapping*>(p); }},
    {&IUnitInfo::iid, [](Plugin* p) -> FUnknown* { return static_cast<IUnitInfo*>(p); }},
    {&IConnectionPoint::iid, [](Plugin* p) -> FUnknown* { return static_cast<IConnectionPoint*>(p); }},
    {&IProcessContextRequirements::iid,
     [](Plugin* p) -> FUnknown* { return static_cast<IProcessContextRequirements*>(p); }},
};

// A whole number 0..limit from typed text, or -1.
int wholeNumber(const std::string& text, int limit)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    const long number = std::strtol(begin, &end, 10);
    // strtol leaves end at the start when it finds no digits, which tells empty text from a typed
    // 0.
    if (end == begin)
        return -1;
    while (*end == ' ')
        ++end;
    // Anything but spaces after the number refuses the text: "12 " gives 12, "12a" gives -1. A
    // number too big for long comes back as the largest long and fails the limit, and a limit of
    // -1 refuses everything.
    return *end == 0 && number >= 0 && number <= limit ? static_cast<int>(number) : -1;
}

double limitedNormalized(ParamValue value)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(value > 0.0))
        return 0.0;
    return value < 1.0 ? value : 1.0;
}

}  // namespace

Plugin* Plugin::create()
{
    return new Plugin();
}

Plugin::Plugin() : core(coreCreateEffect(this)) {}

Plugin::~Plugin()
{
    // The timer goes first because its callback holds a bare pointer to this object and uses the
    // handler released next.
    stopTimer();
    if (handler != nullptr)
        handler->release();
    delete core;
}

// ---------------------------------------------------------------- FUnknown

tresult Plugin::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // The result was set to null beforehand, so a caller that asks for an interface not in the
    // table finds null rather than an old pointer.
    for (const Offered& offered : kOffered) {
        if (offered.iid->matches(iid)) {
            FUnknown* unknown = offered.as(this);
            // The reference is taken for the caller, who must release it.
            unknown->addRef();
            *object = unknown;
            return kResultOk;
        }
    }
    return kNoInterface;
}

uint32 Plugin::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32 Plugin::release()
{
    // The count is kept in a local because the object may be gone by the return. Only the call
    // that brings it to zero sees left as 0, so the delete happens once even when threads release
    // together.
    const uint32 left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// ---------------------------------------------------------------- IPluginBase

tresult Plugin::initialize(FUnknown*)
{
    // The host context is not used; the run loop is looked for later, on the component handler.
    return kResultOk;
}

tresult Plugin::terminate()
{
    stopTimer();
    if (handler != nullptr)
        handler->release();
    // The destructor releases the handler too, so a pointer left here would be released twice.
    handler = nullptr;
    return kResultOk;
}

// ---------------------------------------------------------------- IComponent

tresult Plugin::getControllerClassId(TUID)
{
    // There is no separate controller class to name: this same object hands out IEditController
    // from queryInterface.
    return kNotImplemented;
}

tresult Plugin::setIoMode(IoMode)
{
    return kResultOk;
}

int32 Plugin::getBusCount(MediaType type, BusDirection dir)
{
    int32 count = 0;
    // Each comparison adds 0 or 1; a combination without a row, such as event output, counts 0.
    for (const BusFacts& bus : kBuses)
        count += bus.type == type && bus.direction == dir;
    return count;
}

tresult Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    const BusFacts* bus = busAt(type, dir, index);
    if (bus == nullptr)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.mediaType = bus->type;
    info.direction = bus->direction;
    info.channelCount = bus->channels;
    copyUtf8ToUtf16(info.name, 128, bus->name);
    info.busType = kMain;
    info.flags = BusInfo::kDefaultActive;
    return kResultOk;
}

tresult Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool)
{
    // Only checks that the bus exists; the on or off state is not kept, and process goes by the
    // buffers it is given.
    return busAt(type, dir, index) != nullptr ? kResultOk : kInvalidArgument;
}

tresult Plugin::setActive(TBool state)
{
    // As a VST 2.4 host's suspend and resume: a stop clears filters and
    // followers and settles every glide, a start changes nothing, so the first
    // start glides from where the effect was made, exactly as the VST 2.4
    // edition does in the same host.
    if (!state)
        core->reset();
    return kResultOk;
}

tresult Plugin::setState(IBStream* state)
{
    std::vector<uint8_t> bytes;
    // A stream that can't be read within the limit returns here before the core is touched, so the
    // current sound stays.
    if (!readToEnd(state, bytes, kStateLimit))
        return kResultFalse;
    const bool loaded = core->loadState(bytes.data(), bytes.size());
    // Runs whether or not the load succeeded, so that a latency flag raised on the way reaches the
    // host before this call returns.
    deliverLatencyChange();
    return loaded ? kResultOk : kResultFalse;
}

tresult Plugin::getState(IBStream* state)
{
    // The first call, without a buffer, asks for the size; the second fills the buffer, which is
    // then set to the length that call returned.
    std::vector<uint8_t> bytes(core->saveState(nullptr, 0));
    bytes.resize(core->saveState(bytes.data(), bytes.size()));
    return writeAll(state, bytes) ? kResultOk : kResultFalse;
}

// ---------------------------------------------------------------- IAudioProcessor

tresult Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
{
    // The pointers are tested before their first elements are read. Only one stereo input with one
    // stereo output is accepted; a refusal changes nothing, and getBusArrangement goes on
    // answering stereo.
    const bool stereo = numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr &&
                        inputs[0] == kSpeakerStereo && outputs[0] == kSpeakerStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult Plugin::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement)
{
    if (busAt(kAudio, dir, index) == nullptr)
        return kInvalidArgument;
    arrangement = kSpeakerStereo;
    return kResultOk;
}

tresult Plugin::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 Plugin::getLatencySamples()
{
    return core->latencySamples();
}

tresult Plugin::setupProcessing(ProcessSetup& setup)
{
    // isfinite is needed beside the sign test because NaN <= 0.0 is false and would get through.
    if (setup.symbolicSampleSize != kSample32 || !std::isfinite(setup.sampleRate) || setup.sampleRate <= 0.0)
        return kResultFalse;
    // Kept for getTailSamples, which turns the core's seconds into samples.
    sampleRate = setup.sampleRate;
    core->setSampleRate(setup.sampleRate);
    // A block size of zero or less leaves the core's earlier maximum in place.
    if (setup.maxSamplesPerBlock > 0)
        core->setMaxBlockSize(static_cast<uint32_t>(setup.maxSamplesPerBlock));
    return kResultOk;
}

tresult Plugin::setProcessing(TBool state)
{
    // setParamNormalized reads this to decide whether a value is left to process. Relaxed order is
    // enough, as no other data is published through the flag.
    processing.store(state != 0, std::memory_order_relaxed);
    return kResultOk;
}

uint32 Plugin::getTailSamples()
{
    // Rounds up so a partial last sample still counts: 2 s at 48000 Hz is 96000, and 0.48 of a
    // sample becomes 1.
    const double samples = std::ceil(core->tailSeconds() * sampleRate);
    // The range test comes before the cast because converting a double outside uint32 is
    // undefined; NaN and values out of range give 0.
    return samples > 0.0 && samples < 4294967295.0 ? static_cast<uint32>(samples) : 0;
}

void Plugin::reportValues(IParameterChanges* out)
{
    // Covers the effect's own parameters, whose index is their id, at sample offset 0; the program
    // selector and the controllers are not sent.
    for (int index = 0; index < core->parameterCount(); ++index)
        BlockTranslator::report(out, static_cast<ParamID>(index), 0, core->parameterValue(index));
}

tresult Plugin::process(ProcessData& data)
{
    // A negative count is taken as 0. Empty blocks still run to the end, so hosts can deliver
    // parameter changes without audio, and for them the sample size does not matter.
    const uint32_t frames = data.numSamples > 0 ? static_cast<uint32_t>(data.numSamples) : 0;
    if (frames > 0 && data.symbolicSampleSize != kSample32)
        return kInvalidArgument;
    AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    const bool hasOutput = out != nullptr && out->numChannels > 0 && out->channelBuffers32 != nullptr;
    const bool hasInput = in != nullptr && in->numChannels > 0 && in->channelBuffers32 != nullptr;
    // A mono output stays at 1 channel, while a wider one is cut to 2 and its further channels are
    // left as they came.
    const int outputCount = hasOutput ? std::min(out->numChannels, kStereoChannels) : 0;
    // Without an input the effect processes silence, in place in the output.
    if (hasOutput && !hasInput)
        for (int channel = 0; channel < outputCount; ++channel)
            if (out->channelBuffers32[channel] != nullptr)
                std::memset(out->channelBuffers32[channel], 0, sizeof(float) * frames);

    coreProcessBlock block;
    if (hasOutput) {
        block.outputs = out->channelBuffers32;
        block.outputCount = outputCount;
        // Without an input the core reads the output buffers just cleared, so inputs and outputs
        // are then the same memory.
        block.inputs = hasInput ? in->channelBuffers32 : out->channelBuffers32;
        block.inputCount = hasInput ? std::min(in->numChannels, kStereoChannels) : outputCount;
        // A set bit tells the host that a channel is silent; clearing them all makes it read the
        // buffers.
        out->silenceFlags = 0;
    }
    block.frames = frames;
    // The order matters: gather collects the host's changes, attach links them to the block, and
    // only then can the loop below read block.midi.
    translator.gather(data.inputParameterChanges, core->parameterCount());
    translator.attach(block);
    // Byte 1 is the controller number and the index, byte 2 its value: 64 is stored as 64 / 127,
    // about 0.504. This lets getParamNormalized show controllers that moved during playback.
    for (uint32_t i = 0; i < block.midiCount; ++i)
        controllerValues[block.midi[i].bytes[1]].store(block.midi[i].bytes[2] / 127.0f, std::memory_order_relaxed);
    core->process(block);

    // Comes after core->process so that changes announced within this block go out with it. The
    // exchange reads and clears in one step, so an announcement arriving later waits for the next
    // block, and acquire pairs with the release in valuesChanged.
    if (pendingValueReport.exchange(false, std::memory_order_acq_rel))
        reportValues(data.outputParameterChanges);
    BlockTranslator::reportMoved(data.outputParameterChanges, block);
    return kResultOk;
}

// ---------------------------------------------------------------- IEditController

tresult Plugin::setComponentState(IBStream* state)
{
    // Processor and controller are one object, so the component's state is this object's own and
    // loads the same way.
    return setState(state);
}

int32 Plugin::getParameterCount()
{
    return editionParameterCount(core->parameterCount());
}

tresult Plugin::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    const int effectParameters = core->parameterCount();
    // The range is tested before paramIdAt, which would turn a negative index into a huge id.
    if (paramIndex < 0 || paramIndex >= editionParameterCount(effectParameters))
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    // With 10 effect parameters, index 9 gives id 9, index 10 the program selector at 0x10000 and
    // index 11 controller 0 at 0x20000; the last valid index is 138.
    info.id = paramIdAt(paramIndex, effectParameters);
    info.unitId = kRootUnitId;
    switch (paramKindOf(info.id, effectParameters)) {
    case ParamKind::Effect: {
        coreParameterInfo facts;
        if (!core->parameterInfo(paramIndex, facts))
            return kInvalidArgument;
        copyUtf8ToUtf16(info.title, 128, facts.name);
        copyUtf8ToUtf16(info.shortTitle, 128, facts.shortName);
        copyUtf8ToUtf16(info.units, 128, facts.units);
        info.stepCount = facts.stepCount;
        info.defaultNormalizedValue = facts.defaultValue;
        info.flags = facts.automatable ? ParameterInfo::kCanAutomate : ParameterInfo::kNoFlags;
        // A choice among names: hosts show it as a list of them.
        if (facts.kind == coreParameterKind::Choice)
            info.flags |= ParameterInfo::kIsList;
        return kResultOk;
    }
    case ParamKind::Program:
        copyUtf8ToUtf16(info.title, 128, "Program");
        copyUtf8ToUtf16(info.shortTitle, 128, "Program");
        // A step count is one less than the number of choices, so 5 programs give 4; max keeps an
        // empty list from giving -1.
        info.stepCount = std::max(core->programCount() - 1, 0);
        info.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
        return kResultOk;
    case ParamKind::Controller: {
        // Named "Controller n": some hosts drop parameters whose title says "MIDI CC".
        const int controller = static_cast<int>(info.id - kFirstControllerParamId);
        char title[32];
        std::snprintf(title, sizeof title, "Controller %d", controller);
        copyUtf8ToUtf16(info.title, 128, title);
        std::snprintf(title, sizeof title, "Ctrl %d", controller);
        copyUtf8ToUtf16(info.shortTitle, 128, title);
        info.stepCount = 127;
        info.flags = ParameterInfo::kIsHidden;
        return kResultOk;
    }
    case ParamKind::None:
        break;
    }
    return kInvalidArgument;
}

int Plugin::programFromNormalized(ParamValue value) const
{
    // The inverse of program / last: with 5 programs, 0.6 * 4 = 2.4 rounds to program 2. With one
    // program or none, every value gives 0.
    const int last = std::max(core->programCount() - 1, 0);
    return static_cast<int>(std::lround(limitedNormalized(value) * last));
}

tresult Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;
    char text[256] = {};
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect:
        if (!core->valueText(static_cast<int>(id), static_cast<float>(limitedNormalized(valueNormalized)), text,
                             sizeof text))
            return kResultFalse;
        break;
    case ParamKind::Program:
        if (!core->programName(programFromNormalized(valueNormalized), text, sizeof text))
            return kResultFalse;
        break;
    case ParamKind::Controller:
        // Rounds to the nearest of 128 values: 0.5 * 127 = 63.5 shows as 64.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::lround(limitedNormalized(valueNormalized) * 127)));
        break;
    case ParamKind::None:
        return kInvalidArgument;
    }
    copyUtf8ToUtf16(string, 128, text);
    return kResultOk;
}

tresult Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    if (string == nullptr)
        return kInvalidArgument;
    const std::string text = utf16ToUtf8(string, 128);
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect: {
        // Parsed into a local, so the caller's value stays as it was when the text is refused.
        float value = 0.0f;
        if (!core->valueFromText(static_cast<int>(id), text.c_str(), value))
            return kResultFalse;
        valueNormalized = value;
        return kResultOk;
    }
    case ParamKind::Program: {
        // A program's name, or its number.
        const int last = core->programCount() - 1;
        // Names are tried before numbers, so a program whose name is "2" wins over the program at
        // index 2. The match is exact, and of equal names the first is taken.
        for (int program = 0; program <= last; ++program) {
            char name[256] = {};
            if (core->programName(program, name, sizeof name) && text == name) {
                valueNormalized = last > 0 ? static_cast<double>(program) / last : 0.0;
                return kResultOk;
            }
        }
        // The number is the zero-based index: with 5 programs, "3" gives 3 / 4 = 0.75, which
        // programFromNormalized turns back into 3. Without programs last is -1, and every text is
        // refused.
        const int number = wholeNumber(text, last);
        if (number < 0)
            return kResultFalse;
        valueNormalized = last > 0 ? static_cast<double>(number) / last : 0.0;
        return kResultOk;
    }
    case ParamKind::Controller: {
        const int number = wholeNumber(text, 127);
        if (number < 0)
            return kResultFalse;
        valueNormalized = number / 127.0;
        return kResultOk;
    }
    case ParamKind::None:
        break;
    }
    return kInvalidArgument;
}

// Plain values are the steps of stepped parameters and, for continuous ones,
// the normalized value itself. Hosts keep plain values in floats and convert
// them back with plainParamToNormalized before they send them (Ardour does);
// a natural value (Hz, dB) would not come back to the same bits, and the
// sound would drift from the VST 2.4 edition's. Texts show the natural value.
bool Plugin::isStepped(ParamID id) const
{
    coreParameterInfo facts;
    // An id the core does not know counts as not stepped.
    return core->parameterInfo(static_cast<int>(id), facts) && facts.stepCount > 0;
}

ParamValue Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect:
        if (!isStepped(id))
            return limitedNormalized(valueNormalized);
        // For stepped parameters the plain value is the core's natural value, which
        // plainParamToNormalized undoes with the parameter's minimum and step count.
        return core->naturalFromValue(static_cast<int>(id), static_cast<float>(limitedNormalized(valueNormalized)));
    case ParamKind::Program:
        return programFromNormalized(valueNormalized);
    case ParamKind::Controller:
        return std::lround(limitedNormalized(valueNormalized) * 127);
    case ParamKind::None:
        break;
    }
    return 0.0;
}

ParamValue Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect: {
        if (!isStepped(id))
            return limitedNormalized(plainValue);
        coreParameterInfo facts;
        // The result needs no check: isStepped has just looked up the same id and found a step
        // count above 0, which also rules out a division by zero.
        core->parameterInfo(static_cast<int>(id), facts);
        const double steps = facts.stepCount;
        // With a minimum of 1 and 3 steps, a plain 2 gives (2 - 1) / 3, about 0.333. Infinities
        // become 0 here, where the limit alone would turn a positive one into 1.
        return std::isfinite(plainValue) ? limitedNormalized((plainValue - facts.minimum) / steps) : 0.0;
    }
    case ParamKind::Program: {
        const int last = core->programCount() - 1;
        // With a single program last is 0 and with none it is -1; both give 0 instead of being
        // divided by.
        return last > 0 ? limitedNormalized(plainValue / last) : 0.0;
    }
    case ParamKind::Controller:
        return limitedNormalized(plainValue / 127.0);
    case ParamKind::None:
        break;
    }
    return 0.0;
}

ParamValue Plugin::getParamNormalized(ParamID id)
{
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect:
        return core->parameterValue(static_cast<int>(id));
    case ParamKind::Program: {
        const int last = core->programCount() - 1;
        return last > 0 ? static_cast<double>(core->currentProgram()) / last : 0.0;
    }
    case ParamKind::Controller:
        // paramKindOf has already confined the id to the 128 controllers, so the difference is
        // 0..127. The value is the last one stored by process or setParamNormalized.
        return controllerValues[id - kFirstControllerParamId].load(std::memory_order_relaxed);
    case ParamKind::None:
        break;
    }
    return 0.0;
}

tresult Plugin::setParamNormalized(ParamID id, ParamValue value)
{
    switch (paramKindOf(id, core->parameterCount())) {
    case ParamKind::Effect:
        // While the host processes, a value reaches the sound through process,
        // at its sample; here it would land early (and hosts call this for
        // the controller's display, often after the fact). Between runs
        // nothing else would set it.
        if (!processing.load(std::memory_order_relaxed) || changesLatency(id))
            core->setParameterValue(static_cast<int>(id), static_cast<float>(limitedNormalized(value)));
        // Also runs when the value was left to process, so a latency change still pending from
        // earlier goes out with this call.
        deliverLatencyChange();
        return kResultOk;
    case ParamKind::Program: {
        const int program = programFromNormalized(value);
        // A host repeating the current program's value must not select it again.
        if (program != core->currentProgram())
            core->selectProgram(program);
        return kResultOk;
    }
    case ParamKind::Controller:
        controllerValues[id - kFirstControllerParamId].store(static_cast<float>(limitedNormalized(value)),
                                                             std::memory_order_relaxed);
        return kResultOk;
    case ParamKind::None:
        break;
    }
    return kInvalidArgument;
}

tresult Plugin::setComponentHandler(IComponentHandler* newHandler)
{
    // The same handler again changes no reference count and leaves the running timer alone.
    if (newHandler == handler)
        return kResultOk;
    if (newHandler != nullptr)
        newHandler->addRef();
    if (handler != nullptr)
        handler->release();
    handler = newHandler;
    // The timer may run on the old handler's loop, which the host may take
    // away with it: start again on the new one's.
    stopTimer();
    // The query brings a reference of its own, given back by the release below once the loop has
    // been adopted.
    if (Linux::IRunLoop* loop = queryAs<Linux::IRunLoop>(handler)) {
        adoptRunLoop(loop);
        loop->release();
    }
    return kResultOk;
}

IPlugView* Plugin::createView(FIDString name)
{
    // A null name passes as a request for the editor; any other name than "editor" gets no view.
    if (name != nullptr && std::strcmp(name, kEditorViewName) != 0)
        return nullptr;
    // The effect has one editor window: one view at a time.
    if (view != nullptr || core->editor() == nullptr)
        return nullptr;
    // Remembered only to refuse a second view and to forward resizes; viewClosed clears it, after
    // which a new view can be made.
    view = new EditorView(*this, *core->editor());
    return view;
}

void Plugin::viewClosed(EditorView* closed)
{
    // Compares first, so a late call from an earlier view cannot clear the pointer to the current
    // one.
    if (view == closed)
        view = nullptr;
}

// ---------------------------------------------------------------- IMidiMapping

tresult Plugin::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber, ParamID& id)
{
    // Numbers from 128 up, where VST3 puts channel pressure and pitch bend, have no parameter here
    // and are refused. Controller 7 gives 0x20007 on each of the 16 channels.
    if (busIndex != 0 || channel < 0 || channel >= kMidiChannels || midiControllerNumber < 0 ||
        midiControllerNumber >= kControllerCount)
        return kResultFalse;
    // The effect's learn and dispatch go by controller number, on any channel.
    id = kFirstControllerParamId + static_cast<ParamID>(midiControllerNumber);
    return kResultTrue;
}

// ---------------------------------------------------------------- IUnitInfo

int32 Plugin::getUnitCount()
{
    return 1;
}

tresult Plugin::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyUtf8ToUtf16(info.name, 128, "Root");
    // Ties the root unit to the list that getProgramListInfo describes and getProgramName accepts;
    // the ids must agree for a host to find the names.
    info.programListId = kFactoryProgramList;
    return kResultOk;
}

int32 Plugin::getProgramListCount()
{
    return 1;
}

tresult Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kFactoryProgramList;
    copyUtf8ToUtf16(info.name, 128, "Factory Programs");
    info.programCount = core->programCount();
    return kResultOk;
}

tresult Plugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    char text[256] = {};
    // The null test stands before the core is asked, and the core's own refusal of a programIndex
    // becomes an invalid argument.
    if (listId != kFactoryProgramList || name == nullptr || !core->programName(programIndex, text, sizeof text))
        return kInvalidArgument;
    copyUtf8ToUtf16(name, 128, text);
    return kResultOk;
}

tresult Plugin::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kNotImplemented;
}

tresult Plugin::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}

tresult Plugin::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

UnitID Plugin::getSelectedUnit()
{
    return kRootUnitId;
}

tresult Plugin::selectUnit(UnitID unitId)
{
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Plugin::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32, UnitID& unitId)
{
    if (busAt(type, dir, busIndex) == nullptr)
        return kInvalidArgument;
    // There is one unit, so each existing bus belongs to it, whatever the channel.
    unitId = kRootUnitId;
    return kResultOk;
}

tresult Plugin::setUnitProgramData(int32, int32, IBStream*)
{
    return kNotImplemented;
}

// ---------------------------------------------------------------- IConnectionPoint

tresult Plugin::connect(IConnectionPoint* other)
{
    return other != nullptr ? kResultOk : kInvalidArgument;
}

tresult Plugin::disconnect(IConnectionPoint* other)
{
    return other != nullptr ? kResultOk : kInvalidArgument;
}

tresult Plugin::notify(IMessage* message)
{
    // No message is understood; processor and controller share one object and need none between
    // them.
    return message != nullptr ? kResultFalse : kInvalidArgument;
}

// ---------------------------------------------------------------- what the effect tells the host

void Plugin::gestureBegan(int index)
{
    // A gesture runs beginEdit, performEdit, endEdit, so that the host can group the edits. The
    // index is checked before it is cast to an id, since a wrong one could name another parameter
    // or none.
    if (handler != nullptr && isEffectParameter(index))
        handler->beginEdit(static_cast<ParamID>(index));
}

void Plugin::gestureValue(int index, float value)
{
    if (handler != nullptr && isEffectParameter(index))
        handler->performEdit(static_cast<ParamID>(index), value);
}

void Plugin::gestureEnded(int index)
{
    if (handler != nullptr && isEffectParameter(index))
        handler->endEdit(static_cast<ParamID>(index));
}

bool Plugin::resizeEditor(int width, int height)
{
    // Without an open view nothing can be resized, and the effect is told false.
    return view != nullptr && view->requestResize(width, height);
}

void Plugin::valuesChanged()
{
    // Two ways out: this flag makes the next block send the values as output changes, and the
    // restart flag below makes the host read them again. Release order lets the block that sees
    // the flag also see the values written before it.
    pendingValueReport.store(true, std::memory_order_release);
    pendingRestart.fetch_or(kParamValuesChanged, std::memory_order_relaxed);
}

void Plugin::latencyChanged()
{
    // Only sets a bit and leaves the others; the host is called later, from the timer or
    // deliverLatencyChange.
    pendingRestart.fetch_or(kLatencyChanged, std::memory_order_relaxed);
}

// A host without a run loop for the plug-in (one without an editor open, or
// a headless one) would hear of a new latency only at its next
// reactivation, and meanwhile play the track out of line. So the host's own
// calls that change it on the user-interface thread (a value set, a state
// loaded) tell it before they return. Only the latency flag goes out here:
// the value report waits for the timer as before.
void Plugin::deliverLatencyChange()
{
    // Returns before the bit is cleared, so without a handler the change stays pending.
    if (handler == nullptr)
        return;
    // Clears this one bit and returns the flags as they were. Since the timer also takes its flags
    // atomically, whichever comes first sends the change and the other finds nothing.
    const int32 before = pendingRestart.fetch_and(~kLatencyChanged, std::memory_order_relaxed);
    if ((before & kLatencyChanged) != 0)
        handler->restartComponent(kLatencyChanged);
}

// Lets setParamNormalized set such a parameter at once even while the host processes, so its
// latency change can be told in the same call. Ids unknown to the core give false.
bool Plugin::changesLatency(ParamID id) const
{
    coreParameterInfo info;
    return core->parameterInfo(static_cast<int>(id), info) && info.changesLatency;
}

void Plugin::adoptRunLoop(Linux::IRunLoop* loop)
{
    // A running timer is kept and the new loop ignored, which is why setComponentHandler stops the
    // old timer first. The client receives a bare this, so stopTimer must run before the object is
    // destroyed.
    if (timer == nullptr)
        timer = RunLoopClient::attach(loop, kTimerMilliseconds, -1, &Plugin::onTimer, this);
}

void Plugin::stopTimer()
{
    if (timer != nullptr)
        timer->detach();
    // Cleared so that a repeated call, as from terminate and then the destructor, does nothing,
    // and so that adoptRunLoop can start a new timer.
    timer = nullptr;
}

// Static because the run-loop client takes a plain function and a void pointer; self is the this
// given to attach.
void Plugin::onTimer(void* self)
{
    static_cast<Plugin*>(self)->deliverRestarts();
}

void Plugin::deliverRestarts()
{
    if (handler == nullptr)
        return;
    // Takes all pending flags in one step, so changes that piled up between ticks reach the host
    // in one call, and a bit set after the exchange waits for the next tick.
    const int32 flags = pendingRestart.exchange(0, std::memory_order_relaxed);
    if (flags != 0)
        handler->restartComponent(flags);
}

}  // namespace vst3
