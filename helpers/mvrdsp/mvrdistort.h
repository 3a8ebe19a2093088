// Memoryless waveshapers of the plain-function DSP library.
//
//  dist_clip       hard clip with separate upper and lower limits after a gain.
//                  The limits need not be symmetric; with both at 0 it is silent.
//  dist_mxr        table lookup of a measured, asymmetric fuzz transfer curve
//                  (mxr_distortion_plus_data) after a drive gain of 1..32.4. The
//                  curve is not zero at zero input: entry 256 is a small positive
//                  offset, so silence comes out as a tiny DC level.
//  dist_warp_sine  sin(2*pi*amount*x): a wavefolder that turns loud inputs into
//                  several periods of a sine. The phase factor is kept in double.
//                  dist_warp_sine_dsp_run computes the sines of a run four at a
//                  time (AVX2 where the processor has it, chosen at the first run):
//                  a Cody-Waite reduction by pi/2 and the classic minimax
//                  polynomials, within a few double ulps of the library's sin.
//                  Each result is kept only where the float it rounds to is
//                  certain: when the sine plus and minus a margin far wider than
//                  both errors (2^-40 of it) rounds to one float, the library's
//                  sine rounds to that float too. Elsewhere (about one sample in
//                  65536) and for |x| beyond 2^16 or not finite, the sample takes
//                  the library's sin, so the output is dist_warp_sine_dsp's to the
//                  bit on every processor.
//
// Each record is embedded by value in its owner and driven by the usual
// _init/_free/_set_attr/_get_attr/_dsp/_get_output family. Arithmetic is single
// precision except where a step says double; the steps are fixed to the bit.
#pragma once

enum {
    kDistClipLowerLimit = 600,
    kDistClipUpperLimit = 601,
    kDistClipGain = 610,
    kDistWarpSineAmount = 620,
    kDistMxrDrive = 630,
    kDistMxrLevel = 632,
};

struct dist_clip {
    float upperLimit;
    float lowerLimit;
    float gain;
    float output;
};

void dist_clip_init(dist_clip* obj);
void dist_clip_free(dist_clip* obj);
void dist_clip_set_attr(dist_clip* obj, int id, float value);
float dist_clip_get_attr(const dist_clip* obj, int id);
float dist_clip_dsp(dist_clip* obj, float x);
float dist_clip_get_output(const dist_clip* obj);

// Entry i stands for the input (i - 256) / 255; entries 1..511 cover -1..+1.
constexpr int kMxrTableSize = 512;
extern const float mxr_distortion_plus_data[kMxrTableSize];

struct dist_mxr {
    float drive;
    float level;
    float output;
};

void dist_mxr_init(dist_mxr* obj);
void dist_mxr_free(dist_mxr* obj);
void dist_mxr_set_attr(dist_mxr* obj, int id, float value);
float dist_mxr_get_attr(const dist_mxr* obj, int id);
float dist_mxr_dsp(dist_mxr* obj, float x);
float dist_mxr_get_output(const dist_mxr* obj);

struct dist_warp_sine {
    float amount;
    double phaseFactor;  // amount * 2 pi
    float output;
};

void dist_warp_sine_init(dist_warp_sine* obj);
void dist_warp_sine_free(dist_warp_sine* obj);
void dist_warp_sine_set_attr(dist_warp_sine* obj, int id, float value);
float dist_warp_sine_get_attr(const dist_warp_sine* obj, int id);
float dist_warp_sine_dsp(dist_warp_sine* obj, float x);
// dist_warp_sine_dsp for each of the n samples, in place, with the same bits.
// Answers how many samples took the library's sine (for the tests).
int dist_warp_sine_dsp_run(dist_warp_sine* obj, float* samples, int n);
float dist_warp_sine_get_output(const dist_warp_sine* obj);
