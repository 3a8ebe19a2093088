// What the editions' benchmarks share, so that one run of
// `--benchmark_filter=Edition` compares like with like: one factory program,
// one signal, rate and block size, the real-time factor as a counter
// ("x_realtime": seconds of audio per second of CPU), and the VST 2.4
// edition's run that every other edition is measured beside.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vsthost.h"

namespace editionbench {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;
constexpr int kProgram = 20;  // "Superfuzz Bigmuff": all three bands at work

// A sine with noise: one second of it, for each channel its own frequency.
inline std::vector<float> busySignal(int frames, double hz)
{
    std::vector<float> x(frames);
    uint32_t noise = 1u;
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * i / kRate) +
                                  0.3 * (static_cast<double>(noise) / 4294967296.0 - 0.5));
    }
    return x;
}

inline void reportRealtime(benchmark::State& state)
{
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

// The VST 2.4 edition through tools/host, the reference of every comparison.
inline void runVstEdition(benchmark::State& state)
{
    std::string error;
    auto plugin = VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    plugin->start(kRate, kBlock);
    plugin->setProgram(kProgram);
    std::vector<float> left = busySignal(static_cast<int>(kRate), 110.0),
                       right = busySignal(static_cast<int>(kRate), 165.0);
    std::vector<float> outL(left.size()), outR(left.size());
    for (auto _ : state) {
        for (size_t at = 0; at + kBlock <= left.size(); at += kBlock) {
            float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            plugin->processReplacing(in, out, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    reportRealtime(state);
}

}  // namespace editionbench
