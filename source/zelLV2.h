// The LV2 edition's stable interface: URIs and port symbols. Hosts store
// sessions and presets by these symbols, so none is ever renamed.
#pragma once

inline constexpr const char* kTressmorPluginUri = "urn:brackwater:tressmor";
inline constexpr const char* kTressmorUiUri = "urn:brackwater:tressmor#ui";
inline constexpr const char* kTressmorLearnUri = "urn:brackwater:tressmor#learn";
inline constexpr const char* kTressmorPresetUriPrefix = "urn:brackwater:tressmor#preset-";

inline constexpr const char* kTressmorAudioSymbols[4] = {"in_l", "in_r", "out_l", "out_r"};
inline constexpr const char* kTressmorMidiSymbol = "midi_in";
inline constexpr int kTressmorMeterCount = 3;
inline constexpr const char* kTressmorMeterSymbols[kTressmorMeterCount] = {"hi_meter", "mid_meter", "lo_meter"};

// The control ports, one per parameter in the effect's parameter order.
inline constexpr const char* kTressmorParameterSymbols[26] = {
    "hi_xover",  "lo_xover",  "hi_gain",   "mid_gain",  "lo_gain",   "hi_active",   "mid_active",
    "lo_active", "mode",      "hi_knob1",  "hi_knob2",  "hi_knob3",  "hi_type",     "mid_knob1",
    "mid_knob2", "mid_knob3", "mid_type",  "lo_knob1",  "lo_knob2",  "lo_knob3",    "lo_type",
    "filter_freq", "filter_resonance", "input", "output", "compress",
};

// The crossover ports speak in their parameter's host position (0..1 across
// its logarithmic range) instead of Hz. The parameter set's frequency inverse
// divides by the range's low end in single precision before the logarithm,
// which skips host values between 0.25 and 0.5 (0.4 and 0.45 among them, in
// most factory programs), so no Hz value would give those programs back to
// the bit. Every other port's inverse reaches every stored value.
inline constexpr bool tressmorPortIsHostPosition(int parameter) { return parameter == 0 || parameter == 1; }
