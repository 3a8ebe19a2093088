/*
 * Turns compressor settings given in dB and seconds into the linear gains and per-sample
 * coefficients that the header's inline sample path reads. The base setters only store; the
 * compressor's overrides also refresh what derives from the setting, so these conversions run on a
 * change rather than per sample. The time coefficients also depend on the sampling rate and are
 * redone whenever it is set.
 */
#include "kxsp_dynamics.h"

#include <cmath>

// -------------------------------------------------------------- kxsp_dynamics

void kxsp_dynamics::setRatio(float value)
{
    if (value != ratio)
        ratio = value;
}

void kxsp_dynamics::setThreshold(float dB)
{
    if (dB != threshold)
        threshold = dB;
}

void kxsp_dynamics::setInputGain(float dB)
{
    if (dB != inputGain)
        inputGain = dB;
}

void kxsp_dynamics::setOutputGain(float dB)
{
    if (dB != outputGain)
        outputGain = dB;
}

void kxsp_dynamics::setAttack(float seconds)
{
    if (seconds != attack)
        attack = seconds;
}

void kxsp_dynamics::setRelease(float seconds)
{
    if (seconds != release)
        release = seconds;
}

// ------------------------------------------------------------ kxsp_compressor

namespace {

// The fraction of the remaining distance covered per sample, so that about 63% is covered after
// the given time. 0.01 s at 44100 Hz is 441 samples and gives 1 - e^(-1/441), about 0.00227; 0 s
// gives 1, an immediate jump.
float timeCoefficient(float seconds, float rate)
{
    return 1.0f - expf(-1.0f / (seconds * rate));
}

float decibelsToGain(float dB)
{
    return powf(10.0f, dB / 20.0f);
}

}  // namespace

kxsp_compressor::kxsp_compressor()
{
    ratio = 2.0f;
    threshold = -10.0f;
    workingThreshold = -10.0f;
    attack = 10.0f;
    release = 100.0f;
    attackCoefficient = timeCoefficient(attack, audioSamplingRate);
    releaseCoefficient = timeCoefficient(release, audioSamplingRate);
    inputGain = 0.0f;
    outputGain = 0.0f;
    inputGainLinear = 1.0f;
    outputGainLinear = 1.0f;
    envelope = 1.0f;
}

void kxsp_compressor::clear()
{
    envelope = 1.0f;
}

void kxsp_compressor::setAudioSamplingRate(float rate)
{
    // The base goes first, because both coefficients are computed from the stored rate.
    kxsp_block::setAudioSamplingRate(rate);
    attackCoefficient = timeCoefficient(attack, audioSamplingRate);
    releaseCoefficient = timeCoefficient(release, audioSamplingRate);
}

void kxsp_compressor::setRatio(float value)
{
    // Nothing derived to refresh: detector() works out the slope from this field.
    if (value != ratio)
        ratio = value;
}

void kxsp_compressor::setThreshold(float dB)
{
    if (dB == threshold)
        return;
    threshold = dB;
    // The next detector() call sees this differ from unityThreshold and recomputes the bound.
    workingThreshold = dB;
}

void kxsp_compressor::setInputGain(float dB)
{
    if (dB == inputGain)
        return;
    inputGain = dB;
    inputGainLinear = decibelsToGain(dB);
}

void kxsp_compressor::setOutputGain(float dB)
{
    if (dB == outputGain)
        return;
    outputGain = dB;
    outputGainLinear = decibelsToGain(dB);
}

void kxsp_compressor::setAttack(float seconds)
{
    if (seconds == attack)
        return;
    attack = seconds;
    attackCoefficient = timeCoefficient(seconds, audioSamplingRate);
}

void kxsp_compressor::setRelease(float seconds)
{
    if (seconds == release)
        return;
    release = seconds;
    releaseCoefficient = timeCoefficient(seconds, audioSamplingRate);
}
