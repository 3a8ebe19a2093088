#include "vst3_block.h"

#include <algorithm>
#include <cmath>

#include "vst3_parameter_ids.h"

namespace vst3 {

namespace {

constexpr uint8_t kControlChange = 0xB0;

// A normalized value as the 0..127 of a control change; NaN and values
// outside 0..1 are limited.
uint8_t controllerValue(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return 127;
    return static_cast<uint8_t>(std::lround(value * 127.0));
}

uint32_t offsetOf(int32 offset)
{
    return offset > 0 ? static_cast<uint32_t>(offset) : 0;
}

}  // namespace

void BlockTranslator::addChange(int32 offset, int index, double value)
{
    if (changes >= kMaxChanges)
        return;
    // The core limits the value; a NaN becomes its lower end there.
    ordered[changes] = Ordered{{offsetOf(offset), index, static_cast<float>(value)}, changes};
    ++changes;
}

void BlockTranslator::addController(int32 offset, int controller, double value)
{
    if (messages >= kMaxMidi)
        return;
    const coreMidiMessage message{offsetOf(offset),
                                  {kControlChange, static_cast<uint8_t>(controller), controllerValue(value)}};
    orderedMidi[messages] = OrderedMidi{message, messages};
    ++messages;
}

void BlockTranslator::gather(IParameterChanges* in, int effectParameters)
{
    changes = 0;
    messages = 0;
    const int32 queues = in != nullptr ? in->getParameterCount() : 0;
    for (int32 q = 0; q < queues; ++q) {
        IParamValueQueue* queue = in->getParameterData(q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        const ParamKind kind = paramKindOf(id, effectParameters);
        // The program selector is the controller's business: a host sets it
        // through setParamNormalized, on its user-interface thread.
        if (kind != ParamKind::Effect && kind != ParamKind::Controller)
            continue;
        const int32 points = queue->getPointCount();
        for (int32 p = 0; p < points; ++p) {
            int32 offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(p, offset, value) != kResultOk)
                continue;
            if (kind == ParamKind::Effect)
                addChange(offset, static_cast<int>(id), value);
            else
                addController(offset, static_cast<int>(id - kFirstControllerParamId), value);
        }
    }
    // In order of offset; equal offsets keep the host's order, so the later
    // point of a queue wins.
    std::sort(ordered, ordered + changes, [](const Ordered& a, const Ordered& b) {
        return a.change.offset != b.change.offset ? a.change.offset < b.change.offset : a.sequence < b.sequence;
    });
    for (uint32_t i = 0; i < changes; ++i)
        sorted[i] = ordered[i].change;
    // Controller messages arrive queue by queue; the core wants them by offset
    // too, and a learn by the order they came in.
    std::sort(orderedMidi, orderedMidi + messages, [](const OrderedMidi& a, const OrderedMidi& b) {
        return a.message.offset != b.message.offset ? a.message.offset < b.message.offset : a.sequence < b.sequence;
    });
    for (uint32_t i = 0; i < messages; ++i)
        midi[i] = orderedMidi[i].message;
}

void BlockTranslator::attach(coreProcessBlock& block)
{
    block.changes = sorted;
    block.changeCount = changes;
    block.midi = midi;
    block.midiCount = messages;
    block.moved = moved;
    block.movedCapacity = kMaxMoved;
    block.movedCount = 0;
}

void BlockTranslator::report(IParameterChanges* out, ParamID id, int32 offset, double value)
{
    if (out == nullptr)
        return;
    int32 index = 0;
    IParamValueQueue* queue = out->addParameterData(id, index);
    if (queue != nullptr)
        queue->addPoint(offset, value, index);
}

void BlockTranslator::reportMoved(IParameterChanges* out, const coreProcessBlock& block)
{
    for (uint32_t i = 0; i < block.movedCount && block.moved != nullptr; ++i)
        report(out, static_cast<ParamID>(block.moved[i].index), static_cast<int32>(block.moved[i].offset),
               block.moved[i].value);
}

}  // namespace vst3
