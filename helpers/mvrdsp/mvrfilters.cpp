/*
 * Holds samples at a fractional rate and coarsens their resolution. Each record must pass through
 * its init before the first dsp call, because the phase, the countdown and the held code carry
 * over from call to call. Settings go in through set_attr, which ignores foreign ids, and each dsp
 * call stores the result that get_output repeats.
 */
#include "mvrfilters.h"

// --------------------------------------------------------- filter_downsample

void filter_downsample_init(filter_downsample* obj)
{
    obj->rate = 1.0f;
    obj->phase = 0.0f;
    obj->output = 0.0f;
}

void filter_downsample_free(filter_downsample*) {}

void filter_downsample_set_attr(filter_downsample* obj, int id, float value)
{
    if (id != kFilterDownsampleRate)
        return;
    obj->rate = value;
    obj->phase = 0.0f;
}

float filter_downsample_get_attr(const filter_downsample* obj, int id)
{
    return id == kFilterDownsampleRate ? obj->rate : 0.0f;
}

float filter_downsample_dsp(filter_downsample* obj, float x)
{
    obj->phase = obj->phase + obj->rate;
    if (obj->phase >= 1.0f) {
        obj->output = x;
        // Subtracting 1 instead of clearing keeps the fraction, so uneven rates average out: at
        // 0.4 the phase runs 0.4, 0.8, 1.2, and 0.2 carries into the next period.
        obj->phase = obj->phase - 1.0f;
    }
    return obj->output;
}

float filter_downsample_get_output(const filter_downsample* obj)
{
    return obj->output;
}

// -------------------------------------------------------------- filter_derez

static constexpr int kMaxShift = 24;

// Truncation towards zero that stays defined for every float: NaN gives 0 and
// values beyond the int range saturate. Exactly 2^31 is the first float above
// INT_MAX, so the upper test is on 2147483648.
static int truncateToInt(float value, int lowest, int highest)
{
    // Only NaN differs from itself; it must go first, since it would pass both range tests and
    // reach the cast.
    if (value != value)
        return 0;
    if (value <= static_cast<float>(lowest))
        return lowest;
    if (value >= 2147483648.0f)
        return highest;
    const int truncated = static_cast<int>(value);
    return truncated > highest ? highest : truncated;
}

void filter_derez_init(filter_derez* obj)
{
    obj->shift = 0;
    obj->output = 0.0f;
    obj->noisePeriod = 100;
    // The first call ORs with code 0 and the second takes the first refresh.
    obj->countdown = 1;
    obj->heldCode = 0;
}

void filter_derez_free(filter_derez*) {}

void filter_derez_set_attr(filter_derez* obj, int id, float value)
{
    // A NaN setting is ignored: there is no sensible bit depth or period for it.
    if (value != value)
        return;
    switch (id) {
    case kFilterDerezBits:
        // 16 bits give shift 8; 16.5 gives 7.5, truncated to 7, and reads back as 17.
        obj->shift = truncateToInt(24.0f - value, 0, kMaxShift);
        break;
    case kFilterDerezNoisePeriod:
        obj->noisePeriod = truncateToInt(value, 0, 2147483647);
        break;
    default:
        break;
    }
}

float filter_derez_get_attr(const filter_derez* obj, int id)
{
    return id == kFilterDerezBits ? static_cast<float>(kMaxShift - obj->shift) : 0.0f;
}

float filter_derez_dsp(filter_derez* obj, float x)
{
    const int code = truncateToInt(x * 8388608.0f, -2147483647 - 1, 2147483647);

    const int before = obj->countdown;
    obj->countdown = before - 1;
    if (before == 0) {
        obj->heldCode = code;
        obj->countdown = obj->noisePeriod;
    }

    // The multiplication puts the cleared low bits back as zeros: at shift 8, code 1000 becomes 3
    // * 256 = 768.
    const int reduced = ((code | obj->heldCode) >> obj->shift) * (1 << obj->shift);
    obj->output = static_cast<float>(reduced * 1.1920928955e-7);
    return obj->output;
}

float filter_derez_get_output(const filter_derez* obj)
{
    return obj->output;
}
