// The output's DC filter on its own: each step against the one-pole
// high-pass written out in double, the flush of tiny values to zero, the
// clear, and the state check the control step relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zel.h"

namespace {

// y = (x - x1) + R y1 in double, |y| < 1e-15 taken as 0.
struct DirectHighPass {
    double r;
    double x1 = 0.0, y1 = 0.0;
    float step(float in)
    {
        double y = (double(in) - x1) + r * y1;
        if (std::fabs(y) < 1e-15)
            y = 0.0;
        x1 = in;
        y1 = y;
        return float(y);
    }
};

// DC, a tone, an impulse and long silence, in which y decays past 1e-15.
std::vector<float> testSignal(double rate)
{
    std::vector<float> x(static_cast<size_t>(rate * 12.0), 0.0f);
    for (size_t n = 0; n < x.size() / 6; ++n)
        x[n] = 0.25f + 0.5f * float(std::sin(2.0 * 3.141592653589793 * 440.0 * double(n) / rate));
    x[x.size() / 6 + 100] = 1.0f;
    return x;
}

}  // namespace

TEST(DcFilter, CoefficientIsTheThreeHertzPoleOfTheRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
        EXPECT_EQ(TressmorDcFilter::coefficientFor(rate), 1.0 - (2.0 * 3.141592653589793 * 3.0 / rate)) << rate;
}

TEST(DcFilter, EveryStepIsTheDirectComputationBitForBit)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const double r = 1.0 - (2.0 * 3.141592653589793 * 3.0 / rate);
        TressmorDcFilter filter;
        DirectHighPass direct{r};
        const std::vector<float> x = testSignal(rate);
        for (size_t n = 0; n < x.size(); ++n)
            ASSERT_EQ(filter.step(x[n], TressmorDcFilter::coefficientFor(rate)), direct.step(x[n])) << rate << " " << n;
        // The silence has been flushed to an exact zero, never a denormal.
        EXPECT_EQ(filter.y1, 0.0) << rate;
    }
}

TEST(DcFilter, ClearStartsAgainLikeANewFilter)
{
    const double r = TressmorDcFilter::coefficientFor(48000.0);
    TressmorDcFilter used, fresh;
    for (int n = 0; n < 1000; ++n)
        used.step(0.7f, r);
    used.clear();
    for (int n = 0; n < 1000; ++n) {
        const float x = 0.3f * float(n % 7);
        ASSERT_EQ(used.step(x, r), fresh.step(x, r)) << n;
    }
}

TEST(DcFilter, NonFiniteInputShowsInTheState)
{
    const double r = TressmorDcFilter::coefficientFor(44100.0);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        TressmorDcFilter filter;
        EXPECT_TRUE(filter.isStateFinite());
        filter.step(bad, r);
        filter.step(0.0f, r);
        EXPECT_FALSE(filter.isStateFinite()) << bad;
    }
}
