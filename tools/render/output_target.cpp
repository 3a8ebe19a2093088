/*
 * Gathers the output in a temporary file and delivers it at commit. open settles the way: a
 * regular or not yet existing file gets a temporary in its own folder, which commitFile renames
 * over the target, while standard output, devices, pipes and sockets get one in the temporary
 * folder, which commitStream copies out. The temporary has no name where the system allows that; a
 * name that must outlast a call is also kept in gPendingTemporary, for pendingTemporaryFile to
 * hand out. The destructor closes the descriptor and deletes a named temporary that was not
 * committed.
 */
#include "output_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Named temporaries: ".tressmor-render.PID.XXXXXX", so that a later run can
// tell whose they are and whether that process still lives.
constexpr const char* kTemporaryPrefix = ".tressmor-render.";
constexpr int kMaxLinkDepth = 40;  // as the kernel's own limit on a chain of links

// One pending temporary file at a time is all the tool ever has.
char gPendingTemporary[PATH_MAX + 64] = {};

void setPending(const std::string& name)
{
    snprintf(gPendingTemporary, sizeof(gPendingTemporary), "%s", name.c_str());
}

std::string directoryOf(const std::string& path)
{
    // "out.wav" gives ".", "/out.wav" gives "/" and "mix/out.wav" gives "mix".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t currentUmask()
{
    // The mask can be read only by setting it, so it is zeroed for a moment and put straight back.
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

std::string reason(const std::string& what, int error)
{
    return "cannot write " + what + ": " + strerror(error);
}

// The file a chain of symbolic links ends at, whether or not it exists yet.
bool followLinks(const std::string& path, std::string& target, std::string& error)
{
    // rename would replace a link itself, not the file behind it, so the commit needs the end of
    // the chain. A path that lstat cannot find also ends the walk, as a file still to be made.
    target = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        std::vector<char> text(PATH_MAX + 1, 0);
        ssize_t length = readlink(target.c_str(), text.data(), PATH_MAX);
        if (length < 0) {
            error = reason(path, errno);
            return false;
        }
        std::string next(text.data(), static_cast<size_t>(length));
        // A relative link counts from the folder the link is in: /a/out.wav pointing to ../b/x.wav
        // becomes /a/../b/x.wav.
        target = next[0] == '/' ? next : directoryOf(target) + "/" + next;
    }
    error = reason(path, ELOOP);
    return false;
}

// A file with no name, beside `folder`'s other files; -1 where unsupported.
int unnamedFile(const std::string& folder, mode_t mode, int& error)
{
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    error = descriptor < 0 ? errno : 0;
    return descriptor;
}

bool tmpfileUnsupported(int error)
{
    // A file system may refuse O_TMPFILE, and a kernel that does not know it sees a folder opened
    // for writing, hence EISDIR. Other errors, such as a folder that denies writing, are reported
    // without trying a named file.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int namedFile(const std::string& folder, std::string& name)
{
    name = folder + "/" + kTemporaryPrefix + std::to_string(getpid()) + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    name = pattern.data();
    return descriptor;
}

// The process id in a temporary's name, or 0 when the name is not one of ours.
pid_t ownerOf(const char* name)
{
    // ".tressmor-render.4711.a1B2c3" gives 4711. The batch folder mark ".tressmor-render-output"
    // has no dot after "render", so it gives 0 and is left alone.
    size_t prefix = strlen(kTemporaryPrefix);
    if (strncmp(name, kTemporaryPrefix, prefix) != 0)
        return 0;
    char* end = nullptr;
    long pid = strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '.' || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

bool writeAll(int destination, const char* bytes, size_t count, int& error)
{
    // write may take fewer bytes than it was given, so the loop goes on from where it stopped. A
    // result of zero is turned into EIO, or the loop could spin without end.
    while (count > 0) {
        ssize_t written = write(destination, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

int connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as the field is refused too, because the zeroed struct must keep one byte as
    // the terminator.
    if (path.size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(address.sun_path, path.c_str(), path.size());
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor >= 0 && connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // close may change errno, and the caller reports the reason connect failed.
        int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

}  // namespace

bool OutputTarget::open(const std::string& out, std::string& error)
{
    // Messages use the path as it was given, while target may differ from it once links are
    // followed.
    named = out;
    if (out == "-") {
        kind = Kind::kStandardOutput;
        return openStream(error);
    }
    if (!followLinks(out, target, error))
        return false;
    struct stat status {};
    // Only ENOENT means a new file. Any other failure, such as a folder that cannot be searched,
    // ends here.
    if (stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            error = reason(out, errno);
            return false;
        }
        return openFile(error);
    }
    if (S_ISDIR(status.st_mode)) {
        error = out + " is a directory";
        return false;
    }
    // As cp does: a file the user may not write is not replaced, whatever the folder allows.
    if (access(target.c_str(), W_OK) != 0) {
        error = reason(out, errno);
        return false;
    }
    // A device, pipe or socket has to be written into; a rename would put a plain file in its
    // place.
    if (!S_ISREG(status.st_mode)) {
        kind = Kind::kStream;
        return openStream(error);
    }
    keepsMode = true;
    existing = {static_cast<unsigned>(status.st_mode & 07777), status.st_uid, status.st_gid};
    return openFile(error);
}

bool OutputTarget::openFile(std::string& error)
{
    // The temporary must share the target's folder, since neither linkat nor rename can cross file
    // systems.
    std::string folder = directoryOf(target);
    removeStaleTemporaries(folder);
    // A new file gets the mode an ordinary create would give: 0666 under a umask of 022 becomes
    // 0644.
    mode_t mode = keepsMode ? static_cast<mode_t>(existing.mode) : (0666 & ~currentUmask());
    int why = 0;
    // Made with 0600 so that no other user can open it early. The final mode is set by fchmod,
    // which the umask does not trim.
    temporary = unnamedFile(folder, 0600, why);
    if (temporary < 0 && tmpfileUnsupported(why)) {
        temporary = namedFile(folder, temporaryName);
        why = errno;
        if (temporary >= 0)
            setPending(temporaryName);
    }
    if (temporary < 0) {
        error = reason(named, why);
        return false;
    }
    // The new file looks like the one it replaces: its permission bits and, for root, its owner.
    fchmod(temporary, mode);
    if (keepsMode && geteuid() == 0 && fchown(temporary, existing.owner, existing.group) != 0)
        fchmod(temporary, mode & 0777);  // never a set-id bit on a file of another owner
    return true;
}

bool OutputTarget::openStream(std::string& error)
{
    const char* folder = getenv("TMPDIR");
    std::string place = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
    int why = 0;
    temporary = unnamedFile(place, 0600, why);
    // Here any failure leads to the named try, not just a lack of support.
    if (temporary < 0) {
        std::string name;
        temporary = namedFile(place, name);
        why = errno;
        // With the name gone at once, temporaryName stays empty and closing the descriptor is all
        // the cleanup needed.
        if (temporary >= 0)
            unlink(name.c_str());  // only the descriptor is needed
    }
    if (temporary < 0) {
        error = "cannot make a temporary file in " + place + ": " + strerror(why);
        return false;
    }
    return true;
}

OutputTarget::~OutputTarget()
{
    // For a file without a name, closing the last descriptor also frees its space.
    if (temporary >= 0)
        close(temporary);
    if (!committed && !temporaryName.empty())
        unlink(temporaryName.c_str());
    gPendingTemporary[0] = '\0';
}

bool OutputTarget::commit(std::string& error)
{
    bool done = kind == Kind::kFile ? commitFile(error) : commitStream(error);
    committed = done;
    return done;
}

bool OutputTarget::commitFile(std::string& error)
{
    // The data reaches the disk before the rename, or a crash could leave the target's name on a
    // file with missing contents.
    if (fdatasync(temporary) != 0) {
        error = reason(named, errno);
        return false;
    }
    if (temporaryName.empty()) {
        // A name for the unnamed file, for as long as the rename takes.
        std::string folder = directoryOf(target);
        std::string name = folder + "/" + kTemporaryPrefix + std::to_string(getpid()) + ".linked";
        std::string self = "/proc/self/fd/" + std::to_string(temporary);
        // linkat does not overwrite, so a leftover from an earlier process with the same id would
        // make it fail. For the same reason the file cannot be linked straight onto an existing
        // target.
        unlink(name.c_str());
        // The first way goes through the descriptor's entry in /proc; the second does without
        // /proc but normally needs a privilege.
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            linkat(temporary, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) != 0) {
            error = reason(named, errno);
            return false;
        }
        temporaryName = name;
        setPending(temporaryName);
    }
    // The swap is a single step: whoever opens the target gets the old file or the complete new
    // one.
    if (rename(temporaryName.c_str(), target.c_str()) != 0) {
        error = reason(named, errno);
        return false;
    }
    // The temporary name no longer exists after the rename, so both records of it are dropped and
    // nothing tries to delete it later.
    temporaryName.clear();
    gPendingTemporary[0] = '\0';
    return true;
}

bool OutputTarget::commitStream(std::string& error)
{
    if (kind == Kind::kStandardOutput) {
        // Text still buffered in stdio has to go out before the bytes written directly to the
        // descriptor.
        fflush(stdout);
        return copyInto(STDOUT_FILENO, error);
    }
    struct stat status {};
    // A socket file cannot be opened like a device or pipe; it has to be connected to.
    bool socketFile = stat(target.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    int destination = socketFile ? connectTo(target) : ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (destination < 0) {
        error = reason(named, errno);
        return false;
    }
    bool copied = copyInto(destination, error);
    // close can report a write error that came late. It counts only after a good copy, so an
    // earlier reason is not overwritten.
    if (close(destination) != 0 && copied) {
        error = reason(named, errno);
        return false;
    }
    return copied;
}

bool OutputTarget::copyInto(int destination, std::string& error)
{
    // A reader that goes away is an error to report, not a signal to die of.
    signal(SIGPIPE, SIG_IGN);
    // Writing leaves the offset at the end, so the copy has to go back to the first byte.
    if (lseek(temporary, 0, SEEK_SET) != 0) {
        error = reason(named, errno);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(temporary, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = reason(named, errno);
            return false;
        }
        if (got == 0)
            return true;
        int why = 0;
        if (!writeAll(destination, buffer.data(), static_cast<size_t>(got), why)) {
            error = reason(named == "-" ? "standard output" : named, why);
            return false;
        }
    }
}

const char* pendingTemporaryFile()
{
    return gPendingTemporary;
}

void removeStaleTemporaries(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory)) {
        pid_t owner = ownerOf(entry->d_name);
        // Signal 0 sends nothing and just tests the process. Success means it lives, and so does a
        // refusal for lack of permission; only ESRCH shows that it is gone. If the id now belongs
        // to another process, the file is kept.
        if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat status {};
        // Only the user's own regular files are deleted; a link, a folder or another user's file
        // with such a name stays.
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
            unlink(path.c_str());
    }
    closedir(directory);
}
