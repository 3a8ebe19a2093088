/*
 * Keeps the process-wide sampling rate and supplies the conversion, formatting and memory helpers
 * the library's objects are built on. A new rate enters through mvr_set_attr, which refreshes the
 * reciprocal with it. Objects that derive values from the rate keep their own copies, so they must
 * be told to recompute afterwards.
 */
#include "mvrmain.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

std::atomic<float> gAudioSamplingRate{44100.0f};
std::atomic<float> gAudioSamplingRateReciprocal{1.0f / 44100.0f};

void mvr_set_attr(int id, float value)
{
    if (id != kMvrAttrSamplingRate) {
        return;
    }
    if (!(value > 0.0f) || !std::isfinite(value)) {
        return;
    }
    gAudioSamplingRate.store(value, std::memory_order_relaxed);
    gAudioSamplingRateReciprocal.store(1.0f / value, std::memory_order_relaxed);
}

float mvr_get_attr(int id)
{
    return id == kMvrAttrSamplingRate ? gAudioSamplingRate.load(std::memory_order_relaxed) : 0.0f;
}

float mvr_utilities_decibels2amplitude(float dB)
{
    const float exponent = 0.05f * dB;
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

float mvr_utilities_amplitude2decibels(float a)
{
    // Negated so that NaN, which fails the comparison, leaves here too; a plain a < 0 test would
    // let it reach log10.
    if (!(a >= 0.0f)) {
        return 0.0f;
    }
    return static_cast<float>(20.0 * std::log10(static_cast<double>(a)));
}

float mvr_fast_abs(float x)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffu;
    return std::bit_cast<float>(bits);
}

void float2OnOff(float x, char* text)
{
    std::strcpy(text, x != 0.0f ? "On" : "Off");
}

namespace {

// Truncation towards zero that stays defined for NaN and out-of-range values.
int truncateToInt(float x)
{
    // Must come first: NaN fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x)) {
        return 0;
    }
    // 2^31 is exactly representable; anything at or beyond it does not fit.
    constexpr float kIntLimit = 2147483648.0f;
    if (x >= kIntLimit) {
        return std::numeric_limits<int>::max();
    }
    if (x < -kIntLimit) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(x);
}

}  // namespace

int float2percent(float x, char* text)
{
    // 0.999 becomes 99.9 and prints "99"; -0.005 prints "0".
    const float percent = 100.0f * x;
    return std::snprintf(text, kFloat2PercentTextSize, "%d", truncateToInt(percent));
}

void* mvr_mem_alloc(std::size_t size)
{
    return std::calloc(1, size);
}

void mvr_mem_free(void* block)
{
    std::free(block);
}

void* mvr_mem_realloc(void* block, std::size_t size)
{
    // Bytes gained by growing are not zeroed, unlike mvr_mem_alloc. On failure the result is null
    // and the old block stays allocated, so keep the old pointer until the result is checked.
    return std::realloc(block, size);
}

void* mvr_memcpy(void* destination, const void* source, std::size_t size)
{
    return std::memcpy(destination, source, size);
}
