// Filters: the common filter interface, second-order (biquad) low- and
// high-pass sections, and a four-pole resonant low-pass.
//
// kxsp_filter adds a frequency and a resonance to kxsp_block. Both setters
// skip the coefficient work when the value has not changed (a NaN always
// counts as a change), so a caller may hand a smoothed value every few
// samples at little cost. A sampling-rate change clears the state and
// recomputes the coefficients for the stored frequency in Hz.
//
// kxsp_filter_rbj is a direct-form-I biquad with the low- and high-pass
// coefficients of R. Bristow-Johnson's cookbook, except that the bandwidth
// term is alpha = sin(w0) * sinh(1 / (2Q)) instead of sin(w0) / (2Q): at
// Q 0.707 that gives a section a little less peaked than a Butterworth one
// (about Q 0.65), which is what gives the crossovers built from them their
// characteristic 1.4 dB dip. To keep the feedback path out of the denormal
// range in silence, an offset of +-1e-12 whose sign flips every sample is
// added to the older output delay; processIgnoreDenormals leaves it out.
//
// kxsp_filter_kx_moog models a transistor-ladder low-pass with the common
// four one-pole-stage digital approximation (each stage: a zero at -0.3 and a
// pole at 1 - fc), feedback from the last stage to the input, an input drive
// of 2 + 0.75 s that grows with the resonance s, and a hard clamp of the
// driven input to +-0.99. The stored cutoff is not the -3 dB point. State and
// coefficients are double precision. Silence is kept out of the denormal
// range by one +-1e-5 offset, shared by every instance, whose sign flips on
// every processed sample of any instance. fc is limited to 1.25: from fc = 2
// on the stages' poles leave the unit circle, which low sampling rates with
// a wide-open cutoff would otherwise reach.
#pragma once

#include "kxsp.h"

#include <atomic>

class kxsp_filter : public kxsp_block {
public:
    // Takes the rate, then clears and recalculates (the subclass's versions).
    void setAudioSamplingRate(float rate) override;
    float process(float x) override = 0;

    virtual void setFrequency(float hz);
    virtual void setResonance(float resonance);
    virtual void setResonanceNormalized(float x);
    virtual void recalculate() {}

    float getFrequency() const { return frequency; }
    float getResonance() const { return resonance; }

protected:
    float frequency = 0.0f;
    float resonance = 0.0f;
};

class kxsp_filter_rbj : public kxsp_filter {
public:
    kxsp_filter_rbj();

    // Forgets the signal; the denormal offset keeps its value and sign.
    void clear() override;
    float process(float x) override { return step(x); }
    // Q = 10 x + 1: x in 0..1 gives Q 1..11.
    void setResonanceNormalized(float x) override;
    // The terms shared by all biquads: w0, cos w0, sin w0 and alpha.
    void recalculate() override;
    // The same step without the offset: exact zeros stay exact.
    virtual float processIgnoreDenormals(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        scratch = y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // One step with the denormal offset; the same as process, but not virtual
    // so that composite filters get it inlined.
    float step(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        scratch = y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + denormalOffset;
        y1 = y;
        denormalOffset = -denormalOffset;
        return y;
    }

    float getA1() const { return a1; }
    float getA2() const { return a2; }
    float getB0() const { return b0; }
    float getB1() const { return b1; }
    float getB2() const { return b2; }
    float getOmega() const { return omega; }
    float getAlpha() const { return alpha; }
    float getDenormalOffset() const { return denormalOffset; }
    // False once a non-finite sample has reached the signal state.
    bool isStateFinite() const;

protected:
    float a1 = 0.0f, a2 = 0.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f;
    float y1 = 0.0f, y2 = 0.0f;
    float scratch = 0.0f;
    float omega = 0.0f;
    float cosOmega = 0.0f, sinOmega = 0.0f;
    float alpha = 0.0f;
    float denormalOffset = 1e-12f;
};

class kxsp_filter_rbj_low_pass : public kxsp_filter_rbj {
public:
    kxsp_filter_rbj_low_pass();
    void recalculate() override;
};

class kxsp_filter_rbj_high_pass : public kxsp_filter_rbj {
public:
    kxsp_filter_rbj_high_pass();
    void recalculate() override;
};

class kxsp_filter_kx_moog final : public kxsp_filter {
public:
    // Largest fc the one-pole stages are given (see the header comment).
    static constexpr double kMaxFc = 1.25;

    kxsp_filter_kx_moog();

    // Forgets the stages; the shared offset and the coefficients are kept.
    void clear() override;
    float process(float x) override { return step(x); }
    void setFrequency(float hz) override;
    // Stores s = 0.4 r; an r giving the stored s again changes nothing.
    void setResonance(float r) override;
    // r = 10.5 x: x in 0..1 gives s in 0..4.2.
    void setResonanceNormalized(float x) override;
    void recalculate() override;

    // The same as process, not virtual, so that callers get it inlined.
    float step(float x)
    {
        double a = x - out4 * feedback + x * (resonance * 0.75 + 1.0);
        if (a < -0.99)
            a = -0.99;
        else if (a > 0.99)
            a = 0.99;
        // Plain load and store: every instance runs on the one audio thread,
        // the atomic only keeps several effects on several threads defined.
        const double noise = teenyNoise.load(std::memory_order_relaxed);
        a += noise;
        teenyNoise.store(-noise, std::memory_order_relaxed);

        const double input = a * (0.35013 * fc4);
        out1 = input + 0.3 * in1 + oneMinusFc * out1;
        in1 = input;
        out2 = out1 + 0.3 * in2 + oneMinusFc * out2;
        in2 = out1;
        out3 = out2 + 0.3 * in3 + oneMinusFc * out3;
        in3 = out2;
        out4 = out3 + 0.3 * in4 + oneMinusFc * out4;
        in4 = out3;
        return static_cast<float>(out4);
    }

    // False once a non-finite sample has reached the stages.
    bool isStateFinite() const;
    double getNormalizedFrequency() const { return normalizedFrequency; }
    double getFc() const { return fc; }
    double getFeedback() const { return feedback; }
    double getOneMinusFc() const { return oneMinusFc; }
    double getFc4() const { return fc4; }
    static double getTeenyNoise() { return teenyNoise.load(std::memory_order_relaxed); }

private:
    void computeCoefficients();

    double normalizedFrequency = 0.0;
    double in1 = 0.0, in2 = 0.0, in3 = 0.0, in4 = 0.0;
    double out1 = 0.0, out2 = 0.0, out3 = 0.0, out4 = 0.0;
    double fc = 0.0;
    double feedback = 0.0;
    double oneMinusFc = 0.0;
    double fc4 = 0.0;

    static std::atomic<double> teenyNoise;
};
