// Starts a private Xvfb server for a test and stops it again. started() is
// false when Xvfb is missing or does not come up; the test then skips.
#pragma once

#include <cstdlib>
#include <string>

#include "xvfb_display.h"

namespace guitest {

// Keeps DISPLAY as it was around a test (or a server) that changes it.
class DisplayVariable {
public:
    DisplayVariable()
    {
        const char* value = std::getenv("DISPLAY");
        had = value != nullptr;
        if (had)
            old = value;
    }
    ~DisplayVariable()
    {
        if (had)
            setenv("DISPLAY", old.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    bool had = false;
    std::string old;
};

// The server also becomes DISPLAY for the test's lifetime.
class XvfbServer {
public:
    explicit XvfbServer(int width = 800, int height = 600) : server(width, height)
    {
        if (!server.failed())
            setenv("DISPLAY", server.displayName().c_str(), 1);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return !server.failed(); }
    const std::string& displayName() const { return server.displayName(); }

private:
    // Restores DISPLAY after the server has stopped (members go in reverse).
    DisplayVariable display;
    XvfbDisplay server;
};

}  // namespace guitest
