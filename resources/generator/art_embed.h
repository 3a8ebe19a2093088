// Writes the generated pictures and data as a C++ source file that defines
// the plug-in's resource table: one byte array per distinct file (knobs that
// share a picture share its bytes), the resource entries and the information
// dictionary.
#pragma once

#include <string>
#include <vector>

struct ArtResource {
    std::string name;
    std::string type;
    std::vector<unsigned char> bytes;
};

struct ArtInfo {
    std::string key;
    std::string value;
};

bool writeResourceSource(const std::string& path, const std::string& tableName,
                         const std::vector<ArtResource>& resources, const std::vector<ArtInfo>& info);
