// The factory programs for hosts that index presets: one provider whose one
// location is the plug-in itself, listing every factory program by its full
// name, with its number as the load key the preset-load extension takes.
#pragma once

#include "clap_preset_discovery.h"

const clap_preset_discovery_factory* clapPresetDiscoveryFactory();
