/*
 * Fans rate, frequency and clear calls out to all four biquad sections, which must share one
 * tuning for the low and high outputs to stay in phase.
 */
#include "kxsp_filters_crossover.h"

void kxsp_filter_crossover_lr_4::setAudioSamplingRate(float rate)
{
    // Owners compare with the crossover's own rate to skip needless retuning.
    kxsp_block::setAudioSamplingRate(rate);
    // The qualified name runs the base class's version directly, without virtual dispatch.
    lowA.kxsp_filter::setAudioSamplingRate(rate);
    lowB.kxsp_filter::setAudioSamplingRate(rate);
    highA.kxsp_filter::setAudioSamplingRate(rate);
    highB.kxsp_filter::setAudioSamplingRate(rate);
}

void kxsp_filter_crossover_lr_4::setFrequency(float hz)
{
    lowA.setFrequency(hz);
    lowB.setFrequency(hz);
    highA.setFrequency(hz);
    highB.setFrequency(hz);
}

void kxsp_filter_crossover_lr_4::clear()
{
    lowA.clear();
    lowB.clear();
    highA.clear();
    highB.clear();
}
