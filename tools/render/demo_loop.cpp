/*
 * Builds the loop by adding drum hits and bass notes onto a double-precision stereo canvas, then
 * scales the sum once and converts it to float. synthesizeDemoLoop walks the bars and steps, reads
 * the pattern tables and calls one function per voice; voices may overlap because Canvas::add
 * sums. Snare and hat draw from one Noise, so the order of the calls is part of the result: an
 * extra hit changes the noise of the later ones.
 */
#include "demo_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kTempo = 174.0;
constexpr int kBars = 4;
constexpr int kStepsPerBar = 16;  // sixteenth notes
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.891;  // -1 dBFS

// One bar, a two-step pattern: kick on 1 and the "and" of 3, snare on 2 and 4,
// ghost snares, sixteenth hats with open hats on the off-beats.
constexpr char kKick[] = "x.........x.....";
// x is a full hit, g a ghost at level 0.3, a dot a rest. Each pattern needs kStepsPerBar
// characters, as the step loop indexes all three.
constexpr char kSnare[] = "....x..g....x..g";
// o rings open, x and h are closed; x plays at 0.35, the other two at 0.2.
constexpr char kHats[] = "xhxohhxhxhxohhxo";
// Bass notes per eighth of a bar, semitones above E1 (41.2 Hz); -1 rests.
constexpr int kBassLine[kBars][8] = {
    {0, -1, 0, 0, 3, -1, 5, 3},
    {0, -1, 0, 0, 7, -1, 5, 3},
    {0, -1, 0, 0, 3, -1, 5, 3},
    {10, -1, 8, 7, 5, -1, 3, 2},
};
constexpr double kBassRoot = 41.2034;

// A 32-bit xorshift generator scaled to between -1 and 1. The state must not be 0, which the
// shifts would keep at 0; from another start it does not get there.
class Noise {
public:
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state = 0x2545F491u;
};

struct Canvas {
    std::vector<double> left, right;
    double rate;
    // Mixes into what is there. Samples past the end are dropped, so a voice need not know how
    // much room is left; both channels must have the same length.
    void add(size_t at, double l, double r)
    {
        if (at < left.size()) {
            left[at] += l;
            right[at] += r;
        }
    }
};

void kick(Canvas& canvas, size_t start)
{
    double phase = 0.0;
    size_t length = static_cast<size_t>(0.35 * canvas.rate);
    for (size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / canvas.rate;
        double frequency = 48.0 + 180.0 * std::exp(-t * 38.0);
        // The pitch falls from 228 Hz towards 48 Hz, so the phase is summed sample by sample;
        // multiplying the current frequency by t would bend the sweep.
        phase += 2.0 * kPi * frequency / canvas.rate;
        double click = std::exp(-t * 900.0) * 0.4;
        double s = (std::sin(phase) * std::exp(-t * 9.0) + click) * 0.9;
        canvas.add(start + i, s, s);
    }
}

void snare(Canvas& canvas, size_t start, double level, Noise& noise)
{
    size_t length = static_cast<size_t>(0.22 * canvas.rate);
    double low = 0.0;
    for (size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / canvas.rate;
        double n = noise.next();
        low += 0.35 * (n - low);  // darken the noise a little
        double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t * 30.0);
        // Taking away 60% of the low-passed copy thins the lows of the noise, and the 185 Hz body
        // fills in below. The body dies away faster than the noise.
        double s = level * (0.55 * (n - 0.6 * low) * std::exp(-t * 18.0) + 0.5 * body);
        canvas.add(start + i, s * 0.95, s);
    }
}

void hat(Canvas& canvas, size_t start, bool open, double level, Noise& noise)
{
    size_t length = static_cast<size_t>((open ? 0.12 : 0.035) * canvas.rate);
    double decay = open ? 28.0 : 110.0;
    double previous = 0.0;
    for (size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / canvas.rate;
        double n = noise.next();
        double high = n - previous;  // first difference: only the top of the noise
        previous = n;
        double s = level * high * std::exp(-t * decay);
        canvas.add(start + i, s * 0.8, s * 0.55);
    }
}

void bass(Canvas& canvas, size_t start, size_t length, double frequency)
{
    double phases[3] = {0.0, 0.31, 0.67};
    const double detune[3] = {1.0, 1.0067, 0.9931};
    double subPhase = 0.0, smooth = 0.0;
    size_t release = static_cast<size_t>(0.01 * canvas.rate);
    for (size_t i = 0; i < length; ++i) {
        double saw = 0.0;
        for (int v = 0; v < 3; ++v) {
            phases[v] += frequency * detune[v] / canvas.rate;
            // Phases count in cycles and wrap into 0 to 1, which the next line maps to a saw from
            // -1 to 1.
            phases[v] -= std::floor(phases[v]);
            saw += 2.0 * phases[v] - 1.0;
        }
        smooth += 0.12 * (saw / 3.0 - smooth);  // a gentle low-pass
        subPhase += 2.0 * kPi * frequency / canvas.rate;
        // Fades out over the last 10 ms, and the next line fades in over 2 ms, so that notes do
        // not click. The test adds `release` instead of subtracting it from `length`, which is
        // unsigned and could wrap.
        double envelope = i + release > length ? static_cast<double>(length - i) / release : 1.0;
        envelope *= std::min(1.0, static_cast<double>(i) / (0.002 * canvas.rate));
        double s = envelope * (0.45 * smooth + 0.5 * std::sin(subPhase));
        canvas.add(start + i, s, s);
    }
}

}  // namespace

std::vector<std::vector<float>> synthesizeDemoLoop(float sampleRate)
{
    double rate = sampleRate;
    double stepSeconds = 60.0 / kTempo / 4.0;
    // Rounded once to whole samples, so that all steps are equally long: at 44100 Hz, 3801.72
    // becomes 3802.
    size_t step = static_cast<size_t>(std::lround(stepSeconds * rate));
    // The extra 0.3 s holds the tails. The last ghost snare starts one step, 0.086 s, before the
    // bars end and lasts 0.22 s, so it rings about 0.13 s beyond them.
    size_t total = step * kStepsPerBar * kBars + static_cast<size_t>(0.3 * rate);
    Canvas canvas{std::vector<double>(total, 0.0), std::vector<double>(total, 0.0), rate};
    Noise noise;
    for (int bar = 0; bar < kBars; ++bar) {
        size_t barStart = static_cast<size_t>(bar) * kStepsPerBar * step;
        for (int s = 0; s < kStepsPerBar; ++s) {
            size_t at = barStart + static_cast<size_t>(s) * step;
            if (kKick[s] == 'x')
                kick(canvas, at);
            if (kSnare[s] != '.')
                snare(canvas, at, kSnare[s] == 'g' ? 0.3 : 1.0, noise);
            if (kHats[s] != '.')
                hat(canvas, at, kHats[s] == 'o', kHats[s] == 'x' ? 0.35 : 0.2, noise);
        }
        for (int eighth = 0; eighth < 8; ++eighth) {
            int note = kBassLine[bar][eighth];
            if (note < 0)
                continue;
            // Twelve semitones double the frequency; note 7 gives about 61.7 Hz.
            double frequency = kBassRoot * std::pow(2.0, note / 12.0);
            bass(canvas, barStart + static_cast<size_t>(eighth) * 2 * step, 2 * step, frequency);
        }
    }
    double peak = 0.0;
    for (size_t i = 0; i < total; ++i)
        peak = std::max({peak, std::fabs(canvas.left[i]), std::fabs(canvas.right[i])});
    // One gain for both channels keeps their balance. A silent canvas keeps gain 1 instead of
    // dividing by 0.
    double gain = peak > 0.0 ? kPeak / peak : 1.0;
    std::vector<std::vector<float>> result(2, std::vector<float>(total));
    for (size_t i = 0; i < total; ++i) {
        result[0][i] = static_cast<float>(canvas.left[i] * gain);
        result[1][i] = static_cast<float>(canvas.right[i] * gain);
    }
    return result;
}
