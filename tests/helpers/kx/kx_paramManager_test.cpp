/*
 * Checks how a parameter manager, keyed by integer index, converts each parameter between three
 * forms: the host value, the natural value in the parameter's own units, and the DSP value. A
 * typical test registers a row with newParameter, optionally switches host sync, sets one form and
 * reads the others, so registration has to come first. The conversion, text, parsing and stepping
 * tables build a new manager per case, while the fixture tests share one manager within a single
 * test. Text results go into a TextBuffer whose written() is compared with expected byte counts,
 * terminating zero included.
 */
#include "kx_paramManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "sentinel_text_buffer.h"

namespace {

// NaN never compares equal to anything, itself included, so results that might be NaN are tested
// with std::isnan instead of EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// GoogleTest constructs a new fixture object for each test, so the manager starts with no
// parameters and no row leaks from one test to the next.
class ParamManager : public ::testing::Test {
protected:
    kx_paramManager manager;
};

// ---------------------------------------------------------------- registration

TEST_F(ParamManager, CountsRegisteredIndices)
{
    // Indices act as keys, not as positions in a dense array. The 26 rows of the loop count as 26,
    // registering 3 again adds nothing, and 1000 and -7 add one each, giving 28.
    EXPECT_EQ(manager.getParameterCount(), 0);
    for (int i = 0; i < 26; ++i) {
        manager.newParameter(i, "Long", "Short", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear);
    }
    EXPECT_EQ(manager.getParameterCount(), 26);
    manager.newParameter(3, "Again", "Again", "", 0.0f, 1.0f, 0.5f, kParamTypeLinear);
    manager.newParameter(1000, "Sparse", "Sparse", "", 0.0f, 1.0f, 0.5f, kParamTypeLinear);
    manager.newParameter(-7, "Negative", "Negative", "", 0.0f, 1.0f, 0.5f, kParamTypeLinear);
    EXPECT_EQ(manager.getParameterCount(), 28);
    // The sparse and the negative index must also be readable afterwards, which a count alone
    // would not show.
    EXPECT_EQ(manager.getNaturalValue(1000), 0.5f);
    EXPECT_EQ(manager.getNaturalValue(-7), 0.5f);
}

TEST_F(ParamManager, RegistrationStoresTheRowAndSetsTheDefault)
{
    manager.newParameter(4, "Cutoff Frequency", "Cutoff", "Hz", 40.0f, 20000.0f, 1000.0f, kParamTypeFrequency);
    EXPECT_EQ(manager.getMinimumValue(4), 40.0f);
    EXPECT_EQ(manager.getMaximumValue(4), 20000.0f);
    EXPECT_EQ(manager.getDefaultValue(4), 1000.0f);
    EXPECT_EQ(manager.getType(4), kParamTypeFrequency);
    EXPECT_EQ(manager.getNaturalValue(4), 1000.0f);
    // The frequency scale is logarithmic, so the host value is log(value / minimum) / log(maximum
    // / minimum). Here that is log(1000 / 40) / log(20000 / 40), about 0.518, where a linear scale
    // would give about 0.048.
    EXPECT_NEAR(manager.getVSTvalue(4), std::log(25.0f) / std::log(500.0f), 1e-6f);
    EXPECT_TRUE(manager.canRandomize(4));
    EXPECT_EQ(manager.getName(4), "Cutoff Frequency");
}

TEST_F(ParamManager, UnregisteredIndicesReadZeroAndAreNeverCreated)
{
    // One real row is registered so that the lookups of index 30 miss in a manager that is not
    // empty. The final count of 1 then proves that none of the reads or writes below added a row.
    manager.newParameter(0, "Long", "Short", "Hz", 0.0f, 1.0f, 0.5f, kParamTypeLinear);
    const int index = 30;
    EXPECT_EQ(manager.getVSTvalue(index), 0.0f);
    EXPECT_EQ(manager.getNaturalValue(index), 0.0f);
    EXPECT_EQ(manager.getDSPValue(index), 0.0f);
    EXPECT_EQ(manager.getMinimumValue(index), 0.0f);
    EXPECT_EQ(manager.getMaximumValue(index), 0.0f);
    EXPECT_EQ(manager.getDefaultValue(index), 0.0f);
    EXPECT_EQ(manager.getAuxValue(index), 0);
    EXPECT_EQ(manager.getType(index), kParamTypeLinear);
    EXPECT_FALSE(manager.getHostSynced(index));
    EXPECT_FALSE(manager.canRandomize(index));
    EXPECT_EQ(manager.getName(index), "");
    // The three text getters still have to produce a terminated string for a missing row. The
    // value text is a formatted zero padded to four characters, not an empty string.
    TextBuffer name, units, value;
    manager.getName(index, name.bytes, 8);
    manager.getUnitsName(index, units.bytes, 8);
    manager.getValueString(index, value.bytes, 8);
    EXPECT_EQ(name.str(), "");
    EXPECT_EQ(units.str(), "");
    EXPECT_EQ(value.str(), "   0");
    // Starting at 5 shows that the output argument is really overwritten: the text parses as 3,
    // and the limits 0 and 0 then pull it to 0.
    float natural = 5.0f;
    EXPECT_TRUE(manager.naturalValueFromString(index, "3", natural));
    EXPECT_EQ(natural, 0.0f);  // limited to the zero range

    // Writes to an unregistered index are ignored rather than creating it.
    manager.setVSTvalue(index, 0.7f);
    manager.setNaturalValue(index, 0.7f);
    manager.setAuxValue(index, 3);
    manager.setRandomizeable(index, true);
    manager.setHostSynced(index, true);
    manager.incrementNaturalValue(index);
    manager.decrementNaturalValue(index);
    manager.randomize(index);
    // Zero here can only mean that the 0.7 writes, the steps and the random draw were all dropped.
    // The count below rules out a row that was created and merely reads as zero.
    EXPECT_EQ(manager.getVSTvalue(index), 0.0f);
    EXPECT_EQ(manager.getAuxValue(index), 0);
    EXPECT_EQ(manager.getParameterCount(), 1);
}

TEST_F(ParamManager, ReRegistrationReplacesTheRow)
{
    // Registering a time parameter again drops its sync state, so a caller that wants sync must
    // call setHostSynced after newParameter, not before.
    manager.newParameter(0, "Time", "Time", "", 0.0f, 1000.0f, 100.0f, kParamTypeTime);
    manager.setHostSynced(0, true);
    ASSERT_TRUE(manager.getHostSynced(0));
    manager.newParameter(0, "Time", "Time", "", 0.0f, 1000.0f, 100.0f, kParamTypeTime);
    EXPECT_FALSE(manager.getHostSynced(0));
    EXPECT_EQ(manager.getNaturalValue(0), 100.0f);

    // A change of type in place shows what survives registration: the auxiliary value 42 is kept
    // when the new type is a frequency, while the randomize flag goes back to true.
    manager.newParameter(1, "Lin", "Lin", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear);
    manager.setAuxValue(1, 42);
    manager.setRandomizeable(1, false);
    manager.newParameter(1, "Freq", "Freq", "Hz", 100.0f, 1000.0f, 550.0f, kParamTypeFrequency);
    EXPECT_EQ(manager.getAuxValue(1), 42);
    EXPECT_TRUE(manager.canRandomize(1));
    // Host value 1 has to reach the new maximum of 1000. A conversion still built on the old
    // linear row would answer 1.
    manager.setVSTvalue(1, 1.0f);
    EXPECT_EQ(manager.getNaturalValue(1), 1000.0f);  // the fresh table spans the new range
}

// ---------------------------------------------------------------- conversions

struct HostCase {
    // Becomes the test's name after the characters are filtered by the generator at the end of the
    // table, so it must stay unique within the table even after punctuation has turned into
    // underscores.
    const char* what;
    kx_paramTypes type;
    float minimum, maximum;
    float host;
    float natural;
    // Passed to EXPECT_NEAR as the largest allowed difference, so 0 demands exact equality. Cases
    // whose result goes through a logarithm or a power mostly carry a small nonzero value.
    float tolerance;
};

// Adds no code of its own: TEST_P needs a distinct fixture class for each parameter struct. The
// same holds for the other parameterized fixtures below.
class HostToNatural : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostToNatural, Converts)
{
    const HostCase& c = GetParam();
    kx_paramManager manager;
    // The default is the range minimum, so a case that expects something else can pass only if the
    // later setVSTvalue call took effect.
    manager.newParameter(0, "P", "P", "", c.minimum, c.maximum, c.minimum, c.type);
    manager.setVSTvalue(0, c.host);
    // Holds for out-of-range input too: 2 and -1 in the frequency cases read back as 2 and -1,
    // although the natural value is limited to the range.
    EXPECT_EQ(manager.getVSTvalue(0), c.host) << "host values are stored unchanged";
    EXPECT_NEAR(manager.getNaturalValue(0), c.natural, c.tolerance);
    // The pure conversion and the setter must agree exactly, because both are given the same host
    // value. A separate formula in either one would show up here.
    EXPECT_EQ(manager.naturalValueFromVSTvalue(0, c.host), manager.getNaturalValue(0));
}

// Frequency 0.5 gives 1000 * 10^0.5 = 3162.28. Stepped values round to the nearest step: 0.93 * 7
// = 6.51 becomes 7 and 0.5 * 7 = 3.5 becomes 4. On/off switches strictly above 0.5. Linear is not
// limited, so 1.5 over 10..20 gives 10 + 15 = 25. The decibel cases at 1/1023 both lie 81.7 dB
// under their maximum, which puts -75.7 below the minimum of -40. Normalized types keep the host
// value as their natural value, whatever the range.
INSTANTIATE_TEST_SUITE_P(
    Types, HostToNatural,
    ::testing::Values(HostCase{"frequency middle", kParamTypeFrequency, 1000.0f, 10000.0f, 0.5f, 3162.28f, 0.01f},
                      HostCase{"frequency top", kParamTypeFrequency, 1000.0f, 10000.0f, 1.0f, 10000.0f, 0.0f},
                      HostCase{"frequency above", kParamTypeFrequency, 1000.0f, 10000.0f, 2.0f, 10000.0f, 0.0f},
                      HostCase{"frequency below", kParamTypeFrequency, 1000.0f, 10000.0f, -1.0f, 1000.0f, 0.0f},
                      HostCase{"decibel bottom", kParamTypeDecibel, -80.0f, 12.0f, 0.0f, -80.0f, 0.0f},
                      HostCase{"decibel top", kParamTypeDecibel, -80.0f, 12.0f, 1.0f, 12.0f, 0.0f},
                      HostCase{"decibel point 1", kParamTypeDecibel, -80.0f, 12.0f, 1.0f / 1023.0f, -69.7f, 0.05f},
                      HostCase{"decibel -40..6 point 1", kParamTypeDecibel, -40.0f, 6.0f, 1.0f / 1023.0f, -75.7f,
                               0.05f},
                      HostCase{"stepped 0.93", kParamTypeStepped, 0.0f, 7.0f, 0.93f, 7.0f, 0.0f},
                      HostCase{"stepped 0.5", kParamTypeStepped, 0.0f, 7.0f, 0.5f, 4.0f, 0.0f},
                      HostCase{"stepped 0.4286", kParamTypeStepped, 0.0f, 7.0f, 0.4286f, 3.0f, 0.0f},
                      HostCase{"on/off 0.5", kParamTypeOnOff, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f},
                      HostCase{"on/off 0.5001", kParamTypeOnOff, 0.0f, 1.0f, 0.5001f, 1.0f, 0.0f},
                      HostCase{"linear outside", kParamTypeLinear, 10.0f, 20.0f, 1.5f, 25.0f, 0.0f},
                      HostCase{"percent", kParamTypePercent, 0.0f, 200.0f, 0.25f, 50.0f, 0.0f},
                      HostCase{"adaptive", kParamTypeLinearAdaptive, 0.0f, 10.0f, 0.25f, 2.5f, 0.0f},
                      HostCase{"metrical top", kParamTypeMetrical, 0.0f, 14.0f, 1.0f, 14.0f, 0.0f},
                      HostCase{"metrical middle", kParamTypeMetrical, 0.0f, 14.0f, 0.5f, 7.0f, 0.0f},
                      HostCase{"time unsynced", kParamTypeTime, 10.0f, 1010.0f, 0.5f, 510.0f, 0.0f},
                      HostCase{"rate unsynced", kParamTypeRate, 0.1f, 10.0f, 0.5f, 1.0f, 0.001f},
                      HostCase{"time normalized", kParamTypeTimeNormalized, 10.0f, 1010.0f, 0.3f, 0.3f, 0.0f},
                      HostCase{"rate normalized", kParamTypeRateNormalized, 0.1f, 10.0f, 0.3f, 0.3f, 0.0f}),
    [](const auto& info) {
        // GoogleTest rejects parameter names with blanks or punctuation, so each such character is
        // replaced: "decibel -40..6 point 1" becomes "decibel__40__6_point_1".
        std::string name = info.param.what;
        for (char& c : name) {
            // std::isalnum is undefined for negative arguments other than EOF, and plain char may
            // be signed, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The reverse direction of HostCase: natural is the input and host the expected result, again with
// tolerance 0 meaning exact.
struct NaturalCase {
    const char* what;
    kx_paramTypes type;
    float minimum, maximum;
    float natural;
    float host;
    float tolerance;
};

class NaturalToHost : public ::testing::TestWithParam<NaturalCase> {};

TEST_P(NaturalToHost, Converts)
{
    const NaturalCase& c = GetParam();
    kx_paramManager manager;
    // The natural value under test is handed over as the default, so registration itself performs
    // the conversion and no setter is involved.
    manager.newParameter(0, "P", "P", "", c.minimum, c.maximum, c.natural, c.type);
    // The stored natural value may lie outside the range. In the "linear above" case 4 is kept for
    // a 0..1 parameter, and only the host value derived from it is limited to 1.
    EXPECT_EQ(manager.getNaturalValue(0), c.natural) << "natural values are stored unchanged";
    EXPECT_NEAR(manager.getVSTvalue(0), c.host, c.tolerance) << c.what;
}

// Frequency depends on ratios alone: 5500 in 1000..10000 and 550 in 100..1000 both give log(5.5) /
// log(10) = 0.74036. The decibel result for 0 dB is the same with minimum -40 or -60, because with
// a maximum of 6 it follows the distance from the top; the minimum itself still maps to exactly 0.
// Metrical position 6 gives 0.4, which is 6 / 15 and not 6 / 14. The unsynced rate is logarithmic
// as well: log(1 / 0.1) / log(10 / 0.1) = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Types, NaturalToHost,
    ::testing::Values(NaturalCase{"frequency 5500", kParamTypeFrequency, 1000.0f, 10000.0f, 5500.0f, 0.74036f, 1e-5f},
                      NaturalCase{"frequency 550", kParamTypeFrequency, 100.0f, 1000.0f, 550.0f, 0.74036f, 1e-5f},
                      NaturalCase{"frequency top", kParamTypeFrequency, 40.0f, 20000.0f, 20000.0f, 1.0f, 0.0f},
                      NaturalCase{"decibel 0 of -80..12", kParamTypeDecibel, -80.0f, 12.0f, 0.0f, 0.52760f, 1e-5f},
                      NaturalCase{"decibel 0 of -40..6", kParamTypeDecibel, -40.0f, 6.0f, 0.0f, 0.72705f, 1e-5f},
                      NaturalCase{"decibel 0 of -60..6", kParamTypeDecibel, -60.0f, 6.0f, 0.0f, 0.72705f, 1e-5f},
                      NaturalCase{"decibel top limited", kParamTypeDecibel, -80.0f, 12.0f, 12.0f, 1.0f, 0.0f},
                      NaturalCase{"decibel bottom limited", kParamTypeDecibel, -80.0f, 12.0f, -80.0f, 0.0f, 0.0f},
                      NaturalCase{"stepped 3 of 7", kParamTypeStepped, 0.0f, 7.0f, 3.0f, 3.0f / 7.0f, 0.0f},
                      NaturalCase{"linear above", kParamTypeLinear, 0.0f, 1.0f, 4.0f, 1.0f, 0.0f},
                      NaturalCase{"linear below", kParamTypeLinear, 0.0f, 1.0f, -4.0f, 0.0f, 0.0f},
                      NaturalCase{"on/off", kParamTypeOnOff, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                      NaturalCase{"metrical", kParamTypeMetrical, 0.0f, 14.0f, 6.0f, 0.4f, 1e-7f},
                      NaturalCase{"rate unsynced", kParamTypeRate, 0.1f, 10.0f, 1.0f, 0.5f, 1e-6f},
                      NaturalCase{"time normalized", kParamTypeTimeNormalized, 10.0f, 20.0f, 0.3f, 0.3f, 0.0f}));

struct DspCase {
    const char* what;
    kx_paramTypes type;
    float minimum, maximum;
    float natural;
    // Selects between a value in the parameter's units and a lookup in the table of note lengths.
    // It matters for the four time and rate types.
    bool synced;
    float dsp;
    float tolerance;
};

class NaturalToDsp : public ::testing::TestWithParam<DspCase> {};

TEST_P(NaturalToDsp, Converts)
{
    const DspCase& c = GetParam();
    kx_paramManager manager;
    manager.newParameter(0, "P", "P", "", c.minimum, c.maximum, c.minimum, c.type);
    // Has to follow newParameter, since registering a time parameter clears the sync state.
    manager.setHostSynced(0, c.synced);
    // The natural value goes in as an argument, so the stored value, still derived from the
    // minimum, plays no part in the result.
    EXPECT_NEAR(manager.dspValueFromNaturalValue(0, c.natural), c.dsp, c.tolerance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Types, NaturalToDsp,
    ::testing::Values(
        DspCase{"linear limited above", kParamTypeLinear, 0.0f, 1.0f, 1.5f, false, 1.0f, 0.0f},
        DspCase{"linear limited below", kParamTypeLinear, 0.0f, 1.0f, -0.5f, false, 0.0f, 0.0f},
        DspCase{"percent", kParamTypePercent, 0.0f, 100.0f, 50.0f, false, 0.5f, 0.0f},
        DspCase{"decibel", kParamTypeDecibel, -80.0f, 12.0f, -6.0f, false, 0.501187f, 1e-6f},
        DspCase{"decibel bottom", kParamTypeDecibel, -80.0f, 12.0f, -80.0f, false, 1e-4f, 1e-10f},
        DspCase{"decibel below range", kParamTypeDecibel, -40.0f, 6.0f, -70.0f, false, 0.01f, 1e-8f},
        DspCase{"frequency limited", kParamTypeFrequency, 100.0f, 1000.0f, 5000.0f, false, 1000.0f, 0.0f},
        DspCase{"stepped", kParamTypeStepped, 0.0f, 7.0f, 9.0f, false, 7.0f, 0.0f},
        DspCase{"metrical 1/4", kParamTypeMetrical, 0.0f, 14.0f, 8.0f, false, 1.0f, 0.0f},
        DspCase{"metrical 1/8T", kParamTypeMetrical, 0.0f, 14.0f, 3.0f, false, 1.0f / 3.0f, 0.0f},
        DspCase{"metrical clamped", kParamTypeMetrical, 0.0f, 14.0f, 99.0f, false, 4.0f, 0.0f},
        DspCase{"time unsynced not limited", kParamTypeTime, 0.0f, 100.0f, 500.0f, false, 500.0f, 0.0f},
        DspCase{"time synced", kParamTypeTime, 0.0f, 100.0f, 15.0f, true, 4.0f, 0.0f},
        DspCase{"rate synced", kParamTypeRate, 0.1f, 10.0f, 5.0f, true, 2.0f, 0.0f},
        DspCase{"rate unsynced not limited", kParamTypeRate, 0.1f, 10.0f, 50.0f, false, 50.0f, 0.0f},
        DspCase{"time normalized", kParamTypeTimeNormalized, 10.0f, 20.0f, 0.5f, false, 15.0f, 0.0f},
        DspCase{"time normalized synced", kParamTypeTimeNormalized, 10.0f, 20.0f, 0.5f, true, 0.75f, 0.0f},
        DspCase{"rate normalized", kParamTypeRateNormalized, 1.0f, 100.0f, 0.5f, false, 10.0f, 0.01f},
        DspCase{"rate normalized synced", kParamTypeRateNormalized, 1.0f, 100.0f, 1.0f, true, 8.0f, 0.0f}));

TEST_F(ParamManager, DecibelNaturalBelowTheMinimumIsKeptButItsDspValueIsLimited)
{
    manager.newParameter(0, "Input Level", "Input", "dB", -40.0f, 6.0f, 0.0f, kParamTypeDecibel);
    // 0.05 * 1023 is about 51, which is under point 80, so the natural value stays below -40. The
    // DSP value is limited before conversion and comes out as 10^(-40 / 20) = 0.01.
    manager.setVSTvalue(0, 0.05f);
    EXPECT_LT(manager.getNaturalValue(0), -40.0f);
    EXPECT_NEAR(manager.getDSPValue(0), 0.01f, 1e-8f);
    // Points 1..79 lie below the minimum; point 80 onwards is inside the range.
    manager.setVSTvalue(0, 79.0f / 1023.0f);
    EXPECT_LT(manager.getNaturalValue(0), -40.0f);
    manager.setVSTvalue(0, 80.0f / 1023.0f);
    EXPECT_GE(manager.getNaturalValue(0), -40.0f);

    // With the same maximum of 6 but a minimum of -60, the crossing moves down from point 80 to
    // point 20.
    manager.newParameter(1, "Output Level", "Output", "dB", -60.0f, 6.0f, 0.0f, kParamTypeDecibel);
    manager.setVSTvalue(1, 19.0f / 1023.0f);
    EXPECT_LT(manager.getNaturalValue(1), -60.0f);
    manager.setVSTvalue(1, 20.0f / 1023.0f);
    EXPECT_GE(manager.getNaturalValue(1), -60.0f);
}

TEST_F(ParamManager, HostSyncOnlyForTimeAndRateTypes)
{
    manager.newParameter(0, "Lin", "Lin", "", 0.0f, 10.0f, 5.0f, kParamTypeLinear);
    // For a type without sync the request is dropped completely: not even the auxiliary value
    // changes.
    manager.setHostSynced(0, true);
    EXPECT_EQ(manager.getAuxValue(0), 0);
    EXPECT_FALSE(manager.getHostSynced(0));
    // Writing the auxiliary value directly does not switch sync on either, so getHostSynced must
    // look at the type as well as at this value. For a time parameter, 1 here is what sync looks
    // like.
    manager.setAuxValue(0, 1);
    EXPECT_FALSE(manager.getHostSynced(0));
    EXPECT_EQ(manager.getNaturalValue(0), 5.0f);

    manager.newParameter(1, "Delay", "Delay", "", 0.0f, 1000.0f, 500.0f, kParamTypeTime);
    // The host value is the anchor across a sync change. It stays at 1 while the natural value is
    // derived from it again: 1000 ms unsynced, position 15 when synced, and 1000 once sync is
    // switched off.
    manager.setVSTvalue(1, 1.0f);
    manager.setHostSynced(1, true);
    EXPECT_TRUE(manager.getHostSynced(1));
    EXPECT_EQ(manager.getAuxValue(1), 1);
    EXPECT_EQ(manager.getVSTvalue(1), 1.0f);
    EXPECT_EQ(manager.getNaturalValue(1), 15.0f);
    EXPECT_EQ(manager.getDSPValue(1), 4.0f);
    manager.setHostSynced(1, false);
    EXPECT_EQ(manager.getNaturalValue(1), 1000.0f);
}

TEST(MetricalTable, SixteenEntriesWithTheLastRepeated)
{
    // The count is one less than the number of table entries. Synced time reaches position 15, as
    // host value 1 does, so the sixteenth entry must exist and repeats the longest note.
    EXPECT_EQ(kx_paramManager::gNumberOfBeatMults, 15);
    // Lengths are in beats with a quarter note as 1, in ascending order. The thirds are computed
    // in float so that they can be compared exactly with the table.
    const float beats[16] = {0.125f, 1.0f / 6, 0.25f, 1.0f / 3, 0.375f,   0.5f, 2.0f / 3, 0.75f,
                             1.0f,   4.0f / 3, 1.5f,  2.0f,     8.0f / 3, 3.0f, 4.0f,     4.0f};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(kx_paramManager::gBeatMults[i], beats[i]) << i;
        // Every name is padded with blanks to five characters. The edit string relies on removing
        // them, and comparisons with typed text must allow for them.
        EXPECT_EQ(std::strlen(kx_paramManager::beatTimeStr[i]), 5u) << i;
    }
    EXPECT_STREQ(kx_paramManager::beatTimeStr[3], "1/8 T");
    EXPECT_STREQ(kx_paramManager::beatTimeStr[15], "1/1  ");
    kx_paramManager manager;
    EXPECT_EQ(manager.getMetricalNames(), nullptr);
}

// Hostile host and natural values never reach an undefined conversion and give
// values inside the parameter's range.
TEST(HostileValues, StayDefinedForEveryType)
{
    // Converting a float to an integer type that cannot hold it is undefined in C++. With a 32-bit
    // int even 3e9 is too large, because the limit is 2147483647, so values have to be limited
    // before any cast.
    const float hostile[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, 3e9f};
    // The loop walks the enumerators as consecutive integers from first to last. A type added
    // after kParamTypeRateNormalized would not be visited unless the end is moved.
    for (int type = kParamTypeLinear; type <= kParamTypeRateNormalized; ++type) {
        for (bool synced : {false, true}) {
            kx_paramManager manager;
            manager.newParameter(0, "P", "P", "", 1.0f, 7.0f, 2.0f, static_cast<kx_paramTypes>(type));
            manager.setHostSynced(0, synced);
            for (float value : hostile) {
                manager.setVSTvalue(0, value);
                // Only NaN is ruled out for the host value: an infinite or huge one may be stored
                // as it is.
                EXPECT_FALSE(std::isnan(manager.getVSTvalue(0))) << type << " " << value;
                EXPECT_FALSE(std::isnan(manager.getNaturalValue(0))) << type << " " << value;
                EXPECT_FALSE(std::isnan(manager.getDSPValue(0))) << type << " " << value;
                TextBuffer text, edit;
                manager.getValueString(0, text.bytes, 8);
                // The two limits differ because the lengths mean different things. A value string
                // of length 8 holds seven characters and the zero, while an edit string of length
                // 8 may hold eight characters and the zero.
                EXPECT_LE(text.written(), 8);
                manager.getTextEditString(0, edit.bytes, 8);
                EXPECT_LE(edit.written(), 9);

                manager.setNaturalValue(0, value);
                // A natural value, however extreme, has to yield a host value within 0..1. This is
                // stricter than the check after setVSTvalue, which accepts what the host sent.
                const float host = manager.getVSTvalue(0);
                EXPECT_TRUE(host >= 0.0f && host <= 1.0f) << type << " " << value << " " << host;
                EXPECT_FALSE(std::isnan(manager.getDSPValue(0))) << type << " " << value;
                manager.getValueStringFromNaturalValue(0, text.bytes, value, 8);
                manager.getValueStringFromVSTvalue(0, text.bytes, value, 8);
                EXPECT_LE(text.written(), 8);
            }
        }
    }
}

TEST_F(ParamManager, NaNHostValueCountsAsZero)
{
    manager.newParameter(0, "Gain", "Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel);
    // NaN is replaced before it is stored, so the host value reads 0 and the natural value follows
    // as the bottom of the range, -80, not as 0 dB.
    manager.setVSTvalue(0, kNaN);
    EXPECT_EQ(manager.getVSTvalue(0), 0.0f);
    EXPECT_EQ(manager.getNaturalValue(0), -80.0f);
    // The natural setter treats NaN as the minimum, which again corresponds to host value 0.
    manager.setNaturalValue(0, kNaN);
    EXPECT_EQ(manager.getVSTvalue(0), 0.0f);
    EXPECT_EQ(manager.getNaturalValue(0), -80.0f);
}

// ---------------------------------------------------------------- texts

TEST_F(ParamManager, NameByLength)
{
    manager.newParameter(0, "Filter Frequency", "FiltFreq", "Hz", 40.0f, 20000.0f, 1000.0f, kParamTypeFrequency);
    const struct {
        int length;
        const char* text;
        int written;
    } cases[] = {{8, "FiltFreq", 9}, {9, "Filter Fr", 10}, {20, "Filter Frequency", 21}, {4, "Filt", 5}, {0, "", 1}};
    for (const auto& c : cases) {
        TextBuffer buffer;
        manager.getName(0, buffer.bytes, c.length);
        EXPECT_EQ(buffer.str(), c.text) << c.length;
        EXPECT_EQ(buffer.written(), c.written) << c.length;
    }
    // A negative length must leave the buffer alone, even without a terminating zero, so the
    // caller cannot count on a valid string in that case.
    TextBuffer untouched;
    manager.getName(0, untouched.bytes, -1);
    EXPECT_EQ(untouched.written(), 0);
}

TEST_F(ParamManager, UnitTexts)
{
    manager.newParameter(0, "Freq", "Freq", "Hz", 40.0f, 20000.0f, 1000.0f, kParamTypeFrequency);
    // Time and rate types supply their own units, so the text given at registration does not
    // appear in any result.
    manager.newParameter(1, "Delay", "Delay", "ignored", 0.0f, 1000.0f, 10.0f, kParamTypeTime);
    manager.newParameter(2, "Rate", "Rate", "ignored", 0.1f, 10.0f, 1.0f, kParamTypeRate);
    manager.newParameter(3, "Delay", "Delay", "", 0.0f, 1000.0f, 0.5f, kParamTypeTimeNormalized);
    manager.newParameter(4, "Rate", "Rate", "", 0.1f, 10.0f, 0.5f, kParamTypeRateNormalized);
    manager.newParameter(5, "Long", "Long", "Percent", 0.0f, 100.0f, 0.0f, kParamTypePercent);
    const struct {
        int index;
        int length;
        bool synced;
        const char* text;
    } cases[] = {
        {0, 8, false, "Hz"}, {1, 4, false, "ms"}, {1, 5, false, "msec"}, {1, 8, true, ""},
        {2, 8, false, "Hz"}, {2, 8, true, ""},    {3, 4, false, "ms"},   {3, 8, true, ""},
        {4, 8, false, "Hz"}, {4, 8, true, ""},    {5, 3, false, "Per"},  {2, 1, false, "H"},
    };
    for (const auto& c : cases) {
        // All cases share one manager and sync persists in it, so each case sets its own state,
        // including false, to avoid inheriting the previous one.
        manager.setHostSynced(c.index, c.synced);
        TextBuffer buffer;
        manager.getUnitsName(c.index, buffer.bytes, c.length);
        EXPECT_EQ(buffer.str(), c.text) << c.index << " " << c.length;
        EXPECT_LE(buffer.written(), c.length + 1) << c.index << " " << c.length;
    }
}

struct ValueTextCase {
    kx_paramTypes type;
    float minimum, maximum;
    bool synced;
    float natural;
    // Here the length includes the terminating zero, unlike for names: length 2 leaves room for
    // the single character "O".
    int length;
    const char* text;
};

class ValueText : public ::testing::TestWithParam<ValueTextCase> {};

TEST_P(ValueText, FormatsAndKeepsLengthMinusOneCharacters)
{
    const ValueTextCase& c = GetParam();
    kx_paramManager manager;
    manager.newParameter(0, "P", "P", "", c.minimum, c.maximum, c.minimum, c.type);
    // Comes before the text call because the same natural value prints in a different way: 10 for
    // a time parameter is milliseconds unsynced and "1/4. " when synced.
    manager.setHostSynced(0, c.synced);
    TextBuffer buffer;
    manager.getValueStringFromNaturalValue(0, buffer.bytes, c.natural, c.length);
    EXPECT_EQ(buffer.str(), c.text) << c.type << " " << c.natural;
    // The full length is written even when the text is shorter: "On" with length 8 still accounts
    // for eight bytes. The destination must therefore hold at least that many.
    EXPECT_EQ(buffer.written(), c.length);
}

// Whole numbers are padded to four characters. Frequency picks its decimals from the value before
// rounding: 9.999 is below 10 and gets two, so it prints "10.00", and 99.99 gets one, so "100.0".
// Digits that do not fit are cut, not rounded, as with 12345678. The stepped 1e20 is limited to
// the largest 32-bit int and needs length 16 to show all ten digits. Normalized time scales first,
// 0.25 * 1000 = 250. Normalized synced rate 0 selects the longest note, "1/1  ".
INSTANTIATE_TEST_SUITE_P(Types, ValueText,
                         ::testing::Values(ValueTextCase{kParamTypeOnOff, 0, 1, false, 1.0f, 8, "On"},
                                           ValueTextCase{kParamTypeOnOff, 0, 1, false, 1.0f, 2, "O"},
                                           ValueTextCase{kParamTypeOnOff, 0, 1, false, 0.5f, 8, "Off"},
                                           ValueTextCase{kParamTypeStepped, 0, 7, false, 3.0f, 8, "   3"},
                                           ValueTextCase{kParamTypeStepped, 0, 7, false, 1e20f, 16, "2147483647"},
                                           // a value that rounds to zero shows no sign
                                           ValueTextCase{kParamTypeLinear, 0, 1, false, -0.3f, 8, "   0"},
                                           ValueTextCase{kParamTypeDecibel, -80, 12, false, -0.4f, 8, "   0"},
                                           ValueTextCase{kParamTypeDecibel, -80, 12, false, -0.6f, 8, "  -1"},
                                           ValueTextCase{kParamTypeLinearAdaptive, -1, 1, false, -0.0004f, 8, "0.000"},
                                           ValueTextCase{kParamTypeLinearAdaptive, -1, 1, false, -0.25f, 8, "-0.250"},
                                           ValueTextCase{kParamTypeDecibel, -80, 12, false, -80.0f, 8, " -80"},
                                           ValueTextCase{kParamTypePercent, 0, 100, false, 55.5f, 8, "  56"},
                                           ValueTextCase{kParamTypeLinearAdaptive, 0, 10, false, 0.5f, 8, "0.500"},
                                           ValueTextCase{kParamTypeFrequency, 1, 1000, false, 9.999f, 8, "10.00"},
                                           ValueTextCase{kParamTypeFrequency, 1, 1000, false, 99.99f, 8, "100.0"},
                                           ValueTextCase{kParamTypeFrequency, 1, 10000, false, 5500.0f, 8, "5500"},
                                           ValueTextCase{kParamTypeFrequency, 1, 100000, false, 20000.0f, 8, "20000"},
                                           ValueTextCase{kParamTypeFrequency, 1, 1e9f, false, 12345678.0f, 8,
                                                         "1234567"},
                                           ValueTextCase{kParamTypeFrequency, 1, 1000, false, kNaN, 8, " nan"},
                                           ValueTextCase{kParamTypeMetrical, 0, 14, false, 3.0f, 8, "1/8 T"},
                                           ValueTextCase{kParamTypeMetrical, 0, 14, false, 3.0f, 4, "1/8"},
                                           ValueTextCase{kParamTypeTime, 0, 1000, false, 250.0f, 8, " 250"},
                                           ValueTextCase{kParamTypeTime, 0, 1000, true, 10.0f, 8, "1/4. "},
                                           ValueTextCase{kParamTypeTime, 0, 1000, true, 99.0f, 8, "1/1  "},
                                           ValueTextCase{kParamTypeRate, 0.1f, 10, false, 2.5f, 8, "2.50"},
                                           ValueTextCase{kParamTypeRate, 0.1f, 10, true, 5.0f, 8, "1/8  "},
                                           ValueTextCase{kParamTypeTimeNormalized, 0, 1000, false, 0.25f, 8, " 250"},
                                           ValueTextCase{kParamTypeTimeNormalized, 0, 1000, true, 0.5f, 8, "1/8. "},
                                           ValueTextCase{kParamTypeRateNormalized, 0, 10, false, 0.25f, 8, "0.250"},
                                           ValueTextCase{kParamTypeRateNormalized, 0, 10, true, 0.0f, 8, "1/1  "}));

TEST_F(ParamManager, ValueStringUsesTheStoredNaturalValue)
{
    manager.newParameter(0, "Mix", "Mix", "", 0.0f, 100.0f, 42.0f, kParamTypeLinear);
    TextBuffer buffer;
    manager.getValueString(0, buffer.bytes, 8);
    EXPECT_EQ(buffer.str(), "  42");
    TextBuffer untouched;
    // Length 0 leaves no room even for the terminating zero, so nothing is written. getName
    // differs here: with length 0 it does write the zero.
    manager.getValueString(0, untouched.bytes, 0);
    EXPECT_EQ(untouched.written(), 0);
}

TEST_F(ParamManager, ValueStringFromHostValueChangesNothingStored)
{
    manager.newParameter(0, "Freq", "Freq", "Hz", 1000.0f, 10000.0f, 5500.0f, kParamTypeFrequency);
    TextBuffer buffer;
    // The usable length is the smaller of the request and 8: asking for 30 writes eight bytes,
    // asking for 4 writes three digits of "10000" and the zero.
    manager.getValueStringFromVSTvalue(0, buffer.bytes, 1.0f, 30);
    EXPECT_EQ(buffer.str(), "10000");
    EXPECT_EQ(buffer.written(), 8);  // always formatted with a length of 8
    // The host value 1 was converted for display alone; a version that went through the setter
    // would leave 10000 here.
    EXPECT_EQ(manager.getNaturalValue(0), 5500.0f);
    TextBuffer shortBuffer;
    manager.getValueStringFromVSTvalue(0, shortBuffer.bytes, 1.0f, 4);
    EXPECT_EQ(shortBuffer.str(), "100");
    EXPECT_EQ(shortBuffer.written(), 4);
}

TEST_F(ParamManager, HostValueStringIsCutToEightCharacters)
{
    manager.newParameter(0, "Lin", "Lin", "", 0.0f, 1.0f, 0.5f, kParamTypeLinear);
    manager.newParameter(1, "Freq", "Freq", "Hz", 1000.0f, 10000.0f, 5500.0f, kParamTypeFrequency);
    manager.newParameter(2, "Lin", "Lin", "", 0.0f, 1.0f, 0.0f, kParamTypeLinear);
    // Stored outside 0..1 on purpose, so that the printed number is longer than the buffer limit:
    // "1234.500000" is cut to "1234.500".
    manager.setVSTvalue(2, 1234.5f);
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "0.500000"}, {1, "0.740363"}, {2, "1234.500"}};
    for (const auto& c : cases) {
        TextBuffer buffer;
        // Takes no length, and writes eight characters plus the zero, so the caller's buffer must
        // have at least nine bytes.
        manager.getVSTvalueString(c.index, buffer.bytes);
        EXPECT_EQ(buffer.str(), c.text);
        EXPECT_EQ(buffer.written(), 9);
    }
}

TEST_F(ParamManager, EditStringDropsBlanks)
{
    manager.newParameter(0, "Freq", "Freq", "Hz", 100.0f, 1000.0f, 550.0f, kParamTypeFrequency);
    manager.newParameter(1, "Gain", "Gain", "dB", -80.0f, 12.0f, 0.0f, kParamTypeDecibel);
    manager.newParameter(2, "Note", "Note", "", 0.0f, 14.0f, 3.0f, kParamTypeMetrical);
    manager.setNaturalValue(2, 3.0f);
    // Blanks are removed after the value has been formatted and cut. For 550 at length 3 the
    // formatted " 550" keeps two characters, " 5", and the result is "5". Interior blanks go as
    // well, so "1/8 T" becomes "1/8T".
    const struct {
        int index;
        int length;
        const char* text;
    } cases[] = {{0, 8, "550"}, {1, 8, "0"}, {2, 8, "1/8T"}, {0, 3, "5"}, {0, 0, ""}};
    for (const auto& c : cases) {
        TextBuffer buffer;
        manager.getTextEditString(c.index, buffer.bytes, c.length);
        EXPECT_EQ(buffer.str(), c.text) << c.index << " " << c.length;
        EXPECT_LE(buffer.written(), c.length + 1);
    }
}

struct ParseCase {
    kx_paramTypes type;
    bool synced;
    const char* text;
    // Initial content of the output argument. It matters when parsing fails, because the limits
    // are applied to it even then.
    float before;
    bool parsed;
    float natural;
};

class ParseText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseText, ReadsAndLimits)
{
    const ParseCase& c = GetParam();
    kx_paramManager manager;
    manager.newParameter(0, "P", "P", "", 100.0f, 1000.0f, 100.0f, c.type);
    manager.setHostSynced(0, c.synced);
    // Read after the sync change, since switching sync derives the natural value again and it may
    // no longer be the default of 100.
    const float stored = manager.getNaturalValue(0);
    float natural = c.before;
    EXPECT_EQ(manager.naturalValueFromString(0, c.text, natural), c.parsed) << c.text;
    EXPECT_EQ(natural, c.natural) << c.text;
    EXPECT_EQ(manager.getNaturalValue(0), stored) << "parsing stores nothing";
}

// The range is 100..1000 throughout. A failed parse returns false but still limits the caller's
// value: 50 rises to 100, 5000 drops to 1000, and 500 stays. Trailing text such as "Hz" or "ms" is
// ignored after a number. The text "nan" counts as parsed and gives the minimum. On/off values
// cannot be typed, so "1" is refused. Synced "1/8T" matches position 3, which the minimum then
// raises to 100.
INSTANTIATE_TEST_SUITE_P(Types, ParseText,
                         ::testing::Values(ParseCase{kParamTypeFrequency, false, "550 Hz", 0.0f, true, 550.0f},
                                           ParseCase{kParamTypeFrequency, false, "  550", 0.0f, true, 550.0f},
                                           ParseCase{kParamTypeFrequency, false, "2000", 0.0f, true, 1000.0f},
                                           ParseCase{kParamTypeLinear, false, "Hz", 50.0f, false, 100.0f},
                                           ParseCase{kParamTypeLinear, false, "Hz", 500.0f, false, 500.0f},
                                           ParseCase{kParamTypeLinear, false, "", 5000.0f, false, 1000.0f},
                                           ParseCase{kParamTypeLinear, false, "123456789012", 0.0f, true, 1000.0f},
                                           ParseCase{kParamTypeLinear, false, "nan", 500.0f, true, 100.0f},
                                           ParseCase{kParamTypeOnOff, false, "1", 500.0f, false, 500.0f},
                                           ParseCase{kParamTypeTime, false, "250ms", 0.0f, true, 250.0f},
                                           // Synced metrical parsing gives a position, then the range limit applies.
                                           ParseCase{kParamTypeTime, true, "1/8T", 500.0f, true, 100.0f},
                                           ParseCase{kParamTypeRate, true, "1/64", 500.0f, false, 500.0f}));

TEST(ParseMetrical, PositionIsLimitedToTheParameterRange)
{
    kx_paramManager manager;
    // The range 0..14 covers the positions of all distinct notes, so "1/4." comes through as
    // position 10. The second parameter stops at 5, and "1/1", position 14, is limited to that.
    manager.newParameter(0, "Note", "Note", "", 0.0f, 14.0f, 0.0f, kParamTypeMetrical);
    float natural = 0.0f;
    EXPECT_TRUE(manager.naturalValueFromString(0, "1/4.", natural));
    EXPECT_EQ(natural, 10.0f);
    manager.newParameter(1, "Note", "Note", "", 0.0f, 5.0f, 0.0f, kParamTypeMetrical);
    EXPECT_TRUE(manager.naturalValueFromString(1, "1/1", natural));
    EXPECT_EQ(natural, 5.0f);
}

TEST(MatchMetrical, TypedForms)
{
    kx_paramManager manager;
    // Matching is case sensitive and ignores blanks, including those in the table's padded names.
    // With two leading blanks the T of "1/16T" is the seventh character and no longer counts, so
    // the result is position 2, the same as for "1/16".
    const struct {
        const char* text;
        bool matched;
        int position;
    } cases[] = {
        {"1/8 T", true, 3},  {"1/8T", true, 3},   {" 1/4.", true, 10}, {"1/32", true, 0},     {"1/16T", true, 1},
        {"1/16", true, 2},   {"1/16.", true, 4},  {"1/1", true, 14},   {"1/2.", true, 13},    {"  1/16T", true, 2},
        {"1/64", false, -1}, {"1/8t", false, -1}, {"", false, -1},     {"1/4 xx", false, -1},
    };
    for (const auto& c : cases) {
        // Set to -1 again for each case, which shows that a failed match leaves the output
        // argument untouched.
        int position = -1;
        EXPECT_EQ(manager.matchMetricalStr(c.text, position), c.matched) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(FloatToTime, SecondsAboveOneThousandMilliseconds)
{
    kx_paramManager manager;
    // Seconds start strictly above 1000 ms: 1000 prints as "1000" and 1500 as "1.500". Smaller
    // values are padded to three characters, so 5 becomes "  5". The length excludes the
    // terminating zero: 12345 at length 3 gives "12.", three characters cut from "12.345".
    const struct {
        float ms;
        int length;
        const char* text;
    } cases[] = {{1500.0f, 8, "1.500"}, {250.0f, 8, "250"},   {1000.0f, 8, "1000"},
                 {5.0f, 8, "  5"},      {12345.0f, 3, "12."}, {1500.0f, 0, ""}};
    for (const auto& c : cases) {
        TextBuffer buffer;
        manager.floatToTimeStr(buffer.bytes, c.ms, c.length);
        EXPECT_EQ(buffer.str(), c.text) << c.ms;
        // The byte count follows the text itself, with no padding up to the requested length, in
        // contrast to the value strings.
        EXPECT_EQ(buffer.written(), static_cast<int>(std::strlen(c.text)) + 1) << c.ms;
    }
}

// ---------------------------------------------------------------- value operations

struct StepCase {
    kx_paramTypes type;
    float minimum, maximum;
    float start;
    // The expected results of one step each way from start, not of two steps in a row.
    float up, down;
};

class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, ByOneNaturalUnit)
{
    const StepCase& c = GetParam();
    kx_paramManager manager;
    manager.newParameter(0, "P", "P", "", c.minimum, c.maximum, c.start, c.type);
    manager.incrementNaturalValue(0);
    EXPECT_FLOAT_EQ(manager.getNaturalValue(0), c.up);
    // Stepping has to keep both stored forms together: the host value must be exactly what a
    // conversion of the new natural value gives.
    EXPECT_EQ(manager.getVSTvalue(0), manager.VSTvalueFromNaturalValue(0, c.up));
    // Back to the starting point, otherwise the step down would begin at the result of the step
    // up.
    manager.setNaturalValue(0, c.start);
    manager.decrementNaturalValue(0);
    EXPECT_FLOAT_EQ(manager.getNaturalValue(0), c.down);
}

// Stepped, metrical and on/off types wrap around: 7 goes up to 0 and 0 goes down to 7. The others
// stop at the ends: linear 0.3 + 1 = 1.3 is limited to 1, and frequency 100.5 - 1 = 99.5 is
// limited to 100.
INSTANTIATE_TEST_SUITE_P(
    Types, Stepping,
    ::testing::Values(StepCase{kParamTypeStepped, 0, 7, 7, 0, 6}, StepCase{kParamTypeStepped, 0, 7, 0, 1, 7},
                      StepCase{kParamTypeMetrical, 0, 14, 14, 0, 13}, StepCase{kParamTypeLinear, 0, 1, 0.3f, 1, 0},
                      StepCase{kParamTypeDecibel, -80, 12, 11.5f, 12, 10.5f},
                      StepCase{kParamTypeFrequency, 100, 1000, 100.5f, 101.5f, 100},
                      StepCase{kParamTypeOnOff, 0, 1, 0, 1, 1}, StepCase{kParamTypeOnOff, 0, 1, 1, 0, 0}));

TEST(Randomize, SwitchesOnlyGetTheEnds)
{
    kx_paramManager manager;
    // A stepped parameter with the range 0..1 must behave as a switch, like the on/off type beside
    // it: its random host value is 0 or 1, never a fraction in between.
    manager.newParameter(0, "Switch", "Switch", "", 0.0f, 1.0f, 0.0f, kParamTypeStepped);
    manager.newParameter(1, "OnOff", "OnOff", "", 0.0f, 1.0f, 0.0f, kParamTypeOnOff);
    manager.newParameter(2, "Type", "Type", "", 0.0f, 7.0f, 0.0f, kParamTypeStepped);
    // A fixed seed makes the draws repeatable with a given C library.
    std::srand(12345);
    std::set<float> switchHosts;
    std::set<float> typeNaturals;
    // With rounding to the nearest of eight steps, the two end steps each get about 1/14 of the
    // draws, half the share of the others. In 400 rounds the chance of missing one is negligible.
    for (int i = 0; i < 400; ++i) {
        for (int index : {0, 1}) {
            manager.randomize(index);
            switchHosts.insert(manager.getVSTvalue(index));
        }
        manager.randomize(2);
        const float host = manager.getVSTvalue(2);
        ASSERT_TRUE(host >= 0.0f && host <= 1.0f) << host;
        typeNaturals.insert(manager.getNaturalValue(2));
    }
    // Sets collapse duplicates, so this compares the distinct values that occurred: both ends must
    // have appeared, and nothing else.
    EXPECT_EQ(switchHosts, (std::set<float>{0.0f, 1.0f}));
    EXPECT_EQ(typeNaturals, (std::set<float>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(Randomize, RespectsTheFlagAndUsesTheSharedGenerator)
{
    kx_paramManager manager;
    manager.newParameter(0, "Knob", "Knob", "", 0.0f, 1.0f, 0.25f, kParamTypeLinear);
    manager.setRandomizeable(0, false);
    EXPECT_FALSE(manager.canRandomize(0));
    manager.randomize(0);
    EXPECT_EQ(manager.getVSTvalue(0), 0.25f);

    manager.setRandomizeable(0, true);
    // The first number after the seed is recorded and the generator is then seeded again, so
    // randomize draws the same one. This requires that it uses std::rand and that its first draw
    // decides the value.
    std::srand(7);
    const int draw = std::rand();
    std::srand(7);
    manager.randomize(0);
    // An exact comparison, so the scale factor and the float conversion in randomize have to match
    // this expression.
    EXPECT_EQ(manager.getVSTvalue(0), static_cast<float>(draw) * 4.656613e-10f);
}

// ---------------------------------------------------------------- overrides

// Overrides of single conversions change every path that uses them.
class DoublingManager : public kx_paramManager {
public:
    float naturalValueFromVSTvalue(kx_paramIndex index, float value) const override
    {
        // The qualified name calls the base conversion directly; an unqualified call would come
        // back to this override and never end.
        return 2.0f * kx_paramManager::naturalValueFromVSTvalue(index, value);
    }
    // Does not consult the base class, so neither limits nor type affect the result.
    float dspValueFromNaturalValue(kx_paramIndex, float natural) const override { return -natural; }
    void getValueString(kx_paramIndex, char* text, int length) const override
    {
        // The size given to snprintf counts the terminating zero, hence one more than the length.
        // The blanks in the text are there for the edit string to remove.
        std::snprintf(text, static_cast<std::size_t>(length) + 1, "%s", "a b c");
    }
};

TEST(Overrides, ReachEveryPathThatUsesThem)
{
    DoublingManager manager;
    manager.newParameter(0, "P", "P", "", 0.0f, 10.0f, 0.0f, kParamTypeLinear);
    // The base conversion gives 0.5 * 10 = 5, and the override doubles it to 10, which the setter
    // must store. Reading the DSP value then negates that stored 10.
    manager.setVSTvalue(0, 0.5f);
    EXPECT_EQ(manager.getNaturalValue(0), 10.0f);
    EXPECT_EQ(manager.getDSPValue(0), -10.0f);
    TextBuffer buffer;
    // "abc" proves that the edit string is built from the overridden getValueString: the base
    // version would have printed the number.
    manager.getTextEditString(0, buffer.bytes, 8);
    EXPECT_EQ(buffer.str(), "abc");
}

}  // namespace
