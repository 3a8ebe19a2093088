// A band's Engine Type as the host drives it: the display names the engine,
// and the switch reaches both channels with the band's knob values.
#include <cmath>
#include <string>
#include <vector>

#include "hosttests_audio.h"

using namespace hosttests;

namespace {

const char* const kEngineNames[8] = {"Thru", "Fuzz", "Saturate", "Distort", "Clip", "Warp", "Degrade", "RingMod"};

struct Band {
    const char* name;
    VstInt32 firstKnob;
    VstInt32 type;
};
const Band kBands[3] = {{"Lo", kLoKnob1, kLoType}, {"Mid", kMidKnob1, kMidType}, {"Hi", kHiKnob1, kHiType}};

// The filter adds a tiny alternating offset of opposite sign to the two
// channels, so identical inputs give outputs equal to within this.
constexpr float kChannelTolerance = 1e-4f;

// Knob settings under which every engine audibly changes the band.
constexpr float kKnobs[3] = {0.8f, 0.5f, 0.5f};

// Broadband, so every band carries signal.
std::vector<float> testSignal()
{
    return noise(0.25f, 8192);
}

Stereo renderWith(const std::vector<Setting>& settings)
{
    auto plugin = started();
    EXPECT_NE(plugin, nullptr);
    applySettings(*plugin, settings);
    snap(*plugin);
    return render(*plugin, testSignal());
}

double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

}  // namespace

using EngineSlots = PluginTest;

TEST_F(EngineSlots, EngineTypeDisplaysNameTheEngine)
{
    for (const Band& band : kBands)
        for (int type = 0; type < 8; ++type) {
            plugin->setParameter(band.type, kEngineValue[type]);
            EXPECT_EQ(plugin->parameterDisplay(band.type), kEngineNames[type]) << band.name;
            EXPECT_EQ(plugin->getParameter(band.type), kEngineValue[type]);
        }
}

struct SlotCase {
    int band;
    int type;
};

std::vector<SlotCase> allSlots()
{
    std::vector<SlotCase> cases;
    for (int band = 0; band < 3; ++band)
        for (int type = 1; type < 8; ++type)
            cases.push_back({band, type});
    return cases;
}

std::string slotName(const ::testing::TestParamInfo<SlotCase>& info)
{
    return std::string(kBands[info.param.band].name) + "_" + kEngineNames[info.param.type];
}

class EngineSwitch : public ::testing::TestWithParam<SlotCase> {
protected:
    std::vector<Setting> knobs() const
    {
        const Band& band = kBands[GetParam().band];
        return {{band.firstKnob, kKnobs[0]}, {band.firstKnob + 1, kKnobs[1]}, {band.firstKnob + 2, kKnobs[2]}};
    }
    Setting type() const { return {kBands[GetParam().band].type, kEngineValue[GetParam().type]}; }
};

TEST_P(EngineSwitch, ChangesBothChannelsAlike)
{
    std::vector<Setting> settings = knobs();
    Stereo thru = renderWith(settings);
    settings.push_back(type());
    Stereo engine = renderWith(settings);

    // Same input on both channels: if only one channel had switched, the two
    // would part by as much as the engine changes the sound.
    EXPECT_GT(rmsDifference(engine.left, thru.left), 0.005);
    EXPECT_GT(rmsDifference(engine.right, thru.right), 0.005);
    EXPECT_LT(maxDifference(engine.left, engine.right), kChannelTolerance);
}

TEST_P(EngineSwitch, KnobsSetBeforeTheSwitchReachTheNewEngines)
{
    std::vector<Setting> knobsFirst = knobs();
    knobsFirst.push_back(type());
    std::vector<Setting> typeFirst = {type()};
    for (const Setting& s : knobs())
        typeFirst.push_back(s);

    Stereo a = renderWith(knobsFirst);
    Stereo b = renderWith(typeFirst);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

INSTANTIATE_TEST_SUITE_P(Bands, EngineSwitch, ::testing::ValuesIn(allSlots()), slotName);

TEST(EngineSlotsAudio, ClipWithZeroLimitsSilencesEveryBandOnBothChannels)
{
    std::vector<Setting> settings;
    for (const Band& band : kBands) {
        settings.push_back({band.firstKnob, 0.7f});
        settings.push_back({band.firstKnob + 1, 0.0f});
        settings.push_back({band.firstKnob + 2, 0.0f});
        settings.push_back({band.type, kEngineValue[4]});
    }
    Stereo clipped = renderWith(settings);
    EXPECT_LT(peak(clipped.left), 1e-3f);
    EXPECT_LT(peak(clipped.right), 1e-3f);

    // Back to Thru on every band: the signal returns on both channels.
    auto plugin = started();
    applySettings(*plugin, settings);
    for (const Band& band : kBands)
        plugin->setParameter(band.type, 0.0f);
    snap(*plugin);
    Stereo thru = render(*plugin, testSignal());
    EXPECT_GT(rms(thru.left), 0.05);
    EXPECT_GT(rms(thru.right), 0.05);
}

TEST(EngineSlotsAudio, ProgramChangeSelectsTheProgramsEngines)
{
    // "Superfuzz Bigmuff" runs Fuzz on all three bands.
    auto plugin = started();
    plugin->setProgram(20);
    for (const Band& band : kBands)
        EXPECT_EQ(plugin->parameterDisplay(band.type), "Fuzz") << band.name;
    snap(*plugin);
    Stereo fuzz = render(*plugin, testSignal());

    // The same 26 values set one by one by the host sound the same.
    auto byHand = started();
    for (VstInt32 i = 0; i < 26; ++i)
        byHand->setParameter(i, plugin->getParameter(i));
    snap(*byHand);
    Stereo same = render(*byHand, testSignal());
    EXPECT_EQ(fuzz.left, same.left);
    EXPECT_EQ(fuzz.right, same.right);
    EXPECT_LT(maxDifference(fuzz.left, fuzz.right), kChannelTolerance);
}

// RingMod's oscillator keeps its frequency in Hz when the rate changes.
struct RingModCase {
    float rate;
    bool knobBeforeRate;
};

class RingModPitch : public ::testing::TestWithParam<RingModCase> {};

TEST_P(RingModPitch, FollowsTheKnobInHz)
{
    const RingModCase& c = GetParam();
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    plugin->dispatch(effOpen);
    // Lo band only: constant input lies wholly in the Lo band, and RingMod at
    // full amount turns it into the oscillator's sine, 40 + 800 x FREQ Hz.
    const std::vector<Setting> ring = {
        {kLoKnob1, 1.0f}, {kLoKnob2, 0.5f}, {kLoKnob3, 0.0f}, {kLoType, kEngineValue[7]}};
    if (c.knobBeforeRate)
        applySettings(*plugin, ring);
    plugin->setSampleRate(c.rate);
    plugin->setBlockSize(512);
    plugin->resume();
    if (!c.knobBeforeRate)
        applySettings(*plugin, ring);
    snap(*plugin);

    const int frames = static_cast<int>(c.rate);
    Stereo out = render(*plugin, constant(0.05f, frames));
    EXPECT_NEAR(frequencyOf(out.left, c.rate, frames / 4), 440.0, 1.0);
    EXPECT_NEAR(frequencyOf(out.right, c.rate, frames / 4), 440.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, RingModPitch,
                         ::testing::Values(RingModCase{44100.0f, true}, RingModCase{48000.0f, true},
                                           RingModCase{48000.0f, false}, RingModCase{96000.0f, true},
                                           RingModCase{22050.0f, false}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) +
                                    (info.param.knobBeforeRate ? "_knob_first" : "_rate_first");
                         });
