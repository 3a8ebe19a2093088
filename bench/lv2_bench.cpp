// The two editions side by side in one run: the real-time factor
// ("x_realtime": seconds of audio per second of CPU) of the same factory
// program through the VST 2.4 plug-in (tools/host) and through the LV2 bundle
// (lilv), at 44.1 kHz in blocks of 512; the difference is the wrappers' cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lv2_host.h"
#include "vsthost.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;
constexpr int kProgram = 20;  // "Superfuzz Bigmuff": all three bands at work

std::vector<float> busySignal(int frames, double hz)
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

void reportRealtime(benchmark::State& state)
{
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_EditionVst(benchmark::State& state)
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

void BM_EditionLv2(benchmark::State& state)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    Lv2Instance instance(world, kRate);
    if (!instance.valid()) {
        state.SkipWithError("the LV2 bundle does not load");
        return;
    }
    instance.applyPreset("urn:brackwater:tressmor#preset-" + std::to_string(kProgram));
    instance.activate();
    std::vector<float> left = busySignal(static_cast<int>(kRate), 110.0),
                       right = busySignal(static_cast<int>(kRate), 165.0);
    std::vector<float> outL(left.size()), outR(left.size());
    for (auto _ : state) {
        for (size_t at = 0; at + kBlock <= left.size(); at += kBlock)
            instance.run(left.data() + at, right.data() + at, outL.data() + at, outR.data() + at, kBlock);
        benchmark::DoNotOptimize(outL.data());
    }
    reportRealtime(state);
}

}  // namespace

BENCHMARK(BM_EditionVst)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditionLv2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditionVst)->Name("BM_EditionVst/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditionLv2)->Name("BM_EditionLv2/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
