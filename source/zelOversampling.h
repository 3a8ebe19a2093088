// TressmorOversampling: everything between the crossovers and the output
// level at 2, 4 or 8 times the sampling rate: the band engines, and the
// resonant low-pass and the compressor after them. The crossovers before and
// the output level, DC filter and clip after keep the base rate.
//
// The engines run at the high rate with their rates set to it. The resonant
// low-pass (its clamp sits inside its feedback loop) and the compressor (its
// gain rides on the signal) are nonlinear too, but their sound is defined at
// the base rate: the caller runs them as factor copies, one per phase of the
// high-rate signal, each stepping every factor-th sample with the base-rate
// coefficients. On a linear signal that is exactly the base-rate filter
// (a delay of one base sample is factor high-rate samples), while the clamp
// and the gain act on every high-rate sample, so what they add above half the
// base rate no longer folds back: the sound changes only by the aliases.
//
// Per run of the signal path (at most one control interval), per channel:
//   Multi   each band whose engine is not Thru: up (kxsp_upsampler), its
//           engine, summed at the high rate; the Thru bands, linear, summed
//           at the base rate and up through one cascade of their own.
//   Series  the sum of the bands up, the Hi, Mid and Lo engines in a chain
//           (all three Thru: the sum as it is).
// The caller takes the high-rate sum (highRate) through its low-pass and
// compressor phases and hands it back to down(), which returns to the base
// rate. An up cascade whose band stops feeding runs on zeros until the
// samples in flight are out (kxspOversamplingMemory), then is skipped.
//
// A change of factor is faded: the output of down() falls to silence over
// kFadeSamples with a raised cosine, the stage switches (cascades cleared and
// set to the new factor, the engines told their new rate), stays silent until
// the new cascade's impulse response has filled (twice its latency), then
// rises again. No sample jumps, so a change while playing does not click; the
// price is a gap of a few milliseconds. Everything is a member, made with the
// effect, and sized for one run (32 samples) at 8x, so no block size needs
// more and nothing allocates.
//
// Threads: request() from any thread; begin(), runEngines(), down() on the
// audio thread; reset() only while the host does not process.
#pragma once

#include <atomic>

#include "kxsp_oversampler.h"
#include "zelDistort.h"

class TressmorOversampling {
public:
    static constexpr int kChannels = kNumBandChannels;
    static constexpr int kRun = kxspOversamplingMaxRun;
    static constexpr int kFadeSamples = 128;
    using EngineTable = zelDistortEngine* [kZelEngineCount][kZelBandCount][kChannels];
    using CurrentEngines = zelDistortEngine* [kZelBandCount][kChannels];
    template <int kUsedChannels>
    using BandRuns = float[kZelBandCount][kUsedChannels][kRun];

    // engines: every engine of the effect, told the rate factor at a switch.
    explicit TressmorOversampling(EngineTable& engines);

    // 1, 2, 4 or 8; any other value counts as 1.
    void request(int factor);
    int requestedFactor() const { return requested.load(std::memory_order_relaxed); }
    // The factor the stage runs at now (audio thread).
    int runningFactor() const { return factor; }

    // Before each run: moves the fade on and switches when it is silent. True
    // when the run's engines must go through run(); false leaves them to the
    // caller's 1x stage (at 1x, with no fade under way).
    bool begin();
    // The engine stage of one run of n base samples: per channel, n times
    // the factor samples of the bands' sum after their engines, in
    // highRate(c). peak is the meters' (Series takes the Mid and Lo ones
    // here, as the signals entering those engines).
    template <bool kSeries, int kUsedChannels>
    void runEngines(BandRuns<kUsedChannels>& band, const CurrentEngines& current, float (&peak)[kZelBandCount], int n);
    float* highRate(int c) { return high[c]; }
    // Channel c's high-rate run back to n base samples in out, faded while
    // the factor changes.
    void down(int c, float* out, int n);

    // Settles on the requested factor at once, with cleared cascades.
    void reset();

private:
    enum class Phase { Steady, FadingOut, Silent, Settling, FadingIn };
    struct Route {
        kxsp_upsampler up;
        int quiet = kxspOversamplingMemory;  // base samples of silence fed since the last signal
    };

    void switchToRequested();
    // The run's gains, sample by sample, moving the fade on; false when steady (all 1).
    bool fillGains(int n);
    // One channel: the rows of its three bands (Multi) or the one sum (Series).
    void runMulti(float* const (&rows)[kZelBandCount], zelDistortEngine* const (&current)[kZelBandCount], int c, int n);
    void runSeries(float* s, zelDistortEngine* const (&current)[kZelBandCount], float (&peak)[kZelBandCount], int c,
                   int n);
    // Runs a route's cascade up into routeRun when it is fed or still has samples
    // in flight; false when it is quiet and was skipped.
    bool upRoute(Route& route, const float* in, bool fed, int n);
    // Adds one route's high-rate run to channel c's sum (the first one fed copies).
    void addToSum(int c, bool& fed, int highN);

    EngineTable& engines;
    std::atomic<int> requested{1};
    int factor = 1;
    Phase phase = Phase::Steady;
    int fadePosition = kFadeSamples;  // index into fade: kFadeSamples is full gain
    int settleLeft = 0;
    float fade[kFadeSamples + 1] = {};

    Route routes[kZelBandCount][kChannels];
    Route thruRoutes[kChannels];  // Multi: the sum of the Thru bands
    kxsp_downsampler downsamplers[kChannels];

    alignas(16) float routeRun[kRun * kxspOversamplingMaxFactor] = {};
    alignas(16) float high[kChannels][kRun * kxspOversamplingMaxFactor] = {};
    alignas(16) float silence[kRun] = {};
    alignas(16) float thru[kRun] = {};
    float gains[kRun] = {};
    bool fadedRun = false;  // gains holds this run's fade
};
