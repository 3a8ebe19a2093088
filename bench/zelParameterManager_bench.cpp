// Cost of one parameter change as the effect makes it (store the host value,
// derive the natural value, read the DSP value) and of one host display text.
#include "zelParameterManager.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParameterChange(benchmark::State& state)
{
    zelParameterManager manager;
    const auto index = static_cast<kx_paramIndex>(state.range(0));
    float host = 0.0f;
    for (auto _ : state) {
        host += 0.001f;
        if (host > 1.0f) {
            host = 0.0f;
        }
        manager.setVSTvalue(index, host);
        benchmark::DoNotOptimize(manager.getDSPValue(index));
    }
}
BENCHMARK(BM_ParameterChange)
    ->Arg(kParamFilterFrequency)
    ->Arg(kParamHiGain)
    ->Arg(kParamHiKnob1)
    ->Arg(kParamHiEngineType);

void BM_ParameterDisplay(benchmark::State& state)
{
    zelParameterManager manager;
    const auto index = static_cast<kx_paramIndex>(state.range(0));
    char text[9];
    for (auto _ : state) {
        manager.getValueString(index, text, 8);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ParameterDisplay)->Arg(kParamFilterFrequency)->Arg(kParamHiGain)->Arg(kParamHiEngineType);

}  // namespace
