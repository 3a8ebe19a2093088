/*
 * Links a plug-in effect and its host to the frame. Host calls for idling and drawing go down to
 * the frame when there is one, and edit brackets from the frame go up to the effect. The base open
 * and close only keep or clear the host's window pointer.
 */
#include "gui_editor.h"

#include "audioeffectx.h"
#include "gui_frame.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect)
{
    if (effect != nullptr)
        effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor()
{
    CFrame* open = frame;
    // The member is cleared before the delete, so a call that comes back to the editor while the
    // frame is being destroyed finds no frame.
    frame = nullptr;
    delete open;
}

bool AEffGUIEditor::getRect(ERect** answer)
{
    if (answer == nullptr)
        return false;
    *answer = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr)
{
    systemWindow = ptr;
    return true;
}

void AEffGUIEditor::close()
{
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    // A host may call idle again from inside a callback made while idling.
    if (inIdle || frame == nullptr)
        return;
    inIdle = true;
    frame->idle();
    inIdle = false;
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode)
{
    knobMode = mode;
    return true;
}

void AEffGUIEditor::draw(ERect* area)
{
    if (frame == nullptr)
        return;
    if (area == nullptr) {
        frame->draw();
        return;
    }
    // The host's rectangle is in the window's pixels.
    frame->redrawRect(frame->toLayout(CRect(area->left, area->top, area->right, area->bottom)));
}

void AEffGUIEditor::beginEdit(long index)
{
    // The cast gives null for a missing effect or one that is not an AudioEffectX, and the bracket
    // is then dropped silently.
    if (AudioEffectX* effectX = dynamic_cast<AudioEffectX*>(effect))
        effectX->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index)
{
    if (AudioEffectX* effectX = dynamic_cast<AudioEffectX*>(effect))
        effectX->endEdit(static_cast<VstInt32>(index));
}
