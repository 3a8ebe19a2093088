// What an AudioEffectX effect tells the LV2 adapter about itself: its URIs,
// the port symbols, how a control port's value (in the unit the port shows)
// becomes the host value the effect takes and back, and the few hooks the
// DSP and UI binaries need beyond the VST interface (meters, MIDI learn).
//
// Port order, fixed by this table: the audio inputs, the audio outputs, one
// control input per parameter in the effect's parameter order, one MIDI atom
// input, then one control output per meter.
#pragma once

#include "aeffect.h"

struct lv2EffectTable {
    const char* pluginUri;
    const char* uiUri;
    // An extension the DSP side answers in extension_data, for a UI that has
    // the host's instance and data access: MIDI learn and the live values.
    const char* learnInterfaceUri;

    int audioInputCount;
    int audioOutputCount;
    int parameterCount;
    int meterCount;

    // The port's value (its natural unit) -> the effect's host value (0..1),
    // and back. Both may be called on the audio thread: arithmetic only.
    float (*hostFromPort)(AEffect* effect, int parameter, float port);
    float (*portFromHost)(AEffect* effect, int parameter, float host);

    // Audio thread: the meter levels after a run, one per meter port.
    void (*readMeters)(AEffect* effect, float* levels);
    // UI side: shows meter levels (from the meter ports) in the editor.
    void (*showMeters)(AEffect* effect, const float* levels);

    // MIDI learn. learnClick arms, moves or cancels learn on a parameter, as a
    // learn click in the editor does; armedParameter is the armed parameter or -1.
    void (*learnClick)(AEffect* effect, int parameter);
    int (*armedParameter)(AEffect* effect);
    // UI side: learn clicks in the editor go to forward(context, parameter)
    // instead of the editor's own effect; the highlight shows or hides the
    // armed marking.
    void (*forwardLearnClicks)(AEffect* effect, void (*forward)(void* context, int parameter), void* context);
    void (*highlight)(AEffect* effect, int parameter, bool on);
    // UI side: the X11 window the open editor made in the host's, or 0.
    unsigned long (*editorWindow)(AEffect* effect);
};

// Defined by the effect.
const lv2EffectTable& lv2EffectDescription();

// The effect's entry, as a VST 2.4 host finds it.
extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

// What the DSP side offers a UI in the same process, at learnInterfaceUri.
// handle is the DSP instance the host's instance access gives the UI.
struct lv2LearnInterface {
    void (*learnClick)(void* handle, int parameter);
    int (*armedParameter)(void* handle);
    // The effect's current host value of a parameter (MIDI may have moved it).
    float (*parameterValue)(void* handle, int parameter);
};
