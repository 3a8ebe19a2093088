// The host's side of an editor on X11: a top-level window to open the editor
// in, clicks into the editor's child window, and the picture read back.
#pragma once

#include <string>

typedef struct _XDisplay Display;

class HostWindow {
public:
    // A connection to displayName and a mapped window of the given size.
    HostWindow(const std::string& displayName, int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool failed() const { return display == nullptr; }
    // What the host passes to effEditOpen.
    void* parentHandle() const;
    // A left click at (x, y) in the editor's window.
    bool click(int x, int y);
    // Writes the editor's window as it shows now to a PNG.
    bool savePicture(const std::string& path, std::string& error);

private:
    unsigned long editorWindow();

    Display* display = nullptr;
    unsigned long window = 0;
    int width, height;
};
