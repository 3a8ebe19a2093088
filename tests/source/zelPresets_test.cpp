/*
 * Holds the factory bank in kPresetData to a fixed description: names, a few complete rows,
 * allowed values and the character each program should have. Most tests walk the bank by program
 * number and read its value rows through the column indices below; engineOf turns a stored
 * selector into an engine number, and programNamed finds a row by its exact name. The last three
 * tests leave the bank's contents alone and exercise the TressmorProgram record and the copy made
 * by fillFactoryPrograms. Nothing is carried from one test to the next, so they can run in any
 * order.
 */
#include "zelPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Parameter indices the rules below talk about.
enum : int {
    // These are positions in a program's values array, so they must follow the bank's column
    // order. A shifted column would make the tests below read a different parameter without any
    // compile error.
    kHiXover = 0,
    kHiGain = 2,
    kMidGain = 3,
    kLoGain = 4,
    kHiActive = 5,
    kMidActive = 6,
    kLoActive = 7,
    kMode = 8,
    kHiType = 12,
    kMidType = 16,
    kLoType = 20,
    kFilterFreq = 21,
    kFilterRes = 22,
};

// Ordered low, mid, high, so kTypeColumns[0] is the low band's selector, which the all-bands-equal
// check uses as its reference.
constexpr int kTypeColumns[3] = {kLoType, kMidType, kHiType};

// The engine selectors as stored: k/7 written to six decimals.
constexpr float kEngineValues[8] = {0.0f, 0.142857f, 0.285714f, 0.428571f, 0.571429f, 0.714286f, 0.857143f, 1.0f};
// The order matters: each enumerator equals the k of its entry in kEngineValues, so Warp is 5 and
// is stored as 0.714286.
enum Engine { Thru, Fuzz, Saturate, Distort, Clip, Warp, Degrade, RingMod };

// Indexed by program number. Trailing spaces belong to the names and must survive any
// reformatting. An extra entry does not compile, but a missing one leaves a null pointer at the
// end of the array.
const char* const kExpectedNames[kNumPrograms] = {"Multi Init",
                                                  "A Little Ring",
                                                  "Boxy Bits",
                                                  "Broken Drums",
                                                  "Vastrel Foundry ",
                                                  "Fuzzy Bits Too",
                                                  "Fuzzy Bits",
                                                  "Holy Moly",
                                                  "Knocker ",
                                                  "Lacking Mids",
                                                  "Lambast",
                                                  "Lose The Bass",
                                                  "Love Those Mids",
                                                  "Nice And Thick",
                                                  "Rain In The Jungle",
                                                  "Ringing Problems",
                                                  "Smooth Distorter ",
                                                  "Smooth Gater ",
                                                  "Snappy Distorter",
                                                  "Soft clipper",
                                                  "Superfuzz Bigmuff",
                                                  "Triple Fuzz",
                                                  "Warp Factor",
                                                  "Wish You Were Bass",
                                                  "Series Init",
                                                  "Series - Acid Base ",
                                                  "Series - All Squared Up",
                                                  "Series - Zentrox",
                                                  "Series - Electric Company",
                                                  "Series - Error Prone",
                                                  "Series - Fries With That",
                                                  "Series - Fuzzy Notch",
                                                  "Series - Grindhaus",
                                                  "Series - Mr. Crunchy ",
                                                  "Series - Ring My Bell",
                                                  "Series - Ringbass",
                                                  "Series - Supersat",
                                                  "Series - Superwarp",
                                                  "Series - Triple Ring",
                                                  "Series - White Noise",
                                                  "Synth 1",
                                                  "Synth 2",
                                                  "Synth 3",
                                                  "Synth 4",
                                                  "Synth 5",
                                                  "Synth 6",
                                                  "Guitar 1",
                                                  "Guitar 2",
                                                  "Guitar 3",
                                                  "Guitar 4",
                                                  "Guitar 5",
                                                  "Bass 1",
                                                  "Bass 2",
                                                  "Bass 3",
                                                  "Bass 4",
                                                  "Vocals 1",
                                                  "Vocals 2",
                                                  "Vocals 3",
                                                  "Vocals 4",
                                                  "Tiny 1",
                                                  "Tiny 2",
                                                  "Tiny 3",
                                                  "Tiny 4",
                                                  "Tiny 5"};

// One complete bank row, with the values in parameter order, so the position in the braces is the
// parameter index.
struct PinnedRow {
    int program;
    float values[kZelParameterCount];
};

// Programs 0 and 24 are the two Init rows, 20 is Superfuzz Bigmuff and 36 is Series - Supersat. In
// row 20 the columns 12, 16 and 20 all hold 0.142857, so every band selects engine 1, Fuzz.
const PinnedRow kPinnedRows[] = {
    {0, {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.5, 0.525, 0}},
    {20, {0.52, 0.275, 0.36, 1,        0.335, 1, 1,     1,        0,    1,     1, 1,     0.142857,
          1,    1,     0,    0.142857, 1,     1, 0.965, 0.142857, 0.77, 0.855, 1, 0.515, 1}},
    {24, {0.5, 0.5, 0.715, 0.735, 0.725, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0.5, 0.525, 0}},
    {36, {0.5, 0.5, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0.285714, 1, 0, 0, 0.285714, 1, 0, 0, 0.285714, 1, 0, 1, 0.45, 1}},
};

// Matches the whole name, case and trailing spaces included: "Knocker" would not find "Knocker ".
// The first match wins, and an unknown name gives -1, which is not a usable index.
int programNamed(const char* name)
{
    for (int i = 0; i < kNumPrograms; ++i)
        if (std::strcmp(kPresetData[i].name, name) == 0)
            return i;
    return -1;
}

// The engine a stored selector value turns into, by the parameter set's rounding.
int engineOf(float hostValue)
{
    // Adding one half before floor rounds to the nearest engine. The six-digit values need this:
    // 0.428571 * 7 is about 2.999997, which a plain cast would cut to 2, while floor(3.499997)
    // gives the intended 3.
    return static_cast<int>(std::floor(hostValue * 7.0f + 0.5f));
}

// One matching band is enough, and the band's active switch is not consulted, so an engine
// selected in a switched-off band counts too.
bool usesEngine(const TressmorProgram& program, int engine)
{
    for (int column : kTypeColumns)
        if (engineOf(program.values[column]) == engine)
            return true;
    return false;
}

// An exact comparison on purpose: 0.999999 is refused, and so is NaN, which equals nothing.
bool isZeroOrOne(float v)
{
    return v == 0.0f || v == 1.0f;
}

}  // namespace

TEST(FactoryBank, NamesAreExactlyTheFactoryNames)
{
    // Counted separately because the name comparison alone would still pass if an editor stripped
    // the trailing spaces from both tables at once.
    int endingInSpace = 0;
    for (int i = 0; i < kNumPrograms; ++i) {
        SCOPED_TRACE(i);
        // Wrapping one side in std::string makes this compare characters; two char pointers would
        // be compared by address.
        EXPECT_EQ(std::string(kPresetData[i].name), kExpectedNames[i]);
        const std::size_t length = std::strlen(kPresetData[i].name);
        // The limit is exactly the longest name, "Series - Electric Company", with 9 + 16 = 25
        // characters.
        EXPECT_LE(length, 25u);
        // The length test must come first: for an empty name, length - 1 would wrap around to a
        // huge index.
        if (length > 0 && kPresetData[i].name[length - 1] == ' ')
            ++endingInSpace;
    }
    // The six are programs 4, 8, 16, 17, 25 and 33.
    EXPECT_EQ(endingInSpace, 6);
}

TEST(FactoryBank, PinnedRowsHoldTheirExactValues)
{
    for (const PinnedRow& row : kPinnedRows) {
        SCOPED_TRACE(kPresetData[row.program].name);
        // EXPECT_EQ on floats allows no tolerance, so a value that is off by a single float step
        // fails.
        for (int p = 0; p < kZelParameterCount; ++p)
            EXPECT_EQ(kPresetData[row.program].values[p], row.values[p]) << "parameter " << p;
    }
}

TEST(FactoryBank, SeriesInitDiffersFromMultiInitOnlyInMode)
{
    const TressmorProgram& multi = kPresetData[0];
    const TressmorProgram& series = kPresetData[24];
    for (int p = 0; p < kZelParameterCount; ++p) {
        // Mode is the one column allowed to differ; it is checked on its own after the loop, so a
        // series row that merely copied the multi row would still fail.
        if (p == kMode)
            continue;
        EXPECT_EQ(series.values[p], multi.values[p]) << "parameter " << p;
    }
    EXPECT_EQ(multi.values[kMode], 0.0f);
    EXPECT_EQ(series.values[kMode], 1.0f);
}

TEST(FactoryBank, EveryValueIsAHostValue)
{
    for (int i = 0; i < kNumPrograms; ++i)
        for (int p = 0; p < kZelParameterCount; ++p) {
            const float v = kPresetData[i].values[p];
            // Written as two accepting comparisons so that NaN fails as well, since it is neither
            // at least 0 nor at most 1.
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << kPresetData[i].name << " parameter " << p << " = " << v;
        }
}

TEST(FactoryBank, ModeAndBandSwitchesAreZeroOrOne)
{
    for (const TressmorProgram& program : kPresetData)
        for (int p : {kHiActive, kMidActive, kLoActive, kMode})
            EXPECT_TRUE(isZeroOrOne(program.values[p])) << program.name << " parameter " << p;
}

TEST(FactoryBank, EngineTypesAreStoredAsSixDigitSevenths)
{
    for (const TressmorProgram& program : kPresetData)
        for (int column : kTypeColumns) {
            const float v = program.values[column];
            const int k = engineOf(v);
            // ASSERT leaves the test here on a bad selector, because k indexes the eight entries
            // of kEngineValues on the next line.
            ASSERT_TRUE(k >= 0 && k <= 7) << program.name << " parameter " << column;
            // Rounding to the right engine is not enough; the stored digits must match. 5.0f /
            // 7.0f also rounds to engine 5 but differs from 0.714286f, so it would fail here.
            EXPECT_EQ(v, kEngineValues[k]) << program.name << " parameter " << column;
        }
}

TEST(FactoryBank, SeriesProgramsRunInSeriesModeExceptErrorProne)
{
    for (int i = 0; i < kNumPrograms; ++i) {
        // Only the first six characters are compared, so every name beginning with "Series" is
        // covered, Series Init included. Program 29 is left out here and has its own checks below.
        if (std::strncmp(kPresetData[i].name, "Series", 6) == 0 && i != 29) {
            EXPECT_EQ(kPresetData[i].values[kMode], 1.0f) << kPresetData[i].name;
        }
    }
    // Ties the bare number 29 to its name, so that reordering the bank shows up here instead of
    // silently exempting another program.
    EXPECT_EQ(std::string(kPresetData[29].name), "Series - Error Prone");
    EXPECT_EQ(kPresetData[29].values[kMode], 0.0f);
}

TEST(FactoryBank, ProgramsUseTheEnginesTheirNamesPromise)
{
    // Each row demands one engine in at least one band. A name listed twice must have both: Fuzzy
    // Bits needs Fuzz in one band and Degrade in another.
    const struct {
        const char* name;
        int engine;
    } cases[] = {
        {"Warp Factor", Warp},
        {"Series - Superwarp", Warp},
        {"Ringing Problems", RingMod},
        {"Series - Ring My Bell", RingMod},
        {"Series - Triple Ring", RingMod},
        {"A Little Ring", RingMod},
        {"Boxy Bits", Degrade},
        {"Series - Error Prone", Degrade},
        {"Fuzzy Bits", Fuzz},
        {"Fuzzy Bits", Degrade},
        {"Fuzzy Bits Too", Fuzz},
        {"Fuzzy Bits Too", Degrade},
        {"Triple Fuzz", Fuzz},
        {"Soft clipper", Saturate},
    };
    for (const auto& c : cases) {
        const int i = programNamed(c.name);
        // Leaves the test before -1 can be used as an index. Both names in the loop further down
        // also appear in the table, so they are known to exist by then.
        ASSERT_GE(i, 0) << c.name;
        EXPECT_TRUE(usesEngine(kPresetData[i], c.engine)) << c.name << " lacks engine " << c.engine;
    }
    for (const char* name : {"Triple Fuzz", "Series - Triple Ring"}) {
        const TressmorProgram& program = kPresetData[programNamed(name)];
        // The table has already shown that one band uses the engine; requiring all three to equal
        // the low band therefore means Fuzz three times, or RingMod three times.
        for (int column : kTypeColumns)
            EXPECT_EQ(engineOf(program.values[column]), engineOf(program.values[kTypeColumns[0]])) << name;
    }
}

TEST(FactoryBank, BandProgramsShapeTheirBands)
{
    // Losing the bass means the low band is switched off while the other two stay on; the gains
    // are not looked at.
    const TressmorProgram& loseBass = kPresetData[programNamed("Lose The Bass")];
    EXPECT_EQ(loseBass.values[kLoActive], 0.0f);
    EXPECT_EQ(loseBass.values[kMidActive], 1.0f);
    EXPECT_EQ(loseBass.values[kHiActive], 1.0f);

    const TressmorProgram& lackingMids = kPresetData[programNamed("Lacking Mids")];
    EXPECT_EQ(lackingMids.values[kMidActive], 0.0f);
    EXPECT_EQ(lackingMids.values[kLoActive], 1.0f);

    const TressmorProgram& loveMids = kPresetData[programNamed("Love Those Mids")];
    // Compares the stored 0 to 1 gains, and strictly, so a mid band level with either neighbour
    // fails. The band must also be active, or its gain would say nothing.
    EXPECT_GT(loveMids.values[kMidGain], loveMids.values[kLoGain]);
    EXPECT_GT(loveMids.values[kMidGain], loveMids.values[kHiGain]);
    EXPECT_EQ(loveMids.values[kMidActive], 1.0f);

    const TressmorProgram& wishBass = kPresetData[programNamed("Wish You Were Bass")];
    EXPECT_GT(wishBass.values[kLoGain], wishBass.values[kMidGain]);
    EXPECT_GT(wishBass.values[kLoGain], wishBass.values[kHiGain]);
}

// With the cutoff at the top of its range the resonant filter whistles on
// its own from a resonance of about 0.5; no factory program may sit there.
TEST(FactoryBank, NoProgramMakesTheFilterWhistle)
{
    for (const TressmorProgram& program : kPresetData) {
        // From a cutoff of 0.96 upward the limit drops to 0.3, well below the point where
        // whistling starts. Superfuzz Bigmuff has cutoff 0.77 and resonance 0.855, so the looser
        // 0.9 applies and it passes.
        const float limit = program.values[kFilterFreq] >= 0.96f ? 0.3f : 0.9f;
        EXPECT_LE(program.values[kFilterRes], limit) << program.name;
    }
}

TEST(FactoryBank, NoTwoProgramsAreTheSame)
{
    // Starting b at a + 1 visits each pair once and never compares a program with itself. Only the
    // value rows are compared, so two different names do not excuse equal settings.
    for (int a = 0; a < kNumPrograms; ++a)
        for (int b = a + 1; b < kNumPrograms; ++b)
            EXPECT_NE(std::memcmp(kPresetData[a].values, kPresetData[b].values, sizeof(kPresetData[a].values)), 0)
                << kPresetData[a].name << " and " << kPresetData[b].name;
}

TEST(TressmorProgramRecord, StartsAsInitWithTheRestOfTheNameZeroed)
{
    const TressmorProgram program;
    EXPECT_STREQ(program.name, "init");
    // Index 4 is the terminator right after "init"; from there to the end of the array every byte
    // must be zero.
    for (std::size_t i = 4; i < kProgramNameSize; ++i)
        EXPECT_EQ(program.name[i], '\0') << i;
}

TEST(TressmorProgramRecord, SetNameCutsLongNamesAndKeepsTheTerminator)
{
    TressmorProgram program;
    // Must stay longer than kProgramNameSize - 1, or nothing would be cut.
    const std::string longName(100, 'x');
    program.setName(longName.c_str());
    EXPECT_EQ(std::string(program.name), std::string(kProgramNameSize - 1, 'x'));

    program.setName("Knocker ");
    EXPECT_STREQ(program.name, "Knocker ");
    // The long name filled the array with x, so any tail that setName failed to clear shows up
    // from index 8 on, just after the eight characters of "Knocker ".
    for (std::size_t i = 8; i < kProgramNameSize; ++i)
        EXPECT_EQ(program.name[i], '\0') << "stale character at " << i;

    // A null name is accepted and leaves an empty string, not the previous name.
    program.setName(nullptr);
    EXPECT_STREQ(program.name, "");
}

TEST(TressmorProgramRecord, FillCopiesTheWholeFactoryBank)
{
    TressmorProgram programs[kNumPrograms];
    // Slot 5 is dirtied in both name and values first, so the test shows that filling overwrites
    // edited programs and not just fresh ones.
    programs[5].setName("edited");
    programs[5].values[3] = 0.123f;
    fillFactoryPrograms(programs);
    for (int i = 0; i < kNumPrograms; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(programs[i].name, kPresetData[i].name);
        EXPECT_EQ(std::memcmp(programs[i].values, kPresetData[i].values, sizeof(programs[i].values)), 0);
    }
}
