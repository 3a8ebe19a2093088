// The core's additions for the editions that store values and index presets:
// which parameters' natural values bring every host value back to the bit,
// the factory programs without an instance, and MIDI messages whose data
// bytes are not seven-bit ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core_facts.h"
#include "midi_temp_config_home.h"
#include "zelCore.h"
#include "zelPresets.h"

namespace {

std::unique_ptr<coreEffect> makeCore()
{
    return std::unique_ptr<coreEffect>(coreCreateEffect(nullptr));
}

// The host values a parameter takes in the factory bank (Oversampling: its four choices).
std::vector<float> storedValues(int index)
{
    std::vector<float> values;
    if (index == TressmorCore::kOversamplingParameter)
        return {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (const TressmorProgram& program : kPresetData)
        values.push_back(program.values[index]);
    return values;
}

}  // namespace

// A parameter said to round-trip gives back every stored value; one said not
// to really misses some, so the flag is no blanket caution.
TEST(CoreNaturalValues, RoundTripExactlyWhereTheInfoSaysSo)
{
    auto core = makeCore();
    for (int index = 0; index < core->parameterCount(); ++index) {
        SCOPED_TRACE(index);
        coreParameterInfo info;
        ASSERT_TRUE(core->parameterInfo(index, info));
        int missed = 0;
        for (float value : storedValues(index))
            missed += core->valueFromNatural(index, core->naturalFromValue(index, value)) != value;
        if (info.naturalRoundTrips)
            EXPECT_EQ(missed, 0);
        else
            EXPECT_GT(missed, 0);
    }
}

TEST(CoreFactoryPrograms, AreNamedWithoutAnInstance)
{
    const std::unique_ptr<coreEffectFacts> facts(coreCreateEffectFacts());
    ASSERT_EQ(facts->programCount(), kNumPrograms);
    char name[64];
    for (int program = 0; program < kNumPrograms; ++program) {
        ASSERT_TRUE(facts->programName(program, name, sizeof name));
        EXPECT_STREQ(name, kPresetData[program].name);
    }
    char small[5] = "xxxx";
    ASSERT_TRUE(facts->programName(0, small, sizeof small));
    EXPECT_EQ(std::string(small), std::string(kPresetData[0].name).substr(0, 4));
    EXPECT_FALSE(facts->programName(-1, name, sizeof name));
    EXPECT_FALSE(facts->programName(kNumPrograms, name, sizeof name));
    EXPECT_FALSE(facts->programName(0, nullptr, 8));
    EXPECT_FALSE(facts->programName(0, name, 0));
}

// Read as signed, a data byte of 0xEB would set a bound parameter to -21/127.
TEST(CoreMidi, MessagesWithEightBitDataBytesMoveNothing)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "9 74\n");
    auto core = makeCore();
    core->setSampleRate(44100.0);
    const coreMidiMessage messages[] = {
        {0, {0xB0, 74, 0xEB}},
        {1, {0xB0, 0xCA, 10}},
        {2, {0x40, 74, 10}},
        {3, {0xB0, 74, 127}},
    };
    for (size_t count : {size_t{3}, size_t{4}}) {
        coreProcessBlock block;
        block.midi = messages;
        block.midiCount = static_cast<uint32_t>(count);
        core->process(block);
        EXPECT_EQ(core->parameterValue(9), count == 3 ? 0.0f : 1.0f) << count;
    }
}
