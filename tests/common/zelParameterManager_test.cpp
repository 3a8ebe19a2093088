/*
 * Pins the observable behaviour of zelParameterManager and of the free lookup functions over the
 * parameter facts. A parameter value is checked in three forms: the host value, the natural value
 * in the parameter's own units, and the DSP value handed to processing, plus the text shown for
 * it. Most tests set a host value on a freshly built manager and read the other forms back, so the
 * expected numbers fix the conversion curves, their clamping and their rounding. Text goes through
 * a TextBuffer, which also reports how far the manager wrote. The last tests need no manager and
 * check the symbols and the mapping between bands, roles and indices.
 */
#include "zelParameterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "sentinel_text_buffer.h"

namespace {

// Asks for eight characters, the width at which the manager answers with the short name;
// LongNamesForWiderFields shows that a length of 20 gives the long one instead.
std::string name(const zelParameterManager& manager, int index)
{
    TextBuffer buffer;
    manager.getName(index, buffer.bytes, 8);
    return buffer.str();
}

std::string units(const zelParameterManager& manager, int index)
{
    TextBuffer buffer;
    manager.getUnitsName(index, buffer.bytes, 8);
    return buffer.str();
}

// Every text read through this helper is also checked for overrun: length counts characters, and
// one more byte is allowed for the terminator. The check is an EXPECT because gtest's ASSERT
// macros return void and cannot be used in a function that returns a string.
std::string display(const zelParameterManager& manager, int index, int length = 8)
{
    TextBuffer buffer;
    manager.getValueString(index, buffer.bytes, length);
    EXPECT_LE(buffer.written(), length + 1) << index;
    return buffer.str();
}

// Expected state of one parameter right after construction. The minimum, maximum and default are
// in natural units, while defaultHost is the same default on the host's scale. For example, 5500
// Hz in a 1000 to 10000 range is log10(5.5) = 0.74036.
struct Row {
    int index;
    const char* longName;
    const char* shortName;
    const char* units;
    float minimum, maximum, defaultValue;
    kx_paramTypes type;
    float defaultHost;
    const char* defaultDisplay;
};

// The whole parameter set as the host sees it after construction.
constexpr Row kRows[] = {
    {0, "Hi X-over Freq", "Hi XOver", "Hz", 1000, 10000, 5500, kParamTypeFrequency, 0.74036f, "5500"},
    {1, "Lo X-over Freq", "Lo XOver", "Hz", 100, 1000, 550, kParamTypeFrequency, 0.74036f, " 550"},
    {2, "Hi Band Gain", "Hi Gain", "dB", -80, 12, 0, kParamTypeDecibel, 0.52760f, "   0"},
    {3, "Mid Band Gain", "Mid Gain", "dB", -80, 12, 0, kParamTypeDecibel, 0.52760f, "   0"},
    {4, "Lo Band Gain", "Lo Gain", "dB", -80, 12, 0, kParamTypeDecibel, 0.52760f, "   0"},
    {5, "Hi Band Active", "HiActive", "", 0, 1, 1, kParamTypeOnOff, 1.0f, "On"},
    {6, "Mid Band Active", "MidActiv", "", 0, 1, 1, kParamTypeOnOff, 1.0f, "On"},
    {7, "Lo Band Active", "LoActive", "", 0, 1, 1, kParamTypeOnOff, 1.0f, "On"},
    {8, "Mode", "Mode", "", 0, 1, 0, kParamTypeStepped, 0.0f, "Multi"},
    {9, "Hi Knob 1", "HiKnob 1", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {10, "Hi Knob 2", "HiKnob 2", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {11, "Hi Knob 3", "HiKnob 3", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {12, "Hi Engine Type", "Hi Type", "", 0, 7, 0, kParamTypeStepped, 0.0f, "Thru"},
    {13, "Mid Knob 1", "MidKnob1", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {14, "Mid Knob 2", "MidKnob2", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {15, "Mid Knob 3", "MidKnob3", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {16, "Mid Engine Type", "Mid Type", "", 0, 7, 0, kParamTypeStepped, 0.0f, "Thru"},
    {17, "Lo Knob 1", "LoKnob 1", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {18, "Lo Knob 2", "LoKnob 2", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {19, "Lo Knob 3", "LoKnob 3", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {20, "Lo Engine Type", "Lo Type", "", 0, 7, 0, kParamTypeStepped, 0.0f, "Thru"},
    {21, "Filter Frequency", "FiltFreq", "Hz", 40, 20000, 20000, kParamTypeFrequency, 1.0f, "20000"},
    {22, "Filter Resonance", "FiltResn", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
    {23, "Input Level", "Input", "dB", -40, 6, 0, kParamTypeDecibel, 0.72705f, "   0"},
    {24, "Output Level", "Output", "dB", -60, 6, 0, kParamTypeDecibel, 0.72705f, "   0"},
    {25, "Compressor", "Compress", "", 0, 1, 0, kParamTypeLinear, 0.0f, "0.00"},
};

// gtest builds a new fixture object for each test, so every TEST_F starts from the constructed
// defaults, and values set in one test can't reach another. Within a single test the manager keeps
// what earlier loop passes set.
class ParameterSet : public ::testing::Test {
protected:
    zelParameterManager manager;
};

// The rows are walked by their own index field, and the count is compared with kZelParameterCount
// rather than with the table. A new parameter therefore needs its own row in kRows to have its
// defaults checked.
TEST_F(ParameterSet, RegistersTheTwentySixRows)
{
    EXPECT_EQ(manager.getParameterCount(), kZelParameterCount);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.longName);
        EXPECT_EQ(manager.getName(row.index), row.longName);
        EXPECT_EQ(name(manager, row.index), row.shortName);
        EXPECT_EQ(units(manager, row.index), row.units);
        EXPECT_EQ(manager.getMinimumValue(row.index), row.minimum);
        EXPECT_EQ(manager.getMaximumValue(row.index), row.maximum);
        EXPECT_EQ(manager.getDefaultValue(row.index), row.defaultValue);
        // Exact equality is meant: the natural default must come back as 5500, not as a value that
        // picked up rounding error on the way through the host's curve.
        EXPECT_EQ(manager.getNaturalValue(row.index), row.defaultValue);
        EXPECT_EQ(manager.getType(row.index), row.type);
        // The table gives host defaults to five decimals, so the tolerance is half a unit of the
        // last digit.
        EXPECT_NEAR(manager.getVSTvalue(row.index), row.defaultHost, 5e-6f);
        EXPECT_TRUE(manager.canRandomize(row.index));
        EXPECT_FALSE(manager.getHostSynced(row.index));
        EXPECT_EQ(display(manager, row.index), row.defaultDisplay);
    }
}

// The requested length selects the name: 20 returns the full text, while 8 returns the separate
// short form. Short forms such as "MidActiv" fill all eight characters.
TEST_F(ParameterSet, LongNamesForWiderFields)
{
    TextBuffer buffer;
    manager.getName(kParamFilterFrequency, buffer.bytes, 20);
    EXPECT_EQ(buffer.str(), "Filter Frequency");
    EXPECT_EQ(name(manager, kParamMidActive), "MidActiv");
    EXPECT_EQ(name(manager, kParamOutputLevel), "Output");
    EXPECT_EQ(units(manager, kParamOutputLevel), "dB");
}

// One conversion from host value to text. The what field becomes part of the gtest test name, so
// it must be unique in the list and hold only letters, digits and underscores.
struct DisplayCase {
    const char* what;
    int index;
    float host;
    int length;
    const char* text;
};

class Display : public ::testing::TestWithParam<DisplayCase> {};

// Builds its own manager for each case, so only the one host value set here differs from the
// defaults.
TEST_P(Display, AtHostValue)
{
    const DisplayCase& c = GetParam();
    zelParameterManager manager;
    manager.setVSTvalue(c.index, c.host);
    EXPECT_EQ(display(manager, c.index, c.length), c.text);
}

// In single precision 7x + 0.5 rounds up to 1 for the one float directly below
// 1/14, so "just below" is taken a few steps further down.
const float kJustBelowOneFourteenth = 0.0714285f;
// NaN fails every ordered comparison, so it can slip past a range check written with them, and
// converting it to an integer is undefined in C++. The mode_nan case expects the first step,
// "Multi".
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Covers the middle, the ends and the outside of each kind. Frequency is geometric, so 0.5 between
// 1000 and 10000 gives sqrt(1e7) = 3162. Decibel text is not held to the minimum: Input Level
// shows -66 at 0.01 although its range starts at -40. The halfway point differs by kind: 0.5 is
// still "Off" for a switch but already "Series" for the mode. Linear knobs are shown unclamped,
// with two decimals, then cut to the length. In engine_huge, 3e38 times 7 overflows a float to
// infinity and must still end on the last engine.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Display,
    ::testing::Values(DisplayCase{"frequency_bottom", kParamFilterFrequency, 0.0f, 8, "40.0"},
                      DisplayCase{"frequency_middle", kParamHiXoverFreq, 0.5f, 8, "3162"},
                      DisplayCase{"frequency_low_band", kParamLoXoverFreq, 0.0f, 8, " 100"},
                      DisplayCase{"frequency_above", kParamFilterFrequency, 5.0f, 8, "20000"},
                      DisplayCase{"decibel_bottom", kParamHiGain, 0.0f, 8, " -80"},
                      DisplayCase{"decibel_top", kParamMidGain, 1.0f, 8, "  12"},
                      DisplayCase{"decibel_below_input_range", kParamInputLevel, 0.01f, 8, " -66"},
                      DisplayCase{"decibel_output_top", kParamOutputLevel, 1.0f, 8, "   6"},
                      DisplayCase{"onoff_half", kParamHiActive, 0.5f, 8, "Off"},
                      DisplayCase{"onoff_above_half", kParamLoActive, 0.5001f, 8, "On"},
                      DisplayCase{"mode_049", kParamMode, 0.49f, 8, "Multi"},
                      DisplayCase{"mode_half", kParamMode, 0.5f, 8, "Series"},
                      DisplayCase{"mode_above_range", kParamMode, 3.0f, 8, "Series"},
                      DisplayCase{"mode_below_range", kParamMode, -3.0f, 8, "Multi"},
                      DisplayCase{"mode_nan", kParamMode, kNaN, 8, "Multi"},
                      DisplayCase{"mode_short", kParamMode, 1.0f, 3, "Ser"},
                      DisplayCase{"engine_zero", kParamHiEngineType, 0.0f, 8, "Thru"},
                      DisplayCase{"engine_below_fuzz", kParamHiEngineType, kJustBelowOneFourteenth, 8, "Thru"},
                      DisplayCase{"engine_fuzz", kParamMidEngineType, 1.0f / 14.0f, 8, "Fuzz"},
                      DisplayCase{"engine_distort", kParamHiEngineType, 3.0f / 7.0f, 8, "Distort"},
                      DisplayCase{"engine_saturate", kParamLoEngineType, 2.0f / 7.0f, 8, "Saturate"},
                      DisplayCase{"engine_saturate_short", kParamLoEngineType, 2.0f / 7.0f, 4, "Satu"},
                      DisplayCase{"engine_ringmod", kParamLoEngineType, 1.0f, 8, "RingMod"},
                      DisplayCase{"engine_above_range", kParamLoEngineType, 40.0f, 8, "RingMod"},
                      DisplayCase{"engine_below_range", kParamLoEngineType, -1.0f, 8, "Thru"},
                      DisplayCase{"engine_huge", kParamLoEngineType, 3e38f, 8, "RingMod"},
                      DisplayCase{"knob_one", kParamHiKnob1, 1.0f, 8, "1.00"},
                      DisplayCase{"knob_quarter", kParamMidKnob2, 0.25f, 8, "0.25"},
                      DisplayCase{"knob_zero", kParamLoKnob3, 0.0f, 8, "0.00"},
                      DisplayCase{"knob_half", kParamFilterResonance, 0.5f, 8, "0.50"},
                      DisplayCase{"knob_rounds", kParamCompressor, 0.999f, 8, "1.00"},
                      DisplayCase{"knob_large_cut_to_length", kParamHiKnob2, 123456.0f, 8, "123456.0"},
                      DisplayCase{"knob_short", kParamHiKnob3, 0.25f, 2, "0."}),
    [](const auto& info) { return std::string(info.param.what); });

// The hosts pick steps 2, 7 and 4. "Saturate" has eight characters, so lengths 7 and 8 sit on
// either side of an exact fit, and length 0 leaves room for nothing but the terminator.
TEST_F(ParameterSet, EngineTypeTextsWriteAtMostLengthPlusOneBytes)
{
    for (float host : {2.0f / 7.0f, 1.0f, 0.5f}) {
        for (int length : {0, 1, 4, 7, 8}) {
            manager.setVSTvalue(kParamHiEngineType, host);
            TextBuffer buffer;
            manager.getValueString(kParamHiEngineType, buffer.bytes, length);
            EXPECT_LE(buffer.written(), length + 1) << host << " " << length;
            EXPECT_LE(static_cast<int>(buffer.str().size()), length);
        }
    }
}

// Runs every parameter kind through hosts inside and far outside 0 to 1. With length 8, the bound
// checked is eight characters plus a terminator, nine bytes in all.
TEST_F(ParameterSet, BaseTextsKeepSevenCharactersForTheHost)
{
    for (const Row& row : kRows) {
        for (float host : {0.0f, 0.5f, 1.0f, 7.5f, -3.0f}) {
            manager.setVSTvalue(row.index, host);
            TextBuffer buffer;
            manager.getValueString(row.index, buffer.bytes, 8);
            EXPECT_LE(buffer.written(), 9) << row.index << " " << host;
            EXPECT_LE(buffer.str().size(), 8u) << row.index << " " << host;
        }
    }
}

// Index 30 lies past the last parameter and -1 before the first. Reads must give neutral results
// (zero, empty names, the text of a plain zero), and a write to such an index must leave the
// parameter count unchanged.
TEST_F(ParameterSet, IndicesOutsideTheTableFallThroughToTheBase)
{
    EXPECT_EQ(display(manager, 30), "   0");
    EXPECT_EQ(display(manager, -1), "   0");
    EXPECT_EQ(name(manager, 30), "");
    EXPECT_EQ(units(manager, 30), "");
    EXPECT_EQ(manager.getVSTvalue(30), 0.0f);
    EXPECT_EQ(manager.getDSPValue(30), 0.0f);
    manager.setVSTvalue(30, 0.5f);
    EXPECT_EQ(manager.getParameterCount(), kZelParameterCount);
}

// Compares bit patterns, so even a change in the last bit of either literal shows up.
// FilterFrequencyDspValueIsWarped relies on these same two floats for its exact comparison.
TEST(CutoffWarp, ConstantsAreTheGivenFloats)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(2.384848e-5f), 0x37C80E39u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(0.37247932f), 0x3EBEB59Cu);
}

// The filter's DSP value is f / (f * a + b), with f held to 40 to 20000. At 20000 the divisor is
// 0.47697 + 0.37248 = 0.84945, giving 23544.68; 50000 gives the same result, and 1 gives that of
// 40.
TEST_F(ParameterSet, FilterFrequencyDspValueIsWarped)
{
    const struct {
        float natural;
        float dsp;
    } cases[] = {{40.0f, 107.11f}, {1000.0f, 2523.16f}, {20000.0f, 23544.68f}, {50000.0f, 23544.68f}, {1.0f, 107.11f}};
    for (const auto& c : cases) {
        manager.setNaturalValue(kParamFilterFrequency, c.natural);
        EXPECT_NEAR(manager.getDSPValue(kParamFilterFrequency), c.dsp, 0.01f) << c.natural;
        const float f = std::min(std::max(c.natural, 40.0f), 20000.0f);
        // Exact float equality on top of the rounded table numbers: the manager must evaluate the
        // formula in an equivalent order and precision, since rearranging it can change the last
        // bit.
        EXPECT_EQ(manager.getDSPValue(kParamFilterFrequency), f / (f * 2.384848e-5f + 0.37247932f)) << c.natural;
    }
}

// Frequencies pass through in Hz and decibels become linear gain, 10^(dB/20): 0 dB is 1.0, -80 dB
// is 1e-4 and 6 dB is 1.9952623.
TEST_F(ParameterSet, OtherDspValuesAreTheBaseOnes)
{
    EXPECT_EQ(manager.getDSPValue(kParamHiXoverFreq), 5500.0f);
    EXPECT_EQ(manager.getDSPValue(kParamLoXoverFreq), 550.0f);
    EXPECT_EQ(manager.getDSPValue(kParamHiGain), 1.0f);
    EXPECT_EQ(manager.getDSPValue(kParamHiActive), 1.0f);
    manager.setVSTvalue(kParamHiGain, 0.0f);
    EXPECT_FLOAT_EQ(manager.getDSPValue(kParamHiGain), 1e-4f);
    manager.setVSTvalue(kParamInputLevel, 0.05f);
    // The natural value may fall below the parameter's minimum, but the DSP value may not: it
    // stops at the gain for -40 dB, which is 10^(-40/20) = 0.01.
    EXPECT_LT(manager.getNaturalValue(kParamInputLevel), -40.0f);
    EXPECT_NEAR(manager.getDSPValue(kParamInputLevel), 0.01f, 1e-8f);
    manager.setVSTvalue(kParamOutputLevel, 1.0f);
    EXPECT_FLOAT_EQ(manager.getDSPValue(kParamOutputLevel), 1.9952623f);
}

// The indices are those of the kParamTypeLinear rows in kRows. Their range is 0 to 1, so host,
// natural and DSP values must be the same float, without any rounding between them.
TEST_F(ParameterSet, KnobsPassTheHostValueThrough)
{
    for (int index : {9, 10, 11, 13, 14, 15, 17, 18, 19, 22, 25}) {
        for (float host : {0.0f, 0.3f, 1.0f}) {
            manager.setVSTvalue(index, host);
            EXPECT_EQ(manager.getNaturalValue(index), host) << index;
            EXPECT_EQ(manager.getDSPValue(index), host) << index;
        }
    }
}

// Stepped values are the whole part of host * maximum + 0.5. For an engine type, 0.07 gives 0.49 +
// 0.5 = 0.99, hence step 0, while 0.08 gives 1.06, hence step 1. For the mode, whose maximum is 1,
// the switch happens at 0.5.
TEST_F(ParameterSet, EngineTypesAndModeRoundToWholeSteps)
{
    const struct {
        int index;
        float host;
        float natural;
    } cases[] = {{12, 3.0f / 7.0f, 3}, {16, 0.99f, 7}, {20, 0.07f, 0}, {20, 0.08f, 1}, {8, 0.49f, 0}, {8, 0.5f, 1}};
    for (const auto& c : cases) {
        manager.setVSTvalue(c.index, c.host);
        EXPECT_EQ(manager.getNaturalValue(c.index), c.natural) << c.index << " " << c.host;
    }
}

// ---- the parameter facts

// The port symbols are an interface of the plug-in descriptions: a renamed or
// reordered symbol breaks saved sessions, so the whole list is pinned here.
TEST(ParameterFacts, SymbolsAreThePinnedPortNamesInIndexOrder)
{
    // Sizing the array by kZelParameterCount makes surplus names a compile error. A missing name
    // would leave a null pointer at the end, which EXPECT_STREQ reports as different from a real
    // symbol.
    const char* const expected[kZelParameterCount] = {
        "hi_xover", "lo_xover", "hi_gain",  "mid_gain", "lo_gain", "hi_active",   "mid_active",       "lo_active",
        "mode",     "hi_knob1", "hi_knob2", "hi_knob3", "hi_type", "mid_knob1",   "mid_knob2",        "mid_knob3",
        "mid_type", "lo_knob1", "lo_knob2", "lo_knob3", "lo_type", "filter_freq", "filter_resonance", "input",
        "output",   "compress",
    };
    for (int i = 0; i < kZelParameterCount; ++i)
        EXPECT_STREQ(kParameterFacts[i].symbol, expected[i]) << i;
}

// Checks the lookup in both directions: band, role and knob number to index, then index and role
// back to band. The knob number is counted from 0 within the band. A failed lookup returns
// kZelParameterCount, which is one past the last valid index and so must be tested for before it
// is used as one.
TEST(ParameterFacts, EveryBandParameterIsFoundByBandAndRole)
{
    const struct {
        int band;
        zelParamRole role;
        int knob;
        zelParamIndex index;
    } cases[] = {
        {kBandLo, zelParamRole::Knob, 0, kParamLoKnob1},
        {kBandLo, zelParamRole::Knob, 2, kParamLoKnob3},
        {kBandMid, zelParamRole::Knob, 1, kParamMidKnob2},
        {kBandHi, zelParamRole::Knob, 0, kParamHiKnob1},
        {kBandHi, zelParamRole::Knob, 2, kParamHiKnob3},
        {kBandLo, zelParamRole::EngineType, 0, kParamLoEngineType},
        {kBandMid, zelParamRole::EngineType, 0, kParamMidEngineType},
        {kBandHi, zelParamRole::EngineType, 0, kParamHiEngineType},
        {kBandLo, zelParamRole::BandGain, 0, kParamLoGain},
        {kBandHi, zelParamRole::BandGain, 0, kParamHiGain},
        {kBandMid, zelParamRole::BandSwitch, 0, kParamMidActive},
        // Nothing there: no such band, knob or band role.
        {kZelBandCount, zelParamRole::Knob, 0, kZelParameterCount},
        {kNoBand, zelParamRole::EngineType, 0, kZelParameterCount},
        {kBandLo, zelParamRole::Knob, kZelKnobsPerBand, kZelParameterCount},
        {kBandLo, zelParamRole::Knob, -1, kZelParameterCount},
        {kBandMid, zelParamRole::Mode, 0, kZelParameterCount},
    };
    for (const auto& c : cases) {
        const zelParamIndex index = bandParameter(c.band, c.role, c.knob);
        EXPECT_EQ(index, c.index) << c.band << " " << static_cast<int>(c.role) << " " << c.knob;
        // A failed lookup has no way back: the reverse call would answer kNoBand, which differs
        // from the band asked for when that was kZelBandCount.
        if (index == kZelParameterCount)
            continue;
        EXPECT_EQ(bandOfParameter(index, c.role), c.band) << index;
    }
}

// Tries the values just outside both ends as well as one far off; callers must expect a null
// pointer from parameterFacts for these.
TEST(ParameterFacts, IndicesOutsideTheSetHaveNoFacts)
{
    for (long index : {-1L, static_cast<long>(kZelParameterCount), 1000L}) {
        EXPECT_EQ(parameterFacts(index), nullptr) << index;
        EXPECT_EQ(bandOfParameter(index, zelParamRole::Knob), kNoBand) << index;
    }
    // A valid index is not enough to get a band. Mode is asked for under a role that isn't its
    // own, and a crossover frequency yields no band even under the Crossover role.
    EXPECT_EQ(bandOfParameter(kParamMode, zelParamRole::EngineType), kNoBand);
    EXPECT_EQ(bandOfParameter(kParamHiXoverFreq, zelParamRole::Crossover), kNoBand);
}

}  // namespace
