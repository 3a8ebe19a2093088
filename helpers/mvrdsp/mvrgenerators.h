// Wavetable oscillator of the plain-function DSP library.
//
// gen_wavetable reads a 512-entry single-cycle table with linear interpolation,
// advancing by frequency * 512 / sampling rate entries per sample. The increment
// is computed from the process-wide sampling rate only when the frequency is
// set: after a rate change the owner must set the frequency again.
//
// The sine table is built from a quarter wave (quarterSine) by mirroring, so it
// has two equal peak entries (127 and 128) and never quite reaches +-1. The
// polarity attribute negates the table each time a waveform is built; setting a
// waveform number without a row of its own leaves the table as it is and only
// applies the polarity (so it can flip an already negated table back).
//
// The phase wraps once per sample, which is exact for every increment below a
// whole table; a phase that still lands outside the table (a frequency at or
// above the sampling rate, a phase set far out of range, a NaN) is folded back
// on a slow path, so the table is never read out of bounds.
#pragma once

enum {
    kGenWavetableFrequency = 400,
    kGenWavetablePhase = 410,
    kGenWavetablePolarity = 415,
    kGenWavetableWaveform = 420,
};

// Waveform numbers that have a table of their own; others leave the table.
enum {
    kWaveformSine = 0,
    kWaveformSquare = 1,
    kWaveformTriangle = 2,
    kWaveformRisingRamp = 4,
    kWaveformNarrowPulse = 5,
    kWaveformQuarterPulse = 6,
    kWaveformThirdPulse = 9,
    kWaveformUnipolarSine = 10,
    kWaveformUnipolarSquare = 11,
    kWaveformUnipolarTriangle = 12,
    kWaveformUnipolarRamp = 13,
    kWaveformThreeLevelStep = 20,
    kWaveformStaircase4 = 21,
    kWaveformStaircase5 = 22,
    kWaveformStaircase7 = 23,
    kWaveformStaircase9 = 24,
    kWaveformStaircase13 = 25,
    kWaveformStaircase17 = 26,
    kWaveformCount = 27,
};

constexpr int kWavetableSize = 512;
constexpr int kQuarterSineSize = 128;

// sin(2 pi i / 512) for i = 0..127, to six decimal places.
extern const float quarterSine[kQuarterSineSize];

struct gen_wavetable {
    float frequency;  // Hz
    float phase;      // read position, 0 <= phase < 512
    float increment;  // table entries per sample
    float table[kWavetableSize];
    float polarity;  // +1, or -1 to negate the table when it is built
    int waveform;
    float output;
    float rateReciprocal;  // 1 / its sampling rate in Hz
};

// Starts at the library's sampling rate.
void gen_wavetable_init(gen_wavetable* obj);
// Its own sampling rate from now on; the increment follows, so the frequency
// in Hz holds.
void gen_wavetable_set_sampling_rate(gen_wavetable* obj, float rate);
void gen_wavetable_free(gen_wavetable* obj);
// Loading tables from files is not supported; answers 0.
int gen_wavetable_load_file(gen_wavetable* obj, const char* path);
void gen_wavetable_set_attr(gen_wavetable* obj, int id, float value);
float gen_wavetable_get_attr(const gen_wavetable* obj, int id);
// One step at the set frequency.
float gen_wavetable_dsp_no_modulation(gen_wavetable* obj);
// One step at the set frequency plus fm Hz.
float gen_wavetable_dsp(gen_wavetable* obj, float fm);
// Reads the table at phase p (0..1) without advancing.
float gen_wavetable_dsp_phasor(gen_wavetable* obj, float p);
float gen_wavetable_get_output(const gen_wavetable* obj);
