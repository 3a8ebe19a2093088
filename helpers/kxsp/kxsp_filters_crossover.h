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
//
// splitRun processes a run of samples of one or two channels at once: the
// sections sit side by side in the four lanes of an SSE vector (kxsp_biquad_lanes),
// the low sections of the channels first, then the high ones, with their state
// in registers for the whole run. Each lane does exactly the arithmetic of
// kxsp_filter_rbj::step, in the same order, so the outputs are the bits that
// split() gives sample by sample; only the independent sections overlap.
#pragma once

#include "kxsp_filters.h"

typedef float kxsp_lanes4 __attribute__((vector_size(16)));

// Up to four biquad sections stepped together, one per lane. An idle lane
// (a null section) has zero coefficients and state and outputs zeros.
class kxsp_biquad_lanes {
public:
    static constexpr int kLanes = 4;

    // sections points to kLanes entries.
    explicit kxsp_biquad_lanes(const kxsp_filter_rbj* const* sections)
    {
        for (int lane = 0; lane < kLanes; ++lane) {
            const kxsp_filter_rbj* f = sections[lane];
            if (f == nullptr)
                continue;
            const kxsp_filter_rbj::SignalState s = f->getSignalState();
            b0[lane] = f->getB0();
            b1[lane] = f->getB1();
            b2[lane] = f->getB2();
            a1[lane] = f->getA1();
            a2[lane] = f->getA2();
            x1[lane] = s.x1;
            x2[lane] = s.x2;
            y1[lane] = s.y1;
            y2[lane] = s.y2;
            scratch[lane] = s.scratch;
            offset[lane] = s.denormalOffset;
        }
    }

    // Hands the state back to the sections it came from.
    void store(kxsp_filter_rbj* const* sections) const
    {
        for (int lane = 0; lane < kLanes; ++lane)
            if (sections[lane] != nullptr)
                sections[lane]->setSignalState({x1[lane], x2[lane], y1[lane], y2[lane], scratch[lane], offset[lane]});
    }

    // kxsp_filter_rbj::step in every lane.
    kxsp_lanes4 step(kxsp_lanes4 x)
    {
        const kxsp_lanes4 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        scratch = y2;
        x2 = x1;
        x1 = x;
        y2 = y1 + offset;
        y1 = y;
        offset = -offset;
        return y;
    }

private:
    kxsp_lanes4 b0{}, b1{}, b2{}, a1{}, a2{};
    kxsp_lanes4 x1{}, x2{}, y1{}, y2{}, scratch{}, offset{};
};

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

    // split() for every sample of a run of n on one or two channels at once:
    // low[c][i] and high[c][i] are the outputs of crossovers[c] (distinct
    // objects) for in[c][i]. The output arrays may be the input arrays.
    template <int kChannels>
    static void splitRun(kxsp_filter_crossover_lr_4* const (&crossovers)[kChannels],
                         const float* const (&in)[kChannels], float* const (&low)[kChannels],
                         float* const (&high)[kChannels], int n)
    {
        static_assert(kChannels == 1 || kChannels == 2, "one or two channels");
        kxsp_filter_rbj* first[kxsp_biquad_lanes::kLanes] = {};
        kxsp_filter_rbj* second[kxsp_biquad_lanes::kLanes] = {};
        for (int c = 0; c < kChannels; ++c) {
            first[c] = &crossovers[c]->lowB;
            first[kChannels + c] = &crossovers[c]->highB;
            second[c] = &crossovers[c]->lowA;
            second[kChannels + c] = &crossovers[c]->highA;
        }
        kxsp_biquad_lanes stageB(first), stageA(second);
        for (int i = 0; i < n; ++i) {
            kxsp_lanes4 x;
            if constexpr (kChannels == 2)
                x = kxsp_lanes4{in[0][i], in[1][i], in[0][i], in[1][i]};
            else
                x = kxsp_lanes4{in[0][i], in[0][i], 0.0f, 0.0f};
            const kxsp_lanes4 y = stageA.step(stageB.step(x));
            for (int c = 0; c < kChannels; ++c) {
                low[c][i] = y[c];
                high[c][i] = y[kChannels + c];
            }
        }
        stageB.store(first);
        stageA.store(second);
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
