// Oversampling by 2, 4 or 8 around a nonlinear stage: up by cascaded
// half-band interpolators, the stage at the high rate, down by the same
// half-band filters as decimators. Each doubling is one half-band stage, so a
// factor of 2^S has S stages each way; the first (base rate <-> 2x) does the
// hard work and the later ones only remove images far from the audio band.
//
// A half-band low-pass of length 4m+3 has its cut-off at a quarter of its
// rate: h[c] = 1/2 at the centre c = 2m+1, and every other tap at an even
// distance from the centre is zero. So a stage costs half its length:
//   up    y[2n]   = 2 * sum_i h[2i] x[n-i]    (i = 0..2m+1, the FIR branch)
//         y[2n+1] = x[n-m]                    (the centre tap: a delay)
//   down  y[n]    = sum_i h[2i] z[2n-2i] + z[2n-c] / 2
// The taps are symmetric (h[2i] = h[4m+2-2i]), so each pair of inputs is added
// before its one multiplication. The filters are linear-phase: the cascade up
// and down delays every frequency alike, by the latency below, and passes the
// audio band flat, so a stage that does nothing (a wire) between them gives
// back the input delayed.
//
// Design: the ideal half-band sin(pi k/2) / (pi k) under a Kaiser window
// (beta per stage), computed once in double and rounded to float, the FIR
// branch scaled to sum to exactly 1/2 in double so DC passes at unit gain.
// Band edges, as a multiple of the base rate fs (18 kHz and 26.1 kHz at
// 44.1 kHz): every stage passes 0..0.408 fs flat and rejects what would fold
// onto it, from 0.592 fs for the first stage, from 2 fs - 0.592 fs for the
// second and from 4 fs - 0.592 fs for the third.
//   stage   taps (FIR branch)  beta   stopband    passband ripple to 0.408 fs
//   1       30                 8.5    -85.0 dB    +-0.0005 dB
//   2       14                 9      -87.1 dB    +-0.0004 dB
//   3       10                 9      -81.8 dB    +-0.0007 dB
// Up and down together: within 0.001, 0.0015 and 0.003 dB at 2x, 4x and 8x.
// Between 0.408 fs and 0.592 fs the first stage rolls off (-6 dB at fs/2), so
// content there is partly kept and partly folded (the 25 kHz harmonic of a
// 5 kHz tone at 44.1 kHz comes back 40 dB down). A steeper first stage would
// cost taps and latency for content most programs' low-pass takes off anyway.
//
// Latency: each stage pair delays by its length less one, at its own rate;
// the top decimator adds a few samples at the top rate so that the total is a
// whole number of base-rate samples: 29 at 2x, 36 at 4x, 38 at 8x.
//
// Every buffer is a member sized for the largest run (kxspOversamplingMaxRun
// base samples at the largest factor), so processing never allocates. The
// filters run four outputs at once in the lanes of an SSE vector; each lane
// does the scalar sum in the same order, so results do not depend on where a
// run starts.
#pragma once

constexpr int kxspOversamplingMaxFactor = 8;
constexpr int kxspOversamplingMaxStages = 3;
// Base-rate samples per call, at most.
constexpr int kxspOversamplingMaxRun = 32;
// Base-rate samples of silent input after which an up or a down cascade holds
// only zeros (their filters read at most 40 base-rate samples back).
constexpr int kxspOversamplingMemory = 64;

// The samples (at the base rate) the output of an up-and-down cascade of the
// factor (1, 2, 4 or 8) lags its input by; 0 for 1 and for any other factor.
int kxsp_oversampling_latency(int factor);
// The number of half-band stages of a factor: 0, 1, 2 or 3 (0 for others).
int kxsp_oversampling_stages(int factor);

// One half-band stage's taps: the nonzero taps of the FIR branch in pairs.
struct kxsp_halfband {
    static constexpr int kMaxTaps = 30;
    int taps = 0;                   // nonzero taps of the FIR branch, 2m + 2
    int centre = 0;                 // m: the delay of the centre-tap branch, in input samples
    float pair[kMaxTaps / 2] = {};  // h[2i], i = 0 .. taps/2 - 1

    // The designed stage 0, 1 or 2 (base rate <-> 2x, 2x <-> 4x, 4x <-> 8x).
    static const kxsp_halfband& stage(int index);
    // The response at a frequency given as a share of the stage's own rate,
    // in double: for the figures the tests and the benchmark report.
    double response(double frequency) const;
};

// One interpolating stage: n input samples become 2n.
class kxsp_halfband_interpolator {
public:
    void setStage(const kxsp_halfband& design);
    void clear();
    // Where the caller writes the next run (n samples) before process(n, ...).
    float* input() { return history + kHistory; }
    void process(int n, float* out);

private:
    static constexpr int kHistory = kxsp_halfband::kMaxTaps - 1;
    static constexpr int kCapacity = kxspOversamplingMaxRun * kxspOversamplingMaxFactor / 2;
    const kxsp_halfband* filter = nullptr;
    // kHistory past inputs, then the run; four spare samples for the last lanes.
    alignas(16) float history[kHistory + kCapacity + 4] = {};
    alignas(16) float even[kCapacity + 4] = {};
};

// One decimating stage: 2n input samples become n. delay adds that many
// samples at its output rate (times two at its input rate), which the top
// stage of a cascade uses to make the latency whole.
class kxsp_halfband_decimator {
public:
    void setStage(const kxsp_halfband& design, int delay);
    void clear();
    void process(const float* in, int n, float* out);

private:
    static constexpr int kMaxDelay = 4;
    static constexpr int kHistory = kxsp_halfband::kMaxTaps - 1 + kMaxDelay;
    static constexpr int kCapacity = kxspOversamplingMaxRun * kxspOversamplingMaxFactor / 2;
    const kxsp_halfband* filter = nullptr;
    int extraDelay = 0;
    // The input split into its even and odd samples, each after its history.
    alignas(16) float even[kHistory + kCapacity + 4] = {};
    alignas(16) float odd[kHistory + kCapacity + 4] = {};
    alignas(16) float result[kCapacity + 4] = {};
};

// The up cascade of a factor: n base samples become factor * n.
class kxsp_upsampler {
public:
    kxsp_upsampler() { setFactor(1); }
    // 1, 2, 4 or 8 (others count as 1); clears the state.
    void setFactor(int factor);
    int getFactor() const { return 1 << stageCount; }
    void clear();
    // n at most kxspOversamplingMaxRun; out holds factor * n.
    void process(const float* in, int n, float* out);

private:
    int stageCount = 0;
    kxsp_halfband_interpolator stages[kxspOversamplingMaxStages];
};

// The down cascade of a factor: factor * n samples become n base samples,
// delayed so that up and down together lag by kxsp_oversampling_latency.
class kxsp_downsampler {
public:
    kxsp_downsampler() { setFactor(1); }
    void setFactor(int factor);
    int getFactor() const { return 1 << stageCount; }
    void clear();
    // in holds factor * n samples; n at most kxspOversamplingMaxRun.
    void process(const float* in, int n, float* out);

private:
    int stageCount = 0;
    kxsp_halfband_decimator stages[kxspOversamplingMaxStages];
    alignas(16) float between[kxspOversamplingMaxRun * kxspOversamplingMaxFactor / 2] = {};
};
