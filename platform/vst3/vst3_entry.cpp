// The module's entry points, the only symbols it exports: a Linux VST3 host
// calls ModuleEntry after loading it, GetPluginFactory for its factory and
// ModuleExit before unloading it.
#include "vst3_factory.h"

extern "C" {

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
    return true;
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

__attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return vst3::Factory::shared();
}
}
