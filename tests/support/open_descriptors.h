// The number of file descriptors the test process holds open, for tests that
// check that making and destroying plug-ins or windows leaks none.
#pragma once

#include <dirent.h>

namespace testsupport {

// The entries of /proc/self/fd (the directory's own descriptor included, the
// same for every call); 0 where /proc is missing.
inline int openFileDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace testsupport
