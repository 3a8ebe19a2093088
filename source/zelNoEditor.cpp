// The editor hooks of binaries without a user interface: linked as an object
// file ahead of the effect library, they take the place of zelEditorFactory.cpp,
// so nothing that draws or opens windows is linked in.
#include "core_facts.h"
#include "zel.h"
#include "zelCore.h"

zelEditor* createTressmorEditor(Tressmor* /*effect*/)
{
    return nullptr;
}

void highlightTressmorEditor(zelEditor* /*editor*/, int /*index*/, bool /*on*/) {}

unsigned long tressmorEditorWindow(zelEditor* /*editor*/)
{
    return 0;
}

void setTressmorEditorScale(zelEditor* /*editor*/, double /*scale*/) {}

coreEditorView* createTressmorEditorView(Tressmor* /*effect*/)
{
    return nullptr;
}

coreEditorView* coreCreateEditorView(coreEditController& /*controller*/)
{
    return nullptr;
}
