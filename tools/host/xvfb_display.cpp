/*
 * Starts Xvfb in a child process and learns its display number through a pipe; if no number
 * arrives the child is stopped at once, so a non-empty name means that the server reported a
 * display.
 */
#include "xvfb_display.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kXvfbPath = "/usr/bin/Xvfb";

// Xvfb writes the display number it took, then a newline, to the descriptor.
std::string readDisplayNumber(int fd)
{
    std::string number;
    // Each round waits up to 100 ms or takes one character, so a silent server is given up on
    // after about ten seconds.
    for (int waited = 0; waited < 100; ++waited) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) <= 0)
            return std::string();
        if (c == '\n')
            return number.empty() ? std::string() : ":" + number;
        number += c;
    }
    return std::string();
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height)
{
    if (access(kXvfbPath, X_OK) != 0)
        return;
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execl(kXvfbPath, kXvfbPath, "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's write end must go, or read would not see end of file when the child dies early.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    name = readDisplayNumber(fds[0]);
    close(fds[0]);
    if (name.empty())
        stop();
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

void XvfbDisplay::stop()
{
    // kill with -1 would signal every process it can reach; this also makes a second call do
    // nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}
