/*
 * Pins the behaviour of three sample-by-sample distortions: a clipper with gain and two limits, a
 * table-driven fuzz, and a sine warp. Each is a plain struct that an init call must fill before
 * attributes are set by numeric id and samples go through the dsp call, whose last result can be
 * read back. The fuzz curve is tested first as bare data and then through the lookup that
 * interpolates in it. The warp also has a block version, which is held to the exact bits of the
 * single-sample one.
 */
#include "mvrdistort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- dist_clip

TEST(DistClip, DefaultsClipAtNinetyPercentBothWays)
{
    dist_clip clip;
    dist_clip_init(&clip);
    EXPECT_EQ(dist_clip_dsp(&clip, 2.0f), 0.9f);
    EXPECT_EQ(dist_clip_dsp(&clip, -2.0f), -0.9f);
    EXPECT_EQ(dist_clip_dsp(&clip, 0.5f), 0.5f);
    // The getter gives the result of the latest dsp call, here the unclipped 0.5.
    EXPECT_EQ(dist_clip_get_output(&clip), 0.5f);
}

TEST(DistClip, ZeroLimitsSilenceEveryInput)
{
    dist_clip clip;
    dist_clip_init(&clip);
    dist_clip_set_attr(&clip, kDistClipUpperLimit, 0.0f);
    dist_clip_set_attr(&clip, kDistClipLowerLimit, 0.0f);
    // The tiny values of both signs show that nothing leaks through around zero. A result of -0
    // would pass as well, since it compares equal to 0.
    for (float x : {-100.0f, -1.0f, -1e-30f, 0.0f, 1e-30f, 0.3f, 1.0f, kInf})
        EXPECT_EQ(dist_clip_dsp(&clip, x), 0.0f) << x;
}

TEST(DistClip, GainComesBeforeAsymmetricLimits)
{
    dist_clip clip;
    dist_clip_init(&clip);
    dist_clip_set_attr(&clip, kDistClipGain, 8.0f);
    dist_clip_set_attr(&clip, kDistClipUpperLimit, 0.5f);
    dist_clip_set_attr(&clip, kDistClipLowerLimit, -0.2f);
    // With gain 8 the three inputs become 0.08, 0.8 and -0.8: the first lies inside the limits,
    // the others stop at 0.5 and -0.2. Limiting before the gain would give 0.8 for the second.
    EXPECT_EQ(dist_clip_dsp(&clip, 0.01f), 0.08f);
    EXPECT_EQ(dist_clip_dsp(&clip, 0.1f), 0.5f);
    EXPECT_EQ(dist_clip_dsp(&clip, -0.1f), -0.2f);
}

TEST(DistClip, NaNPassesThrough)
{
    dist_clip clip;
    dist_clip_init(&clip);
    // Comparisons with a NaN are false, so a clip written with its operands in another order could
    // return a limit instead.
    EXPECT_TRUE(std::isnan(dist_clip_dsp(&clip, kNaN)));
}

TEST(DistClip, AttributesReadBackAndUnknownIdsAreIgnored)
{
    dist_clip clip;
    dist_clip_init(&clip);
    dist_clip_set_attr(&clip, kDistClipUpperLimit, 0.7f);
    dist_clip_set_attr(&clip, kDistClipLowerLimit, -0.6f);
    dist_clip_set_attr(&clip, kDistClipGain, 3.0f);
    // 602 is not an id of the clipper: the write must leave the three settings above as they are,
    // and reading it gives 0.
    dist_clip_set_attr(&clip, 602, 123.0f);
    EXPECT_EQ(dist_clip_get_attr(&clip, kDistClipUpperLimit), 0.7f);
    EXPECT_EQ(dist_clip_get_attr(&clip, kDistClipLowerLimit), -0.6f);
    EXPECT_EQ(dist_clip_get_attr(&clip, kDistClipGain), 3.0f);
    EXPECT_EQ(dist_clip_get_attr(&clip, 602), 0.0f);
}

// ------------------------------------------------------- the fuzz curve

struct TableRow {
    // Entry number in the fuzz table. Rows are listed in strictly rising order, which the
    // straight-line test needs for its division.
    int index;
    float value;
};

// The measured rows the curve must pass through.
constexpr TableRow kMeasuredRows[] = {
    {0, -0.988682f},   {1, -0.987793f},   {16, -0.966766f},  {32, -0.939727f},  {48, -0.909791f},  {64, -0.876845f},
    {80, -0.840288f},  {96, -0.799950f},  {112, -0.755068f}, {128, -0.705182f}, {144, -0.649595f}, {160, -0.585544f},
    {176, -0.514007f}, {192, -0.431714f}, {208, -0.337715f}, {224, -0.231045f}, {240, -0.112705f}, {255, 0.0f},
    {256, 0.001333f},  {257, 0.002665f},  {258, 0.003998f},  {259, 0.010531f},  {272, 0.112931f},  {288, 0.236449f},
    {304, 0.349791f},  {320, 0.448938f},  {336, 0.534034f},  {352, 0.606625f},  {368, 0.669243f},  {384, 0.722957f},
    {400, 0.770322f},  {416, 0.812374f},  {432, 0.849556f},  {448, 0.882956f},  {464, 0.912916f},  {480, 0.940057f},
    {496, 0.963891f},  {510, 0.980730f},  {511, 0.980730f},
};

TEST(MxrTable, PassesThroughEveryMeasuredRow)
{
    // Compared exactly, because the fill between the rows must not shift the rows themselves.
    for (const TableRow& row : kMeasuredRows)
        EXPECT_EQ(mxr_distortion_plus_data[row.index], row.value) << "entry " << row.index;
}

TEST(MxrTable, NeverDecreases)
{
    // Equal neighbours are allowed: the last two entries are both 0.980730.
    for (int i = 1; i < kMxrTableSize; ++i)
        EXPECT_GE(mxr_distortion_plus_data[i], mxr_distortion_plus_data[i - 1]) << "entry " << i;
}

TEST(MxrTable, StaysCloseToStraightLinesBetweenRows)
{
    for (size_t r = 1; r < std::size(kMeasuredRows); ++r) {
        const TableRow a = kMeasuredRows[r - 1];
        const TableRow b = kMeasuredRows[r];
        // Both end rows are included, so t runs from 0 to 1. Between rows 240 and 255, for
        // example, entry 248 has t = 8/15 and a line value of about -0.0526.
        for (int i = a.index; i <= b.index; ++i) {
            const double t = double(i - a.index) / double(b.index - a.index);
            const double line = a.value + (b.value - a.value) * t;
            // The tolerance leaves room for the curve to bend between rows that are mostly 16
            // entries apart.
            EXPECT_NEAR(mxr_distortion_plus_data[i], line, 0.005) << "entry " << i;
        }
    }
}

// A smooth fill has no kinks: the step from one entry to the next changes
// little except at the measured dead zone around zero and the clipped end.
TEST(MxrTable, StepsChangeGraduallyAwayFromTheDeadZone)
{
    // Starts at 2 because two earlier entries are needed, and leaves out the last entry, where the
    // step falls from about 0.0012 to 0.
    for (int i = 2; i < kMxrTableSize - 1; ++i) {
        // The step jumps from 0.001333 to 0.006533 at entry 259. Entry 260 is skipped too, since
        // its previous step is that jump.
        if (i >= 255 && i <= 260)
            continue;
        const float step = mxr_distortion_plus_data[i] - mxr_distortion_plus_data[i - 1];
        const float previous = mxr_distortion_plus_data[i - 1] - mxr_distortion_plus_data[i - 2];
        EXPECT_NEAR(step, previous, 0.0002f) << "entry " << i;
    }
}

// ----------------------------------------------------------------- dist_mxr

class DistMxr : public ::testing::Test {
protected:
    void SetUp() override
    {
        dist_mxr_init(&fuzz);
        // Init leaves the level at 0, which would silence every result the tests compare.
        dist_mxr_set_attr(&fuzz, kDistMxrLevel, 1.0f);
    }
    dist_mxr fuzz;
};

TEST_F(DistMxr, InitialiseSilentWithNoDrive)
{
    // A separate object is needed to see the initial state, as the fixture has already raised the
    // level of its own.
    dist_mxr raw;
    dist_mxr_init(&raw);
    EXPECT_EQ(dist_mxr_get_attr(&raw, kDistMxrDrive), 0.0f);
    EXPECT_EQ(dist_mxr_get_attr(&raw, kDistMxrLevel), 0.0f);
    EXPECT_EQ(dist_mxr_dsp(&raw, 0.5f), 0.0f);
}

TEST_F(DistMxr, WorkedValuesAtUnitDriveGain)
{
    // Input x reads entry 256 + 255 * x, so 0, 1 and -1 read entries 256, 511 and 1. Silence
    // therefore comes out as 0.001333, not as 0.
    EXPECT_EQ(dist_mxr_dsp(&fuzz, 0.0f), 0.001333f);
    EXPECT_EQ(dist_mxr_dsp(&fuzz, 1.0f), 0.980730f);
    EXPECT_EQ(dist_mxr_dsp(&fuzz, -1.0f), -0.987793f);
    EXPECT_EQ(dist_mxr_get_output(&fuzz), -0.987793f);
}

TEST_F(DistMxr, InputsBeyondFullScaleGiveTheEnds)
{
    for (float x : {1.0001f, 2.0f, 1e30f, kInf})
        EXPECT_EQ(dist_mxr_dsp(&fuzz, x), 0.980730f) << x;
    // The lower end is entry 1, where -1 lands; entry 0 with its -0.988682 is not reached.
    for (float x : {-1.0001f, -2.0f, -1e30f, -kInf})
        EXPECT_EQ(dist_mxr_dsp(&fuzz, x), -0.987793f) << x;
}

TEST_F(DistMxr, InterpolatesBetweenEntries)
{
    const float halfway = dist_mxr_dsp(&fuzz, 0.5f / 255.0f);  // entry 256.5
    EXPECT_NEAR(halfway, (0.001333f + 0.002665f) / 2.0f, 1e-7f);
    const float quarter = dist_mxr_dsp(&fuzz, -254.75f / 255.0f);  // entry 1.25
    // Position 1.25 weights entry 1 with 0.75 and entry 2 with 0.25.
    EXPECT_NEAR(quarter, -0.987793f * 0.75f + mxr_distortion_plus_data[2] * 0.25f, 1e-6f);
}

TEST_F(DistMxr, FullDriveClipsSmallInputs)
{
    // Without drive the gain is 1, so 0.05 reads entry 268.75, which is about 0.09.
    const float quiet = dist_mxr_dsp(&fuzz, 0.05f);
    EXPECT_LT(quiet, 0.2f);
    dist_mxr_set_attr(&fuzz, kDistMxrDrive, 1.0f);
    EXPECT_EQ(dist_mxr_dsp(&fuzz, 0.05f), 0.980730f);  // 0.05 * 32.4 > 1
    // The gain at full drive is 32.415926536, so this input becomes 0.5 and reads entry 256 +
    // 127.5 = 383.5, the mean of its two neighbours.
    EXPECT_NEAR(dist_mxr_dsp(&fuzz, 0.5f / 32.415926536f),
                mxr_distortion_plus_data[383] * 0.5f + mxr_distortion_plus_data[384] * 0.5f, 1e-5f);
}

TEST_F(DistMxr, LevelScalesTheOutput)
{
    dist_mxr_set_attr(&fuzz, kDistMxrLevel, 0.5f);
    // The level is applied after the lookup, so it scales the result without changing the position
    // on the curve.
    EXPECT_EQ(dist_mxr_dsp(&fuzz, 1.0f), static_cast<float>(0.980730f * 0.5));
}

// A NaN must not turn into a table index (that read would be far out of the
// table); it comes out as a NaN.
TEST_F(DistMxr, NaNNeverIndexesTheTable)
{
    EXPECT_TRUE(std::isnan(dist_mxr_dsp(&fuzz, kNaN)));
    // Infinite drive gives infinite gain, which makes a NaN inside the lookup even from a finite
    // input.
    dist_mxr_set_attr(&fuzz, kDistMxrDrive, kInf);
    EXPECT_TRUE(std::isnan(dist_mxr_dsp(&fuzz, 0.0f)));  // 0 * inf
    // 0.1 * inf is +inf, not a NaN, so it is limited to the upper end like other large inputs.
    EXPECT_EQ(dist_mxr_dsp(&fuzz, 0.1f), 0.980730f);
}

TEST_F(DistMxr, UnknownAttributesAreIgnored)
{
    dist_mxr_set_attr(&fuzz, 631, 5.0f);
    EXPECT_EQ(dist_mxr_get_attr(&fuzz, 631), 0.0f);
    EXPECT_EQ(dist_mxr_get_attr(&fuzz, kDistMxrLevel), 1.0f);
    EXPECT_EQ(dist_mxr_get_attr(&fuzz, kDistMxrDrive), 0.0f);
}

// ----------------------------------------------------------- dist_warp_sine

TEST(DistWarpSine, UnitAmountIsOnePeriodAcrossUnitInput)
{
    dist_warp_sine warp;
    dist_warp_sine_init(&warp);
    EXPECT_EQ(dist_warp_sine_get_attr(&warp, kDistWarpSineAmount), 1.0f);
    EXPECT_EQ(warp.phaseFactor, 6.283185307179586);
    EXPECT_EQ(dist_warp_sine_dsp(&warp, 0.25f), 1.0f);
    EXPECT_EQ(dist_warp_sine_dsp(&warp, -0.25f), -1.0f);
    // The sine of pi in double is about 1.2e-16, not exactly 0. A factor rounded to float would
    // miss by nearly 1e-7 and fail this tolerance.
    EXPECT_NEAR(dist_warp_sine_dsp(&warp, 0.5f), 0.0f, 1e-12f);
    EXPECT_NEAR(dist_warp_sine_dsp(&warp, -0.5f), 0.0f, 1e-12f);
}

TEST(DistWarpSine, AmountSetsThePhaseFactorInDouble)
{
    dist_warp_sine warp;
    dist_warp_sine_init(&warp);
    dist_warp_sine_set_attr(&warp, kDistWarpSineAmount, 4.5f);
    EXPECT_EQ(dist_warp_sine_get_attr(&warp, kDistWarpSineAmount), 4.5f);
    // 4.5 is exact in float, so the product can be compared without a tolerance.
    EXPECT_EQ(warp.phaseFactor, 4.5 * 6.283185307179586);
    EXPECT_NEAR(dist_warp_sine_dsp(&warp, 1.0f), 0.0f, 1e-12f);  // sin(9 pi)
    // Both arguments stand for the same input as the call above, so the order in which they are
    // evaluated makes no difference.
    EXPECT_EQ(dist_warp_sine_get_output(&warp), dist_warp_sine_dsp(&warp, 1.0f));
}

TEST(DistWarpSine, UnknownAttributesAreIgnored)
{
    dist_warp_sine warp;
    dist_warp_sine_init(&warp);
    dist_warp_sine_set_attr(&warp, 621, 3.0f);
    EXPECT_EQ(dist_warp_sine_get_attr(&warp, kDistWarpSineAmount), 1.0f);
    EXPECT_EQ(dist_warp_sine_get_attr(&warp, 621), 0.0f);
}

// Inputs where a fast sine goes wrong first: uniform noise, the floats around
// every quarter period (sine near 0 and near +-1, where the reduction cancels
// and the rounding is closest), zeros and subnormals, arguments too large for
// the reduction, and non-finite samples.
std::vector<float> warpTestInputs(float amount)
{
    std::vector<float> x;
    uint32_t state = 7u;
    // The noise has to stay at the front with this count: the library-sine test cuts the vector to
    // its first 100000 values.
    for (int i = 0; i < 100000; ++i) {
        // Unsigned arithmetic wraps at 2^32, and the fixed start value gives the same inputs on
        // each run.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Dividing by 2^22 gives 0 up to just below 4, so x
        // covers -2 up to just below 2; 8388608, for example, gives 0.
        x.push_back(static_cast<float>(state >> 8) / 4194304.0f - 2.0f);
    }
    for (int k = -80; k <= 80; ++k) {
        // Input k / (4 * amount) has the phase k * pi / 2. With amount 4.5, k = 18 gives 1.0 and
        // the phase 9 pi.
        float quarter = static_cast<float>(k) / (4.0f * amount);
        for (int step = 0; step < 4; ++step) {
            x.push_back(quarter);
            quarter = std::nextafter(quarter, kInf);
        }
        // Starts again from the centre for the three floats below it; the loop above took the
        // centre and three above.
        quarter = static_cast<float>(k) / (4.0f * amount);
        for (int step = 0; step < 3; ++step)
            x.push_back(quarter = std::nextafter(quarter, -kInf));
    }
    constexpr float kTiniest = std::numeric_limits<float>::denorm_min();
    const float special[] = {0.0f, -0.0f, 1e-30f, -1e-40f, kTiniest, 1e4f, -2e4f, 1e30f, -3e38f, kInf, -kInf, kNaN};
    x.insert(x.end(), std::begin(special), std::end(special));
    return x;
}

TEST(DistWarpSineRun, GivesTheBitsOfDspForEveryInput)
{
    for (float amount : {0.5f, 1.0f, 2.3f, 3.7f, 4.1f, 4.5f}) {
        SCOPED_TRACE(testing::Message() << "amount " << amount);
        dist_warp_sine perSample, perRun;
        dist_warp_sine_init(&perSample);
        dist_warp_sine_init(&perRun);
        dist_warp_sine_set_attr(&perSample, kDistWarpSineAmount, amount);
        dist_warp_sine_set_attr(&perRun, kDistWarpSineAmount, amount);
        const std::vector<float> in = warpTestInputs(amount);
        // A run overwrites its buffer with the output, so the inputs are kept apart for the
        // per-sample comparison.
        std::vector<float> got(in);
        // Runs of every length from 1 to 37, so that every lane of a short
        // last group is met.
        for (int done = 0, k = 0; done < static_cast<int>(got.size()); ++k) {
            // k = 0 gives length 1 and k = 36 gives 37, then the lengths start again; the minimum
            // cuts the last run to what is left.
            const int n = std::min(1 + k % 37, static_cast<int>(got.size()) - done);
            dist_warp_sine_dsp_run(&perRun, got.data() + done, n);
            // After a run the stored output must be that of its last sample. Comparing bits tells
            // -0 from 0 and lets equal NaNs match, which a float comparison would not.
            EXPECT_EQ(std::bit_cast<uint32_t>(dist_warp_sine_get_output(&perRun)),
                      std::bit_cast<uint32_t>(got[done + n - 1]));
            done += n;
        }
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(dist_warp_sine_dsp(&perSample, in[i])), std::bit_cast<uint32_t>(got[i]))
                << "input " << in[i] << " (" << i << ")";
    }
}

// The library's sine is the exception: only for samples whose float was not
// certain (a few in a million of ordinary input) and for every argument
// beyond the reduction's range. A fast sine much less accurate than it claims
// would send many samples there: the output would still be right, but slow.
TEST(DistWarpSineRun, TakesTheLibrarySineOnlyWhereItMust)
{
    dist_warp_sine warp;
    dist_warp_sine_init(&warp);
    dist_warp_sine_set_attr(&warp, kDistWarpSineAmount, 4.5f);
    std::vector<float> noise = warpTestInputs(4.5f);
    noise.resize(100000);
    // The return value counts the samples handed to the library sine.
    EXPECT_LE(dist_warp_sine_dsp_run(&warp, noise.data(), static_cast<int>(noise.size())), 10);

    // Even the smallest of these has a phase of 5000 * 4.5 * 2 pi, about 141000 radians.
    float outside[] = {5000.0f, -1e6f, 1e30f, kInf, -kInf, kNaN};
    EXPECT_EQ(dist_warp_sine_dsp_run(&warp, outside, 6), 6);
    EXPECT_EQ(dist_warp_sine_dsp_run(&warp, outside, 0), 0);
}

}  // namespace
