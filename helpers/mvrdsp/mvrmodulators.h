// Modulators of the plain-function DSP library.
//
//  mod_lag  a one-pole follower with separate rise and fall times:
//           y = (y - x) * k + x, with k = exp(-1 / (time * rate)); the rise
//           coefficient is used while the output is below the input, the fall
//           coefficient otherwise (also when either is a NaN). The symmetric
//           variants use the rise coefficient in both directions and flush a
//           zero or denormal result to exactly 0; the asymmetric ones do not.
//
// Each follower has its own sampling rate: the library's rate when it is made,
// then whatever mod_lag_set_sampling_rate gives it, so that its owner alone
// decides its rate.
#pragma once

enum {
    kModLagRiseTime = 530,  // seconds
    kModLagFallTime = 531,  // seconds
    kModLagInput = 540,     // the target; not readable (reads 0)
};

struct mod_lag {
    float riseTime;
    float fallTime;
    float riseCoefficient;
    float fallCoefficient;
    float output;
    float input;
    float samplingRate;  // Hz
};

void mod_lag_init(mod_lag* obj);
void mod_lag_free(mod_lag* obj);
void mod_lag_set_attr(mod_lag* obj, int id, float value);
float mod_lag_get_attr(const mod_lag* obj, int id);
// A new sampling rate; both coefficients follow it.
void mod_lag_set_sampling_rate(mod_lag* obj, float rate);
// Output back to 0; the input is kept.
void mod_lag_clear(mod_lag* obj);
float mod_lag_dsp(mod_lag* obj, float x);
float mod_lag_dsp_no_input(mod_lag* obj);
float mod_lag_dsp_symmetric(mod_lag* obj, float x);
float mod_lag_dsp_symmetric_no_input(mod_lag* obj);
float mod_lag_get_output(const mod_lag* obj);
