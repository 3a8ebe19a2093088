// tressmor-render --oversample: a 5 kHz sine at -6 dBFS and 44.1 kHz through
// "Superfuzz Bigmuff" and "Warp Factor" at 1x, 2x, 4x and 8x, the same path
// the tool takes (soxr up, the plug-in at the multiple rate, soxr down). Each
// run reports the time of the render and, as "alias_dB", the power of every
// component that is not a harmonic of 5 kHz relative to the harmonics.
//
// The measurement takes exactly one second of output after half a second of
// settling, so every component of a periodic output (the harmonics and their
// aliases, all at whole hertz) falls on a bin of its own: the harmonics' power
// comes from a DFT at 5, 10, 15 and 20 kHz, the rest is the signal's power
// less that and its mean.
//
//   build-test/bench/tressmor_bench --benchmark_filter=Oversampled
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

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

double aliasDb(const std::vector<float>& output)
{
    if (output.size() < kSettle + kMeasured)
        return NAN;
    double mean = 0.0;
    for (size_t n = 0; n < kMeasured; ++n)
        mean += output[kSettle + n];
    mean /= kMeasured;
    double total = 0.0;
    for (size_t n = 0; n < kMeasured; ++n)
        total += std::pow(output[kSettle + n] - mean, 2.0);
    double harmonics = 0.0;
    for (double hz = kTone; hz < kRate / 2.0; hz += kTone) {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < kMeasured; ++n)
            sum += static_cast<double>(output[kSettle + n]) *
                   std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(n) / kRate);
        harmonics += 2.0 * std::norm(sum) / kMeasured;  // both sides of the spectrum
    }
    return 10.0 * std::log10((total - harmonics) / harmonics);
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
    state.counters["alias_dB"] = aliasDb(output);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(input[0].size()) / kRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OversampledAliasing)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
