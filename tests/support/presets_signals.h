// Test material for judging the factory programs by ear-like measures: five
// deterministic synthetic sources (a band mix, a strummed guitar, a picked
// bass, a sung vowel line and a synth riff) and integrated loudness (K-weighted
// and gated as broadcast loudness meters do), so that a program's output can be
// compared with its input in dB.
//
// The sources are built to carry the spectral balance of real material of
// their kind (for the mix, about 45 % of the K-weighted energy below 316 Hz,
// 37 % up to 3.2 kHz and the rest above), at about -18 dBFS RMS for the mix,
// bass and synth and -20 dBFS for the guitar and the voice. Everything is
// computed from a fixed pseudo-random sequence, so every run sees the same
// samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "test_noise.h"

namespace presets_signals {

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

enum Source { kMix, kGuitar, kBass, kVocals, kSynth, kNumSources };
inline const char* const kSourceNames[kNumSources] = {"mix", "guitar", "bass", "vocals", "synth"};

using Noise = testsupport::LcgNoise;

// A sawtooth made of its first harmonics below half the rate, so it does not alias.
inline float bandLimitedSaw(double phase, double frequency, int harmonics)
{
    double sum = 0.0;
    for (int k = 1; k <= harmonics && k * frequency < kRate / 2; ++k)
        sum += std::sin(k * phase) / k;
    return static_cast<float>(sum * 2.0 / 3.141592653589793);
}

inline void normalizeRms(std::vector<float>& x, double dbfs)
{
    double energy = 0.0;
    for (float v : x)
        energy += static_cast<double>(v) * v;
    const double rms = std::sqrt(energy / x.size());
    const float gain = static_cast<float>(std::pow(10.0, dbfs / 20.0) / rms);
    for (float& v : x)
        v *= gain;
}

inline int samplesFor(double seconds)
{
    return static_cast<int>(seconds * kRate);
}

// Kick on every beat at 120 bpm, snare on 2 and 4, off-beat hats, an eighth-note
// saw bass, a saw pad of two chords and a lead line.
inline std::vector<float> bandMix(double seconds)
{
    const double bassNotes[8] = {55, 55, 65.41, 73.42, 55, 55, 82.41, 73.42};
    const double chords[2][3] = {{220, 261.63, 329.63}, {174.61, 220, 261.63}};
    std::vector<float> x(samplesFor(seconds));
    Noise noise(1);
    float previousNoise = 0.0f;
    double kickPhase = 0.0;
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        const double t = n / kRate;
        const double sinceKick = std::fmod(t, 0.5);
        if (sinceKick < 1.0 / kRate)
            kickPhase = 0.0;
        kickPhase += kTwoPi * (45.0 + 65.0 * std::exp(-sinceKick / 0.03)) / kRate;
        double v = 0.35 * std::exp(-sinceKick / 0.12) * std::sin(kickPhase);

        const float white = noise.next();
        const float bright = (white - previousNoise) * 0.5f;
        previousNoise = white;
        const double sinceSnare = std::fmod(t + 0.5, 1.0);
        v += (0.4 * bright + 0.3 * std::sin(kTwoPi * 180.0 * sinceSnare)) * std::exp(-sinceSnare / 0.06);
        v += 0.35 * bright * std::exp(-std::fmod(t + 0.125, 0.25) / 0.02);

        const int eighth = static_cast<int>(t / 0.25);
        const double sinceNote = t - eighth * 0.25;
        const double bass = bassNotes[eighth % 8];
        const double noteEnvelope = std::min(1.0, sinceNote / 0.005) * std::exp(-sinceNote / 0.25);
        v += 0.2 * noteEnvelope * bandLimitedSaw(kTwoPi * bass * sinceNote, bass, 12);
        const double lead = (eighth % 4 < 2 ? 440.0 : 392.0) * (1.0 + 0.004 * std::sin(kTwoPi * 5.0 * t));
        v += 0.2 * std::min(1.0, sinceNote / 0.01) * std::exp(-sinceNote / 0.4) *
             bandLimitedSaw(kTwoPi * lead * sinceNote, lead, 20);

        const double* chord = chords[static_cast<int>(t / 2.0) % 2];
        for (int k = 0; k < 3; ++k) {
            const double f = chord[k] * (1.0 + 0.002 * k);
            v += 0.14 * std::min(1.0, std::fmod(t, 2.0) / 0.2) * bandLimitedSaw(kTwoPi * f * t, f, 16);
        }
        x[n] = static_cast<float>(v);
    }
    normalizeRms(x, -18.0);
    return x;
}

// One plucked string (Karplus-Strong): a burst of low-passed noise circulating
// in a delay line one period long, averaged and damped on every pass.
// brightness (0..1] sets how much of the burst's top end the pick leaves.
inline void pluck(std::vector<float>& x, Noise& noise, int start, double frequency, float amplitude, double damping,
                  float brightness)
{
    const int period = static_cast<int>(kRate / frequency);
    std::vector<float> line(period);
    float lowPassed = 0.0f;
    for (float& v : line) {
        lowPassed += brightness * (noise.next() * amplitude - lowPassed);
        v = lowPassed;
    }
    int p = 0;
    for (int n = start; n < static_cast<int>(x.size()); ++n) {
        const float out = line[p];
        const int q = (p + 1) % period;
        line[p] = static_cast<float>(damping * 0.5 * (line[p] + line[q]));
        p = q;
        x[n] += out;
    }
}

// Six-string chords strummed every half second, the fourth one a tone higher.
inline std::vector<float> strummedGuitar(double seconds)
{
    const double strings[6] = {82.41, 110, 146.83, 196, 246.94, 329.63};
    std::vector<float> x(samplesFor(seconds));
    Noise noise(7);
    for (int strum = 0; strum * 0.5 < seconds; ++strum)
        for (int s = 0; s < 6; ++s)
            pluck(x, noise, samplesFor(strum * 0.5 + s * 0.01), strings[s] * (strum % 4 == 3 ? 1.122 : 1.0), 0.5f,
                  0.996, 0.35f);
    normalizeRms(x, -20.0);
    return x;
}

// Eighth notes low on a bass guitar, picked softly.
inline std::vector<float> pickedBass(double seconds)
{
    const double notes[8] = {41.2, 41.2, 55, 61.7, 41.2, 41.2, 73.4, 55};
    std::vector<float> x(samplesFor(seconds));
    Noise noise(9);
    for (int note = 0; note * 0.25 < seconds; ++note)
        pluck(x, noise, samplesFor(note * 0.25), notes[note % 8], 0.8f, 0.997, 0.02f);
    normalizeRms(x, -18.0);
    return x;
}

// Half-second syllables: a pulse train with vibrato through three formant
// resonators, vowels "a", "e", "o" in turn, a breath of noise and a short
// sibilant onset.
inline std::vector<float> sungVowels(double seconds)
{
    const double formants[3][3] = {{800, 1150, 2900}, {400, 1600, 2700}, {450, 800, 2830}};
    std::vector<float> x(samplesFor(seconds));
    Noise noise(11);
    double state[3][2] = {};
    double pulsePhase = 0.0;
    double previousHiss = 0.0;
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        const double t = n / kRate;
        const int syllable = static_cast<int>(t / 0.5);
        const double inSyllable = t - syllable * 0.5;
        const double pitch = (180.0 + 40.0 * (syllable % 3)) * (1.0 + 0.01 * std::sin(kTwoPi * 5.5 * t));
        pulsePhase += pitch / kRate;
        double source = 0.0;
        if (pulsePhase >= 1.0) {
            pulsePhase -= 1.0;
            source = 1.0;
        }
        source += 0.02 * noise.next();
        const double hiss = inSyllable < 0.06 ? 0.05 * noise.next() : 0.0;
        double envelope = std::min(1.0, inSyllable / 0.03) * std::min(1.0, (0.5 - inSyllable) / 0.05);
        if (inSyllable > 0.42)
            envelope = std::max(0.0, (0.5 - inSyllable) / 0.08);
        double voice = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double bandwidth = 80.0 + k * 40.0;
            const double r = std::exp(-3.141592653589793 * bandwidth / kRate);
            const double c = 2.0 * r * std::cos(kTwoPi * formants[syllable % 3][k] / kRate);
            const double out = source * (1.0 - r) + c * state[k][0] - r * r * state[k][1];
            state[k][1] = state[k][0];
            state[k][0] = out;
            voice += out / (1 + k);
        }
        const double sibilance = hiss - previousHiss;
        previousHiss = hiss;
        x[n] = static_cast<float>(voice * envelope + 0.5 * sibilance * std::min(1.0, inSyllable / 0.01));
    }
    normalizeRms(x, -20.0);
    return x;
}

// Gated saw chords in sixteenths with an octave doubling, a new chord each second.
inline std::vector<float> synthRiff(double seconds)
{
    const double chords[4][3] = {{110, 164.8, 220}, {130.8, 196, 261.6}, {98, 146.8, 196}, {123.5, 185, 246.9}};
    std::vector<float> x(samplesFor(seconds));
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        const double t = n / kRate;
        const double* chord = chords[static_cast<int>(t) % 4];
        const double inNote = std::fmod(t, 0.25);
        const double gate = std::min(1.0, inNote / 0.003) *
                            (inNote < 0.2 ? 1.0 : std::max(0.0, 1.0 - (inNote - 0.2) / 0.02));
        float v = 0.0f;
        for (int k = 0; k < 3; ++k)
            v += bandLimitedSaw(kTwoPi * chord[k] * t, chord[k], 60);
        v += 0.5f * bandLimitedSaw(kTwoPi * chord[0] * 2.0 * 1.003 * t, chord[0] * 2.0, 40);
        x[n] = static_cast<float>(v * gate);
    }
    normalizeRms(x, -18.0);
    return x;
}

inline std::vector<float> makeSource(Source source, double seconds)
{
    switch (source) {
    case kMix:
        return bandMix(seconds);
    case kGuitar:
        return strummedGuitar(seconds);
    case kBass:
        return pickedBass(seconds);
    case kVocals:
        return sungVowels(seconds);
    case kSynth:
        return synthRiff(seconds);
    default:
        return {};
    }
}

// Integrated loudness in LUFS of a mono signal: K-weighting (a high shelf of
// about +4 dB above 1.7 kHz and a high-pass near 38 Hz), mean squares over
// 400 ms blocks overlapping by 75 %, an absolute gate at -70 LUFS and a
// relative gate 10 LU below the level of the blocks that pass it.
inline double integratedLoudness(const std::vector<float>& x, std::size_t first = 0)
{
    struct Biquad {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double process(double in)
        {
            const double out = b0 * in + z1;
            z1 = b1 * in - a1 * out + z2;
            z2 = b2 * in - a2 * out;
            return out;
        }
    };
    auto normalized = [](double b0, double b1, double b2, double a0, double a1, double a2) {
        return Biquad{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    };
    const double shelfGain = std::pow(10.0, 3.999843853973347 / 40.0);
    double w = kTwoPi * 1681.974450955533 / kRate;
    double alpha = std::sin(w) / (2.0 * 0.7071752369554196);
    double c = std::cos(w);
    const double root = 2.0 * std::sqrt(shelfGain) * alpha;
    Biquad shelf = normalized(
        shelfGain * ((shelfGain + 1) + (shelfGain - 1) * c + root),
        -2.0 * shelfGain * ((shelfGain - 1) + (shelfGain + 1) * c),
        shelfGain * ((shelfGain + 1) + (shelfGain - 1) * c - root), (shelfGain + 1) - (shelfGain - 1) * c + root,
        2.0 * ((shelfGain - 1) - (shelfGain + 1) * c), (shelfGain + 1) - (shelfGain - 1) * c - root);
    w = kTwoPi * 38.13547087602444 / kRate;
    alpha = std::sin(w) / (2.0 * 0.5003270373238773);
    c = std::cos(w);
    Biquad highPass = normalized((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);

    std::vector<double> weighted;
    weighted.reserve(x.size());
    for (float v : x)
        weighted.push_back(highPass.process(shelf.process(v)));

    const std::size_t block = static_cast<std::size_t>(0.4 * kRate);
    std::vector<double> blockPower;
    for (std::size_t start = first; start + block <= weighted.size(); start += block / 4) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i)
            sum += weighted[i] * weighted[i];
        blockPower.push_back(sum / block);
    }
    auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power + 1e-30); };
    auto gatedMean = [&](double gate) {
        double sum = 0.0;
        int count = 0;
        for (double power : blockPower)
            if (lufs(power) > -70.0 && lufs(power) > gate) {
                sum += power;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const double ungated = gatedMean(-70.0);
    if (ungated <= 0.0)
        return -200.0;
    return lufs(gatedMean(lufs(ungated) - 10.0));
}

}  // namespace presets_signals
