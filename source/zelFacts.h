// TressmorFacts: the effect's parameters, texts, knob names and factory bank,
// known without an effect. TressmorCore answers its parameter questions
// through one of these, and an LV2 UI or the bundle generator holds one of
// its own. It owns a parameter set only to format texts and to convert (the
// set's curve tables); no value of it is ever a parameter's current value.
//
// Parameter 26, Oversampling, is the first parameter the VST 2.4 edition
// cannot add without breaking its hosts' stored sessions: a choice among 1x,
// 2x, 4x and 8x, host value k/3, at 1x by default.
#pragma once

#include <mutex>

#include "core_facts.h"
#include "zelParameterManager.h"

// kZelOversamplingParameter and its choices are the parameter set's.
inline constexpr int kZelCoreParameterCount = kZelParameterCount + 1;

// The choice (0..3) a host value of Oversampling names: the nearest, NaN and
// values beyond the ends limited.
int zelOversamplingChoice(float value);

class TressmorFacts final : public coreEffectFacts {
public:
    int parameterCount() const override { return kZelCoreParameterCount; }
    bool parameterInfo(int index, coreParameterInfo& info) const override;
    bool valueText(int index, float value, char* text, size_t size) const override;
    bool valueFromText(int index, const char* text, float& value) const;
    float naturalFromValue(int index, float value) const override;
    float valueFromNatural(int index, float natural) const override;

    void knobName(int index, const float* values, char* text) const override;
    bool isKnobEnabled(int index, const float* values) const override;
    uint32_t latencySamples(const float* values) const override;

    int programCount() const override;
    int programParameterCount() const override { return kZelParameterCount; }
    bool programName(int program, char* text, size_t size) const override;
    float programValue(int program, int index) const override;

private:
    int engineTypeOfKnob(int index, const float* values, int& knob) const;

    // Formatting moves the set's value, so texts are made under a lock: a
    // host may ask for them from more than one thread.
    mutable std::mutex textLock;
    mutable zelParameterManager parameters;
};
