// Rate and resolution reduction of the plain-function DSP library.
//
//  filter_downsample  sample-and-hold at a fractional rate (1 = every sample),
//                     with no anti-alias filter: the aliasing is the sound.
//  filter_derez       turns a sample into a 24-bit integer code (x * 2^23), ORs in
//                     the code of an earlier sample, clears the low `shift` bits
//                     and converts back. The OR adds a signal-dependent grit; the
//                     earlier code is refreshed every (noise period + 1) calls.
//                     The right shift is arithmetic, so negative samples round
//                     towards minus infinity (at shift 24 any small negative
//                     input becomes -2).
//
// Settings outside their meaningful range are limited so that no conversion or
// shift is ever undefined: bits to 0..24, the noise period to >= 0, and codes of
// inputs of 256 or more saturate instead of overflowing.
#pragma once

enum {
    kFilterDerezBits = 210,
    kFilterDerezNoisePeriod = 211,
    kFilterDownsampleRate = 220,
};

struct filter_downsample {
    float rate;
    float phase;
    float output;  // the held sample
};

void filter_downsample_init(filter_downsample* obj);
void filter_downsample_free(filter_downsample* obj);
void filter_downsample_set_attr(filter_downsample* obj, int id, float value);
float filter_downsample_get_attr(const filter_downsample* obj, int id);
float filter_downsample_dsp(filter_downsample* obj, float x);
float filter_downsample_get_output(const filter_downsample* obj);

struct filter_derez {
    int shift;  // low bits cleared, 24 - bits
    float output;
    int noisePeriod;  // calls between refreshes of the held code, minus one
    int countdown;    // calls left until the next refresh
    int heldCode;
};

void filter_derez_init(filter_derez* obj);
void filter_derez_free(filter_derez* obj);
void filter_derez_set_attr(filter_derez* obj, int id, float value);
float filter_derez_get_attr(const filter_derez* obj, int id);
float filter_derez_dsp(filter_derez* obj, float x);
float filter_derez_get_output(const filter_derez* obj);
