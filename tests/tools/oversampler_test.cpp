// The oversampled render: time alignment with the input, every frame back,
// and no change to a signal the plug-in leaves linear beyond the resampler's
// own passband error.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "rack_render.h"
#include "render_support.h"

namespace {

constexpr float kRate = 44100.0f;

class Oversampled : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1); }
    ScratchFolder folder;
};

size_t loudest(const std::vector<float>& samples)
{
    size_t at = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > std::fabs(samples[at]))
            at = i;
    return at;
}

// The resampler alone, through both stages with nothing between them.
TEST_P(Oversampled, ResamplersAloneGiveEveryFrameBackWithTheClickInPlace)
{
    int factor = GetParam();
    const size_t frames = 30011;  // not a multiple of any block
    RackPlanar input(2, std::vector<float>(frames, 0.0f));
    input[0][7777] = 0.9f;
    input[1][frames - 300] = -0.9f;  // near the end: only the flush gives it up
    MemorySource memory(input);
    CollectingSink collected(2);
    std::string error;
    auto up = UpsamplingSource::create(memory, 2, kRate, factor, error);
    auto down = DownsamplingSink::create(collected, 2, kRate, factor, error);
    ASSERT_TRUE(up && down) << error;
    std::vector<float> block(2 * 1000);
    long long high = 0;
    for (long long got; (got = up->read(block.data(), 1000)) > 0; high += got)
        ASSERT_TRUE(down->write(block.data(), got));
    ASSERT_TRUE(down->finish());
    EXPECT_EQ(high, static_cast<long long>(frames) * factor);
    ASSERT_EQ(collected.planar[0].size(), frames);
    EXPECT_EQ(loudest(collected.planar[0]), 7777u);
    EXPECT_EQ(loudest(collected.planar[1]), frames - 300);
    EXPECT_GT(collected.planar[0][7777], 0.8f);
    EXPECT_NEAR(up->levels().peak, 0.9f, 1e-6f);
}

// Tressmor itself moves a click at higher rates (its resonant low-pass, wide
// open at 44.1 kHz, is a real low-pass at 20 kHz at 88.2 kHz and above), so
// the reference is the plug-in run at the high rate on the upsampled click,
// brought down to the file's rate in one piece: the render in blocks must put
// the click on the same sample and give the same samples around it.
TEST_P(Oversampled, ClickThroughMultiInitComesOutWhereThePluginAtTheHighRatePutsIt)
{
    int factor = GetParam();
    std::string error;
    RackPlanar click(2, std::vector<float>(20000, 0.0f));
    click[0][5000] = click[1][5000] = 0.5f;

    auto native = openRack(2, kRate * factor, 512 * factor);
    auto tool = openRack(2, kRate * factor, 512 * factor);
    ASSERT_TRUE(native && tool);
    ASSERT_TRUE(native->selectProgram("Multi Init", error) && tool->selectProgram("Multi Init", error));
    MemorySource memory(click);
    auto up = UpsamplingSource::create(memory, 2, kRate, factor, error);
    ASSERT_TRUE(up) << error;
    RackPlanar high(2);
    std::vector<float> block(2 * 4096);
    for (long long got; (got = up->read(block.data(), 4096)) > 0;)
        for (long long i = 0; i < got; ++i)
            for (int c = 0; c < 2; ++c)
                high[c].push_back(block[2 * i + c]);
    RackPlanar nativeHigh = renderThrough(*native, high, kRate * factor, 512 * factor);
    std::vector<float> interleaved;
    for (size_t i = 0; i < nativeHigh[0].size(); ++i)
        interleaved.insert(interleaved.end(), {nativeHigh[0][i], nativeHigh[1][i]});
    auto down = Resampler::create(2, kRate * factor, kRate, error);
    ASSERT_TRUE(down) << error;
    std::vector<float> reference;
    down->process(interleaved.data(), interleaved.size() / 2, reference);
    down->flush(reference);

    RackPlanar toolOut = renderThrough(*tool, click, kRate, 512, factor);
    ASSERT_EQ(toolOut.size(), 2u);
    ASSERT_EQ(toolOut[0].size(), click[0].size());
    ASSERT_EQ(reference.size(), 2 * click[0].size());
    for (int c = 0; c < 2; ++c) {
        std::vector<float> expected;
        for (size_t i = c; i < reference.size(); i += 2)
            expected.push_back(reference[i]);
        size_t peak = loudest(expected);
        EXPECT_EQ(loudest(toolOut[c]), peak) << "channel " << c;
        for (size_t i = peak - 20; i < peak + 20; ++i)
            EXPECT_NEAR(toolOut[c][i], expected[i], 1e-6f) << "channel " << c << " frame " << i;
    }
}

// Power at one frequency of a Hann-windowed stretch, by a plain DFT.
double tonePower(const std::vector<float>& x, size_t start, size_t length, double hz, double rate, size_t step = 1)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < length; ++n) {
        double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(n) / static_cast<double>(length));
        sum += window * static_cast<double>(x[(start + n) * step]) *
               std::polar(1.0, -2.0 * M_PI * hz * static_cast<double>(n * step) / rate);
    }
    return std::norm(sum);
}

RackPlanar tones(double rate, size_t frames, const std::vector<double>& hz)
{
    RackPlanar signal(2, std::vector<float>(frames, 0.0f));
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (double f : hz)
            sum += 0.02 * std::sin(2.0 * M_PI * f * static_cast<double>(i) / rate);
        signal[0][i] = signal[1][i] = static_cast<float>(sum);
    }
    return signal;
}

// "Multi Init" runs no engine, so it is linear and makes no aliases: the
// oversampled render differs from the plug-in run at the high rate (on tones
// made at that rate, read back at every factor-th sample) only by the
// resamplers' passband error, which soxr's very-high-quality filters keep far
// below 0.01 dB up to 18 kHz. The render at the file's rate is no reference:
// the plug-in's resonant low-pass sounds different at different rates.
TEST_P(Oversampled, MultiInitMatchesThePluginAtTheHighRateWithinPassbandErrorBelowEighteenKilohertz)
{
    int factor = GetParam();
    std::string error;
    auto native = openRack(2, kRate * factor, 512 * factor);
    auto tool = openRack(2, kRate * factor, 512 * factor);
    ASSERT_TRUE(native && tool);
    ASSERT_TRUE(native->selectProgram("Multi Init", error) && tool->selectProgram("Multi Init", error));
    const std::vector<double> hz = {100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0};
    const size_t frames = 22050;
    RackPlanar many = renderThrough(*tool, tones(kRate, frames, hz), kRate, 512, factor);
    RackPlanar high = renderThrough(*native, tones(kRate * factor, frames * factor, hz), kRate * factor, 512 * factor);
    ASSERT_EQ(many.size(), 2u);
    ASSERT_EQ(many[0].size(), frames);
    const size_t start = 8192, length = 8192;
    for (double f : hz) {
        double ratioDb = 10.0 * std::log10(tonePower(many[0], start, length, f, kRate) /
                                           tonePower(high[0], start, length, f, kRate * factor, factor));
        EXPECT_NEAR(ratioDb, 0.0, 0.01) << f << " Hz";
    }
    double difference = 0.0, signal = 0.0;
    for (size_t i = start; i < start + length; ++i) {
        double reference = high[0][i * factor];
        difference += (many[0][i] - reference) * (many[0][i] - reference);
        signal += reference * reference;
    }
    EXPECT_LT(10.0 * std::log10(difference / signal), -60.0);
}

INSTANTIATE_TEST_SUITE_P(Factors, Oversampled, ::testing::Values(2, 4, 8),
                         [](const auto& info) { return "Times" + std::to_string(info.param); });

}  // namespace
