// The editor of a CLAP instance: the effect's own editor, opened inside the
// host's X11 window (embedded) or inside a top-level window of ours
// (floating), and driven by a host timer about 30 times a second, and by the
// display connection's descriptor where the host watches descriptors.
#include <cstring>

#include "clap_floating_window.h"
#include "clap_plugin.h"

namespace {

// In milliseconds, so onTimer runs about 1000 / 33 = 30 times a second.
constexpr uint32_t kIdlePeriodMs = 33;

// A null api counts as no match, which also keeps null away from strcmp.
bool isX11(const char* api)
{
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

}  // namespace

// The floating argument is ignored because both kinds of window need X11 alike. Once guiCreate has
// passed this check, guiSetParent relies on it and uses effect and its editor without testing them
// again.
bool clapPlugin::guiApiSupported(const char* api, bool /*floating*/) const
{
    return effect != nullptr && effect->editor() != nullptr && isX11(api);
}

bool clapPlugin::guiCreate(const char* api, bool floating)
{
    if (guiCreated || !guiApiSupported(api, floating))
        return false;
    // A floating editor opens here, complete. An embedded one only gets its flags set, and opens
    // later in guiSetParent, when the host's window is known.
    if (floating) {
        int width = 0, height = 0;
        effect->editor()->size(width, height);
        floatingWindow = clapFloatingWindow::open(width, height);
        // The window has to exist before the editor can open inside it. If either step fails the
        // window is dropped and guiCreated stays false, so the host may try again.
        if (!floatingWindow || !effect->editor()->open(floatingWindow->window())) {
            floatingWindow.reset();
            return false;
        }
        editorStarted();
    }
    guiCreated = true;
    guiFloating = floating;
    return true;
}

void clapPlugin::guiDestroy()
{
    if (!guiCreated)
        return;
    // The order matters: the host stops watching the descriptor while the editor's display
    // connection still exists, then the editor closes, and only then does the floating window that
    // holds it go away.
    editorStopped();
    if (coreEditorView* editor = effect->editor())
        editor->close();
    floatingWindow.reset();
    guiCreated = false;
    guiFloating = false;
    guiParent = 0;
}

bool clapPlugin::guiSetScale(double scale)
{
    // Written as !(scale > 0.0) so that NaN is refused too; scale <= 0.0 would let it through.
    // Zero, which setHostScale takes as "forget the scale", is refused here as well.
    if (effect == nullptr || effect->editor() == nullptr || !(scale > 0.0) || scale > 16.0)
        return false;
    effect->editor()->setHostScale(scale);
    return true;
}

bool clapPlugin::guiSize(uint32_t* width, uint32_t* height) const
{
    if (effect == nullptr || effect->editor() == nullptr || width == nullptr || height == nullptr)
        return false;
    int w = 0, h = 0;
    effect->editor()->size(w, h);
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    // The outputs are written even when the answer is false, so a caller has to check the result
    // before using them.
    return w > 0 && h > 0;
}

// Only the size the editor has is taken.
bool clapPlugin::guiSetSize(uint32_t width, uint32_t height) const
{
    uint32_t w = 0, h = 0;
    return guiSize(&w, &h) && w == width && h == height;
}

bool clapPlugin::guiSetParent(const clap_window* window)
{
    // A window with a null api is accepted as X11, but one that names another api is refused.
    if (!guiCreated || guiFloating || window == nullptr || window->x11 == 0 ||
        (window->api != nullptr && !isX11(window->api)))
        return false;
    coreEditorView* editor = effect->editor();
    // The same parent given again leaves the open editor alone; a different one closes it and
    // opens it anew.
    if (editor->isOpen() && guiParent == window->x11)
        return true;
    editorStopped();
    editor->close();
    // Cleared before the attempt, so a failed open leaves no parent recorded. guiCreated stays
    // true, and the host can call again with another window.
    guiParent = 0;
    if (!editor->open(window->x11))
        return false;
    guiParent = window->x11;
    editorStarted();
    return true;
}

bool clapPlugin::guiSetTransient(const clap_window* window)
{
    if (!floatingWindow || window == nullptr || window->x11 == 0)
        return false;
    floatingWindow->setTransientFor(window->x11);
    return true;
}

void clapPlugin::guiSuggestTitle(const char* title)
{
    if (floatingWindow)
        floatingWindow->setTitle(title);
}

bool clapPlugin::guiShow()
{
    if (!guiCreated)
        return false;
    if (floatingWindow)
        floatingWindow->show();
    // An embedded editor has nothing to show or hide of its own, since the host's window holds it,
    // so the call still succeeds.
    return true;
}

bool clapPlugin::guiHide()
{
    if (!guiCreated)
        return false;
    if (floatingWindow)
        floatingWindow->hide();
    return true;
}

// A floating window takes the editor's new size itself; an embedded editor
// asks its host, whose window holds it.
bool clapPlugin::resizeEditor(int width, int height)
{
    // Only positive sizes go on, so the casts to uint32_t below keep their values.
    if (width <= 0 || height <= 0)
        return false;
    if (floatingWindow) {
        floatingWindow->resize(width, height);
        return true;
    }
    return hostGui != nullptr && hostGui->request_resize != nullptr &&
           hostGui->request_resize(host, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

// Call only after the editor has opened, since its descriptor is -1 until then. The timer and the
// descriptor are registered independently, and each is skipped if already held.
void clapPlugin::editorStarted()
{
    if (timer == CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->register_timer != nullptr) {
        // A local takes the id, so timer stays CLAP_INVALID_ID when the host refuses.
        clap_id id = CLAP_INVALID_ID;
        if (hostTimers->register_timer(host, kIdlePeriodMs, &id))
            timer = id;
    }
    const int fd = effect->editor()->connectionDescriptor();
    if (watchedFd < 0 && fd >= 0 && hostFds != nullptr && hostFds->register_fd != nullptr &&
        hostFds->register_fd(host, fd, CLAP_POSIX_FD_READ))
        watchedFd = fd;
}

// Can be called when nothing was registered, as guiSetParent does before the first open. Both
// members return to their unset values even where the host offers no way to unregister.
void clapPlugin::editorStopped()
{
    if (timer != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer(host, timer);
    timer = CLAP_INVALID_ID;
    if (watchedFd >= 0 && hostFds != nullptr && hostFds->unregister_fd != nullptr)
        hostFds->unregister_fd(host, watchedFd);
    watchedFd = -1;
}

void clapPlugin::onTimer(clap_id id)
{
    // Drops a tick that belongs to another timer or arrives after editorStopped.
    if (id != timer || effect == nullptr || effect->editor() == nullptr || !effect->editor()->isOpen())
        return;
    effect->editor()->idle();
    // Closing is noticed only here, not in onFd. The window is hidden rather than destroyed, and
    // false tells the host so; the editor and its timer stay until guiDestroy.
    if (floatingWindow && floatingWindow->closeRequested()) {
        floatingWindow->hide();
        if (hostGui != nullptr && hostGui->closed != nullptr)
            hostGui->closed(host, false);
    }
}

void clapPlugin::onFd(int fd, uint32_t /*flags*/)
{
    if (fd == watchedFd && effect != nullptr && effect->editor() != nullptr && effect->editor()->isOpen())
        effect->editor()->idle();
}
