// mvrmain: the core of the plain-function DSP library.
//
// Every object of the library (clippers, bit reducers, oscillators, lags) is a
// plain record driven by free functions named after its type:
//   T_init, T_free, T_set_attr(id, value), T_get_attr(id), T_dsp, T_get_output.
// Attribute ids are plain ints grouped by family in hundreds (2xx filters,
// 4xx generators, 5xx modulators, 6xx distortions); -100 is the process-wide
// sampling rate below, shared by every object and every instance.
//
// The sampling rate and its reciprocal are atomics, like every value shared by
// all instances in a process: several effects may take a new rate on several
// threads while others read it. They are stored and loaded relaxed (a reader
// needs the latest value, not an order with anything else), which costs what a
// plain float does; T_set_attr and T_dsp read them without a lock.
#pragma once

#include <atomic>
#include <cstddef>

// Attribute id of the process-wide sampling rate.
constexpr int kMvrAttrSamplingRate = -100;

extern std::atomic<float> gAudioSamplingRate;            // Hz, starts at 44100
extern std::atomic<float> gAudioSamplingRateReciprocal;  // 1 / gAudioSamplingRate
static_assert(std::atomic<float>::is_always_lock_free, "reading the rate must not lock");

// id -100 sets the sampling rate and its reciprocal; any other id is ignored.
// A rate that is not a finite positive number is ignored as well, so the
// reciprocal can never become infinite or NaN.
void mvr_set_attr(int id, float value);
// id -100 answers the sampling rate; any other id answers 0.
float mvr_get_attr(int id);

// pow(10, 0.05 * dB): the product in single precision, the power in double.
float mvr_utilities_decibels2amplitude(float dB);
// 20 * log10(a) in double precision; 0 gives -infinity, a < 0 or NaN gives 0.
float mvr_utilities_amplitude2decibels(float a);

// x with its sign bit cleared (NaNs and -0 included).
float mvr_fast_abs(float x);

// Writes "On" when x != 0 (NaN included), "Off" for 0 and -0.
// text must hold at least 4 bytes.
void float2OnOff(float x, char* text);

// Bytes a float2percent buffer needs: the longest int ("-2147483648") and NUL.
constexpr std::size_t kFloat2PercentTextSize = 12;
// Writes 100 * x (single precision, truncated towards zero) as "%d" and returns
// the number of characters written. NaN writes 0; values beyond the int range
// are limited to it. text must hold kFloat2PercentTextSize bytes.
int float2percent(float x, char* text);

// Allocates size zeroed bytes; null when the allocation fails.
void* mvr_mem_alloc(std::size_t size);
void mvr_mem_free(void* block);
void* mvr_mem_realloc(void* block, std::size_t size);
void* mvr_memcpy(void* destination, const void* source, std::size_t size);
