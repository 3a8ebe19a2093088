// Our declarations of the CLAP preset discovery factory: a host indexes the
// presets a plug-in file offers without making an instance, through
// providers that declare locations and describe the presets in them.
#pragma once

#include "clap_abi.h"

extern "C" {

// A host asks for the factory by comparing this string, so it has to match exactly. The draft
// spelling below serves hosts built against the interface before it was declared stable.
inline constexpr const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
inline constexpr const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

// One of these values goes into a location's kind when it is declared, and comes back as
// location_kind when the host asks get_metadata about that location.
enum : uint32_t {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    // Presets inside the plug-in itself; the location is null.
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

// Separate bits that can be combined: factory content marked as a favorite is 1 | 8 = 9.
enum : uint32_t {
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

// The abi string says which plug-in format the id belongs to, so one preset can name plug-ins of
// several formats.
struct clap_universal_plugin_id {
    const char* abi;  // "clap"
    const char* id;
};

// Filled in by the host and called by the provider during get_metadata. Like the other records
// here it crosses a binary interface, so the order and types of its members must not change. Each
// callback takes the receiver itself, which is how the host gets back to its receiver_data.
struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void (*on_error)(const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                     const char* error_message);
    // Starts a preset; the calls after it describe that preset until the next begin_preset. False
    // means the host wants no more, and the provider should stop. The load_key tells apart presets
    // that share one location.
    bool (*begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    void (*add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id* plugin_id);
    // Refers to a soundpack by the id it was given in declare_soundpack.
    void (*set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    void (*set_flags)(const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator)(const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description)(const clap_preset_discovery_metadata_receiver* receiver, const char* description);
    // Both times are in seconds since the Unix epoch, with 0 for unknown.
    void (*set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver, uint64_t creation_time,
                           uint64_t modification_time);
    void (*add_feature)(const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key, const char* value);
};

struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;
    // Given without the leading dot.
    const char* file_extension;
};

// The kind decides how location is read: a path for files, null for presets inside the plug-in.
struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};

struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    uint64_t release_timestamp;
};

// Lets a host list providers without creating them; the id here is what it then passes to the
// factory's create.
struct clap_preset_discovery_provider_descriptor {
    clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

// Made by the plug-in and released only through its own destroy, since the host cannot know how it
// was allocated. The host calls init before get_metadata.
struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    // Locations, file types and soundpacks are declared to the indexer from here, not while the
    // provider is being created.
    bool (*init)(const clap_preset_discovery_provider* provider);
    void (*destroy)(const clap_preset_discovery_provider* provider);
    bool (*get_metadata)(const clap_preset_discovery_provider* provider, uint32_t location_kind, const char* location,
                         const clap_preset_discovery_metadata_receiver* receiver);
    const void* (*get_extension)(const clap_preset_discovery_provider* provider, const char* extension_id);
};

// The host's side of the exchange, handed to create. The provider keeps the pointer, because it
// needs it again in init.
struct clap_preset_discovery_indexer {
    clap_version clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype* filetype);
    bool (*declare_location)(const clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location* location);
    bool (*declare_soundpack)(const clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_soundpack* soundpack);
    const void* (*get_extension)(const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

// A host walks get_descriptor from 0 to count - 1, then calls create with the id of the provider
// it wants.
struct clap_preset_discovery_factory {
    uint32_t (*count)(const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor* (*get_descriptor)(const clap_preset_discovery_factory* factory,
                                                                       uint32_t index);
    const clap_preset_discovery_provider* (*create)(const clap_preset_discovery_factory* factory,
                                                    const clap_preset_discovery_indexer* indexer,
                                                    const char* provider_id);
};

}  // extern "C"
