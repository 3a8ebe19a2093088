// The identity on its own, so that a binary that asks only who the effect is
// (the LV2 UI, the bundle generator) links no effect.
#include "zelIdentity.h"

const coreIdentity& coreEffectIdentity()
{
    return kTressmorIdentity;
}
