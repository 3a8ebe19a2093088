/*
 * Runs an editor with one knob against a real effect and a fake host, and checks registration,
 * edit notifications, knob mode and calls made while no frame exists. A press on the knob travels
 * from the frame through the editor and effect to the host callback, which records it in a global
 * list. Editors register with the effect when constructed, and the effect owns them from then on.
 */
#include "audioeffectx.h"
#include "gui_test_support.h"

#include <gtest/gtest.h>

namespace {

// Global because the host callback is a plain function and carries no test object; a test that
// reads it must clear it first.
std::vector<std::pair<VstInt32, VstInt32>> gHostCalls;

VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float)
{
    if (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
        gHostCalls.push_back({opcode, index});
    return 0;
}

class SilentEffect : public AudioEffectX {
public:
    SilentEffect() : AudioEffectX(recordingHost, 1, 4) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// Makes a frame with one knob on open and deletes it on close, as an editor does.
class KnobEditor : public AEffGUIEditor {
public:
    // ERect is ordered top, left, bottom, right, so this is 80 wide and 50 high, matching the
    // CRect in open.
    explicit KnobEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = ERect{0, 0, 50, 80}; }
    bool open(void* window) override
    {
        AEffGUIEditor::open(window);
        frame = new CFrame(CRect(0, 0, 80, 50), window, this);
        frame->addView(new CKnob(CRect(0, 0, 40, 40), nullptr, 2, nullptr, nullptr));
        return true;
    }
    void close() override
    {
        CFrame* open = frame;
        // The member is cleared before the deletion, so code reached while the frame is being
        // destroyed finds no frame instead of a half-destroyed one.
        frame = nullptr;
        delete open;
        AEffGUIEditor::close();
    }
};

TEST(EditorTest, RegistersWithItsEffectAndAnswersTheRectangle)
{
    SilentEffect effect;
    KnobEditor* editor = new KnobEditor(&effect);
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 80);
    EXPECT_EQ(rect->bottom, 50);
}

TEST(EditorTest, KnobGestureReachesTheHostAsBeginAndEndEdit)
{
    gHostCalls.clear();
    SilentEffect effect;
    KnobEditor* editor = new KnobEditor(&effect);
    ASSERT_TRUE(editor->open(nullptr));
    CPoint p(10, 10);
    editor->getFrame()->onMouseDown(p, kLButton);
    editor->getFrame()->onMouseUp(p, kLButton);
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    // The index is the knob's tag, 2, which serves as the parameter number.
    std::vector<std::pair<VstInt32, VstInt32>> expected = {{audioMasterBeginEdit, 2}, {audioMasterEndEdit, 2}};
    EXPECT_EQ(gHostCalls, expected);
}

TEST(EditorTest, KnobModeComesFromTheEditor)
{
    SilentEffect effect;
    KnobEditor* editor = new KnobEditor(&effect);
    editor->open(nullptr);
    EXPECT_EQ(editor->getFrame()->getKnobMode(), kCircularMode);
    // The frame already exists when the mode changes, yet it reports the new one: it follows the
    // editor rather than a copy taken at creation.
    EXPECT_TRUE(editor->setKnobMode(kLinearMode));
    EXPECT_EQ(editor->getFrame()->getKnobMode(), kLinearMode);
    // Left open: the editor's death deletes its frame (checked by the leak checker).
}

TEST(EditorTest, DrawWithoutAFrameDoesNothingAndIdleIsSafe)
{
    SilentEffect effect;
    KnobEditor* editor = new KnobEditor(&effect);
    // No frame exists before open, so both calls must cope with a null one.
    editor->draw(nullptr);
    editor->idle();
    editor->open(nullptr);
    ERect area = {0, 0, 10, 10};
    editor->draw(&area);
    editor->idle();
    editor->close();
}

}  // namespace
