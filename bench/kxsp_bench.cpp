// Per-sample cost of the DSP building blocks, and the proof that silence after
// a loud signal costs no more than a normal signal (no denormal slowdown).
//
// Every benchmark runs one block over a buffer of half a million samples
// (about 12 s at 44.1 kHz), keeping its state from one pass to the next:
//   Normal          noise at -6 dBFS all the way;
//   SilentAfterLoud 1024 samples of full-scale noise, then exact silence, long
//                   enough for any unprotected state (a biquad's delays, the
//                   compressor's 50 ms release) to decay into the denormal range.
// The figures are nanoseconds per sample (per stereo frame for processStereo);
// "items_per_second" is samples per second.
#include "kxsp_dynamics.h"
#include "kxsp_filters.h"
#include "kxsp_filters_crossover.h"
#include "kxsp_smoothers.h"
#include "mvrmodulators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBufferLength = std::size_t{1} << 19;
constexpr std::size_t kBurstLength = 1024;

enum class Input { Normal, SilentAfterLoud };

std::vector<float> makeNoise(float amplitude, std::size_t length, std::uint32_t seed)
{
    std::vector<float> v(length);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

const std::vector<float>& buffer(Input kind, int channel)
{
    static const std::vector<float> normal[2] = {makeNoise(0.5f, kBufferLength, 1u),
                                                 makeNoise(0.5f, kBufferLength, 2u)};
    static const std::vector<float> silentAfterLoud[2] = {[] {
                                                              std::vector<float> v = makeNoise(1.0f, kBufferLength, 3u);
                                                              std::fill(v.begin() + kBurstLength, v.end(), 0.0f);
                                                              return v;
                                                          }(),
                                                          [] {
                                                              std::vector<float> v = makeNoise(1.0f, kBufferLength, 4u);
                                                              std::fill(v.begin() + kBurstLength, v.end(), 0.0f);
                                                              return v;
                                                          }()};
    return kind == Input::Normal ? normal[channel] : silentAfterLoud[channel];
}

// Runs process(sample) over the buffer once per iteration.
template <class Process>
void runMono(benchmark::State& state, Input kind, Process process)
{
    const std::vector<float>& in = buffer(kind, 0);
    float sink = 0.0f;
    for (auto _ : state) {
        for (float x : in)
            sink += process(x);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// --------------------------------------------------------------------- biquad

void BM_BiquadLowPass(benchmark::State& state, Input kind)
{
    kxsp_filter_rbj_low_pass f;
    // Called by its qualified name, as the crossover calls its sections.
    runMono(state, kind, [&](float x) { return f.kxsp_filter_rbj::process(x); });
}

// The same step without the alternating offset: the slowdown it prevents.
void BM_BiquadLowPassIgnoreDenormals(benchmark::State& state, Input kind)
{
    kxsp_filter_rbj_low_pass f;
    runMono(state, kind, [&](float x) { return f.kxsp_filter_rbj::processIgnoreDenormals(x); });
}

// ------------------------------------------------------------------ crossover

void BM_CrossoverLR4(benchmark::State& state, Input kind)
{
    kxsp_filter_crossover_lr_4 xover;
    runMono(state, kind, [&](float x) {
        float high = 0.0f;
        const float low = xover.process(x, high);
        return low + high;
    });
}

// The effect's three-band split: two crossovers in a row.
void BM_ThreeBandSplit(benchmark::State& state, Input kind)
{
    kxsp_filter_crossover_lr_4 lo, hi;
    lo.setFrequency(200.0f);
    hi.setFrequency(2000.0f);
    runMono(state, kind, [&](float x) {
        float rest = 0.0f, high = 0.0f;
        const float low = lo.process(x, rest);
        const float mid = hi.process(rest, high);
        return low + mid + high;
    });
}

// ----------------------------------------------------------- resonant filter

void BM_ResonantLowPass(benchmark::State& state, Input kind)
{
    kxsp_filter_kx_moog f;
    f.setFrequency(1000.0f);
    f.setResonance(5.0f);
    runMono(state, kind, [&](float x) { return f.process(x); });
}

// ----------------------------------------------------------------- compressor

void setUpEffectCompressor(kxsp_compressor& comp)
{
    comp.setAttack(0.0005f);
    comp.setRelease(0.05f);
    comp.setRatio(1000.0f);
    comp.setInputGain(5.0f);
    comp.setOutputGain(9.0f);
    comp.setThreshold(-15.0f);
}

void BM_CompressorMono(benchmark::State& state, Input kind)
{
    kxsp_compressor comp;
    setUpEffectCompressor(comp);
    runMono(state, kind, [&](float x) { return comp.processMono(x); });
}

void BM_CompressorStereo(benchmark::State& state, Input kind)
{
    kxsp_compressor comp;
    setUpEffectCompressor(comp);
    const std::vector<float>& left = buffer(kind, 0);
    const std::vector<float>& right = buffer(kind, 1);
    float sink = 0.0f;
    for (auto _ : state) {
        for (std::size_t n = 0; n < left.size(); ++n) {
            float outLeft = 0.0f, outRight = 0.0f;
            comp.processLinked(left[n], right[n], outLeft, outRight);
            sink += outLeft + outRight;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * left.size()));
}

// ------------------------------------------------------------------ smoothers

// The smoother follows the buffer as its target, one step per sample.
void BM_Smoother(benchmark::State& state, Input kind)
{
    kxsp_smoother s;
    s.setDownsamplingRatio(32);
    runMono(state, kind, [&](float x) {
        s.setInput(x);
        return s.process();
    });
}

void BM_ModLag(benchmark::State& state, Input kind)
{
    mod_lag lag;
    mod_lag_init(&lag);
    mod_lag_set_attr(&lag, kModLagRiseTime, 3.125e-7f);
    mod_lag_set_attr(&lag, kModLagFallTime, 0.003125f);
    runMono(state, kind, [&](float x) { return mod_lag_dsp(&lag, x < 0.0f ? -x : x); });
}

#define KXSP_BENCH(fn)                                                                                                 \
    BENCHMARK_CAPTURE(fn, Normal, Input::Normal)->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_CAPTURE(fn, SilentAfterLoud, Input::SilentAfterLoud)->Unit(benchmark::kMillisecond)

KXSP_BENCH(BM_BiquadLowPass);
KXSP_BENCH(BM_BiquadLowPassIgnoreDenormals);
KXSP_BENCH(BM_CrossoverLR4);
KXSP_BENCH(BM_ThreeBandSplit);
KXSP_BENCH(BM_ResonantLowPass);
KXSP_BENCH(BM_CompressorMono);
KXSP_BENCH(BM_CompressorStereo);
KXSP_BENCH(BM_Smoother);
KXSP_BENCH(BM_ModLag);

// ------------------------------------------- control-step coefficient work

// A smoothed crossover frequency that moves on every control step.
void BM_CrossoverRetune(benchmark::State& state)
{
    kxsp_filter_crossover_lr_4 xover;
    float hz = 500.0f;
    for (auto _ : state) {
        hz = hz < 900.0f ? hz + 1.0f : 500.0f;
        xover.setFrequency(hz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossoverRetune);

// The same call with an unchanged frequency: the change test alone.
void BM_CrossoverRetuneUnchanged(benchmark::State& state)
{
    kxsp_filter_crossover_lr_4 xover;
    for (auto _ : state) {
        xover.setFrequency(1000.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CrossoverRetuneUnchanged);

void BM_ResonantLowPassRetune(benchmark::State& state)
{
    kxsp_filter_kx_moog f;
    float hz = 500.0f;
    for (auto _ : state) {
        hz = hz < 900.0f ? hz + 1.0f : 500.0f;
        f.setFrequency(hz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ResonantLowPassRetune);

// The effect's compressor morph: three setters with moving values.
void BM_CompressorMorph(benchmark::State& state)
{
    kxsp_compressor comp;
    setUpEffectCompressor(comp);
    float a = 0.0f;
    for (auto _ : state) {
        a = a < 1.0f ? a + 0.001f : 0.0f;
        comp.setInputGain(a * 10.0f);
        comp.setOutputGain(a * 18.0f);
        comp.setThreshold(a * -30.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompressorMorph);

}  // namespace
