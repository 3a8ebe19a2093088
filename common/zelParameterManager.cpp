#include "zelParameterManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

struct ParameterRow {
    zelParamIndex index;
    const char* longName;
    const char* shortName;
    const char* units;
    float minimum;
    float maximum;
    float defaultValue;
    kx_paramTypes type;
};

constexpr ParameterRow kParameterTable[kZelParameterCount] = {
    {kParamHiXoverFreq, "Hi X-over Freq", "Hi XOver", "Hz", 1000.0f, 10000.0f, 5500.0f, kParamTypeFrequency},
    {kParamLoXoverFreq, "Lo X-over Freq", "Lo XOver", "Hz", 100.0f, 1000.0f, 550.0f, kParamTypeFrequency},
    {kParamHiGain, "Hi Band Gain", "Hi Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel},
    {kParamMidGain, "Mid Band Gain", "Mid Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel},
    {kParamLoGain, "Lo Band Gain", "Lo Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel},
    {kParamHiActive, "Hi Band Active", "HiActive", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff},
    {kParamMidActive, "Mid Band Active", "MidActiv", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff},
    {kParamLoActive, "Lo Band Active", "LoActive", "", 0.0f, 1.0f, 1.0f, kParamTypeOnOff},
    {kParamMode, "Mode", "Mode", "", 0.0f, 1.0f, 0.0f, kParamTypeStepped},
    {kParamHiKnob1, "Hi Knob 1", "HiKnob 1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamHiKnob2, "Hi Knob 2", "HiKnob 2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamHiKnob3, "Hi Knob 3", "HiKnob 3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamHiEngineType, "Hi Engine Type", "Hi Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped},
    {kParamMidKnob1, "Mid Knob 1", "MidKnob1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamMidKnob2, "Mid Knob 2", "MidKnob2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamMidKnob3, "Mid Knob 3", "MidKnob3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamMidEngineType, "Mid Engine Type", "Mid Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped},
    {kParamLoKnob1, "Lo Knob 1", "LoKnob 1", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamLoKnob2, "Lo Knob 2", "LoKnob 2", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamLoKnob3, "Lo Knob 3", "LoKnob 3", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamLoEngineType, "Lo Engine Type", "Lo Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped},
    {kParamFilterFrequency, "Filter Frequency", "FiltFreq", "Hz", 40.0f, 20000.0f, 20000.0f, kParamTypeFrequency},
    {kParamFilterResonance, "Filter Resonance", "FiltResn", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
    {kParamInputLevel, "Input Level", "Input", "dB", -40.0f, 6.0f, 0.0f, kParamTypeDecibel},
    {kParamOutputLevel, "Output Level", "Output", "dB", -60.0f, 6.0f, 0.0f, kParamTypeDecibel},
    {kParamCompressor, "Compressor", "Compress", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear},
};

// The cutoff warp's constants, fixed by their bit patterns (2.384848e-5, 0.37247932).
constexpr float kCutoffWarpSlope = std::bit_cast<float>(std::uint32_t{0x37C80E39});
constexpr float kCutoffWarpOffset = std::bit_cast<float>(std::uint32_t{0x3EBEB59C});

constexpr const char* kModeNameStrs[] = {"Multi", "Series"};
constexpr const char* kEngineNameStrs[] = {"Thru", "Fuzz", "Saturate", "Distort", "Clip", "Warp", "Degrade", "RingMod"};
constexpr int kModeCount = 2;
constexpr int kEngineCount = 8;

enum class TextKind { Base, Knob, EngineType, Mode };

constexpr TextKind textKindOf(kx_paramIndex index)
{
    switch (index) {
    case kParamHiKnob1:
    case kParamHiKnob2:
    case kParamHiKnob3:
    case kParamMidKnob1:
    case kParamMidKnob2:
    case kParamMidKnob3:
    case kParamLoKnob1:
    case kParamLoKnob2:
    case kParamLoKnob3:
    case kParamFilterResonance:
    case kParamCompressor:
        return TextKind::Knob;
    case kParamHiEngineType:
    case kParamMidEngineType:
    case kParamLoEngineType:
        return TextKind::EngineType;
    case kParamMode:
        return TextKind::Mode;
    default:
        return TextKind::Base;
    }
}

// (int)position with truncation, limited to 0..count-1; NaN gives 0.
int namePosition(float position, int count)
{
    if (!(position >= 0.0f)) {
        return 0;
    }
    if (position >= static_cast<float>(count)) {
        return count - 1;
    }
    return static_cast<int>(position);
}

// Cut to length characters, terminated at position length.
void copyCut(char* out, const char* source, int length)
{
    int i = 0;
    for (; i < length && source[i] != '\0'; ++i) {
        out[i] = source[i];
    }
    out[i] = '\0';
}

}  // namespace

zelParameterManager::zelParameterManager()
{
    for (const ParameterRow& row : kParameterTable) {
        newParameter(row.index, row.longName, row.shortName, row.units, row.minimum, row.maximum, row.defaultValue,
                     row.type);
    }
}

zelParameterManager::~zelParameterManager() = default;

float zelParameterManager::getDSPValue(kx_paramIndex index) const
{
    const float value = kx_paramManager::getDSPValue(index);
    if (index != kParamFilterFrequency) {
        return value;
    }
    return value / (value * kCutoffWarpSlope + kCutoffWarpOffset);
}

void zelParameterManager::getValueString(kx_paramIndex index, char* text, int length) const
{
    if (length < 0) {
        return;
    }
    char work[64] = {};
    switch (textKindOf(index)) {
    case TextKind::Knob:
        std::snprintf(work, sizeof work, "%3.2f", static_cast<double>(getVSTvalue(index)));
        break;
    case TextKind::EngineType:
        std::snprintf(work, sizeof work, "%s",
                      kEngineNameStrs[namePosition(7.0f * getVSTvalue(index) + 0.5f, kEngineCount)]);
        break;
    case TextKind::Mode:
        std::snprintf(work, sizeof work, "%s", kModeNameStrs[namePosition(0.5f + getNaturalValue(index), kModeCount)]);
        break;
    case TextKind::Base:
        kx_paramManager::getValueString(index, text, length);
        return;
    }
    copyCut(text, work, length);
}
