/*
 * Answers questions about parameters, their texts and the factory programs without a running
 * effect, both for TressmorCore and for callers of coreCreateEffectFacts(). Most parameters are
 * looked up in the shared fact tables and converted by a parameter set kept for this purpose.
 * Oversampling is handled apart at the start of the methods concerned, with
 * zelOversamplingChoice() as the one place where its host value becomes a choice. Making or
 * reading a text uses the parameter set as a scratch pad, so those two methods share a lock.
 */
#include "zelFacts.h"

#include <cmath>
#include <string>

#include "kxsp_oversampler.h"
#include "zelDistort.h"
#include "zelEditController.h"
#include "zelParameterText.h"
#include "zelPresets.h"

namespace {

// The kind decides the step count in parameterInfo: Continuous reports 0 steps, the other kinds
// report their range.
coreParameterKind kindOf(const zelParameterFacts& facts)
{
    switch (facts.role) {
    case zelParamRole::BandSwitch:
        return coreParameterKind::Switch;
    case zelParamRole::Mode:
    case zelParamRole::EngineType:
        return coreParameterKind::Choice;
    default:
        return coreParameterKind::Continuous;
    }
}

constexpr const char* const* kOversamplingTexts = kZelOversamplingTexts;

void oversamplingInfo(coreParameterInfo& info)
{
    // Clears what the caller passed in. Fields not set below, such as automatable and
    // naturalRoundTrips, keep the struct's defaults.
    info = coreParameterInfo{};
    info.index = kZelOversamplingParameter;
    info.name = "Oversampling";
    info.shortName = "Oversmpl";
    info.symbol = "oversampling";
    info.kind = coreParameterKind::Choice;
    // Steps are the gaps between choices, so four choices make three steps, and the natural value
    // runs from 0 to 3.
    info.stepCount = kZelOversamplingChoices - 1;
    info.minimum = 0.0f;
    info.maximum = static_cast<float>(kZelOversamplingChoices - 1);
    info.defaultValue = 0.0f;
    info.changesLatency = true;
}

// Accepts the displayed text, the bare factor or the factor with a capital X: "4" and "4X" both
// give choice 2, the host value 2/3. Other numbers such as "3" are refused, not rounded, and value
// is then left alone.
bool oversamplingFromText(const char* text, float& value)
{
    const std::string typed = zelTrimmed(text);
    for (int choice = 0; choice < kZelOversamplingChoices; ++choice) {
        const std::string factor = std::to_string(1 << choice);
        if (typed == kOversamplingTexts[choice] || typed == factor || typed == factor + "X") {
            value = static_cast<float>(choice) / (kZelOversamplingChoices - 1);
            return true;
        }
    }
    return false;
}

// Whether the parameter set's natural -> host inverse gives back every host
// value. The logarithmic and decibel curves are computed in single precision
// and miss by an ulp or more (602 of the factory bank's 1664 values); a step
// of a choice of more than two is stored as k/7 to six decimals, which its
// step k / 7 is not. A linear 0..1 value, a switch or a two-way choice is its
// own natural value.
bool naturalInverseIsExact(const zelParameterFacts& facts)
{
    // A linear or stepped parameter passes only with the range 0 to 1, where host and natural
    // value are the same number and no scaling can round it.
    switch (facts.type) {
    case kParamTypeLinear:
    case kParamTypeStepped:
        return facts.minimum == 0.0f && facts.maximum == 1.0f;
    case kParamTypeOnOff:
        return true;
    default:
        return false;
    }
}

}  // namespace

int zelOversamplingChoice(float value)
{
    // Rounds to the nearest choice, with halves going up: 0.5 * 3 + 0.5 is 2, so 0.5 means 4x.
    // Limiting the value first matters because callers use the result as a table index and as a
    // shift count. Adding a half also absorbs the rounding in a stored 1/3 or 2/3.
    return static_cast<int>(std::floor(zelLimitedHostValue(value) * (kZelOversamplingChoices - 1) + 0.5f));
}

coreEffectFacts* coreCreateEffectFacts()
{
    return new TressmorFacts();
}

bool TressmorFacts::parameterInfo(int index, coreParameterInfo& info) const
{
    if (index == kZelOversamplingParameter) {
        oversamplingInfo(info);
        return true;
    }
    const zelParameterFacts* facts = parameterFacts(index);
    if (facts == nullptr)
        return false;
    info.index = index;
    info.name = facts->longName;
    info.shortName = facts->shortName;
    info.units = facts->units;
    info.symbol = facts->symbol;
    info.kind = kindOf(*facts);
    // A choice from 0 to 7 has 7 steps, which makes 8 settings.
    info.stepCount = info.kind == coreParameterKind::Continuous ? 0 : static_cast<int>(facts->maximum - facts->minimum);
    info.minimum = facts->minimum;
    info.maximum = facts->maximum;
    // The table holds the default in natural units, while the interface wants it as a host value.
    info.defaultValue = parameters.VSTvalueFromNaturalValue(index, facts->defaultValue);
    info.automatable = true;
    info.naturalRoundTrips = naturalInverseIsExact(*facts);
    return true;
}

bool TressmorFacts::valueText(int index, float value, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return false;
    if (index == kZelOversamplingParameter) {
        zelCopyText(text, size, kOversamplingTexts[zelOversamplingChoice(value)]);
        return true;
    }
    if (!isZelParameterIndex(index))
        return false;
    char display[64] = {};
    char units[64] = {};
    {
        // Setting the value and reading back its text must not be interleaved with another
        // thread's call, or one caller would get the text of the other's value. The block ends
        // before the strings are joined, so the lock is held no longer than needed.
        std::lock_guard<std::mutex> hold(textLock);
        parameters.setVSTvalue(index, zelLimitedHostValue(value));
        parameters.getValueString(index, display, 8);
        parameters.getUnitsName(index, units, 8);
    }
    std::string joined = zelTrimmed(display);
    // Appended in place: g++ 12 warns falsely (-Wrestrict) about a string
    // built by operator+ here in the Release build.
    if (units[0] != 0 && !joined.empty())
        joined += ' ';
    joined += units;
    zelCopyText(text, size, joined.c_str());
    return true;
}

bool TressmorFacts::valueFromText(int index, const char* text, float& value) const
{
    if (text == nullptr)
        return false;
    if (index == kZelOversamplingParameter)
        return oversamplingFromText(text, value);
    if (!isZelParameterIndex(index))
        return false;
    // The conversion is handed the same parameter set that valueText writes to, hence the same
    // lock.
    std::lock_guard<std::mutex> hold(textLock);
    return zelHostValueFromText(parameters, index, text, value);
}

float TressmorFacts::naturalFromValue(int index, float value) const
{
    // The natural value of Oversampling is the number of the choice, not the factor: 0.4 gives 1,
    // which stands for 2x.
    if (index == kZelOversamplingParameter)
        return static_cast<float>(zelOversamplingChoice(value));
    if (!isZelParameterIndex(index))
        return 0.0f;
    return parameters.naturalValueFromVSTvalue(index, zelLimitedHostValue(value));
}

float TressmorFacts::valueFromNatural(int index, float natural) const
{
    // The inverse of the scale above, limited but not snapped to a step: 2 gives 2/3, and 1.5
    // gives 0.5, which is rounded only when a choice is taken from it.
    if (index == kZelOversamplingParameter)
        return zelLimitedHostValue(natural / (kZelOversamplingChoices - 1));
    if (!isZelParameterIndex(index))
        return 0.0f;
    return parameters.VSTvalueFromNaturalValue(index, natural);
}

// The engine type of the knob's band for these values, and the knob's number
// in its band; -1 for an index that is no engine knob.
int TressmorFacts::engineTypeOfKnob(int index, const float* values, int& knob) const
{
    int band = 0;
    // Set before the first return, so the caller has a defined knob number even when values is
    // null.
    knob = -1;
    if (values == nullptr || !findKnobParam(index, &band, &knob))
        return -1;
    const int engineType = bandParameter(band, zelParamRole::EngineType);
    // values holds host values and is read at the index of the band's engine type, not at the
    // knob's own index, so callers pass the whole array. The host value is turned into a natural
    // one before the type is taken from it.
    return engineTypeFromValue(naturalFromValue(engineType, values[engineType]));
}

void TressmorFacts::knobName(int index, const float* values, char* text) const
{
    int knob = -1;
    const int type = engineTypeOfKnob(index, values, knob);
    // An index that is no engine knob, or null values, is passed on as type 0. There is no size
    // argument, so the caller's buffer must have room for any knob name.
    copyKnobName(type < 0 ? 0 : type, knob, text);
}

bool TressmorFacts::isKnobEnabled(int index, const float* values) const
{
    int knob = -1;
    const int type = engineTypeOfKnob(index, values, knob);
    // The type is tested first, so the engine lookup is not asked about type -1.
    return type >= 0 && isEngineKnobUsed(type, knob);
}

int TressmorFacts::programCount() const
{
    return kNumPrograms;
}

bool TressmorFacts::programName(int program, char* text, size_t size) const
{
    if (program < 0 || program >= kNumPrograms || text == nullptr || size == 0)
        return false;
    // This is the factory name; a program renamed in a running effect is seen through
    // TressmorCore::programName instead.
    zelCopyText(text, size, kPresetData[program].name);
    return true;
}

float TressmorFacts::programValue(int program, int index) const
{
    if (program < 0 || program >= kNumPrograms)
        return 0.0f;
    if (isZelParameterIndex(index))
        return kPresetData[program].values[index];
    // The presets hold no value for Oversampling, so each program answers with its default of 0,
    // which is 1x. An unknown index also ends up as 0.
    coreParameterInfo info;
    return parameterInfo(index, info) ? info.defaultValue : 0.0f;
}

uint32_t TressmorFacts::latencySamples(const float* values) const
{
    // values must not be null and must reach as far as the Oversampling entry, which comes after
    // the values every edition has.
    const int factor = 1 << zelOversamplingChoice(values[kZelOversamplingParameter]);
    return static_cast<uint32_t>(kxsp_oversampling_latency(factor));
}
