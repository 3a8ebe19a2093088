// tressmor-render --oversample: a 5 kHz sine at -6 dBFS and 44.1 kHz through
// "Superfuzz Bigmuff" and "Warp Factor" at 1x, 2x, 4x and 8x, the same path
// the tool takes (soxr up, the plug-in at the multiple rate, soxr down). Each
// run reports the time of the render and, as "alias_dB", the power of every
// component that is not a harmonic of 5 kHz relative to the harmonics.
//
// The measurement (alias_measure.h) takes exactly one second of output after
// half a second of settling.
//
//   build-test/bench/tressmor_bench --benchmark_filter=Oversampled
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "alias_measure.h"
#include "oversampler.h"
#include "plugin_rack.h"
#include "renderer.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr double kTone = 5000.0;
constexpr double kLevel = 0.5;  // -6 dBFS
constexpr size_t kSettle = 22050, kMeasured = 44100;
const char* const kPrograms[] = {"Superfuzz Bigmuff", "Warp Factor"};

class LeftChannelSink : public FrameSink {
public:
    bool write(const float* interleaved, long long frames) override
    {
        for (long long i = 0; i < frames; ++i)
            left.push_back(interleaved[2 * i]);
        return true;
    }
    std::vector<float> left;
};

std::vector<std::vector<float>> sine()
{
    std::vector<std::vector<float>> planar(2, std::vector<float>(kSettle + kMeasured + 4410));
    for (size_t i = 0; i < planar[0].size(); ++i)
        planar[0][i] = planar[1][i] =
            static_cast<float>(kLevel * std::sin(2.0 * M_PI * kTone * static_cast<double>(i) / kRate));
    return planar;
}

std::vector<float> renderOnce(const std::string& program, int factor, const std::vector<std::vector<float>>& input)
{
    std::string error;
    auto rack = PluginRack::open(TRESSMOR_PLUGIN_PATH, 2, kRate * factor, 512 * factor, error);
    if (!rack || !rack->selectProgram(program, error))
        return {};
    MemorySource memory(input);
    LeftChannelSink collected;
    RenderSetup setup;
    setup.blockSize = 512 * factor;
    setup.sampleRate = kRate * factor;
    RenderResult result;
    RenderStages stages;
    rack->start();
    if (!stages.open(memory, collected, 2, kRate, factor, error) ||
        !render(*rack, stages.source(), stages.sink(), setup, result, error) || !stages.finish(result, error))
        return {};
    return collected.left;
}

void BM_OversampledAliasing(benchmark::State& state)
{
    const std::string program = kPrograms[state.range(0)];
    const int factor = static_cast<int>(state.range(1));
    const auto input = sine();
    std::vector<float> output;
    for (auto _ : state) {
        output = renderOnce(program, factor, input);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetLabel(program + " " + std::to_string(factor) + "x");
    state.counters["alias_dB"] = testsupport::aliasDb(output, kSettle, kRate, kTone);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(input[0].size()) / kRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OversampledAliasing)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
