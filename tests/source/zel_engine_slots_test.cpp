// The effect's band engine slots seen from inside: which engine object each
// band and channel runs, what it receives on a switch, the state it keeps,
// and the knob labels the editor asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kxcontrols.h"
#include "zel.h"
#include "zelHighlightFrame.h"

// The engine the audio thread runs for a band and channel from its next
// sample on.
class TressmorEngineProbe {
public:
    // Returns the very object the effect runs, not a copy, so tests can compare pointers across
    // switches, and running samples through it moves the effect's own state. The effect keeps
    // ownership: callers must not delete it.
    static zelDistortEngine* current(Tressmor& effect, int band, int channel)
    {
        return effect.currentEngine(band, channel);
    }
};

// Parameter and band indices as the host numbers them.
namespace idx {
// Each band's block is knob 1, 2, 3, then type, with consecutive numbers. Tests rely on this when
// they add 0 to 2 to a band's first knob, so 9 + 2 gives kHiKnob3 = 11.
enum : int {
    kLoGain = 4,
    kMidGain = 3,
    kLoActive = 7,
    kMode = 8,
    kParamHiKnob1 = 9,
    kHiKnob2 = 10,
    kHiKnob3 = 11,
    kHiType = 12,
    kParamMidKnob1 = 13,
    kMidKnob2 = 14,
    kMidKnob3 = 15,
    kMidType = 16,
    kParamLoKnob1 = 17,
    kLoKnob2 = 18,
    kLoKnob3 = 19,
    kLoType = 20,
};
// Bands count from Lo up, while the parameter blocks run the other way: Hi starts at 9, Lo at 17.
// The two tables below translate between them.
enum : int { kLo = 0, kMid = 1, kHi = 2 };
}  // namespace idx

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// k/7 rounded to six decimals, indexed by engine type. Entries 1 to 3 fall just below k/7 and 4 to
// 6 just above, so both directions of rounding error are covered.
constexpr float kEngineValue[8] = {0.0f, 0.142857f, 0.285714f, 0.428571f, 0.571429f, 0.714286f, 0.857143f, 1.0f};
constexpr int kBandTypeParam[3] = {idx::kLoType, idx::kMidType, idx::kHiType};
constexpr int kBandKnobParam[3] = {idx::kParamLoKnob1, idx::kParamMidKnob1, idx::kParamHiKnob1};

class EffectSlots : public ::testing::Test {
protected:
    // Without a host the pins read as connected and nothing else is asked.
    std::unique_ptr<Tressmor> effect = std::make_unique<Tressmor>(nullptr);

    // Asks the running engine object for its type instead of reading the parameter back, so a
    // switch that changed only the stored value would fail.
    int type(int band, int channel) const
    {
        return TressmorEngineProbe::current(*effect, band, channel)->getEngineType();
    }
};

// A line from `from` to `to` with a small sine ripple, which may push values up to 0.05 past
// either end. n must be at least 2, because the slope divides by n - 1.
std::vector<float> ramp(int n, float from, float to)
{
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = from + (to - from) * float(i) / float(n - 1) + 0.05f * std::sin(0.37f * float(i));
    return x;
}

// Feeds the samples one by one and thereby advances the engine's state. Two engines are comparable
// only if both have had the same knobs and the same samples before.
std::vector<float> run(zelDistortEngine* engine, const std::vector<float>& in)
{
    std::vector<float> out;
    for (float x : in)
        out.push_back(engine->process(x));
    return out;
}

}  // namespace

// Separate objects per channel matter because engines can hold state: a shared one would mix the
// left signal's history into the right.
TEST_F(EffectSlots, EveryBandRunsThruOnItsOwnObjectPerChannel)
{
    for (int band = 0; band < kZelBandCount; ++band) {
        EXPECT_EQ(type(band, 0), kEngineThru);
        EXPECT_EQ(type(band, 1), kEngineThru);
        EXPECT_NE(TressmorEngineProbe::current(*effect, band, 0), TressmorEngineProbe::current(*effect, band, 1));
    }
}

struct TypeValue {
    float host;
    int type;
};

TEST_F(EffectSlots, EngineTypeValueSelectsOneTypeForBothChannels)
{
    // Values go to the nearest of eight steps after clamping: 1/14 times 7 is 0.5 and gives 1,
    // 0.0714285 lands just below and gives 0, and 0.5 gives 3.5 and so 4. NaN counts as 0, and
    // since type 4 runs before it, a NaN that was merely ignored would show.
    const TypeValue values[] = {
        {kEngineValue[1], 1},
        {kEngineValue[2], 2},
        {kEngineValue[3], 3},
        {kEngineValue[4], 4},
        {kEngineValue[5], 5},
        {kEngineValue[6], 6},
        {kEngineValue[7], 7},
        {kEngineValue[0], 0},
        {1.0f / 14.0f, 1},
        {0.0714285f, 0},
        {0.5f, 4},
        {kNaN, 0},
        {-1.0f, 0},
        {40.0f, 7},
        {3e38f, 7},
        {kInf, 7},
        {-kInf, 0},
    };
    for (int band = 0; band < kZelBandCount; ++band)
        for (const TypeValue& v : values) {
            effect->setParameter(kBandTypeParam[band], v.host);
            EXPECT_EQ(type(band, 0), v.type) << "band " << band << " value " << v.host;
            EXPECT_EQ(type(band, 1), v.type) << "band " << band << " value " << v.host;
        }
}

// Each type has its own object per band and channel, and a switch only changes which one runs.
// State can survive a switch only because of this.
TEST_F(EffectSlots, SwitchingBackFindsTheSameObjects)
{
    for (int band = 0; band < kZelBandCount; ++band) {
        effect->setParameter(kBandTypeParam[band], kEngineValue[6]);
        zelDistortEngine* left = TressmorEngineProbe::current(*effect, band, 0);
        zelDistortEngine* right = TressmorEngineProbe::current(*effect, band, 1);
        for (float other : {kEngineValue[0], kEngineValue[3], kEngineValue[7]}) {
            effect->setParameter(kBandTypeParam[band], other);
            EXPECT_NE(TressmorEngineProbe::current(*effect, band, 0), left);
        }
        effect->setParameter(kBandTypeParam[band], kEngineValue[6]);
        EXPECT_EQ(TressmorEngineProbe::current(*effect, band, 0), left);
        EXPECT_EQ(TressmorEngineProbe::current(*effect, band, 1), right);
    }
}

// The three bands get different types, set in the order Lo, Hi, Mid, so a later switch that
// touched another band would show up in the checks at the end.
TEST_F(EffectSlots, OtherBandsKeepTheirEngines)
{
    effect->setParameter(idx::kLoType, kEngineValue[4]);
    effect->setParameter(idx::kHiType, kEngineValue[7]);
    effect->setParameter(idx::kMidType, kEngineValue[2]);
    EXPECT_EQ(type(idx::kLo, 0), kEngineClip);
    EXPECT_EQ(type(idx::kMid, 1), kEngineSaturate);
    EXPECT_EQ(type(idx::kHi, 0), kEngineRingMod);
}

// The Clip engines selected again hold Hi Knob 2 = 0.3 and the band's other knobs.
TEST_F(EffectSlots, ClipSelectedAgainHoldsTheBandsKnobs)
{
    // The knobs arrive by two routes: 1 and 3 are set before Clip is first selected, 2 while it
    // runs. After the detour through type 1 all three must be in place.
    effect->setParameter(idx::kParamHiKnob1, 0.4f);
    effect->setParameter(idx::kHiKnob3, 0.6f);
    effect->setParameter(idx::kHiType, kEngineValue[4]);
    effect->setParameter(idx::kHiKnob2, 0.3f);
    effect->setParameter(idx::kHiType, kEngineValue[1]);
    effect->setParameter(idx::kHiType, kEngineValue[4]);

    // The expected sound comes from a standalone engine given the knobs by hand. Outputs must
    // match exactly, with no tolerance.
    std::unique_ptr<zelDistortEngine> reference(createEngine(kEngineClip));
    reference->setKnob(0, 0.4f);
    reference->setKnob(1, 0.3f);
    reference->setKnob(2, 0.6f);
    auto in = ramp(200, -0.5f, 0.5f);
    auto expected = run(reference.get(), in);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kHi, 0), in), expected);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kHi, 1), in), expected);
}

// While Thru runs, the knob values have to be kept by the effect and handed over when the type
// changes, or Distort would start with stale knobs.
TEST_F(EffectSlots, KnobSetUnderThruReachesDistortAtTheSwitch)
{
    effect->setParameter(idx::kParamMidKnob1, 0.7f);
    effect->setParameter(idx::kMidKnob2, 0.9f);
    effect->setParameter(idx::kMidType, kEngineValue[3]);

    std::unique_ptr<zelDistortEngine> reference(createEngine(kEngineDistort));
    reference->setKnob(0, 0.7f);
    reference->setKnob(1, 0.9f);
    reference->setKnob(2, 0.0f);
    auto in = ramp(200, -0.8f, 0.8f);
    auto expected = run(reference.get(), in);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kMid, 0), in), expected);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kMid, 1), in), expected);
}

// The reverse order of the test above: the type comes first, so the knob change itself must reach
// the running engines of both channels. Only knob 0 is set on the reference, as Warp labels no
// other.
TEST_F(EffectSlots, KnobChangeReachesBothRunningEngines)
{
    effect->setParameter(idx::kLoType, kEngineValue[5]);
    effect->setParameter(idx::kParamLoKnob1, 0.85f);
    std::unique_ptr<zelDistortEngine> reference(createEngine(kEngineWarp));
    reference->setKnob(0, 0.85f);
    auto in = ramp(100, -1.0f, 1.0f);
    auto expected = run(reference.get(), in);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kLo, 0), in), expected);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kLo, 1), in), expected);
}

// The parameter is the engine type, used both as index into kEngineValue and as argument to
// createEngine.
class StateAcrossSwitch : public ::testing::TestWithParam<int> {};

// An engine switched away and back continues where it stopped: nothing clears it.
TEST_P(StateAcrossSwitch, EngineContinuesFromItsState)
{
    const int engineType = GetParam();
    Tressmor effect(nullptr);
    const float knobs[3] = {0.63f, 0.41f, 0.27f};
    for (int k = 0; k < 3; ++k)
        effect.setParameter(idx::kParamHiKnob1 + k, knobs[k]);
    effect.setParameter(idx::kHiType, kEngineValue[engineType]);
    zelDistortEngine* engine = TressmorEngineProbe::current(effect, idx::kHi, 0);

    std::unique_ptr<zelDistortEngine> reference(createEngine(engineType));
    // The reference must get the same setKnob calls at the same points as the effect's engine, so
    // this runs once at the start and once after the switch back.
    auto handKnobs = [&] {
        for (int k = 0; k < 3; ++k)
            reference->setKnob(k, knobs[k]);
    };
    handKnobs();
    auto first = ramp(157, -0.6f, 0.7f), second = ramp(300, 0.7f, -0.4f);
    // More than a check: it moves both engines through the same 157 samples, which builds up the
    // state that the second half depends on.
    EXPECT_EQ(run(engine, first), run(reference.get(), first));

    effect.setParameter(idx::kHiType, kEngineValue[1]);
    effect.setParameter(idx::kHiType, kEngineValue[engineType]);
    ASSERT_EQ(TressmorEngineProbe::current(effect, idx::kHi, 0), engine);
    handKnobs();  // the switch hands the band's knobs over again
    // Kept in a variable because a second run would start from a later state and give other
    // samples.
    auto continued = run(engine, second);
    EXPECT_EQ(continued, run(reference.get(), second));

    // A fresh engine sounds different here, so the comparison above sees state.
    std::unique_ptr<zelDistortEngine> fresh(createEngine(engineType));
    for (int k = 0; k < 3; ++k)
        fresh->setKnob(k, knobs[k]);
    // The fresh engine has the same knobs and input and lacks only the first 157 samples, so a
    // difference can come only from state.
    EXPECT_NE(continued, run(fresh.get(), second));
}

// The name function knows two engines and calls anything but Degrade "RingMod". A third value
// needs its own name, since test names in a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Engines, StateAcrossSwitch, ::testing::Values(int(kEngineDegrade), int(kEngineRingMod)),
                         [](const auto& info) { return info.param == kEngineDegrade ? "Degrade" : "RingMod"; });

// ------------------------------------------------------------------ knob labels

const char* const kLabels[8][3] = {
    {"-", "-", "-"},      {"AMT", "-", "-"},  {"AMT", "-", "-"},       {"AMT", "GAIN", "-"},
    {"GAIN", "LO", "HI"}, {"FREQ", "-", "-"}, {"RATE", "BITS", "ERR"}, {"AMT", "FREQ", "SHAPE"},
};

TEST_F(EffectSlots, KnobNamesAndEnabledFlagsFollowTheBandsEngine)
{
    for (int band = 0; band < kZelBandCount; ++band)
        for (int engineType = 0; engineType < 8; ++engineType) {
            effect->setParameter(kBandTypeParam[band], kEngineValue[engineType]);
            for (int knob = 0; knob < 3; ++knob) {
                const int index = kBandKnobParam[band] + knob;
                char text[16];
                // The marker bytes reveal how far getKnobName writes. The longest label, "SHAPE",
                // takes six bytes with its terminator, so bytes 6 to 15 must still be '#'.
                memset(text, '#', sizeof text);
                effect->getKnobName(index, text);
                EXPECT_STREQ(text, kLabels[engineType][knob]) << "parameter " << index;
                for (size_t i = 6; i < sizeof text; ++i)
                    ASSERT_EQ(text[i], '#') << "wrote past six bytes for parameter " << index;
                // A knob is enabled exactly when its label is not "-", so names and flags are
                // checked against one table.
                EXPECT_EQ(effect->isKnobEnabled(index), std::string(kLabels[engineType][knob]) != "-")
                    << "parameter " << index << " engine " << engineType;
            }
        }
}

TEST_F(EffectSlots, LoKnobThreeIsShapeOnlyForRingMod)
{
    char text[8];
    effect->setParameter(idx::kLoType, 1.0f);
    effect->getKnobName(idx::kLoKnob3, text);
    EXPECT_STREQ(text, "SHAPE");
    EXPECT_TRUE(effect->isKnobEnabled(idx::kLoKnob3));
    effect->setParameter(idx::kLoType, kEngineValue[3]);
    effect->getKnobName(idx::kLoKnob3, text);
    EXPECT_STREQ(text, "-");
    EXPECT_FALSE(effect->isKnobEnabled(idx::kLoKnob3));
}

// The label lookup must limit the value as the engine switch does: NaN reads as type 0 with "-",
// and 1e9 as type 7, whose third label is "SHAPE".
TEST_F(EffectSlots, WildEngineValuesStillNameAKnob)
{
    char text[8];
    effect->setParameter(idx::kMidType, kNaN);
    effect->getKnobName(idx::kParamMidKnob1, text);
    EXPECT_STREQ(text, "-");
    effect->setParameter(idx::kMidType, 1e9f);
    effect->getKnobName(idx::kMidKnob3, text);
    EXPECT_STREQ(text, "SHAPE");
}

TEST_F(EffectSlots, ProgramAppliesKnobsBeforeTheEngineType)
{
    // "Superfuzz Bigmuff": Fuzz everywhere, Lo Knob 1 at 1.
    effect->setProgram(20);
    for (int band = 0; band < kZelBandCount; ++band) {
        EXPECT_EQ(type(band, 0), kEngineFuzz);
        EXPECT_EQ(type(band, 1), kEngineFuzz);
    }
    // Matching output shows that the program's knob value reached the engine now running, not just
    // that the type changed. Only knob 0 is set, the one Fuzz labels.
    std::unique_ptr<zelDistortEngine> reference(createEngine(kEngineFuzz));
    reference->setKnob(0, 1.0f);
    auto in = ramp(200, -0.3f, 0.3f);
    EXPECT_EQ(run(TressmorEngineProbe::current(*effect, idx::kLo, 1), in), run(reference.get(), in));
}

// The factory programs store Engine Type as six-digit decimals of k/7, some
// just below k/7: the editor's selector must draw the engine the band runs,
// not the one before it.
TEST_F(EffectSlots, EverySelectorDrawsTheEngineItsBandRunsInEveryFactoryProgram)
{
    zelEditor* editor = effect->getGuiEditor();
    ASSERT_TRUE(editor->open(nullptr));
    for (VstInt32 program = 0; program < kNumPrograms; ++program) {
        effect->setProgram(program);
        // The selector is read only after idle, which gives the editor its turn to follow the
        // program change.
        editor->idle();
        for (int band = 0; band < kZelBandCount; ++band) {
            // Controls are found by parameter index. The cast gives null for a missing control or
            // another kind, and the assertion stops the test before it is used.
            auto* selector = dynamic_cast<CSelectorSwitch*>(
                editor->getHighlightFrame()->getControlFromID(kBandTypeParam[band]));
            ASSERT_NE(selector, nullptr);
            // Picture k stands for engine type k. For a stored 0.428571, times 7 is 2.999997:
            // cutting off the decimals would draw 2 while the band runs 3.
            EXPECT_EQ(selector->getPictureIndex(), type(band, 0)) << "program " << program << " band " << band;
        }
    }
    editor->close();
}
