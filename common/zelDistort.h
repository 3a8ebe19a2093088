// The distortion engines of a band, and the waveshaper classes behind two of
// them.
//
// Every engine is a zelDistortEngine: three knobs in 0..1, one sample in and
// out, and a constant engine type. The engines are thin adapters that scale
// their knobs onto one or two plain-function objects (mvrdistort, mvrfilters,
// mvrgenerators) or waveshaper classes and run them; each holds its objects by
// value, so an engine never touches the heap after it is made. The effect keeps
// one engine of every type per band and channel and only switches pointers, so
// an engine that is not selected keeps its state and knob settings. The audio
// path calls processRun, once per run of samples: each engine of this file
// derives from zelEngineRuns, whose processRun calls the final class's own
// process directly, inlined in its loop, so a run costs one virtual call
// rather than one per sample.
//
// Waveshapers:
//  kxsp_distort_parabolic      soft clip 2y below |y| = 1/3, a parabola up to
//                              |y| = 2/3, +-1 above, meeting with equal slope.
//  kxsp_distort_cubic_sigmoid  9a^3 below a = 0.39685, 9(a - 0.7937)^3 + 1 up to
//                              0.7631, 1 above, blended with the dry input. The
//                              two cubics do not meet (0.5625 vs 0.4375 at the
//                              seam): that step is part of its sound.
//
// zelAM (RingMod) is the only engine whose setting depends on the sampling
// rate: setAudioSamplingRate hands the engine's own rate to its oscillator,
// which recomputes its increment, so the knob's frequency in Hz holds across a
// rate change.
//
// Oversampled, an engine runs at factor times the rate it was given
// (setOversampling). The two engines that count time in samples keep their
// timing in base-rate time: RingMod's oscillator steps 1/factor as far per
// sample, so its frequency in Hz holds, and Degrade holds each sample and each
// grit code factor times as many samples (ERR at 0, which adds no grit, stays
// so), so its character does not change.
// At factor 1 both compute exactly what they do without it.
#pragma once

#include "kxsp.h"
#include "mvrdistort.h"
#include "mvrfilters.h"
#include "mvrgenerators.h"
#include "zelParameterManager.h"

// ------------------------------------------------------------- waveshapers

class kxsp_distort : public kxsp_block {
public:
    virtual void setPreGain(float) {}
    virtual void setDistortionAmount(float) {}
};

class kxsp_distort_parabolic final : public kxsp_distort {
public:
    float process(float x) override;
    void setPreGain(float gain) override { preGain = gain; }

private:
    float preGain = 1.0f;
};

class kxsp_distort_cubic_sigmoid final : public kxsp_distort {
public:
    // amount * shaped(x * pre-gain) + x * (1 - amount); the dry term is x.
    float process(float x) override;
    void setPreGain(float gain) override { preGain = gain; }
    void setDistortionAmount(float amount) override { distortionAmount = amount; }

private:
    float preGain = 1.0f;
    float distortionAmount = 0.0f;
};

// ------------------------------------------------------------- engine types

enum zelEngineType {
    kEngineThru = 0,
    kEngineFuzz = 1,
    kEngineSaturate = 2,
    kEngineDistort = 3,
    kEngineClip = 4,
    kEngineWarp = 5,
    kEngineDegrade = 6,
    kEngineRingMod = 7,
};

static_assert(kEngineRingMod + 1 == kZelEngineCount, "one engine type per engine name");

// ------------------------------------------------------------------ engines

class zelDistortEngine : public kxsp_block {
public:
    float process(float x) override { return x; }
    // process() for every sample of a run of n, in place: here one virtual
    // call per sample, for a subclass from elsewhere; zelEngineRuns inlines it.
    virtual void processRun(float* samples, int n)
    {
        for (int i = 0; i < n; ++i)
            samples[i] = process(samples[i]);
    }
    // knob 0..2, value 0..1; unused knobs and other knob numbers are ignored.
    virtual void setKnob(int knob, float value) = 0;
    virtual int getEngineType() const = 0;
    // The engine runs at factor (1, 2, 4 or 8) times its sampling rate from
    // now on; only engines that count time in samples need to know.
    virtual void setOversampling(int /*factor*/) {}
};

// The base of the engines below: Engine is the final class itself, so its
// process is called without the vtable and inlined in the loop.
template <class Engine>
class zelEngineRuns : public zelDistortEngine {
public:
    void processRun(float* samples, int n) override
    {
        Engine& engine = static_cast<Engine&>(*this);
        for (int i = 0; i < n; ++i)
            samples[i] = engine.process(samples[i]);
    }
};

// "Thru": the input, bit for bit.
class zelBypass final : public zelEngineRuns<zelBypass> {
public:
    void processRun(float*, int) override {}
    void setKnob(int, float) override {}
    int getEngineType() const override { return kEngineThru; }
};

// "Fuzz": AMT drives the measured fuzz curve.
class zelFuzz final : public zelEngineRuns<zelFuzz> {
public:
    zelFuzz();
    float process(float x) override { return dist_mxr_dsp(&fuzz, x); }
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineFuzz; }

private:
    dist_mxr fuzz;
};

// "Saturate": AMT is the pre-gain of the parabolic soft clip, 1.5..16.5.
class zelSaturate final : public zelEngineRuns<zelSaturate> {
public:
    float process(float x) override { return shaper.process(x); }
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineSaturate; }

private:
    kxsp_distort_parabolic shaper;
};

// "Distort": AMT blends in the cubic sigmoid, GAIN is its pre-gain, 1..5.
class zelDistort final : public zelEngineRuns<zelDistort> {
public:
    float process(float x) override { return shaper.process(x); }
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineDistort; }

private:
    kxsp_distort_cubic_sigmoid shaper;
};

// "Clip": GAIN 1..10 into a hard clip between -LO and +HI.
class zelClip final : public zelEngineRuns<zelClip> {
public:
    zelClip();
    float process(float x) override { return dist_clip_dsp(&clip, x); }
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineClip; }

private:
    dist_clip clip;
};

// "Warp": sin(2 pi * FREQ * x) with FREQ 0.5..4.5.
class zelSineWarp final : public zelEngineRuns<zelSineWarp> {
public:
    zelSineWarp();
    // The sines of a run several at a time, with the bits of process.
    void processRun(float* samples, int n) override { dist_warp_sine_dsp_run(&warp, samples, n); }
    float process(float x) override { return dist_warp_sine_dsp(&warp, x); }
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineWarp; }

private:
    dist_warp_sine warp;
};

// "Degrade": sample-and-hold at RATE (1..0.01), then resolution reduction to
// BITS (24 at exactly 0, 16 down to 0 above it) with ERR the period (0..100) of
// the code ORed in as grit.
class zelDegrade final : public zelEngineRuns<zelDegrade> {
public:
    zelDegrade();
    float process(float x) override;
    void setKnob(int knob, float value) override;
    int getEngineType() const override { return kEngineDegrade; }
    void setOversampling(int factor) override;

private:
    void applyRate();
    void applyNoisePeriod();

    filter_derez derez;
    filter_downsample downsample;
    // The RATE and ERR knobs as set (until set, the values that give
    // filter_downsample_init's rate 1 and filter_derez_init's period 100), and
    // the oversampling factor they are scaled by.
    float rateKnob = 0.0f;
    float errKnob = 1.0f;
    int oversampling = 1;
};

// "RingMod": multiplies the input by 1 - AMT + AMT * a sine of FREQ 40..840 Hz
// driven by SHAPE (gain 1..3) into a +-1 clip, from sine towards square.
class zelAM final : public zelEngineRuns<zelAM> {
public:
    zelAM();
    float process(float x) override;
    void setKnob(int knob, float value) override;
    // Also retunes the oscillator to the new rate.
    void setAudioSamplingRate(float rate) override;
    int getEngineType() const override { return kEngineRingMod; }
    void setOversampling(int factor) override;

private:
    void applyFrequency();

    gen_wavetable oscillator;
    dist_clip clip;
    float mix = 0.0f;
    // The FREQ knob's frequency in Hz and the factor the oscillator's rate is
    // above the effect's.
    float frequency = 0.0f;
    int oversampling = 1;
};

// -------------------------------------------------- band engine slots, knobs

constexpr int kNumBandChannels = 2;

// Knob labels by engine type and knob; "-" marks a knob the engine ignores.
constexpr int kKnobNameMaxLength = 5;  // characters, the terminator excluded
extern const char* const kKnobNameStrs[kZelEngineCount][kZelKnobsPerBand];

// The engine type of an Engine Type natural value: truncated towards zero and
// limited to 0..7, a NaN giving "Thru", so it can index engine tables safely.
int engineTypeFromValue(float naturalValue);

// A new engine of the given type (limited to 0..7), with its own defaults.
// The caller owns it.
zelDistortEngine* createEngine(int type);

// Band (0..2) and knob (0..2) of one of the nine knob parameter indices;
// false, leaving both untouched, for any other index.
bool findKnobParam(int paramIndex, int* band, int* knob);

// The label of a knob of an engine type, copied with its terminator into text
// (kKnobNameMaxLength + 1 bytes). The type is limited to 0..7; a knob number
// outside 0..2 names no knob and gives "-".
void copyKnobName(int type, int knob, char* text);

// True when the engine uses the knob, which is when its label is not "-"
// (false for knob numbers outside 0..2; the type is limited to 0..7).
bool isEngineKnobUsed(int type, int knob);
