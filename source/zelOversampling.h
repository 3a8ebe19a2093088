// TressmorOversampling: the band engines at 2, 4 or 8 times the sampling rate.
// Only the engines run faster; the crossovers before them and the filter,
// compressor and levels after them keep their rate, so the sound changes only
// where the engines' harmonics used to fold back below half the rate.
//
// Per run of the signal path (at most one control interval), per channel:
//   Multi   each band whose engine is not Thru: up (kxsp_upsampler), its
//           engine, summed at the high rate; the sum down (kxsp_downsampler).
//           The Thru bands are linear and need no oversampling: their sum
//           takes a delay of exactly the cascade's latency instead, and is
//           added after the downsampler, so the result stays aligned.
//   Series  the sum of the bands up, the Hi, Mid and Lo engines in a chain,
//           down; all three Thru is the delay alone.
// The result goes into the Lo row of the caller's band buffer and the Mid and
// Hi rows are zeroed, so the path's sum of the three rows passes it unchanged.
// A band that turns Thru lets its cascade run on zeros until the samples in
// flight are out (kxspOversamplingMemory), then skips it.
//
// A change of factor is faded: the engine stage's output falls to silence
// over kFadeSamples with a raised cosine, the stage switches (cascades
// cleared and set to the new factor, the engines told their new rate), stays
// silent until the new cascade's impulse response has filled (twice its
// latency), then rises again. No sample jumps, so a change while playing
// does not click; the price is a gap of a few milliseconds in the distorted
// bands. Everything is a member, made with the effect, and sized for one run
// (32 samples) at 8x, so no block size needs more and nothing allocates.
//
// Threads: request() from any thread; begin(), run() on the audio thread;
// reset() only while the host does not process.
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
    // The engine stage of one run of n samples; peak is the meters' (Series
    // takes the Mid and Lo ones here, as the signals entering those engines).
    template <bool kSeries, int kUsedChannels>
    void run(BandRuns<kUsedChannels>& band, const CurrentEngines& current, float (&peak)[kZelBandCount], int n);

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
    // Runs a route's cascade up when its band is oversampled or still has
    // samples in flight; false when it is quiet and was skipped.
    bool upRoute(Route& route, const float* in, bool oversampled, int n);
    // The downsampler of the channel on sum (when fed), plus the Thru delay, into result.
    void downAndAlign(int c, bool fed, int n);

    EngineTable& engines;
    std::atomic<int> requested{1};
    int factor = 1;
    Phase phase = Phase::Steady;
    int fadePosition = kFadeSamples;  // index into fade: kFadeSamples is full gain
    int settleLeft = 0;
    float fade[kFadeSamples + 1] = {};

    Route routes[kZelBandCount][kChannels];
    kxsp_downsampler down[kChannels];
    int downQuiet[kChannels] = {kxspOversamplingMemory, kxspOversamplingMemory};
    kxsp_latency_delay thruDelay[kChannels];

    alignas(16) float high[kRun * kxspOversamplingMaxFactor] = {};
    alignas(16) float sum[kRun * kxspOversamplingMaxFactor] = {};
    alignas(16) float silence[kRun] = {};
    alignas(16) float thru[kRun] = {};
    alignas(16) float result[kRun] = {};
    float gains[kRun] = {};
};
