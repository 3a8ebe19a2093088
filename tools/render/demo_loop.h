// The demo signal: four bars of a drum-and-bass-like loop at 174 BPM made in
// code (kick, snare, hats and a detuned saw bass over a sine sub), stereo,
// peaking at -1 dBFS. The same every time: its noise comes from a fixed seed.
#pragma once

#include <vector>

// Planar stereo at the given sample rate.
std::vector<std::vector<float>> synthesizeDemoLoop(float sampleRate);
