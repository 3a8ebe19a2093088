// The pictures of the editor's bitmap controls: the film strip of the large
// knobs (33 values from 0 to 1, stacked vertically), the two-picture buttons
// (off above on) and the engine selector's eight pictures (one per chosen
// engine, each the whole 4 x 2 grid of names with the chosen one lit).
#pragma once

#include <string>
#include <vector>

std::vector<unsigned char> drawFilmKnobStrip(int pictures, int size);
std::vector<unsigned char> drawModeButton(int width, int height);
std::vector<unsigned char> drawBandButton(int size, const std::string& bandName);
std::vector<unsigned char> drawSelectorStrip(int width, int height, int rows, int columns);
