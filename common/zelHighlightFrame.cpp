/*
 * Passes the begin and end of each control edit on to the editor given at construction, without
 * calling the base frame's versions; a null editor is skipped.
 */
#include "zelHighlightFrame.h"

#include "zelEditor.h"

zelHighlightFrame::zelHighlightFrame(const CRect& size, void* systemWindow, zelEditor* editor, double scale)
    : CHighlightFrame(size, systemWindow, editor, scale), zEditor(editor)
{
}

zelHighlightFrame::~zelHighlightFrame() = default;

void zelHighlightFrame::beginEdit(long index)
{
    if (zEditor != nullptr)
        zEditor->beginEdit(index);
}

void zelHighlightFrame::endEdit(long index)
{
    if (zEditor != nullptr)
        zEditor->endEdit(index);
}
