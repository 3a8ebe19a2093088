// The pictures of the editor's bitmap controls: the film strip of the large
// knobs (33 values from 0 to 1, stacked vertically), the two-picture buttons
// (off above on) and the engine selector's eight pictures (one per chosen
// engine, each the whole 4 x 2 grid of names with the chosen one lit).
#pragma once

#include <string>
#include <vector>

// Each at scale 1 or 2 (the high-resolution companion).
std::vector<unsigned char> drawFilmKnobStrip(int pictures, int size, int scale = 1);
std::vector<unsigned char> drawModeButton(int width, int height, int scale = 1);
std::vector<unsigned char> drawBandButton(int size, const std::string& bandName, int scale = 1);
std::vector<unsigned char> drawSelectorStrip(int width, int height, int rows, int columns, int scale = 1);
// The editor-size control's pictures: one row of cells, one picture per
// chosen cell, stacked vertically.
std::vector<unsigned char> drawSizeStrip(int width, int height, const std::vector<std::string>& cells, int scale = 1);
