// The top-level window a floating editor lives in: the editor opens inside
// it as it opens inside a host's window when embedded. It has a connection
// to the display of its own, and reports the window manager's close button.
#pragma once

#include <memory>

class clapFloatingWindow {
public:
    // Null when the display cannot be reached.
    static std::unique_ptr<clapFloatingWindow> open(int width, int height);
    ~clapFloatingWindow();
    clapFloatingWindow(const clapFloatingWindow&) = delete;
    clapFloatingWindow& operator=(const clapFloatingWindow&) = delete;

    unsigned long window() const { return handle; }
    void setTitle(const char* title);
    // Keeps the window above the host's window parent.
    void setTransientFor(unsigned long parent);
    void resize(int width, int height);
    void show();
    void hide();
    // Handles the window's own events; true when the user closed it.
    bool closeRequested();

private:
    clapFloatingWindow() = default;
    struct _XDisplay* display = nullptr;
    unsigned long handle = 0;
    unsigned long deleteAtom = 0;
};
