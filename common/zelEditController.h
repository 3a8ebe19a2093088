// zelVstEditController: the edit controller of an editor that lives in the
// same object as its AudioEffectX effect, as in the VST 2.4 edition. Values,
// texts and the program name come from the effect's VST operations, gestures
// go to the host through setParameterAutomated and beginEdit/endEdit, and a
// size request through sizeWindow, exactly as a VST 2.4 editor has them. The
// effect supplies the engine knob names, the meters and MIDI learn.
#pragma once

#include "audioeffectx.h"
#include "core_effect.h"

class zelVstEditController : public coreEditController {
public:
    explicit zelVstEditController(AudioEffectX& effect) : vstEffect(effect) {}

    float parameterValue(int index) override;
    void beginGesture(int index) override;
    void setGestureValue(int index, float value) override;
    void endGesture(int index) override;
    void parameterName(int index, char* text, size_t size) override;
    void valueText(int index, char* text, size_t size) override;
    void programName(char* text, size_t size) override;
    bool resizeEditor(int width, int height) override;

private:
    AudioEffectX& vstEffect;
};

// A text cut to fit size bytes with its terminator; size 0 writes nothing.
void zelCopyText(char* text, size_t size, const char* from);
