/*
 * Fills the base manager from kParameterFacts, then answers two queries in its own way: the
 * filter's DSP frequency and a value's text. For text, the parameter's role selects the form, a
 * choice's value becomes an index into its name table, and the result is cut to the caller's
 * length.
 */
#include "zelParameterManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The cutoff warp's constants, fixed by their bit patterns (2.384848e-5, 0.37247932).
constexpr float kCutoffWarpSlope = std::bit_cast<float>(std::uint32_t{0x37C80E39});
constexpr float kCutoffWarpOffset = std::bit_cast<float>(std::uint32_t{0x3EBEB59C});

constexpr float kLastEngine = static_cast<float>(kZelEngineCount - 1);

enum class TextKind { Base, Knob, EngineType, Mode };

// How the effect shows a parameter's value: knobs as numbers, choices by name.
constexpr TextKind textKindOf(kx_paramIndex index)
{
    const zelParameterFacts* facts = parameterFacts(index);
    // Indices outside the table, such as the Oversampling choice at 26, get the base text.
    if (facts == nullptr)
        return TextKind::Base;
    switch (facts->role) {
    case zelParamRole::Knob:
    case zelParamRole::FilterResonance:
    case zelParamRole::Compressor:
        return TextKind::Knob;
    case zelParamRole::EngineType:
        return TextKind::EngineType;
    case zelParamRole::Mode:
        return TextKind::Mode;
    default:
        return TextKind::Base;
    }
}

// (int)position with truncation, limited to 0..count-1; NaN gives 0.
int namePosition(float position, int count)
{
    // Negated so that NaN, which fails every comparison, also lands here.
    if (!(position >= 0.0f)) {
        return 0;
    }
    // Tested before the cast, since converting a float that does not fit an int is undefined.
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
    for (const zelParameterFacts& row : kParameterFacts) {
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
    // Over the 40..20000 Hz range the divisor stays between about 0.37 and 0.85, so it never
    // reaches zero and the result is always above the input.
    return value / (value * kCutoffWarpSlope + kCutoffWarpOffset);
}

void zelParameterManager::getValueString(kx_paramIndex index, char* text, int length) const
{
    // Leaves the buffer untouched; a length of 0 still writes a terminator for knobs and names.
    if (length < 0) {
        return;
    }
    char work[64] = {};
    switch (textKindOf(index)) {
    case TextKind::Knob:
        std::snprintf(work, sizeof work, "%3.2f", static_cast<double>(getVSTvalue(index)));
        break;
    case TextKind::EngineType:
        // Adding 0.5 before truncation rounds to the nearest engine: host value 0.5 gives 7 * 0.5
        // + 0.5 = 4, "Clip".
        std::snprintf(work, sizeof work, "%s",
                      kEngineNameStrs[namePosition(kLastEngine * getVSTvalue(index) + 0.5f, kZelEngineCount)]);
        break;
    case TextKind::Mode:
        std::snprintf(work, sizeof work, "%s",
                      kModeNameStrs[namePosition(0.5f + getNaturalValue(index), kZelModeCount)]);
        break;
    case TextKind::Base:
        // Writes straight to the caller's buffer and bypasses copyCut, so the base class decides
        // how length applies.
        kx_paramManager::getValueString(index, text, length);
        return;
    }
    copyCut(text, work, length);
}
