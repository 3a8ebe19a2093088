/*
 * Builds a temporary config folder with a copy of the chosen map and points XDG_CONFIG_HOME at it,
 * until the destructor deletes the folder and puts the variable back. The folder's paths are held
 * twice: in the object for the normal end, and in fixed buffers so that a signal handler can clean
 * up without the object or the heap.
 */
#include "midi_map.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "os_files.h"
#include "zelIdentity.h"

namespace {

constexpr const char* kVendorFolder = kTressmorIdentity.vendorFolder;
constexpr const char* kMapFileName = kTressmorIdentity.midiMapFileName;

// The private map's three names, kept where a signal handler can reach them.
char gPrivateFile[PATH_MAX] = {}, gPrivateVendor[PATH_MAX] = {}, gPrivateFolder[PATH_MAX] = {};

void remember(char* slot, const std::string& path)
{
    snprintf(slot, PATH_MAX, "%s", path.c_str());
}

// A folder and everything in it; the private folder holds nothing deeper than two levels.
void removeTree(const std::string& path)
{
    if (DIR* directory = opendir(path.c_str())) {
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = path + "/" + name;
            // lstat does not follow links, so a link to a folder is itself unlinked and nothing
            // outside the tree is emptied.
            struct stat status {};
            if (lstat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                removeTree(child);
            else
                unlink(child.c_str());
        }
        closedir(directory);
    }
    rmdir(path.c_str());
}

}  // namespace

void removePrivateMidiMapNow()
{
    // An empty folder name means nothing is installed. The order runs from the inside out, because
    // rmdir takes only an empty folder.
    if (gPrivateFolder[0] == '\0')
        return;
    unlink(gPrivateFile);
    rmdir(gPrivateVendor);
    rmdir(gPrivateFolder);
}

// The plug-in's own rule for the per-user file, so the tool names the file the
// plug-in reads; empty when there is no per-user folder.
std::string perUserMidiMapPath()
{
    std::string path;
    if (osUserVendorFile(kVendorFolder, kMapFileName, false, path) != 0)
        return {};
    return path;
}

bool PrivateMidiMap::install(const std::string& file, std::string& error)
{
    // Cleared so that the message cannot pick up a reason left by some earlier call.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    struct stat status {};
    if (!in || stat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        error = "--midi-map: cannot read " + file + (errno != 0 ? std::string(": ") + strerror(errno) : "");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const char* temporary = getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp") +
                          "/tressmor-render-midi-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated buffer
    // rather than the string.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        error = "--midi-map: cannot make a private config folder: " + std::string(strerror(errno));
        return false;
    }
    // Set as soon as the folder exists, so that the destructor removes it even when a later step
    // fails.
    folder = name.data();
    std::string vendor = folder + "/" + kVendorFolder;
    std::ofstream copy;
    if (mkdir(vendor.c_str(), 0700) == 0)
        copy.open(vendor + "/" + kMapFileName, std::ios::binary);
    // If mkdir or open failed, this write fails too, so the one check after close covers every
    // step. Going through a string lets an empty map pass, since inserting an empty stream buffer
    // would itself count as a failure.
    copy << text.str();
    copy.close();
    if (!copy) {
        error = "--midi-map: cannot copy " + file + " into " + folder;
        return false;
    }
    remember(gPrivateFile, vendor + "/" + kMapFileName);
    remember(gPrivateVendor, vendor);
    // Stored last, because the signal handler reads a non-empty folder name as the sign that the
    // other two are ready.
    remember(gPrivateFolder, folder);
    const char* now = getenv("XDG_CONFIG_HOME");
    hadPrevious = now != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv. The flag tells an empty
    // variable from an unset one.
    previous = hadPrevious ? now : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return true;
}

PrivateMidiMap::~PrivateMidiMap()
{
    if (folder.empty())
        return;
    // The tree goes before the name is cleared, so a signal in between still finds what to remove.
    removeTree(folder);
    gPrivateFolder[0] = '\0';
    if (hadPrevious)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
