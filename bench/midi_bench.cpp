// The cost of MIDI controller dispatch on the event thread, and of the map
// operations behind learning and saving.

#include <benchmark/benchmark.h>

#include "MIDIMapFile.h"
#include "kx_midiLearn.h"
#include "zelParameterManager.h"

namespace {

kx_midiMap typicalMap()
{
    kx_midiMap map;
    for (int parameter = 0; parameter < kZelParameterCount; ++parameter)
        map.insert(static_cast<int8_t>(parameter % 8), parameter);
    return map;
}

// One control change that sets the parameters bound to its controller (3 or 4).
void BM_MidiDispatchControlChange(benchmark::State& state)
{
    float sink = 0.0f;
    kx_midiLearn learn(kZelParameterCount, {[&](int, float v) { sink += v; }, nullptr, nullptr,
                                            [](kx_midiMap& m) {
                                                m = typicalMap();
                                                return 0;
                                            },
                                            nullptr});
    learn.loadBindings();
    int8_t value = 0;
    for (auto _ : state) {
        learn.midiController(3, value, 0);
        value = static_cast<int8_t>((value + 1) & 0x7F);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_MidiDispatchControlChange);

// Learning into a full-size map: the insert moves the entries behind it.
void BM_MidiMapBindOnceLargeMap(benchmark::State& state)
{
    kx_midiMap map;
    for (int i = 0; i < kx_midiMap::kCapacity - 1; ++i)
        map.insert(static_cast<int8_t>(i % 128), i / 128);
    for (auto _ : state) {
        map.bindOnce(0, 999);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_MidiMapBindOnceLargeMap);

void BM_MidiMapParseFullFile(benchmark::State& state)
{
    std::string text;
    while (text.size() + 7 <= kMIDIMapReadLimit)
        text += std::to_string(text.size() % 26) + " " + std::to_string(text.size() % 128) + "\n";
    for (auto _ : state) {
        kx_midiMap map;
        ParseMIDIMap(text.data(), text.size(), map);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_MidiMapParseFullFile);

}  // namespace
