// The output stage's cost per block of 512 stereo frames: output level and
// clip alone, and with the DC filter between them, so that the filter's share
// of the whole render (render_bench) can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "zel.h"
#include "zelOutputClip.h"

namespace {

constexpr int kFrames = 512;

std::vector<float> busySignal(float scale)
{
    std::vector<float> x(kFrames);
    for (int i = 0; i < kFrames; ++i)
        x[i] = scale * (0.1f + 0.8f * std::sin(0.05f * static_cast<float>(i)));
    return x;
}

// Argument: 1 with the DC filter, 0 without.
void OutputStage(benchmark::State& state)
{
    const bool withDcFilter = state.range(0) == 1;
    const std::vector<float> left = busySignal(1.0f), right = busySignal(0.9f);
    std::vector<float> outLeft(kFrames), outRight(kFrames);
    TressmorDcFilter dc[2];
    const double r = TressmorDcFilter::coefficientFor(44100.0);
    float gain = 1.1f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gain);
        if (withDcFilter) {
            for (int i = 0; i < kFrames; ++i) {
                outLeft[i] = clipUnit(dc[0].step(left[i] * gain, r));
                outRight[i] = clipUnit(dc[1].step(right[i] * gain, r));
            }
        } else {
            for (int i = 0; i < kFrames; ++i) {
                outLeft[i] = clipUnit(left[i] * gain);
                outRight[i] = clipUnit(right[i] * gain);
            }
        }
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(OutputStage)->ArgName("dc_filter")->DenseRange(0, 1);

}  // namespace
