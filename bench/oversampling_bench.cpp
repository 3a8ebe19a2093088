// tressmor-render --oversample: a 5 kHz sine at -6 dBFS and 44.1 kHz through
// "Superfuzz Bigmuff" and "Warp Factor" at 1x, 2x, 4x and 8x, the same path
// the tool takes (soxr up, the plug-in at the multiple rate, soxr down). Each
// run reports the time of the render and, as "alias_dB", the power of every
// component that is not a harmonic of 5 kHz relative to the harmonics.
//
// The measurement (alias_measure.h) takes exactly one second of output after
// half a second of settling.
//
// The plug-in's own Oversampling choice (the band engines, the resonant
// low-pass and the compressor at the multiple rate, the crossovers and the
// output stage at 44.1 kHz), driven through the core as the LV2, CLAP and
// VST3 editions drive it: "alias_dB" of the same sine and programs measured
// the same way ("InPluginAliasing"); the real-time factor ("x_realtime") at
// 1x, 2x, 4x and 8x of "Multi Init" (every band Thru: their sum goes up
// through one cascade per channel), of every band on Distort at AMT 0
// (linear) and of the heaviest setting in Multi and Series; and the
// resampling stages alone as the Multi path runs them (one or three routes up
// and their sum down per channel, stereo), whose time over a setting's time
// at the same factor is their share.
//
//   build-test/bench/tressmor_bench --benchmark_filter='Oversampled|InPlugin|Resampling'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "alias_measure.h"
#include "kxsp_oversampler.h"
#include "oversampler.h"
#include "plugin_rack.h"
#include "renderer.h"
#include "zelCore.h"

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
        planar[0][i] = planar[1][i] = static_cast<float>(kLevel *
                                                         std::sin(2.0 * M_PI * kTone * static_cast<double>(i) / kRate));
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

// Arguments: the program, the factor. render(program, factor) gives the left
// output of the sine; the case reports its aliases.
template <class Render>
void measureAliasing(benchmark::State& state, const Render& render)
{
    const std::string program = kPrograms[state.range(0)];
    const int factor = static_cast<int>(state.range(1));
    std::vector<float> output;
    for (auto _ : state) {
        output = render(program, factor);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetLabel(program + " " + std::to_string(factor) + "x");
    state.counters["alias_dB"] = testsupport::aliasDb(output, kSettle, kRate, kTone);
}

void BM_OversampledAliasing(benchmark::State& state)
{
    const auto input = sine();
    measureAliasing(state, [&](const std::string& program, int factor) { return renderOnce(program, factor, input); });
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(input[0].size()) / kRate,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OversampledAliasing)->ArgsProduct({{0, 1}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- in the plug-in

enum InPluginSetting { kMultiInit, kLinearEngines, kHeaviestMulti, kHeaviestSeries };
const char* const kSettingNames[] = {"Multi Init", "Distort AMT 0", "heaviest Multi", "heaviest Series"};

// The heaviest setting of the render benchmark: Warp on every band with its
// knob up, the resonance and the compressor up.
void applySetting(TressmorCore& core, int setting)
{
    constexpr int kTypes[] = {12, 16, 20}, kKnobs[] = {9, 13, 17};
    if (setting == kLinearEngines)
        for (int b = 0; b < 3; ++b) {
            core.setParameterValue(kTypes[b], 0.428571f);  // Distort
            core.setParameterValue(kKnobs[b], 0.0f);
        }
    if (setting == kHeaviestMulti || setting == kHeaviestSeries) {
        core.setParameterValue(8, setting == kHeaviestSeries ? 1.0f : 0.0f);
        for (int b = 0; b < 3; ++b) {
            core.setParameterValue(kTypes[b], 5.0f / 7.0f);
            core.setParameterValue(kKnobs[b], 0.8f);
        }
        core.setParameterValue(21, 0.6f);
        core.setParameterValue(22, 1.0f);
        core.setParameterValue(25, 1.0f);
    }
}

// One second of the render benchmark's kind of loud, busy signal.
std::vector<float> busySignal()
{
    std::vector<float> x(static_cast<size_t>(kRate));
    uint32_t noise = 1u;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double n = static_cast<double>(noise) / 4294967296.0 - 0.5;
        x[i] = static_cast<float>(0.8 * (0.5 * std::sin(2.0 * M_PI * 55.0 * t) +
                                         0.3 * std::sin(2.0 * M_PI * (200.0 + 4000.0 * t) * t) + 0.4 * n));
    }
    return x;
}

constexpr uint32_t kBlock = 512;

// The Oversampling choice's host value for a factor.
float choiceOf(int factor)
{
    return factor == 1 ? 0.0f : (factor == 2 ? 1.0f / 3.0f : (factor == 4 ? 2.0f / 3.0f : 1.0f));
}

// One block of the same input on both channels through the core.
void processStereo(TressmorCore& core, const float* in, float* left, float* right, uint32_t frames)
{
    const float* ins[2] = {in, in};
    float* outs[2] = {left, right};
    coreProcessBlock block;
    block.inputs = ins;
    block.inputCount = 2;
    block.outputs = outs;
    block.outputCount = 2;
    block.frames = frames;
    core.process(block);
}

// Arguments: the setting, the factor.
void BM_InPluginOversampling(benchmark::State& state)
{
    TressmorCore core(nullptr);
    core.setSampleRate(kRate);
    core.setMaxBlockSize(kBlock);
    applySetting(core, static_cast<int>(state.range(0)));
    const int factor = static_cast<int>(state.range(1));
    core.setParameterValue(TressmorCore::kOversamplingParameter, choiceOf(factor));
    core.reset();
    const std::vector<float> signal = busySignal();
    std::vector<float> left(kBlock), right(kBlock);
    size_t position = 0;
    for (auto _ : state) {
        if (position + kBlock > signal.size())
            position = 0;
        processStereo(core, signal.data() + position, left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left[0]);
        position += kBlock;
    }
    state.SetLabel(std::string(kSettingNames[state.range(0)]) + " " + std::to_string(factor) + "x, latency " +
                   std::to_string(core.latencySamples()));
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InPluginOversampling)
    ->ArgsProduct({{kMultiInit, kLinearEngines, kHeaviestMulti, kHeaviestSeries}, {1, 2, 4, 8}});

int programNamed(TressmorCore& core, const std::string& name)
{
    char text[64];
    for (int p = 0; p < core.programCount(); ++p)
        if (core.programName(p, text, sizeof text) && name == text)
            return p;
    return 0;
}

// The left output of the sine through a program at a factor, in blocks of 512.
std::vector<float> renderInPlugin(const std::string& program, int factor, const std::vector<float>& tone)
{
    TressmorCore core(nullptr);
    core.setSampleRate(kRate);
    core.setMaxBlockSize(kBlock);
    core.selectProgram(programNamed(core, program));
    core.setParameterValue(TressmorCore::kOversamplingParameter, choiceOf(factor));
    core.reset();
    std::vector<float> left(tone.size()), right(tone.size());
    for (size_t start = 0; start < tone.size(); start += kBlock) {
        const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(kBlock, tone.size() - start));
        processStereo(core, tone.data() + start, left.data() + start, right.data() + start, frames);
    }
    return left;
}

void BM_InPluginAliasing(benchmark::State& state)
{
    const std::vector<float> tone = sine()[0];
    measureAliasing(state,
                    [&](const std::string& program, int factor) { return renderInPlugin(program, factor, tone); });
}
BENCHMARK(BM_InPluginAliasing)->ArgsProduct({{0, 1}, {1, 2, 4, 8}})->Unit(benchmark::kMillisecond);

// Arguments: the factor, the routes up per channel. The resampling the Multi
// path does for one block of 512 stereo frames, in runs of 32: one route up
// when every band is Thru (their sum), three when every band distorts, and
// one sum down.
void BM_ResamplingStages(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const int routes = static_cast<int>(state.range(1));
    kxsp_upsampler up[2][3];
    kxsp_downsampler down[2];
    for (auto& channel : up)
        for (kxsp_upsampler& u : channel)
            u.setFactor(factor);
    for (kxsp_downsampler& d : down)
        d.setFactor(factor);
    const std::vector<float> signal = busySignal();
    std::vector<float> high(kxspOversamplingMaxRun * kxspOversamplingMaxFactor), sum(high.size()), out(kBlock);
    size_t position = 0;
    for (auto _ : state) {
        if (position + kBlock > signal.size())
            position = 0;
        for (int c = 0; c < 2; ++c)
            for (uint32_t run = 0; run < kBlock; run += kxspOversamplingMaxRun) {
                const int n = kxspOversamplingMaxRun;
                for (int r = 0; r < routes; ++r) {
                    up[c][r].process(signal.data() + position + run, n, high.data());
                    for (int i = 0; i < n * factor; ++i)
                        sum[i] = r == 0 ? high[i] : sum[i] + high[i];
                }
                down[c].process(sum.data(), n, out.data() + run);
            }
        benchmark::DoNotOptimize(out[0]);
        position += kBlock;
    }
    state.SetLabel(std::to_string(factor) + "x, " + std::to_string(routes) + (routes == 1 ? " route" : " routes"));
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResamplingStages)->ArgsProduct({{2, 4, 8}, {1, 3}});

}  // namespace
