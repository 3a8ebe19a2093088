// tressmor-lv2gen: writes the Turtle of the Tressmor.lv2 bundle from the
// parameter facts table (every control port's symbol, name, unit, range and
// default) and from the effect itself: its factory bank gives the presets, its
// identity calls name, maker and version, its parameter set the conversions.
//
//   tressmor-lv2gen <bundle folder> <DSP binary file name> <UI binary file name>
//
// Preset port values are chosen so that the wrapper's conversion (the
// parameter set's inverse) gives back the stored host value to the bit; the
// tool fails when a value has no such port value.
#include <cstdio>
#include <string>

#include "lv2gen_turtle.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle folder> <DSP binary> <UI binary>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::string error;
    if (!writeBundleTurtle(folder, argv[2], argv[3], error)) {
        std::fprintf(stderr, "tressmor-lv2gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
