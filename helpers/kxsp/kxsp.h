// kxsp_block: the common base of every per-sample processor class.
//
// A block owns its own sampling rate (and the two values derived from it), so
// that each processor can be retuned on its own. The three virtual operations
// are the whole lifecycle shared by all processors: forget the signal state,
// take a new sampling rate, process one sample. The base block is a wire.
#pragma once

class kxsp_block {
public:
    kxsp_block() = default;
    virtual ~kxsp_block() = default;

    // Resets the signal state; the base block has none.
    virtual void clear() {}
    // Stores the rate and its derived values; the value is not checked.
    virtual void setAudioSamplingRate(float rate);
    // Returns x unchanged in the base block.
    virtual float process(float x) { return x; }

    float getAudioSamplingRate() const { return audioSamplingRate; }
    float getAudioSamplingPeriod() const { return audioSamplingPeriod; }
    float getSamplesPerMillisecond() const { return samplesPerMillisecond; }

protected:
    float audioSamplingRate = 44100.0f;
    float audioSamplingPeriod = 1.0f / 44100.0f;
    float samplesPerMillisecond = 44.1f;
};

// True when every value is finite, without a branch per value: v - v is 0
// for a finite v and NaN for an infinity or a NaN, and a sum of zeros stays 0
// while a NaN stays NaN. The state checks of the control step use it, so
// that checking every filter costs a few instructions per value.
template <class T, class... Rest>
inline bool kxsp_all_finite(T first, Rest... rest)
{
    return ((first - first) + ... + (rest - rest)) == T{};
}
