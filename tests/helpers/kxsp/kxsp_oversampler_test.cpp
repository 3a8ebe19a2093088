#include "kxsp_oversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "band_limited_noise.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

struct FactorCase {
    int factor;
    int latency;
};
constexpr FactorCase kFactors[] = {{2, 29}, {4, 36}, {8, 38}};

// The input through up and down in runs of the given lengths, taken in turn.
std::vector<float> roundTrip(int factor, const std::vector<float>& input, const std::vector<int>& runs)
{
    kxsp_upsampler up;
    kxsp_downsampler down;
    up.setFactor(factor);
    down.setFactor(factor);
    std::vector<float> output(input.size());
    std::vector<float> high(kxspOversamplingMaxRun * kxspOversamplingMaxFactor);
    size_t done = 0;
    for (size_t r = 0; done < input.size(); ++r) {
        const int n = static_cast<int>(std::min<size_t>(runs[r % runs.size()], input.size() - done));
        up.process(input.data() + done, n, high.data());
        down.process(high.data(), n, output.data() + done);
        done += n;
    }
    return output;
}

double powerOf(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += static_cast<double>(x[n]) * x[n];
    return sum;
}

TEST(KxspOversamplerLatency, WholeSamplesPerFactor)
{
    EXPECT_EQ(kxsp_oversampling_latency(1), 0);
    EXPECT_EQ(kxsp_oversampling_latency(3), 0);
    for (const FactorCase& c : kFactors)
        EXPECT_EQ(kxsp_oversampling_latency(c.factor), c.latency) << c.factor << "x";
}

// An impulse comes out centred exactly on the latency, and the response is
// symmetric about it (linear phase), whatever the run lengths.
TEST(KxspOversamplerLatency, ImpulsePeaksAtTheLatencyAndIsSymmetric)
{
    for (const FactorCase& c : kFactors) {
        std::vector<float> impulse(200, 0.0f);
        impulse[50] = 1.0f;
        const std::vector<float> out = roundTrip(c.factor, impulse, {7, 32, 1, 13});
        size_t peak = 0;
        for (size_t n = 0; n < out.size(); ++n)
            if (std::fabs(out[n]) > std::fabs(out[peak]))
                peak = n;
        EXPECT_EQ(peak, 50u + c.latency) << c.factor << "x";
        EXPECT_NEAR(out[peak], 1.0f, 0.05f) << c.factor << "x";
        for (int d = 1; d < c.latency; ++d)
            EXPECT_NEAR(out[peak - d], out[peak + d], 1e-6f) << c.factor << "x at " << d;
    }
}

TEST(KxspOversamplerLatency, RunLengthsDoNotChangeTheOutput)
{
    const std::vector<float> noise = testsupport::bandLimitedNoise(2000, 18000.0, kRate, 0.5f, 7u);
    for (const FactorCase& c : kFactors) {
        const std::vector<float> whole = roundTrip(c.factor, noise, {32});
        const std::vector<float> pieces = roundTrip(c.factor, noise, {1, 5, 32, 17, 3});
        EXPECT_EQ(whole, pieces) << c.factor << "x";
    }
}

// Up and down with nothing between: the input delayed by the latency, for
// noise below 18 kHz, within -75 dB: up and down each pass the band within
// 6e-5, so together within some 1.2e-4 (-78 dB).
TEST(KxspOversamplerTransparency, BandLimitedNoiseComesBackDelayed)
{
    const std::vector<float> noise = testsupport::bandLimitedNoise(20000, 17300.0, kRate, 0.5f, 11u);
    for (const FactorCase& c : kFactors) {
        const std::vector<float> out = roundTrip(c.factor, noise, {32, 11});
        std::vector<float> error(noise.size(), 0.0f);
        for (size_t n = 1000; n < noise.size(); ++n)
            error[n] = out[n] - noise[n - c.latency];
        const double db = 10.0 * std::log10(powerOf(error, 1000, noise.size()) /
                                            powerOf(noise, 1000 - c.latency, noise.size() - c.latency));
        EXPECT_LT(db, -75.0) << c.factor << "x";
    }
}

// The designed stages: flat to 18 kHz and rejecting what would fold onto the
// audio band, at their own rates (as shares of the stage's rate).
TEST(KxspOversamplerDesign, RippleAndStopbandOfEachStage)
{
    struct StageCase {
        int stage;
        double stageRate;  // in multiples of the base rate
        double stopFrom;   // in multiples of the base rate
        double rejection;  // dB
        double ripple;     // linear, to 18 kHz at 44.1 kHz
    };
    const StageCase cases[] = {
        {0, 2.0, 0.592, 84.9, 6e-5},
        {1, 4.0, 1.408, 87.0, 5e-5},
        {2, 8.0, 3.408, 81.0, 1e-4},
    };
    for (const StageCase& c : cases) {
        const kxsp_halfband& stage = kxsp_halfband::stage(c.stage);
        double ripple = 0.0, stop = 0.0;
        for (int k = 0; k <= 1000; ++k) {
            const double pass = 0.408 * k / 1000.0 / c.stageRate;
            ripple = std::max(ripple, std::fabs(stage.response(pass) - 1.0));
            const double rejected = (c.stopFrom + (c.stageRate / 2.0 - c.stopFrom) * k / 1000.0) / c.stageRate;
            stop = std::max(stop, std::fabs(stage.response(rejected)));
        }
        EXPECT_LT(ripple, c.ripple) << "stage " << c.stage;
        EXPECT_LT(20.0 * std::log10(stop), -c.rejection) << "stage " << c.stage;
    }
}

// What the nonlinear stage makes above the base band must not fold back: a
// sine at the high rate that would land below 18 kHz comes out 80 dB down.
TEST(KxspOversamplerDesign, DownsamplerRejectsWhatWouldFold)
{
    for (const FactorCase& c : kFactors) {
        const double highRate = kRate * c.factor;
        // Images of 1, 9 and 17 kHz about each multiple of the base rate.
        std::vector<double> tones;
        for (int k = 1; k < c.factor; ++k)
            for (double hz : {1000.0, 9000.0, 17000.0}) {
                tones.push_back(k * kRate - hz);
                tones.push_back(k * kRate + hz);
            }
        tones.push_back(26500.0);
        for (double hz : tones) {
            if (hz >= highRate / 2.0)
                continue;
            kxsp_downsampler down;
            down.setFactor(c.factor);
            const int runs = 200;
            std::vector<float> high(32 * c.factor), out(32 * runs);
            for (int r = 0; r < runs; ++r) {
                for (int i = 0; i < 32 * c.factor; ++i)
                    high[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * hz * (r * 32 * c.factor + i) / highRate));
                down.process(high.data(), 32, out.data() + 32 * r);
            }
            const double db = 10.0 * std::log10(powerOf(out, 1000, out.size()) / (0.125 * (out.size() - 1000)) + 1e-30);
            EXPECT_LT(db, -80.0) << c.factor << "x at " << hz << " Hz";
        }
    }
}

// A 17 kHz sine upsampled: nothing of it above 26.1 kHz but 80 dB down.
TEST(KxspOversamplerDesign, UpsamplerRejectsImages)
{
    for (const FactorCase& c : kFactors) {
        kxsp_upsampler up;
        up.setFactor(c.factor);
        const double hz = 17000.0;
        const int runs = 100;
        std::vector<float> in(32), high(32 * c.factor * runs);
        for (int r = 0; r < runs; ++r) {
            for (int i = 0; i < 32; ++i)
                in[i] = static_cast<float>(0.5 * std::sin(2.0 * kPi * hz * (r * 32 + i) / kRate));
            up.process(in.data(), 32, high.data() + 32 * c.factor * r);
        }
        // Correlate the second half, under a Hann window (so the 17 kHz
        // sine's leakage stays far below), with each image frequency.
        const size_t from = high.size() / 2;
        const double highRate = kRate * c.factor;
        for (int k = 1; k < c.factor; ++k) {
            for (double image : {k * kRate - hz, k * kRate + hz}) {
                std::complex<double> sum = 0.0;
                double windowSum = 0.0;
                for (size_t n = from; n < high.size(); ++n) {
                    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (n - from) / (high.size() - from));
                    windowSum += w;
                    sum += w * static_cast<double>(high[n]) * std::polar(1.0, -2.0 * kPi * image * n / highRate);
                }
                const double amplitude = 2.0 * std::abs(sum) / windowSum;
                EXPECT_LT(20.0 * std::log10(amplitude / 0.5 + 1e-30), -80.0) << c.factor << "x, image " << image;
            }
        }
    }
}

}  // namespace
