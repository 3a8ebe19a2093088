// The information picture that the editor shows over its middle when the
// information area is clicked: what the effect does, the eight engines with
// what their knobs do, and how MIDI learn works.
#pragma once

#include <vector>

std::vector<unsigned char> drawInfoPicture(int width, int height, int scale = 1);
