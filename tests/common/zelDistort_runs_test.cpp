// processRun, the engines' one-call-per-run path, must give the bits that
// process gives sample by sample, for every engine at several knob settings,
// with runs of uneven length (an engine's state carries across runs).
#include "zelDistort.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<float> testSignal(int length)
{
    std::vector<float> x(length);
    for (int n = 0; n < length; ++n)
        x[n] = 1.3f * std::sin(0.043f * n) * std::cos(0.0071f * n) + (n % 97 == 0 ? 0.5f : 0.0f);
    x[length / 2] = NAN;
    x[length / 2 + 7] = INFINITY;
    x[length / 2 + 9] = -INFINITY;
    return x;
}

TEST(EngineRuns, GiveTheBitsOfProcessForEveryEngine)
{
    const float knobSets[][kZelKnobsPerBand] = {{0.0f, 0.0f, 0.0f}, {0.3f, 0.7f, 0.15f}, {1.0f, 1.0f, 1.0f}};
    const std::vector<float> in = testSignal(3000);
    for (int type = 0; type < kZelEngineCount; ++type)
        for (const auto& knobs : knobSets) {
            SCOPED_TRACE(testing::Message() << "type " << type << " knob " << knobs[0]);
            std::unique_ptr<zelDistortEngine> perSample(createEngine(type)), perRun(createEngine(type));
            for (int k = 0; k < kZelKnobsPerBand; ++k) {
                perSample->setKnob(k, knobs[k]);
                perRun->setKnob(k, knobs[k]);
            }
            std::vector<float> got(in);
            for (int done = 0, k = 0; done < static_cast<int>(got.size()); ++k) {
                const int n = std::min(1 + (k * 11) % 32, static_cast<int>(got.size()) - done);
                perRun->processRun(got.data() + done, n);
                done += n;
            }
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(perSample->process(in[i])), std::bit_cast<std::uint32_t>(got[i]))
                    << "sample " << i;
        }
}

// An engine class from elsewhere that reports a known type must run its own
// process, not be taken for the engine of that type.
TEST(EngineRuns, ASubclassFromElsewhereRunsItsOwnProcess)
{
    class Halver : public zelDistortEngine {
    public:
        float process(float x) override { return 0.5f * x; }
        void setKnob(int, float) override {}
        int getEngineType() const override { return kEngineThru; }
    };
    Halver halver;
    float samples[3] = {1.0f, -2.0f, 4.0f};
    halver.processRun(samples, 3);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(samples[1], -1.0f);
    EXPECT_EQ(samples[2], 2.0f);
}

}  // namespace
