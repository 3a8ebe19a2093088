// The plug-in as a host first meets it: entry, identity, capabilities, pins.
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "plugin_fixture.h"

// Checks what a host can learn from a plug-in before and around processing: its descriptor fields,
// string and capability answers, pin handling, lifetimes and exported symbols. Most tests load an
// instance through the fixture and talk to it by dispatcher opcodes, with a HostBehaviour shaping
// how the simulated host replies. The pin tests go on to process a block, since the connections
// the host reports show in which output buffers get written. The last test bypasses the fixture
// and inspects the binary with the dynamic loader.
TEST(Identity, FreshInstanceDescribesItself)
{
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    AEffect* e = plugin->effect();
    EXPECT_EQ(e->numPrograms, 64);
    EXPECT_EQ(e->numParams, 26);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, vstFourCC('Q', 'z', 'T', 'm'));
    // Pins the packing order as well as the letters: 'Q' is 0x51 and lands in the top byte, 'm' is
    // 0x6D in the lowest.
    EXPECT_EQ(e->uniqueID, 0x517A546D);
    EXPECT_EQ(e->version, 1);
    EXPECT_TRUE(e->flags & effFlagsCanReplacing);
    EXPECT_FALSE(e->flags & effFlagsProgramChunks);
    EXPECT_FALSE(e->flags & effFlagsCanDoubleReplacing);
    EXPECT_EQ(plugin->effectName(), "Tressmor");
    EXPECT_EQ(plugin->productString(), "Tressmor");
    EXPECT_EQ(plugin->vendorString(), "Brackwater, Inc.");
    EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->dispatch(effGetPlugCategory), kPlugCategUnknown);
    EXPECT_EQ(plugin->program(), 0);
}

TEST(Identity, StringQueriesReturnTrue)
{
    auto plugin = loadTressmor();
    char text[128] = {};
    for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString})
        EXPECT_EQ(plugin->dispatch(opcode, 0, 0, text), 1) << opcode;
}

TEST(Identity, CanDoAnswersOneForItsCapabilitiesAndZeroOtherwise)
{
    auto plugin = loadTressmor();
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"plugAsChannelInsert", 1},
        {"plugAsSend", 1},
        {"1in1out", 1},
        {"1in2out", 1},
        {"2in2out", 1},
        {"receiveVstMidiEvent", 1},
        {"", 0},
        {"sendVstMidiEvent", 0},
        {"receiveVstEvents", 0},
        {"2in2ou", 0},
        {"2in2outX", 0},
        {"bypass", 0},
    };
    // The near misses "2in2ou" and "2in2outX" demand a whole-string match; a prefix comparison in
    // either direction would answer 1 for one of them.
    for (const auto& c : cases)
        EXPECT_EQ(plugin->canDo(c.text), c.answer) << '"' << c.text << '"';
    EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(Identity, EntryRefusesAHostWithoutAVersion)
{
    HostBehaviour versionless;
    versionless.version = 0;
    std::string error;
    EXPECT_EQ(VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error, versionless), nullptr);
}

// The two flags are what the host reports for the second pin of each side; the wanted counts only
// choose which buffer check runs.
struct PinCase {
    bool input1, output1;
    int wantInputs, wantOutputs;
};

class ResumePins : public ::testing::TestWithParam<PinCase> {};

TEST_P(ResumePins, ResumeCountsConnectedPinsAndAsksForMidi)
{
    HostBehaviour behaviour;
    behaviour.input1Connected = GetParam().input1;
    behaviour.output1Connected = GetParam().output1;
    auto plugin = loadTressmor(behaviour);
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    EXPECT_GE(plugin->log().wantMidiCalls, 2);  // its own request and the base class's

    // Channel 1 is fed from input 0 with one input; untouched with one output.
    std::vector<float> in0(64, 0.25f), in1(64, -0.5f), out0(64, 7.0f), out1(64, 7.0f);
    // The outputs start at 7.0, far from either input level, so a sample still at 7.0 means that
    // nothing wrote to it.
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    plugin->processReplacing(inputs, outputs, 64);
    // The output count is tested first because with one output channel 1 stays untouched however
    // many inputs there are, as in the case with both pins unconnected.
    if (GetParam().wantOutputs == 1) {
        EXPECT_EQ(out1[10], 7.0f);
    } else if (GetParam().wantInputs == 1) {
        EXPECT_NE(out1[10], 7.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Pins, ResumePins,
                         ::testing::Values(PinCase{true, true, 2, 2}, PinCase{false, true, 1, 2},
                                           PinCase{true, false, 2, 1}, PinCase{false, false, 1, 1}));

TEST(Lifecycle, SeveralInstancesLiveAndDieInOneProcess)
{
    std::vector<std::unique_ptr<VstPlugin>> plugins;
    for (int i = 0; i < 6; ++i) {
        plugins.push_back(loadTressmor());
        ASSERT_NE(plugins.back(), nullptr);
        plugins.back()->start(i % 2 ? 48000.0f : 44100.0f, 256);
    }
    // Index 2 goes before index 0, so instances 1, 3, 4 and 5 survive and must still answer after
    // their neighbours are destroyed.
    plugins.erase(plugins.begin() + 2);
    plugins.erase(plugins.begin());
    for (auto& p : plugins)
        EXPECT_EQ(p->effectName(), "Tressmor");
    plugins.clear();
    // Loading once more after the last instance has gone shows that teardown leaves the process
    // able to start afresh.
    auto again = loadTressmor();
    EXPECT_EQ(again->effect()->numParams, 26);
}

TEST(Lifecycle, ScannerSequenceWithoutRateOrResume)
{
    // What a plug-in scanner does: open, ask, mains off, close.
    auto plugin = loadTressmor();
    plugin->dispatch(effOpen);
    plugin->effectName();
    plugin->vendorString();
    plugin->canDo("receiveVstMidiEvent");
    plugin->dispatch(effGetPlugCategory);
    plugin->dispatch(effMainsChanged, 0, 0);
}

// There is no check on the audio: the test passes if loading succeeds and start, processing and
// suspend run through.
TEST(Lifecycle, BareHostThatAnswersOnlyTheVersion)
{
    HostBehaviour bare;
    bare.bare = true;
    auto plugin = loadTressmor(bare);
    ASSERT_NE(plugin, nullptr);
    plugin->start();
    std::vector<float> left(300, 0.1f), right(300, 0.1f);
    plugin->processStereo(left, right);
    plugin->suspend();
}

TEST(Binary, ExportsOnlyTheEntryPoints)
{
    void* module = dlopen(TRESSMOR_PLUGIN_PATH, RTLD_LOCAL | RTLD_LAZY);
    // Must stop here on failure, since dlsym with a null handle can search the whole process
    // instead of this module.
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "VSTPluginMain"), nullptr);
    EXPECT_NE(dlsym(module, "main"), nullptr);
    EXPECT_EQ(dlsym(module, "createEffectInstance"), nullptr);
    // The same function under its mangled C++ name, which the plain lookup above would miss if it
    // were exported with C++ linkage.
    EXPECT_EQ(dlsym(module, "_Z20createEffectInstancePFlP7AEffectiilPvfE"), nullptr);
    dlclose(module);
}
