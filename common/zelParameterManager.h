// zelParameterManager: the effect's 26 parameters.
//
// One table declares every parameter (names, unit, range, default, type); the
// constructor registers each row with the reusable kx_paramManager. Two
// operations are the effect's own:
//  - getDSPValue of the filter frequency warps the cutoff f (Hz) to
//    f / (f * 2.384848e-5 + 0.37247932), the frequency the resonant low-pass
//    is tuned with (about 107 Hz at 40 Hz, 23545 Hz at 20000 Hz);
//  - getValueString shows knobs as "%3.2f" of the host value and engine types
//    and the mode by name. For these the text is cut to length characters and
//    terminated at position length, so the buffer must hold length + 1 (the
//    host's 9 bytes for length 8); every other index shows the base text.
#pragma once

#include "kx_paramManager.h"

enum zelParamIndex : kx_paramIndex {
    kParamHiXoverFreq = 0,
    kParamLoXoverFreq = 1,
    kParamHiGain = 2,
    kParamMidGain = 3,
    kParamLoGain = 4,
    kParamHiActive = 5,
    kParamMidActive = 6,
    kParamLoActive = 7,
    kParamMode = 8,
    kParamHiKnob1 = 9,
    kParamHiKnob2 = 10,
    kParamHiKnob3 = 11,
    kParamHiEngineType = 12,
    kParamMidKnob1 = 13,
    kParamMidKnob2 = 14,
    kParamMidKnob3 = 15,
    kParamMidEngineType = 16,
    kParamLoKnob1 = 17,
    kParamLoKnob2 = 18,
    kParamLoKnob3 = 19,
    kParamLoEngineType = 20,
    kParamFilterFrequency = 21,
    kParamFilterResonance = 22,
    kParamInputLevel = 23,
    kParamOutputLevel = 24,
    kParamCompressor = 25,
    kZelParameterCount = 26,
};

class zelParameterManager : public kx_paramManager {
public:
    zelParameterManager();
    ~zelParameterManager() override;

    float getDSPValue(kx_paramIndex index) const override;
    void getValueString(kx_paramIndex index, char* text, int length) const override;
};
