// lv2Plugin: one LV2 instance of an AudioEffectX effect. It makes the effect
// through the effect's own entry and drives it as a VST host does: sample
// rate and block size at instantiate, resume and suspend for activate and
// deactivate, setParameter for every control port that changed since the last
// run (converted by the effect's table; the values of the first run after
// activate are settled at once, not glided to), processEvents for each MIDI message
// at its frame (the block is split there) and processReplacing for the audio.
//
// run is the audio thread: it allocates nothing, takes no lock and makes no
// system call; everything it needs is made in instantiate.
#pragma once

#include <cstdint>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "lv2_effect_table.h"

class lv2Plugin {
public:
    // Null when the rate is unusable or the effect cannot be made.
    static lv2Plugin* create(double sampleRate, const LV2_Feature* const* features);
    ~lv2Plugin();
    lv2Plugin(const lv2Plugin&) = delete;
    lv2Plugin& operator=(const lv2Plugin&) = delete;

    void connectPort(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);

    AEffect* effect() const { return aeffect; }

private:
    explicit lv2Plugin(const lv2EffectTable& table);
    bool start(double sampleRate, const LV2_Feature* const* features);
    void applyChangedPorts();
    void runAudio(uint32_t from, uint32_t to);
    void sendMidi(const uint8_t* data, uint32_t size);
    void publishMeters();
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt);

    const lv2EffectTable& table;
    AEffect* aeffect = nullptr;
    float sampleRate = 44100.0f;
    LV2_URID atomSequence = 0;
    LV2_URID midiEvent = 0;

    std::vector<float*> audioPorts;          // inputs then outputs
    std::vector<const float*> controlPorts;  // one per parameter
    std::vector<float> appliedPorts;         // the value each control port last gave the effect
    std::vector<float*> meterPorts;
    std::vector<float> meterLevels;
    std::vector<float*> inputs, outputs;     // processReplacing's channel lists, moved per run
    const LV2_Atom_Sequence* midiPort = nullptr;
    bool settleOnNextRun = false;
    VstMidiEvent midi{};
    VstEvents events{};
};
