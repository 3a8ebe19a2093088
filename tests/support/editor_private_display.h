// For a host-level editor test that needs an X display for one case rather
// than for its whole suite: a private Xvfb of its own, a connection to it and
// a host window for the editor. Xlib inside: include after GoogleTest.
#pragma once

#include "editor_x11_client.h"
#include "gui_xvfb.h"

#include <optional>

namespace editortest {

class PrivateEditorDisplay {
public:
    PrivateEditorDisplay(int width, int height)
    {
        // Without its own server running the client would reach whatever
        // display the test was started on.
        if (!server.started())
            return;
        client.emplace();
        if (client->available())
            host = client->makeHostWindow(width, height);
    }

    // Why the editor cannot be shown here, or null when it can.
    const char* unavailable() const
    {
        if (!server.started())
            return "Xvfb could not be started";
        if (!client->available())
            return "no connection to the Xvfb display";
        return nullptr;
    }

    X11Client& x11() { return *client; }
    Window hostWindow() const { return host; }

private:
    guitest::XvfbServer server;
    std::optional<X11Client> client;
    Window host = 0;
};

}  // namespace editortest
