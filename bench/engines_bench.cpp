// Per-sample cost of each distortion engine, called through the engine
// interface as the effect calls it (one virtual process per sample).
//
// Each engine runs over a buffer of 64 k samples of noise at -6 dBFS with its
// three knobs at 0.5 (RingMod at 440 Hz, Degrade at half rate and 8 bits),
// keeping its state from one pass to the next. "time_per_sample" is the cost
// of one sample (seconds with an SI prefix: 2n = 2 ns); "items_per_second" is
// samples per second.
#include "zelDistort.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kBufferLength = std::size_t{1} << 16;

std::vector<float> makeNoise(float amplitude, std::size_t length, std::uint32_t seed)
{
    std::vector<float> v(length);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

void BM_EngineProcess(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    std::unique_ptr<zelDistortEngine> engine(createEngine(type));
    for (int k = 0; k < kZelKnobsPerBand; ++k)
        engine->setKnob(k, 0.5f);
    // Calls go through a base pointer the compiler cannot see through.
    zelDistortEngine* volatile slot = engine.get();
    const std::vector<float> input = makeNoise(0.5f, kBufferLength, 12345u);
    std::vector<float> output(kBufferLength);

    for (auto _ : state) {
        zelDistortEngine* e = slot;
        for (std::size_t n = 0; n < kBufferLength; ++n)
            output[n] = e->process(input[n]);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBufferLength);
    state.SetLabel(kEngineNameStrs[type]);
    state.counters["time_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBufferLength,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EngineProcess)->DenseRange(0, kZelEngineCount - 1)->Unit(benchmark::kMicrosecond);

// An engine switch as the effect makes it: a pointer store and three knobs.
void BM_EngineSwitchKnobHandover(benchmark::State& state)
{
    std::unique_ptr<zelDistortEngine> engines[kZelEngineCount];
    for (int t = 0; t < kZelEngineCount; ++t)
        engines[t].reset(createEngine(t));
    zelDistortEngine* current = nullptr;
    int type = 0;
    for (auto _ : state) {
        type = (type + 3) & (kZelEngineCount - 1);
        current = engines[type].get();
        for (int k = 0; k < kZelKnobsPerBand; ++k)
            current->setKnob(k, 0.25f * static_cast<float>(k + 1));
        benchmark::DoNotOptimize(current);
    }
}

BENCHMARK(BM_EngineSwitchKnobHandover);

}  // namespace
