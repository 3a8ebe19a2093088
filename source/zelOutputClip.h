// The last step of the output stage, shared by the signal path and its
// benchmark so that the benchmark measures what the effect runs.
#pragma once

// A non-finite sample must never reach the host: NaN becomes silence.
inline float clipUnit(float x)
{
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    return x == x ? x : 0.0f;
}
