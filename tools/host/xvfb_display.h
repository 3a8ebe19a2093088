// A private Xvfb server for the lifetime of the object: started on a free
// display number (Xvfb picks it and reports it), stopped again on destruction.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbDisplay {
public:
    // width x height at 24 bits; failed() when Xvfb is missing or does not start.
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool failed() const { return name.empty(); }
    // ":<number>", for XOpenDisplay and DISPLAY.
    const std::string& displayName() const { return name; }

private:
    void stop();

    pid_t pid = -1;
    std::string name;
};
