/*
 * Glides a value towards a target with a one-pole lag, either with separate rise and fall
 * coefficients or with the rise coefficient alone. Setting a time derives its coefficient from the
 * record's own sampling rate, so the rate must be in place first. The dsp calls with an input
 * store it as the target; the no_input ones keep stepping towards the stored target.
 */
#include "mvrmodulators.h"

#include "mvrmain.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kDefaultTime = 0.001f;

// The product in single precision, the division and exponential in double.
float lagCoefficient(float seconds, float rate)
{
    const float samples = seconds * rate;
    // 0.001 s at 44100 Hz is 44.1 samples and gives about 0.9776. A time of 0 divides to minus
    // infinity, so the coefficient is 0 and the output jumps to the target.
    return static_cast<float>(std::exp(-1.0 / samples));
}

float flushDenormal(float y)
{
    return (std::bit_cast<std::uint32_t>(y) & 0x7f800000u) == 0 ? 0.0f : y;
}

float stepAsymmetric(mod_lag* obj)
{
    const float x = obj->input;
    const float y = obj->output;
    const float k = x > y ? obj->riseCoefficient : obj->fallCoefficient;
    // k is the share of the distance that remains: from 0 towards 1 with k = 0.9, the output
    // becomes 0.1.
    obj->output = (y - x) * k + x;
    return obj->output;
}

float stepSymmetric(mod_lag* obj)
{
    const float x = obj->input;
    // The rise coefficient serves both directions, so the fall time has no effect here.
    obj->output = flushDenormal((obj->output - x) * obj->riseCoefficient + x);
    return obj->output;
}

}  // namespace

void mod_lag_init(mod_lag* obj)
{
    obj->output = 0.0f;
    obj->input = 0.0f;
    // Must precede the two time settings, which read samplingRate.
    obj->samplingRate = gAudioSamplingRate.load(std::memory_order_relaxed);
    mod_lag_set_attr(obj, kModLagRiseTime, kDefaultTime);
    mod_lag_set_attr(obj, kModLagFallTime, kDefaultTime);
}

void mod_lag_free(mod_lag*) {}

void mod_lag_set_attr(mod_lag* obj, int id, float value)
{
    switch (id) {
    case kModLagRiseTime:
        obj->riseTime = value;
        obj->riseCoefficient = lagCoefficient(value, obj->samplingRate);
        break;
    case kModLagFallTime:
        obj->fallTime = value;
        obj->fallCoefficient = lagCoefficient(value, obj->samplingRate);
        break;
    case kModLagInput:
        obj->input = value;
        break;
    default:
        break;
    }
}

float mod_lag_get_attr(const mod_lag* obj, int id)
{
    switch (id) {
    case kModLagRiseTime:
        return obj->riseTime;
    case kModLagFallTime:
        return obj->fallTime;
    default:
        return 0.0f;
    }
}

void mod_lag_set_sampling_rate(mod_lag* obj, float rate)
{
    obj->samplingRate = rate;
    // Setting the stored times again rebuilds both coefficients for the new rate.
    mod_lag_set_attr(obj, kModLagRiseTime, obj->riseTime);
    mod_lag_set_attr(obj, kModLagFallTime, obj->fallTime);
}

void mod_lag_clear(mod_lag* obj)
{
    // The target stays, so a following no_input step glides from 0 back towards it.
    obj->output = 0.0f;
}

float mod_lag_dsp(mod_lag* obj, float x)
{
    obj->input = x;
    return stepAsymmetric(obj);
}

float mod_lag_dsp_no_input(mod_lag* obj)
{
    return stepAsymmetric(obj);
}

float mod_lag_dsp_symmetric(mod_lag* obj, float x)
{
    obj->input = x;
    return stepSymmetric(obj);
}

float mod_lag_dsp_symmetric_no_input(mod_lag* obj)
{
    return stepSymmetric(obj);
}

float mod_lag_get_output(const mod_lag* obj)
{
    return obj->output;
}
