// Golden renders: a fixed stereo signal goes through every factory program and
// through a set of settings the bank may not reach (each engine on each band
// at several knob values in "Multi" and "Series", one-input and one-output
// layouts, other sampling rates, high resonance, half compression, block
// sizes around the control step, parameter and program changes, suspend and
// non-finite input in the middle of a render). Each render's output samples
// and meter readings are hashed bit for bit and compared with the checksums
// kept in tests/source/data/render_checksums.txt, so that a change of a single
// output sample anywhere on the audio path (an optimisation, a compiler flag,
// a reordered operation) is caught. The factory renders are also checked for
// being finite, within -1..+1, not silent and distinct from one another.
//
// When a change of the output is intended, refresh the checksums and commit
// the file together with the change:
//   TRESSMOR_UPDATE_CHECKSUMS=1 ./test_source --gtest_filter='RenderChecksums*'
// The checksums also depend on the maths library: they were made on x86-64
// with Debian 12's glibc, whose sin, powf and log10f pick their code path by
// processor (with or without FMA). Another glibc release or a processor
// without FMA may round a few results differently; if this test fails there
// and nothing else changed, compare the renders before refreshing.
#include "presets_signals.h"
#include "zel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
constexpr int kDefaultBlock = 500;  // odd against the 32-sample control step
constexpr int kMultiInit = 0;
constexpr int kSeriesInit = 24;

// ------------------------------------------------------------------ signal

struct StereoSignal {
    std::vector<float> left, right;
    int frames() const { return static_cast<int>(left.size()); }
};

// 3 s: typical material, then a loud passage with a sweep that crosses the
// crossovers and the filter cutoff, a full-scale noise burst, and silence in
// which the filters, compressor and meters decay.
StereoSignal makeSignal()
{
    using namespace presets_signals;
    constexpr double kSeconds = 3.0;
    const int typicalEnd = samplesFor(1.4), loudEnd = samplesFor(2.2), burstEnd = samplesFor(2.3);
    StereoSignal s;
    s.left = bandMix(kSeconds);
    std::vector<float> bass = pickedBass(kSeconds), guitar = strummedGuitar(kSeconds);
    s.right.resize(s.left.size());
    Noise noise(7);
    double sweepPhase = 0.0;
    for (int n = 0; n < s.frames(); ++n) {
        float right = bass[n] + guitar[n];
        float left = s.left[n];
        if (n >= typicalEnd && n < loudEnd) {
            const double t = static_cast<double>(n - typicalEnd) / (loudEnd - typicalEnd);
            sweepPhase += kTwoPi * 40.0 * std::pow(300.0, t) / kRate;
            const float sweep = static_cast<float>(0.5 * std::sin(sweepPhase));
            left = left * 6.0f + sweep;
            right = right * 5.0f - sweep;
        } else if (n >= loudEnd && n < burstEnd) {
            left = noise.next();
            right = noise.next();
        } else if (n >= burstEnd) {
            left = right = 0.0f;
        }
        s.left[n] = left;
        s.right[n] = right;
    }
    return s;
}

const StereoSignal& signal()
{
    static const StereoSignal s = makeSignal();
    return s;
}

// ------------------------------------------------------------------ hashing

class Fnv1a64 {
public:
    void add(float x)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

// ------------------------------------------------------------------ host

// The pins the host reports connected; read by the callback during resume.
int gInputsConnected = 2;
int gOutputsConnected = 2;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterPinConnected: {
        const int connected = value == 0 ? gInputsConnected : gOutputsConnected;
        return index < connected ? 0 : 1;  // 0 means connected
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ cases

enum class Action { kParameter, kProgram, kSuspendResume, kSampleRate, kNonFiniteInput };

// Applied just before the given frame is processed (a render splits its block there).
struct Event {
    int frame;
    Action action;
    int index;
    float value;
};

struct Setting {
    int index;
    float value;
};

struct RenderCase {
    std::string name;
    int program = kMultiInit;
    std::vector<Setting> settings;
    std::vector<Event> events;
    float rate = kRate;
    int inputs = 2;
    int outputs = 2;
    int block = kDefaultBlock;
};

struct RenderResult {
    std::uint64_t checksum = 0;
    bool finite = true;
    float peak = 0.0f;
};

RenderResult render(const RenderCase& c)
{
    gInputsConnected = c.inputs;
    gOutputsConnected = c.outputs;
    auto effect = std::make_unique<Tressmor>(hostCallback);
    effect->setSampleRate(c.rate);
    effect->setProgram(c.program);
    for (const Setting& s : c.settings)
        effect->setParameter(s.index, s.value);
    effect->resume();
    effect->suspend();
    effect->resume();

    const StereoSignal& in = signal();
    std::vector<float> left(in.left), right(in.right);
    std::vector<float> outLeft(in.frames(), 0.0f), outRight(in.frames(), 0.0f);
    RenderResult result;
    Fnv1a64 hash;
    std::size_t nextEvent = 0;
    int frame = 0;
    while (frame < in.frames()) {
        while (nextEvent < c.events.size() && c.events[nextEvent].frame <= frame) {
            const Event& e = c.events[nextEvent++];
            switch (e.action) {
            case Action::kParameter:
                effect->setParameter(e.index, e.value);
                break;
            case Action::kProgram:
                effect->setProgram(e.index);
                break;
            case Action::kSuspendResume:
                effect->suspend();
                effect->resume();
                break;
            case Action::kSampleRate:
                effect->setSampleRate(e.value);
                break;
            case Action::kNonFiniteInput:
                left[frame] = e.value;
                right[frame] = -e.value;
                break;
            }
        }
        int count = std::min(c.block, in.frames() - frame);
        if (nextEvent < c.events.size())
            count = std::min(count, c.events[nextEvent].frame - frame);
        float* ins[2] = {&left[frame], &right[frame]};
        float* outs[2] = {&outLeft[frame], &outRight[frame]};
        effect->processReplacing(ins, outs, count);
        for (int i = frame; i < frame + count; ++i) {
            hash.add(outLeft[i]);
            if (c.outputs == 2)
                hash.add(outRight[i]);
            for (float y : {outLeft[i], outRight[i]}) {
                result.finite = result.finite && std::isfinite(y);
                result.peak = std::max(result.peak, std::fabs(y));
            }
        }
        float hi = 0.0f, mid = 0.0f, lo = 0.0f;
        effect->getMeterValues(hi, mid, lo);
        hash.add(hi);
        hash.add(mid);
        hash.add(lo);
        frame += count;
    }
    result.checksum = hash.value();
    return result;
}

constexpr float kEngineValues[kZelEngineCount] = {0.0f,      0.142857f, 0.285714f, 0.428571f,
                                                  0.571429f, 0.714286f, 0.857143f, 1.0f};
const char* const kEngineNames[kZelEngineCount] = {"thru", "fuzz", "saturate", "distort",
                                                   "clip", "warp", "degrade",  "ringmod"};
const char* const kBandNames[kZelBandCount] = {"lo", "mid", "hi"};
struct KnobSet {
    const char* name;
    float values[kZelKnobsPerBand];
};
const KnobSet kKnobSets[] = {
    {"min", {0.0f, 0.0f, 0.0f}},
    {"low", {0.1f, 0.25f, 0.05f}},
    {"mid", {0.35f, 0.6f, 0.8f}},
    {"max", {1.0f, 1.0f, 1.0f}},
};

std::string factoryCaseName(int program)
{
    char name[64];
    std::snprintf(name, sizeof(name), "factory%02d", program);
    return name;
}

std::vector<RenderCase> engineCases()
{
    std::vector<RenderCase> cases;
    for (int series = 0; series < 2; ++series)
        for (int band = 0; band < kZelBandCount; ++band)
            for (int type = 1; type < kZelEngineCount; ++type)
                for (const KnobSet& knobs : kKnobSets) {
                    RenderCase c;
                    c.name = std::string(series ? "series-" : "multi-") + kBandNames[band] + "-" + kEngineNames[type] +
                             "-" + knobs.name;
                    c.program = series ? kSeriesInit : kMultiInit;
                    c.settings.push_back({bandParameter(band, zelParamRole::EngineType), kEngineValues[type]});
                    for (int k = 0; k < kZelKnobsPerBand; ++k)
                        c.settings.push_back({bandParameter(band, zelParamRole::Knob, k), knobs.values[k]});
                    cases.push_back(c);
                }
    return cases;
}

// All three bands on one engine with the knobs up, resonance and compressor up.
std::vector<Setting> heavySettings(int type, bool series)
{
    std::vector<Setting> s;
    for (int band = 0; band < kZelBandCount; ++band) {
        s.push_back({bandParameter(band, zelParamRole::EngineType), kEngineValues[type]});
        for (int k = 0; k < kZelKnobsPerBand; ++k)
            s.push_back({bandParameter(band, zelParamRole::Knob, k), 0.7f});
    }
    s.push_back({kParamMode, series ? 1.0f : 0.0f});
    s.push_back({kParamFilterFrequency, 0.6f});
    s.push_back({kParamFilterResonance, 0.8f});
    s.push_back({kParamCompressor, 1.0f});
    return s;
}

std::vector<RenderCase> otherCases()
{
    const int warpFactor = 22, superfuzz = 20, ringingProblems = 15, errorProne = 29, triple = 38;
    std::vector<RenderCase> cases;
    auto add = [&](RenderCase c) { cases.push_back(std::move(c)); };
    for (int layout = 0; layout < 3; ++layout) {
        const int inputs[3] = {1, 2, 1}, outputs[3] = {2, 1, 1};
        const char* names[3] = {"1in2out", "2in1out", "1in1out"};
        for (int program : {superfuzz, warpFactor, triple}) {
            RenderCase c;
            c.name = std::string("layout-") + names[layout] + "-" + factoryCaseName(program);
            c.program = program;
            c.inputs = inputs[layout];
            c.outputs = outputs[layout];
            add(c);
        }
    }
    for (float rate : {48000.0f, 96000.0f})
        for (int program : {kMultiInit, superfuzz, ringingProblems, errorProne}) {
            RenderCase c;
            c.name = "rate" + std::to_string(static_cast<int>(rate)) + "-" + factoryCaseName(program);
            c.program = program;
            c.rate = rate;
            add(c);
        }
    for (int type = 1; type < kZelEngineCount; ++type)
        for (int series = 0; series < 2; ++series) {
            RenderCase c;
            c.name = std::string("heavy-") + (series ? "series-" : "multi-") + kEngineNames[type];
            c.settings = heavySettings(type, series);
            add(c);
        }
    for (float resonance : {0.9f, 1.0f})
        for (float cutoff : {0.15f, 0.5f, 1.0f}) {
            RenderCase c;
            c.name = "resonance" + std::to_string(resonance).substr(0, 4) + "-cutoff" +
                     std::to_string(cutoff).substr(0, 4);
            c.program = superfuzz;
            c.settings = {{kParamFilterResonance, resonance}, {kParamFilterFrequency, cutoff}};
            add(c);
        }
    for (int program : {kMultiInit, kSeriesInit, superfuzz}) {
        RenderCase c;
        c.name = "compressor-half-" + factoryCaseName(program);
        c.program = program;
        c.settings = {{kParamCompressor, 0.5f}};
        add(c);
    }
    for (int block : {1, 31, 32, 33, 64, 4096}) {
        RenderCase c;
        c.name = "block" + std::to_string(block) + "-heavy-series-warp";
        c.settings = heavySettings(kEngineWarp, true);
        c.block = block;
        add(c);
    }
    {
        // Every kind of change while audio runs, each landing inside a block.
        RenderCase c;
        c.name = "automation";
        c.program = superfuzz;
        for (int i = 0; i < 40; ++i) {
            const int frame = 1237 + i * 3001;
            const float t = static_cast<float>(i) / 39.0f;
            c.events.push_back({frame, Action::kParameter, kParamHiXoverFreq, 0.2f + 0.7f * t});
            c.events.push_back({frame + 17, Action::kParameter, kParamLoXoverFreq, 0.9f - 0.8f * t});
            c.events.push_back({frame + 101, Action::kParameter, kParamFilterFrequency, 1.0f - 0.6f * t});
            c.events.push_back({frame + 211, Action::kParameter, kParamMidGain, 0.3f + 0.6f * t});
            c.events.push_back({frame + 307, Action::kParameter, kParamCompressor, t});
            c.events.push_back({frame + 401, Action::kParameter, kParamInputLevel, 0.4f + 0.5f * t});
            c.events.push_back({frame + 503, Action::kParameter, kParamLoKnob1, t});
            c.events.push_back({frame + 613, Action::kParameter, kParamHiKnob2, 1.0f - t});
        }
        c.events.push_back({20011, Action::kParameter, kParamMidEngineType, kEngineValues[kEngineWarp]});
        c.events.push_back({30011, Action::kParameter, kParamMode, 1.0f});
        c.events.push_back({40013, Action::kParameter, kParamHiActive, 0.0f});
        c.events.push_back({50021, Action::kParameter, kParamFilterResonance, 0.95f});
        c.events.push_back({60029, Action::kParameter, kParamLoEngineType, kEngineValues[kEngineDegrade]});
        c.events.push_back({70001, Action::kProgram, ringingProblems, 0.0f});
        c.events.push_back({80003, Action::kSuspendResume, 0, 0.0f});
        c.events.push_back({90007, Action::kParameter, kParamMode, 0.0f});
        c.events.push_back({100003, Action::kProgram, warpFactor, 0.0f});
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
        add(c);
    }
    {
        RenderCase c;
        c.name = "rate-change-mid-render";
        c.program = superfuzz;
        c.events = {{30000, Action::kSampleRate, 0, 96000.0f}, {60000, Action::kSampleRate, 0, 44100.0f}};
        add(c);
    }
    {
        RenderCase c;
        c.name = "non-finite-input";
        c.program = superfuzz;
        const float inf = INFINITY;
        c.events = {{20000, Action::kNonFiniteInput, 0, NAN}, {50001, Action::kNonFiniteInput, 0, inf}};
        add(c);
    }
    return cases;
}

// ------------------------------------------------------------------ checksum file

std::filesystem::path checksumPath()
{
    return std::filesystem::path(__FILE__).parent_path() / "data" / "render_checksums.txt";
}

std::map<std::string, std::uint64_t> readChecksums()
{
    std::map<std::string, std::uint64_t> sums;
    std::ifstream file(checksumPath());
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, hex;
        if (fields >> name >> hex)
            sums[name] = std::strtoull(hex.c_str(), nullptr, 16);
    }
    return sums;
}

bool writeChecksums(const std::vector<std::pair<std::string, std::uint64_t>>& sums)
{
    std::ofstream file(checksumPath(), std::ios::trunc);
    file << "# FNV-1a 64 of every output sample and meter reading of each render in\n"
            "# tests/source/zelPresets_checksum_test.cpp. Refresh only for an intended change:\n"
            "#   TRESSMOR_UPDATE_CHECKSUMS=1 ./test_source --gtest_filter='RenderChecksums*'\n";
    for (const auto& [name, sum] : sums) {
        char hex[17];
        std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(sum));
        file << name << ' ' << hex << '\n';
    }
    return static_cast<bool>(file);
}

bool updating()
{
    const char* value = std::getenv("TRESSMOR_UPDATE_CHECKSUMS");
    return value != nullptr && std::string(value) == "1";
}

class RenderChecksums : public ::testing::Test {
protected:
    // Compares (or, when updating, collects) the checksums of all cases of one
    // test; the file is rewritten with the cases of every test that ran.
    void check(const std::vector<std::pair<std::string, std::uint64_t>>& computed)
    {
        static std::map<std::string, std::uint64_t> collected = readChecksums();
        if (updating()) {
            for (const auto& [name, sum] : computed)
                collected[name] = sum;
            ASSERT_TRUE(writeChecksums({collected.begin(), collected.end()})) << checksumPath();
            return;
        }
        const std::map<std::string, std::uint64_t> expected = readChecksums();
        ASSERT_FALSE(expected.empty()) << "no checksums in " << checksumPath();
        for (const auto& [name, sum] : computed) {
            auto found = expected.find(name);
            if (found == expected.end()) {
                ADD_FAILURE() << name << ": no checksum kept";
                continue;
            }
            EXPECT_EQ(found->second, sum) << name << ": output differs from the kept render";
        }
    }
};

TEST_F(RenderChecksums, FactoryProgramsAreSoundAndDistinctAndUnchanged)
{
    std::vector<std::pair<std::string, std::uint64_t>> computed;
    std::map<std::uint64_t, int> programOf;
    for (int program = 0; program < kNumPrograms; ++program) {
        RenderCase c;
        c.name = factoryCaseName(program);
        c.program = program;
        const RenderResult r = render(c);
        EXPECT_TRUE(r.finite) << c.name;
        EXPECT_LE(r.peak, 1.0f) << c.name;
        EXPECT_GT(r.peak, 0.01f) << c.name << " is silent";
        auto [it, inserted] = programOf.emplace(r.checksum, program);
        // The two Init programs run every band through "Thru", where "Multi"
        // and "Series" add the same bands in the same order; only their meters
        // differ, and the meters are part of the checksum.
        EXPECT_TRUE(inserted) << c.name << " renders the same as " << factoryCaseName(it->second);
        computed.emplace_back(c.name, r.checksum);
    }
    check(computed);
}

TEST_F(RenderChecksums, EveryEngineOnEveryBandInBothModes)
{
    std::vector<std::pair<std::string, std::uint64_t>> computed;
    for (const RenderCase& c : engineCases())
        computed.emplace_back(c.name, render(c).checksum);
    check(computed);
}

TEST_F(RenderChecksums, LayoutsRatesBlocksAndChangesWhileRunning)
{
    std::vector<std::pair<std::string, std::uint64_t>> computed;
    for (const RenderCase& c : otherCases()) {
        const RenderResult r = render(c);
        EXPECT_TRUE(r.finite) << c.name;
        EXPECT_LE(r.peak, 1.0f) << c.name;
        computed.emplace_back(c.name, r.checksum);
    }
    check(computed);
}

}  // namespace
