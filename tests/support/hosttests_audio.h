// Signals, renders and measurements for the host-level audio tests: the plug-in
// is driven only through its VST interface, block by block, the way a host does.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin_fixture.h"

namespace hosttests {

constexpr double kTwoPi = 6.283185307179586;

struct Stereo {
    std::vector<float> left, right;
};

inline std::vector<float> sine(double hz, float amplitude, int frames, double rate = 44100.0)
{
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hz * i / rate));
    return out;
}

inline std::vector<float> constant(float value, int frames)
{
    return std::vector<float>(frames, value);
}

// A fixed pseudo-random noise, the same on every run (xorshift).
inline std::vector<float> noise(float amplitude, int frames, uint32_t seed = 0x9E3779B9u)
{
    std::vector<float> out(frames);
    uint32_t state = seed ? seed : 1u;
    for (float& s : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        s = amplitude * (static_cast<float>(state) / 2147483648.0f - 1.0f);
    }
    return out;
}

// Processes left/right through separate in and out buffers, `block` frames at a time.
inline Stereo render(VstPlugin& plugin, const std::vector<float>& inLeft, const std::vector<float>& inRight,
                     int block = 512)
{
    Stereo out{std::vector<float>(inLeft.size()), std::vector<float>(inLeft.size())};
    std::vector<float> l(inLeft), r(inRight);
    for (size_t start = 0; start < l.size(); start += block) {
        int frames = static_cast<int>(std::min<size_t>(block, l.size() - start));
        float* inputs[2] = {l.data() + start, r.data() + start};
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        plugin.processReplacing(inputs, outputs, frames);
    }
    return out;
}

inline Stereo render(VstPlugin& plugin, const std::vector<float>& in, int block = 512)
{
    return render(plugin, in, in, block);
}

inline double rms(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(x[i]) * x[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0.0;
}

inline float peak(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    float p = 0.0f;
    for (size_t i = begin; i < end; ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

// Frequency of a periodic signal from its rising zero crossings between begin and end.
inline double frequencyOf(const std::vector<float>& x, double rate, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            double at = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

// A started instance (open, rate, block size, resume).
inline std::unique_ptr<VstPlugin> started(float rate = 44100.0f, HostBehaviour behaviour = {})
{
    auto plugin = loadTressmor(behaviour);
    if (plugin)
        plugin->start(rate, 512);
    return plugin;
}

// What a host does between transport stops: every smoother lands on its target.
inline void snap(VstPlugin& plugin)
{
    plugin.suspend();
    plugin.resume();
}

struct Setting {
    VstInt32 index;
    float value;
};

inline void applySettings(VstPlugin& plugin, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
        plugin.setParameter(s.index, s.value);
}

// Host values of the eight engine types, as programs store them.
constexpr float kEngineValue[8] = {0.0f, 0.142857f, 0.285714f, 0.428571f, 0.571429f, 0.714286f, 0.857143f, 1.0f};

enum Param : VstInt32 {
    kHiXover = 0,
    kLoXover,
    kHiGain,
    kMidGain,
    kLoGain,
    kHiActive,
    kMidActive,
    kLoActive,
    kMode,
    kHiKnob1,
    kHiKnob2,
    kHiKnob3,
    kHiType,
    kMidKnob1,
    kMidKnob2,
    kMidKnob3,
    kMidType,
    kLoKnob1,
    kLoKnob2,
    kLoKnob3,
    kLoType,
    kFilterFreq,
    kFilterRes,
    kInput,
    kOutput,
    kCompressor,
};

}  // namespace hosttests
