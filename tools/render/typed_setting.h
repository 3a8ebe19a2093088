// A typed value for one parameter turned into the host value that shows it.
// Whatever the route (the plug-in's own text reading, a choice by word or
// number, a search of the display), the display is read back afterwards and
// the value refused when it does not show what was typed, within the
// display's precision: no typed value is ever silently misread.
#pragma once

#include <string>

#include "vsthost.h"

// On success `hostValue` is the value to set; the plug-in is left as it was
// either way. `name` is the parameter's name for messages.
bool hostValueForTyped(VstPlugin& plugin, VstInt32 index, const std::string& name, const std::string& typed,
                       float& hostValue, std::string& error);
