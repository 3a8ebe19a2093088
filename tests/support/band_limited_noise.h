// Noise with no content above a corner frequency: the tests' LCG noise through
// a Blackman-windowed sinc low-pass of 511 taps (in double), whose stopband
// starts about 700 Hz above the corner at 44.1 kHz and lies below -74 dB.
#pragma once

#include <cmath>
#include <vector>

#include "test_noise.h"

namespace testsupport {

inline std::vector<float> bandLimitedNoise(size_t frames, double corner, double rate, float level, uint32_t seed)
{
    constexpr int kTaps = 511;
    constexpr int kHalf = kTaps / 2;
    const double pi = 3.14159265358979323846;
    std::vector<double> taps(kTaps);
    const double fc = corner / rate;
    for (int k = 0; k < kTaps; ++k) {
        const int d = k - kHalf;
        const double ideal = d == 0 ? 2.0 * fc : std::sin(2.0 * pi * fc * d) / (pi * d);
        const double w = 0.42 - 0.5 * std::cos(2.0 * pi * k / (kTaps - 1)) +
                         0.08 * std::cos(4.0 * pi * k / (kTaps - 1));
        taps[k] = ideal * w;
    }
    LcgNoise noise(seed);
    std::vector<double> white(frames + kTaps);
    for (double& x : white)
        x = noise.next();
    std::vector<float> out(frames);
    for (size_t n = 0; n < frames; ++n) {
        double sum = 0.0;
        for (int k = 0; k < kTaps; ++k)
            sum += taps[k] * white[n + k];
        out[n] = static_cast<float>(sum * level);
    }
    return out;
}

}  // namespace testsupport
