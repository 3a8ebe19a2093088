// zelParameterManager: the effect's 26 parameters.
//
// kParameterFacts is the one table of what each parameter is: its index, the
// band it belongs to, its role, names, unit, range, default, type and the
// stable port symbol. The editor, the effect, the artwork generator and the
// plug-in descriptions all read it, so it is constexpr and header-only: a
// target that only includes this header (no linking) can use it.
//
// The constructor registers each row with the reusable kx_paramManager. Two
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

inline constexpr int kZelBandCount = 3;  // Band: 0 Lo, 1 Mid, 2 Hi
enum zelBand : int { kBandLo = 0, kBandMid = 1, kBandHi = 2, kNoBand = -1 };
inline constexpr int kZelKnobsPerBand = 3;

inline constexpr int kZelEngineCount = 8;
inline constexpr const char* kEngineNameStrs[kZelEngineCount] = {"Thru", "Fuzz", "Saturate", "Distort",
                                                                 "Clip", "Warp", "Degrade",  "RingMod"};
inline constexpr int kZelModeCount = 2;
inline constexpr const char* kModeNameStrs[kZelModeCount] = {"Multi", "Series"};

enum class zelParamRole {
    Crossover,
    BandGain,
    BandSwitch,
    Mode,
    Knob,
    EngineType,
    FilterFrequency,
    FilterResonance,
    InputLevel,
    OutputLevel,
    Compressor,
};

struct zelParameterFacts {
    zelParamIndex index;
    int band;  // a zelBand; kNoBand for a parameter of the whole effect
    zelParamRole role;
    int knob;  // 0..kZelKnobsPerBand-1 for Knob rows, -1 otherwise
    const char* longName;
    const char* shortName;
    const char* units;
    float minimum;
    float maximum;
    float defaultValue;
    kx_paramTypes type;
    const char* symbol;  // the plug-in port symbol: an interface, never renamed
};

// clang-format off
inline constexpr zelParameterFacts kParameterFacts[kZelParameterCount] = {
    {kParamHiXoverFreq, kNoBand, zelParamRole::Crossover, -1, "Hi X-over Freq", "Hi XOver", "Hz", 1000.0f, 10000.0f, 5500.0f, kParamTypeFrequency, "hi_xover"},
    {kParamLoXoverFreq, kNoBand, zelParamRole::Crossover, -1, "Lo X-over Freq", "Lo XOver", "Hz", 100.0f, 1000.0f, 550.0f, kParamTypeFrequency, "lo_xover"},
    {kParamHiGain, kBandHi, zelParamRole::BandGain, -1, "Hi Band Gain", "Hi Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel, "hi_gain"},
    {kParamMidGain, kBandMid, zelParamRole::BandGain, -1, "Mid Band Gain", "Mid Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel, "mid_gain"},
    {kParamLoGain, kBandLo, zelParamRole::BandGain, -1, "Lo Band Gain", "Lo Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel, "lo_gain"},
    {kParamHiActive, kBandHi, zelParamRole::BandSwitch, -1, "Hi Band Active", "HiActive", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff, "hi_active"},
    {kParamMidActive, kBandMid, zelParamRole::BandSwitch, -1, "Mid Band Active", "MidActiv", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff, "mid_active"},
    {kParamLoActive, kBandLo, zelParamRole::BandSwitch, -1, "Lo Band Active", "LoActive", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff, "lo_active"},
    {kParamMode, kNoBand, zelParamRole::Mode, -1, "Mode", "Mode", "", 0.0f, 1.0f, 0.0f, kParamTypeStepped, "mode"},
    {kParamHiKnob1, kBandHi, zelParamRole::Knob, 0, "Hi Knob 1", "HiKnob 1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "hi_knob1"},
    {kParamHiKnob2, kBandHi, zelParamRole::Knob, 1, "Hi Knob 2", "HiKnob 2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "hi_knob2"},
    {kParamHiKnob3, kBandHi, zelParamRole::Knob, 2, "Hi Knob 3", "HiKnob 3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "hi_knob3"},
    {kParamHiEngineType, kBandHi, zelParamRole::EngineType, -1, "Hi Engine Type", "Hi Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped, "hi_type"},
    {kParamMidKnob1, kBandMid, zelParamRole::Knob, 0, "Mid Knob 1", "MidKnob1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "mid_knob1"},
    {kParamMidKnob2, kBandMid, zelParamRole::Knob, 1, "Mid Knob 2", "MidKnob2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "mid_knob2"},
    {kParamMidKnob3, kBandMid, zelParamRole::Knob, 2, "Mid Knob 3", "MidKnob3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "mid_knob3"},
    {kParamMidEngineType, kBandMid, zelParamRole::EngineType, -1, "Mid Engine Type", "Mid Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped, "mid_type"},
    {kParamLoKnob1, kBandLo, zelParamRole::Knob, 0, "Lo Knob 1", "LoKnob 1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "lo_knob1"},
    {kParamLoKnob2, kBandLo, zelParamRole::Knob, 1, "Lo Knob 2", "LoKnob 2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "lo_knob2"},
    {kParamLoKnob3, kBandLo, zelParamRole::Knob, 2, "Lo Knob 3", "LoKnob 3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "lo_knob3"},
    {kParamLoEngineType, kBandLo, zelParamRole::EngineType, -1, "Lo Engine Type", "Lo Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped, "lo_type"},
    {kParamFilterFrequency, kNoBand, zelParamRole::FilterFrequency, -1, "Filter Frequency", "FiltFreq", "Hz", 40.0f, 20000.0f, 20000.0f, kParamTypeFrequency, "filter_freq"},
    {kParamFilterResonance, kNoBand, zelParamRole::FilterResonance, -1, "Filter Resonance", "FiltResn", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "filter_resonance"},
    {kParamInputLevel, kNoBand, zelParamRole::InputLevel, -1, "Input Level", "Input", "dB", -40.0f, 6.0f, 0.0f, kParamTypeDecibel, "input"},
    {kParamOutputLevel, kNoBand, zelParamRole::OutputLevel, -1, "Output Level", "Output", "dB", -60.0f, 6.0f, 0.0f, kParamTypeDecibel, "output"},
    {kParamCompressor, kNoBand, zelParamRole::Compressor, -1, "Compressor", "Compress", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear, "compress"},
};
// clang-format on

// Host values live in 0..1; a host that sends anything else (an infinite
// resonance would fill the filter with NaN) gets the nearest end, NaN as 0.
constexpr float zelLimitedHostValue(float value)
{
    if (value > 1.0f)
        return 1.0f;
    return value >= 0.0f ? value : 0.0f;
}

constexpr bool isZelParameterIndex(long index)
{
    return index >= 0 && index < kZelParameterCount;
}

// The Oversampling choice (1x, 2x, 4x, 8x): the parameter after the 26, in
// the editions that can add one; the VST 2.4 edition has none.
constexpr int kZelOversamplingParameter = kZelParameterCount;
constexpr int kZelOversamplingChoices = 4;
constexpr const char* kZelOversamplingTexts[kZelOversamplingChoices] = {"1x", "2x", "4x", "8x"};

// The facts of a parameter, or null for an index that names none.
constexpr const zelParameterFacts* parameterFacts(long index)
{
    return isZelParameterIndex(index) ? &kParameterFacts[index] : nullptr;
}

// The band of a parameter with that role, or kNoBand when the index names no
// such parameter.
constexpr int bandOfParameter(long index, zelParamRole role)
{
    const zelParameterFacts* facts = parameterFacts(index);
    return facts != nullptr && facts->role == role ? facts->band : kNoBand;
}

// The parameter of a band with that role (and knob, for Knob); the count
// kZelParameterCount when there is none.
constexpr zelParamIndex bandParameter(int band, zelParamRole role, int knob = 0)
{
    for (const zelParameterFacts& facts : kParameterFacts) {
        if (facts.band == band && facts.role == role && (role != zelParamRole::Knob || facts.knob == knob))
            return facts.index;
    }
    return kZelParameterCount;
}

namespace zel_parameter_facts_checks {
constexpr bool rowsInIndexOrder()
{
    for (int i = 0; i < kZelParameterCount; ++i) {
        if (kParameterFacts[i].index != i)
            return false;
    }
    return true;
}
// Each band has one gain, one switch, one engine type and its knobs, and no
// knob appears twice.
constexpr bool everyBandComplete()
{
    for (int band = 0; band < kZelBandCount; ++band) {
        for (zelParamRole role : {zelParamRole::BandGain, zelParamRole::BandSwitch, zelParamRole::EngineType}) {
            if (bandParameter(band, role) == kZelParameterCount)
                return false;
        }
        for (int knob = 0; knob < kZelKnobsPerBand; ++knob) {
            if (bandParameter(band, zelParamRole::Knob, knob) == kZelParameterCount)
                return false;
        }
    }
    return true;
}
}  // namespace zel_parameter_facts_checks
static_assert(zel_parameter_facts_checks::rowsInIndexOrder(), "kParameterFacts rows follow zelParamIndex");
static_assert(zel_parameter_facts_checks::everyBandComplete(), "every band has all its parameters");

class zelParameterManager : public kx_paramManager {
public:
    zelParameterManager();
    ~zelParameterManager() override;

    float getDSPValue(kx_paramIndex index) const override;
    void getValueString(kx_paramIndex index, char* text, int length) const override;
};
