// vst-info PLUGIN.so: what a VST 2.4 plug-in tells a host about itself.
#include <cstdio>
#include <string>

#include "vsthost.h"

namespace {

// Reads the id from its highest byte down, so 0x41424344 gives "ABCD". Unprintable bytes become
// '?', which keeps the result at four characters and the terminal free of control codes.
std::string fourCC(VstInt32 id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((id >> shift) & 0xff);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2 and a plug-in that can't be loaded with 1, so scripts can tell them
    // apart.
    if (argc != 2) {
        fprintf(stderr, "usage: %s PLUGIN.so\n", argv[0]);
        return 2;
    }
    std::string error;
    auto plugin = VstPlugin::load(argv[1], &error);
    if (!plugin) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Opens and resumes the plug-in before the queries below, so they describe it in its running
    // state.
    plugin->start();
    // Borrowed from the plug-in object, so it must not be used after that is destroyed.
    AEffect* e = plugin->effect();
    printf("name:       %s\n", plugin->effectName().c_str());
    printf("product:    %s\n", plugin->productString().c_str());
    printf("vendor:     %s (version %ld)\n", plugin->vendorString().c_str(),
           static_cast<long>(plugin->dispatch(effGetVendorVersion)));
    printf("unique id:  '%s' (0x%08X)\n", fourCC(e->uniqueID).c_str(), static_cast<unsigned>(e->uniqueID));
    printf("vst:        %ld\n", static_cast<long>(plugin->dispatch(effGetVstVersion)));
    printf("pins:       %d in, %d out\n", e->numInputs, e->numOutputs);
    printf("flags:      %s%s\n", (e->flags & effFlagsCanReplacing) ? "processReplacing " : "",
           (e->flags & effFlagsHasEditor) ? "editor" : "");
    printf("programs:   %d (current: %s)\n", e->numPrograms, plugin->programName().c_str());
    printf("parameters: %d\n", e->numParams);
    for (VstInt32 i = 0; i < e->numParams; ++i)
        printf("  %2d %-8s = %s %s\n", i, plugin->parameterName(i).c_str(), plugin->parameterDisplay(i).c_str(),
               plugin->parameterLabel(i).c_str());
    // Processing is switched off before the object goes out of scope, where its destructor sends
    // the close call.
    plugin->suspend();
    return 0;
}
