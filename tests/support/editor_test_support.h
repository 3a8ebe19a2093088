// Test helpers for the editor: an effect that answers the editor as the real
// one does (parameters stored as host values, knob names and enabled states
// from the engine tables, meters set by the test, MIDI learn armed by
// command-shift clicks) and records what it tells its host.
//
// The effect's state is atomic so that threaded tests can drive it from
// another thread the way MIDI does.
#pragma once

#include "audioeffectx.h"
#include "zelDistort.h"
#include "zelEditController.h"
#include "zelEditor.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace editortest {

struct HostEvent {
    enum Kind { kAutomate, kBeginEdit, kEndEdit };
    Kind kind;
    VstInt32 index;
    float value;
    bool operator==(const HostEvent&) const = default;
};

class FakeEditorEffect : public AudioEffectX, public zelVstEditController {
public:
    FakeEditorEffect()
        : AudioEffectX(&FakeEditorEffect::hostCallback, 1, kZelParameterCount),
          zelVstEditController(static_cast<AudioEffectX&>(*this))
    {
        for (auto& value : values)
            value.store(0.0f);
    }

    // The editor, made as the effect's constructor makes it.
    zelEditor* makeEditor()
    {
        auto* made = new zelEditor(this, this);
        return made;
    }
    zelEditor* zEditor() { return static_cast<zelEditor*>(getEditor()); }

    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override
    {
        if (index < 0 || index >= kZelParameterCount)
            return;
        values[index].store(value);
        if (zelEditor* e = zEditor())
            e->setParameter(index, value);
    }
    float getParameter(VstInt32 index) override
    {
        return index >= 0 && index < kZelParameterCount ? values[index].load() : 0.0f;
    }

    int engineTypeOfKnob(int index)
    {
        int first = index >= 17 ? 17 : index >= 13 ? 13 : 9;
        int typeParam = first + 3;
        return engineTypeFromValue(static_cast<float>(static_cast<int>(getParameter(typeParam) * 7.0f + 0.5f)));
    }
    int knobOf(int index) { return (index - 9) % 4; }

    void knobName(int index, char* text) override
    {
        copyKnobName(engineTypeOfKnob(index), knobOf(index), text);
        knobNameCalls.fetch_add(1);
    }
    bool isKnobEnabled(int index) override { return isEngineKnobUsed(engineTypeOfKnob(index), knobOf(index)); }
    void meterValues(float& hi, float& mid, float& lo) override
    {
        hi = meterHi.load();
        mid = meterMid.load();
        lo = meterLo.load();
    }
    // MIDI learn as the effect does it, without the controllers.
    void learnClick(int index) override
    {
        specialClicks.push_back(index);
        int armed = learnParam.load();
        if (armed < 0) {
            learnParam.store(index);
            highlight(index, true);
        } else if (armed == index) {
            learnParam.store(-1);
            highlight(index, false);
        } else {
            highlight(armed, false);
            learnParam.store(index);
            highlight(index, true);
        }
    }
    // A controller sent twice: the learn completes, from whatever thread calls this.
    void completeLearn()
    {
        int armed = learnParam.exchange(-1);
        if (armed >= 0)
            highlight(armed, false);
    }

    std::vector<HostEvent> hostEvents()
    {
        std::lock_guard<std::mutex> hold(logLock);
        return events;
    }
    void clearHostEvents()
    {
        std::lock_guard<std::mutex> hold(logLock);
        events.clear();
    }

    std::atomic<float> values[kZelParameterCount];
    std::atomic<float> meterHi{0.0f}, meterMid{0.0f}, meterLo{0.0f};
    std::atomic<int> learnParam{-1};
    std::atomic<int> knobNameCalls{0};
    std::vector<int> specialClicks;

private:
    void highlight(int index, bool on)
    {
        if (zelEditor* e = zEditor())
            e->highlightControl(index, on);
    }
    void record(HostEvent event)
    {
        std::lock_guard<std::mutex> hold(logLock);
        events.push_back(event);
    }
    static VstIntPtr hostCallback(AEffect* aeffect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
    {
        auto* self = aeffect != nullptr ? dynamic_cast<FakeEditorEffect*>(AudioEffect::fromAEffect(aeffect)) : nullptr;
        if (self == nullptr)
            return opcode == audioMasterVersion ? 2400 : 0;
        switch (opcode) {
        case audioMasterAutomate:
            self->record({HostEvent::kAutomate, index, opt});
            return 0;
        case audioMasterBeginEdit:
            self->record({HostEvent::kBeginEdit, index, 0.0f});
            return 1;
        case audioMasterEndEdit:
            self->record({HostEvent::kEndEdit, index, 0.0f});
            return 1;
        case audioMasterVersion:
            return 2400;
        default:
            return 0;
        }
    }

    std::mutex logLock;
    std::vector<HostEvent> events;
};

}  // namespace editortest
