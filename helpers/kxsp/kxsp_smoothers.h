// kxsp_smoother: a one-pole lag that glides a control value to its target.
//
// Each step computes y = (y - target) * k + target with k = exp(-n / (T fs)),
// so that when the caller steps it once every n samples (the downsampling
// ratio) it still covers 63 % of a step in T seconds of audio. A value whose
// exponent bits are all zero (zero or denormal) is flushed to exactly 0, so a
// smoother decaying towards 0 leaves the denormal range at once instead of
// creeping through it. There is no change test in the setters: the
// coefficient work is cheap and only happens on a setting or rate change.
#pragma once

#include "kxsp.h"

#include <bit>
#include <cstdint>

class kxsp_smoother final : public kxsp_block {
public:
    kxsp_smoother();

    // Ends the glide: the output jumps to the target.
    void clear() override { output = input; }
    // Takes the rate and recalculates; the output and the target are kept, so
    // a rate change does not make a level jump.
    void setAudioSamplingRate(float rate) override;
    // Sets the target to x, then steps once.
    float process(float x) override
    {
        input = x;
        return process();
    }

    virtual void setTimeConstant(float seconds);
    // Samples between two steps; a ratio below 1 is taken as 1.
    virtual void setDownsamplingRatio(int n);
    // New target; the output moves towards it on later steps.
    virtual void setInput(float x) { input = x; }
    // Jumps to x and stays there: output and target both become x.
    virtual void setOutput(float x)
    {
        output = x;
        input = x;
    }
    // Steps once towards the stored target. Not virtual for a caller that
    // holds the class (it is final), so the control step gets it inlined.
    virtual float process()
    {
        float y = (output - input) * coefficient + input;
        if ((std::bit_cast<std::uint32_t>(y) & kExponentBits) == 0)
            y = 0.0f;
        output = y;
        return y;
    }
    virtual void recalculate();

    float getTimeConstant() const { return timeConstant; }
    int getDownsamplingRatio() const { return downsamplingRatio; }
    float getCoefficient() const { return coefficient; }
    float getOutput() const { return output; }
    float getInput() const { return input; }

private:
    static constexpr std::uint32_t kExponentBits = 0x7f800000u;

    float timeConstant = 0.005f;
    int downsamplingRatio = 1;
    float coefficient = 0.0f;
    float output = 0.0f;
    float input = 0.0f;
};
