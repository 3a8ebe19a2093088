#include "zel.h"

#include <cstring>
#include <iterator>

namespace {

constexpr const char* kEffectName = "Tressmor";
constexpr const char* kVendorName = "Brackwater, Inc.";
constexpr VstInt32 kVendorVersion = 1000;

constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "plugAsSend", "1in1out", "1in2out", "2in2out", "receiveVstMidiEvent",
};

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new Tressmor(audioMaster); }

Tressmor::Tressmor(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams)
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCC('Q', 'z', 'T', 'm'));
    canProcessReplacing(true);
}

Tressmor::~Tressmor() = default;

void Tressmor::suspend() {}

void Tressmor::resume()
{
    numInputsConnected = isInputConnected(1) ? 2 : 1;
    numOutputsConnected = isOutputConnected(1) ? 2 : 1;
    wantEvents(1);
    AudioEffectX::resume();
}

void Tressmor::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    for (int channel = 0; channel < numOutputsConnected; ++channel) {
        const float* in = inputs[channel < numInputsConnected ? channel : 0];
        float* out = outputs[channel];
        for (VstInt32 i = 0; i < sampleFrames; ++i)
            out[i] = in[i];
    }
}

bool Tressmor::getEffectName(char* name)
{
    vst_strncpy(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool Tressmor::getVendorString(char* text)
{
    vst_strncpy(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool Tressmor::getProductString(char* text)
{
    vst_strncpy(text, kEffectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 Tressmor::getVendorVersion() { return kVendorVersion; }

VstInt32 Tressmor::canDo(char* text)
{
    if (text == nullptr)
        return 0;
    for (const char* capability : kCapabilities)
        if (strcmp(text, capability) == 0)
            return 1;
    return 0;
}
