/*
 * Keeps the sample period and samples per millisecond in step with the rate.
 */
#include "kxsp.h"

void kxsp_block::setAudioSamplingRate(float rate)
{
    audioSamplingRate = rate;
    audioSamplingPeriod = 1.0f / rate;
    samplesPerMillisecond = rate * 0.001f;
}
