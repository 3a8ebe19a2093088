#pragma once

// The few file services the plug-in needs: the per-user settings folder, making a
// folder, reading the head of a file and replacing a whole file.
//
// Every function answers 0 on success or an errno value (ENOENT for an item that
// does not exist); none of them throws, logs or keeps state.

#include <cstddef>
#include <string>

// The per-user folder for application settings: $XDG_CONFIG_HOME when it is set to
// an absolute path, else $HOME/.config. Relative values are ignored, as the XDG
// rules ask, since they would make the location depend on the host's working
// folder. Nothing is created or checked on disk. ENOENT when there is no home.
int osUserConfigFolder(std::string& folder);

// The named folder inside the per-user folder above, made when it is missing
// (the per-user folder itself must exist). folder is set on success only.
int osMakeUserConfigSubfolder(const std::string& name, std::string& folder);

// The path of a per-user file of a vendor: <per-user folder>/<vendorFolder>/
// <fileName>. With makeFolder the vendor folder is made when missing (the
// per-user folder itself must exist); without, nothing on disk is touched.
// Names that would lead elsewhere (empty, ".", "..", or with a slash) answer
// EINVAL. path is set on success only; the file itself need not exist.
int osUserVendorFile(const std::string& vendorFolder, const std::string& fileName, bool makeFolder, std::string& path);

// What tells one version of a file from another: a file replaced or written
// since has another (its inode, size or modification time differ).
struct osFileVersion {
    unsigned long long inode = 0;
    long long size = -1;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const osFileVersion&) const = default;
};

// The version of the file at path; ENOENT when there is none (version is then
// the default one).
int osFileVersionOf(const std::string& path, osFileVersion& version);

// folder + "/" + name.
std::string osJoinPath(const std::string& folder, const std::string& name);

// Makes one folder (its parent must exist). An existing folder is success; an
// existing item that is not a folder answers ENOTDIR.
int osMakeFolder(const std::string& path);

// 0 when something exists at path, ENOENT when nothing does.
int osItemExists(const std::string& path);

// Makes an empty file unless one is there already; an existing file is untouched.
int osCreateFile(const std::string& path);

// Reads at most limit bytes from the start of the file into buffer and reports
// how many arrived in bytesRead (0 on error).
int osReadFile(const std::string& path, char* buffer, std::size_t limit, std::size_t& bytesRead);

// Replaces the whole file with size bytes of data. The bytes go to a fresh
// temporary file in the same folder, which is then renamed over path: readers and
// concurrent writers see either the old or the new content, never a mix, and a
// process that dies midway leaves the old file in place. The temporary file is
// removed again on any failure.
int osWriteFileAtomically(const std::string& path, const char* data, std::size_t size);
