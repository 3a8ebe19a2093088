// VST 2 program (.fxp) and bank (.fxb) files of a plug-in that keeps its state
// as parameter values rather than an opaque chunk. Both are big-endian: a
// "CcnK" header, then "FxCk" (one program: name and values) or "FxBk" (every
// program, each a complete "FxCk" record). Reading checks the whole file
// against the plug-in before anything is handed back, so a caller that applies
// only what decodes successfully never applies half a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a file must agree with: the plug-in's unique id, version and shape.
struct PresetIdentity {
    int32_t uniqueId = 0;
    int32_t version = 0;
    int parameterCount = 0;
    int programCount = 0;
};

struct PresetProgram {
    std::string name;
    std::vector<float> values;  // host values, 0..1
};

struct PresetBank {
    std::vector<PresetProgram> programs;
    int currentProgram = 0;
};

using PresetBytes = std::vector<unsigned char>;

PresetBytes encodeProgramFile(const PresetIdentity& identity, const PresetProgram& program);
// A version 2 bank, which also records the current program.
PresetBytes encodeBankFile(const PresetIdentity& identity, const PresetBank& bank);

// False, with the reason (starting with "is ..."/"holds ..."), when the bytes
// are not a program (or bank) file this plug-in can take.
bool decodeProgramFile(const PresetBytes& bytes, const PresetIdentity& identity, PresetProgram& program,
                       std::string& reason);
bool decodeBankFile(const PresetBytes& bytes, const PresetIdentity& identity, PresetBank& bank, std::string& reason);

// "'QzTm'" when all four bytes are printable, else the number.
std::string uniqueIdText(int32_t id);

bool readPresetBytes(const std::string& path, PresetBytes& bytes, std::string& error);
// Written by the tool's output rules (a temporary put in place when complete; "-" is standard output).
bool writePresetBytes(const std::string& path, const PresetBytes& bytes, std::string& error);
