// The bundle's three Turtle files: manifest.ttl, tressmor.ttl (the plug-in
// and its UI) and presets.ttl (the factory programs).
#pragma once

#include <string>

class Tressmor;

bool writeBundleTurtle(const std::string& folder, const std::string& dspBinary, const std::string& uiBinary,
                       std::string& error);

// The port value whose conversion back to a host value gives host exactly;
// false when none does. Continuous parameters only (see presetPortValue).
bool exactPortValue(Tressmor& effect, int parameter, float host, float& port);
// The value a preset stores for a parameter: the exact port value of
// continuous parameters; for switches, the mode and the engine types the whole
// number the parameter set rounds the host value to.
bool presetPortValue(Tressmor& effect, int parameter, float host, float& port);
// A float as a Turtle double that reads back to the same float.
std::string turtleNumber(float value);
