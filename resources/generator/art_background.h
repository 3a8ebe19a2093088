// The editor's background picture: chassis, plate, the band rows Hi, Mid and
// Lo from top to bottom, and every control's name printed beside the place
// the editor puts the control (taken from the editor's layout table).
#pragma once

#include <vector>

std::vector<unsigned char> drawBackground(int width, int height);
