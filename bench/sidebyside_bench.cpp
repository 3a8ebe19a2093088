// This build's plug-in against another build of it, both loaded into this one
// process through their VST entries and timed in turns, as a host would run
// them: 10 s of stereo noise at 44.1 kHz in blocks of 512 per turn, the two
// builds alternating which goes first. The other build's Tressmor.so is named
// by the environment variable TRESSMOR_BASELINE_PLUGIN; without it every case
// is skipped.
//
// Counters per case: x_realtime (this build) and x_realtime_base (the other),
// in seconds of audio per second of the thread's CPU time, and ratio, this
// build's real-time factor over the other's (above 1: this build is faster).
// Run with repetitions and read the medians, e.g.
//   TRESSMOR_BASELINE_PLUGIN=/path/to/old/Tressmor.so build-test/bench/tressmor_bench
//     --benchmark_filter=SideBySide --benchmark_repetitions=9
//     --benchmark_report_aggregates_only=true
// (one command line).
// Pointing TRESSMOR_BASELINE_PLUGIN at a copy of this build's own Tressmor.so
// shows the machine's noise: the ratio's spread around 1.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "vsthost.h"
#include "zelDistort.h"
#include "zelParameterManager.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;
constexpr int kSeconds = 10;
constexpr int kFactoryPrograms = 64;

// The same noise for both builds, left and right independent.
const std::vector<std::vector<float>>& noise()
{
    static const std::vector<std::vector<float>> signal = [] {
        const size_t frames = static_cast<size_t>(kRate) * kSeconds;
        std::vector<std::vector<float>> s(2, std::vector<float>(frames));
        uint32_t state = 12345u;
        for (auto& channel : s)
            for (float& x : channel) {
                state = state * 1664525u + 1013904223u;
                x = static_cast<float>(state >> 8) / 16777216.0f * 1.6f - 0.8f;
            }
        return s;
    }();
    return signal;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// How a case sets up a freshly loaded plug-in.
using Setting = void (*)(VstPlugin&, int64_t argument);

void factoryProgram(VstPlugin& p, int64_t program)
{
    p.setProgram(static_cast<VstInt32>(program));
}

// Warp on every band with its knob at 0.8, "Series", resonance 0.8, compressor 1.
void heaviest(VstPlugin& p, int64_t)
{
    p.setParameter(kParamMode, 1.0f);
    for (int type : {kParamHiEngineType, kParamMidEngineType, kParamLoEngineType})
        p.setParameter(type, static_cast<float>(kEngineWarp) / 7.0f);
    for (int knob : {kParamHiKnob1, kParamMidKnob1, kParamLoKnob1})
        p.setParameter(knob, 0.8f);
    p.setParameter(kParamFilterResonance, 0.8f);
    p.setParameter(kParamCompressor, 1.0f);
}

class Contender {
public:
    Contender(const std::string& path, Setting setting, int64_t argument) : output(2, std::vector<float>(kBlock))
    {
        HostBehaviour behaviour;
        behaviour.keepCallLog = false;
        plugin = VstPlugin::load(path, &error, behaviour);
        if (!plugin)
            return;
        plugin->start(kRate, kBlock);
        setting(*plugin, argument);
        plugin->suspend();
        plugin->resume();
    }
    bool ready() const { return plugin != nullptr; }
    const std::string& why() const { return error; }
    std::string label() { return plugin->programName(); }

    // CPU seconds for the whole signal.
    double run()
    {
        const auto& in = noise();
        const double start = threadSeconds();
        for (size_t at = 0; at + kBlock <= in[0].size(); at += kBlock) {
            float* ins[2] = {const_cast<float*>(in[0].data() + at), const_cast<float*>(in[1].data() + at)};
            float* outs[2] = {output[0].data(), output[1].data()};
            plugin->processReplacing(ins, outs, kBlock);
        }
        benchmark::DoNotOptimize(output[0][0]);
        return threadSeconds() - start;
    }

private:
    std::string error;
    std::vector<std::vector<float>> output;
    std::unique_ptr<VstPlugin> plugin;
};

void sideBySide(benchmark::State& state, Setting setting, int64_t argument)
{
    const char* basePath = std::getenv("TRESSMOR_BASELINE_PLUGIN");
    if (basePath == nullptr || *basePath == '\0') {
        state.SkipWithError("TRESSMOR_BASELINE_PLUGIN names no other build's Tressmor.so");
        return;
    }
    Contender current(TRESSMOR_PLUGIN_PATH, setting, argument), base(basePath, setting, argument);
    if (!current.ready() || !base.ready()) {
        state.SkipWithError((current.ready() ? base.why() : current.why()).c_str());
        return;
    }
    state.SetLabel(current.label());
    double currentSeconds = 0.0, baseSeconds = 0.0;
    bool currentFirst = true;
    for (auto _ : state) {
        if (currentFirst) {
            currentSeconds += current.run();
            baseSeconds += base.run();
        } else {
            baseSeconds += base.run();
            currentSeconds += current.run();
        }
        currentFirst = !currentFirst;
    }
    const double audio = static_cast<double>(state.iterations()) * (noise()[0].size() / kBlock * kBlock) / kRate;
    state.counters["x_realtime"] = audio / currentSeconds;
    state.counters["x_realtime_base"] = audio / baseSeconds;
    state.counters["ratio"] = baseSeconds / currentSeconds;
}

void SideBySideProgram(benchmark::State& state)
{
    sideBySide(state, factoryProgram, state.range(0));
}
BENCHMARK(SideBySideProgram)->DenseRange(0, kFactoryPrograms - 1)->Iterations(4);

void SideBySideHeaviest(benchmark::State& state)
{
    sideBySide(state, heaviest, 0);
    state.SetLabel("heaviest");
}
BENCHMARK(SideBySideHeaviest)->Iterations(4);

}  // namespace
