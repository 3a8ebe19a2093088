// Crossovers: filters that split one input into a low and a high output.
//
// kxsp_filter_crossover_lr_4 is a fourth-order Linkwitz-Riley split: two
// cascaded biquad low-pass sections and two cascaded biquad high-pass
// sections, all at the same frequency and Q 0.707. Neither output is
// inverted, so the two are in phase at the crossover frequency. Because of
// the biquads' sinh-shaped bandwidth term each section is a little less
// peaked than a Butterworth one: each path passes 0.424 (-7.4 dB) of a sine
// at the crossover frequency and the sum of both dips by about 1.4 dB there,
// approaching 0 dB away from it.
//
// The frequency lives in the four sections; the crossover's own frequency,
// resonance and rate fields play no part. clear() does nothing on purpose:
// only a sampling-rate change clears the sections.
#pragma once

#include "kxsp_filters.h"

class kxsp_filter_crossover : public kxsp_filter {
public:
    using kxsp_filter::process;
    // Returns the low output of x and writes the high output to high.
    virtual float process(float x, float& high) = 0;
};

class kxsp_filter_crossover_lr_4 final : public kxsp_filter_crossover {
public:
    // Each section takes the rate, clears its state and recomputes.
    void setAudioSamplingRate(float rate) override;
    // Not a crossover operation: returns x unchanged.
    float process(float x) override { return x; }
    // Hands f to every section; each recomputes only when f is new to it.
    void setFrequency(float hz) override;
    float process(float x, float& high) override { return split(x, high); }

    // The same as process(x, high), not virtual, so that callers get it inlined.
    float split(float x, float& high)
    {
        high = highA.step(highB.step(x));
        return lowA.step(lowB.step(x));
    }

    // clear() keeps the state on purpose; these are for recovering from a
    // non-finite input, which would otherwise stay in the feedback for good.
    bool isStateFinite() const;
    void resetState();

    const kxsp_filter_rbj_low_pass& getLowSectionA() const { return lowA; }
    const kxsp_filter_rbj_low_pass& getLowSectionB() const { return lowB; }
    const kxsp_filter_rbj_high_pass& getHighSectionA() const { return highA; }
    const kxsp_filter_rbj_high_pass& getHighSectionB() const { return highB; }

private:
    kxsp_filter_rbj_low_pass lowA;    // second low stage, gives the low output
    kxsp_filter_rbj_low_pass lowB;    // first low stage, fed with the input
    kxsp_filter_rbj_high_pass highA;  // second high stage, gives the high output
    kxsp_filter_rbj_high_pass highB;  // first high stage, fed with the input
};
