// The 26 parameters as a host sees them: names, labels, display texts, stored
// values, and the indices that are not parameters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "hosttests_audio.h"

using namespace hosttests;

namespace {

// Drives a loaded plug-in through the host's calls and compares its answers with fixed tables or
// with a second instance. A parameter set by the host reaches both the live value and the record
// of the current program, so several tests switch to another program and back to see what the
// record holds. Names, texts and property structs are checked for content and for staying inside
// their fields, and the last test sets parameters from two threads at once. NaN serves as a host
// value in some tables; it compares unequal to itself, so only the text shown for it can be
// checked.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One expected row of the surface. Texts are compared whole, so the leading spaces that pad short
// numbers, as in " 316", are part of the expectation.
struct SurfaceRow {
    VstInt32 index;
    const char* name;
    const char* label;
    float host;           // after construction: program 0 "Multi Init"
    const char* display;  // at that host value
};

// A fresh instance has applied program 0.
const SurfaceRow kFreshSurface[] = {
    {0, "Hi XOver", "Hz", 0.5f, "3162"},   {1, "Lo XOver", "Hz", 0.5f, " 316"},  {2, "Hi Gain", "dB", 0.715f, "   6"},
    {3, "Mid Gain", "dB", 0.735f, "   6"}, {4, "Lo Gain", "dB", 0.725f, "   6"}, {5, "HiActive", "", 1.0f, "On"},
    {6, "MidActiv", "", 1.0f, "On"},       {7, "LoActive", "", 1.0f, "On"},      {8, "Mode", "", 0.0f, "Multi"},
    {9, "HiKnob 1", "", 0.0f, "0.00"},     {10, "HiKnob 2", "", 0.0f, "0.00"},   {11, "HiKnob 3", "", 0.0f, "0.00"},
    {12, "Hi Type", "", 0.0f, "Thru"},     {13, "MidKnob1", "", 0.0f, "0.00"},   {14, "MidKnob2", "", 0.0f, "0.00"},
    {15, "MidKnob3", "", 0.0f, "0.00"},    {16, "Mid Type", "", 0.0f, "Thru"},   {17, "LoKnob 1", "", 0.0f, "0.00"},
    {18, "LoKnob 2", "", 0.0f, "0.00"},    {19, "LoKnob 3", "", 0.0f, "0.00"},   {20, "Lo Type", "", 0.0f, "Thru"},
    {21, "FiltFreq", "Hz", 1.0f, "20000"}, {22, "FiltResn", "", 0.0f, "0.00"},   {23, "Input", "dB", 0.5f, "  -7"},
    {24, "Output", "dB", 0.525f, "  -6"},  {25, "Compress", "", 0.0f, "0.00"},
};

}  // namespace

using ParameterSurface = PluginTest;

TEST_F(ParameterSurface, FreshInstanceShowsMultiInit)
{
    // The loop checks only the rows it finds, so a row lost from the table would go unnoticed
    // without this count.
    ASSERT_EQ(std::size(kFreshSurface), 26u);
    for (const SurfaceRow& row : kFreshSurface) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(plugin->parameterName(row.index), row.name);
        EXPECT_EQ(plugin->parameterLabel(row.index), row.label);
        // Exact comparison on purpose: the host must read back the very float of the literal, such
        // as 0.715f.
        EXPECT_EQ(plugin->getParameter(row.index), row.host);
        EXPECT_EQ(plugin->parameterDisplay(row.index), row.display);
    }
}

TEST_F(ParameterSurface, TableDefaultsShowTheirDefaultTexts)
{
    // Host values of the registered defaults that lie clear of a rounding edge.
    const struct {
        VstInt32 index;
        float host;
        const char* display;
    } defaults[] = {
        {0, 0.74036f, "5500"}, {1, 0.74036f, " 550"}, {5, 1.0f, "On"},     {8, 0.0f, "Multi"},
        {9, 0.0f, "0.00"},     {12, 0.0f, "Thru"},    {21, 1.0f, "20000"}, {25, 0.0f, "0.00"},
    };
    // The crossover scale is logarithmic over one decade: 1000 x 10^0.74036 is about 5499.97,
    // shown rounded as "5500", and the low crossover gives a tenth of that, " 550".
    for (const auto& d : defaults) {
        plugin->setParameter(d.index, d.host);
        EXPECT_EQ(plugin->parameterDisplay(d.index), d.display) << d.index;
    }
}

// One host value and the text it must give. The what field becomes the end of the test's name, so
// it has to be unique and made of letters, digits and underscores only.
struct DisplayCase {
    const char* what;
    VstInt32 index;
    float host;
    const char* display;
};

class ParameterDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ParameterDisplay, ShowsTheHostValue)
{
    // This fixture carries only the case, not a plug-in, so each case starts an instance of its
    // own and no value leaks from one case into the next.
    auto plugin = started();
    ASSERT_NE(plugin, nullptr);
    const DisplayCase& c = GetParam();
    plugin->setParameter(c.index, c.host);
    EXPECT_EQ(plugin->parameterDisplay(c.index), c.display);
    // A NaN read back would fail an equality check even if it was kept unchanged, so those cases
    // stop at the text.
    if (std::isfinite(c.host)) {
        // The host value is kept as given, even outside 0..1.
        EXPECT_EQ(plugin->getParameter(c.index), c.host);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ParameterDisplay,
    ::testing::Values(
        // frequency
        DisplayCase{"hi_xover_bottom", 0, 0.0f, "1000"}, DisplayCase{"hi_xover_top", 0, 1.0f, "10000"},
        DisplayCase{"lo_xover_bottom", 1, 0.0f, " 100"}, DisplayCase{"lo_xover_top", 1, 1.0f, "1000"},
        DisplayCase{"filter_bottom", 21, 0.0f, "40.0"}, DisplayCase{"filter_tenth", 21, 0.1f, "74.5"},
        DisplayCase{"filter_quarter", 21, 0.25f, " 189"}, DisplayCase{"filter_half", 21, 0.5f, " 894"},
        DisplayCase{"filter_above_range", 21, 5.0f, "20000"}, DisplayCase{"filter_below_range", 21, -1.0f, "40.0"},
        DisplayCase{"filter_nan", 21, kNaN, "40.0"},
        // decibel
        DisplayCase{"gain_bottom", 2, 0.0f, " -80"}, DisplayCase{"gain_top", 3, 1.0f, "  12"},
        DisplayCase{"gain_first_point", 3, 1.0f / 1023.0f, " -70"}, DisplayCase{"gain_half", 4, 0.5f, "  -1"},
        DisplayCase{"gain_above_range", 2, 2.0f, "  12"}, DisplayCase{"gain_below_range", 2, -1.0f, " -80"},
        DisplayCase{"gain_nan", 4, kNaN, " -80"}, DisplayCase{"input_below_its_minimum", 23, 0.01f, " -66"},
        DisplayCase{"input_top", 23, 1.0f, "   6"}, DisplayCase{"output_bottom", 24, 0.0f, " -60"},
        DisplayCase{"output_top", 24, 1.0f, "   6"},
        // on/off
        DisplayCase{"active_zero", 5, 0.0f, "Off"}, DisplayCase{"active_half", 6, 0.5f, "Off"},
        DisplayCase{"active_above_half", 7, 0.5001f, "On"}, DisplayCase{"active_one", 5, 1.0f, "On"},
        DisplayCase{"active_nan", 6, kNaN, "Off"}, DisplayCase{"active_above_range", 7, 2.0f, "On"},
        // mode
        DisplayCase{"mode_zero", 8, 0.0f, "Multi"}, DisplayCase{"mode_049", 8, 0.49f, "Multi"},
        DisplayCase{"mode_half", 8, 0.5f, "Series"}, DisplayCase{"mode_one", 8, 1.0f, "Series"},
        DisplayCase{"mode_nan", 8, kNaN, "Multi"}, DisplayCase{"mode_above_range", 8, 7.0f, "Series"},
        DisplayCase{"mode_below_range", 8, -7.0f, "Multi"},
        // engine type
        DisplayCase{"hi_thru", 12, 0.0f, "Thru"}, DisplayCase{"hi_fuzz", 12, 0.142857f, "Fuzz"},
        DisplayCase{"mid_saturate", 16, 0.285714f, "Saturate"}, DisplayCase{"hi_distort", 12, 3.0f / 7.0f, "Distort"},
        DisplayCase{"lo_clip", 20, 0.571429f, "Clip"}, DisplayCase{"mid_warp", 16, 0.714286f, "Warp"},
        DisplayCase{"hi_degrade", 12, 0.857143f, "Degrade"}, DisplayCase{"lo_ringmod", 20, 1.0f, "RingMod"},
        DisplayCase{"mid_just_below_fuzz", 16, 0.0714285f, "Thru"},
        DisplayCase{"mid_fuzz_edge", 16, 1.0f / 14.0f, "Fuzz"}, DisplayCase{"lo_above_range", 20, 40.0f, "RingMod"},
        DisplayCase{"lo_below_range", 20, -1.0f, "Thru"}, DisplayCase{"hi_nan", 12, kNaN, "Thru"},
        DisplayCase{"hi_huge", 12, 3e38f, "RingMod"},
        // knobs, resonance, compressor
        DisplayCase{"knob_half", 9, 0.5f, "0.50"}, DisplayCase{"knob_quarter", 14, 0.25f, "0.25"},
        DisplayCase{"knob_one", 19, 1.0f, "1.00"}, DisplayCase{"knob_zero", 17, 0.0f, "0.00"},
        DisplayCase{"resonance_rounds_up", 22, 0.999f, "1.00"}, DisplayCase{"compressor_third", 25, 0.333f, "0.33"},
        DisplayCase{"knob_below_range", 11, -0.5f, "-0.50"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ParameterSurface, WildHostValuesKeepEveryTextShort)
{
    // Not a number, just outside the range on both sides, huge in both directions, and infinite:
    // each is sent to all 26 parameters.
    const float wild[] = {kNaN, -1.0f, 2.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity()};
    for (float value : wild)
        for (VstInt32 index = 0; index < 26; ++index) {
            // The value is set before the texts are read, so the display is formatted from the
            // wild value itself.
            plugin->setParameter(index, value);
            // Knob texts of huge values are the one place where eight characters reach the host.
            EXPECT_LE(plugin->parameterDisplay(index).size(), 8u) << index << " at " << value;
            EXPECT_LE(plugin->parameterName(index).size(), 8u) << index;
            EXPECT_LE(plugin->parameterLabel(index).size(), 8u) << index;
        }
}

TEST_F(ParameterSurface, IndexOutsideTheTableChangesNothing)
{
    // The twin is started like the fixture's plug-in but never sees index 30; it is the reference
    // for the sound comparison at the end.
    auto twin = started();
    ASSERT_NE(twin, nullptr);
    std::vector<float> before(26);
    for (VstInt32 i = 0; i < 26; ++i)
        before[i] = plugin->getParameter(i);

    // The last value written is 1, so the later reading of 0 from index 30 shows that nothing was
    // stored there.
    for (float value : {0.5f, 0.0f, 1.0f})
        plugin->setParameter(30, value);

    for (VstInt32 i = 0; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), before[i]) << i;
    EXPECT_EQ(plugin->getParameter(30), 0.0f);
    // The program record is untouched: reloading it gives the same values.
    plugin->setProgram(1);
    // Going through program 1 replaces the live values, so those compared next come from the
    // record of program 0 and not from what was left in place.
    plugin->setProgram(0);
    for (VstInt32 i = 0; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), before[i]) << i;
    // And the sound is that of an instance that never saw index 30.
    snap(*plugin);
    // Both instances are snapped and fed the same noise, so their outputs can be compared to the
    // bit. The twin made no program change, which means the round trip through program 1 must
    // leave no trace in the sound either.
    snap(*twin);
    auto in = noise(0.3f, 2048);
    Stereo a = render(*plugin, in), b = render(*twin, in);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST_F(ParameterSurface, WorkedExamples)
{
    EXPECT_EQ(plugin->parameterName(24), "Output");
    EXPECT_EQ(plugin->parameterLabel(24), "dB");
    // 3/7 is step 3 of 7, counted from 0: Thru, Fuzz, Saturate, Distort.
    plugin->setParameter(12, 3.0f / 7.0f);
    EXPECT_EQ(plugin->parameterDisplay(12), "Distort");
}

TEST_F(ParameterSurface, HostChangeIsWrittenIntoTheCurrentProgram)
{
    plugin->setProgram(3);
    plugin->setParameter(21, 0.3f);
    // The text is kept before leaving program 3, to be compared once the value has been reloaded.
    const std::string shown = plugin->parameterDisplay(21);
    plugin->setProgram(7);
    // This guards the premise: if program 7 held 0.3 too, finding 0.3 after the return would not
    // prove that program 3 had stored it.
    EXPECT_NE(plugin->getParameter(21), 0.3f) << "program 7 should have a cutoff of its own";
    plugin->setProgram(3);
    EXPECT_EQ(plugin->getParameter(21), 0.3f);
    EXPECT_EQ(plugin->parameterDisplay(21), shown);
}

TEST_F(ParameterSurface, NoChangeFromHostProgramOrControllerIsReportedAsAutomation)
{
    // Entries logged before this point are dropped, so whatever is found at the end comes from the
    // calls below.
    plugin->log().automations.clear();
    for (VstInt32 i = 0; i < 26; ++i)
        plugin->setParameter(i, 0.25f);
    plugin->setProgram(20);
    plugin->setProgram(0);
    // Controller 7 on channel 1 and controller 1 on channel 2.
    plugin->sendMidi({{0xB0, 7, 100}, {0xB1, 1, 3}});
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    // One block is processed after the changes, so a report put off until the audio call would
    // show in the log as well.
    plugin->processStereo(l, r);
    EXPECT_TRUE(plugin->log().automations.empty());
    EXPECT_TRUE(plugin->log().beginEdits.empty());
}

TEST(ParameterProperties, LongAndShortNamesStayInsideTheirFields)
{
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    struct Case {
        VstInt32 index;
        const char* label;
        const char* shortLabel;
    };
    const Case cases[] = {
        {0, "Hi X-over Freq", "Hi XOve"}, {6, "Mid Band Active", "MidActi"}, {24, "Output Level", "Output"}};
    for (const auto& c : cases) {
        // Sixteen guard bytes follow the struct, all 0xA5; a label written past the end of the
        // struct would change them.
        std::vector<unsigned char> buffer(sizeof(VstParameterProperties) + 16, 0xA5);
        ASSERT_EQ(plugin->dispatch(effGetParameterProperties, c.index, 0, buffer.data()), 1);
        VstParameterProperties properties;
        // The byte buffer is copied into a real struct object, so the fields are read with the
        // right type and alignment.
        memcpy(&properties, buffer.data(), sizeof properties);
        EXPECT_STREQ(properties.label, c.label);
        // The short label holds seven characters and the closing zero: "Hi XOver" loses its last
        // letter, while "Output" fits whole.
        EXPECT_STREQ(properties.shortLabel, c.shortLabel);
        for (size_t g = sizeof(VstParameterProperties); g < buffer.size(); ++g)
            ASSERT_EQ(buffer[g], 0xA5);
    }
    unsigned char untouched[sizeof(VstParameterProperties)] = {};
    // 26 is the first index past the table and -1 the last one before it; both are refused with 0.
    EXPECT_EQ(plugin->dispatch(effGetParameterProperties, 26, 0, untouched), 0);
    EXPECT_EQ(plugin->dispatch(effGetParameterProperties, -1, 0, untouched), 0);
}

// Generic host controls: the band switches and Mode are switches, every other
// parameter is continuous; no parameter declares an integer range or steps,
// which would make a host send integers instead of values in 0..1.
TEST(ParameterProperties, OnlyTheBandSwitchesAndModeAreSwitchesAndNoneHasAnIntegerRange)
{
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    const VstInt32 switches[] = {5, 6, 7, 8};
    for (VstInt32 index = 0; index < 26; ++index) {
        VstParameterProperties properties;
        // The struct is filled with a nonzero pattern first, so a field the plug-in leaves
        // unwritten cannot pass for a zero.
        memset(&properties, 0x5A, sizeof properties);
        ASSERT_EQ(plugin->dispatch(effGetParameterProperties, index, 0, &properties), 1) << index;
        const bool isSwitch = std::find(std::begin(switches), std::end(switches), index) != std::end(switches);
        // The whole flag word is compared, so any further flag, such as one announcing integer or
        // float steps, fails here too.
        EXPECT_EQ(properties.flags, isSwitch ? kVstParameterIsSwitch : 0) << index;
        EXPECT_EQ(properties.minInteger, 0) << index;
        EXPECT_EQ(properties.maxInteger, 0) << index;
        EXPECT_EQ(properties.stepInteger, 0) << index;
        EXPECT_EQ(properties.largeStepInteger, 0) << index;
        EXPECT_EQ(properties.stepFloat, 0.0f) << index;
        EXPECT_EQ(properties.category, 0) << index;
        EXPECT_NE(properties.label[0], '\0') << index;
        // The short label is the parameter's name cut to its field.
        EXPECT_EQ(plugin->parameterName(index).rfind(properties.shortLabel, 0), 0u) << index;
        // An empty short label would count as a prefix of every name, so the check above needs
        // this one beside it.
        EXPECT_NE(properties.shortLabel[0], '\0') << index;
    }
    EXPECT_EQ(plugin->parameterLongName(5), "Hi Band Active");
    EXPECT_EQ(plugin->parameterLongName(8), "Mode");
}

// The user-interface thread (automation, the editor, program changes) and the
// audio thread (MIDI dispatch) set parameters of one instance at the same time
// while audio runs; both write the current program's record, the first 13
// parameters from both threads. Afterwards the record holds the live values of
// the parameters that only one thread set: a switch to another program and
// back gives each of them back.
TEST(ParameterThreads, UserInterfaceAndAudioThreadSetParametersOfOneInstance)
{
    auto plugin = started();
    ASSERT_NE(plugin, nullptr);
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        for (int block = 0; block < 2000; ++block) {
            // A staircase of nine levels from -1 to 1 in steps of 0.25, shifted by one sample with
            // each block.
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = 0.25f * static_cast<float>((block + static_cast<int>(i)) % 9 - 4);
            // Walks indices 0 to 12 through the values 0, 0.25, 0.5, 0.75 and 1; as 13 and 5 share
            // no factor, each index meets all five values within 65 blocks.
            plugin->setParameter(block % 13, static_cast<float>(block % 5) / 4.0f);
            plugin->processStereo(left, right);
        }
    });
    for (int change = 0; change < 20000; ++change) {
        // Covers all 26 indices, so 0 to 12 are contended with the audio thread while 13 to 25 are
        // set from here alone.
        plugin->setParameter(change % 26, static_cast<float>(change % 7) / 6.0f);
        (void)plugin->getParameter((change * 7) % 26);
        // Reloads the record at changes 0, 5000, 10000 and 15000 while the other thread is writing
        // to it. It is the same program each time, so both threads keep working on one record.
        if (change % 5000 == 0)
            plugin->setProgram(0);
    }
    // From here on only this thread touches the plug-in, so the values read below no longer move.
    audio.join();
    // Each of these parameters gets a value of its own, from 13/26 = 0.5 up to 25/26, so a value
    // restored to the wrong index would be noticed.
    for (VstInt32 i = 13; i < 26; ++i)
        plugin->setParameter(i, static_cast<float>(i) / 26.0f);

    std::vector<float> live;
    for (VstInt32 i = 0; i < 26; ++i)
        live.push_back(plugin->getParameter(i));
    // The live values are replaced by those of program 1 and then reloaded, which makes the
    // comparison below a check of the record.
    plugin->setProgram(1);
    plugin->setProgram(0);
    // Indices 0 to 12 are left out: both threads wrote them, so which write came last, in the live
    // value or in the record, is not fixed.
    for (VstInt32 i = 13; i < 26; ++i)
        EXPECT_EQ(plugin->getParameter(i), live[static_cast<size_t>(i)]) << i;
}
