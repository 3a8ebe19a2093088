#include "kxsp_oversampler.h"

#include <cmath>
#include <cstring>

namespace {

typedef float Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;

// The design of each stage: FIR-branch taps and Kaiser beta (see the header).
struct StageDesign {
    int taps;
    double beta;
};
constexpr StageDesign kStageDesigns[kxspOversamplingMaxStages] = {{30, 8.5}, {14, 9.0}, {10, 9.0}};

// The modified Bessel function I0 by its power series, in double.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 100 && term > 1e-20 * sum; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

kxsp_halfband design(const StageDesign& d)
{
    kxsp_halfband stage;
    stage.taps = d.taps;
    stage.centre = (d.taps - 2) / 2;
    const int c = 2 * stage.centre + 1;  // the centre tap's index, 2m + 1
    double taps[kxsp_halfband::kMaxTaps / 2];
    double sum = 0.0;
    for (int i = 0; i < d.taps / 2; ++i) {
        const int k = 2 * i - c;  // odd: the distance from the centre
        const double ideal = std::sin(M_PI * k / 2.0) / (M_PI * k);
        const double r = static_cast<double>(k) / (c + 1);
        taps[i] = ideal * besselI0(d.beta * std::sqrt(1.0 - r * r)) / besselI0(d.beta);
        sum += 2.0 * taps[i];
    }
    for (int i = 0; i < d.taps / 2; ++i)
        stage.pair[i] = static_cast<float>(taps[i] * 0.5 / sum);
    return stage;
}

struct Designs {
    kxsp_halfband stages[kxspOversamplingMaxStages];
    Designs()
    {
        for (int s = 0; s < kxspOversamplingMaxStages; ++s)
            stages[s] = design(kStageDesigns[s]);
    }
};

const Designs& designs()
{
    static const Designs made;
    return made;
}

int stagesOf(int factor)
{
    switch (factor) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

// The delay of the whole cascade at the top rate, before the top decimator's
// padding, and the padding (in top-rate samples) that makes it whole.
int cascadeDelay(int stages)
{
    int delay = 0;
    for (int s = 0; s < stages; ++s) {
        const int length = 2 * kStageDesigns[s].taps - 1;  // 4m + 3
        delay += (length - 1) << (stages - 1 - s);
    }
    return delay;
}

int paddingOf(int stages)
{
    const int factor = 1 << stages;
    return (factor - cascadeDelay(stages) % factor) % factor;
}

Lanes load(const float* at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void store(float* at, Lanes v)
{
    std::memcpy(at, &v, sizeof v);
}

// y[j] = sum over the pairs of pair[i] * (x[j - i] + x[j - (taps - 1 - i)]),
// for j = 0 .. count - 1 rounded up to whole lanes; x points at the run, with
// taps - 1 samples of history before it. Four vectors of outputs at a time
// keep four independent sums in flight (one alone would wait on each add);
// every output still adds its terms in the same order.
void symmetricFir(const kxsp_halfband& f, const float* x, int count, float* y)
{
    const int pairs = f.taps / 2;
    const int last = f.taps - 1;
    const int rounded = (count + kLanes - 1) / kLanes * kLanes;
    int j = 0;
    for (; j + 4 * kLanes <= rounded; j += 4 * kLanes) {
        Lanes s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0, s2 = s0, s3 = s0;
        for (int i = 0; i < pairs; ++i) {
            const float c = f.pair[i];
            const float* a = x + j - i;
            const float* b = x + j - (last - i);
            s0 += c * (load(a) + load(b));
            s1 += c * (load(a + kLanes) + load(b + kLanes));
            s2 += c * (load(a + 2 * kLanes) + load(b + 2 * kLanes));
            s3 += c * (load(a + 3 * kLanes) + load(b + 3 * kLanes));
        }
        store(y + j, s0);
        store(y + j + kLanes, s1);
        store(y + j + 2 * kLanes, s2);
        store(y + j + 3 * kLanes, s3);
    }
    for (; j < rounded; j += kLanes) {
        Lanes sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < pairs; ++i)
            sum += f.pair[i] * (load(x + j - i) + load(x + j - (last - i)));
        store(y + j, sum);
    }
}

}  // namespace

int kxsp_oversampling_stages(int factor)
{
    return stagesOf(factor);
}

int kxsp_oversampling_latency(int factor)
{
    const int stages = stagesOf(factor);
    return (cascadeDelay(stages) + paddingOf(stages)) >> stages;
}

const kxsp_halfband& kxsp_halfband::stage(int index)
{
    return designs().stages[index];
}

double kxsp_halfband::response(double frequency) const
{
    // Zero-phase response: the centre 1/2 and each pair at odd distances.
    const int c = 2 * centre + 1;
    double sum = 0.5;
    for (int i = 0; i < taps / 2; ++i)
        sum += 2.0 * pair[i] * std::cos(2.0 * M_PI * frequency * (c - 2 * i));
    return sum;
}

// ---------------------------------------------------------------- interpolator

void kxsp_halfband_interpolator::setStage(const kxsp_halfband& design)
{
    filter = &design;
    clear();
}

void kxsp_halfband_interpolator::clear()
{
    std::memset(history, 0, sizeof history);
}

void kxsp_halfband_interpolator::process(int n, float* out)
{
    const float* x = history + kHistory;
    symmetricFir(*filter, x, n, even);
    const int m = filter->centre;
    for (int j = 0; j < n; ++j) {
        out[2 * j] = 2.0f * even[j];
        out[2 * j + 1] = x[j - m];
    }
    std::memmove(history, history + n, sizeof(float) * kHistory);
}

// ---------------------------------------------------------------- decimator

void kxsp_halfband_decimator::setStage(const kxsp_halfband& design, int delay)
{
    filter = &design;
    extraDelay = delay < 0 ? 0 : (delay > kMaxDelay ? kMaxDelay : delay);
    clear();
}

void kxsp_halfband_decimator::clear()
{
    std::memset(even, 0, sizeof even);
    std::memset(odd, 0, sizeof odd);
}

void kxsp_halfband_decimator::process(const float* in, int n, float* out)
{
    for (int j = 0; j < n; ++j) {
        even[kHistory + j] = in[2 * j];
        odd[kHistory + j] = in[2 * j + 1];
    }
    const float* e = even + kHistory - extraDelay;
    const float* o = odd + kHistory - extraDelay - filter->centre - 1;
    symmetricFir(*filter, e, n, result);
    for (int j = 0; j < n; ++j)
        out[j] = result[j] + 0.5f * o[j];
    std::memmove(even, even + n, sizeof(float) * kHistory);
    std::memmove(odd, odd + n, sizeof(float) * kHistory);
}

// ---------------------------------------------------------------- cascades

void kxsp_upsampler::setFactor(int factor)
{
    stageCount = stagesOf(factor);
    for (int s = 0; s < stageCount; ++s)
        stages[s].setStage(kxsp_halfband::stage(s));
}

void kxsp_upsampler::clear()
{
    for (int s = 0; s < stageCount; ++s)
        stages[s].clear();
}

void kxsp_upsampler::process(const float* in, int n, float* out)
{
    if (stageCount == 0) {
        std::memmove(out, in, sizeof(float) * n);
        return;
    }
    std::memcpy(stages[0].input(), in, sizeof(float) * n);
    for (int s = 0; s < stageCount; ++s) {
        float* next = s + 1 < stageCount ? stages[s + 1].input() : out;
        stages[s].process(n << s, next);
    }
}

void kxsp_downsampler::setFactor(int factor)
{
    stageCount = stagesOf(factor);
    const int padding = paddingOf(stageCount);
    // The top stage's delay counts in its output samples, two input samples each.
    for (int s = 0; s < stageCount; ++s)
        stages[s].setStage(kxsp_halfband::stage(s), s == stageCount - 1 ? padding / 2 : 0);
}

void kxsp_downsampler::clear()
{
    for (int s = 0; s < stageCount; ++s)
        stages[s].clear();
}

void kxsp_downsampler::process(const float* in, int n, float* out)
{
    if (stageCount == 0) {
        std::memmove(out, in, sizeof(float) * n);
        return;
    }
    // From the top stage down; the stages between share one buffer, each
    // stage's output being half as long as its input.
    const float* from = in;
    for (int s = stageCount - 1; s >= 0; --s) {
        float* to = s == 0 ? out : between;
        stages[s].process(from, n << s, to);
        from = to;
    }
}
