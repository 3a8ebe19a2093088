// lv2Plugin: one LV2 instance of the effect, a thin translation of LV2 onto
// the effect's core (core_effect.h). Ports follow lv2_ports.h.
//
//   instantiate   makes the effect, tells it the rate and the longest block
//   activate      the next run starts afresh: its port values are where the
//                 effect starts, not a change to glide to (the core's reset
//                 after they are set), as a VST 2.4 host's stop and start
//   run           every control port whose value changed since it last gave
//                 one becomes a parameter change; the audio is processed in
//                 stretches between the MIDI events of midi_in, each event
//                 handed over at its frame; the meters and the latency are
//                 written last
//
// A parameter that a MIDI controller moved keeps that value until the host
// moves its port; the learn extension (lv2_learn.h) tells a UI in the same
// process of such moves.
//
// run is the audio thread: it allocates nothing, takes no lock and makes no
// system call; everything it needs is made in instantiate.
#pragma once

#include <atomic>
#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "core_effect.h"
#include "lv2_port_values.h"
#include "lv2_ports.h"

class lv2Plugin {
public:
    // Null when the rate is unusable or the effect cannot be made.
    static lv2Plugin* create(double sampleRate, const LV2_Feature* const* features);
    ~lv2Plugin();
    lv2Plugin(const lv2Plugin&) = delete;
    lv2Plugin& operator=(const lv2Plugin&) = delete;

    void connectPort(uint32_t port, void* data);
    void activate() { startAfresh = true; }
    void deactivate() {}
    void run(uint32_t frames);

    // The learn extension's calls (the UI's thread).
    void learnClick(int parameter);
    int armedParameter() const;
    float parameterValue(int parameter) const;
    uint32_t midiMove(int parameter, float* value) const;

private:
    lv2Plugin() = default;
    bool start(double sampleRate, const LV2_Feature* const* features);
    void applyChangedPorts();
    void processAudio(uint32_t from, uint32_t to);
    void processEvents(const LV2_Atom_Sequence& sequence, uint32_t frames, uint32_t& done);
    void sendMidi(const uint8_t* bytes, uint32_t size);
    void publishOutputs();

    // Room for the parameters one controller message may move.
    static constexpr uint32_t kMovedCapacity = 32;

    coreEffect* core = nullptr;
    LV2_URID atomSequence = 0;
    LV2_URID midiEvent = 0;

    float* audio[4] = {};  // in_l, in_r, out_l, out_r
    const float* controls[kLv2ParameterCount] = {};
    lv2ParameterPort parameterPorts[kLv2ParameterCount] = {};
    // The value each control port last gave the effect; NaN for none yet.
    float applied[kLv2ParameterCount] = {};
    const LV2_Atom_Sequence* midiPort = nullptr;
    float* meters[kLv2MeterCount] = {};
    float* latencyPort = nullptr;
    bool startAfresh = true;
    coreParameterChange moved[kMovedCapacity] = {};

    // Written by the audio thread, read by a UI's: each parameter's last value
    // from MIDI and the mark of that move (0: the port has spoken since).
    std::atomic<float> midiValues[kLv2ParameterCount] = {};
    std::atomic<uint32_t> midiMarks[kLv2ParameterCount] = {};
    uint32_t lastMark = 0;
};
