/*
 * Checks that a MIDI map survives the trip between memory and its text file, and what the reader
 * makes of untidy text. The fixture points the settings folder at a temporary place, so saves and
 * loads run on real files there. In memory a binding is written controller first, while a line of
 * the file holds the parameter first: {1, 25} is "25 1". Parsing is tested twice from one table,
 * directly on the text and through a file, and both must give the same map.
 */
#include "MIDIMapFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "midi_binding_print.h"
#include "midi_temp_config_home.h"

namespace {

constexpr const char* kName = "Tressmor MIDI Assignments.txt";
constexpr kx_userFile kFile = {"Brackwater", kName};

std::vector<kx_midiBinding> bindingsOf(const kx_midiMap& map)
{
    return std::vector<kx_midiBinding>(map.begin(), map.end());
}

kx_midiMap mapOf(std::initializer_list<kx_midiBinding> bindings)
{
    // Insertion order counts only among bindings of one controller, because the map sorts by
    // controller itself.
    kx_midiMap map;
    for (const kx_midiBinding& b : bindings)
        map.insert(b.controller, b.parameter);
    return map;
}

class MIDIMapFileTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return temp.mapFile(kName); }
    // Creates the folder first, since a test may write a map file before any save has made the
    // folder.
    void writeMapFile(const std::string& text)
    {
        std::filesystem::create_directories(temp.brackwater());
        writeWholeFile(file(), text);
    }
    // Starts from an empty map because loading adds to what is there. EXPECT is used, as gtest's
    // ASSERT macros need a function returning void.
    kx_midiMap load()
    {
        kx_midiMap map;
        EXPECT_EQ(LoadMIDIMap(kFile, map), 0);
        return map;
    }
    TempConfigHome temp;
};

// ------------------------------------------------------------ locating the file

TEST_F(MIDIMapFileTest, LoadingWithoutFolderCreatesNothing)
{
    // The map starts with a binding so that a failed load that cleared it would show.
    kx_midiMap map = mapOf({{5, 3}});
    EXPECT_EQ(LoadMIDIMap(kFile, map), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(temp.brackwater()));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(bindingsOf(map), (std::vector<kx_midiBinding>{{5, 3}}));
}

// An unusable settings folder is answered with an error and changes nothing.
TEST_F(MIDIMapFileTest, UnusableFolderGivesErrorsAndKeepsTheMap)
{
    // A regular file where a folder is expected makes path lookups below it end in ENOTDIR.
    writeWholeFile(temp.brackwater(), "a file where the folder belongs");
    const kx_midiMap bindings = mapOf({{1, 25}});
    kx_midiMap map = bindings;
    EXPECT_EQ(SaveMIDIMap(kFile, bindings), ENOTDIR);
    EXPECT_EQ(LoadMIDIMap(kFile, map), ENOTDIR);
    EXPECT_EQ(map, bindings);

    // Here even the parent of the settings folder does not exist, and the save is expected to
    // report that instead of creating the whole chain.
    temp.configHome.set((temp.path() / "no" / "such" / "folder").string());
    EXPECT_EQ(SaveMIDIMap(kFile, bindings), ENOENT);
    EXPECT_EQ(LoadMIDIMap(kFile, map), ENOENT);

    temp.configHome.unset();
    temp.home.unset();
    EXPECT_EQ(SaveMIDIMap(kFile, bindings), ENOENT);
    EXPECT_EQ(LoadMIDIMap(kFile, map), ENOENT);
    EXPECT_EQ(map, bindings);
}

TEST_F(MIDIMapFileTest, HomeConfigFolderIsUsedWithoutXdgConfigHome)
{
    // The .config folder is made beforehand; the save has to add the application's own folder
    // below it.
    std::filesystem::create_directories(temp.path() / ".config");
    temp.configHome.unset();
    temp.home.set(temp.path().string());
    ASSERT_EQ(SaveMIDIMap(kFile, mapOf({{7, 2}})), 0);
    EXPECT_EQ(readWholeFile(temp.path() / ".config" / "Brackwater" / kName), "2 7\n");
}

// ------------------------------------------------------------ saving

TEST_F(MIDIMapFileTest, SaveWritesOneLinePerBindingInMapOrder)
{
    kx_midiMap map;
    map.insert(74, 21);
    map.insert(1, 25);
    map.insert(74, 3);
    map.insert(-56, 0);  // a wrapped number from an edited file stays signed
    ASSERT_EQ(SaveMIDIMap(kFile, map), 0);
    // Sorted by signed controller: -56, 1, then 74 twice. The two lines for 74 stay in the order
    // of insertion, 21 before 3.
    EXPECT_EQ(readWholeFile(file()), "0 -56\n25 1\n21 74\n3 74\n");
}

TEST_F(MIDIMapFileTest, EmptyMapGivesAnEmptyFile)
{
    ASSERT_EQ(SaveMIDIMap(kFile, kx_midiMap()), 0);
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(readWholeFile(file()), "");
}

TEST_F(MIDIMapFileTest, ResavingShorterContentLeavesNothingOfTheOld)
{
    kx_midiMap map = mapOf({{1, 25}, {74, 21}, {7, 0}});
    ASSERT_EQ(SaveMIDIMap(kFile, map), 0);
    // The arguments are parameters, so this drops {1, 25} and the next call {7, 0}. The file
    // shrinks from 15 bytes to the 6 of "21 74\n", and writing over it without truncation would
    // leave 9 old bytes behind.
    map.removeParameter(25);
    map.removeParameter(0);
    ASSERT_EQ(SaveMIDIMap(kFile, map), 0);
    EXPECT_EQ(readWholeFile(file()), "21 74\n");
    EXPECT_EQ(bindingsOf(load()), (std::vector<kx_midiBinding>{{74, 21}}));
    // The map file must be the sole entry, so a save may not leave a helper file next to it.
    EXPECT_EQ(folderEntries(temp.brackwater()), std::vector<std::string>{kName});
}

TEST_F(MIDIMapFileTest, SavedMapLoadsBackEqual)
{
    // Covers a doubled pair and both ends of the ranges: controllers -128 and 127, parameters
    // INT_MIN and INT_MAX.
    const kx_midiMap map = mapOf({{74, 21}, {1, 25}, {74, 21}, {-128, INT_MAX}, {127, INT_MIN}, {0, 30}});
    ASSERT_EQ(SaveMIDIMap(kFile, map), 0);
    EXPECT_EQ(load(), map);
}

// Two instances saving at the same moment: every load sees one whole map.
TEST_F(MIDIMapFileTest, ConcurrentSavesNeverMixTwoMaps)
{
    // The two maps differ in size of controller range and in parameters, so a file made of parts
    // of both should equal neither.
    kx_midiMap first, second;
    for (int i = 0; i < 300; ++i) {
        first.insert(static_cast<int8_t>(i % 128), i % 26);
        second.insert(static_cast<int8_t>(i % 100), 25 - i % 26);
    }
    // One save comes before the loader starts; otherwise its first load could find no file and
    // count as a failure.
    ASSERT_EQ(SaveMIDIMap(kFile, first), 0);
    std::atomic<bool> saving{true};
    std::atomic<int> mixed{0}, failures{0};
    std::thread loader([&] {
        while (saving.load()) {
            // A new map each turn, because loading into the previous one would pile up bindings
            // and match neither map.
            kx_midiMap seen;
            if (LoadMIDIMap(kFile, seen) != 0)
                ++failures;
            else if (!(seen == first) && !(seen == second))
                ++mixed;
        }
    });
    auto saveRepeatedly = [&](const kx_midiMap& map) {
        for (int i = 0; i < 50; ++i)
            if (SaveMIDIMap(kFile, map) != 0)
                ++failures;
    };
    std::thread a(saveRepeatedly, std::cref(first)), b(saveRepeatedly, std::cref(second));
    a.join();
    b.join();
    // Cleared only after both savers have finished, so that the loader keeps reading during all of
    // their saves.
    saving = false;
    loader.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

// ------------------------------------------------------------ loading

TEST_F(MIDIMapFileTest, LoadAddsToTheGivenMapInControllerOrder)
{
    writeMapFile("25 1\n21 74\n4 1\n");
    kx_midiMap map = mapOf({{1, 9}});
    ASSERT_EQ(LoadMIDIMap(kFile, map), 0);
    // Controller 1 keeps its earlier parameter 9 in front, followed by 25 and 4 in file order. 4
    // comes last although it is the smallest, as parameters are not sorted.
    EXPECT_EQ(bindingsOf(map), (std::vector<kx_midiBinding>{{1, 9}, {1, 25}, {1, 4}, {74, 21}}));
}

// The read limit cuts the text at byte 4095: "7 1234" becomes "7 123", and what
// follows the cut is never seen.
TEST_F(MIDIMapFileTest, OnlyTheFirst4095BytesAreRead)
{
    // The second text starts at byte 4090, which leaves 4095 - 4090 = 5 bytes of it, "7 123". The
    // spaces between are only separators.
    std::string text(4090, ' ');
    text.replace(0, 4, "1 2\n");
    text += "7 1234 5 6\n";
    ASSERT_EQ(text.substr(4090, 5), "7 123");
    writeMapFile(text);
    EXPECT_EQ(bindingsOf(load()), (std::vector<kx_midiBinding>{{2, 1}, {123, 7}}));
}

TEST_F(MIDIMapFileTest, LargestFileFitsTheMap)
{
    // The shortest pair is two digits and two separators, 4 bytes. 1024 such pairs without the
    // last separator take 1024 * 4 - 1 = 4095 bytes, so no readable file holds more pairs and the
    // map must have room for these.
    std::string text;
    for (int i = 0; i < 1024; ++i)
        text += std::to_string(i % 10) + (i == 1023 ? " 5" : " 5 ");
    ASSERT_EQ(text.size(), kMIDIMapReadLimit);
    writeMapFile(text);
    EXPECT_EQ(load().size(), 1024);
}

// ------------------------------------------------------------ parsing

struct ParseCase {
    // Becomes part of the gtest name, so it may hold only letters and digits.
    const char* name;
    std::string text;
    std::vector<kx_midiBinding> expected;  // in map order
};

// Texts give the parameter first, expected bindings the controller first. Controllers are cut to a
// signed byte: 300 - 256 = 44, 200 - 256 = -56, -129 + 256 = 127. The skip for controller -1 looks
// at the number before the cut, so 255 becomes -1 and is still kept. In "\t5 6 7\t8" the tab
// belongs to its token: "\t5" reads as 0, and "7\t8" as an unpaired 7 that is dropped.
const ParseCase kParseCases[] = {
    {"Lines", "25 1\n21 74\n", {{1, 25}, {74, 21}}},
    {"CarriageReturnLineFeed", "25 1\r\n21 74\r\n", {{1, 25}, {74, 21}}},
    {"SeveralNumbersPerLine", "25 1 21\r\r 74", {{1, 25}, {74, 21}}},
    {"RunsOfSeparators", "\n\n  25  \r\n 1\n\n", {{1, 25}}},
    {"ControllerMinusOneSkipsThePair", "3 -1\n4 9\n", {{9, 4}}},
    {"ParameterMinusOneIsKept", "-1 3\n", {{3, -1}}},
    {"FinalUnpairedNumberDropped", "4 9 12", {{9, 4}}},
    {"SameControllerKeepsFileOrder", "7 5 2 5 0 3 9 5", {{3, 0}, {5, 7}, {5, 2}, {5, 9}}},
    {"DuplicatesKept", "1 5\n1 5\n", {{5, 1}, {5, 1}}},
    {"ControllerWrapsToSignedByte", "1 300 2 200 3 -129 4 255", {{-56, 2}, {-1, 4}, {44, 1}, {127, 3}}},
    {"TokenWithoutDigitsIsZero", "abc 7 5 x", {{0, 5}, {7, 0}}},
    {"DigitsStopAtTheFirstOtherCharacter", "12abc 3x4", {{3, 12}}},
    {"SignsAndLeadingZeros", "+4 -0 007 +08 - 9", {{0, 4}, {8, 7}, {9, 0}}},
    {"TabIsNotASeparator", "\t5 6 7\t8", {{6, 0}}},
    {"HugeNumbersStopAtTheIntLimits", "99999999999999999999 5 -99999999999999999999 6", {{5, INT_MAX}, {6, INT_MIN}}},
    {"HugeControllerWrapsFromTheIntLimit", "1 99999999999 2 -99999999999", {{-1, 1}, {0, 2}}},
    {"IntLimitsExactly", "2147483647 1 -2147483648 2", {{1, INT_MAX}, {2, INT_MIN}}},
    {"EmbeddedZeroByteIsAnOrdinaryCharacter", std::string("4\0 9 5 6", 8), {{6, 5}, {9, 4}}},
    {"Empty", "", {}},
    {"OnlySeparators", " \r\n ", {}},
};

class ParseMIDIMapTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseMIDIMapTest, ReadsPairsLeniently)
{
    const ParseCase& c = GetParam();
    kx_midiMap map;
    // The length is passed along with the pointer, so a zero byte inside the text does not end it.
    ParseMIDIMap(c.text.data(), c.text.size(), map);
    EXPECT_EQ(bindingsOf(map), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseMIDIMapTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file goes through the same reading as the text.
TEST_F(MIDIMapFileTest, FileLoadsLikeItsText)
{
    // All cases reuse one file, so each write must fully replace the text before it. The case name
    // in the message tells which one failed.
    for (const ParseCase& c : kParseCases) {
        writeMapFile(c.text);
        EXPECT_EQ(bindingsOf(load()), c.expected) << c.name;
    }
}

}  // namespace
