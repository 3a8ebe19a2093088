/*
 * Offers the effect's built-in programs to a host that scans presets. The factory hands out one
 * descriptor, and a host that passes its id to create gets a provider on the heap. That provider's
 * init declares the plug-in itself as the only location, and its metadata call then reports each
 * program by name and number. The host's indexer is the only state kept between these calls, and
 * the provider lives until the host calls destroy on its record.
 */
#include "clap_preset_provider.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core_effect.h"
#include "core_facts.h"
#include "core_identity.h"

namespace {

constexpr const char kProviderId[] = "com.brackwater.tressmor.factory-programs";

// Built on the first call, so coreEffectIdentity is not needed during static initialisation. The
// factory and each provider point to this same object.
const clap_preset_discovery_provider_descriptor& providerDescriptor()
{
    static const clap_preset_discovery_provider_descriptor descriptor = {
        CLAP_VERSION_OURS, kProviderId, "Factory programs", coreEffectIdentity().vendor};
    return descriptor;
}

// The host sees only record; its provider_data points back to the whole object, which is how the
// callbacks reach indexer.
struct Provider {
    clap_preset_discovery_provider record{};
    const clap_preset_discovery_indexer* indexer = nullptr;
};

bool declareLocation(const clap_preset_discovery_provider* provider)
{
    const auto* self = static_cast<const Provider*>(provider->provider_data);
    if (self->indexer == nullptr || self->indexer->declare_location == nullptr)
        return false;
    // This lives on the stack, so the pointer passed on is good only during the call.
    const clap_preset_discovery_location location = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory programs",
                                                     CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    return self->indexer->declare_location(self->indexer, &location);
}

bool describePrograms(const clap_preset_discovery_provider*, uint32_t kind, const char*,
                      const clap_preset_discovery_metadata_receiver* receiver)
{
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || receiver == nullptr || receiver->begin_preset == nullptr)
        return false;
    const clap_universal_plugin_id id = {"clap", coreEffectIdentity().clapId};
    // The factory programs without an instance: hosts index presets before
    // they make one.
    const std::unique_ptr<coreEffectFacts> facts(coreCreateEffectFacts());
    for (int program = 0; program < facts->programCount(); ++program) {
        char name[64] = {};
        // Room for any 32-bit int: the longest, -2147483648, takes 11 characters and the
        // terminator. Program 12 gets the key "12".
        char key[16] = {};
        facts->programName(program, name, sizeof name);
        std::snprintf(key, sizeof key, "%d", program);
        // The host asking to stop is not a failure, so the answer is still true.
        if (!receiver->begin_preset(receiver, name, key))
            return true;
        if (receiver->add_plugin_id != nullptr)
            receiver->add_plugin_id(receiver, &id);
        if (receiver->set_flags != nullptr)
            receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
    }
    return true;
}

const clap_preset_discovery_provider* createProvider(const clap_preset_discovery_factory*,
                                                     const clap_preset_discovery_indexer* indexer, const char* id)
{
    if (indexer == nullptr || id == nullptr || std::strcmp(id, kProviderId) != 0)
        return nullptr;
    // The caller is across a C interface, where an exception must not escape, so running out of
    // memory becomes a null result.
    auto* provider = new (std::nothrow) Provider();
    if (provider == nullptr)
        return nullptr;
    provider->indexer = indexer;
    clap_preset_discovery_provider& record = provider->record;
    record.desc = &providerDescriptor();
    record.provider_data = provider;
    record.init = declareLocation;
    record.destroy = [](const clap_preset_discovery_provider* p) {
        // Frees the whole Provider, and with it the record p points to.
        if (p != nullptr)
            delete static_cast<Provider*>(p->provider_data);
    };
    record.get_metadata = describePrograms;
    record.get_extension = [](const clap_preset_discovery_provider*, const char*) -> const void* { return nullptr; };
    return &record;
}

// The entries are positional and must follow the member order of the struct: count,
// get_descriptor, create.
const clap_preset_discovery_factory kFactory = {
    [](const clap_preset_discovery_factory*) -> uint32_t { return 1; },
    [](const clap_preset_discovery_factory*, uint32_t index) { return index == 0 ? &providerDescriptor() : nullptr; },
    createProvider,
};

}  // namespace

const clap_preset_discovery_factory* clapPresetDiscoveryFactory()
{
    return &kFactory;
}
