// The eight engines as the artwork shows them, in engine-type order: the short
// name that fits a 25-pixel selector cell, and what the engine's knobs do, for
// the information picture. Their full names are the parameter set's.
#pragma once

#include "zelParameterManager.h"

struct ArtEngine {
    const char* cellName;
    const char* knobs;
};

constexpr int kArtEngineCount = kZelEngineCount;

constexpr ArtEngine kArtEngines[kArtEngineCount] = {
    {"THRU", "no knobs, band as it is"},
    {"FUZZ", "AMT drive"},
    {"SATUR", "AMT drive"},
    {"DIST", "AMT mix, GAIN drive"},
    {"CLIP", "GAIN, LO/HI limits"},
    {"WARP", "FREQ sine warp"},
    {"DEGRA", "RATE, BITS, ERR noise"},
    {"RING", "AMT mix, FREQ, SHAPE"},
};
