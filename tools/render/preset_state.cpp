/*
 * Carries program and bank states between the running plug-ins and the preset file code. A state
 * is captured from the lead instance alone but applied to every instance. The two load functions
 * check that the plug-in takes such files, read, decode, and only then apply, so any failure
 * leaves the rack as it was.
 */
#include "preset_state.h"

#include <cstring>

namespace {

// The stored name: the indexed query gives it as kept, where the plain one may
// dress it up (Tressmor shows an "init" program as "init 5").
std::string storedProgramName(VstPlugin& plugin, VstInt32 index)
{
    char text[kVstMaxProgNameLen + 256] = {};
    if (plugin.dispatch(effGetProgramNameIndexed, index, -1, text) != 0)
        return text;
    // This query knows only the current program, so the index passed in has to be the current one.
    return plugin.programName();
}

// Renames the current program. The buffer is one longer than strncpy may fill, so a name that is
// cut short is still terminated.
void nameCurrentProgram(VstPlugin& plugin, const std::string& name)
{
    char text[kVstMaxProgNameLen + 1] = {};
    strncpy(text, name.c_str(), kVstMaxProgNameLen);
    plugin.dispatch(effSetProgramName, 0, 0, text);
}

// Name and values both go to whichever program is current, so callers select the program first.
void applyToInstance(VstPlugin& plugin, const PresetProgram& program)
{
    nameCurrentProgram(plugin, program.name);
    for (size_t i = 0; i < program.values.size(); ++i)
        plugin.setParameter(static_cast<VstInt32>(i), program.values[i]);
}

}  // namespace

PresetIdentity presetIdentity(PluginRack& rack)
{
    AEffect* effect = rack.leadPlugin().effect();
    return {effect->uniqueID, effect->version, effect->numParams, effect->numPrograms};
}

bool takesParameterPresets(PluginRack& rack, const std::string& option, std::string& error)
{
    if ((rack.leadPlugin().effect()->flags & effFlagsProgramChunks) == 0)
        return true;
    error = option + ": " + rack.pluginName() + " keeps its state in chunks, which this tool does not read or write";
    return false;
}

PresetProgram currentProgramState(PluginRack& rack)
{
    VstPlugin& lead = rack.leadPlugin();
    PresetProgram program;
    program.name = storedProgramName(lead, lead.program());
    for (VstInt32 i = 0; i < lead.effect()->numParams; ++i)
        program.values.push_back(lead.getParameter(i));
    return program;
}

PresetBank bankState(PluginRack& rack)
{
    VstPlugin& lead = rack.leadPlugin();
    PresetBank bank;
    bank.currentProgram = lead.program();
    // Taken before switching: a plug-in may forget edits to a program it leaves.
    PresetProgram now = currentProgramState(rack);
    // Only the lead is switched through its programs. The current one is taken from the earlier
    // snapshot and not read again.
    for (VstInt32 i = 0; i < lead.effect()->numPrograms; ++i) {
        if (i == bank.currentProgram) {
            bank.programs.push_back(now);
            continue;
        }
        lead.setProgram(i);
        bank.programs.push_back(currentProgramState(rack));
    }
    // Switching back may bring up the program without its latest edits, so the snapshot is applied
    // again.
    lead.setProgram(bank.currentProgram);
    applyToInstance(lead, now);
    return bank;
}

void applyProgramState(PluginRack& rack, const PresetProgram& program)
{
    for (const auto& plugin : rack.plugins())
        applyToInstance(*plugin, program);
}

void applyBankState(PluginRack& rack, const PresetBank& bank)
{
    for (const auto& plugin : rack.plugins()) {
        for (size_t i = 0; i < bank.programs.size(); ++i) {
            plugin->setProgram(static_cast<VstInt32>(i));
            applyToInstance(*plugin, bank.programs[i]);
        }
        // The loop ends on the last program, so the bank's own choice has to be selected
        // afterwards.
        plugin->setProgram(bank.currentProgram);
    }
}

bool loadProgramFile(PluginRack& rack, const std::string& path, std::string& error)
{
    PresetBytes bytes;
    // The chunk test comes first, so an unsuitable plug-in is reported without opening the file.
    if (!takesParameterPresets(rack, "--preset", error) || !readPresetBytes(path, bytes, error))
        return false;
    PresetProgram program;
    std::string reason;
    if (!decodeProgramFile(bytes, presetIdentity(rack), program, reason)) {
        error = "--preset " + path + " " + reason + "; nothing was loaded";
        return false;
    }
    applyProgramState(rack, program);
    return true;
}

bool loadBankFile(PluginRack& rack, const std::string& path, std::string& error)
{
    PresetBytes bytes;
    if (!takesParameterPresets(rack, "--bank", error) || !readPresetBytes(path, bytes, error))
        return false;
    PresetBank bank;
    std::string reason;
    if (!decodeBankFile(bytes, presetIdentity(rack), bank, reason)) {
        error = "--bank " + path + " " + reason + "; nothing was loaded";
        return false;
    }
    applyBankState(rack, bank);
    return true;
}
