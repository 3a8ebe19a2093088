// The effect's editor as a VST3 view: opened in the host's X11 window on
// attached, driven by the host's run loop (a timer about 30 times a second,
// and the editor's X connection watched for events), closed on removed. Its
// size follows the editor (100, 150 or 200 %); a size chosen in the editor
// goes to the host's frame through resizeView. The view holds a reference on
// its plug-in, so the effect outlives the window.
#pragma once

#include <atomic>

#include "core_effect.h"
#include "vst3_iview.h"

namespace vst3 {

class Plugin;
class RunLoopClient;

class EditorView final : public IPlugView, public IPlugViewContentScaleSupport {
public:
    EditorView(Plugin& plugin, coreEditorView& editor);

    tresult queryInterface(const TUID iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult isPlatformTypeSupported(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float distance) override;
    tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool state) override;
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override;
    tresult checkSizeConstraint(ViewRect* rect) override;

    tresult setContentScaleFactor(float factor) override;

    // The editor asks for a new size; true when the host's frame took it.
    bool requestResize(int width, int height);

    static constexpr uint64 kIdleMilliseconds = 30;

private:
    ~EditorView();
    static void onIdle(void* self);
    void stopIdle();

    std::atomic<uint32> references{1};
    Plugin& plugin;
    coreEditorView& editor;
    IPlugFrame* frame = nullptr;
    RunLoopClient* idle = nullptr;
};

}  // namespace vst3
