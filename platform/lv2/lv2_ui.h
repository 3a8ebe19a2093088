// lv2Ui: the effect's editor as an LV2 X11 UI. It makes a copy of the effect
// through the effect's entry (processing no audio) and opens the copy's
// editor in the host's parent window, so the same editor code draws and
// handles the mouse. Editor gestures reach the host as port writes (the host
// value converted to the port's unit), bracketed by ui:touch where the host
// offers it; port events from the host move the copy's parameters and its meters.
//
// MIDI learn needs the instance that receives the MIDI: with the host's
// instance and data access (hosts that run plug-in and UI in one process, as
// Ardour, jalv and Carla do) the editor's learn clicks go to the DSP side's
// learn interface, and idle shows its armed parameter and the values MIDI
// controllers gave. Without them the UI works as before and learn clicks do
// nothing.
//
// Everything here runs on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include "lv2_effect_table.h"

class lv2Ui {
public:
    // Null without a parent window, or when the effect or its editor cannot be made.
    static lv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features);
    ~lv2Ui();
    lv2Ui(const lv2Ui&) = delete;
    lv2Ui& operator=(const lv2Ui&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    int idle();

private:
    explicit lv2Ui(const lv2EffectTable& table);
    bool open(void* parent, LV2UI_Widget* widget, const LV2_Feature* const* features);
    void automate(int parameter, float host);
    void touch(int parameter, bool grabbed);
    void showLearnState();
    static void forwardLearnClick(void* context, int parameter);
    static void ignoreLearnClick(void* context, int parameter);
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    const lv2EffectTable& table;
    AEffect* aeffect = nullptr;
    bool editorOpen = false;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touchFeature = nullptr;
    // The DSP side, when the host gives instance and data access.
    void* dspHandle = nullptr;
    const lv2LearnInterface* learn = nullptr;
    int shownArmed = -1;
    std::vector<float> dspValues;   // the DSP side's host values as last seen
    std::vector<float> meterLevels;
};
