// The bundle's three Turtle files: manifest.ttl, tressmor.ttl (the plug-in
// and its UI) and presets.ttl (the factory programs), written from the
// effect's identity, its facts (parameters, conversions, factory bank) and
// the LV2 port layout. No effect is made: nothing here reads or writes a
// user's files or starts a thread.
#pragma once

#include <string>

#include "core_facts.h"
#include "core_identity.h"
#include "lv2_port_values.h"

bool writeBundleTurtle(const coreEffectFacts& facts, const coreIdentity& identity, const std::string& folder,
                       const std::string& dspBinary, const std::string& uiBinary, std::string& error);

// The port value whose conversion back to a host value gives host exactly;
// false when none does. Continuous parameters (see presetPortValue).
bool exactPortValue(const coreEffectFacts& facts, const lv2ParameterPort& port, lv2HostValue host, lv2PortValue& value);
// The value a preset (or a port's default) stores for a parameter: the exact
// port value of continuous parameters; for switches and choices the whole
// number the host value rounds to.
bool presetPortValue(const coreEffectFacts& facts, const lv2ParameterPort& port, lv2HostValue host,
                     lv2PortValue& value);
// A float as a Turtle double that reads back to the same float.
std::string turtleNumber(float value);
