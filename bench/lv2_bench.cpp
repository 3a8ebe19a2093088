// The two editions side by side in one run: the real-time factor
// ("x_realtime": seconds of audio per second of CPU) of the same factory
// program through the VST 2.4 plug-in (tools/host) and through the LV2 bundle
// (lilv), at 44.1 kHz in blocks of 512; the difference is the wrappers' cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "edition_bench_support.h"
#include "lv2_host.h"
#include "vsthost.h"

namespace {

using namespace editionbench;

void BM_EditionVst(benchmark::State& state)
{
    runVstEdition(state);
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
// The second pair repeats the first in the same order, so a drift of the machine during the run
// shows as a gap between equal benchmarks.
BENCHMARK(BM_EditionVst)->Name("BM_EditionVst/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditionLv2)->Name("BM_EditionLv2/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
