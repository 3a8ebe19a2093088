/*
 * Distorts audio one sample at a time through engines that share one interface, and maps engine
 * types to objects and knob names. engineTypeFromValue yields a type that createEngine turns into
 * an engine, which then takes knob values through setKnob and audio through process. The degrading
 * and ring-modulating engines also keep what their knobs set, so that a new oversampling factor
 * can derive the settings again. The maker table and the name table are both indexed by engine
 * type, so their orders must stay in step.
 */
#include "zelDistort.h"

#include <cmath>
#include <cstring>

// ------------------------------------------------------------- waveshapers

float kxsp_distort_parabolic::process(float x)
{
    const float y = x * preGain;
    const float a = std::fabs(y);
    if (a < 0.333333f)
        return 2.0f * y;
    if (a > 0.666666f)
        return y > 0.0f ? 1.0f : -1.0f;
    // The middle third bends from slope 2 to flat and meets both neighbours: magnitude 1/3 gives t
    // = 1 and 2/3, magnitude 2/3 gives t = 0 and 1. An input of 0.5 gives t = 0.5 and about 0.917.
    if (y > 0.0f) {
        const float t = 2.0f - 3.0f * y;
        return (3.0f - t * t) / 3.0f;
    }
    const float t = 2.0f - 3.0f * a;
    return -(3.0f - t * t) / 3.0f;
}

float kxsp_distort_cubic_sigmoid::process(float x)
{
    const float y = x * preGain;
    if (y == 0.0f)
        return 0.0f;
    const float sign = y > 0.0f ? 1.0f : -1.0f;
    const float a = std::fabs(y);
    float shaped;
    if (a < 0.39685f) {
        shaped = 9.0f * a * a * a;
    } else if (a > 0.7631f) {
        shaped = 1.0f;
    } else {
        const float d = a - 0.7937f;
        shaped = 9.0f * d * d * d + 1.0f;
    }
    // The dry share is x before preGain, so amount 0 returns the input unamplified. With x = 0.5,
    // preGain 2 and amount 0.25, shaped is 1 and the result is 0.25 + 0.375 = 0.625.
    return sign * shaped * distortionAmount + x * (1.0f - distortionAmount);
}

// ------------------------------------------------------------------ engines

zelFuzz::zelFuzz()
{
    dist_mxr_init(&fuzz);
    // The level is fixed here; setKnob changes the drive alone.
    dist_mxr_set_attr(&fuzz, kDistMxrLevel, 1.0f);
}

void zelFuzz::setKnob(int knob, float value)
{
    if (knob == 0)
        dist_mxr_set_attr(&fuzz, kDistMxrDrive, value);
}

void zelSaturate::setKnob(int knob, float value)
{
    if (knob == 0)
        shaper.setPreGain(value * 15.0f + 1.5f);
}

void zelDistort::setKnob(int knob, float value)
{
    if (knob == 0)
        shaper.setDistortionAmount(value);
    else if (knob == 1)
        shaper.setPreGain(value * 4.0f + 1.0f);
}

zelClip::zelClip()
{
    dist_clip_init(&clip);
}

void zelClip::setKnob(int knob, float value)
{
    switch (knob) {
    case 0:
        dist_clip_set_attr(&clip, kDistClipGain, value * 9.0f + 1.0f);
        break;
    case 1:
        // The knob is a magnitude: 0.3 puts the lower limit at -0.3, independently of the upper
        // one.
        dist_clip_set_attr(&clip, kDistClipLowerLimit, -value);
        break;
    case 2:
        dist_clip_set_attr(&clip, kDistClipUpperLimit, value);
        break;
    default:
        break;
    }
}

zelSineWarp::zelSineWarp()
{
    dist_warp_sine_init(&warp);
}

void zelSineWarp::setKnob(int knob, float value)
{
    if (knob == 0)
        dist_warp_sine_set_attr(&warp, kDistWarpSineAmount, value * 4.0f + 0.5f);
}

zelDegrade::zelDegrade()
{
    filter_derez_init(&derez);
    filter_downsample_init(&downsample);
}

float zelDegrade::process(float x)
{
    // The sample rate is reduced first, so the bit reduction works on the held samples.
    return filter_derez_dsp(&derez, filter_downsample_dsp(&downsample, x));
}

void zelDegrade::setKnob(int knob, float value)
{
    switch (knob) {
    case 0:
        rateKnob = value;
        applyRate();
        break;
    case 1: {
        // Exactly 0 is "no reduction"; just above it the depth jumps to 16 bits.
        const float bits = value == 0.0f ? 24.0f : (1.0f - value) * 16.0f;
        // Between the ends the depth falls linearly and may be fractional: 0.25 gives 12 bits, 0.5
        // gives 8.
        filter_derez_set_attr(&derez, kFilterDerezBits, bits);
        break;
    }
    case 2:
        errKnob = value;
        applyNoisePeriod();
        break;
    default:
        break;
    }
}

void zelDegrade::setOversampling(int factor)
{
    // The factor becomes a divisor in applyRate, so anything below 1 counts as 1. Both settings
    // are derived again because knobs may have been set under the old factor.
    oversampling = factor < 1 ? 1 : factor;
    applyRate();
    applyNoisePeriod();
}

// A share of samples taken over: factor times as many samples per hold. The
// factor is a power of two, so at 1 the division changes no bit.
void zelDegrade::applyRate()
{
    // Knob 0.5 gives 0.505 at factor 1 and 0.12625 at factor 4.
    filter_downsample_set_attr(&downsample, kFilterDownsampleRate,
                               (rateKnob * -0.99f + 1.0f) / static_cast<float>(oversampling));
}

// The code is held for period + 1 samples: factor times as many, less one.
// Period 0 ORs each sample's own code, which adds no grit, and stays 0.
void zelDegrade::applyNoisePeriod()
{
    const float period = errKnob * 100.0f;
    if (oversampling == 1 || std::trunc(period) == 0.0f) {
        filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, period);
        return;
    }
    // Truncating first makes the hold a whole number of samples before it is scaled: knob 0.25 is
    // period 25, or 26 samples, and at factor 4 becomes 26 * 4 - 1 = 103, or 104 samples.
    const float held = (std::trunc(period) + 1.0f) * static_cast<float>(oversampling) - 1.0f;
    filter_derez_set_attr(&derez, kFilterDerezNoisePeriod, held);
}

zelAM::zelAM()
{
    gen_wavetable_init(&oscillator);
    dist_clip_init(&clip);
    dist_clip_set_attr(&clip, kDistClipUpperLimit, 1.0f);
    dist_clip_set_attr(&clip, kDistClipLowerLimit, -1.0f);
    dist_clip_set_attr(&clip, kDistClipGain, 1.0f);
}

float zelAM::process(float x)
{
    const float modulator = dist_clip_dsp(&clip, gen_wavetable_dsp_no_modulation(&oscillator));
    // Mix 0 returns x and mix 1 the full product. At mix 0.5 a modulator of 1 leaves x as it is
    // and one of -1 cancels it.
    return ((1.0f - mix) + modulator * mix) * x;
}

void zelAM::setKnob(int knob, float value)
{
    switch (knob) {
    case 0:
        mix = value;
        break;
    case 1:
        frequency = value * 800.0f + 40.0f;
        applyFrequency();
        break;
    case 2:
        dist_clip_set_attr(&clip, kDistClipGain, 2.0f * value + 1.0f);
        break;
    default:
        break;
    }
}

void zelAM::setAudioSamplingRate(float rate)
{
    zelDistortEngine::setAudioSamplingRate(rate);
    // The oscillator gets the rate as passed in; applyFrequency alone accounts for oversampling.
    gen_wavetable_set_sampling_rate(&oscillator, rate);
}

void zelAM::setOversampling(int factor)
{
    oversampling = factor < 1 ? 1 : factor;
    applyFrequency();
}

// Oversampled, the oscillator steps as a frequency factor times lower would
// at the effect's rate; the factor is a power of two, so at 1 the division
// changes no bit, and above it the increment is exactly the Hz one's share.
void zelAM::applyFrequency()
{
    // Knob 0.5 sets 440 Hz, which at factor 4 is passed on as 110.
    gen_wavetable_set_attr(&oscillator, kGenWavetableFrequency, frequency / static_cast<float>(oversampling));
}

// -------------------------------------------------- band engine slots, knobs

const char* const kKnobNameStrs[kZelEngineCount][kZelKnobsPerBand] = {
    {"-", "-", "-"},           // Thru
    {"AMT", "-", "-"},         // Fuzz
    {"AMT", "-", "-"},         // Saturate
    {"AMT", "GAIN", "-"},      // Distort
    {"GAIN", "LO", "HI"},      // Clip
    {"FREQ", "-", "-"},        // Warp
    {"RATE", "BITS", "ERR"},   // Degrade
    {"AMT", "FREQ", "SHAPE"},  // RingMod
};

static const char kUnusedKnobName[] = "-";

int engineTypeFromValue(float naturalValue)
{
    if (!(naturalValue > 0.0f))  // NaN too
        return kEngineThru;
    // Testing the top before the cast matters, since converting a float too large for int is
    // undefined. Values between types truncate, so 3.9 selects type 3.
    if (naturalValue >= static_cast<float>(kZelEngineCount - 1))
        return kEngineRingMod;
    return static_cast<int>(naturalValue);
}

namespace {

// Gives every engine class a function of the same signature, which lets the table below hold them
// all.
template <class Engine>
zelDistortEngine* makeEngine()
{
    return new Engine;
}

// What makes the engine of each type, in engine-type order.
zelDistortEngine* (*const kMakeEngine[kZelEngineCount])() = {
    makeEngine<zelBypass>, makeEngine<zelFuzz>,     makeEngine<zelSaturate>, makeEngine<zelDistort>,
    makeEngine<zelClip>,   makeEngine<zelSineWarp>, makeEngine<zelDegrade>,  makeEngine<zelAM>,
};

int limitEngineType(int type)
{
    return type < 0 ? 0 : (type >= kZelEngineCount ? kZelEngineCount - 1 : type);
}

}  // namespace

zelDistortEngine* createEngine(int type)
{
    // The engine is allocated with new, so the caller must delete it. Types out of range are
    // clamped: -1 makes the first engine, 99 the last.
    return kMakeEngine[limitEngineType(type)]();
}

bool findKnobParam(int paramIndex, int* band, int* knob)
{
    const zelParameterFacts* facts = parameterFacts(paramIndex);
    // On failure band and knob are left unwritten, so callers must check the result before reading
    // them.
    if (facts == nullptr || facts->role != zelParamRole::Knob)
        return false;
    *band = facts->band;
    *knob = facts->knob;
    return true;
}

static const char* knobName(int type, int knob)
{
    // A bad knob number reads as unused, whereas a bad type is clamped to the nearest engine.
    if (knob < 0 || knob >= kZelKnobsPerBand)
        return kUnusedKnobName;
    return kKnobNameStrs[limitEngineType(type)][knob];
}

void copyKnobName(int type, int knob, char* text)
{
    std::strncpy(text, knobName(type, knob), kKnobNameMaxLength);
    // strncpy adds no terminator when the name fills the limit, so text needs room for
    // kKnobNameMaxLength + 1 characters.
    text[kKnobNameMaxLength] = '\0';
}

bool isEngineKnobUsed(int type, int knob)
{
    // Compares the text, not the pointers, because the table's "-" entries need not share an
    // address with kUnusedKnobName.
    return std::strcmp(knobName(type, knob), kUnusedKnobName) != 0;
}
