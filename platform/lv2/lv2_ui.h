// lv2Ui: the effect's editor as an LV2 X11 UI. It holds no effect: the editor
// is made over this object, the editor's controller, which keeps the
// parameters' host values as the host's port events give them, turns the
// editor's gestures into port writes (bracketed by ui:touch where offered),
// and answers texts, knob names and the program name from the effect's facts
// (core_facts.h). So the editor shows the host's port values from the first
// port event on, whether or not the DSP side has run.
//
// The program name: LV2 hosts tell a UI no preset name, so the editor shows
// the factory program nearest to the port values (the fewest parameters
// apart), and marks values that no longer match it with "* " before its name:
// "Warp Factor" while the ports hold that preset, "* Warp Factor" once a knob
// has moved.
//
// MIDI learn needs the instance that receives the MIDI: with the host's
// instance and data access (hosts that run plug-in and UI in one process, as
// Ardour, jalv and Carla do) learn clicks go to the DSP side's learn
// extension (lv2_learn.h), and idle shows its armed parameter and the values
// MIDI controllers gave. Without them learn clicks do nothing.
//
// Sizes: a host's ui:scaleFactor option (with urid:map to read it) is handed
// to the editor before it opens; the editor's own size changes become
// ui:resize requests, and a host without ui:resize, or one that refuses,
// leaves the editor at its size.
//
// Everything here runs on the host's user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include "core_facts.h"
#include "lv2_learn.h"
#include "lv2_port_values.h"
#include "lv2_ports.h"

class lv2Ui final : public coreEditController {
public:
    // Null without a parent window or a write function, or when the editor
    // cannot be made or opened.
    static lv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features);
    ~lv2Ui() override;
    lv2Ui(const lv2Ui&) = delete;
    lv2Ui& operator=(const lv2Ui&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    int idle();

    // ---- the editor's controller
    float parameterValue(int index) override;
    void beginGesture(int index) override;
    void setGestureValue(int index, float value) override;
    void endGesture(int index) override;
    void parameterName(int index, char* text, size_t size) override;
    void valueText(int index, char* text, size_t size) override;
    void programName(char* text, size_t size) override;
    void knobName(int index, char* text) override;
    bool isKnobEnabled(int index) override;
    void meterValues(float& hi, float& mid, float& lo) override;
    void learnClick(int index) override;
    bool resizeEditor(int width, int height) override;
    // The LV2 edition has the Oversampling port, so its editor shows the cells.
    bool hasOversampling() override { return true; }
    uint32_t latencySamples() override;

private:
    lv2Ui() = default;
    bool start(void* parent, LV2UI_Widget* widget, const LV2_Feature* const* features);
    void takeValue(int parameter, float host);
    void touch(int parameter, bool grabbed);
    void showLearnState();
    void followMidiMoves();
    std::string nearestProgramName();
    bool sameStep(int parameter, float a, float b) const;
    static float scaleFactorOf(const LV2_Feature* const* features);

    std::unique_ptr<coreEffectFacts> facts;
    std::unique_ptr<coreEditorView> view;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touchFeature = nullptr;
    const LV2UI_Resize* resizeFeature = nullptr;
    // The DSP side, when the host gives instance and data access.
    void* dspHandle = nullptr;
    const lv2LearnInterface* learn = nullptr;
    int shownArmed = -1;
    uint32_t seenMidiMarks[kLv2ParameterCount] = {};

    lv2ParameterPort ports[kLv2ParameterCount] = {};
    float values[kLv2ParameterCount] = {};  // host values, as the ports hold them
    float meters[kLv2MeterCount] = {};      // hi, mid, lo
    bool programStale = true;
    std::string program;
};
