// The editor's frame: a highlight frame (controls by tag, the learn outline,
// linear knobs) that also hands the begin and end of every control edit to
// the editor, which tells the host.
#pragma once

#include "CHighlightFrame.h"

class zelEditor;

class zelHighlightFrame : public CHighlightFrame {
public:
    zelHighlightFrame(const CRect& size, void* systemWindow, zelEditor* editor, double scale = 1.0);
    ~zelHighlightFrame() override;

    void beginEdit(long index) override;
    void endEdit(long index) override;

protected:
    zelEditor* zEditor = nullptr;
};
