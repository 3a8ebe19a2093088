/*
 * Samples curves into allocated storage and reads them back by linear interpolation. A table goes
 * through init, fill and lookup, then free. The fill computes one point at a time, repeats the
 * last one past the end and finishes with a lookup, so that the stored output matches the new
 * curve. Interpolating lookups overwrite that output, while the inverses leave it alone.
 */
#include "mvrtables.h"

#include "mvrmain.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHalfSqrt2 = 0.7071067811865476;

// Position of point i in 0..1, in single precision; a one-point table sits at 0.
float pointPosition(int i, int size)
{
    if (size < 2) {
        return 0.0f;
    }
    return static_cast<float>(i) / static_cast<float>(size - 1);
}

double limitToUnit(double value)
{
    if (value > 1.0) {
        return 1.0;
    }
    if (value < 0.0) {
        return 0.0;
    }
    return value;
}

float panAngle(float x)
{
    return (x - 0.5f) * static_cast<float>(kPi) * 0.5f;
}

// One curve point, or false when the kind leaves the point as it is.
bool curvePoint(int kind, int i, int size, float a, float b, float& point)
{
    const float x = pointPosition(i, size);
    switch (kind) {
    // Computes a * 2^(x * log2(b/a)): with a = 1, b = 16 and x = 0.5 the exponent is 2 and the
    // point 4. Both ends must be non-zero and of the same sign.
    case kTableExponential: {
        const float ratio = b / a;
        const double exponent = static_cast<double>(x) * std::log(static_cast<double>(ratio)) / std::log(2.0);
        point = static_cast<float>(static_cast<double>(a) * std::pow(2.0, exponent));
        return true;
    }
    case kTableLogarithmic: {
        const double scale = b == 0.0f ? 1.0 : static_cast<double>(b);
        // At x = 0 the formula is log10(0.1) + 1, which is zero only up to rounding, so point 0 is
        // set to exactly 0.
        point = i == 0 ? 0.0f : static_cast<float>((std::log10(0.9 * static_cast<double>(x) + 0.1) + 1.0) * scale);
        return true;
    }
    case kTableDecibel:
        if (i == 0) {
            point = a;
        } else if (i == size - 1) {
            // The formula would end about 0.0013 short of b, since 44 * log10(1.0131) is about
            // 0.2487 rather than 0.25.
            point = b;
        } else {
            point = static_cast<float>((static_cast<double>(b) - 0.25) +
                                       44.0 * std::log10(static_cast<double>(x) + 0.0131));
        }
        return true;
    case kTablePanLeft: {
        const float theta = panAngle(x);
        point = static_cast<float>((static_cast<double>(cosf(theta)) - static_cast<double>(sinf(theta))) * kHalfSqrt2);
        return true;
    }
    case kTablePanRight: {
        const float theta = panAngle(x);
        point = static_cast<float>((static_cast<double>(cosf(theta)) + static_cast<double>(sinf(theta))) * kHalfSqrt2);
        return true;
    }
    case kTableMeter: {
        const float range = a * b;
        // At x = 0 the logarithm is minus infinity, which a positive range turns into 0 through
        // the limit. With a * b = 60, x = 0.1 gives -20 / 60 + 1, about 0.667.
        point = static_cast<float>(
            limitToUnit(20.0 * std::log10(static_cast<double>(x)) / static_cast<double>(range) + 1.0));
        return true;
    }
    case kTableSineBipolar:
        point = static_cast<float>(std::sin(static_cast<double>(x - 0.5f) * kPi));
        return true;
    case kTableSineRise:
        point = static_cast<float>(std::sin(static_cast<double>(x) * kPi * 0.5));
        return true;
    case kTableCosineFall:
        point = static_cast<float>(std::cos(static_cast<double>(x) * kPi * 0.5));
        return true;
    case kTableSineSquared: {
        const float rise = static_cast<float>(std::sin(static_cast<double>(x) * kPi * 0.5));
        point = rise * rise;
        return true;
    }
    default:
        return false;
    }
}

// Limits a lookup position to 0..1; NaN reads point 0.
float limitPosition(float x)
{
    // Both comparisons are false for a NaN, so it falls through to 0 and never reaches the
    // conversion to an array index.
    if (x > 1.0f) {
        return 1.0f;
    }
    if (x >= 0.0f) {
        return x;
    }
    return 0.0f;
}

}  // namespace

// Expects a table without live storage: the data pointer is overwritten, not freed.
void table_init(_table_struct* table, int size)
{
    table->size = 0;
    table->data = nullptr;
    table->marker = 1234.5678f;
    table->output = 0.0f;
    if (size < 1) {
        return;
    }
    const std::size_t bytes = sizeof(float) * (static_cast<std::size_t>(size) + 1);
    table->data = static_cast<float*>(mvr_mem_alloc(bytes));
    if (table->data != nullptr) {
        // Set only once storage exists, so the fill can rely on a size of at least 1 when data is
        // not null.
        table->size = size;
    }
}

void table_free(_table_struct* table)
{
    mvr_mem_free(table->data);
    table->data = nullptr;
    table->size = 0;
}

void table_fill(_table_struct* table, int kind, float a, float b)
{
    if (table->data == nullptr) {
        return;
    }
    const int size = table->size;
    for (int i = 0; i < size; ++i) {
        float point = 0.0f;
        if (curvePoint(kind, i, size, a, b, point)) {
            table->data[i] = point;
        }
    }
    table->data[size] = table->data[size - 1];
    table_lookup(table, 0.0f);
}

float table_lookup(_table_struct* table, float x)
{
    if (table->data == nullptr) {
        table->output = 0.0f;
        return 0.0f;
    }
    // With 5 points, x = 0.6 gives position 2.4: 0.6 of point 2 plus 0.4 of point 3. At x = 1 the
    // index is 4 and its neighbour is the guard point.
    const float position = static_cast<float>(table->size - 1) * limitPosition(x);
    const int i = static_cast<int>(position);
    const float fraction = position - static_cast<float>(i);
    const double result = static_cast<double>(table->data[i]) * (1.0 - static_cast<double>(fraction)) +
                          static_cast<double>(fraction * table->data[i + 1]);
    table->output = static_cast<float>(result);
    return table->output;
}

float table_lookup_clip(_table_struct* table, float x)
{
    return table_lookup(table, limitPosition(x));
}

float table_lookup_clip_bipolar(_table_struct* table, float x)
{
    return table_lookup_clip(table, (x + 1.0f) * 0.5f);
}

float table_inverse_lookup(_table_struct* table, float y)
{
    if (table->data == nullptr) {
        return 0.0f;
    }
    int lo = 0;
    int hi = table->size;
    int mid = 0;
    // Each probe drops about half of the remaining span, which is why the points must rise. mid
    // stays below hi, so the guard point is not probed.
    while (hi - lo > 1) {
        mid = lo + (hi - lo) / 2;
        if (y > table->data[mid]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return static_cast<float>(mid) / static_cast<float>(table->size);
}

float table_inverse_calculate(int kind, float y, float a, float b)
{
    switch (kind) {
    case kTableExponential: {
        const float valueRatio = y / a;
        const float rangeRatio = b / a;
        return static_cast<float>(std::log(static_cast<double>(valueRatio)) /
                                  std::log(static_cast<double>(rangeRatio)));
    }
    case kTableLogarithmic: {
        // Solves 10^(y/b - 1) = 0.9x + 0.1 for x, with 2.302585093 as ln 10; y = b gives (10 - 1)
        // / 9 = 1.
        const double exponent = 2.302585093 * (static_cast<double>(y) - static_cast<double>(b)) /
                                static_cast<double>(b);
        return static_cast<float>((std::exp(exponent) * 10.0 - 1.0) * 0.1111111111);
    }
    case kTableDecibel: {
        // Inverts only the formula, not the two end points that the fill sets directly: y = b
        // gives about 1.00007.
        const double exponent = (static_cast<double>(y) - (static_cast<double>(b) - 0.25)) / 44.0;
        return static_cast<float>(std::pow(10.0, exponent) - 0.0131);
    }
    default:
        return -999.9f;
    }
}
