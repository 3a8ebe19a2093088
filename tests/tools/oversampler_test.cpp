// The oversampled render: time alignment with the input, every frame back,
// and no change to a signal the plug-in leaves linear beyond the resampler's
// own passband error.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include <soxr.h>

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
    down->endWith(*up);
    std::vector<float> block(2 * 1000);
    long long high = 0;
    for (long long got; (got = up->read(block.data(), 1000)) > 0; high += got)
        ASSERT_TRUE(down->write(block.data(), got));
    ASSERT_TRUE(down->finish());
    // The plug-in's side runs on over the silence after the file; the file gets its own length back.
    EXPECT_EQ(high, static_cast<long long>(frames + UpsamplingSource::kEndPadFrames) * factor);
    ASSERT_EQ(collected.planar[0].size(), frames);
    EXPECT_EQ(loudest(collected.planar[0]), 7777u);
    EXPECT_EQ(loudest(collected.planar[1]), frames - 300);
    EXPECT_GT(collected.planar[0][7777], 0.8f);
    EXPECT_NEAR(up->levels().peak, 0.9f, 1e-6f);
}

// One whole signal through soxr in one call, with the oversampler's settings.
std::vector<float> resampledAtOnce(const std::vector<float>& interleaved, int channels, double from, double to)
{
    size_t frames = interleaved.size() / static_cast<size_t>(channels);
    size_t made = 0;
    std::vector<float> out(static_cast<size_t>(std::ceil(static_cast<double>(frames) * to / from)) *
                           static_cast<size_t>(channels));
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_oneshot(from, to, static_cast<unsigned>(channels), interleaved.data(), frames, nullptr, out.data(),
                 out.size() / static_cast<size_t>(channels), &made, &io, &quality, &runtime);
    out.resize(made * static_cast<size_t>(channels));
    return out;
}

// The oversampled chain done by hand on the whole signal at once: upsampled
// in one piece, the plug-in run at the high rate, downsampled in one piece.
// The plug-in's output does not stop where the input does, so the chain runs
// on over a long stretch of silence and its result is cut to the input's
// length, as a render of a longer file would be.
RackPlanar chainByHand(const RackPlanar& input, const std::string& program, int factor, float rate)
{
    std::string error;
    const int channels = static_cast<int>(input.size());
    const size_t frames = input[0].size();
    const size_t silence = 16384;
    std::vector<float> interleaved;
    for (size_t i = 0; i < frames + silence; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(i < frames ? input[c][i] : 0.0f);
    std::vector<float> highInterleaved = resampledAtOnce(interleaved, channels, rate, rate * factor);
    RackPlanar high(channels);
    for (size_t i = 0; i < highInterleaved.size(); ++i)
        high[i % channels].push_back(highInterleaved[i]);
    auto rack = openRack(channels, rate * factor, 512 * factor);
    if (!rack || !rack->selectProgram(program, error))
        return {};
    RackPlanar processed = renderThrough(*rack, high, rate * factor, 512 * factor);
    interleaved.clear();
    for (size_t i = 0; i < processed[0].size(); ++i)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(processed[c][i]);
    std::vector<float> back = resampledAtOnce(interleaved, channels, rate * factor, rate);
    back.resize(frames * static_cast<size_t>(channels));
    RackPlanar result(channels);
    for (size_t i = 0; i < back.size(); ++i)
        result[i % channels].push_back(back[i]);
    return result;
}

// The render in blocks equals the chain by hand at both ends, not only in the
// middle: a constant level and a loud signal, through a linear program and a
// distorting one, up to the very last frame.
TEST_P(Oversampled, BothEndsMatchTheChainDoneByHand)
{
    int factor = GetParam();
    const size_t frames = 9001;
    struct Case {
        const char* program;
        RackPlanar input;
    };
    const Case cases[] = {{"Multi Init", RackPlanar(2, std::vector<float>(frames, 0.5f))},
                          {"Superfuzz Bigmuff", testSignal(2, kRate, static_cast<double>(frames) / kRate)}};
    for (const Case& c : cases) {
        RackPlanar expected = chainByHand(c.input, c.program, factor, kRate);
        auto rack = openRack(2, kRate * factor, 512 * factor);
        std::string error;
        ASSERT_TRUE(rack && rack->selectProgram(c.program, error)) << error;
        RackPlanar got = renderThrough(*rack, c.input, kRate, 512, factor);
        ASSERT_EQ(expected.size(), 2u);
        ASSERT_EQ(got.size(), 2u);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(got[ch].size(), frames) << c.program;
            ASSERT_EQ(expected[ch].size(), frames) << c.program;
            float worst = 0.0f;
            size_t where = 0;
            for (size_t i = 0; i < frames; ++i)
                if (std::fabs(got[ch][i] - expected[ch][i]) > worst) {
                    worst = std::fabs(got[ch][i] - expected[ch][i]);
                    where = i;
                }
            EXPECT_LT(worst, 1e-6f) << c.program << " channel " << ch << " differs most at frame " << where << " of "
                                    << frames;
        }
    }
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
    reference.resize(2 * click[0].size());  // the source's silence after the click's end cut off again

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
