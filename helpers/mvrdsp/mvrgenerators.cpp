/*
 * Plays a waveform from a 512-entry table held in each record. Setting the waveform or the
 * polarity rewrites that table through buildWaveform, while a dsp call only moves the phase,
 * brings it back into the table and interpolates. The phase, and the increment derived from the
 * frequency and the record's own rate reciprocal, carry over between calls. Init must come first,
 * because it gives the record its rate and polarity and builds the first table.
 */
#include "mvrgenerators.h"

#include <cmath>

#include "mvrmain.h"

// clang-format off
const float quarterSine[kQuarterSineSize] = {
    0.000000f, 0.012272f, 0.024541f, 0.036807f, 0.049068f, 0.061321f, 0.073565f, 0.085797f,
    0.098017f, 0.110222f, 0.122411f, 0.134581f, 0.146730f, 0.158858f, 0.170962f, 0.183040f,
    0.195090f, 0.207111f, 0.219101f, 0.231058f, 0.242980f, 0.254866f, 0.266713f, 0.278520f,
    0.290285f, 0.302006f, 0.313682f, 0.325310f, 0.336890f, 0.348419f, 0.359895f, 0.371317f,
    0.382683f, 0.393992f, 0.405241f, 0.416430f, 0.427555f, 0.438616f, 0.449611f, 0.460539f,
    0.471397f, 0.482184f, 0.492898f, 0.503538f, 0.514103f, 0.524590f, 0.534998f, 0.545325f,
    0.555570f, 0.565732f, 0.575808f, 0.585798f, 0.595699f, 0.605511f, 0.615232f, 0.624859f,
    0.634393f, 0.643832f, 0.653173f, 0.662416f, 0.671559f, 0.680601f, 0.689541f, 0.698376f,
    0.707107f, 0.715731f, 0.724247f, 0.732654f, 0.740951f, 0.749136f, 0.757209f, 0.765167f,
    0.773010f, 0.780737f, 0.788346f, 0.795837f, 0.803208f, 0.810457f, 0.817585f, 0.824589f,
    0.831470f, 0.838225f, 0.844854f, 0.851355f, 0.857729f, 0.863973f, 0.870087f, 0.876070f,
    0.881921f, 0.887640f, 0.893224f, 0.898674f, 0.903989f, 0.909168f, 0.914210f, 0.919114f,
    0.923880f, 0.928506f, 0.932993f, 0.937339f, 0.941544f, 0.945607f, 0.949528f, 0.953306f,
    0.956940f, 0.960431f, 0.963776f, 0.966976f, 0.970031f, 0.972940f, 0.975702f, 0.978317f,
    0.980785f, 0.983105f, 0.985278f, 0.987301f, 0.989177f, 0.990903f, 0.992480f, 0.993907f,
    0.995185f, 0.996313f, 0.997290f, 0.998118f, 0.998795f, 0.999322f, 0.999699f, 0.999925f,
};
// clang-format on

namespace {

constexpr int kHalf = kWavetableSize / 2;
constexpr int kQuarter = kWavetableSize / 4;

// ------------------------------------------------------------ table builders

// T[128 + k] = T[127 - k]: the second quarter retraces the first, so entries
// 127 and 128 are equal and entry 255 equals entry 0.
void mirrorFirstQuarter(float* t)
{
    // Needs the first quarter filled beforehand. For k = 0 it copies entry 127 to 128, for k = 127
    // entry 0 to 255.
    for (int k = 0; k < kQuarter; ++k)
        t[kQuarter + k] = t[kQuarter - 1 - k];
}

void negateIntoSecondHalf(float* t)
{
    // Reads the finished first half, so it has to run after mirrorFirstQuarter.
    for (int k = 0; k < kHalf; ++k)
        t[kHalf + k] = -t[k];
}

void complementIntoSecondHalf(float* t)
{
    // Reflects the first half about 0.5, which keeps a 0..1 waveform in range: 0.75 at entry k
    // becomes 0.25 at entry 256 + k.
    for (int k = 0; k < kHalf; ++k)
        t[kHalf + k] = 1.0f - t[k];
}

void fillPulse(float* t, int highCount, float high, float low)
{
    for (int k = 0; k < kWavetableSize; ++k)
        t[k] = k < highCount ? high : low;
}

// runs of `length` entries from -1 upwards by `step`; the entries past the last
// run keep whatever the table held.
void fillStaircase(float* t, int runs, int length, float step)
{
    float value = -1.0f;
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < length; ++k)
            t[run * length + k] = value;
        // Four runs with a step of 0.6666667 give about -1, -0.333, 0.333 and 1, so the step has
        // to be 2 / (runs - 1) to end at the top.
        value += step;
    }
}

void buildSine(float* t)
{
    for (int k = 0; k < kQuarter; ++k)
        t[k] = quarterSine[k];
    mirrorFirstQuarter(t);
    negateIntoSecondHalf(t);
}

void buildTriangle(float* t)
{
    // The factor is 1/128, so the peak entries 127 and 128 hold 0.9921875 and not 1.
    for (int k = 0; k < kQuarter; ++k)
        t[k] = static_cast<float>(k) * 0.0078125f;
    mirrorFirstQuarter(t);
    negateIntoSecondHalf(t);
}

void buildUnipolarSine(float* t)
{
    for (int k = 0; k < kQuarter; ++k)
        t[k] = quarterSine[k] * 0.5f + 0.5f;
    mirrorFirstQuarter(t);
    complementIntoSecondHalf(t);
}

void buildUnipolarTriangle(float* t)
{
    for (int k = 0; k < kQuarter; ++k)
        t[k] = static_cast<float>(k) * 0.00390625f + 0.5f;
    mirrorFirstQuarter(t);
    complementIntoSecondHalf(t);
}

void buildRisingRamp(float* t)
{
    // Runs from -1 at entry 0 to 0.99609375 at entry 511; interpolation past 511 then slopes back
    // down to entry 0.
    for (int k = 0; k < kWavetableSize; ++k)
        t[k] = static_cast<float>(2 * k) / 512.0f - 1.0f;
}

void buildUnipolarRamp(float* t)
{
    for (int k = 0; k < kWavetableSize; ++k)
        t[k] = static_cast<float>(k) / 512.0f;
}

void buildThreeLevelStep(float* t)
{
    // 512 does not divide by three: the levels take 170, 171 and 171 entries.
    for (int k = 0; k < kWavetableSize; ++k)
        t[k] = k < 170 ? -1.0f : (k < 341 ? 0.0f : 1.0f);
}

void buildSquare(float* t)
{
    fillPulse(t, 256, 1.0f, -1.0f);
}
void buildNarrowPulse(float* t)
{
    // 52 of 512 entries are high, a duty cycle of about 10 %.
    fillPulse(t, 52, 1.0f, -1.0f);
}
void buildQuarterPulse(float* t)
{
    fillPulse(t, 128, 1.0f, -1.0f);
}
void buildThirdPulse(float* t)
{
    fillPulse(t, 170, 1.0f, -1.0f);
}
void buildUnipolarSquare(float* t)
{
    fillPulse(t, 256, 1.0f, 0.0f);
}
void buildStaircase4(float* t)
{
    fillStaircase(t, 4, 128, 0.6666667f);
}
void buildStaircase5(float* t)
{
    // 5 * 102 = 510, so entries 510 and 511 are not written here.
    fillStaircase(t, 5, 102, 0.5f);
}
void buildStaircase7(float* t)
{
    fillStaircase(t, 7, 73, 0.33333334f);
}
void buildStaircase9(float* t)
{
    // 9 * 56 = 504, which leaves the last 8 entries unwritten, the longest such tail among the
    // staircases.
    fillStaircase(t, 9, 56, 0.25f);
}
void buildStaircase13(float* t)
{
    fillStaircase(t, 13, 39, 0.16666667f);
}
void buildStaircase17(float* t)
{
    fillStaircase(t, 17, 30, 0.125f);
}

using TableBuilder = void (*)(float*);

// Indexed by waveform number; numbers without a table of their own are null.
constexpr TableBuilder kTableBuilders[kWaveformCount] = {
    buildSine,
    buildSquare,
    buildTriangle,
    nullptr,
    buildRisingRamp,
    buildNarrowPulse,
    buildQuarterPulse,
    nullptr,
    nullptr,
    buildThirdPulse,
    buildUnipolarSine,
    buildUnipolarSquare,
    buildUnipolarTriangle,
    buildUnipolarRamp,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    buildThreeLevelStep,
    buildStaircase4,
    buildStaircase5,
    buildStaircase7,
    buildStaircase9,
    buildStaircase13,
    buildStaircase17,
};

void buildWaveform(gen_wavetable* obj)
{
    const int n = obj->waveform;
    // The range test must precede the lookup, since waveformNumber answers -1 for numbers outside
    // the list.
    if (n >= 0 && n < kWaveformCount && kTableBuilders[n] != nullptr)
        kTableBuilders[n](obj->table);
    if (obj->polarity == -1.0f) {
        for (float& entry : obj->table)
            entry = -entry;
    }
}

// Truncation of a waveform number; values beyond the table (and NaN) become a
// number without a table, which is what they are.
int waveformNumber(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends at -1.
    // Fractions truncate towards zero: 4.9 selects 4 and -0.5 selects 0.
    if (!(value > -1.0f && value < static_cast<float>(kWaveformCount)))
        return -1;
    return static_cast<int>(value);
}

// ------------------------------------------------------------------- reading

// Slow path for a phase that one wrap did not bring into 0..512.
float foldPhase(float phase)
{
    // fmod of an infinity is NaN, which would survive the steps below; NaN and infinities restart
    // at entry 0 instead.
    if (!std::isfinite(phase))
        return 0.0f;
    phase = std::fmod(phase, static_cast<float>(kWavetableSize));
    // fmod keeps the sign of its first argument: -700 leaves -188, and adding 512 gives 324.
    if (phase < 0.0f)
        phase += static_cast<float>(kWavetableSize);
    // A tiny negative remainder such as -1e-9 rounds to exactly 512 after the addition, one past
    // the last entry, so it becomes 0.
    return phase < static_cast<float>(kWavetableSize) ? phase : 0.0f;
}

bool phaseInTable(float phase)
{
    return phase >= 0.0f && phase < static_cast<float>(kWavetableSize);
}

void wrapPhase(gen_wavetable* obj)
{
    // Covers the usual case without a division: 600 becomes 88 and -10 becomes 502.
    if (obj->phase >= static_cast<float>(kWavetableSize))
        obj->phase = obj->phase - static_cast<float>(kWavetableSize);
    else if (obj->phase < 0.0f)
        obj->phase = obj->phase + static_cast<float>(kWavetableSize);
    // NaN passes through both comparisons above unchanged and is caught here, as is a phase more
    // than one table length out.
    if (!phaseInTable(obj->phase))
        obj->phase = foldPhase(obj->phase);
}

// The phase must be in 0..512.
float readTable(gen_wavetable* obj)
{
    const int i = static_cast<int>(obj->phase);
    const float f = obj->phase - static_cast<float>(i);
    const float* t = obj->table;
    // The mask makes entry 0 follow entry 511: at phase 511.25 the result is 0.25 * t[0] + 0.75 *
    // t[511].
    const float weighted = f * t[(i + 1) & (kWavetableSize - 1)];
    // The literal 1.0 is a double, so this product and the sum are in double and rounded once at
    // the end, whereas weighted is already rounded to single. Making it 1.0f could change output
    // bits.
    obj->output = static_cast<float>(weighted + t[i] * (1.0 - f));
    return obj->output;
}

}  // namespace

// ---------------------------------------------------------------- interface

void gen_wavetable_init(gen_wavetable* obj)
{
    obj->frequency = 0.0f;
    obj->phase = 0.0f;
    obj->increment = 0.0f;
    obj->output = 0.0f;
    obj->polarity = 1.0f;
    obj->waveform = kWaveformSine;
    obj->rateReciprocal = gAudioSamplingRateReciprocal.load(std::memory_order_relaxed);
    // Fills the table, which holds nothing defined until now. The polarity has to be set before
    // this, because buildWaveform reads it.
    gen_wavetable_set_attr(obj, kGenWavetableWaveform, 0.0f);
}

void gen_wavetable_set_sampling_rate(gen_wavetable* obj, float rate)
{
    obj->rateReciprocal = 1.0f / rate;
    // Recomputes the increment from the new reciprocal, which must therefore be stored first. The
    // phase stays, so the waveform continues where it was.
    gen_wavetable_set_attr(obj, kGenWavetableFrequency, obj->frequency);
}

void gen_wavetable_free(gen_wavetable*) {}

int gen_wavetable_load_file(gen_wavetable*, const char*)
{
    return 0;
}

void gen_wavetable_set_attr(gen_wavetable* obj, int id, float value)
{
    switch (id) {
    case kGenWavetableFrequency:
        obj->frequency = value;
        // At 48000 Hz, 440 Hz advances about 4.693 entries per sample. A negative frequency gives
        // a negative increment and reads the table backwards.
        obj->increment = value * 512.0f * obj->rateReciprocal;
        break;
    case kGenWavetablePhase:
        // The value is in degrees: 90 lands on entry 128, and -90 gives -128, which folds to 384.
        obj->phase = (value / 360.0f) * 512.0f;
        if (!phaseInTable(obj->phase))
            obj->phase = foldPhase(obj->phase);
        break;
    case kGenWavetablePolarity:
        // The value is a switch, not a sign: 1 and -1 both select the negated table, 0 the plain
        // one.
        obj->polarity = value != 0.0f ? -1.0f : 1.0f;
        buildWaveform(obj);
        break;
    case kGenWavetableWaveform:
        obj->waveform = waveformNumber(value);
        buildWaveform(obj);
        break;
    default:
        break;
    }
}

float gen_wavetable_get_attr(const gen_wavetable* obj, int id)
{
    return id == kGenWavetableFrequency ? obj->frequency : 0.0f;
}

float gen_wavetable_dsp_no_modulation(gen_wavetable* obj)
{
    // The phase advances before the read, so the first sample after init comes from one increment
    // into the table, not from entry 0.
    obj->phase = obj->phase + obj->increment;
    wrapPhase(obj);
    return readTable(obj);
}

float gen_wavetable_dsp(gen_wavetable* obj, float fm)
{
    obj->phase = obj->phase + obj->increment;
    // fm is scaled like the frequency but applies to this sample only; the stored increment stays
    // unmodulated. A negative sum moves the phase backwards, which wrapPhase handles.
    if (fm != 0.0f)
        obj->phase = obj->phase + fm * 512.0f * obj->rateReciprocal;
    wrapPhase(obj);
    return readTable(obj);
}

float gen_wavetable_dsp_phasor(gen_wavetable* obj, float p)
{
    // Scaling by 511 keeps p = 1 on the last entry instead of wrapping to the first. The result
    // replaces the stored phase, so a later gen_wavetable_dsp continues from here.
    obj->phase = 511.0f * p;
    if (!phaseInTable(obj->phase))
        obj->phase = foldPhase(obj->phase);
    return readTable(obj);
}

float gen_wavetable_get_output(const gen_wavetable* obj)
{
    return obj->output;
}
