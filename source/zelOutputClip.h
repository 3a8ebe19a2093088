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

// A stereo frame, left in lane 0.
typedef float TressmorFrame __attribute__((vector_size(8)));

// clipUnit of both channels at once, without branches; the same results
// (NaN becomes +0, -0 stays -0).
inline TressmorFrame clipUnit(TressmorFrame x)
{
    x = x == x ? x : TressmorFrame{};
    x = x < -1.0f ? TressmorFrame{} - 1.0f : x;
    return x > 1.0f ? TressmorFrame{} + 1.0f : x;
}
