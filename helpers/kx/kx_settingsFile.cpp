/*
 * Holds a settings text as a list of raw lines and looks at a line's first word only when a key is
 * asked for, so everything else passes through untouched. parse and format convert between bytes
 * and lines, while get and set search from the top, so the first line of a key wins. Loading,
 * saving and updating wrap these with the path lookup and the disk access, and hand back the first
 * error they meet.
 */
#include "kx_settingsFile.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "os_files.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The key of a line: its first word; empty for a line that starts blank.
std::string keyOf(const std::string& line)
{
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(0, end);
}

// A line break inside a value would split it at the next parse: "a\nb" would come back as "a" and
// a separate line "b".
bool storable(const std::string& text)
{
    return text.find_first_of("\r\n") == std::string::npos && text.find('\0') == std::string::npos;
}

}  // namespace

void kx_settings::parse(const char* text, std::size_t length)
{
    lines.clear();
    if (text == nullptr)
        return;
    std::size_t start = 0;
    while (start < length) {
        const void* found = std::memchr(text + start, '\n', length - start);
        std::size_t end = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : length;
        // Drops one carriage return at most; the test against start keeps an empty line from
        // looking at the byte before it.
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text + start, stop - start);
        // After a final line feed start equals length, so "a\nb" and "a\nb\n" both give two lines
        // and no empty third.
        start = end + 1;
    }
}

bool kx_settings::get(const std::string& key, std::string& value) const
{
    if (key.empty())
        return false;
    for (const std::string& line : lines) {
        if (keyOf(line) != key)
            continue;
        std::size_t at = key.size();
        while (at < line.size() && isBlank(line[at]))
            ++at;
        std::size_t end = line.size();
        // Blanks at the end are not part of the value, and a line holding only the key answers
        // true with an empty value.
        while (end > at && isBlank(line[end - 1]))
            --end;
        value = line.substr(at, end - at);
        return true;
    }
    return false;
}

void kx_settings::set(const std::string& key, const std::string& value)
{
    // An empty key would match the first blank or indented line in the loop below and overwrite
    // it.
    if (key.empty() || !storable(key) || !storable(value) || key.find_first_of(" \t") != std::string::npos)
        return;
    std::string line = key + " " + value;
    for (std::string& existing : lines) {
        if (keyOf(existing) == key) {
            existing = line;
            return;
        }
    }
    lines.push_back(line);
}

std::string kx_settings::format() const
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

int settingsPath(const kx_userFile& file, bool makeFolder, std::string& path)
{
    if (file.vendorFolder == nullptr || file.fileName == nullptr)
        return EINVAL;
    return osUserVendorFile(file.vendorFolder, file.fileName, makeFolder, path);
}

}  // namespace

int LoadSettingsFile(const kx_userFile& file, kx_settings& settings)
{
    std::string path;
    if (const int error = settingsPath(file, false, path))
        return error;
    if (const int missing = osItemExists(path))
        return missing;
    // One byte more than the limit tells a full file from a larger one.
    std::unique_ptr<char[]> text(new char[kSettingsReadLimit + 1]);
    std::size_t bytesRead = 0;
    if (const int error = osReadFile(path, text.get(), kSettingsReadLimit + 1, bytesRead))
        return error;
    if (bytesRead > kSettingsReadLimit)
        return EFBIG;
    // settings is first touched here, after every error return, which is what leaves it unchanged
    // when loading fails.
    settings.parse(text.get(), bytesRead);
    return 0;
}

int SaveSettingsFile(const kx_userFile& file, const kx_settings& settings)
{
    std::string path;
    if (const int error = settingsPath(file, true, path))
        return error;
    const std::string text = settings.format();
    return osWriteFileAtomically(path, text.data(), text.size());
}

int UpdateSettingsFile(const kx_userFile& file, const std::string& key, const std::string& value)
{
    kx_settings settings;
    const int read = LoadSettingsFile(file, settings);
    // A missing file counts as empty settings and is created by the save. Any other error, such as
    // EFBIG, must return here, or the save would replace the existing file with a single line.
    if (read != 0 && read != ENOENT)
        return read;
    settings.set(key, value);
    return SaveSettingsFile(file, settings);
}
