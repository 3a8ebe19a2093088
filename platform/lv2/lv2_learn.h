// The DSP side's extension for a UI in the same process (the host's instance
// and data access give the UI the DSP instance's handle and this interface at
// the identity's lv2LearnUri): MIDI learn, and the values MIDI controllers
// give parameters behind the host's back, which no port shows.
#pragma once

#include <cstdint>

struct lv2LearnInterface {
    // A learn click on a parameter's control: arms, moves or cancels learn.
    void (*learnClick)(void* handle, int parameter);
    // The parameter armed for learning, or -1.
    int (*armedParameter)(void* handle);
    // The effect's current host value of a parameter.
    float (*parameterValue)(void* handle, int parameter);
    // The host value a MIDI controller last gave the parameter, in value, and
    // a mark that is new with each such move; 0 (and value untouched) when
    // none did since the parameter's port last changed.
    uint32_t (*midiMove)(void* handle, int parameter, float* value);
};
