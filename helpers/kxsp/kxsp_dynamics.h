// Dynamics processors: a feed-forward peak compressor with a hard knee.
//
// kxsp_dynamics holds the settings every dynamics processor shares (ratio,
// threshold and gains in dB, attack and release in seconds); each setter
// stores only a changed value (a NaN always counts as a change).
//
// kxsp_compressor detects the peak level with a one-pole follower that
// always releases and, when the input is above it, also attacks:
//   e -= e * release;  if (d > e) e += (d - e) * attack;
// The level L = 20 log10(e) (e floored at 1e-5, so -100 dB) is compared with
// the threshold T and the gain is 10^((1/ratio - 1)(L - T) / 20) above it and
// 1 below it; with a ratio of 1000 it is practically a limiter. In stereo one
// detector follows the louder channel and both channels get its gain.
// clear() puts the envelope at 1.0 (0 dB), so processing resumes attenuated
// and releases from there. A silent input lets the envelope decay without
// end; once it would turn denormal it is flushed to zero, which changes no
// output (anything below 1e-5 counts as -100 dB) but keeps the release step
// off the slow denormal path.
//
// kxsp_compressor::Run processes a run of samples with the envelope and the
// settings in registers. Where the envelope is well below the threshold the
// detector returns the gain 1 without taking the logarithm (see
// unityEnvelopeBelow): the comparison's outcome is certain there, so every
// gain is still exactly what the full formula gives.
#pragma once

#include "kxsp.h"

#include <bit>
#include <cmath>
#include <cstdint>

class kxsp_dynamics : public kxsp_block {
public:
    float process(float x) override = 0;

    virtual void setRatio(float ratio);
    virtual void setThreshold(float dB);
    virtual void setInputGain(float dB);
    virtual void setOutputGain(float dB);
    virtual void setAttack(float seconds);
    virtual void setRelease(float seconds);
    virtual void processStereo(float left, float right, float& outLeft, float& outRight) = 0;

    float getRatio() const { return ratio; }
    float getThreshold() const { return threshold; }
    float getAttack() const { return attack; }
    float getRelease() const { return release; }
    float getInputGain() const { return inputGain; }
    float getOutputGain() const { return outputGain; }

protected:
    float ratio = 0.0f;
    float threshold = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    float inputGain = 0.0f;
    float outputGain = 0.0f;
};

class kxsp_compressor final : public kxsp_dynamics {
    static constexpr float kEnvelopeFloor = 1e-5f;  // -100 dB
    static constexpr std::uint32_t kExponentBits = 0x7f800000u;

    // The settings the detector reads, copied so that a run keeps them in registers.
    struct Detector {
        float releaseCoefficient, attackCoefficient, workingThreshold;
        float slope;       // 1 / ratio - 1, the same for every sample
        float unityBelow;  // see unityEnvelopeBelow

        // Advances the envelope by one detected peak and returns the gain.
        float follow(float& envelope, float detected) const
        {
            envelope = envelope - envelope * releaseCoefficient;
            if ((std::bit_cast<std::uint32_t>(envelope) & kExponentBits) == 0)
                envelope = 0.0f;
            if (detected > envelope)
                envelope = envelope + (detected - envelope) * attackCoefficient;
            const float e = envelope < kEnvelopeFloor ? kEnvelopeFloor : envelope;
            if (e < unityBelow)
                return 1.0f;  // what powf(10, 0) gives below the threshold
            const float level = 20.0f * log10f(e);
            const float exponent = workingThreshold > level ? 0.0f : slope * (level - workingThreshold) / 20.0f;
            return powf(10.0f, exponent);
        }
    };

public:
    kxsp_compressor();

    // Envelope back to 1.0 (0 dB); the settings are kept.
    void clear() override;
    // Takes the rate and recomputes both time coefficients in seconds.
    void setAudioSamplingRate(float rate) override;
    float process(float x) override { return processMono(x); }
    void setRatio(float ratio) override;
    void setThreshold(float dB) override;
    void setInputGain(float dB) override;
    void setOutputGain(float dB) override;
    void setAttack(float seconds) override;
    void setRelease(float seconds) override;
    void processStereo(float left, float right, float& outLeft, float& outRight) override
    {
        processLinked(left, right, outLeft, outRight);
    }

    // The same as process and processStereo, not virtual, so that callers
    // get them inlined.
    float processMono(float x)
    {
        const float in = inputGainLinear * x;
        const float gain = follow(fabsf(in));
        return in * outputGainLinear * gain;
    }
    void processLinked(float left, float right, float& outLeft, float& outRight)
    {
        const float detectedLeft = fabsf(inputGainLinear * left);
        const float detectedRight = fabsf(inputGainLinear * right);
        const float gain = follow(detectedRight > detectedLeft ? detectedRight : detectedLeft);
        outLeft = inputGainLinear * left * gain * outputGainLinear;
        outRight = inputGainLinear * right * gain * outputGainLinear;
    }

    // processMono or processLinked for a run of samples, with the envelope
    // and the settings in registers from construction until destruction, when
    // the envelope goes back into the compressor; it must not be used meanwhile.
    class Run {
    public:
        explicit Run(kxsp_compressor& c)
            : compressor(c), detector(c.detector()), inGain(c.inputGainLinear), outGain(c.outputGainLinear),
              envelope(c.envelope)
        {
        }
        ~Run() { compressor.envelope = envelope; }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        float processMono(float x)
        {
            const float in = inGain * x;
            const float gain = detector.follow(envelope, fabsf(in));
            return in * outGain * gain;
        }
        void processLinked(float left, float right, float& outLeft, float& outRight)
        {
            const float detectedLeft = fabsf(inGain * left);
            const float detectedRight = fabsf(inGain * right);
            const float gain = detector.follow(envelope, detectedRight > detectedLeft ? detectedRight : detectedLeft);
            outLeft = inGain * left * gain * outGain;
            outRight = inGain * right * gain * outGain;
        }

    private:
        kxsp_compressor& compressor;
        const Detector detector;
        const float inGain, outGain;
        float envelope;
    };

    float getAttackCoefficient() const { return attackCoefficient; }
    float getReleaseCoefficient() const { return releaseCoefficient; }
    float getInputGainLinear() const { return inputGainLinear; }
    float getOutputGainLinear() const { return outputGainLinear; }
    float getEnvelope() const { return envelope; }
    bool isStateFinite() const { return std::isfinite(envelope); }

private:
    Detector detector()
    {
        // A NaN threshold is never equal to itself and simply never finds a bound.
        if (!(unityThreshold == workingThreshold)) {
            unityThreshold = workingThreshold;
            unityBound = unityEnvelopeBelow(workingThreshold);
        }
        return {releaseCoefficient, attackCoefficient, workingThreshold, 1.0f / ratio - 1.0f, unityBound};
    }

    // An envelope below the returned value is so far under the threshold
    // (0.01 dB, where log10f is off by a few millionths of a dB at most) that
    // its level needs no logarithm to be known below it: the gain is 1. Only
    // work is saved; every gain is what the logarithm would have given.
    static float unityEnvelopeBelow(float thresholdDB)
    {
        const double bound = std::pow(10.0, (static_cast<double>(thresholdDB) - 0.01) / 20.0);
        float below = static_cast<float>(bound);
        if (below > bound)
            below = std::nextafter(below, 0.0f);
        return below;  // NaN for a NaN threshold: no envelope is below it
    }

    float follow(float detected) { return detector().follow(envelope, detected); }

    float workingThreshold = 0.0f;
    float unityThreshold = NAN;  // the threshold unityBound was found for
    float unityBound = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float inputGainLinear = 1.0f;
    float outputGainLinear = 1.0f;
    float envelope = 1.0f;
};
