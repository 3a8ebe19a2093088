/*
 * Turns a block of audio, timed parameter changes and MIDI into shorter processReplacing runs, so
 * that events take effect at their own frame: process() applies what is due, then processRun()
 * renders up to the next event. Parameter values live in two places: Oversampling in an atomic
 * here, the others in the effect. saveState() and loadState() bring both together in one byte
 * record, and loadState() checks the whole record before it changes anything. Questions about
 * ranges, texts and conversions go to the facts object, so they leave the playing effect alone. A
 * new program, state or latency is reported back to the host, if there is one.
 */
#include "zelCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Four bytes with no terminating zero, so they are copied and compared with memcpy and memcmp and
// a length of 4, not with string functions.
constexpr uint8_t kStateMagic[4] = {'T', 'R', 'S', 'M'};

// Shifting instead of copying memory gives the same byte order on any machine: the version number
// 2 is stored as 02 00 00 00.
void putU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

// Stores the bit pattern, so a value comes back exactly as it was saved: 1.0f is 0x3F800000 and is
// written as 00 00 80 3F. memcpy reads the bits without breaking the aliasing rules.
void putFloat(uint8_t* at, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(at, bits);
}

float getFloat(const uint8_t* at)
{
    uint32_t bits = getU32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool isHostValue(float value)
{
    // NaN fails both comparisons, so a damaged record cannot bring one in through loadState.
    return value >= 0.0f && value <= 1.0f;
}

// A status byte and data bytes of seven bits. The learn and dispatch code
// reads data bytes as signed, so a data byte of eight bits from a careless
// host would set a parameter below 0 (-21/127 for 0xEB).
bool isMidiMessage(const coreMidiMessage& midi)
{
    // The third byte is tested for two-byte messages as well, so a caller has to leave it below
    // 0x80 there. Running status, a message without its status byte, is refused.
    return (midi.bytes[0] & 0x80) != 0 && (midi.bytes[1] & 0x80) == 0 && (midi.bytes[2] & 0x80) == 0;
}

}  // namespace

int TressmorCore::oversamplingFactor(float value)
{
    // Choices 0, 1, 2 and 3 become the factors 1, 2, 4 and 8.
    return 1 << zelOversamplingChoice(value);
}

coreEffect* coreCreateEffect(coreHost* host)
{
    return new TressmorCore(host);
}

TressmorCore::TressmorCore(coreHost* host) : host(host), effect(new Tressmor(nullptr))
{
    effect->setCoreHost(host);
    effect->setCoreEffect(this);
    // The view refers to the editor that the effect owns, so the effect has to exist first. The
    // result is null in a build without an editor.
    editorView = createTressmorEditorView(effect);
    effect->resume();
}

TressmorCore::~TressmorCore()
{
    // The view goes before the effect, because it holds a reference to the effect's editor.
    // Deleting a null view does nothing.
    delete editorView;
    delete effect;
}

// ---------------------------------------------------------------- processing

void TressmorCore::setSampleRate(double rate)
{
    // Zero, negative, infinite and NaN rates are ignored, and the effect keeps the rate it had.
    if (std::isfinite(rate) && rate > 0.0)
        effect->setSampleRate(static_cast<float>(rate));
}

void TressmorCore::setMaxBlockSize(uint32_t frames)
{
    effect->setBlockSize(static_cast<VstInt32>(frames));
}

void TressmorCore::reset()
{
    effect->suspend();
    effect->resume();
}

double TressmorCore::tailSeconds() const
{
    // The resonant low-pass rings longest; half a second covers it at full
    // resonance, and the output DC filter's 3 Hz corner settles within it.
    return 0.5;
}

void TressmorCore::applyChange(const coreParameterChange& change)
{
    setParameterValue(change.index, change.value);
}

void TressmorCore::processRun(const coreProcessBlock& block, uint32_t from, uint32_t to)
{
    // A channel the block does not have stays null here; process() has already told the effect how
    // many are connected.
    float* inputs[2] = {};
    float* outputs[2] = {};
    // The cast only satisfies processReplacing, which takes pointers to non-const samples. Adding
    // from makes the run start at its own frame, so the effect sees each run as a small block of
    // its own.
    for (int channel = 0; channel < block.inputCount && channel < 2; ++channel)
        inputs[channel] = const_cast<float*>(block.inputs[channel]) + from;
    for (int channel = 0; channel < block.outputCount && channel < 2; ++channel)
        outputs[channel] = block.outputs[channel] + from;
    effect->processReplacing(inputs, outputs, static_cast<VstInt32>(to - from));
}

void TressmorCore::process(coreProcessBlock& block)
{
    block.movedCount = 0;
    // A second channel needs a pointer only if the count announces it, and channels past the
    // second are ignored. When this is false the events below are still applied, but no audio is
    // rendered and the outputs are left as they are.
    const bool hasAudio = block.frames > 0 && block.inputs != nullptr && block.outputs != nullptr &&
                          block.inputCount >= 1 && block.outputCount >= 1 && block.inputs[0] != nullptr &&
                          block.outputs[0] != nullptr && (block.inputCount < 2 || block.inputs[1] != nullptr) &&
                          (block.outputCount < 2 || block.outputs[1] != nullptr);
    if (hasAudio)
        effect->setConnectedChannels(std::min(block.inputCount, 2), std::min(block.outputCount, 2));
    // An event past the end of the block is pulled back to the last frame, so it is not lost: in a
    // block of 64 frames, offset 80 counts as 63. With no frames everything counts as offset 0 and
    // is applied in the first pass, which lets a host send changes without audio.
    const uint32_t last = block.frames > 0 ? block.frames - 1 : 0;
    auto at = [last](uint32_t offset) { return std::min(offset, last); };
    uint32_t change = 0, message = 0, done = 0;
    // With 64 frames, a change at 16 and a message at 40, the runs are 0 to 16, 16 to 40 and 40 to
    // 64. Both lists are walked in their given order, so they should be sorted by offset; an event
    // that comes after a later one waits for it. At the same frame parameter changes go before
    // MIDI.
    for (;;) {
        while (block.changes != nullptr && change < block.changeCount && at(block.changes[change].offset) <= done)
            applyChange(block.changes[change++]);
        while (block.midi != nullptr && message < block.midiCount && at(block.midi[message].offset) <= done) {
            const coreMidiMessage& midi = block.midi[message++];
            // The index has already moved on, so a refused message is skipped for good and cannot
            // stall the loop.
            if (!isMidiMessage(midi))
                continue;
            // Names the block and frame to which parameters moved by this message belong. It is
            // withdrawn with null below before any audio runs, so the effect does not keep a
            // pointer to the host's block after the call.
            effect->reportMovedParameters(&block, done);
            effect->midiMessage(midi.bytes, static_cast<int>(done));
        }
        effect->reportMovedParameters(nullptr, 0);
        if (done >= block.frames)
            break;
        // Whatever is still waiting lies after done, as the loops above took the rest. So next is
        // always greater than done, no run is empty and the loop ends.
        uint32_t next = block.frames;
        if (block.changes != nullptr && change < block.changeCount)
            next = std::min(next, at(block.changes[change].offset));
        if (block.midi != nullptr && message < block.midiCount)
            next = std::min(next, at(block.midi[message].offset));
        if (hasAudio)
            processRun(block, done, next);
        done = next;
    }
}

// ---------------------------------------------------------------- parameters

bool TressmorCore::parameterInfo(int index, coreParameterInfo& info) const
{
    return facts.parameterInfo(index, info);
}

float TressmorCore::parameterValue(int index) const
{
    // Oversampling is answered from the atomic, as the effect's own parameter set does not supply
    // it. An unknown index reads as 0.
    if (index == kOversamplingParameter)
        return oversamplingValue.load(std::memory_order_relaxed);
    return isZelParameterIndex(index) ? effect->getParameterManager()->getVSTvalue(index) : 0.0f;
}

void TressmorCore::setParameterValue(int index, float value)
{
    if (index == kOversamplingParameter)
        setOversamplingValue(value);
    else if (isZelParameterIndex(index))
        effect->setParameter(index, zelLimitedHostValue(value));
}

uint32_t TressmorCore::latencySamples() const
{
    // Computed from the stored choice, not from how far the effect's fade has come, so a host that
    // asks during latencyChanged() already gets the new figure.
    return static_cast<uint32_t>(
        Tressmor::oversamplingLatency(oversamplingFactor(parameterValue(kOversamplingParameter))));
}

// The choice is stored as its own host value (k/3); the effect fades over to
// the new factor on the audio thread, and the host hears of the new latency
// at once, from whichever thread changed it (editions pass it on from their
// main thread).
void TressmorCore::setOversamplingValue(float value)
{
    // Snaps to the nearest choice: 0.4 becomes choice 1, is stored as 1/3 and means 2x.
    const float stored = static_cast<float>(zelOversamplingChoice(value)) / (kOversamplingChoices - 1);
    // Storing and fetching the old value in one step means that two threads changing it at once
    // each compare against the value they really replaced.
    const float before = oversamplingValue.exchange(stored, std::memory_order_relaxed);
    effect->setOversampling(oversamplingFactor(stored));
    // A move within the same choice, such as 0.34 to 0.4, changes no latency and does not disturb
    // the host.
    if (host != nullptr && Tressmor::oversamplingLatency(oversamplingFactor(before)) !=
                               Tressmor::oversamplingLatency(oversamplingFactor(stored)))
        host->latencyChanged();
}

bool TressmorCore::valueText(int index, float value, char* text, size_t size) const
{
    return facts.valueText(index, value, text, size);
}

bool TressmorCore::valueFromText(int index, const char* text, float& value) const
{
    return facts.valueFromText(index, text, value);
}

float TressmorCore::naturalFromValue(int index, float value) const
{
    return facts.naturalFromValue(index, value);
}

float TressmorCore::valueFromNatural(int index, float natural) const
{
    return facts.valueFromNatural(index, natural);
}

// ---------------------------------------------------------------- programs

bool TressmorCore::programName(int program, char* text, size_t size) const
{
    if (program < 0 || program >= kNumPrograms || text == nullptr || size == 0)
        return false;
    // Read from the effect's record and not from the factory table, so a name restored by
    // loadState shows up here.
    zelCopyText(text, size, effect->getProgramRecord(program).name);
    return true;
}

int TressmorCore::currentProgram() const
{
    return effect->getCurrentProgram();
}

void TressmorCore::selectProgram(int program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    effect->setProgram(program);
    if (host != nullptr)
        host->valuesChanged();
}

float TressmorCore::programValue(int program, int index) const
{
    if (program < 0 || program >= kNumPrograms || !isZelParameterIndex(index))
        return 0.0f;
    return effect->programValue(program, index);
}

// ---------------------------------------------------------------- state

size_t TressmorCore::saveState(uint8_t* data, size_t capacity) const
{
    const int program = effect->getCurrentProgram();
    const char* name = effect->getProgramRecord(program).name;
    const size_t nameLength = std::min(std::strlen(name), kProgramNameSize - 1);
    const size_t size = kStateFixedSize + nameLength;
    // Without enough room nothing is written and the needed size is returned, so a caller can ask
    // with null first and then pass a buffer. With 27 values that size is 16 + 108 + 1 = 125 bytes
    // plus the name.
    if (data == nullptr || capacity < size)
        return size;
    std::memcpy(data, kStateMagic, 4);
    putU32(data + 4, kStateVersion);
    putU32(data + 8, kCoreParameterCount);
    putU32(data + 12, static_cast<uint32_t>(program));
    for (int index = 0; index < kCoreParameterCount; ++index)
        putFloat(data + kStateHeaderSize + 4 * index, parameterValue(index));
    data[kStateFixedSize - 1] = static_cast<uint8_t>(nameLength);
    std::memcpy(data + kStateFixedSize, name, nameLength);
    return size;
}

bool TressmorCore::loadState(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kStateHeaderSize || std::memcmp(data, kStateMagic, 4) != 0)
        return false;
    // Each version has its count of values: version 1 the 26 of every edition.
    const uint32_t version = getU32(data + 4);
    // An unknown version gives -1 and is refused, since its layout cannot be known.
    const int count = version == 1 ? kZelParameterCount : (version == kStateVersion ? kCoreParameterCount : -1);
    if (count < 0 || getU32(data + 8) != static_cast<uint32_t>(count))
        return false;
    // 16 + 4 * 26 + 1 = 121 bytes for version 1 and 125 for version 2. The size test has to come
    // before the name length is read, as that is the last byte of this part.
    const size_t fixedSize = stateFixedSize(count);
    if (size < fixedSize)
        return false;
    const uint32_t program = getU32(data + 12);
    const size_t nameLength = data[fixedSize - 1];
    // The size must match exactly, so both a cut record and one with extra bytes are refused. The
    // length limit also keeps the copy into name within its array, with room for the final zero.
    if (program >= kNumPrograms || nameLength >= kProgramNameSize || size != fixedSize + nameLength)
        return false;
    // A record from before the Oversampling choice was made at 1x.
    float values[kCoreParameterCount] = {};
    for (int index = 0; index < count; ++index) {
        values[index] = getFloat(data + kStateHeaderSize + 4 * index);
        if (!isHostValue(values[index]))
            return false;
    }
    char name[kProgramNameSize] = {};
    std::memcpy(name, data + fixedSize, nameLength);
    // A zero inside the name would end it early, and its length would no longer agree with the
    // record.
    if (std::memchr(name, 0, nameLength) != nullptr)
        return false;
    // The program's record takes the saved values, as a VST 2.4 host's
    // restore leaves them in the current program.
    effect->setProgram(static_cast<VstInt32>(program));
    effect->setProgramRecordName(static_cast<int>(program), name);
    for (int index = 0; index < kZelParameterCount; ++index)
        effect->setParameter(index, values[index]);
    // Kept out of the loop because it goes to the atomic and may announce a new latency. For
    // version 1 the value is still the 0 from the array's initialiser, which is 1x.
    setOversamplingValue(values[kOversamplingParameter]);
    if (host != nullptr)
        host->valuesChanged();
    return true;
}

// ---------------------------------------------------------------- meters and learn

void TressmorCore::meterValues(float& hi, float& mid, float& lo) const
{
    effect->getMeterValues(hi, mid, lo);
}

void TressmorCore::learnClick(int index)
{
    effect->handleSpecialClick(index);
}

int TressmorCore::armedParameter() const
{
    kx_midiLearn::Status status = effect->learnStatus();
    // The parameter number is passed on in learn state 1 alone; in other states the answer is -1,
    // for none armed.
    return status.learnState == 1 ? status.learnParam : -1;
}
