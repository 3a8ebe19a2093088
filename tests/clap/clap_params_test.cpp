// The parameters as a CLAP host sees them: ids, flags, names, ranges and
// defaults; values in natural units that bring every factory value back to
// the bit; the editor's display texts; typed values taken and refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "clap_host.h"
#include "hosttests_audio.h"
#include "zelParameterManager.h"

using namespace claptest;

namespace {

constexpr clap_id kOversampling = 26;
const std::vector<clap_id> kStepped = {5, 6, 7, 8, 12, 16, 20, kOversampling};

bool isStepped(clap_id id)
{
    return std::find(kStepped.begin(), kStepped.end(), id) != kStepped.end();
}

// The CLAP value the edition gives a host value: the step of a switch or a
// choice, the host value itself for the frequencies and levels (their
// natural inverse misses), else the natural value.
bool speaksHostValues(clap_id id)
{
    return id < 26 &&
           (kParameterFacts[id].type == kParamTypeFrequency || kParameterFacts[id].type == kParamTypeDecibel);
}

double clapValueOf(clap_id id, float host)
{
    static const zelParameterManager conversions;
    if (id == kOversampling)
        return std::floor(host * 3.0f + 0.5f);
    if (speaksHostValues(id))
        return host;
    const double natural = conversions.naturalValueFromVSTvalue(static_cast<int>(id), host);
    return isStepped(id) ? std::nearbyint(natural) : natural;
}

std::string trimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class ClapParams : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(instance.ok()); }
    const clap_plugin_params& params() { return *instance.params(); }
    std::string text(clap_id id, double value)
    {
        char buffer[256] = {};
        if (!params().value_to_text(instance.clap(), id, value, buffer, sizeof buffer))
            return "(refused)";
        return buffer;
    }
    ClapModule module;
    ClapInstance instance{module};
};

}  // namespace

TEST_F(ClapParams, EveryParameterIsAutomatableWithItsNameRangeAndADefaultInside)
{
    ASSERT_EQ(params().count(instance.clap()), 27u);
    auto vst = hosttests::started();
    for (uint32_t index = 0; index < 27; ++index) {
        SCOPED_TRACE(index);
        clap_param_info info{};
        ASSERT_TRUE(params().get_info(instance.clap(), index, &info));
        EXPECT_EQ(info.id, index);
        EXPECT_EQ(info.flags & CLAP_PARAM_IS_AUTOMATABLE, CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, isStepped(index));
        EXPECT_EQ(info.flags & (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_BYPASS), 0u);
        EXPECT_LT(info.min_value, info.max_value);
        EXPECT_GE(info.default_value, info.min_value);
        EXPECT_LE(info.default_value, info.max_value);
        EXPECT_EQ(info.name[sizeof info.name - 1], '\0');
        if (index == kOversampling) {
            EXPECT_STREQ(info.name, "Oversampling");
            EXPECT_EQ(info.min_value, 0.0);
            EXPECT_EQ(info.max_value, 3.0);
            EXPECT_EQ(info.default_value, 0.0);
            continue;
        }
        const zelParameterFacts& facts = kParameterFacts[index];
        EXPECT_EQ(info.name, vst->parameterLongName(static_cast<VstInt32>(index)));
        const bool hostUnits = speaksHostValues(index);
        EXPECT_EQ(info.min_value, hostUnits ? 0.0 : facts.minimum);
        EXPECT_EQ(info.max_value, hostUnits ? 1.0 : facts.maximum);
        EXPECT_EQ(info.default_value, clapValueOf(index, zelParameterManager().VSTvalueFromNaturalValue(
                                                             static_cast<int>(index), facts.defaultValue)));
    }
    clap_param_info info{};
    EXPECT_FALSE(params().get_info(instance.clap(), 27, &info));
    EXPECT_FALSE(params().get_info(instance.clap(), 0, nullptr));
    double value = 0.0;
    EXPECT_FALSE(params().get_value(instance.clap(), 27, &value));
    EXPECT_FALSE(params().get_value(instance.clap(), 0, nullptr));
}

// A host stores get_value and plays it back as PARAM_VALUE: every value of
// every factory program must come back as the same host value, bit for bit,
// or a saved session would not sound as it did. An engine choice comes back
// as its step k, stored as k/7 as the editor stores it, the same engine as
// the program's k/7 to six decimals.
TEST_F(ClapParams, EveryFactoryValueComesBackExactlyThroughItsClapValue)
{
    ClapInstance replay(module);
    ASSERT_TRUE(replay.ok());
    auto vst = hosttests::started();
    for (int program = 0; program < 64; ++program) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(instance.loadPreset(program));
        vst->setProgram(program);
        InputEvents events;
        for (clap_id id = 0; id < 26; ++id) {
            const double value = instance.value(id);
            EXPECT_EQ(value, clapValueOf(id, vst->getParameter(static_cast<VstInt32>(id)))) << id;
            events.param(0, id, value);
        }
        replay.params()->flush(replay.clap(), events.clapList(), nullptr);
        for (clap_id id = 0; id < 26; ++id)
            ASSERT_EQ(replay.value(id), instance.value(id)) << id;
        // The replayed instance holds the program's host values themselves.
        const std::vector<uint8_t> state = replay.saveState();
        for (VstInt32 index = 0; index < 26; ++index) {
            float stored = 0.0f;
            std::memcpy(&stored, state.data() + 16 + 4 * index, sizeof stored);
            const bool engine = kParameterFacts[index].role == zelParamRole::EngineType;
            const float expected = engine ? static_cast<float>(instance.value(index)) / 7.0f : vst->getParameter(index);
            ASSERT_EQ(stored, expected) << index;
            vst->setParameter(index, stored);
            ASSERT_EQ(text(index, replay.value(index)), text(index, instance.value(index))) << index;
        }
    }
}

// value_to_text is the editor's readout: the VST 2.4 display, trimmed, and
// its unit after a blank.
TEST_F(ClapParams, ValueTextIsTheDisplayWithItsUnitForValuesAcrossEveryRange)
{
    auto vst = hosttests::started();
    for (VstInt32 index = 0; index < 26; ++index) {
        for (float host : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << index << " at " << host);
            vst->setParameter(index, host);
            std::string expected = trimmed(vst->parameterDisplay(index));
            const std::string label = vst->parameterLabel(index);
            if (!label.empty())
                expected += " " + label;
            EXPECT_EQ(text(static_cast<clap_id>(index), clapValueOf(static_cast<clap_id>(index), host)), expected);
        }
    }
    EXPECT_EQ(text(kOversampling, 0.0), "1x");
    EXPECT_EQ(text(kOversampling, 3.0), "8x");
    EXPECT_EQ(text(27, 0.0), "(refused)");
    EXPECT_EQ(text(0, std::numeric_limits<double>::quiet_NaN()), "(refused)");
    // Values beyond the range read as the range's ends.
    EXPECT_EQ(text(12, 99.0), text(12, 7.0));
    EXPECT_EQ(text(24, -1e9), text(24, -60.0));
    char small[4] = {'x', 'x', 'x', 'x'};
    ASSERT_TRUE(params().value_to_text(instance.clap(), 12, 5.0, small, sizeof small));
    EXPECT_STREQ(small, "War");
    EXPECT_FALSE(params().value_to_text(instance.clap(), 12, 5.0, small, 0));
}

struct TypedCase {
    const char* name;
    clap_id id;
    const char* text;
    bool taken;
    const char* shown;  // value_to_text of the value taken
};

const TypedCase kTypedCases[] = {
    {"hertz", 1, "550 Hz", true, "550 Hz"},
    {"kilohertz", 0, "3 kHz", true, "3000 Hz"},
    {"decibels", 24, "-6 dB", true, "-6 dB"},
    {"percent", 9, "50%", true, "0.50"},
    {"decimal comma", 22, "0,35", true, "0.35"},
    {"engine name", 12, "Warp", true, "Warp"},
    {"mode name", 8, "Series", true, "Series"},
    {"oversampling", kOversampling, "8x", true, "8x"},
    {"empty", 9, "", false, nullptr},
    {"words", 24, "loud", false, nullptr},
    {"an engine we lack", 12, "Chorus", false, nullptr},
    {"above the range", 24, "50 dB", false, nullptr},
    {"below the range", 1, "20 Hz", false, nullptr},
    {"unit alone", 0, "Hz", false, nullptr},
    {"no such parameter", 27, "0.5", false, nullptr},
};

class ClapTypedValues : public ClapParams, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ClapTypedValues, AreTakenAsTheEditorsTypedValuesOrRefused)
{
    const TypedCase& c = GetParam();
    double value = -12345.0;
    const bool taken = params().text_to_value(instance.clap(), c.id, c.text, &value);
    ASSERT_EQ(taken, c.taken);
    if (!taken) {
        EXPECT_EQ(value, -12345.0);
        return;
    }
    // What the value shows reads back as the same value.
    const std::string shown = text(c.id, value);
    EXPECT_EQ(shown, c.shown);
    double again = 0.0;
    ASSERT_TRUE(params().text_to_value(instance.clap(), c.id, shown.c_str(), &again));
    EXPECT_EQ(text(c.id, again), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClapTypedValues, ::testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(ClapParams, TypedValuesLandExactlyWhereTheyShould)
{
    double value = 0.0;
    ASSERT_TRUE(params().text_to_value(instance.clap(), 9, "50%", &value));
    EXPECT_EQ(value, 0.5);
    ASSERT_TRUE(params().text_to_value(instance.clap(), 12, "Warp", &value));
    EXPECT_EQ(value, 5.0);
    ASSERT_TRUE(params().text_to_value(instance.clap(), 24, "-6 dB", &value));
    EXPECT_EQ(text(24, value), "-6 dB");
    ASSERT_TRUE(params().text_to_value(instance.clap(), 22, "0,35", &value));
    EXPECT_EQ(static_cast<float>(value), 0.35f);
    EXPECT_FALSE(params().text_to_value(instance.clap(), 9, nullptr, &value));
    EXPECT_FALSE(params().text_to_value(instance.clap(), 9, "0.5", nullptr));
}
