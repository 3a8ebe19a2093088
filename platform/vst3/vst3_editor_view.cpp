/*
 * Carries a host's window calls to the editor and the editor's wishes back. A host hands over its
 * frame with setFrame, then calls attached with an X11 window; that opens the editor and registers
 * onIdle, with this view as its argument, on a run loop. From then on onIdle drives the editor,
 * and a size chosen there leaves through requestResize. Both removed and the destructor detach the
 * idle client before they close the editor, so the callback's target outlasts its registration.
 * The creator owns the first reference, and the last release deletes the view.
 */
#include "vst3_editor_view.h"

#include <cstring>

#include "vst3_plugin.h"
#include "vst3_run_loop_client.h"

namespace vst3 {

namespace {

bool isX11Embedding(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0;
}

}  // namespace

EditorView::EditorView(Plugin& plugin, coreEditorView& editor) : plugin(plugin), editor(editor)
{
    plugin.addRef();
}

EditorView::~EditorView()
{
    stopIdle();
    editor.close();
    plugin.viewClosed(this);
    // Comes last because it may drop the final reference to the plug-in, which viewClosed above
    // still needs.
    plugin.release();
}

tresult EditorView::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // Both bases derive from FUnknown, so a plain cast to it would be ambiguous; the IPlugView
    // side answers for it, which gives one stable identity pointer.
    if (FUnknown::iid.matches(iid) || IPlugView::iid.matches(iid))
        *object = static_cast<IPlugView*>(this);
    else if (IPlugViewContentScaleSupport::iid.matches(iid))
        *object = static_cast<IPlugViewContentScaleSupport*>(this);
    else
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 EditorView::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32 EditorView::release()
{
    // Kept in a local because the count is gone after the delete: a count of 1 gives left 0,
    // deletes, and returns 0.
    const uint32 left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult EditorView::isPlatformTypeSupported(FIDString type)
{
    return isX11Embedding(type) ? kResultTrue : kResultFalse;
}

tresult EditorView::attached(void* parent, FIDString type)
{
    if (parent == nullptr || !isX11Embedding(type) || editor.isOpen())
        return kResultFalse;
    // The window id is the pointer's value itself, not something it points to.
    if (!editor.open(reinterpret_cast<unsigned long>(parent)))
        return kResultFalse;
    // The frame's run loop, or else the component handler's: hosts offer it
    // on one or the other.
    Linux::IRunLoop* loop = queryAs<Linux::IRunLoop>(frame);
    if (loop == nullptr)
        loop = plugin.handlerRunLoop();
    // Without a run loop the view still counts as attached, but idle stays null and onIdle is not
    // registered.
    if (loop != nullptr) {
        idle = RunLoopClient::attach(loop, kIdleMilliseconds, editor.connectionDescriptor(), &EditorView::onIdle, this);
        plugin.adoptRunLoop(loop);
        loop->release();
    }
    return kResultOk;
}

tresult EditorView::removed()
{
    stopIdle();
    editor.close();
    return kResultOk;
}

tresult EditorView::onWheel(float)
{
    return kResultFalse;
}

tresult EditorView::onKeyDown(char16, int16, int16)
{
    return kResultFalse;
}

tresult EditorView::onKeyUp(char16, int16, int16)
{
    return kResultFalse;
}

tresult EditorView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    int width = 0, height = 0;
    editor.size(width, height);
    *size = ViewRect{0, 0, width, height};
    return kResultOk;
}

// The editor has three fixed sizes and chooses among them itself.
tresult EditorView::onSize(ViewRect* newSize)
{
    return newSize != nullptr ? kResultOk : kInvalidArgument;
}

tresult EditorView::onFocus(TBool)
{
    return kResultOk;
}

tresult EditorView::setFrame(IPlugFrame* newFrame)
{
    // Not a counted reference: the host keeps its frame until it sets another.
    frame = newFrame;
    return kResultOk;
}

tresult EditorView::canResize()
{
    return kResultFalse;
}

tresult EditorView::checkSizeConstraint(ViewRect* rect)
{
    if (rect == nullptr)
        return kInvalidArgument;
    return getSize(rect);
}

tresult EditorView::setContentScaleFactor(float factor)
{
    editor.setHostScale(factor);
    return kResultOk;
}

bool EditorView::requestResize(int width, int height)
{
    if (frame == nullptr)
        return false;
    ViewRect rect{0, 0, width, height};
    return frame->resizeView(this, &rect) == kResultOk;
}

void EditorView::onIdle(void* self)
{
    static_cast<EditorView*>(self)->editor.idle();
}

void EditorView::stopIdle()
{
    if (idle != nullptr)
        idle->detach();
    // Makes a second call do nothing, as when the destructor follows removed.
    idle = nullptr;
}

}  // namespace vst3
