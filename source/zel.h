// Tressmor: the effect object a VST 2.4 host talks to. It owns everything one
// insert of the effect needs and answers the host about itself.
#pragma once

#include "audioeffectx.h"

constexpr VstInt32 kNumPrograms = 64;
constexpr VstInt32 kNumParams = 26;

class Tressmor : public AudioEffectX {
public:
    explicit Tressmor(audioMasterCallback audioMaster);
    ~Tressmor() override;

    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    int getNumInputsConnected() const { return numInputsConnected; }
    int getNumOutputsConnected() const { return numOutputsConnected; }

private:
    int numInputsConnected = 2;
    int numOutputsConnected = 2;
};
