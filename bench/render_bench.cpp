// The whole plug-in as a host runs it, loaded through its VST entry: the
// real-time factor ("x_realtime": seconds of audio per second of CPU) of
// every factory program, of each engine on all bands, and of the heaviest
// setting over block sizes and rates, the cost of silence after a loud signal against a loud signal, and
// of parameters automated every block against parameters left alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vsthost.h"
#include "zelParameterManager.h"

namespace {

// The plug-in's parameter indices that these benchmarks turn.
enum Param : VstInt32 {
    kHiXover = 0,
    kLoXover = 1,
    kMidGain = 3,
    kMode = 8,
    kHiKnob1 = 9,
    kHiType = 12,
    kMidKnob1 = 13,
    kMidType = 16,
    kLoKnob1 = 17,
    kLoType = 20,
    kFilterFreq = 21,
    kFilterResonance = 22,
    kCompressor = 25,
};
constexpr int kFactoryPrograms = 64;
constexpr float kWarp = 5.0f / 7.0f;
constexpr float kMulti = 0.0f;
constexpr float kSeries = 1.0f;

// One second of a loud, busy signal: tones, a sweep and noise near full scale.
std::vector<std::vector<float>> loudSignal(float rate)
{
    size_t frames = static_cast<size_t>(rate);
    std::vector<std::vector<float>> signal(2, std::vector<float>(frames));
    uint32_t noise = 1u;
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        double n = static_cast<double>(noise) / 4294967296.0 - 0.5;
        double x = 0.5 * std::sin(2.0 * M_PI * 55.0 * t) + 0.3 * std::sin(2.0 * M_PI * (200.0 + 4000.0 * t) * t) +
                   0.4 * n;
        signal[0][i] = static_cast<float>(x * 0.8);
        signal[1][i] = static_cast<float>(x * 0.7 - 0.1 * n);
    }
    return signal;
}

class Rig {
public:
    Rig(float rate, int block)
        : rate(rate), block(block), signal(loudSignal(rate)), silence(2, std::vector<float>(block, 0.0f)),
          output(2, std::vector<float>(block))
    {
        HostBehaviour behaviour;
        behaviour.keepCallLog = false;
        std::string error;
        plugin = VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error, behaviour);
        if (plugin)
            plugin->start(rate, block);
    }
    bool ready() const { return plugin != nullptr; }
    VstPlugin& effect() { return *plugin; }
    void apply()
    {
        plugin->suspend();
        plugin->resume();
    }

    void loud()
    {
        if (position + block > signal[0].size())
            position = 0;
        float* ins[2] = {signal[0].data() + position, signal[1].data() + position};
        process(ins);
        position += block;
    }
    void quiet()
    {
        float* ins[2] = {silence[0].data(), silence[1].data()};
        process(ins);
    }
    // Counts the audio so the counter reads as a real-time factor.
    void report(benchmark::State& state)
    {
        double seconds = static_cast<double>(state.iterations()) * block / rate;
        state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    }

private:
    void process(float** ins)
    {
        float* outs[2] = {output[0].data(), output[1].data()};
        plugin->processReplacing(ins, outs, block);
        benchmark::DoNotOptimize(output[0][0]);
    }

    float rate;
    int block;
    std::vector<std::vector<float>> signal, silence, output;
    size_t position = 0;
    std::unique_ptr<VstPlugin> plugin;
};

// All three bands on Warp with their knobs up, resonance and compressor up.
void heaviest(VstPlugin& p, float mode)
{
    p.setParameter(kMode, mode);
    for (VstInt32 type : {kHiType, kMidType, kLoType})
        p.setParameter(type, kWarp);
    for (VstInt32 knob : {kHiKnob1, kMidKnob1, kLoKnob1})
        p.setParameter(knob, 0.8f);
    p.setParameter(kFilterFreq, 0.6f);
    p.setParameter(kFilterResonance, 1.0f);
    p.setParameter(kCompressor, 1.0f);
}

void FactoryProgram(benchmark::State& state)
{
    Rig rig(44100.0f, 512);
    if (!rig.ready()) {
        state.SkipWithError("plug-in did not load");
        return;
    }
    rig.effect().setProgram(static_cast<VstInt32>(state.range(0)));
    rig.apply();
    state.SetLabel(rig.effect().programName());
    for (auto _ : state)
        rig.loud();
    rig.report(state);
}
BENCHMARK(FactoryProgram)->DenseRange(0, kFactoryPrograms - 1);

// Argument: the engine type (0 Thru .. 7 RingMod) on all three bands, knobs
// up, Multi: which engine costs most.
void Engine(benchmark::State& state)
{
    Rig rig(44100.0f, 512);
    if (!rig.ready()) {
        state.SkipWithError("plug-in did not load");
        return;
    }
    float type = static_cast<float>(state.range(0)) / 7.0f;
    for (VstInt32 band : {kHiType, kMidType, kLoType})
        rig.effect().setParameter(band, type);
    for (VstInt32 knob : {kHiKnob1, kMidKnob1, kLoKnob1})
        for (VstInt32 k = 0; k < kZelKnobsPerBand; ++k)
            rig.effect().setParameter(knob + k, 0.8f);
    rig.apply();
    state.SetLabel(rig.effect().parameterDisplay(kHiType));
    for (auto _ : state)
        rig.loud();
    rig.report(state);
}
BENCHMARK(Engine)->DenseRange(0, kZelEngineCount - 1);

// Arguments: mode (0 Multi, 1 Series), block size, sample rate.
void Heaviest(benchmark::State& state)
{
    Rig rig(static_cast<float>(state.range(2)), static_cast<int>(state.range(1)));
    if (!rig.ready()) {
        state.SkipWithError("plug-in did not load");
        return;
    }
    heaviest(rig.effect(), state.range(0) == 1 ? kSeries : kMulti);
    rig.apply();
    for (auto _ : state)
        rig.loud();
    rig.report(state);
}
BENCHMARK(Heaviest)->ArgNames({"series", "block", "rate"})->ArgsProduct({{0, 1}, {32, 64, 512, 4096}, {44100, 96000}});

// Arguments: 0 a loud signal, 1 silence after it; 0 Multi Init, 1 the heaviest setting (Series).
void SilenceAfterLoud(benchmark::State& state)
{
    Rig rig(44100.0f, 512);
    if (!rig.ready()) {
        state.SkipWithError("plug-in did not load");
        return;
    }
    if (state.range(1) == 1)
        heaviest(rig.effect(), kSeries);
    rig.apply();
    bool silent = state.range(0) == 1;
    for (int i = 0; i < 200; ++i)  // over two seconds: any tail has decayed into denormals
        rig.loud();
    if (silent)
        for (int i = 0; i < 200; ++i)
            rig.quiet();
    for (auto _ : state) {
        if (silent)
            rig.quiet();
        else
            rig.loud();
    }
    rig.report(state);
}
BENCHMARK(SilenceAfterLoud)->ArgNames({"silent", "heavy"})->ArgsProduct({{0, 1}, {0, 1}});

// Argument: 0 nothing changes, 1 five parameters automated every block.
void Automation(benchmark::State& state)
{
    Rig rig(44100.0f, 512);
    if (!rig.ready()) {
        state.SkipWithError("plug-in did not load");
        return;
    }
    heaviest(rig.effect(), kMulti);
    rig.apply();
    bool automated = state.range(0) == 1;
    float phase = 0.0f;
    for (auto _ : state) {
        if (automated) {
            phase += 0.01f;
            if (phase > 1.0f)
                phase -= 1.0f;
            float wave = 0.5f + 0.5f * std::sin(6.2831853f * phase);
            rig.effect().setParameter(kHiXover, wave);
            rig.effect().setParameter(kLoXover, 1.0f - wave);
            rig.effect().setParameter(kMidGain, 0.3f + 0.4f * wave);
            rig.effect().setParameter(kFilterFreq, 0.4f + 0.5f * wave);
            rig.effect().setParameter(kHiKnob1, wave);
        }
        rig.loud();
    }
    rig.report(state);
}
BENCHMARK(Automation)->ArgName("automated")->DenseRange(0, 1);

}  // namespace
