/*
 * Connects the plain function pointers in the AEffect record to the virtual methods of an
 * AudioEffect. The constructor fills the record with the static functions below; those that do any
 * work recover the object with fromAEffect, check their arguments and forward the call. Closing is
 * handled before the virtual dispatcher is reached, because it destroys the object. Calls the
 * other way go through callHost, which hands the host the same record.
 */
#include "audioeffect.h"

#include <cmath>
#include <cstring>

#include "aeffeditor.h"

void vst_strncpy(char* dst, const char* src, VstInt32 maxLen)
{
    if (dst == nullptr)
        return;
    if (src == nullptr || maxLen <= 0) {
        *dst = 0;
        return;
    }
    // The bounded scan means src needs no terminator within maxLen. With maxLen 8, "Resonance" is
    // copied as "Resonanc" and the 0 lands in dst[8], the ninth byte.
    size_t length = strnlen(src, static_cast<size_t>(maxLen));
    memcpy(dst, src, length);
    dst[length] = 0;
}

namespace {

VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    if (effect == nullptr)
        return 0;
    // The effect deletes itself on close: nothing may touch it afterwards.
    if (opcode == effClose) {
        // close() is called while the object is still whole, so a derived override can use its own
        // members. The record e is itself a member of the effect and is gone after the delete.
        effect->close();
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

float getParameterClass(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    // The last valid index is numParams - 1: with 10 parameters, index 10 is refused and answers
    // 0. The setter below applies the same range and drops the call.
    if (effect == nullptr || index < 0 || index >= e->numParams)
        return 0.0f;
    return effect->getParameter(index);
}

void setParameterClass(AEffect* e, VstInt32 index, float value)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    if (effect == nullptr || index < 0 || index >= e->numParams)
        return;
    effect->setParameter(index, value);
}

void processReplacingClass(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    // An empty block or a missing channel array ends here, leaving the outputs as they were.
    if (effect == nullptr || inputs == nullptr || outputs == nullptr || sampleFrames <= 0)
        return;
    effect->processReplacing(inputs, outputs, sampleFrames);
}

// Accumulating and double-precision processing are not offered; a host that
// calls them anyway gets its buffers back untouched.
void processAccumulatingClass(AEffect*, float**, float**, VstInt32) {}
void processDoubleClass(AEffect*, double**, double**, VstInt32) {}

}  // namespace

// Record fields not assigned here are zero, because cEffect is value-initialized in the class. The
// channel counts and the id are defaults a derived effect replaces through its setters, and since
// flags start at 0 it must announce each ability itself, for example with canProcessReplacing.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffectClass;
    cEffect.process = processAccumulatingClass;
    cEffect.setParameter = setParameterClass;
    cEffect.getParameter = getParameterClass;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingClass;
    cEffect.processDoubleReplacing = processDoubleClass;
}

AudioEffect::~AudioEffect()
{
    // This runs after the derived effect's own destructor, so an editor's destructor must not
    // reach into members of the derived effect.
    delete editor;
    cEffect.object = nullptr;
}

AudioEffect* AudioEffect::fromAEffect(AEffect* e)
{
    // The magic number is compared before object is used; a null result makes the callers above do
    // nothing.
    if (e == nullptr || e->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(e->object);
}

void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // The flag follows the pointer, so passing null also withdraws the editor from what the host
    // is told.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (audioMaster == nullptr)
        return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is applied before the host is told, so a host that reads the parameter back from
    // inside the callback finds it already set.
    setParameter(index, value);
    // The host hears the value getParameter answers from now on.
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion()
{
    VstIntPtr version = callHost(audioMasterVersion);
    // A reply of 0, which is also what callHost gives without a host callback, is reported as
    // version 1.
    return version == 0 ? 1 : static_cast<VstInt32>(version);
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

// scratch must have room for kScratchTextSize bytes: at most 255 characters are copied, plus the
// terminator. A null ptr gives an empty text.
void AudioEffect::readHostText(const void* ptr, char* scratch)
{
    scratch[0] = 0;
    if (ptr == nullptr)
        return;
    size_t length = strnlen(static_cast<const char*>(ptr), kScratchTextSize - 1);
    memcpy(scratch, ptr, length);
    scratch[length] = 0;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effSetProgram:
        // The check sees the full pointer-sized value before it is narrowed. On a 64-bit build
        // 4294967296 would otherwise become 0 and select the first program.
        if (isProgramIndex(value))
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName: {
        if (ptr == nullptr)
            return 0;
        char name[kScratchTextSize];
        readHostText(ptr, name);
        setProgramName(name);
        return 0;
    }
    case effGetProgramName:
        answerText(ptr, kVstMaxProgNameLen, [&](char* text) { getProgramName(text); });
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        // With a bad index the zeroed scratch stays as it is, so the host receives an empty text
        // instead of keeping stale characters.
        answerText(ptr, kVstMaxParamStrLen, [&](char* text) {
            if (!isParameterIndex(index))
                return;
            if (opcode == effGetParamLabel)
                getParameterLabel(index, text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, text);
            else
                getParameterName(index, text);
        });
        return 0;
    case effSetSampleRate:
        // The comparison alone already rejects NaN; isfinite is needed to keep out infinity. A
        // refused rate leaves the previous one in force.
        if (std::isfinite(opt) && opt > 0.0f)
            setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // The upper bound, 16777216 frames, also guarantees that the cast to 32 bits loses
        // nothing.
        if (value > 0 && value <= (1 << 24))
            setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr)
            return 0;
        // ptr is the address of the host's own ERect pointer, which the editor redirects to a
        // rectangle it keeps.
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return vstFourCC('N', 'v', 'E', 'f');
    default:
        return 0;
    }
}
