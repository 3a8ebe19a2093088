// The LV2 edition's stable interface: URIs and port symbols (the control
// ports' symbols are the parameter facts' own). Hosts store sessions and
// presets by these symbols, so none is ever renamed.
#pragma once

#include "zelParameterManager.h"

inline constexpr const char* kTressmorPluginUri = "urn:brackwater:tressmor";
inline constexpr const char* kTressmorUiUri = "urn:brackwater:tressmor#ui";
inline constexpr const char* kTressmorLearnUri = "urn:brackwater:tressmor#learn";
inline constexpr const char* kTressmorPresetUriPrefix = "urn:brackwater:tressmor#preset-";

inline constexpr const char* kTressmorAudioSymbols[4] = {"in_l", "in_r", "out_l", "out_r"};
inline constexpr const char* kTressmorMidiSymbol = "midi_in";
inline constexpr int kTressmorMeterCount = 3;
inline constexpr const char* kTressmorMeterSymbols[kTressmorMeterCount] = {"hi_meter", "mid_meter", "lo_meter"};

// The crossover ports speak in their parameter's host position (0..1 across
// its logarithmic range) instead of Hz. The parameter set's frequency inverse
// divides by the range's low end in single precision before the logarithm,
// which skips host values between 0.25 and 0.5 (0.4 and 0.45 among them, in
// most factory programs), so no Hz value would give those programs back to
// the bit. Every other port's inverse reaches every stored value.
constexpr bool tressmorPortIsHostPosition(int parameter)
{
    const zelParameterFacts* facts = parameterFacts(parameter);
    return facts != nullptr && facts->role == zelParamRole::Crossover;
}
