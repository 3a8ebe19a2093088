// The noise the unit tests feed their processors: a linear congruential
// generator, so every platform and every run sees the same samples.
#pragma once

#include <cstdint>

namespace testsupport {

class LcgNoise {
public:
    explicit LcgNoise(std::uint32_t seed) : state(seed) {}
    // The next sample, uniform in -1..1.
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    }

private:
    std::uint32_t state;
};

}  // namespace testsupport
