// Tressmor's identity: the one place that names the effect, its vendor, its
// version, the ids every edition's hosts store, and the per-user files.
#pragma once

#include "core_identity.h"
#include "kx_userFile.h"

// Packs four characters into one id with the first in the top byte: 'Q', 'z', 'T', 'm' give
// 0x517A546D. Each goes through unsigned char so that one above 0x7F cannot sign-extend over its
// neighbours, and the shifts are unsigned so that a large first character cannot overflow a signed
// int.
constexpr int32_t zelFourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// Saved host sessions find the plug-in by these ids, so changing one cuts them off from it. The
// designated initializers must keep the member order of coreIdentity.
inline constexpr coreIdentity kTressmorIdentity = {
    .name = "Tressmor",
    .vendor = "Brackwater, Inc.",
    .url = "",
    .email = "",
    .versionText = "1.0.0",
    .vendorVersion = 1000,
    .vst2UniqueId = zelFourCC('Q', 'z', 'T', 'm'),
    .lv2PluginUri = "urn:brackwater:tressmor",
    .lv2UiUri = "urn:brackwater:tressmor#ui",
    .lv2LearnUri = "urn:brackwater:tressmor#learn",
    .lv2PresetUriPrefix = "urn:brackwater:tressmor#preset-",
    .lv2ProjectUri = "urn:brackwater:tressmor#project",
    .clapId = "com.brackwater.tressmor",
    .vst3ClassId = {0x74, 0x28, 0x30, 0xE5, 0xA4, 0xAF, 0x45, 0x68, 0xAD, 0xA3, 0x1A, 0x37, 0x31, 0x05, 0xEF, 0x58},
    .vendorFolder = "Brackwater",
    .midiMapFileName = "Tressmor MIDI Assignments.txt",
    .settingsFileName = "Tressmor Settings.txt",
};

// The per-user files every instance shares.
inline constexpr kx_userFile kTressmorMidiMapFile = {kTressmorIdentity.vendorFolder, kTressmorIdentity.midiMapFileName};
// Shares vendorFolder with the MIDI map file, so changing that name moves both.
inline constexpr kx_userFile kTressmorSettingsFile = {kTressmorIdentity.vendorFolder,
                                                      kTressmorIdentity.settingsFileName};
