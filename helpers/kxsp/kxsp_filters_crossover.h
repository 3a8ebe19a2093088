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
// resonance and rate fields play no part. The effect never clears its
// crossovers but after a non-finite input or a sampling-rate change; clear()
// forgets the sections' signal and keeps their frequency.
//
// kxsp_crossover_lanes runs the crossovers of one or two channels at once: the
// sections sit side by side in the four lanes of an SSE vector (kxsp_biquad_lanes),
// the low sections of the channels first, then the high ones, with their state
// in registers for a run of samples. Each lane runs the biquads' one step
// arithmetic (kxsp_biquad_section), so the outputs are the bits that
// process(x, high) gives sample by sample; only the independent sections
// overlap. lowOf and highOf name the lanes of a split's result.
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
        // Every lane is written, an idle one with zeros: a zero-initialised
        // member would cost a block clear on every run.
        for (int lane = 0; lane < kLanes; ++lane) {
            const kxsp_filter_rbj* f = sections[lane];
            const bool used = f != nullptr;
            const kxsp_filter_rbj::SignalState s = used ? f->getSignalState() : kxsp_filter_rbj::SignalState{};
            lanes.b0[lane] = used ? f->getB0() : 0.0f;
            lanes.b1[lane] = used ? f->getB1() : 0.0f;
            lanes.b2[lane] = used ? f->getB2() : 0.0f;
            lanes.a1[lane] = used ? f->getA1() : 0.0f;
            lanes.a2[lane] = used ? f->getA2() : 0.0f;
            lanes.x1[lane] = s.x1;
            lanes.x2[lane] = s.x2;
            lanes.y1[lane] = s.y1;
            lanes.y2[lane] = s.y2;
            lanes.scratch[lane] = s.scratch;
            offset[lane] = s.denormalOffset;
        }
    }

    // Hands the state back to the sections it came from.
    void store(kxsp_filter_rbj* const* sections) const
    {
        for (int lane = 0; lane < kLanes; ++lane)
            if (sections[lane] != nullptr)
                sections[lane]->setSignalState({lanes.x1[lane], lanes.x2[lane], lanes.y1[lane], lanes.y2[lane],
                                                lanes.scratch[lane], offset[lane]});
    }

    // kxsp_filter_rbj::process in every lane.
    kxsp_lanes4 step(kxsp_lanes4 x)
    {
        const kxsp_lanes4 y = lanes.step(x, offset);
        offset = -offset;
        return y;
    }

private:
    kxsp_biquad_section<kxsp_lanes4> lanes;
    kxsp_lanes4 offset;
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
    // Not virtual for a caller that holds this final class; the sections'
    // process is called by its qualified name, so it is inlined too.
    float process(float x, float& high) override
    {
        high = highA.kxsp_filter_rbj::process(highB.kxsp_filter_rbj::process(x));
        return lowA.kxsp_filter_rbj::process(lowB.kxsp_filter_rbj::process(x));
    }

    // Forgets the four sections' signal; coefficients and offsets are kept.
    void clear() override;
    // For recovering from a non-finite input, which would otherwise stay in
    // the feedback for good.
    bool isStateFinite() const
    {
        return lowA.isStateFinite() && lowB.isStateFinite() && highA.isStateFinite() && highB.isStateFinite();
    }

    const kxsp_filter_rbj_low_pass& getLowSectionA() const { return lowA; }
    const kxsp_filter_rbj_low_pass& getLowSectionB() const { return lowB; }
    const kxsp_filter_rbj_high_pass& getHighSectionA() const { return highA; }
    const kxsp_filter_rbj_high_pass& getHighSectionB() const { return highB; }

private:
    template <int kChannels>
    friend class kxsp_crossover_lanes;

    kxsp_filter_rbj_low_pass lowA;    // second low stage, gives the low output
    kxsp_filter_rbj_low_pass lowB;    // first low stage, fed with the input
    kxsp_filter_rbj_high_pass highA;  // second high stage, gives the high output
    kxsp_filter_rbj_high_pass highB;  // first high stage, fed with the input
};

// The crossovers of one or two channels (distinct objects) for a run of
// samples, their state in registers from construction until destruction,
// when it goes back into the crossovers; they must not be used meanwhile.
// Lanes: the low sections of the channels first, then the high ones (with one
// channel, lanes 2 and 3 are idle and carry zeros).
template <int kChannels>
class kxsp_crossover_lanes {
    static_assert(kChannels == 1 || kChannels == 2, "one or two channels");
    static constexpr int kLanes = kxsp_biquad_lanes::kLanes;

public:
    explicit kxsp_crossover_lanes(kxsp_filter_crossover_lr_4* const (&crossovers)[kChannels])
        : first(sectionsOf(crossovers, true)), second(sectionsOf(crossovers, false)), firstLanes(first.sections),
          secondLanes(second.sections)
    {
    }
    ~kxsp_crossover_lanes()
    {
        firstLanes.store(first.sections);
        secondLanes.store(second.sections);
    }
    kxsp_crossover_lanes(const kxsp_crossover_lanes&) = delete;
    kxsp_crossover_lanes& operator=(const kxsp_crossover_lanes&) = delete;

    // The input of channel c in lanes c and kChannels + c (zeros in idle
    // lanes); returns the low outputs in lanes 0.., the high ones from kChannels.
    kxsp_lanes4 split(kxsp_lanes4 x) { return secondLanes.step(firstLanes.step(x)); }
    // The low and the high output of channel c in a result of split.
    static float lowOf(kxsp_lanes4 y, int c) { return y[c]; }
    static float highOf(kxsp_lanes4 y, int c) { return y[kChannels + c]; }

    // The input lanes for one frame.
    static kxsp_lanes4 inputLanes(const float (&x)[kChannels])
    {
        if constexpr (kChannels == 2)
            return kxsp_lanes4{x[0], x[1], x[0], x[1]};
        else
            return kxsp_lanes4{x[0], x[0], 0.0f, 0.0f};
    }
    // The high outputs of split moved into the input lanes, for a second
    // crossover fed with them.
    static kxsp_lanes4 highAsInput(kxsp_lanes4 y)
    {
        // __builtin_shufflevector: understood by both g++ (12 on) and clang.
        if constexpr (kChannels == 2)
            return __builtin_shufflevector(y, y, 2, 3, 2, 3);
        else
            return __builtin_shufflevector(y, y, 1, 1, 2, 3);
    }

private:
    struct Sections {
        kxsp_filter_rbj* sections[kLanes] = {};
    };
    // The sections fed with the input (first) or with the first ones' output.
    static Sections sectionsOf(kxsp_filter_crossover_lr_4* const (&crossovers)[kChannels], bool firstStage)
    {
        Sections s;
        for (int c = 0; c < kChannels; ++c) {
            kxsp_filter_crossover_lr_4& x = *crossovers[c];
            s.sections[c] = firstStage ? static_cast<kxsp_filter_rbj*>(&x.lowB) : &x.lowA;
            s.sections[kChannels + c] = firstStage ? static_cast<kxsp_filter_rbj*>(&x.highB) : &x.highA;
        }
        return s;
    }

    Sections first, second;
    kxsp_biquad_lanes firstLanes, secondLanes;
};
