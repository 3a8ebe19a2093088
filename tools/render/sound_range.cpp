#include "sound_range.h"

#include <string>

#include "zelParameterManager.h"

namespace {

// Tressmor's facts of the parameter, found by the plug-in's name, parameter
// count and the parameter's own name: a plug-in that only shares the name gets none.
const zelParameterFacts* tressmorFacts(VstPlugin& plugin, VstInt32 index)
{
    bool tressmor = plugin.effectName() == "Tressmor" && plugin.effect()->numParams == kZelParameterCount;
    if (!tressmor || index < 0 || index >= kZelParameterCount)
        return nullptr;
    const zelParameterFacts& facts = kParameterFacts[index];
    return plugin.parameterName(index) == facts.shortName ? &facts : nullptr;
}

}  // namespace

bool soundFollowsShownChoice(VstPlugin& plugin, VstInt32 index)
{
    const zelParameterFacts* facts = tressmorFacts(plugin, index);
    return facts != nullptr && (facts->type == kParamTypeStepped || facts->type == kParamTypeOnOff);
}

SoundRange soundRangeOf(VstPlugin& plugin, VstInt32 index)
{
    SoundRange range;
    const zelParameterFacts* found = tressmorFacts(plugin, index);
    if (found == nullptr || found->type != kParamTypeDecibel)
        return range;
    const zelParameterFacts& facts = *found;
    range.known = true;
    range.low = facts.minimum;
    range.high = facts.maximum;
    return range;
}
