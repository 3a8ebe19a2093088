// mvrtables: float lookup tables holding fixed curves, read back with linear
// interpolation, plus closed-form inverses of three curves.
//
// A table of `size` curve points keeps one extra guard point at position size
// that repeats the last point, so a lookup at x = 1 interpolates towards a
// valid neighbour without an end test. Points are computed in double
// precision from single-precision inputs and stored as floats; a lookup takes
// the first interpolation product in double and the second in single
// precision, exactly as the stored curves were tuned against.
//
// Lookups are limited to 0..1 (a NaN position reads point 0): reading outside
// the stored points would leave the allocation.
#pragma once

#include <cstdint>

enum mvr_table_kinds {
    kTableExponential = 800,  // a * (b/a)^x, from a to b
    kTableLogarithmic = 810,  // 0, then (log10(0.9x + 0.1) + 1) * b (b = 0 counts as 1)
    kTableDecibel = 812,      // a, then (b - 0.25) + 44 * log10(x + 0.0131), last point b
    kTablePanLeft = 820,      // constant-power pan law, 1 down to 0
    kTablePanRight = 821,     // constant-power pan law, 0 up to 1
    kTableMeter = 830,        // 20 * log10(x) / (a * b) + 1, limited to 0..1
    kTableSineBipolar = 840,  // sin((x - 0.5) * pi), -1 to 1
    kTableSineRise = 842,     // sin(x * pi/2), 0 to 1
    kTableCosineFall = 843,   // cos(x * pi/2), 1 to 0
    kTableSineSquared = 845,  // sin(x * pi/2)^2
};

struct _table_struct {
    std::int32_t size;  // curve points; data holds size + 1 floats
    float* data;        // null when the table has no storage
    float marker;       // 1234.5678 after table_init; never read
    float output;       // result of the most recent lookup
};

// Allocates size + 1 zeroed points. A size below 1, or a failed allocation,
// leaves the table without storage (size 0, data null).
void table_init(_table_struct* table, int size);
void table_free(_table_struct* table);

// Fills the points with the curve `kind` (unknown kinds leave them as they
// are), copies the last point to the guard point and sets the output to the
// value at 0. Does nothing without storage.
void table_fill(_table_struct* table, int kind, float a, float b);

// Interpolated value at position x in 0..1. Without storage the result is 0.
float table_lookup(_table_struct* table, float x);
float table_lookup_clip(_table_struct* table, float x);
// Position x in -1..1 mapped to 0..1 as (x + 1) * 0.5.
float table_lookup_clip_bipolar(_table_struct* table, float x);

// Bisection over a rising table: the last probed point index divided by size.
// Gives 0 for a table with fewer than 2 points.
float table_inverse_lookup(_table_struct* table, float y);

// Closed-form position of y on the curve of kind 800, 810 or 812 filled with
// the same a and b; -999.9 for any other kind. Not limited to 0..1.
float table_inverse_calculate(int kind, float y, float a, float b);
