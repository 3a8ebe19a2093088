// The MIDI map file reader: any bytes, parsed directly and read back from a
// real file (where only the first kMIDIMapReadLimit bytes count).
//
// Beyond the sanitizers' findings the run stops when a promise breaks: the
// file read and the direct parse of the same bytes disagree, a failed read
// changes the map, or the text the map saves does not read back as the same
// bindings (apart from controller -1, which the file format uses for "none").
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MIDIMapFile.h"
#include "zelIdentity.h"

namespace {

constexpr const char* kFileName = "Fuzz MIDI Assignments.txt";
constexpr kx_userFile kFile = {kTressmorIdentity.vendorFolder, kFileName};
std::filesystem::path gFile;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

void removeSettingsFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gFile.parent_path().parent_path(), ignored);
}

kx_midiMap withoutNoController(const kx_midiMap& map)
{
    kx_midiMap kept;
    for (const kx_midiBinding& binding : map)
        if (binding.controller != -1)
            kept.insert(binding.controller, binding.parameter);
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("tressmor-fuzz-map-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / kFile.vendorFolder);
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    gFile = root / kFile.vendorFolder / kFileName;
    std::atexit(removeSettingsFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    kx_midiMap parsed;
    ParseMIDIMap(text, size, parsed);

    {
        std::ofstream file(gFile, std::ios::binary | std::ios::trunc);
        file.write(text, static_cast<std::streamsize>(size));
    }
    kx_midiMap loaded;
    if (LoadMIDIMap(kFile, loaded) != 0)
        fail("an existing file did not load");
    kx_midiMap limited;
    ParseMIDIMap(text, size < kMIDIMapReadLimit ? size : kMIDIMapReadLimit, limited);
    if (!(loaded == limited))
        fail("the file read and the parse of its first bytes differ");

    kx_midiMap again;
    std::string saved = FormatMIDIMap(parsed);
    ParseMIDIMap(saved.data(), saved.size(), again);
    if (!(again == withoutNoController(parsed)))
        fail("the saved text does not read back as the same bindings");

    // A failed read leaves the map alone.
    std::filesystem::remove(gFile);
    kx_midiMap untouched = parsed;
    if (LoadMIDIMap(kFile, untouched) == 0 || !(untouched == parsed))
        fail("a missing file changed the map");
    return 0;
}
