// The editor for builds with a user interface. Kept apart from the effect so a
// binary without one (the LV2 DSP binary) can link its own definitions and
// never pull in the drawing and windowing code.
#include "zel.h"

zelEditor* createTressmorEditor(Tressmor* effect) { return new zelEditor(effect, effect); }

void highlightTressmorEditor(zelEditor* editor, int index, bool on) { editor->highlightControl(index, on); }

unsigned long tressmorEditorWindow(zelEditor* editor)
{
    CFrame* frame = editor->getFrame();
    return frame != nullptr ? frame->getWindowId() : 0;
}
