// tressmor-lv2gen: writes the Turtle of the Tressmor.lv2 bundle.
//
//   tressmor-lv2gen <bundle folder> <DSP binary file name> <UI binary file name>
//
// Preset port values (and the ports' defaults, program 0's values) are chosen
// so that the adapter's conversion gives back the stored host value to the
// bit; the tool fails when a value has no such port value.
#include <cstdio>
#include <memory>
#include <string>

#include "lv2gen_turtle.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <bundle folder> <DSP binary> <UI binary>\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<coreEffectFacts> facts(coreCreateEffectFacts());
    std::string error;
    if (!writeBundleTurtle(*facts, coreEffectIdentity(), argv[1], argv[2], argv[3], error)) {
        std::fprintf(stderr, "tressmor-lv2gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
