// Who the effect is, in every edition's terms. Hosts store most of these in
// sessions and presets (the VST 2.4 unique id, the LV2 URIs, the CLAP id, the
// VST3 class id), so a value here is never changed once released.
#pragma once

#include <cstdint>

struct coreIdentity {
    const char* name;    // "Tressmor"
    const char* vendor;  // "Brackwater, Inc."
    const char* url;
    const char* email;
    const char* versionText;  // "1.0.0"
    int32_t vendorVersion;    // 1000 for 1.0.0, as VST 2.4 hosts read it
    int32_t vst2UniqueId;     // four characters, big-endian
    const char* lv2PluginUri;
    const char* lv2UiUri;
    const char* lv2LearnUri;  // the DSP side's extension for a UI in the same process
    const char* lv2PresetUriPrefix;
    const char* lv2ProjectUri;
    // The LV2 plug-in's version (lv2:minorVersion, lv2:microVersion): hosts
    // take a bundle with a higher one as the newer; even minors are releases.
    int32_t lv2MinorVersion;
    int32_t lv2MicroVersion;
    const char* clapId;
    const char* const* clapFeatures;  // the CLAP category words, ending with a null
    const char* description;          // one line for hosts' plug-in browsers
    uint8_t vst3ClassId[16];          // in the byte order a Linux host compares
    // Per-user files, in the vendor folder of the user's settings folder.
    const char* vendorFolder;
    const char* midiMapFileName;
    const char* settingsFileName;
};

// The effect's identity, defined with the effect.
const coreIdentity& coreEffectIdentity();
