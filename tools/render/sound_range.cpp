#include "sound_range.h"

#include <string>

#include "zelParameterManager.h"

SoundRange soundRangeOf(VstPlugin& plugin, VstInt32 index)
{
    SoundRange range;
    // Tressmor by its name, parameter count and the parameter's own name: a
    // plug-in that only shares the name does not get these limits.
    bool tressmor = plugin.effectName() == "Tressmor" && plugin.effect()->numParams == kZelParameterCount;
    if (!tressmor || index < 0 || index >= kZelParameterCount)
        return range;
    const zelParameterFacts& facts = kParameterFacts[index];
    if (facts.type != kParamTypeDecibel || plugin.parameterName(index) != facts.shortName)
        return range;
    range.known = true;
    range.low = facts.minimum;
    range.high = facts.maximum;
    return range;
}
