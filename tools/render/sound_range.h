// What a parameter's sound reaches, where that is less than its display shows.
// Tressmor shows a level's natural value as it is, also below the lowest
// level its sound takes (Output shows -74 dB at host value 0, its sound stays
// at -60 dB there); the tool promises only what the sound does.
#pragma once

#include "vsthost.h"

struct SoundRange {
    bool known = false;
    double low = 0.0, high = 0.0;  // in the display's unit
};

// Known for Tressmor's levels in dB; unknown (the display is all there is) otherwise.
SoundRange soundRangeOf(VstPlugin& plugin, VstInt32 index);

// True where every host value that shows one choice sounds the same: Tressmor's
// engine types, mode and band switches act on the choice alone (a factory
// program's 0.714286029 and the 0.714285731 that "Warp" sets are one engine).
// Unknown plug-ins may act on the host value itself, so false for them.
bool soundFollowsShownChoice(VstPlugin& plugin, VstInt32 index);
