// The plug-in module's entry: the one symbol a VST 2.4 host looks up.
#include "aeffect.h"
#include "audioeffect.h"

// Made by the effect: one new instance for the host behind this callback.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

extern "C" {

__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    // A host that cannot tell its VST version is not one we can talk to.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect == nullptr ? nullptr : effect->getAeffect();
}

// Some older Linux hosts look the entry up under this name.
__attribute__((visibility("default"))) AEffect* main_plugin(audioMasterCallback audioMaster) __asm__("main");
AEffect* main_plugin(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
}
