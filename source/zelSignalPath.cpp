#include "zel.h"

#include <algorithm>
#include <cmath>

#include "mvrmain.h"
#include "zelOutputClip.h"

// The audio path of the effect: the control step every 32 samples, the
// per-sample path in "Multi" and "Series", the sample-rate change, suspend
// and the meters.

namespace {

// Compressor settings at amount 0 and 1: input gain (dB), threshold (dB),
// attack (s), release (s), ratio, output gain (dB).
constexpr float kCompMorphValues0[6] = {0.0f, 0.0f, 0.0005f, 0.05f, 1000.0f, 0.0f};
constexpr float kCompMorphValues1[6] = {10.0f, -30.0f, 0.0005f, 0.05f, 1000.0f, 18.0f};
enum CompMorphSlot { kMorphInputGain, kMorphThreshold, kMorphAttack, kMorphRelease, kMorphRatio, kMorphOutputGain };

float morph(int slot, float amount)
{
    return amount * kCompMorphValues1[slot] + (1.0f - amount) * kCompMorphValues0[slot];
}

constexpr float kMeterRiseTime = 3.125e-7f;
constexpr float kMeterFallTime = 0.003125f;

inline void keepPeak(float& peak, float x)
{
    float magnitude = fabsf(x);
    if (magnitude > peak)
        peak = magnitude;
}

// One frame of the three bands, every channel, out of the two crossover
// splits: the Lo split gives the Lo band and the rest, which the Hi split
// divides into Mid (its low output) and Hi (its high output).
template <int kChannels>
class BandSplit {
    using Lanes = kxsp_crossover_lanes<kChannels>;

public:
    BandSplit(kxsp_crossover_lanes<kChannels>& loLanes, kxsp_crossover_lanes<kChannels>& hiLanes,
              const float (&x)[kChannels])
        : loRest(loLanes.split(Lanes::inputLanes(x))), midHi(hiLanes.split(Lanes::highAsInput(loRest)))
    {
    }
    float lo(int c) const { return Lanes::lowOf(loRest, c); }
    float mid(int c) const { return Lanes::lowOf(midHi, c); }
    float hi(int c) const { return Lanes::highOf(midHi, c); }

private:
    kxsp_lanes4 loRest;
    kxsp_lanes4 midHi;
};

// The two channels' DC filters side by side in the lanes of an SSE register
// (left in lane 0) for a run, their state in registers until destruction: a
// serial recurrence per channel, so two lanes cost what one channel did. Each
// lane does exactly the arithmetic of TressmorDcFilter::step.
class DcStereoRun {
public:
    DcStereoRun(TressmorDcFilter (&channels)[2], double r)
        : filters(channels), coefficient{r, r}, x1{channels[0].x1, channels[1].x1}, y1{channels[0].y1, channels[1].y1}
    {
    }
    ~DcStereoRun()
    {
        for (int c = 0; c < 2; ++c) {
            filters[c].x1 = x1[c];
            filters[c].y1 = y1[c];
        }
    }
    DcStereoRun(const DcStereoRun&) = delete;
    DcStereoRun& operator=(const DcStereoRun&) = delete;

    kxsp_lanes2d step(kxsp_lanes2d x)
    {
        constexpr double kFlush = TressmorDcFilter::kFlushBelow;
        kxsp_lanes2d y = (x - x1) + coefficient * y1;
        y = (y < kFlush && y > -kFlush) ? kxsp_lanes2d{} : y;
        x1 = x;
        y1 = y;
        return y;
    }

private:
    TressmorDcFilter (&filters)[2];
    const kxsp_lanes2d coefficient;
    kxsp_lanes2d x1, y1;
};

}  // namespace

bool TressmorDcFilter::isStateFinite() const
{
    return kxsp_all_finite(x1, y1);
}

// The nine smoothers, in declaration order.
const std::array<kxsp_smoother Tressmor::*, 9> Tressmor::kSmoothers = {
    &Tressmor::inputSmoother,      &Tressmor::outputSmoother,  &Tressmor::loGainSmoother,
    &Tressmor::midGainSmoother,    &Tressmor::hiGainSmoother,  &Tressmor::filterFreqSmoother,
    &Tressmor::compressorSmoother, &Tressmor::loXoverSmoother, &Tressmor::hiXoverSmoother,
};

const Tressmor::BandMembers Tressmor::kBandMembers[kZelBandCount] = {
    {&Tressmor::loGainSmoother, &Tressmor::loGain, &Tressmor::loPeak, &Tressmor::loMeter},
    {&Tressmor::midGainSmoother, &Tressmor::midGain, &Tressmor::midPeak, &Tressmor::midMeter},
    {&Tressmor::hiGainSmoother, &Tressmor::hiGain, &Tressmor::hiPeak, &Tressmor::hiMeter},
};

Tressmor::BandState Tressmor::bandState(int band)
{
    const BandMembers& m = kBandMembers[band];
    return {this->*m.gainSmoother, this->*m.gain,         this->*m.peak,
            this->*m.meter,        publishedMeters[band], curEngine[band]};
}

// The smoothers glide once per control step; the output level and the
// compressor amount move more slowly than the rest. The meter followers rise
// at once and fall with a 100 ms time constant in real time.
void Tressmor::initSignalPath()
{
    for (kxsp_smoother Tressmor::*member : kSmoothers) {
        kxsp_smoother* smoother = &(this->*member);
        smoother->setDownsamplingRatio(kControlInterval);
        smoother->recalculate();
    }
    for (kxsp_smoother* smoother : {&outputSmoother, &compressorSmoother}) {
        smoother->setTimeConstant(0.01f);
        smoother->recalculate();
    }

    for (int band = 0; band < kZelBandCount; ++band) {
        mod_lag* meter = &bandState(band).meter;
        mod_lag_init(meter);
        mod_lag_set_attr(meter, kModLagRiseTime, kMeterRiseTime);
        mod_lag_set_attr(meter, kModLagFallTime, kMeterFallTime);
    }

    kxsp_compressor& compressor = postPhases[0].compressor;
    compressor.setInputGain(kCompMorphValues0[kMorphInputGain]);
    compressor.setThreshold(kCompMorphValues0[kMorphThreshold]);
    compressor.setAttack(kCompMorphValues0[kMorphAttack]);
    compressor.setRelease(kCompMorphValues0[kMorphRelease]);
    compressor.setRatio(kCompMorphValues0[kMorphRatio]);
    compressor.setOutputGain(kCompMorphValues0[kMorphOutputGain]);
}

// ---------------------------------------------------------------- signal path

void Tressmor::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioEffectX::setSampleRate(rate);
    // Every object takes the rate from this instance alone, never from a
    // process-wide value another instance could move.
    if (rate == loCrossover[0].getAudioSamplingRate())
        return;
    for (int channel = 0; channel < kNumChannels; ++channel) {
        hiCrossover[channel].setAudioSamplingRate(rate);
        loCrossover[channel].setAudioSamplingRate(rate);
    }
    for (auto& type : engines)
        for (auto& band : type)
            for (zelDistortEngine* engine : band)
                engine->setAudioSamplingRate(rate);
    // Every phase of the oversampled path keeps the base rate's coefficients.
    for (TressmorPostPhase& phase : postPhases)
        phase.setAudioSamplingRate(rate);
    dcCoefficient = TressmorDcFilter::coefficientFor(rate);
    for (kxsp_smoother Tressmor::*member : kSmoothers)
        (this->*member).setAudioSamplingRate(rate);
    for (int band = 0; band < kZelBandCount; ++band)
        mod_lag_set_sampling_rate(&bandState(band).meter, rate);
}

void Tressmor::suspend()
{
    for (TressmorPostPhase& phase : postPhases)
        phase.clear();
    for (TressmorDcFilter& dc : dcFilter)
        dc.clear();
    oversampling.reset();
    followOversamplingFactor();
    setAllSmoothersToTargets();
    for (int band = 0; band < kZelBandCount; ++band)
        bandState(band).peak = 0.0f;
}

void Tressmor::setAllSmoothersToTargets()
{
    inputSmoother.setOutput(paramManager->getDSPValue(kParamInputLevel));
    outputSmoother.setOutput(paramManager->getDSPValue(kParamOutputLevel));
    for (int band = 0; band < kZelBandCount; ++band)
        bandState(band).gainSmoother.setOutput(bandGainTarget(band));
    filterFreqSmoother.setOutput(paramManager->getDSPValue(kParamFilterFrequency));
    compressorSmoother.setOutput(paramManager->getDSPValue(kParamCompressor));
    loXoverSmoother.setOutput(paramManager->getDSPValue(kParamLoXoverFreq));
    hiXoverSmoother.setOutput(paramManager->getDSPValue(kParamHiXoverFreq));
}

// Mode truncated to an integer selects "Series" when it is 1; compared as a
// float, since a wild host value converted to int would be undefined.
bool Tressmor::isSeriesMode() const
{
    float mode = paramManager->getNaturalValue(kParamMode);
    return mode >= 1.0f && mode < 2.0f;
}

// The editor's thread reads what the last control step published.
void Tressmor::getMeterValues(float& hi, float& mid, float& lo)
{
    const bool series = isSeriesMode();
    float level[kZelBandCount];
    for (int band = 0; band < kZelBandCount; ++band) {
        level[band] = publishedMeters[band].level.load(std::memory_order_relaxed);
        if (!series)
            level[band] *= publishedMeters[band].gain.load(std::memory_order_relaxed);
    }
    hi = level[kBandHi];
    mid = level[kBandMid];
    lo = level[kBandLo];
}

void Tressmor::publishMeters()
{
    for (int band = 0; band < kZelBandCount; ++band) {
        const BandState s = bandState(band);
        s.published.level.store(mod_lag_get_output(&s.meter), std::memory_order_relaxed);
        s.published.gain.store(s.gain, std::memory_order_relaxed);
    }
}

// A NaN or infinity in the input would stay in the filters' feedback for
// good; checking the state here, once per control step, costs finite input
// nothing per sample.
void Tressmor::recoverNonFiniteState(int channels)
{
    for (int channel = 0; channel < channels; ++channel) {
        if (!loCrossover[channel].isStateFinite())
            loCrossover[channel].clear();
        if (!hiCrossover[channel].isStateFinite())
            hiCrossover[channel].clear();
        for (int phase = 0; phase < phasesInUse; ++phase)
            if (!postPhases[phase].filter[channel].isStateFinite())
                postPhases[phase].filter[channel].clear();
        if (!dcFilter[channel].isStateFinite())
            dcFilter[channel].clear();
    }
    for (int phase = 0; phase < phasesInUse; ++phase)
        if (!postPhases[phase].compressor.isStateFinite())
            postPhases[phase].compressor.clear();
    for (int band = 0; band < kZelBandCount; ++band) {
        mod_lag* meter = &bandState(band).meter;
        if (!std::isfinite(mod_lag_get_output(meter)))
            mod_lag_clear(meter);
    }
}

void Tressmor::controlStep(int channels)
{
    applyPendingParameters();
    recoverNonFiniteState(channels);
    float hiXover = hiXoverSmoother.process();
    float loXover = loXoverSmoother.process();
    for (int channel = 0; channel < channels; ++channel)
        hiCrossover[channel].setFrequency(hiXover);
    for (int channel = 0; channel < channels; ++channel)
        loCrossover[channel].setFrequency(loXover);

    for (int band = 0; band < kZelBandCount; ++band) {
        const BandState s = bandState(band);
        s.gain = s.gainSmoother.process();
    }
    inputGain = inputSmoother.process();
    outputGain = outputSmoother.process();

    filterFreq = filterFreqSmoother.process();
    const float amount = compressorSmoother.process();
    for (int phase = 0; phase < phasesInUse; ++phase) {
        for (int channel = 0; channel < channels; ++channel)
            postPhases[phase].filter[channel].setFrequency(filterFreq);
        kxsp_compressor& dynamics = postPhases[phase].compressor;
        dynamics.setInputGain(morph(kMorphInputGain, amount));
        dynamics.setOutputGain(morph(kMorphOutputGain, amount));
        dynamics.setThreshold(morph(kMorphThreshold, amount));
    }

    for (int band = 0; band < kZelBandCount; ++band) {
        const BandState s = bandState(band);
        mod_lag_dsp(&s.meter, s.peak);
        s.peak = 0.0f;
    }
    publishMeters();
}

void Tressmor::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0)
        return;
    applyPendingParameters();
    bool series = isSeriesMode();
    if (numOutputsConnected == 2) {
        float* channelInputs[2] = {inputs[0], numInputsConnected == 2 ? inputs[1] : inputs[0]};
        if (series)
            processBlock<true, 2>(channelInputs, outputs, sampleFrames);
        else
            processBlock<false, 2>(channelInputs, outputs, sampleFrames);
    } else if (series) {
        processBlock<true, 1>(inputs, outputs, sampleFrames);
    } else {
        processBlock<false, 1>(inputs, outputs, sampleFrames);
    }
}

// The block is cut into runs that end where a control step is due; within a
// run every stage goes over all its samples before the next stage starts, with
// its state in registers, so that independent recurrences (the channels, the
// low and high sections of the crossovers) overlap. Each stage does exactly
// the arithmetic it would do sample by sample; the stages share no state but
// the filters' alternating offset, which the filter run hands on in the order
// of per-sample processing.
template <bool kSeries, int kChannels>
void Tressmor::processBlock(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    for (VstInt32 done = 0; done < sampleFrames;) {
        if (controlCounter <= 0) {
            controlStep(kChannels);
            controlCounter = kControlInterval;
        }
        const int n = std::min({controlCounter, kControlInterval, static_cast<int>(sampleFrames - done)});
        processRun<kSeries, kChannels>(inputs, outputs, done, n);
        controlCounter -= n;
        done += n;
    }
}

template <bool kSeries, int kChannels>
void Tressmor::processRun(float* const* inputs, float* const* outputs, int offset, int n)
{
    // Per channel, the signal entering each band's engine; in "Series" only
    // the Lo row is used, for the sum of the bands that runs through all three.
    alignas(16) float band[kZelBandCount][kChannels][kControlInterval];
    float peak[kZelBandCount], gain[kZelBandCount];
    for (int b = 0; b < kZelBandCount; ++b) {
        const BandState s = bandState(b);
        peak[b] = s.peak;
        gain[b] = s.gain;
    }

    {
        kxsp_filter_crossover_lr_4* loSplit[kChannels];
        kxsp_filter_crossover_lr_4* hiSplit[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            loSplit[c] = &loCrossover[c];
            hiSplit[c] = &hiCrossover[c];
        }
        kxsp_crossover_lanes<kChannels> loLanes(loSplit), hiLanes(hiSplit);
        for (int i = 0; i < n; ++i) {
            float x[kChannels];
            for (int c = 0; c < kChannels; ++c)
                x[c] = inputs[c][offset + i] * inputGain;
            const BandSplit<kChannels> bands(loLanes, hiLanes, x);
            for (int c = 0; c < kChannels; ++c) {
                const float lo = bands.lo(c), mid = bands.mid(c), hi = bands.hi(c);
                if constexpr (kSeries) {
                    const float sum = lo * gain[kBandLo] + mid * gain[kBandMid] + hi * gain[kBandHi];
                    keepPeak(peak[kBandHi], sum);
                    band[kBandLo][c][i] = sum;
                } else {
                    keepPeak(peak[kBandLo], lo);
                    keepPeak(peak[kBandMid], mid);
                    keepPeak(peak[kBandHi], hi);
                    band[kBandLo][c][i] = lo * gain[kBandLo];
                    band[kBandMid][c][i] = mid * gain[kBandMid];
                    band[kBandHi][c][i] = hi * gain[kBandHi];
                }
            }
        }
    }

    // The engines, the low-pass and the compressor at the effect's rate, or
    // oversampled (or fading between the two); then the output stage.
    float* rows[kChannels];
    for (int c = 0; c < kChannels; ++c)
        rows[c] = band[kBandLo][c];
    const bool oversampled = oversampling.begin();
    if (oversampled) {
        followOversamplingFactor();
        oversampling.runEngines<kSeries, kChannels>(band, curEngine, peak, n);
        filterAndCompressPhases<kChannels>(n);
        for (int c = 0; c < kChannels; ++c)
            oversampling.down(c, rows[c], n);
    } else {
        for (int c = 0; c < kChannels; ++c) {
            if constexpr (kSeries) {
                // The meters show what enters each engine: Hi's input was taken above.
                float* s = rows[c];
                curEngine[kBandHi][c]->processRun(s, n);
                for (int i = 0; i < n; ++i)
                    keepPeak(peak[kBandMid], s[i]);
                curEngine[kBandMid][c]->processRun(s, n);
                for (int i = 0; i < n; ++i)
                    keepPeak(peak[kBandLo], s[i]);
                curEngine[kBandLo][c]->processRun(s, n);
            } else {
                for (int b = 0; b < kZelBandCount; ++b)
                    curEngine[b][c]->processRun(band[b][c], n);
            }
        }
    }
    for (int b = 0; b < kZelBandCount; ++b)
        bandState(b).peak = peak[b];

    // At the effect's rate the low-pass, the compressor and the output stage
    // share one loop, so that their recurrences overlap.
    auto bandSum = [&](int c, int i) {
        if constexpr (kSeries)
            return band[kBandLo][c][i];
        else
            return (band[kBandLo][c][i] + band[kBandMid][c][i]) + band[kBandHi][c][i];
    };
    auto finish = [&](const auto& toOutput) {
        if (!oversampled) {
            filterAndCompress<kChannels>(bandSum, toOutput, n, postPhases[0]);
            return;
        }
        for (int i = 0; i < n; ++i) {
            float y[kChannels];
            for (int c = 0; c < kChannels; ++c)
                y[c] = rows[c][i];
            toOutput(i, y);
        }
    };
    // Output level, DC filter and clip into the host's buffers.
    if constexpr (kChannels == 2) {
        DcStereoRun dc(dcFilter, dcCoefficient);
        finish([&](int i, const float(&y)[kChannels]) {
            const TressmorFrame level = TressmorFrame{y[0], y[1]} * outputGain;
            const kxsp_lanes2d centred = dc.step(__builtin_convertvector(level, kxsp_lanes2d));
            const TressmorFrame out = clipUnit(__builtin_convertvector(centred, TressmorFrame));
            outputs[0][offset + i] = out[0];
            outputs[1][offset + i] = out[1];
        });
    } else {
        finish([&](int i, const float(&y)[kChannels]) {
            outputs[0][offset + i] = clipUnit(dcFilter[0].step(y[0] * outputGain, dcCoefficient));
        });
    }
}

template <int kChannels, class Input, class Output>
void Tressmor::filterAndCompress(const Input& in, const Output& out, int n, TressmorPostPhase& phase)
{
    kxsp_compressor::Run dynamics(phase.compressor);
    float y[kChannels];
    if constexpr (kChannels == 2) {
        kxsp_moog_stereo_run filters(phase.filter[0], phase.filter[1]);
        for (int i = 0; i < n; ++i) {
            const kxsp_lanes2d filtered = filters.step(kxsp_lanes2d{in(0, i), in(1, i)});
            dynamics.processLinked(static_cast<float>(filtered[0]), static_cast<float>(filtered[1]), y[0], y[1]);
            out(i, y);
        }
    } else {
        kxsp_moog_mono_run filters(phase.filter[0]);
        for (int i = 0; i < n; ++i) {
            y[0] = dynamics.processMono(filters.step(in(0, i)));
            out(i, y);
        }
    }
}

// In place: phase k reads and writes samples k, k + factor, ... of each
// channel's high-rate run.
template <int kChannels>
void Tressmor::filterAndCompressPhases(int n)
{
    const int factor = oversampling.runningFactor();
    float* high[kChannels];
    for (int c = 0; c < kChannels; ++c)
        high[c] = oversampling.highRate(c);
    for (int phase = 0; phase < factor; ++phase)
        filterAndCompress<kChannels>([&](int c, int i) { return high[c][phase + i * factor]; },
                                     [&](int i, const float(&y)[kChannels]) {
                                         for (int c = 0; c < kChannels; ++c)
                                             high[c][phase + i * factor] = y[c];
                                     },
                                     n, postPhases[phase]);
}

void Tressmor::followOversamplingFactor()
{
    const int factor = oversampling.runningFactor();
    for (int phase = phasesInUse; phase < factor; ++phase)
        postPhases[phase].takeOver(postPhases[0]);
    phasesInUse = factor;
}
