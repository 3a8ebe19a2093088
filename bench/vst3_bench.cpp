// The VST3 and VST 2.4 editions side by side in one run: the real-time factor
// ("x_realtime": seconds of audio per second of CPU) of the same factory
// program through the VST 2.4 plug-in (tools/host) and through the VST3
// bundle (the tests' small VST3 host), at 44.1 kHz in blocks of 512, with an
// empty list of parameter changes each block as VST3 hosts pass one; the
// difference is the adapters' cost. Each runs twice, interleaved, to show the
// noise between runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "edition_bench_support.h"
#include "vst3_host.h"
#include "vst3_parameter_ids.h"
#include "vsthost.h"

namespace {

using namespace editionbench;

void BM_Vst3EditionVst(benchmark::State& state)
{
    runVstEdition(state);
}

void BM_Vst3EditionVst3(benchmark::State& state)
{
    vst3host::Module module(TRESSMOR_VST3_BUNDLE);
    if (!module.ok()) {
        state.SkipWithError(module.error.c_str());
        return;
    }
    vst3host::Instance instance(module, kRate, kBlock);
    instance.controller->setParamNormalized(vst3::kProgramChangeParamId, kProgram / 63.0);
    std::vector<float> left = busySignal(static_cast<int>(kRate), 110.0),
                       right = busySignal(static_cast<int>(kRate), 165.0);
    std::vector<float> outL(left.size()), outR(left.size());
    for (auto _ : state) {
        for (size_t at = 0; at + kBlock <= left.size(); at += kBlock) {
            float* in[2] = {left.data() + at, right.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            instance.process(in, out, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
    }
    reportRealtime(state);
}

}  // namespace

BENCHMARK(BM_Vst3EditionVst)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Vst3EditionVst3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Vst3EditionVst)->Name("BM_Vst3EditionVst/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Vst3EditionVst3)->Name("BM_Vst3EditionVst3/again")->Unit(benchmark::kMillisecond)->MinTime(2.0);
