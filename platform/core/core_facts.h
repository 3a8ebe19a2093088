// What an edition may have of the effect without making one. An LV2 UI holds
// no effect (its sound lives in another binary, often another process), and
// the LV2 bundle's generator runs at build time, where an effect would read
// the user's files and start its threads; both read these instead.
//
//   coreEffectFacts       the parameters' facts, conversions and value texts,
//                         the engine knobs' names for given values, and the
//                         factory programs
//   coreCreateEditorView  the editor window over an edition's own controller
//
// Values are host values (0..1), as everywhere in the core.
#pragma once

#include <cstddef>

#include "core_effect.h"

class coreEffectFacts {
public:
    virtual ~coreEffectFacts() = default;

    virtual int parameterCount() const = 0;
    virtual bool parameterInfo(int index, coreParameterInfo& info) const = 0;
    // The display text of a value, as coreEffect::valueText gives it.
    virtual bool valueText(int index, float value, char* text, size_t size) const = 0;
    virtual float naturalFromValue(int index, float value) const = 0;
    virtual float valueFromNatural(int index, float natural) const = 0;

    // The name of engine knob index (at least 30 bytes) and whether its
    // band's engine uses it, with every parameter at values[0..parameterCount).
    virtual void knobName(int index, const float* values, char* text) const = 0;
    virtual bool isKnobEnabled(int index, const float* values) const = 0;
    // The latency, in samples, the effect reports with every parameter at
    // values[0..parameterCount).
    virtual uint32_t latencySamples(const float* values) const = 0;

    // The factory programs every new instance starts with: count, full names
    // (bytes as stored), and values; a parameter a program does not store
    // has its own default there.
    virtual int programCount() const = 0;
    // Programs store parameters 0..programParameterCount()-1; the others
    // (added after the bank was made) keep their values when one is chosen.
    virtual int programParameterCount() const = 0;
    virtual bool programName(int program, char* text, size_t size) const = 0;
    virtual float programValue(int program, int index) const = 0;
};

// Made by the effect, owned by the caller; each holds its own parameter set,
// so instances share nothing.
coreEffectFacts* coreCreateEffectFacts();

// The editor over controller, which must outlive it. Null in a build without
// a user interface.
coreEditorView* coreCreateEditorView(coreEditController& controller);
