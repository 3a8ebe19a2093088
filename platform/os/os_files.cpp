#include "os_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewItemMode = 0777;  // narrowed by the user's umask
constexpr mode_t kNewFileMode = 0666;
constexpr int kTemporaryNameAttempts = 100;
// Room for the dot and the suffix within the 255 bytes a Linux file name may have.
constexpr std::size_t kTemporaryNameStemLength = 200;

bool isAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Runs a system call again while a signal interrupts it.
template <typename Call>
auto retryOnInterrupt(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

int closeFile(int fd)
{
    // Linux releases the descriptor even when close reports EINTR; retrying could
    // close a descriptor that another thread has been given meanwhile.
    if (close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = retryOnInterrupt([&] { return write(fd, data, size); });
        if (written < 0)
            return errno;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A name in the target's folder that no other writer uses: the process id keeps
// processes apart, the counter the threads and instances of one process. A file
// left behind by a dead process that had the same id is stepped over.
std::string temporaryNameFor(const std::string& path, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%u.tmp", static_cast<long>(getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed), attempt);
    return folder + "." + name.substr(0, kTemporaryNameStemLength) + suffix;
}

int openFreshTemporary(const std::string& path, std::string& temporary, int& fd)
{
    for (unsigned attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        temporary = temporaryNameFor(path, attempt);
        fd = retryOnInterrupt(
            [&] { return open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode); });
        if (fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

}  // namespace

int osUserConfigFolder(std::string& folder)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolutePath(configHome)) {
        folder = configHome;
        return 0;
    }
    const char* home = std::getenv("HOME");
    if (!isAbsolutePath(home))
        return ENOENT;
    folder = osJoinPath(home, ".config");
    return 0;
}

int osMakeUserConfigSubfolder(const std::string& name, std::string& folder)
{
    std::string configFolder;
    if (const int error = osUserConfigFolder(configFolder))
        return error;
    const std::string made = osJoinPath(configFolder, name);
    if (const int error = osMakeFolder(made))
        return error;
    folder = made;
    return 0;
}

namespace {

bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

int osUserVendorFile(const std::string& vendorFolder, const std::string& fileName, bool makeFolder, std::string& path)
{
    if (!isPlainName(vendorFolder) || !isPlainName(fileName))
        return EINVAL;
    std::string folder;
    if (makeFolder) {
        if (const int error = osMakeUserConfigSubfolder(vendorFolder, folder))
            return error;
    } else {
        std::string configFolder;
        if (const int error = osUserConfigFolder(configFolder))
            return error;
        folder = osJoinPath(configFolder, vendorFolder);
    }
    path = osJoinPath(folder, fileName);
    return 0;
}

int osFileVersionOf(const std::string& path, osFileVersion& version)
{
    version = osFileVersion{};
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return errno;
    version.inode = status.st_ino;
    version.size = status.st_size;
    version.seconds = status.st_mtim.tv_sec;
    version.nanoseconds = status.st_mtim.tv_nsec;
    return 0;
}

std::string osJoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

int osMakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), kNewItemMode) == 0)
        return 0;
    const int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return error;
}

int osItemExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? 0 : errno;
}

int osCreateFile(const std::string& path)
{
    const int fd = retryOnInterrupt([&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode); });
    if (fd < 0)
        return errno;
    return closeFile(fd);
}

int osReadFile(const std::string& path, char* buffer, std::size_t limit, std::size_t& bytesRead)
{
    bytesRead = 0;
    const int fd = retryOnInterrupt([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    int error = 0;
    while (bytesRead < limit) {
        const ssize_t got = retryOnInterrupt([&] { return read(fd, buffer + bytesRead, limit - bytesRead); });
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        bytesRead += static_cast<std::size_t>(got);
    }
    const int closeError = closeFile(fd);
    if (error == 0)
        error = closeError;
    if (error != 0)
        bytesRead = 0;
    return error;
}

// No fsync: the rename already keeps readers, concurrent writers and a crashing
// process from ever seeing a torn file, and the caller may be a host's audio
// thread, where waiting for the disk would be heard. Only a power loss right after
// a save can lose that one save.
int osWriteFileAtomically(const std::string& path, const char* data, std::size_t size)
{
    std::string temporary;
    int fd = -1;
    int error = openFreshTemporary(path, temporary, fd);
    if (error != 0)
        return error;
    error = writeAll(fd, data, size);
    const int closeError = closeFile(fd);
    if (error == 0)
        error = closeError;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}
