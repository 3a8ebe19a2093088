// Program and bank files applied to, and taken from, the plug-in rack: every
// instance gets the same programs and values. Loading decodes and checks the
// whole file first, so a refused file leaves the plug-in as it was.
#pragma once

#include <string>

#include "plugin_rack.h"
#include "preset_file.h"

PresetIdentity presetIdentity(PluginRack& rack);

// False, with a message for `option`, for a plug-in that keeps its state in an
// opaque chunk: its files are "FPCh"/"FBCh", and its parameters alone would
// not hold all of it.
bool takesParameterPresets(PluginRack& rack, const std::string& option, std::string& error);

// The current program: its stored name and the values as they are now.
PresetProgram currentProgramState(PluginRack& rack);
// Every program, the current one recorded; the plug-in ends on the program it was on.
PresetBank bankState(PluginRack& rack);

// Into the current program.
void applyProgramState(PluginRack& rack, const PresetProgram& program);
// Every program, ending on the bank's current one.
void applyBankState(PluginRack& rack, const PresetBank& bank);

// The file read, checked and applied; on failure a message naming the file and
// what is wrong with it, and the plug-in untouched.
bool loadProgramFile(PluginRack& rack, const std::string& path, std::string& error);
bool loadBankFile(PluginRack& rack, const std::string& path, std::string& error);
