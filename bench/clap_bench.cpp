// The CLAP edition's real-time factor ("x_realtime": seconds of audio per
// second of CPU) through our test host, for the same factory program, signal,
// rate and block size as BM_EditionVst in lv2_bench.cpp, so one run of
// `--benchmark_filter=BM_Edition` compares the editions; and the same with
// three parameter events in every block, which the adapter splits the block at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "edition_bench_support.h"
#include "clap_host.h"

namespace {

using namespace editionbench;

void runClap(benchmark::State& state, bool automated)
{
    claptest::ClapModule module;
    claptest::ClapInstance instance(module);
    if (!module.ok() || !instance.ok() || !instance.activate(kRate, kBlock)) {
        state.SkipWithError("the CLAP plug-in does not load");
        return;
    }
    instance.loadPreset(kProgram);
    std::vector<float> left = busySignal(static_cast<int>(kRate), 110.0),
                       right = busySignal(static_cast<int>(kRate), 165.0);
    std::vector<float> outL(left.size()), outR(left.size());
    claptest::InputEvents events;
    if (automated) {
        events.param(100, 21, 0.8);  // Filter Frequency
        events.param(200, 9, 0.4);   // Hi Knob 1
        events.param(300, 25, 0.3);  // Compressor
    }
    for (auto _ : state) {
        for (size_t at = 0; at + kBlock <= left.size(); at += kBlock)
            instance.process(left.data() + at, right.data() + at, outL.data() + at, outR.data() + at, kBlock, &events);
        benchmark::DoNotOptimize(outL.data());
    }
    reportRealtime(state);
}

void BM_EditionClap(benchmark::State& state)
{
    runClap(state, false);
}
void BM_EditionClapAutomated(benchmark::State& state)
{
    runClap(state, true);
}

}  // namespace

BENCHMARK(BM_EditionClap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EditionClapAutomated)->Unit(benchmark::kMillisecond)->MinTime(2.0);
