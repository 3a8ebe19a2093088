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
// range by a +-1e-5 offset whose sign flips on every processed sample; each
// filter has its own, or shares one with the other channel of its stereo
// path, so one instance of the effect never changes another's sound. fc is limited to 1.25: from fc = 2
// on the stages' poles leave the unit circle, which low sampling rates with
// a wide-open cutoff would otherwise reach.
//
// kxsp_moog_mono_run and kxsp_moog_stereo_run step one filter, or the two of a
// stereo path side by side in the lanes of an SSE register, for a run of
// samples with the stages in registers; the arithmetic is that of process().
//
// The step arithmetic of each filter is written once, as a template on the
// number type (kxsp_biquad_section, the ladder's Ladder), so that one section
// in float and several side by side in SSE lanes compute the same bits.
// A composite filter calls its sections' process() by its qualified name
// (kxsp_filter_rbj::process), and a caller of the final resonant low-pass gets
// it without the vtable, so both are inlined.
#pragma once

#include "kxsp.h"

#include <atomic>

// Two doubles in one SSE register, for stepping two filters side by side.
typedef double kxsp_lanes2d __attribute__((vector_size(16)));

// The direct-form-I step of a biquad: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2,
// with offset added to the older output delay (kWithOffset false leaves it
// out, so that exact zeros stay exact). T is float for one section or an SSE
// vector for several side by side; the arithmetic and its order are the same.
template <class T>
struct kxsp_biquad_section {
    T b0, b1, b2, a1, a2;
    T x1, x2, y1, y2, scratch;

    template <bool kWithOffset = true>
    T step(T x, T offset)
    {
        const T y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        scratch = y2;
        x2 = x1;
        x1 = x;
        if constexpr (kWithOffset)
            y2 = y1 + offset;
        else
            y2 = y1;
        y1 = y;
        return y;
    }
};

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
    // One step with the denormal offset, whose sign then flips.
    float process(float x) override
    {
        kxsp_biquad_section<float> s = section();
        const float y = s.step(x, denormalOffset);
        keepSection(s);
        denormalOffset = -denormalOffset;
        return y;
    }
    // Q = 10 x + 1: x in 0..1 gives Q 1..11.
    void setResonanceNormalized(float x) override;
    // The terms shared by all biquads: w0, cos w0, sin w0 and alpha, for the
    // stored frequency limited to kMaxFrequencyRatio of the sampling rate.
    void recalculate() override;
    // Above half the sampling rate sin w0 turns negative, alpha with it, and
    // the poles leave the unit circle; close below it they sit on the edge.
    // At 0.45 of the rate (Q 0.707) alpha is still 0.24 and the poles' radius
    // 0.79, so a section is stable at any rate. At 44.1 kHz and above the
    // limit is 19.8 kHz or more, so crossover frequencies in the audio band
    // keep the exact coefficients they had without it. A NaN passes through.
    static constexpr float kMaxFrequencyRatio = 0.45f;
    // The frequency the coefficients are computed from.
    float coefficientFrequency() const;
    // The same step without the offset: exact zeros stay exact.
    virtual float processIgnoreDenormals(float x)
    {
        kxsp_biquad_section<float> s = section();
        const float y = s.step<false>(x, 0.0f);
        keepSection(s);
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
    bool isStateFinite() const { return kxsp_all_finite(x1, x2, y1, y2); }

    // The signal state, for callers that advance several sections side by
    // side with the state in registers (kxsp_crossover_lanes) and hand it
    // back afterwards.
    struct SignalState {
        float x1, x2, y1, y2, scratch, denormalOffset;
    };
    SignalState getSignalState() const { return {x1, x2, y1, y2, scratch, denormalOffset}; }
    void setSignalState(const SignalState& s)
    {
        x1 = s.x1;
        x2 = s.x2;
        y1 = s.y1;
        y2 = s.y2;
        scratch = s.scratch;
        denormalOffset = s.denormalOffset;
    }

protected:
    kxsp_biquad_section<float> section() const { return {b0, b1, b2, a1, a2, x1, x2, y1, y2, scratch}; }
    void keepSection(const kxsp_biquad_section<float>& s)
    {
        x1 = s.x1;
        x2 = s.x2;
        y1 = s.y1;
        y2 = s.y2;
        scratch = s.scratch;
    }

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

    // Forgets the stages; the offset and the coefficients are kept.
    void clear() override;
    kxsp_filter_kx_moog(const kxsp_filter_kx_moog&) = delete;
    kxsp_filter_kx_moog& operator=(const kxsp_filter_kx_moog&) = delete;

    // From now on this filter steps other's offset instead of its own, as the
    // two channels of one stereo path do: stepped in turn, left first, the
    // left one meets it with one sign and the right one with the other.
    // other must outlive this filter.
    void shareOffsetWith(kxsp_filter_kx_moog& other) { teenyNoise = other.teenyNoise; }
    // Takes other's rate, settings, coefficients and stages, so that it goes
    // on where other stands; the offset stays this filter's own.
    void takeOver(const kxsp_filter_kx_moog& other);

    // One step of the ladder below; the offset flips on every sample.
    float process(float x) override
    {
        Ladder<double> stages = ladder();
        const double noise = *teenyNoise;
        *teenyNoise = -noise;
        const double y = stages.step(x, noise);
        keepStages(stages);
        return static_cast<float>(y);
    }
    void setFrequency(float hz) override;
    // Stores s = 0.4 r; an r giving the stored s again changes nothing.
    void setResonance(float r) override;
    // r = 10.5 x: x in 0..1 gives s in 0..4.2.
    void setResonanceNormalized(float x) override;
    void recalculate() override;

    // False once a non-finite sample has reached the stages.
    bool isStateFinite() const { return kxsp_all_finite(in1, in2, in3, in4, out1, out2, out3, out4); }
    double getNormalizedFrequency() const { return normalizedFrequency; }
    double getFc() const { return fc; }
    double getFeedback() const { return feedback; }
    double getOneMinusFc() const { return oneMinusFc; }
    double getFc4() const { return fc4; }
    double getTeenyNoise() const { return *teenyNoise; }

private:
    friend class kxsp_moog_mono_run;
    friend class kxsp_moog_stereo_run;

    // The stages and the per-run constants of process(), in locals or lanes.
    template <class T>
    struct Ladder {
        T in1, in2, in3, in4, out1, out2, out3, out4;
        T feedback, drive, gain, oneMinusFc;

        T step(T x, T noise)
        {
            T a = x - out4 * feedback + x * drive;
            a = clampDrive(a);
            a += noise;
            const T input = a * gain;
            out1 = input + 0.3 * in1 + oneMinusFc * out1;
            in1 = input;
            out2 = out1 + 0.3 * in2 + oneMinusFc * out2;
            in2 = out1;
            out3 = out2 + 0.3 * in3 + oneMinusFc * out3;
            in3 = out2;
            out4 = out3 + 0.3 * in4 + oneMinusFc * out4;
            in4 = out3;
            return out4;
        }
    };
    template <class T>
    static T clampDrive(T a)
    {
        // Written as in process(): a NaN fails both tests and passes through.
        a = a < -0.99 ? T{} - 0.99 : a;
        return a > 0.99 ? T{} + 0.99 : a;
    }
    Ladder<double> ladder() const
    {
        return {in1,           in2,       in3, in4, out1, out2, out3, out4, feedback, resonance * 0.75 + 1.0,
                0.35013 * fc4, oneMinusFc};
    }
    static Ladder<kxsp_lanes2d> pairOf(const Ladder<double>& l, const Ladder<double>& r)
    {
        Ladder<kxsp_lanes2d> s;
        s.in1 = kxsp_lanes2d{l.in1, r.in1};
        s.in2 = kxsp_lanes2d{l.in2, r.in2};
        s.in3 = kxsp_lanes2d{l.in3, r.in3};
        s.in4 = kxsp_lanes2d{l.in4, r.in4};
        s.out1 = kxsp_lanes2d{l.out1, r.out1};
        s.out2 = kxsp_lanes2d{l.out2, r.out2};
        s.out3 = kxsp_lanes2d{l.out3, r.out3};
        s.out4 = kxsp_lanes2d{l.out4, r.out4};
        s.feedback = kxsp_lanes2d{l.feedback, r.feedback};
        s.drive = kxsp_lanes2d{l.drive, r.drive};
        s.gain = kxsp_lanes2d{l.gain, r.gain};
        s.oneMinusFc = kxsp_lanes2d{l.oneMinusFc, r.oneMinusFc};
        return s;
    }
    static Ladder<double> laneOf(const Ladder<kxsp_lanes2d>& s, int lane)
    {
        return {s.in1[lane],  s.in2[lane],  s.in3[lane],      s.in4[lane],   s.out1[lane], s.out2[lane],
                s.out3[lane], s.out4[lane], s.feedback[lane], s.drive[lane], s.gain[lane], s.oneMinusFc[lane]};
    }
    void keepStages(const Ladder<double>& s)
    {
        in1 = s.in1, in2 = s.in2, in3 = s.in3, in4 = s.in4;
        out1 = s.out1, out2 = s.out2, out3 = s.out3, out4 = s.out4;
    }

    void computeCoefficients();

    double normalizedFrequency = 0.0;
    double in1 = 0.0, in2 = 0.0, in3 = 0.0, in4 = 0.0;
    double out1 = 0.0, out2 = 0.0, out3 = 0.0, out4 = 0.0;
    double fc = 0.0;
    double feedback = 0.0;
    double oneMinusFc = 0.0;
    double fc4 = 0.0;

    // The offset that keeps the stages out of the denormal range; its own, so
    // that no other filter's processing moves it.
    static constexpr double kTeenyNoise = 1e-5;
    double ownNoise = kTeenyNoise;
    double* teenyNoise = &ownNoise;
};

// process() of one filter, or of two (the channels of a stereo path, left in
// lane 0), for a run of samples, the stages in registers from construction
// until destruction, when they go back into the filters; the filters must not
// be used meanwhile. The arithmetic is that of process(). Two filters are stepped
// as a caller alternating between them, left first, would when they share
// one offset (shareOffsetWith): the left one always meets it with one sign and
// the right one with the other, and a run leaves it as it found it.
class kxsp_moog_mono_run {
public:
    explicit kxsp_moog_mono_run(kxsp_filter_kx_moog& f) : filter(f), ladder(f.ladder()), noise(*f.teenyNoise) {}
    ~kxsp_moog_mono_run()
    {
        *filter.teenyNoise = noise;
        filter.keepStages(ladder);
    }
    kxsp_moog_mono_run(const kxsp_moog_mono_run&) = delete;
    kxsp_moog_mono_run& operator=(const kxsp_moog_mono_run&) = delete;

    float step(float x)
    {
        const double y = ladder.step(x, noise);
        noise = -noise;
        return static_cast<float>(y);
    }

private:
    kxsp_filter_kx_moog& filter;
    kxsp_filter_kx_moog::Ladder<double> ladder;
    double noise;
};

class kxsp_moog_stereo_run {
public:
    kxsp_moog_stereo_run(kxsp_filter_kx_moog& leftFilter, kxsp_filter_kx_moog& rightFilter)
        : left(leftFilter), right(rightFilter)
    {
        ladder = kxsp_filter_kx_moog::pairOf(left.ladder(), right.ladder());
        const double noise = *left.teenyNoise;
        noises = kxsp_lanes2d{noise, -noise};
    }
    ~kxsp_moog_stereo_run()
    {
        left.keepStages(kxsp_filter_kx_moog::laneOf(ladder, 0));
        right.keepStages(kxsp_filter_kx_moog::laneOf(ladder, 1));
    }
    kxsp_moog_stereo_run(const kxsp_moog_stereo_run&) = delete;
    kxsp_moog_stereo_run& operator=(const kxsp_moog_stereo_run&) = delete;

    // The left and right inputs in lanes 0 and 1, as doubles.
    kxsp_lanes2d step(kxsp_lanes2d x) { return ladder.step(x, noises); }

private:
    kxsp_filter_kx_moog& left;
    kxsp_filter_kx_moog& right;
    kxsp_filter_kx_moog::Ladder<kxsp_lanes2d> ladder;
    kxsp_lanes2d noises;
};
