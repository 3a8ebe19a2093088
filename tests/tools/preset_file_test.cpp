// Program and bank files as bytes: the layout hosts read, round trips, and
// every form of file that must be refused, each with a reason that names it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "preset_file.h"

namespace {

// Builds a program or a 64-program bank from fixed formulas, encodes it to bytes in memory, and
// checks either the raw bytes or what the decoder makes of them. The layout tests read fields at
// literal offsets, so an encoder and decoder sharing the same mistake would still fail there. The
// round-trip tests compare decoded data with its source. The refusal tests encode a good file,
// damage it in one way and expect decoding to fail. They all share kIdentity, which supplies the
// ids and counts a file must match.
constexpr int kParams = 26;
constexpr int kPrograms = 64;
// The id is written most significant byte first, so 0x517A546D appears in a file as the bytes 51
// 7A 54 6D, which read as the text QzTm at offset 16. The 1000 lands in the word at offset 20 of a
// program file.
const PresetIdentity kIdentity{0x517A546D /* 'QzTm' */, 1000, kParams, kPrograms};

// The remainder runs from 0 to 100, so values stay within 0 to 1 and the decoder's range check
// accepts them. Seed 1 starts at 13 % 101, or 0.13, then 0.20. The seed shifts the values and the
// name, so programs swapped within a bank would be noticed.
PresetProgram sampleProgram(int seed)
{
    PresetProgram program;
    program.name = "Program " + std::to_string(seed);
    for (int i = 0; i < kParams; ++i)
        program.values.push_back(static_cast<float>((i * 7 + seed * 13) % 101) / 100.0f);
    return program;
}

PresetBank sampleBank()
{
    PresetBank bank;
    for (int i = 0; i < kPrograms; ++i)
        bank.programs.push_back(sampleProgram(i));
    // Not zero, so a current program that was dropped on the way cannot pass for one that was
    // kept.
    bank.currentProgram = 17;
    return bank;
}

// Each byte is widened to uint32_t before its shift; promoted to plain int, a top byte of 0x80 or
// more would not fit after moving 24 places. The caller must make sure at + 3 is inside the
// buffer.
uint32_t wordAt(const PresetBytes& bytes, size_t at)
{
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
}

// Overwrites four bytes in place, the highest first (shifts 24, 16, 8, 0), and leaves the length
// alone. A test that also resizes the file has to rewrite the size word itself.
void putWord(PresetBytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

std::string textAt(const PresetBytes& bytes, size_t at)
{
    return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

TEST(PresetFileLayout, ProgramFileIsTheBigEndianFxCkRecord)
{
    PresetProgram program = sampleProgram(3);
    program.values[0] = 0.5f;  // 0x3F000000
    PresetBytes bytes = encodeProgramFile(kIdentity, program);
    ASSERT_EQ(bytes.size(), 56u + 4u * kParams);
    EXPECT_EQ(textAt(bytes, 0), "CcnK");
    // The size word leaves out the first eight bytes, the magic and the word itself: a 160-byte
    // file stores 152.
    EXPECT_EQ(wordAt(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(textAt(bytes, 8), "FxCk");
    EXPECT_EQ(wordAt(bytes, 12), 1u);
    EXPECT_EQ(textAt(bytes, 16), "QzTm");
    EXPECT_EQ(wordAt(bytes, 20), 1000u);
    EXPECT_EQ(wordAt(bytes, 24), static_cast<uint32_t>(kParams));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[28])), "Program 3");
    // The name field spans bytes 28 to 55. Its last byte stays zero, so reading it as a C string
    // ends inside the field.
    EXPECT_EQ(bytes[28 + 27], 0);
    EXPECT_EQ(wordAt(bytes, 56), 0x3F000000u);
}

TEST(PresetFileLayout, BankFileIsVersionTwoWithTheCurrentProgramAndFullRecords)
{
    PresetBytes bytes = encodeBankFile(kIdentity, sampleBank());
    size_t record = 56u + 4u * kParams;
    // The header takes 156 bytes and each record 56 + 4 * 26 = 160, so 64 programs give 10396
    // bytes.
    ASSERT_EQ(bytes.size(), 156u + kPrograms * record);
    EXPECT_EQ(textAt(bytes, 0), "CcnK");
    EXPECT_EQ(wordAt(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(textAt(bytes, 8), "FxBk");
    EXPECT_EQ(wordAt(bytes, 12), 2u);
    EXPECT_EQ(textAt(bytes, 16), "QzTm");
    EXPECT_EQ(wordAt(bytes, 24), static_cast<uint32_t>(kPrograms));
    EXPECT_EQ(wordAt(bytes, 28), 17u);
    for (size_t at = 32; at < 156; ++at)
        ASSERT_EQ(bytes[at], 0) << "reserved byte " << at;
    // Records follow each other without padding, each a complete program file with its own magic
    // and size word; the second starts at 156 + 160 = 316.
    size_t second = 156 + record;
    EXPECT_EQ(textAt(bytes, second), "CcnK");
    EXPECT_EQ(wordAt(bytes, second + 4), record - 8);
    EXPECT_EQ(textAt(bytes, second + 8), "FxCk");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[second + 28])), "Program 1");
}

TEST(PresetFileRoundTrip, ProgramComesBackExactlyWithItsNameCutToTheField)
{
    PresetProgram program = sampleProgram(5);
    // One float step above 0.3f, a difference that a detour through rounded text or fixed point
    // could lose.
    program.values[3] = std::nextafter(0.3f, 1.0f);
    // Forty characters do not fit the 28-byte field; 27 survive, since one byte is kept for the
    // terminating zero.
    program.name = std::string(40, 'x');
    PresetProgram back;
    std::string reason;
    ASSERT_TRUE(decodeProgramFile(encodeProgramFile(kIdentity, program), kIdentity, back, reason)) << reason;
    EXPECT_EQ(back.name, std::string(27, 'x'));
    ASSERT_EQ(back.values.size(), program.values.size());
    // Compares bit patterns, which is stricter than float equality: 0.0f and -0.0f would count as
    // different.
    EXPECT_EQ(0, std::memcmp(back.values.data(), program.values.data(), program.values.size() * sizeof(float)));
}

TEST(PresetFileRoundTrip, BankOfSixtyFourProgramsComesBackExactly)
{
    PresetBank bank = sampleBank();
    PresetBank back;
    std::string reason;
    ASSERT_TRUE(decodeBankFile(encodeBankFile(kIdentity, bank), kIdentity, back, reason)) << reason;
    EXPECT_EQ(back.currentProgram, 17);
    ASSERT_EQ(back.programs.size(), static_cast<size_t>(kPrograms));
    for (int i = 0; i < kPrograms; ++i) {
        EXPECT_EQ(back.programs[i].name, bank.programs[i].name);
        EXPECT_EQ(back.programs[i].values, bank.programs[i].values) << "program " << i;
    }
}

TEST(PresetFileRoundTrip, VersionOneBankStartsOnTheFirstProgram)
{
    PresetBytes bytes = encodeBankFile(kIdentity, sampleBank());
    putWord(bytes, 12, 1);
    putWord(bytes, 28, 0);  // part of the reserved bytes in version 1
    PresetBank back;
    std::string reason;
    ASSERT_TRUE(decodeBankFile(bytes, kIdentity, back, reason)) << reason;
    EXPECT_EQ(back.currentProgram, 0);
}

// ---------------------------------------------------------------- refusals

struct Refusal {
    // Becomes the suffix of the test's name, so it must be unique in the list and use only
    // characters GoogleTest allows there.
    const char* name;
    bool bank;  // decoded as a bank file, else as a program file
    // Gets the encoded file by reference and may patch, resize or replace it entirely.
    std::function<void(PresetBytes&)> damage;
    const char* reasonHas;
};

class PresetFileRefusal : public ::testing::TestWithParam<Refusal> {};

// The output object is filled with markers before decoding, and they must survive. A decoder that
// wrote into its output before finishing the checks would fail here even if it returned false.
TEST_P(PresetFileRefusal, IsRefusedWithAReasonAndNothingHandedBack)
{
    const Refusal& c = GetParam();
    PresetBytes bytes = c.bank ? encodeBankFile(kIdentity, sampleBank())
                               : encodeProgramFile(kIdentity, sampleProgram(1));
    c.damage(bytes);
    std::string reason;
    if (c.bank) {
        PresetBank untouched;
        // A value that no valid file could yield, so any assignment by the decoder shows.
        untouched.currentProgram = -7;
        EXPECT_FALSE(decodeBankFile(bytes, kIdentity, untouched, reason));
        EXPECT_EQ(untouched.currentProgram, -7);
        EXPECT_TRUE(untouched.programs.empty());
    } else {
        PresetProgram untouched;
        untouched.name = "before";
        EXPECT_FALSE(decodeProgramFile(bytes, kIdentity, untouched, reason));
        EXPECT_EQ(untouched.name, "before");
        EXPECT_TRUE(untouched.values.empty());
    }
    // Only a fragment has to appear, but it tells the causes apart, so a file refused for the
    // wrong reason fails too.
    EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
}

// At namespace scope, so the captureless lambdas below can use it.
const size_t kRecord = 56 + 4 * kParams;

// Offsets into a bank are 156 + program * 160 + offset in the record. The out-of-range value for
// program 9 goes to 156 + 1440 + 56 = 1652, its parameter 0; in a program file, 56 + 8 is
// parameter 2. BankTruncatedInAProgram cuts 170 bytes, the whole last record and ten bytes of the
// one before.
INSTANTIATE_TEST_SUITE_P(
    Forms, PresetFileRefusal,
    ::testing::Values(
        Refusal{"OtherPlugin", false, [](PresetBytes& b) { std::memcpy(&b[16], "Abcd", 4); },
                "another plug-in (unique id 'Abcd'; this one is 'QzTm')"},
        Refusal{"BankForOtherPlugin", true, [](PresetBytes& b) { std::memcpy(&b[16], "Abcd", 4); }, "another plug-in"},
        Refusal{"ProgramInBankForOtherPlugin", true,
                [](PresetBytes& b) { std::memcpy(&b[156 + 3 * kRecord + 16], "Abcd", 4); }, "another plug-in"},
        Refusal{"FewerParameters", false,
                [](PresetBytes& b) {
                    // Count, length and size word are changed together (25, 156 bytes, 148), so
                    // the file agrees with itself and only the plug-in's 26 contradicts it.
                    putWord(b, 24, 25);
                    b.resize(b.size() - 4);
                    putWord(b, 4, static_cast<uint32_t>(b.size() - 8));
                },
                "holds 25 parameters; the plug-in has 26"},
        Refusal{"MoreParametersInABankProgram", true, [](PresetBytes& b) { putWord(b, 156 + 24, 27); },
                "holds 27 parameters in program 0; the plug-in has 26"},
        Refusal{"FewerPrograms", true, [](PresetBytes& b) { putWord(b, 24, 63); },
                "holds 63 programs; the plug-in has 64"},
        Refusal{"ProgramTruncatedInItsValues", false, [](PresetBytes& b) { b.resize(b.size() - 6); }, "is truncated"},
        Refusal{"ProgramTruncatedInItsHeader", false, [](PresetBytes& b) { b.resize(20); }, "is truncated"},
        Refusal{"EmptyFile", false, [](PresetBytes& b) { b.clear(); }, "is truncated"},
        Refusal{"BankTruncatedInAProgram", true, [](PresetBytes& b) { b.resize(b.size() - kRecord - 10); },
                "is truncated"},
        Refusal{"BankTruncatedInItsHeader", true,
                [](PresetBytes& b) {
                    b.resize(100);
                    // 100 - 8, so the size word matches the shortened file and the refusal must
                    // come from the 156-byte header being incomplete.
                    putWord(b, 4, 92);
                },
                "is truncated"},
        Refusal{"TrailingBytes", false, [](PresetBytes& b) { b.resize(b.size() + 3, 0); }, "is corrupt"},
        Refusal{"SizeFieldDisagrees", true, [](PresetBytes& b) { putWord(b, 4, wordAt(b, 4) - 4); }, "is corrupt"},
        Refusal{"ValueNotANumber", false, [](PresetBytes& b) { putWord(b, 56 + 8, 0x7FC00000u); },
                "parameter 2 is nan"},
        Refusal{"ValueOutOfRangeInABank", true, [](PresetBytes& b) { putWord(b, 156 + 9 * kRecord + 56, 0x40000000u); },
                "parameter 0 in program 9 is 2"},
        Refusal{"CurrentProgramOutOfRange", true, [](PresetBytes& b) { putWord(b, 28, 64); }, "current program 64"},
        Refusal{"NotCcnK", false, [](PresetBytes& b) { std::memcpy(&b[0], "RIFF", 4); },
                "does not start with \"CcnK\""},
        Refusal{"ProgramChunk", false, [](PresetBytes& b) { std::memcpy(&b[8], "FPCh", 4); },
                "opaque-chunk program file (\"FPCh\")"},
        Refusal{"BankChunk", true, [](PresetBytes& b) { std::memcpy(&b[8], "FBCh", 4); },
                "opaque-chunk bank file (\"FBCh\")"},
        Refusal{"BankGivenAsProgram", false, [](PresetBytes& b) { b = encodeBankFile(kIdentity, sampleBank()); },
                "is a bank file (\"FxBk\"), not a program file"},
        Refusal{"ProgramGivenAsBank", true, [](PresetBytes& b) { b = encodeProgramFile(kIdentity, sampleProgram(0)); },
                "is a program file (\"FxCk\"), not a bank file"},
        Refusal{"UnknownProgramVersion", false, [](PresetBytes& b) { putWord(b, 12, 3); }, "format version 3"},
        Refusal{"UnknownBankVersion", true, [](PresetBytes& b) { putWord(b, 12, 7); }, "format version 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// An id whose four bytes are all printable is shown as quoted text; 1 holds zero bytes, so it is
// shown in decimal.
TEST(PresetFileIdentity, UnprintableIdsShowAsNumbers)
{
    EXPECT_EQ(uniqueIdText(0x517A546D), "'QzTm'");
    EXPECT_EQ(uniqueIdText(1), "1");
}

}  // namespace
