// The editor for builds with a user interface. Kept apart from the effect so a
// binary without one (the LV2 DSP binary) can link its own definitions and
// never pull in the drawing and windowing code.
#include "core_facts.h"
#include "zel.h"
#include "zelCore.h"

zelEditor* createTressmorEditor(Tressmor* effect)
{
    return new zelEditor(effect, effect);
}

void highlightTressmorEditor(zelEditor* editor, int index, bool on)
{
    editor->highlightControl(index, on);
}

void setTressmorEditorScale(zelEditor* editor, double scale)
{
    editor->setHostScale(scale);
}

unsigned long tressmorEditorWindow(zelEditor* editor)
{
    CFrame* frame = editor->getFrame();
    return frame != nullptr ? frame->getWindowId() : 0;
}

namespace {

// The effect's editor as the core's editions see it. The editor object itself
// belongs to the effect; this only opens, drives and closes its window.
class TressmorEditorView final : public coreEditorView {
public:
    explicit TressmorEditorView(zelEditor& editor) : editor(editor) {}

    bool open(unsigned long parent) override
    {
        if (parent == 0)
            return false;
        if (!editor.open(reinterpret_cast<void*>(parent)) || editor.getFrame() == nullptr) {
            editor.close();
            return false;
        }
        return true;
    }
    void close() override
    {
        if (editor.getFrame() != nullptr)
            editor.close();
    }
    bool isOpen() const override { return editor.getFrame() != nullptr; }
    void idle() override { editor.idle(); }
    void size(int& width, int& height) override
    {
        ERect* rect = nullptr;
        editor.getRect(&rect);
        width = rect != nullptr ? rect->right - rect->left : 0;
        height = rect != nullptr ? rect->bottom - rect->top : 0;
    }
    void setHostScale(double scale) override { editor.setHostScale(scale); }
    unsigned long window() const override { return tressmorEditorWindow(&editor); }
    int connectionDescriptor() const override
    {
        CFrame* frame = editor.getFrame();
        return frame != nullptr ? frame->getConnectionDescriptor() : -1;
    }
    void highlight(int index, bool on) override { editor.highlightControl(index, on); }

private:
    zelEditor& editor;
};

// An editor of its own over an edition's controller, with no effect behind
// it: values reach it through parameterChanged.
class TressmorOwnEditorView final : public coreEditorView {
public:
    explicit TressmorOwnEditorView(coreEditController& controller) : editor(nullptr, &controller), view(editor) {}
    ~TressmorOwnEditorView() override { view.close(); }

    bool open(unsigned long parent) override { return view.open(parent); }
    void close() override { view.close(); }
    bool isOpen() const override { return view.isOpen(); }
    void idle() override { view.idle(); }
    void size(int& width, int& height) override { view.size(width, height); }
    void setHostScale(double scale) override { view.setHostScale(scale); }
    unsigned long window() const override { return view.window(); }
    int connectionDescriptor() const override { return view.connectionDescriptor(); }
    void highlight(int index, bool on) override { view.highlight(index, on); }
    void parameterChanged(int index, float value) override { editor.setParameter(index, value); }

private:
    zelEditor editor;
    TressmorEditorView view;
};

}  // namespace

coreEditorView* coreCreateEditorView(coreEditController& controller)
{
    return new TressmorOwnEditorView(controller);
}

coreEditorView* createTressmorEditorView(Tressmor* effect)
{
    zelEditor* editor = effect != nullptr ? effect->getGuiEditor() : nullptr;
    return editor != nullptr ? new TressmorEditorView(*editor) : nullptr;
}
