// Typed parameter text to a host value, for hosts that let users type a value
// (CLAP's text_to_value, VST3's getParamValueByString): a number with the unit
// the parameter shows, in any case and with or without a blank ("550 Hz",
// "3 kHz", "3k", "-6 dB", "-inf dB"), a percentage of a 0..1 parameter ("50%"),
// a choice by its name or its number from 0 ("Warp", "Series", "On", "3"). A
// decimal comma reads as a point; a number with both marks is refused, and so
// is a unit the parameter does not show, a value outside its range, or
// anything after the unit.
#pragma once

#include <string>

#include "zelParameterManager.h"

// text without the blanks and tabs at its ends.
std::string zelTrimmed(const std::string& text);

bool zelHostValueFromText(const zelParameterManager& parameters, int index, const char* text, float& hostValue);
