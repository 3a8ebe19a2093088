// Where a render's file goes, chosen so that nothing OUT names is ever damaged.
// The file is always written to a temporary first; only a complete file
// reaches OUT, and then in the way that suits what OUT is:
//  - a regular file (or a new name): the temporary, made beside it and with its
//    permission bits, is renamed over it. Where the file system allows it the
//    temporary has no name at all (O_TMPFILE) until it is linked in place, so a
//    killed render leaves nothing; elsewhere its name carries the process id,
//    and a later run removes those of processes that have gone.
//  - a symbolic link: the same, for the file it points to; the link stays.
//  - a device, FIFO or socket: the bytes are written into it, never over it.
//  - "-": the bytes go to standard output.
#pragma once

#include <string>

class OutputTarget {
public:
    // Checks that OUT may be written (as cp would) and makes the temporary.
    bool open(const std::string& out, std::string& error);
    ~OutputTarget();
    OutputTarget() = default;
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // The temporary, open for reading and writing, for the file writer.
    int descriptor() const { return temporary; }
    // Puts the finished temporary in place; false, with the reason, on failure.
    bool commit(std::string& error);
    bool toStandardOutput() const { return kind == Kind::kStandardOutput; }

private:
    enum class Kind { kFile, kStream, kStandardOutput };
    bool openFile(std::string& error);
    bool openStream(std::string& error);
    bool commitFile(std::string& error);
    bool commitStream(std::string& error);
    bool copyInto(int destination, std::string& error);

    Kind kind = Kind::kFile;
    std::string named;          // OUT as given, for messages
    std::string target;         // the file the result replaces (a link's target)
    std::string temporaryName;  // empty while the temporary has no name
    int temporary = -1;
    bool keepsMode = false;
    struct {
        unsigned mode;
        unsigned owner, group;
    } existing{};
    bool committed = false;
};

// The name of a temporary output still open, for the interrupt handler to remove.
const char* pendingTemporaryFile();
// Removes temporaries left in `folder` by renders that were killed.
void removeStaleTemporaries(const std::string& folder);
