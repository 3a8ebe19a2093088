/*
 * Keeps the smoother's coefficient in step with its settings: the constructor and the setters here
 * all end in recalculate.
 */
#include "kxsp_smoothers.h"

#include <cmath>

kxsp_smoother::kxsp_smoother()
{
    kxsp_smoother::recalculate();
}

void kxsp_smoother::setAudioSamplingRate(float rate)
{
    // recalculate reads audioSamplingRate, so the base call comes first.
    kxsp_block::setAudioSamplingRate(rate);
    recalculate();
}

void kxsp_smoother::setTimeConstant(float seconds)
{
    timeConstant = seconds;
    recalculate();
}

void kxsp_smoother::setDownsamplingRatio(int n)
{
    // Zero would freeze the smoother and a negative ratio make it diverge.
    downsamplingRatio = n < 1 ? 1 : n;
    recalculate();
}

void kxsp_smoother::recalculate()
{
    const float secondsPerStep = timeConstant / static_cast<float>(downsamplingRatio);
    coefficient = expf(-1.0f / (secondsPerStep * audioSamplingRate));
}
