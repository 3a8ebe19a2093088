// The module's entry, clap_entry: the one symbol a CLAP host looks up. It
// hands out the plug-in factory (one plug-in, the effect) and the preset
// discovery factory (its factory programs). init and deinit may come many
// times over; nothing is kept between them but constant records.
#include <cstring>

#include "clap_plugin.h"
#include "clap_preset_provider.h"
#include "core_identity.h"

namespace {

const clap_plugin_descriptor& descriptor()
{
    static const clap_plugin_descriptor record = [] {
        const coreIdentity& identity = coreEffectIdentity();
        clap_plugin_descriptor made{};
        made.clap_version = CLAP_VERSION_OURS;
        made.id = identity.clapId;
        made.name = identity.name;
        made.vendor = identity.vendor;
        made.url = identity.url;
        made.manual_url = "";
        made.support_url = "";
        made.version = identity.versionText;
        made.description = identity.description;
        made.features = identity.clapFeatures;
        return made;
    }();
    return record;
}

const clap_plugin_factory kPluginFactory = {
    [](const clap_plugin_factory*) -> uint32_t { return 1; },
    [](const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor() : nullptr; },
    [](const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin* {
        if (id == nullptr || std::strcmp(id, descriptor().id) != 0)
            return nullptr;
        return clapPlugin::create(&descriptor(), host);
    },
};

const void* factory(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &kPluginFactory;
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return clapPresetDiscoveryFactory();
    return nullptr;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) extern const clap_plugin_entry clap_entry = {
    CLAP_VERSION_OURS,
    [](const char*) { return true; },
    [] {},
    factory,
};
}
