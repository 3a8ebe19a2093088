// The aliasing of a distorted sine, as the oversampling benchmark and tests
// measure it: the power of every component of the output that is not a
// harmonic of the tone, relative to the harmonics, in dB.
//
// The measurement takes exactly one second of output after a settling time,
// so every component of a periodic output (the harmonics and their aliases,
// all at whole hertz) falls on a bin of its own: the harmonics' power comes
// from a DFT at each multiple of the tone below half the rate, the rest is the
// signal's power less that and its mean.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace testsupport {

inline double aliasDb(const std::vector<float>& output, size_t settle, double rate, double tone)
{
    const size_t measured = static_cast<size_t>(rate);
    if (output.size() < settle + measured)
        return NAN;
    double mean = 0.0;
    for (size_t n = 0; n < measured; ++n)
        mean += output[settle + n];
    mean /= measured;
    double total = 0.0;
    for (size_t n = 0; n < measured; ++n)
        total += std::pow(output[settle + n] - mean, 2.0);
    double harmonics = 0.0;
    for (double hz = tone; hz < rate / 2.0; hz += tone) {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < measured; ++n)
            sum += static_cast<double>(output[settle + n]) *
                   std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(n) / rate);
        harmonics += 2.0 * std::norm(sum) / measured;  // both sides of the spectrum
    }
    return 10.0 * std::log10((total - harmonics) / harmonics);
}

}  // namespace testsupport
