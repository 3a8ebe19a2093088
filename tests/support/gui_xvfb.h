// Starts a private Xvfb server for a test and stops it again. started() is
// false when Xvfb is missing or does not come up; the test then skips.
#pragma once

#include <cstdlib>
#include <string>

#include "xvfb_display.h"

namespace guitest {

// The server also becomes DISPLAY for the test's lifetime.
class XvfbServer {
public:
    explicit XvfbServer(int width = 800, int height = 600) : server(width, height)
    {
        if (server.failed())
            return;
        const char* old = std::getenv("DISPLAY");
        if (old != nullptr) {
            hadDisplay = true;
            oldDisplay = old;
        }
        setenv("DISPLAY", server.displayName().c_str(), 1);
    }
    ~XvfbServer()
    {
        if (server.failed())
            return;
        if (hadDisplay)
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return !server.failed(); }
    const std::string& displayName() const { return server.displayName(); }

private:
    XvfbDisplay server;
    bool hadDisplay = false;
    std::string oldDisplay;
};

}  // namespace guitest
