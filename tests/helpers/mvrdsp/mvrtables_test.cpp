/*
 * Checks lookup tables of size points followed by one guard point that repeats the last, so that
 * interpolation can read one point past the end. table_init allocates, table_fill writes a curve
 * chosen by kind from two parameters, then the guard and the output field, and the lookups map a
 * position from 0 to 1 onto points 0 to size - 1. Two ways lead back from value to position:
 * table_inverse_lookup searches the stored points, while table_inverse_calculate needs no table
 * and solves the curve's formula. A table is initialised before it is filled and freed at the end.
 */
#include "mvrtables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A table owned for the length of one test.
class Table : public ::testing::Test {
protected:
    void make(int size, int kind, float a, float b)
    {
        table_init(&table, size);
        table_fill(&table, kind, a, b);
    }
    void TearDown() override { table_free(&table); }
    float point(int i) const { return table.data[i]; }

    _table_struct table{};
};

TEST_F(Table, InitClearsPointsAndSetsTheMarker)
{
    table_init(&table, 16);
    ASSERT_NE(table.data, nullptr);
    EXPECT_EQ(table.size, 16);
    EXPECT_EQ(table.marker, 1234.5677f);
    EXPECT_EQ(table.output, 0.0f);
    for (int i = 0; i <= 16; ++i) {
        EXPECT_EQ(point(i), 0.0f) << i;
    }
}

TEST_F(Table, ExponentialPoints)
{
    make(1024, kTableExponential, 1000.0f, 10000.0f);
    EXPECT_EQ(point(0), 1000.0f);
    EXPECT_EQ(point(1023), 10000.0f);
    EXPECT_EQ(point(1024), 10000.0f);
    // Halfway along an exponential curve lies the geometric mean, sqrt(1000 * 10000) = 3162.28.
    EXPECT_NEAR(table_lookup(&table, 0.5f), 3162.28f, 0.01f);
    EXPECT_EQ(table.output, table_lookup(&table, 0.5f));
    // Point i is a * (b/a)^(i/1023).
    for (int i : {1, 100, 511, 512, 1000}) {
        EXPECT_FLOAT_EQ(point(i), 1000.0f * std::pow(10.0f, i / 1023.0f)) << i;
    }
}

TEST_F(Table, DecibelPoints)
{
    make(1024, kTableDecibel, -80.0f, 12.0f);
    const struct {
        int i;
        float value;
        float tolerance;
    } cases[] = {
        {0, -80.0f, 0.0f},      {1, -69.715f, 0.001f}, {2, -68.43f, 0.01f}, {512, -0.98f, 0.01f},
        {1022, 11.98f, 0.005f}, {1023, 12.0f, 0.0f},   {1024, 12.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(point(c.i), c.value, c.tolerance) << c.i;
    }
}

TEST_F(Table, DecibelCurveShapeDependsOnlyOnTheMaximum)
{
    // With a maximum of 12, point 1 lies at -69.7, which is 81.7 below it; here it lies the same
    // 81.7 below 6, at -75.7. The minimum is written to point 0 alone, so the curve drops after it
    // and comes back up past -40 between points 79 and 80.
    make(1024, kTableDecibel, -40.0f, 6.0f);
    EXPECT_EQ(point(0), -40.0f);
    EXPECT_NEAR(point(1), 6.0f - 81.7f, 0.05f);
    EXPECT_LT(point(79), -40.0f);
    EXPECT_GE(point(80), -40.0f);
}

struct CurveCase {
    int kind;
    float a, b;
    float first, middle, last;
};

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, EndsAndMiddle)
{
    const CurveCase& c = GetParam();
    _table_struct table{};
    table_init(&table, 1025);  // an odd size puts point 512 exactly at x = 0.5
    table_fill(&table, c.kind, c.a, c.b);
    EXPECT_NEAR(table.data[0], c.first, 1e-6f);
    EXPECT_NEAR(table.data[512], c.middle, 1e-6f);
    EXPECT_NEAR(table.data[1024], c.last, 1e-6f);
    EXPECT_EQ(table.data[1025], table.data[1024]);
    table_free(&table);
}

// The logarithmic values fit b * (log10(0.1 + 0.9x) + 1), where a b of 0 counts as 1. The meter
// takes a * b as its range in dB: 2 * 30 = 60 puts the middle at 1 - 6.02 / 60 = 0.9, while 60 *
// 1/60 = 1 leaves 1 - 6.02, which is below zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Curves,
    ::testing::Values(CurveCase{kTableLogarithmic, 0.0f, 2.0f, 0.0f, 2.0f * (std::log10(0.55f) + 1.0f), 2.0f},
                      CurveCase{kTableLogarithmic, 0.0f, 0.0f, 0.0f, std::log10(0.55f) + 1.0f, 1.0f},
                      CurveCase{kTablePanLeft, 0.0f, 0.0f, 1.0f, 0.70710677f, 0.0f},
                      CurveCase{kTablePanRight, 0.0f, 0.0f, 0.0f, 0.70710677f, 1.0f},
                      CurveCase{kTableMeter, 60.0f, 1.0f / 60.0f, 0.0f, 0.0f,
                                1.0f},  // -6 dB on a 1 dB range limits to 0
                      CurveCase{kTableMeter, 2.0f, 30.0f, 0.0f, 1.0f - 20.0f * std::log10(2.0f) / 60.0f, 1.0f},
                      CurveCase{kTableSineBipolar, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f},
                      CurveCase{kTableSineRise, 0.0f, 0.0f, 0.0f, 0.70710677f, 1.0f},
                      CurveCase{kTableCosineFall, 0.0f, 0.0f, 1.0f, 0.70710677f, 0.0f},
                      CurveCase{kTableSineSquared, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f}));

TEST_F(Table, UnknownKindKeepsPointsButWritesGuardAndOutput)
{
    make(8, kTableSineRise, 0.0f, 0.0f);
    const float before[8] = {point(0), point(1), point(2), point(3), point(4), point(5), point(6), point(7)};
    // The ends, guard and output get odd values so that each copy can be told apart: point 7 goes
    // to the guard, point 0 to the output, and the points themselves stay.
    table.data[0] = 0.25f;
    table.data[7] = 3.0f;
    table.data[8] = -1.0f;
    table.output = 9.0f;
    table_fill(&table, 801, 5.0f, 6.0f);
    EXPECT_EQ(point(0), 0.25f);
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(point(i), before[i]) << i;
    }
    EXPECT_EQ(point(8), 3.0f);
    EXPECT_EQ(table.output, 0.25f);
}

TEST_F(Table, FillSetsOutputToPointZero)
{
    make(1024, kTableExponential, 100.0f, 1000.0f);
    EXPECT_EQ(table.output, 100.0f);
}

TEST_F(Table, LookupEndsAndLimits)
{
    make(1024, kTableExponential, 1000.0f, 10000.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions outside 0 to 1 stick to the nearer end, and NaN counts as 0 instead of becoming an
    // index.
    const struct {
        float x;
        float expected;
    } cases[] = {{1.0f, 10000.0f}, {0.0f, 1000.0f}, {1.5f, 10000.0f}, {-0.5f, 1000.0f}, {nan, 1000.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(table_lookup_clip(&table, c.x), c.expected) << c.x;
        EXPECT_EQ(table_lookup(&table, c.x), c.expected) << c.x;
    }
    EXPECT_EQ(table_lookup_clip_bipolar(&table, 0.0f), table_lookup(&table, 0.5f));
    EXPECT_EQ(table_lookup_clip_bipolar(&table, -1.0f), 1000.0f);
    EXPECT_EQ(table_lookup_clip_bipolar(&table, 3.0f), 10000.0f);
}

TEST_F(Table, LookupInterpolatesWithTheDocumentedPrecision)
{
    make(1024, kTableExponential, 1000.0f, 10000.0f);
    for (float x : {0.1f, 0.33f, 0.5f, 0.77f, 0.999f}) {
        const float p = 1023.0f * x;
        const int i = static_cast<int>(p);
        const float f = p - static_cast<float>(i);
        // The lower point is weighted in double, but the upper product is taken in float before it
        // is widened; changing either can round differently and fail the exact comparison. For x =
        // 0.5 the position is 511.5, so points 511 and 512 each weigh a half.
        const float expected = static_cast<float>(double(point(i)) * (1.0 - double(f)) + double(f * point(i + 1)));
        EXPECT_EQ(table_lookup(&table, x), expected) << x;
    }
}

TEST_F(Table, WithoutStorageEverythingIsZero)
{
    table_init(&table, 0);
    EXPECT_EQ(table.data, nullptr);
    table_fill(&table, kTableExponential, 1.0f, 2.0f);
    EXPECT_EQ(table_lookup(&table, 0.5f), 0.0f);
    EXPECT_EQ(table_inverse_lookup(&table, 0.5f), 0.0f);
    table_init(&table, -5);
    EXPECT_EQ(table.data, nullptr);
}

TEST_F(Table, InverseLookupBisects)
{
    table_init(&table, 8);
    for (int i = 0; i <= 8; ++i) {
        table.data[i] = static_cast<float>(i);  // points 0..7, guard 8
    }
    // lo=0 hi=8: probes 4, then 2 or 6, then 1/3/5/7; the result is the last probe / 8.
    const struct {
        float y;
        float position;
    } cases[] = {{-1.0f, 1.0f / 8}, {0.5f, 1.0f / 8}, {3.0f, 3.0f / 8},  {3.5f, 3.0f / 8},
                 {4.5f, 5.0f / 8},  {6.5f, 7.0f / 8}, {100.0f, 7.0f / 8}};
    // For 3.5 the probes are 4 (too high), 2 and 3, giving 3/8. Position 0 is never returned,
    // since even -1 ends on probe 1. The divisor is the size, not size - 1 as in the forward
    // lookup.
    for (const auto& c : cases) {
        EXPECT_EQ(table_inverse_lookup(&table, c.y), c.position) << c.y;
    }
}

TEST(InverseCalculate, ClosedForms)
{
    // The exponential form is log(y / a) / log(b / a), here log10(5.5) = 0.74036; only the ratios
    // count, so the next line gives the same.
    EXPECT_NEAR(table_inverse_calculate(kTableExponential, 5500.0f, 1000.0f, 10000.0f), 0.74036f, 1e-5f);
    EXPECT_NEAR(table_inverse_calculate(kTableExponential, 550.0f, 100.0f, 1000.0f), 0.74036f, 1e-5f);
    EXPECT_NEAR(table_inverse_calculate(kTableDecibel, 0.0f, -80.0f, 12.0f), 0.52760f, 1e-5f);
    EXPECT_NEAR(table_inverse_calculate(kTableDecibel, 0.0f, -40.0f, 6.0f), 0.72705f, 1e-5f);
    // The decibel form is not limited to 0..1: the maximum lands just above 1 and the minimum just
    // below 0.
    EXPECT_NEAR(table_inverse_calculate(kTableDecibel, 12.0f, -80.0f, 12.0f), 1.0000688f, 1e-7f);
    EXPECT_NEAR(table_inverse_calculate(kTableDecibel, -80.0f, -80.0f, 12.0f), -0.0049f, 1e-4f);
    EXPECT_NEAR(table_inverse_calculate(kTableLogarithmic, 2.0f, 0.0f, 2.0f), 1.0f, 1e-6f);
    EXPECT_EQ(table_inverse_calculate(999, 1.0f, 1.0f, 2.0f), -999.9f);
}

TEST(InverseCalculate, UndoesTheFilledCurves)
{
    for (int kind : {kTableExponential, kTableLogarithmic, kTableDecibel}) {
        const float a = kind == kTableExponential ? 40.0f : -80.0f;
        const float b = kind == kTableExponential ? 20000.0f : 12.0f;
        _table_struct table{};
        table_init(&table, 1024);
        table_fill(&table, kind, a, b);
        // Point 0 is left out because the decibel fill stores the minimum there, off the curve:
        // -80 calculates back to -0.0049, beyond the tolerance.
        for (int i : {1, 100, 500, 1000}) {
            EXPECT_NEAR(table_inverse_calculate(kind, table.data[i], a, b), i / 1023.0f, 1e-4f) << kind << " " << i;
        }
        table_free(&table);
    }
}

}  // namespace
