// Bad input at the host boundary: unknown opcodes, null texts, wild indices,
// and every text query held to its VST size.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plugin_fixture.h"
#include "sentinel_text_buffer.h"

using HostBoundary = PluginTest;

TEST_F(HostBoundary, UnknownOpcodesAnswerZero)
{
    // A real buffer is passed so that a zero answer cannot come from a null check.
    char buffer[512] = {};
    for (VstInt32 opcode : {-5, 9, 16, 17, 18, 23, 24, 80, 81, 1000, 0x7fffffff})
        EXPECT_EQ(plugin->dispatch(opcode, 3, 5, buffer, 1.0f), 0) << opcode;
}

// The check is as much that the calls return at all as that they answer 0.
TEST_F(HostBoundary, NullTextPointersAreIgnored)
{
    for (VstInt32 opcode : {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName,
                            effGetProgramNameIndexed, effGetEffectName, effGetVendorString, effGetProductString,
                            effCanDo, effString2Parameter, effProcessEvents, effEditGetRect})
        EXPECT_EQ(plugin->dispatch(opcode, 0, 0, nullptr), 0) << opcode;
}

TEST_F(HostBoundary, OutOfRangeIndicesAreNeutral)
{
    // Valid indices run from 0 to 25, so 26 is the first past the end; the two extremes catch
    // arithmetic on the index before its range is checked.
    const VstInt32 wild[] = {
        -1, 26, 27, 1000, std::numeric_limits<VstInt32>::min(), std::numeric_limits<VstInt32>::max()};
    for (VstInt32 index : wild) {
        plugin->setParameter(index, 0.7f);
        EXPECT_EQ(plugin->getParameter(index), 0.0f) << index;
        EXPECT_EQ(plugin->parameterName(index), "") << index;
        EXPECT_EQ(plugin->parameterDisplay(index), "") << index;
        EXPECT_EQ(plugin->parameterLabel(index), "") << index;
        EXPECT_EQ(plugin->dispatch(effCanBeAutomated, index), 0) << index;
    }
    // Programs run from 0 to 63, and a refused change keeps the current one.
    for (VstIntPtr program : {VstIntPtr(-1), VstIntPtr(64), VstIntPtr(1) << 40}) {
        plugin->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(plugin->program(), 0);
    }
    // A refused program index leaves every byte of the host's buffer as it was.
    for (VstInt32 program : {-1, 64, 65, 1000}) {
        TextBuffer text;
        EXPECT_EQ(plugin->dispatch(effGetProgramNameIndexed, program, -1, text.bytes), 0) << program;
        EXPECT_EQ(text.written(), 0) << program;
    }
}

TEST_F(HostBoundary, EveryParameterCanBeAutomated)
{
    for (VstInt32 index = 0; index < 26; ++index)
        EXPECT_EQ(plugin->dispatch(effCanBeAutomated, index), 1) << index;
}

// Nothing reports a refusal here, so the test plays a block afterwards: a zero or NaN rate that
// was taken up could reach the samples as values that are not finite.
TEST_F(HostBoundary, BadSampleRatesAndBlockSizesAreIgnored)
{
    for (float rate : {0.0f, -44100.0f, std::nanf(""), std::numeric_limits<float>::infinity()})
        plugin->setSampleRate(rate);
    for (VstInt32 size : {0, -1, std::numeric_limits<VstInt32>::max()})
        plugin->setBlockSize(size);
    std::vector<float> left(128, 0.3f), right(128, -0.3f);
    plugin->processStereo(left, right);
    for (float s : left)
        EXPECT_TRUE(std::isfinite(s));
}

// Each text query gets a buffer of exactly its VST size, then guard bytes.
struct TextQuery {
    VstInt32 opcode;
    VstInt32 index;
    // Bytes including the terminator, so 9 leaves room for 8 characters.
    size_t size;
};

TEST_F(HostBoundary, TextQueriesStayInsideTheirVstSizes)
{
    std::vector<TextQuery> queries = {
        {effGetEffectName, 0, 33},
        {effGetVendorString, 0, 65},
        {effGetProductString, 0, 65},
        {effGetProgramName, 0, 25},
    };
    for (VstInt32 i = 0; i < 26; ++i)
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
            queries.push_back({opcode, i, 9});
    for (VstInt32 p = 0; p < 64; ++p)
        queries.push_back({effGetProgramNameIndexed, p, 25});

    // Parameter values that make long texts, and a long program name.
    for (VstInt32 i = 0; i < 26; ++i)
        plugin->setParameter(i, 1.0f);
    // 199 characters, far more than the 24 that a program name query has room for, so the name has
    // to be cut.
    char longName[200];
    memset(longName, 'x', sizeof longName - 1);
    longName[sizeof longName - 1] = 0;
    plugin->dispatch(effSetProgramName, 0, 0, longName);

    constexpr size_t kGuard = 32;
    for (const auto& q : queries) {
        // 0xA5 serves twice: a changed byte after q.size shows an overrun, and a zero found later
        // can only have been written by the plug-in.
        std::vector<unsigned char> buffer(q.size + kGuard, 0xA5);
        // The indexed query takes the program in index and -1 as value; the others pass 0.
        if (q.opcode == effGetProgramNameIndexed)
            plugin->dispatch(q.opcode, q.index, -1, buffer.data());
        else
            plugin->dispatch(q.opcode, q.index, 0, buffer.data());
        for (size_t g = q.size; g < buffer.size(); ++g)
            ASSERT_EQ(buffer[g], 0xA5) << "opcode " << q.opcode << " index " << q.index << " wrote byte " << g;
        // The search stops at q.size, so a terminator that lands in the guard bytes does not
        // count.
        EXPECT_NE(memchr(buffer.data(), 0, q.size), nullptr) << "unterminated, opcode " << q.opcode;
    }
}
