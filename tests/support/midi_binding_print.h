// Shows MIDI bindings as {controller, parameter} in test failure messages.
#pragma once

#include <ostream>

#include "kx_midiBindings.h"

inline void PrintTo(const kx_midiBinding& b, std::ostream* os)
{
    *os << "{" << static_cast<int>(b.controller) << ", " << b.parameter << "}";
}
