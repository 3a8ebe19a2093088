#pragma once

// A per-user settings file beside the MIDI map file: plain text in
// <settings folder>/<vendor folder>/<name>, one setting a line, "<key> <value>\n".
//
// Lines this code does not know (other keys, comments, blank lines, text a
// newer version writes) are kept as they are and written back in their
// place, so one version never destroys what another keeps there. Saving
// replaces the whole file atomically (a temporary file renamed over it), as
// the map file is saved; readers never meet a torn file.
//
// The functions answer 0 or an errno value; a missing file answers ENOENT.

#include "kx_userFile.h"
#include <cstddef>
#include <string>
#include <vector>

// More than this is not a settings file; it is neither read nor overwritten.
constexpr std::size_t kSettingsReadLimit = 16384;

class kx_settings {
public:
    // Replaces the lines with those of text (carriage returns before line
    // feeds dropped, a last line without its line feed kept).
    void parse(const char* text, std::size_t length);
    // The value of the first line whose first word is key: the rest of the
    // line after the spaces that follow the key. False when there is none.
    bool get(const std::string& key, std::string& value) const;
    // Changes the first line of key, or adds one at the end. A key or value
    // with a line break or a key with a space cannot be stored and is ignored.
    void set(const std::string& key, const std::string& value);
    std::string format() const;
    const std::vector<std::string>& getLines() const { return lines; }

private:
    std::vector<std::string> lines;
};

// Reads the file into settings; on any error settings are left as they were.
// A file larger than kSettingsReadLimit answers EFBIG. Reading makes nothing
// on disk.
int LoadSettingsFile(const kx_userFile& file, kx_settings& settings);
// Writes settings as the whole content of the file, making the vendor folder
// when it is missing.
int SaveSettingsFile(const kx_userFile& file, const kx_settings& settings);
// Sets one key in the file as it is on disk now, keeping every other line:
// the read and the atomic write of the whole file. A file that cannot be
// read (other than a missing one) is left alone and its error answered.
int UpdateSettingsFile(const kx_userFile& file, const std::string& key, const std::string& value);
