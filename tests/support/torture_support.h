// Shared pieces of the host torture, stress and recovery tests: what every
// output block must satisfy, levels in dB, and instances started the way a
// careful host starts them.
//
// Comparisons between two instances render one instance completely before the
// other: the resonant filters of all instances share one alternating offset,
// so instances that take turns sample by sample would not see the same one.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hosttests_audio.h"

namespace torture {

constexpr int kPrograms = 64;
constexpr int kParameters = 26;

// Outputs are finite and within -1..+1 whatever comes in.
inline ::testing::AssertionResult saneOutput(const std::vector<float>& x, size_t begin = 0, size_t end = SIZE_MAX)
{
    end = end < x.size() ? end : x.size();
    for (size_t i = begin; i < end; ++i)
        if (!std::isfinite(x[i]) || x[i] < -1.0f || x[i] > 1.0f)
            return ::testing::AssertionFailure() << "sample " << i << " is " << x[i];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult saneOutput(const hosttests::Stereo& out)
{
    ::testing::AssertionResult left = saneOutput(out.left);
    if (!left)
        return left << " (left)";
    ::testing::AssertionResult right = saneOutput(out.right);
    if (!right)
        return right << " (right)";
    return ::testing::AssertionSuccess();
}

inline double decibels(double amplitude)
{
    return 20.0 * std::log10(amplitude > 1e-30 ? amplitude : 1e-30);
}

inline double levelDb(const std::vector<float>& x, size_t begin, size_t end = SIZE_MAX)
{
    return decibels(hosttests::rms(x, begin, end));
}

// Loaded, program set, rate and block size given, then suspend and resume so
// that every smoother sits on its target.
inline std::unique_ptr<VstPlugin> startedWithProgram(VstInt32 program, float rate = 44100.0f, VstInt32 block = 512,
                                                     HostBehaviour behaviour = {})
{
    auto plugin = loadTressmor(behaviour);
    if (plugin == nullptr)
        return plugin;
    plugin->start(rate, block);
    plugin->setProgram(program);
    hosttests::snap(*plugin);
    return plugin;
}

inline std::string programLabel(VstPlugin& plugin, VstInt32 program)
{
    return "program " + std::to_string(program) + " \"" + plugin.programNameIndexed(program) + "\"";
}

// A test signal with content in all three bands: a low and a high partial over soft noise.
inline std::vector<float> richSignal(int frames, float amplitude = 0.5f, double rate = 44100.0)
{
    std::vector<float> low = hosttests::sine(110.0, amplitude * 0.6f, frames, rate);
    std::vector<float> high = hosttests::sine(3520.0, amplitude * 0.3f, frames, rate);
    std::vector<float> hiss = hosttests::noise(amplitude * 0.1f, frames);
    for (int i = 0; i < frames; ++i)
        low[static_cast<size_t>(i)] += high[static_cast<size_t>(i)] + hiss[static_cast<size_t>(i)];
    return low;
}

}  // namespace torture
