/*
 * Answers the extended opcodes and wraps requests to the host in small methods. The dispatcher
 * takes its own opcodes first and passes the rest to AudioEffect::dispatcher, so an override in a
 * derived class has to chain on in the same way. Parameter and program indices are checked before
 * the virtual methods run, and texts travel through local buffers.
 */
#include "audioeffectx.h"

#include <cstring>

#include "aeffeditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

void AudioEffectX::resume()
{
    // canDo takes a writable char*, hence the local array instead of a literal. MIDI is requested
    // only on an answer of exactly 1, and an override of resume has to call this one to keep the
    // request.
    char capability[] = "receiveVstMidiEvent";
    if (canDo(capability) == 1)
        wantEvents(1);
}

bool AudioEffectX::isInputConnected(VstInt32 input)
{
    // The value argument picks the side: 0 asks about an input, 1 about an output. Without a host
    // callback the reply is 0, so every pin counts as connected.
    return callHost(audioMasterPinConnected, input, 0) == 0;
}

bool AudioEffectX::isOutputConnected(VstInt32 output)
{
    return callHost(audioMasterPinConnected, output, 1) == 0;
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::canHostDo(const char* text)
{
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // The width travels in the index argument and the height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
        return ptr == nullptr ? 0 : processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: {
        if (!isParameterIndex(index) || ptr == nullptr)
            return 0;
        char text[kScratchTextSize];
        readHostText(ptr, text);
        return string2parameter(index, text) ? 1 : 0;
    }
    case effGetParameterProperties: {
        if (!isParameterIndex(index) || ptr == nullptr)
            return 0;
        // The effect fills a local record that is copied out only on success, so a refusal leaves
        // the host's memory unchanged.
        VstParameterProperties properties{};
        if (!getParameterProperties(index, &properties))
            return 0;
        // Each text loses its last byte to the terminator: a label that fills all 64 bytes keeps
        // 63 characters.
        properties.label[sizeof properties.label - 1] = 0;
        properties.shortLabel[sizeof properties.shortLabel - 1] = 0;
        properties.categoryLabel[sizeof properties.categoryLabel - 1] = 0;
        memcpy(ptr, &properties, sizeof properties);
        return 1;
    }
    case effGetProgramNameIndexed: {
        // A refused index leaves the host's buffer exactly as it was.
        if (!isProgramIndex(index) || ptr == nullptr)
            return 0;
        char text[kScratchTextSize] = {};
        // Here index carries the program and value the category, whereas effSetProgram carries the
        // program in value.
        if (!getProgramNameIndexed(static_cast<VstInt32>(value), index, text))
            return 0;
        text[kScratchTextSize - 1] = 0;
        vst_strncpy(static_cast<char*>(ptr), text, kVstMaxProgNameLen);
        return 1;
    }
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString: {
        // Stays false when ptr is null, because answerText then never runs the lambda. If the
        // getter itself refuses, the host's buffer is still overwritten, with an empty text when
        // nothing was written.
        bool answered = false;
        VstInt32 limit = opcode == effGetEffectName ? kVstMaxEffectNameLen : kVstMaxVendorStrLen;
        answerText(ptr, limit, [&](char* text) {
            if (opcode == effGetEffectName)
                answered = getEffectName(text);
            else if (opcode == effGetVendorString)
                answered = getVendorString(text);
            else
                answered = getProductString(text);
        });
        return answered ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo: {
        if (ptr == nullptr)
            return 0;
        // canDo gets a private copy, so an override that modifies its argument cannot change the
        // host's string.
        char text[kScratchTextSize];
        readHostText(ptr, text);
        return canDo(text);
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetVstVersion:
        return getVstVersion();
    case effGetTailSize:
        return getGetTailSize();
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
