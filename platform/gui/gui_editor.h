// The base of a plug-in editor built on this toolkit. It registers itself
// with its effect (which owns it from then on), keeps the host's window while
// open, the window rectangle it tells the host and the frame (null while the
// window is closed), and forwards the frame's edit brackets to the effect's
// beginEdit/endEdit, which tell the host.
//
// A derived editor makes its frame in open and deletes it in close; a frame
// still present when the editor dies is deleted then.
#pragma once

#include "aeffeditor.h"
#include "gui_types.h"

class AudioEffect;
class CFrame;

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;
    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    // Lets the frame handle its window's events and redraw what changed.
    void idle() override;
    bool setKnobMode(VstInt32 mode) override;
    long getKnobMode() const { return knobMode; }

    // Draws the frame: all of it without a rectangle, else that rectangle
    // (in the window's pixels, as the host has them).
    virtual void draw(ERect* rect);
    // The effect's parameter changed; a derived editor moves its control.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual void beginEdit(long index);
    virtual void endEdit(long index);

    CFrame* getFrame() const { return frame; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    ERect rect = {0, 0, 0, 0};
    CFrame* frame = nullptr;
    long knobMode = kCircularMode;

private:
    bool inIdle = false;
};
