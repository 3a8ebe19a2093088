#pragma once

// The MIDI map file: the controller bindings of the last instance that changed
// them, kept as plain text in <settings folder>/<vendor folder>/<name>, one
// binding a line, "<parameter> <controller>\n", in the map's order.
//
// The functions answer 0 or an errno value; a missing file answers ENOENT. Reading
// is lenient (any mix of spaces, line feeds and carriage returns between numbers)
// and looks at the first kMIDIMapReadLimit bytes only. Saving replaces the whole
// file at once, so no reader or other instance ever meets a torn file.

#include <cstddef>
#include <string>

#include "kx_midiBindings.h"
#include "kx_userFile.h"

constexpr std::size_t kMIDIMapReadLimit = 4095;

// Writes the map (a copy of the live one) as the whole content of the file,
// making the vendor folder when it is missing.
int SaveMIDIMap(const kx_userFile& file, const kx_midiMap& map);

// Adds the file's bindings to map; on any error map is left as it was.
// Reading makes nothing on disk.
int LoadMIDIMap(const kx_userFile& file, kx_midiMap& map);

// The text of a map, as SaveMIDIMap writes it.
std::string FormatMIDIMap(const kx_midiMap& map);

// Adds the bindings in text to map, as LoadMIDIMap does with the bytes it read:
// numbers taken in pairs, parameter first; a controller of -1 skips its pair; a
// final number without a partner is dropped.
void ParseMIDIMap(const char* text, std::size_t length, kx_midiMap& map);
