// One process call's translation between VST3 and the effect core: the input
// parameter queues become the core's timed changes (the effect's parameters)
// and MIDI control changes (the hidden controller parameters), in order of
// sample offset; what the core reports moved goes back into the host's output
// queues. All storage is fixed and made with the object: nothing here
// allocates, locks or calls the system, since it runs on the audio thread.
#pragma once

#include <cstdint>

#include "core_effect.h"
#include "vst3_icomponent.h"

namespace vst3 {

class BlockTranslator {
public:
    // Points beyond these are dropped: far more than any host sends in a block.
    static constexpr uint32_t kMaxChanges = 4096;
    static constexpr uint32_t kMaxMidi = 1024;
    static constexpr uint32_t kMaxMoved = 512;

    // Reads every queue of changes (null: none); ids that name neither one of
    // the effect's parameters nor a controller are left out.
    void gather(IParameterChanges* changes, int effectParameters);

    // Points block's changes, MIDI and moved list at this object's storage.
    void attach(coreProcessBlock& block);

    // Writes one point into the host's output queues (null: nothing).
    static void report(IParameterChanges* out, ParamID id, int32 offset, double value);
    // Writes what the core moved during block.
    static void reportMoved(IParameterChanges* out, const coreProcessBlock& block);

    uint32_t changeCount() const { return changes; }
    uint32_t midiCount() const { return messages; }

private:
    // Entries with the order they arrived in, which decides between equal offsets.
    struct Ordered {
        coreParameterChange change;
        uint32_t sequence;
    };
    struct OrderedMidi {
        coreMidiMessage message;
        uint32_t sequence;
    };
    void addChange(int32 offset, int index, double value);
    void addController(int32 offset, int controller, double value);

    Ordered ordered[kMaxChanges];
    coreParameterChange sorted[kMaxChanges];
    OrderedMidi orderedMidi[kMaxMidi];
    coreMidiMessage midi[kMaxMidi];
    coreParameterChange moved[kMaxMoved];
    uint32_t changes = 0;
    uint32_t messages = 0;
};

}  // namespace vst3
