/*
 * Turns the filters' settings (frequency, resonance and sampling rate) into the coefficients their
 * per-sample steps read. A setter stores its value before recalculating, because the recalculation
 * takes no arguments and reads the members. A biquad first refreshes the angle and bandwidth terms
 * both types share, then builds its own coefficients from them; the ladder has one routine for
 * everything. A new frequency or resonance leaves the signal state alone, while a new sampling
 * rate also clears it.
 */
#include "kxsp_filters.h"

#include <cmath>

// ---------------------------------------------------------------- kxsp_filter

void kxsp_filter::setAudioSamplingRate(float rate)
{
    // Must come first: recalculate() reads the rate or period stored here.
    kxsp_block::setAudioSamplingRate(rate);
    clear();
    recalculate();
}

void kxsp_filter::setFrequency(float hz)
{
    if (hz == frequency)
        return;
    frequency = hz;
    recalculate();
}

void kxsp_filter::setResonance(float r)
{
    if (r == resonance)
        return;
    resonance = r;
    recalculate();
}

void kxsp_filter::setResonanceNormalized(float x)
{
    setResonance(x);
}

// ------------------------------------------------------------ kxsp_filter_rbj

namespace {
constexpr float kDefaultFrequency = 1000.0f;
constexpr float kDefaultQ = 0.707f;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

float kxsp_filter_rbj::coefficientFrequency() const
{
    const float highest = kMaxFrequencyRatio * audioSamplingRate;
    return frequency > highest ? highest : frequency;
}

kxsp_filter_rbj::kxsp_filter_rbj()
{
    frequency = kDefaultFrequency;
    resonance = kDefaultQ;
}

void kxsp_filter_rbj::clear()
{
    x1 = x2 = 0.0f;
    y1 = y2 = 0.0f;
    scratch = 0.0f;
}

void kxsp_filter_rbj::setResonanceNormalized(float x)
{
    setResonance(10.0f * x + 1.0f);
}

void kxsp_filter_rbj::recalculate()
{
    omega = static_cast<float>(coefficientFrequency() * kTwoPi / audioSamplingRate);
    cosOmega = cosf(omega);
    sinOmega = sinf(omega);
    // The resonance must not be 0 here. At 1 kHz, 44.1 kHz and Q 0.707, omega is 0.1425 and alpha
    // about 0.142 * 0.768 = 0.109.
    alpha = sinOmega * sinhf(1.0f / (2.0f * resonance));
}

kxsp_filter_rbj_low_pass::kxsp_filter_rbj_low_pass()
{
    resonance = kDefaultQ;
    // The base constructor sets only the settings; without this call the coefficients would stay 0
    // and the output silent.
    kxsp_filter_rbj_low_pass::recalculate();
}

void kxsp_filter_rbj_low_pass::recalculate()
{
    kxsp_filter_rbj::recalculate();
    const float c = cosOmega;
    // Dividing by 1 + alpha here spares the step a division. The gain for a constant input is
    // exactly 1 in theory, as b0 + b1 + b2 and 1 + a1 + a2 are both 2(1 - c)n.
    const float n = 1.0f / (1.0f + alpha);
    b0 = (1.0f - c) * 0.5f * n;
    b1 = (1.0f - c) * n;
    b2 = b0;
    a1 = -2.0f * c * n;
    a2 = (1.0f - alpha) * n;
}

kxsp_filter_rbj_high_pass::kxsp_filter_rbj_high_pass()
{
    resonance = kDefaultQ;
    kxsp_filter_rbj_high_pass::recalculate();
}

void kxsp_filter_rbj_high_pass::recalculate()
{
    kxsp_filter_rbj::recalculate();
    const float c = cosOmega;
    const float n = 1.0f / (1.0f + alpha);
    b0 = (1.0f + c) * 0.5f * n;
    // b1 cancels b0 + b2, so a constant input is blocked.
    b1 = (-1.0f - c) * n;
    b2 = b0;
    a1 = -2.0f * c * n;
    a2 = (1.0f - alpha) * n;
}

// -------------------------------------------------------- kxsp_filter_kx_moog

kxsp_filter_kx_moog::kxsp_filter_kx_moog()
{
    frequency = 20.0f;
    resonance = 0.0f;
    computeCoefficients();
}

void kxsp_filter_kx_moog::clear()
{
    in1 = in2 = in3 = in4 = 0.0;
    out1 = out2 = out3 = out4 = 0.0;
}

// Copies member by member, so a new state or coefficient member must be added here too.
void kxsp_filter_kx_moog::takeOver(const kxsp_filter_kx_moog& other)
{
    audioSamplingRate = other.audioSamplingRate;
    audioSamplingPeriod = other.audioSamplingPeriod;
    samplesPerMillisecond = other.samplesPerMillisecond;
    frequency = other.frequency;
    resonance = other.resonance;
    normalizedFrequency = other.normalizedFrequency;
    fc = other.fc;
    feedback = other.feedback;
    oneMinusFc = other.oneMinusFc;
    fc4 = other.fc4;
    in1 = other.in1, in2 = other.in2, in3 = other.in3, in4 = other.in4;
    out1 = other.out1, out2 = other.out2, out3 = other.out3, out4 = other.out4;
}

void kxsp_filter_kx_moog::setFrequency(float hz)
{
    if (hz == frequency)
        return;
    frequency = hz;
    computeCoefficients();
}

void kxsp_filter_kx_moog::setResonance(float r)
{
    // The change test compares like with like: the scaled value. Comparing r
    // with the stored s would ignore, for instance, 0.5 followed by 0.2.
    const float s = r * 0.1f * 4.0f;
    if (s == resonance)
        return;
    resonance = s;
    // The same formula as in computeCoefficients(); keep both alike. At fc 1.25 and s 4 it gives 4
    // * 0.766 = 3.06.
    feedback = resonance * (1.0 - 0.15 * fc * fc);
}

void kxsp_filter_kx_moog::setResonanceNormalized(float x)
{
    setResonance(10.5f * x);
}

void kxsp_filter_kx_moog::recalculate()
{
    computeCoefficients();
}

void kxsp_filter_kx_moog::computeCoefficients()
{
    normalizedFrequency = frequency * 2.0 * audioSamplingPeriod;
    // 1 kHz at 44.1 kHz gives 0.0454 * 1.16 = 0.0526; the limit takes hold above about 0.539 of
    // the rate, 23.8 kHz here.
    fc = normalizedFrequency * 1.16;
    // A NaN cutoff passes through: the test is false for it.
    if (fc > kMaxFc)
        fc = kMaxFc;
    feedback = resonance * (1.0 - 0.15 * fc * fc);
    oneMinusFc = 1.0 - fc;
    fc4 = (fc * fc) * (fc * fc);
}
