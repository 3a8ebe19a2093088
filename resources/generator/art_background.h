// The editor's background picture: chassis, plate, the band rows Hi, Mid and
// Lo from top to bottom, and every control's name printed beside the place
// the editor puts the control (taken from the editor's layout table).
#pragma once

#include <vector>

struct zelLayoutRect;

std::vector<unsigned char> drawBackground(int width, int height, int scale = 1);
// The part of the background under the hint line, without the hint: what the
// editor paints before it writes a readout there.
std::vector<unsigned char> drawHintBlank(int width, int height, const zelLayoutRect& area, int scale = 1);
