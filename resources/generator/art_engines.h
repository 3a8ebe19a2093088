// The eight engines as the artwork names them: the full name, the short name
// that fits a 25-pixel selector cell, and what the engine's knobs do, for the
// information picture. In engine-type order.
#pragma once

struct ArtEngine {
    const char* name;
    const char* cellName;
    const char* knobs;
};

constexpr int kArtEngineCount = 8;

constexpr ArtEngine kArtEngines[kArtEngineCount] = {
    {"Thru", "THRU", "no knobs, band as it is"},
    {"Fuzz", "FUZZ", "AMT drive"},
    {"Saturate", "SATUR", "AMT drive"},
    {"Distort", "DIST", "AMT mix, GAIN drive"},
    {"Clip", "CLIP", "GAIN, LO/HI limits"},
    {"Warp", "WARP", "FREQ sine warp"},
    {"Degrade", "DEGRAD", "RATE, BITS, ERR noise"},
    {"RingMod", "RING", "AMT mix, FREQ, SHAPE"},
};
