// Starts a private Xvfb server for a test and stops it again. started() is
// false when Xvfb is missing or does not come up; the test then skips.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace guitest {

class XvfbServer {
public:
    XvfbServer()
    {
        const char* path = "/usr/bin/Xvfb";
        if (access(path, X_OK) != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execl(path, path, "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        display = readDisplayNumber(fds[0]);
        close(fds[0]);
        if (display.empty()) {
            stop();
            return;
        }
        const char* old = std::getenv("DISPLAY");
        if (old != nullptr) {
            hadDisplay = true;
            oldDisplay = old;
        }
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~XvfbServer()
    {
        if (!display.empty()) {
            if (hadDisplay)
                setenv("DISPLAY", oldDisplay.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        stop();
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return !display.empty(); }
    const std::string& displayName() const { return display; }

private:
    static std::string readDisplayNumber(int fd)
    {
        std::string number;
        for (int waited = 0; waited < 100; ++waited) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            ssize_t got = read(fd, &c, 1);
            if (got <= 0)
                return std::string();
            if (c == '\n')
                return number.empty() ? std::string() : ":" + number;
            number += c;
        }
        return std::string();
    }
    void stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }

    pid_t pid = -1;
    std::string display;
    bool hadDisplay = false;
    std::string oldDisplay;
};

} // namespace guitest
