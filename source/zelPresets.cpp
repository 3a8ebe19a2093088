#include "zelPresets.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Engine Type host values: engine k is stored as k/7 to six decimals.
constexpr float kThru = 0.0f;
constexpr float kFuzz = 0.142857f;
constexpr float kSaturate = 0.285714f;
constexpr float kDistort = 0.428571f;
constexpr float kClip = 0.571429f;
constexpr float kWarp = 0.714286f;
constexpr float kDegrade = 0.857143f;
constexpr float kRingMod = 1.0f;

}  // namespace

void TressmorProgram::setName(const char* text)
{
    std::memset(name, 0, sizeof(name));
    if (text == nullptr)
        return;
    std::strncpy(name, text, sizeof(name) - 1);
}

void fillFactoryPrograms(TressmorProgram (&programs)[kNumPrograms])
{
    std::copy(std::begin(kPresetData), std::end(kPresetData), std::begin(programs));
}

// Each row: name, then the host values of parameters 0..25:
//   Hi X-over, Lo X-over, Hi/Mid/Lo Band Gain, Hi/Mid/Lo Band Active, Mode,
//   Hi Knob 1-3, Hi Engine Type,  Mid Knob 1-3, Mid Engine Type,  Lo Knob 1-3, Lo Engine Type,
//   Filter Frequency, Filter Resonance, Input Level, Output Level, Compressor.
// Output Level is what balances a row: it is set from renders of typical material
// (about -18 dBFS RMS) through the effect, so that every program comes out about
// as loud as the two Init programs do, some 2 dB below its input. The levels test
// of the programs checks this and says how to rebalance a changed row.
// Resonance stays at 0.3 or below when the cutoff is near the top of its range,
// where more makes the filter ring on its own.
// clang-format off
const TressmorProgram kPresetData[kNumPrograms] = {
    // 0: Every band passes untouched: the starting point for a Multi program.
    {"Multi Init",
     {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 0,
      0, 0, 0, kThru,  0, 0, 0, kThru,  0, 0, 0, kThru,
      1, 0, 0.5, 0.525, 0}},
    // 1: A touch of ring modulation on the top two bands; the lows stay clean.
    {"A Little Ring",
     {0.55, 0.45, 0.715, 0.72, 0.725, 1, 1, 1, 0,
      0.35, 0.45, 0.2, kRingMod,  0.2, 0.3, 0, kRingMod,  0, 0, 0, kThru,
      0.95, 0.1, 0.5, 0.609, 0}},
    // 2: Bit-crushed mids pushed forward and closed in by a honking low-pass.
    {"Boxy Bits",
     {0.45, 0.35, 0.45, 0.8, 0.55, 1, 1, 1, 0,
      0.6, 0.55, 0, kDegrade,  0.5, 0.6, 0.1, kDegrade,  0, 0, 0, kThru,
      0.69, 0.4, 0.55, 0.567, 0}},
    // 3: Lopsided clipped kicks under crushed, aliased snares and hats.
    {"Broken Drums",
     {0.55, 0.45, 0.6, 0.7, 0.65, 1, 1, 1, 0,
      0.85, 0.5, 0.6, kDegrade,  0.75, 0.65, 0.3, kDegrade,  0.3, 0.5, 0.7, kClip,
      0.85, 0.2, 0.6, 0.461, 0.5}},
    // 4: Clanging metal: square-ish ring modulation through a resonant filter over a distorted floor.
    {"Vastrel Foundry ",
     {0.6, 0.4, 0.7, 0.72, 0.7, 1, 1, 1, 0,
      0.8, 0.93, 0.3, kRingMod,  0.9, 0.62, 0.6, kRingMod,  0.8, 0.5, 0, kDistort,
      0.7, 0.6, 0.7, 0.533, 0.7}},
    // 5: Fuzzed highs over crushed mids and lows.
    {"Fuzzy Bits Too",
     {0.5, 0.45, 0.7, 0.72, 0.7, 1, 1, 1, 0,
      1, 0, 0, kFuzz,  0.55, 0.62, 0.4, kDegrade,  0.5, 0.55, 0.1, kDegrade,
      0.8, 0.3, 0.6, 0.374, 0.6}},
    // 6: Fuzzed lows and mids with crushed highs.
    {"Fuzzy Bits",
     {0.5, 0.45, 0.7, 0.72, 0.7, 1, 1, 1, 0,
      0.7, 0.6, 0.3, kDegrade,  0.7, 0, 0, kFuzz,  0.4, 0, 0, kFuzz,
      0.85, 0.2, 0.6, 0.385, 0.6}},
    // 7: Everything fuzzed flat out into a screaming resonant filter.
    {"Holy Moly",
     {0.5, 0.4, 0.75, 0.78, 0.75, 1, 1, 1, 0,
      1, 0, 0, kFuzz,  1, 0, 0, kFuzz,  1, 0, 0, kFuzz,
      0.75, 0.7, 1, 0.515, 1}},
    // 8: Hard-clipped lows knock against scooped mids and a resonant bump.
    {"Knocker ",
     {0.55, 0.4, 0.55, 0.45, 0.8, 1, 1, 1, 0,
      0, 0, 0, kThru,  0.2, 0, 0, kSaturate,  0.6, 0.35, 0.35, kClip,
      0.66, 0.55, 0.55, 0.455, 0.6}},
    // 9: The Mid band switched off; lows and highs lightly saturated.
    {"Lacking Mids",
     {0.35, 0.55, 0.45, 0.72, 0.45, 1, 0, 1, 0,
      0.15, 0, 0, kSaturate,  0, 0, 0, kThru,  0.2, 0, 0, kSaturate,
      0.9, 0.3, 0.55, 0.381, 0.2}},
    // 10: Full distortion on every band, hammered by the compressor.
    {"Lambast",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      1, 1, 0, kDistort,  1, 1, 0, kDistort,  1, 0.8, 0, kDistort,
      0.8, 0.3, 0.85, 0.441, 0.8}},
    // 11: The Lo band switched off; a little warmth on the mids.
    {"Lose The Bass",
     {0.5, 0.55, 0.72, 0.45, 0.72, 1, 1, 0, 0,
      0, 0, 0, kThru,  0, 0, 0, kSaturate,  0, 0, 0, kThru,
      1, 0, 0.55, 0.584, 0}},
    // 12: The Mid band lifted well above the others and gently saturated.
    {"Love Those Mids",
     {0.6, 0.4, 0.6, 0.9, 0.6, 1, 1, 1, 0,
      0, 0, 0, kThru,  0.3, 0.25, 0, kDistort,  0, 0, 0, kThru,
      1, 0, 0.5, 0.419, 0.3}},
    // 13: Saturated lows and mids, softened highs.
    {"Nice And Thick",
     {0.55, 0.5, 0.5, 0.45, 0.4, 1, 1, 1, 0,
      0, 0, 0, kThru,  0, 0, 0, kSaturate,  0.1, 0, 0, kSaturate,
      0.8, 0.35, 0.55, 0.439, 0.4}},
    // 14: Crackling, error-ridden highs over a gently warped middle.
    {"Rain In The Jungle",
     {0.6, 0.45, 0.75, 0.7, 0.7, 1, 1, 1, 0,
      0.3, 0.6, 1, kDegrade,  0.2, 0, 0, kWarp,  0, 0, 0, kThru,
      0.88, 0.45, 0.55, 0.35, 0.3}},
    // 15: Ring modulation on every band, each at its own pitch.
    {"Ringing Problems",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      1, 0.85, 1, kRingMod,  1, 0.45, 0.5, kRingMod,  0.6, 0.1, 0, kRingMod,
      0.95, 0.2, 0.6, 0.438, 0.4}},
    // 16: Distortion blended with the dry signal and rounded off at the top.
    {"Smooth Distorter ",
     {0.55, 0.45, 0.6, 0.6, 0.6, 1, 1, 1, 0,
      0.6, 0.3, 0, kDistort,  0.6, 0.3, 0, kDistort,  0.1, 0, 0, kSaturate,
      0.8, 0.35, 0.55, 0.437, 0.4}},
    // 17: Sine amplitude modulation chopping every band.
    {"Smooth Gater ",
     {0.5, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      1, 0, 0.15, kRingMod,  1, 0, 0.15, kRingMod,  0.8, 0, 0.15, kRingMod,
      0.95, 0, 0.6, 0.423, 0.3}},
    // 18: Bright distortion with the transients left to snap through.
    {"Snappy Distorter",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      0.9, 0.6, 0, kDistort,  0.8, 0.4, 0, kDistort,  0.2, 0.8, 0.8, kClip,
      1, 0, 0.55, 0.368, 0.2}},
    // 19: The gentlest saturation on every band.
    {"Soft clipper",
     {0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 0,
      0.1, 0, 0, kSaturate,  0.1, 0, 0, kSaturate,  0.1, 0, 0, kSaturate,
      0.88, 0.4, 0.6, 0.348, 0}},
    // 20: Fuzz flat out on every band into a strongly resonant low-pass, limited hard.
    {"Superfuzz Bigmuff",
     {0.52, 0.275, 0.36, 1, 0.335, 1, 1, 1, 0,
      1, 1, 1, kFuzz,  1, 1, 0, kFuzz,  1, 1, 0.965, kFuzz,
      0.77, 0.855, 1, 0.515, 1}},
    // 21: Three fuzzes of rising strength from low to high.
    {"Triple Fuzz",
     {0.5, 0.45, 0.72, 0.75, 0.72, 1, 1, 1, 0,
      1, 0, 0, kFuzz,  0.8, 0, 0, kFuzz,  0.6, 0, 0, kFuzz,
      0.8, 0.3, 0.8, 0.38, 0.6}},
    // 22: Sine folding on every band, hardest in the mids.
    {"Warp Factor",
     {0.5, 0.45, 0.55, 0.55, 0.55, 1, 1, 1, 0,
      0.3, 0, 0, kWarp,  0.5, 0, 0, kWarp,  0.15, 0, 0, kWarp,
      0.85, 0.2, 0.6, 0.394, 0.6}},
    // 23: A big, saturated low end under a quieter top.
    {"Wish You Were Bass",
     {0.45, 0.6, 0.45, 0.5, 0.8, 1, 1, 1, 0,
      0, 0, 0, kThru,  0, 0, 0, kThru,  0, 0, 0, kSaturate,
      0.75, 0.3, 0.55, 0.459, 0.5}},
    // 24: Every band passes untouched, as a chain: the starting point for a Series program.
    {"Series Init",
     {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 1,
      0, 0, 0, kThru,  0, 0, 0, kThru,  0, 0, 0, kThru,
      1, 0, 0.5, 0.525, 0}},
    // 25: Distortion and saturation into a squelchy, resonant low-pass.
    {"Series - Acid Base ",
     {0.5, 0.45, 0.6, 0.72, 0.8, 1, 1, 1, 1,
      0.7, 0.5, 0, kDistort,  0.3, 0, 0, kSaturate,  0, 0, 0, kThru,
      0.55, 0.8, 0.6, 0.44, 0.6}},
    // 26: Hard clipping, fuzz and clipping again: square waves out of anything.
    {"Series - All Squared Up",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      1, 0.6, 0.6, kClip,  0.6, 0, 0, kFuzz,  0.5, 0.7, 0.7, kClip,
      0.9, 0.1, 0.6, 0.336, 0.5}},
    // 27: Folded, ring-modulated and crushed: a signal from another planet.
    {"Series - Zentrox",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.35, 0, 0, kWarp,  0.6, 0.7, 0.4, kRingMod,  0.3, 0.3, 0, kDegrade,
      0.72, 0.5, 0.6, 0.411, 0.5}},
    // 28: Fuzz chopped by a 60 Hz square: mains hum and buzzing wires.
    {"Series - Electric Company",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.5, 0, 0, kFuzz,  0.7, 0.025, 1, kRingMod,  0.3, 0.6, 0.6, kClip,
      0.9, 0.2, 0.6, 0.358, 0.6}},
    // 29: Degrade on every band with the error knob turned up, in parallel.
    {"Series - Error Prone",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      0.7, 0.65, 0.25, kDegrade,  0.5, 0.55, 0.5, kDegrade,  0.2, 0.4, 0.9, kDegrade,
      0.9, 0.2, 0.55, 0.414, 0.3}},
    // 30: Sizzling crushed highs, fuzz and a saturated finish.
    {"Series - Fries With That",
     {0.5, 0.5, 0.8, 0.72, 0.7, 1, 1, 1, 1,
      0.15, 0.62, 0.05, kDegrade,  0.3, 0, 0, kFuzz,  0.2, 0, 0, kSaturate,
      0.95, 0.1, 0.6, 0.315, 0.4}},
    // 31: The mids notched out before a fuzz.
    {"Series - Fuzzy Notch",
     {0.25, 0.6, 0.72, 0.2, 0.72, 1, 1, 1, 1,
      0.7, 0, 0, kFuzz,  0, 0, 0, kThru,  0, 0, 0, kThru,
      0.85, 0.2, 0.6, 0.379, 0.6}},
    // 32: Distortion, fuzz and crushing in a row: a grinding industrial wall.
    {"Series - Grindhaus",
     {0.5, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      1, 0.8, 0, kDistort,  0.7, 0, 0, kFuzz,  0.4, 0.45, 0.3, kDegrade,
      0.7, 0.4, 0.8, 0.507, 0.9}},
    // 33: Asymmetric clipping into distortion: crunch.
    {"Series - Mr. Crunchy ",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.4, 0.6, 0.75, kClip,  0.6, 0.3, 0, kDistort,  0, 0, 0, kThru,
      0.85, 0.1, 0.55, 0.366, 0.5}},
    // 34: Two sine ring modulators in a row: bell-like, inharmonic tones.
    {"Series - Ring My Bell",
     {0.55, 0.5, 0.8, 0.72, 0.6, 1, 1, 1, 1,
      1, 0.9, 0, kRingMod,  1, 0.55, 0, kRingMod,  0, 0, 0, kThru,
      0.9, 0.3, 0.6, 0.459, 0.4}},
    // 35: Saturated, low-passed and ring-modulated at 80 Hz for a growling bass.
    {"Series - Ringbass",
     {0.5, 0.45, 0.6, 0.65, 0.9, 1, 1, 1, 1,
      0, 0, 0, kThru,  0.2, 0, 0, kSaturate,  0.8, 0.05, 0.5, kRingMod,
      0.6, 0.3, 0.6, 0.411, 0.5}},
    // 36: Saturation at full drive three times in a row, limited hard.
    {"Series - Supersat",
     {0.5, 0.5, 1, 1, 1, 1, 1, 1, 1,
      1, 0, 0, kSaturate,  1, 0, 0, kSaturate,  1, 0, 0, kSaturate,
      1, 0, 1, 0.45, 1}},
    // 37: Three sine folders in a row.
    {"Series - Superwarp",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.6, 0, 0, kWarp,  0.3, 0, 0, kWarp,  0.1, 0, 0, kWarp,
      0.85, 0.2, 0.9, 0.512, 1}},
    // 38: Three ring modulators in a row.
    {"Series - Triple Ring",
     {0.5, 0.5, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      1, 0.7, 0.3, kRingMod,  1, 0.35, 0.6, kRingMod,  1, 0.1, 0, kRingMod,
      0.95, 0.1, 0.6, 0.548, 0.7}},
    // 39: Fuzzed flat, then crushed to a few noisy bits: hiss and grit.
    {"Series - White Noise",
     {0.45, 0.5, 0.85, 0.72, 0.6, 1, 1, 1, 1,
      1, 0, 0, kFuzz,  0.05, 0.5, 1, kDegrade,  0, 0, 0, kThru,
      1, 0, 0.6, 0.408, 0.6}},
    // 40: Gentle wave folding on the mids through a resonant filter.
    {"Synth 1",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      0.2, 0, 0, kSaturate,  0.25, 0, 0, kWarp,  0, 0, 0, kThru,
      0.7, 0.45, 0.55, 0.411, 0.4}},
    // 41: Ring modulation into distortion and a resonant low-pass.
    {"Synth 2",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.5, 0.4, 0, kRingMod,  0.5, 0.3, 0, kDistort,  0, 0, 0, kThru,
      0.65, 0.6, 0.55, 0.561, 0.5}},
    // 42: Lo-fi: crushed highs and mids over a saturated low end.
    {"Synth 3",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      0.55, 0.5, 0, kDegrade,  0.45, 0.45, 0, kDegrade,  0.2, 0, 0, kSaturate,
      0.9, 0.1, 0.55, 0.351, 0.3}},
    // 43: Fuzz into a resonant low-pass: a squelchy lead.
    {"Synth 4",
     {0.5, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.6, 0, 0, kFuzz,  0, 0, 0, kThru,  0.3, 0, 0, kSaturate,
      0.6, 0.7, 0.55, 0.366, 0.4}},
    // 44: Lopsided clipping on the mids for even harmonics, a little folding on top.
    {"Synth 5",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 0,
      0.15, 0, 0, kWarp,  0.5, 0.3, 0.8, kClip,  0, 0, 0, kThru,
      0.82, 0.2, 0.55, 0.388, 0.3}},
    // 45: Folding, ring modulation and saturation in a row.
    {"Synth 6",
     {0.55, 0.45, 0.72, 0.72, 0.72, 1, 1, 1, 1,
      0.45, 0, 0, kWarp,  0.4, 0.2, 0.5, kRingMod,  0.4, 0, 0, kSaturate,
      0.85, 0.2, 0.55, 0.386, 0.6}},
    // 46: Overdrive: mids forward, lows tight, top rolled off like a speaker.
    {"Guitar 1",
     {0.6, 0.45, 0.6, 0.65, 0.5, 1, 1, 1, 1,
      0, 0, 0, kSaturate,  0.5, 0.2, 0, kDistort,  0, 0, 0, kThru,
      0.78, 0.35, 0.5, 0.392, 0.4}},
    // 47: High-gain lead: fuzz, distortion and saturation in a row.
    {"Guitar 2",
     {0.6, 0.45, 0.72, 0.8, 0.6, 1, 1, 1, 1,
      0.8, 0, 0, kFuzz,  1, 0.6, 0, kDistort,  0.3, 0, 0, kSaturate,
      0.72, 0.25, 0.65, 0.431, 0.8}},
    // 48: Crunchy rhythm: each band distorted its own way.
    {"Guitar 3",
     {0.55, 0.45, 0.72, 0.75, 0.65, 1, 1, 1, 0,
      0.3, 0.6, 0.6, kClip,  0.7, 0.4, 0, kDistort,  0.1, 0, 0, kSaturate,
      0.8, 0.2, 0.55, 0.411, 0.4}},
    // 49: Vintage fuzz with the lows thinned before it.
    {"Guitar 4",
     {0.55, 0.45, 0.72, 0.75, 0.45, 1, 1, 1, 1,
      1, 0, 0, kFuzz,  0, 0, 0, kThru,  0, 0, 0, kThru,
      0.7, 0.35, 0.6, 0.386, 0.6}},
    // 50: Edge of break-up: a soft sine curve on the mids.
    {"Guitar 5",
     {0.55, 0.45, 0.65, 0.75, 0.72, 1, 1, 1, 0,
      0, 0, 0, kSaturate,  0, 0, 0, kWarp,  0, 0, 0, kThru,
      0.84, 0.15, 0.62, 0.336, 0.3}},
    // 51: Clean lows with growling distorted mids in parallel.
    {"Bass 1",
     {0.5, 0.35, 0.55, 0.72, 0.75, 1, 1, 1, 0,
      0.3, 0, 0, kFuzz,  0.6, 0.4, 0, kDistort,  0, 0, 0, kThru,
      0.85, 0, 0.55, 0.456, 0.5}},
    // 52: Fuzzed mids over saturated lows.
    {"Bass 2",
     {0.45, 0.4, 0.5, 0.72, 0.75, 1, 1, 1, 0,
      0.3, 0.5, 0.5, kClip,  0.6, 0, 0, kFuzz,  0.2, 0, 0, kSaturate,
      0.7, 0.1, 0.55, 0.364, 0.5}},
    // 53: Clipped and saturated into a resonant filter, synth-bass style.
    {"Bass 3",
     {0.5, 0.45, 0.6, 0.7, 0.85, 1, 1, 1, 1,
      0, 0, 0, kThru,  0.5, 0.5, 0.5, kClip,  0.3, 0, 0, kSaturate,
      0.62, 0.5, 0.55, 0.373, 0.5}},
    // 54: Fat saturated lows, lightly folded mids, no highs.
    {"Bass 4",
     {0.45, 0.45, 0.5, 0.7, 0.8, 0, 1, 1, 0,
      0, 0, 0, kThru,  0.2, 0, 0, kWarp,  0.4, 0, 0, kSaturate,
      0.65, 0.2, 0.55, 0.357, 0.4}},
    // 55: Warmth and presence for a voice, with gentle compression.
    {"Vocals 1",
     {0.6, 0.45, 0.65, 0.72, 0.65, 1, 1, 1, 0,
      0, 0, 0, kSaturate,  0, 0, 0, kSaturate,  0, 0, 0, kThru,
      0.95, 0, 0.5, 0.367, 0.4}},
    // 56: Telephone: only the mids, distorted.
    {"Vocals 2",
     {0.45, 0.5, 0.72, 0.75, 0.72, 0, 1, 0, 0,
      0, 0, 0, kThru,  0.5, 0.5, 0, kDistort,  0, 0, 0, kThru,
      0.7, 0.3, 0.55, 0.483, 0.6}},
    // 57: Robot voice: ring modulation on the mids and highs.
    {"Vocals 3",
     {0.55, 0.45, 0.7, 0.72, 0.72, 1, 1, 1, 0,
      0.5, 0.4, 0, kRingMod,  0.7, 0.2, 0.3, kRingMod,  0, 0, 0, kThru,
      0.95, 0, 0.55, 0.414, 0.3}},
    // 58: Aggressive, compressed vocal distortion.
    {"Vocals 4",
     {0.55, 0.5, 0.72, 0.75, 0.5, 1, 1, 1, 1,
      0.8, 0.5, 0, kDistort,  0.2, 0, 0, kSaturate,  0, 0, 0, kThru,
      0.8, 0.2, 0.55, 0.41, 0.7}},
    // 59: A little distortion blended into the mids and highs.
    {"Tiny 1",
     {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 0,
      0.15, 0.25, 0, kDistort,  0.15, 0.25, 0, kDistort,  0, 0, 0, kThru,
      1, 0, 0.5, 0.534, 0}},
    // 60: A faint shimmer of ring modulation.
    {"Tiny 2",
     {0.55, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 0,
      0.12, 0.3, 0, kRingMod,  0.08, 0.2, 0, kRingMod,  0, 0, 0, kThru,
      1, 0, 0.5, 0.541, 0}},
    // 61: Slightly fewer bits in the highs.
    {"Tiny 3",
     {0.6, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 0,
      0.2, 0.35, 0, kDegrade,  0, 0, 0, kThru,  0, 0, 0, kThru,
      1, 0, 0.5, 0.525, 0}},
    // 62: A little weight in the lows, lightly compressed.
    {"Tiny 4",
     {0.5, 0.45, 0.715, 0.735, 0.725, 1, 1, 1, 0,
      0, 0, 0, kThru,  0, 0, 0, kThru,  0.2, 0.5, 0, kDistort,
      1, 0, 0.5, 0.41, 0.2}},
    // 63: A hint of distortion on the whole signal, top gently rounded.
    {"Tiny 5",
     {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 1,
      0.12, 0.4, 0, kDistort,  0, 0, 0, kThru,  0, 0, 0, kThru,
      0.92, 0, 0.5, 0.403, 0.15}},
};
// clang-format on
