// The LV2 edition against the VST 2.4 edition of the same build, bit for bit:
// the bundle is found and run through lilv, the VST plug-in through tools/host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lv2_vst_pair.h"
#include "midi_temp_config_home.h"
#include "lv2_learn.h"
#include "lv2_ports.h"
#include "zelIdentity.h"
#include "zelPresets.h"

using namespace lv2tests;

namespace {

// One step of a scripted session: the block length, the port changes made
// before it and the MIDI it carries.
struct Step {
    uint32_t frames;
    std::vector<std::pair<std::string, float>> ports;
    std::vector<Lv2Instance::Midi> midi;
};

struct Rendered {
    hosttests::Stereo lv2, vst;
};

// Plays the script on both editions. MIDI reaches the VST plug-in the way the
// wrapper hands it to the effect: the block is split at each event's frame.
Rendered play(Editions& editions, const std::vector<Step>& script, bool inPlace = false)
{
    size_t total = 0;
    for (const Step& step : script)
        total += step.frames;
    const hosttests::Stereo in = testSignal(static_cast<int>(total));
    Rendered out{{std::vector<float>(total), std::vector<float>(total)},
                 {std::vector<float>(total), std::vector<float>(total)}};
    hosttests::Stereo lv2Buffers = in;
    editions.settleVstOnce();
    size_t at = 0;
    for (const Step& step : script) {
        for (const auto& [symbol, value] : step.ports)
            editions.lv2.set(symbol, value);
        if (inPlace) {
            editions.lv2.run(lv2Buffers.left.data() + at, lv2Buffers.right.data() + at, lv2Buffers.left.data() + at,
                             lv2Buffers.right.data() + at, step.frames, step.midi);
        } else {
            std::vector<float> inL(in.left.begin() + at, in.left.begin() + at + step.frames);
            std::vector<float> inR(in.right.begin() + at, in.right.begin() + at + step.frames);
            editions.lv2.run(inL.data(), inR.data(), out.lv2.left.data() + at, out.lv2.right.data() + at, step.frames,
                             step.midi);
        }

        for (const auto& [symbol, value] : step.ports) {
            const int parameter = editions.world.portIndex(symbol) - kFirstControlPort;
            editions.vst->setParameter(parameter, editions.conversion.host(parameter, value));
        }
        // One spare frame, so that even an empty block has a buffer to point at.
        std::vector<float> inL(step.frames + 1), inR(step.frames + 1);
        std::copy_n(in.left.begin() + at, step.frames, inL.begin());
        std::copy_n(in.right.begin() + at, step.frames, inR.begin());
        uint32_t done = 0;
        auto process = [&](uint32_t to) {
            float* inputs[2] = {inL.data() + done, inR.data() + done};
            float* outputs[2] = {out.vst.left.data() + at + done, out.vst.right.data() + at + done};
            editions.vst->processReplacing(inputs, outputs, static_cast<VstInt32>(to - done));
            done = to;
        };
        for (const Lv2Instance::Midi& m : step.midi) {
            const uint32_t frame = std::min(m.frame, step.frames);
            if (frame > done)
                process(frame);
            editions.vst->sendMidi({{m.status, m.data1, m.data2}});
        }
        if (done < step.frames || step.frames == 0)
            process(step.frames);
        at += step.frames;
    }
    if (inPlace)
        out.lv2 = lv2Buffers;
    return out;
}

std::vector<Step> blocks(int count, uint32_t frames)
{
    return std::vector<Step>(count, Step{frames, {}, {}});
}

void expectIdentical(const Rendered& out, const std::string& what)
{
    EXPECT_EQ(differingSamples(out.lv2.left, out.vst.left), 0u) << what;
    EXPECT_EQ(differingSamples(out.lv2.right, out.vst.right), 0u) << what;
}

}  // namespace

TEST(Lv2Edition, DefaultsRenderAsTheVstAtTheParameterSetDefaults)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.setDefaults();
    expectIdentical(play(editions, blocks(16, 512)), "defaults");
}

// Every factory program as an LV2 preset (read back through lilv's state API)
// against the VST plug-in switched to the same program.
TEST(Lv2Edition, EveryPresetRendersAsTheVstProgram)
{
    for (int program = 0; program < kNumPrograms; ++program) {
        Editions editions;
        ASSERT_TRUE(editions.ready());
        editions.lv2.applyPreset(presetUri(program));
        editions.vst->setProgram(program);
        expectIdentical(play(editions, blocks(6, 1024)), "program " + std::to_string(program));
    }
}

// The stored port values give back the program's host values through the
// wrapper's conversion: exactly for every continuous parameter; switches, mode
// and engine types store the whole number the host value rounds to.
TEST(Lv2Edition, PresetPortValuesConvertBackToTheProgramsHostValues)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    PortConversion conversion;
    const zelParameterManager parameters;
    for (int program = 0; program < kNumPrograms; ++program) {
        auto values = world.presetValues(presetUri(program));
        ASSERT_EQ(values.size(), static_cast<size_t>(kZelParameterCount)) << program;
        for (int parameter = 0; parameter < kZelParameterCount; ++parameter) {
            const float stored = kPresetData[program].values[parameter];
            const float host = conversion.host(parameter, values.at(kParameterFacts[parameter].symbol));
            const kx_paramTypes type = parameters.getType(parameter);
            if (type == kParamTypeOnOff || type == kParamTypeStepped)
                EXPECT_EQ(parameters.naturalValueFromVSTvalue(parameter, host),
                          parameters.naturalValueFromVSTvalue(parameter, stored))
                    << program << " " << kParameterFacts[parameter].symbol;
            else
                EXPECT_EQ(host, stored) << program << " " << kParameterFacts[parameter].symbol;
        }
    }
}

// The program names in full, without the trailing blank six of them store
// ("Knocker ", "Series - Acid Base "), so that a label typed as it shows
// ("lv2file -P Knocker") finds its preset.
TEST(Lv2Edition, LabelsArePresetNamesInFullWithoutTrailingBlanks)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    LilvNode* label = lilv_new_uri(world.world, LILV_NS_RDFS "label");
    int trimmedNames = 0;
    for (int program = 0; program < kNumPrograms; ++program) {
        LilvNode* preset = lilv_new_uri(world.world, presetUri(program).c_str());
        lilv_world_load_resource(world.world, preset);
        LilvNode* name = lilv_world_get(world.world, preset, label, nullptr);
        ASSERT_NE(name, nullptr) << program;
        std::string stored = kPresetData[program].name;
        trimmedNames += stored.back() == ' ';
        stored.erase(stored.find_last_not_of(' ') + 1);
        EXPECT_EQ(lilv_node_as_string(name), stored) << program;
        lilv_node_free(name);
        lilv_node_free(preset);
    }
    lilv_node_free(label);
    EXPECT_EQ(trimmedNames, 6) << "the bank's names with a trailing blank";
}

TEST(Lv2Edition, PortChangesBetweenRunsReachTheEffectBeforeTheAudio)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.lv2.applyPreset(presetUri(5));
    editions.vst->setProgram(5);
    const std::vector<Step> script = {
        {512, {}, {}},
        {512, {{"filter_freq", 800.0f}, {"filter_resonance", 0.6f}}, {}},
        {512, {{"lo_type", 4.0f}, {"lo_knob1", 0.8f}, {"mid_gain", -6.5f}}, {}},
        {512, {{"mode", 1.0f}, {"hi_xover", 0.3f}, {"hi_active", 0.0f}}, {}},
        {512, {{"input", 3.25f}, {"output", -12.0f}, {"compress", 0.7f}}, {}},
        {512, {{"mid_type", 7.0f}, {"mid_knob2", 0.45f}, {"lo_xover", 0.9f}}, {}},
        {512, {{"filter_freq", 20000.0f}}, {}},
        {512, {}, {}},
    };
    expectIdentical(play(editions, script), "port changes");
}

TEST(Lv2Edition, BlocksOfAnyLengthIncludingEmptyOnes)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.lv2.applyPreset(presetUri(20));
    editions.vst->setProgram(20);
    const std::vector<Step> script = {
        {0, {}, {}}, {1, {}, {}},  {4096, {}, {}}, {0, {{"lo_knob2", 0.3f}}, {}},
        {1, {}, {}}, {31, {}, {}}, {33, {}, {}},   {4096, {{"hi_type", 2.0f}}, {}},
        {0, {}, {}}, {1, {}, {}},
    };
    expectIdentical(play(editions, script), "block lengths");
}

TEST(Lv2Edition, InPlaceBuffersGiveTheSameOutput)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.lv2.applyPreset(presetUri(9));
    editions.vst->setProgram(9);
    expectIdentical(play(editions, blocks(8, 700), true), "in place");
}

// Controllers in midi_in at their frames, bound by the user's map file: the
// wrapper splits the block at each one, so it lands where it would in a VST
// host that delivered it there.
TEST(Lv2Edition, MidiControllersThroughTheMapFileLandAtTheirFrames)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "21 74\n23 7\n12 20\n");
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.lv2.applyPreset(presetUri(3));
    editions.vst->setProgram(3);
    const std::vector<Step> script = {
        {1024, {}, {{100, 0xB0, 74, 20}, {700, 0xB0, 7, 100}, {700, 0xB2, 20, 127}}},
        {1024, {}, {}},
        {1024, {}, {{0, 0xB0, 74, 90}, {1023, 0xB0, 74, 10}}},
        {1024, {}, {{5000, 0xB0, 7, 1}}},  // past the end: at the run's end
        {1024, {{"filter_freq", 1200.0f}}, {}},
        {1024, {}, {}},
    };
    expectIdentical(play(editions, script), "MIDI");
}

// A controller moves the parameter inside the effect; a port the host leaves
// alone does not undo that, and the next change of the port wins again.
TEST(Lv2Edition, AControllerHoldsUntilTheHostMovesThePort)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "24 7\n");
    Lv2World world(TRESSMOR_LV2_PATH);
    Lv2Instance lv2(world, kRate);
    ASSERT_TRUE(lv2.valid());
    lv2.activate();
    const std::vector<float> silence(64, 0.0f);
    std::vector<float> l(64), r(64);
    auto runWith = [&](const std::vector<Lv2Instance::Midi>& midi) {
        std::vector<float> inL = silence, inR = silence;
        lv2.run(inL.data(), inR.data(), l.data(), r.data(), 64, midi);
    };
    const auto* learn = static_cast<const lv2LearnInterface*>(
        lilv_instance_get_extension_data(lv2.instance, kTressmorIdentity.lv2LearnUri));
    ASSERT_NE(learn, nullptr);
    void* handle = lilv_instance_get_handle(lv2.instance);
    const int output = 24;
    runWith({});
    const float fromPort = learn->parameterValue(handle, output);
    runWith({{10, 0xB0, 7, 0}});
    EXPECT_EQ(learn->parameterValue(handle, output), 0.0f);
    runWith({});
    EXPECT_EQ(learn->parameterValue(handle, output), 0.0f) << "the unchanged port must not undo the controller";
    lv2.set("output", -3.0f);
    runWith({});
    EXPECT_NE(learn->parameterValue(handle, output), 0.0f);
    EXPECT_NE(learn->parameterValue(handle, output), fromPort);
}

// deactivate and activate are suspend and resume; the ports changed while the
// instance was off are where it starts again, settled as at the first run.
TEST(Lv2Edition, ReactivationStartsAtThePortsChangedMeanwhile)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    editions.lv2.applyPreset(presetUri(12));
    editions.vst->setProgram(12);
    Rendered first = play(editions, blocks(4, 512));
    expectIdentical(first, "before");

    editions.lv2.deactivate();
    editions.vst->suspend();
    const std::vector<std::pair<std::string, float>> changes = {
        {"filter_freq", 900.0f}, {"input", -4.0f}, {"lo_type", 5.0f}, {"compress", 0.8f}};
    for (const auto& [symbol, value] : changes)
        editions.lv2.set(symbol, value);
    editions.lv2.activate();
    // The VST side: resume, the host's settings, and the stop/start the wrapper makes.
    editions.vst->resume();
    for (const auto& [symbol, value] : changes) {
        const int parameter = editions.world.portIndex(symbol) - kFirstControlPort;
        editions.vst->setParameter(parameter, editions.conversion.host(parameter, value));
    }
    hosttests::snap(*editions.vst);
    expectIdentical(play(editions, blocks(6, 512)), "after activate");
}

// A host that adds the plug-in and sets no port (Ardour, Qtractor, lv2apply)
// plays what a new VST 2.4 instance plays: program 0, "Multi Init".
TEST(Lv2Edition, ANewInstanceWithNoPortSetRendersAsANewVstInstance)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    ASSERT_EQ(editions.vst->program(), 0);
    expectIdentical(play(editions, blocks(16, 512)), "no port set");

    const std::vector<float> defaults = editions.world.defaults();
    const zelParameterManager parameters;
    for (int parameter = 0; parameter < kZelParameterCount; ++parameter) {
        const float host = editions.conversion.host(parameter, defaults[lv2PortOfParameter(parameter)]);
        const float stored = kPresetData[0].values[parameter];
        if (kParameterFacts[parameter].type == kParamTypeOnOff || kParameterFacts[parameter].type == kParamTypeStepped)
            EXPECT_EQ(parameters.naturalValueFromVSTvalue(parameter, host),
                      parameters.naturalValueFromVSTvalue(parameter, stored))
                << kParameterFacts[parameter].symbol;
        else
            EXPECT_EQ(host, stored) << kParameterFacts[parameter].symbol;
    }
    EXPECT_EQ(defaults[kLv2Oversampling], 0.0f) << "1x";
}

// An LV2 toggle is on for any value above 0: the band switch at that value
// renders as the VST plug-in with the band on (or off).
TEST(Lv2Edition, ToggledPortsAreOnForAnyValueAboveZero)
{
    struct Case {
        float port;
        float vstHost;
    };
    for (const Case c :
         {Case{0.25f, 1.0f}, Case{0.001f, 1.0f}, Case{3.0f, 1.0f}, Case{0.0f, 0.0f}, Case{-0.5f, 0.0f}}) {
        SCOPED_TRACE(c.port);
        Editions editions;
        ASSERT_TRUE(editions.ready());
        editions.lv2.applyPreset(presetUri(20));
        editions.vst->setProgram(20);
        editions.lv2.set("mid_active", c.port);
        editions.vst->setParameter(kParamMidActive, c.vstHost);
        expectIdentical(play(editions, blocks(4, 512)), "mid_active " + std::to_string(c.port));
    }
}

namespace {

// midi_in holding two controller 7 messages, the first to 0 at frame 10,
// the second to 127 at frame 20, and the sequence's size as given. The
// events' bytes are all in the buffer; the size says how many count.
std::vector<uint64_t> twoControllers(Lv2World& world, uint32_t declaredSize)
{
    std::vector<uint64_t> buffer(64, 0);
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
    sequence->atom.type = world.urids.id(LV2_ATOM__Sequence);
    sequence->atom.size = declaredSize;
    auto* at = reinterpret_cast<uint8_t*>(sequence + 1);
    const uint8_t values[2] = {0, 127};
    for (int i = 0; i < 2; ++i) {
        auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
        event->time.frames = 10 * (i + 1);
        event->body.type = world.urids.id(LV2_MIDI__MidiEvent);
        event->body.size = 3;
        const uint8_t bytes[3] = {0xB0, 7, values[i]};
        std::memcpy(event + 1, bytes, 3);
        at += lv2_atom_pad_size(sizeof(LV2_Atom_Event) + 3);
    }
    return buffer;
}

}  // namespace

// The second event's header starts at 32 bytes into the sequence's body and
// its body at 48; a size that leaves either short ends the reading before it.
TEST(Lv2Edition, AMidiSequenceIsReadOnlyAsFarAsItsSizeHoldsWholeEvents)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "24 7\n");
    struct Case {
        uint32_t size;
        float output;  // the host value controller 7 leaves Output Level at
    };
    const Case cases[] = {{56, 1.0f}, {51, 1.0f}, {50, 0.0f}, {47, 0.0f}, {40, 0.0f}, {33, 0.0f}, {32, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Lv2World world(TRESSMOR_LV2_PATH);
        Lv2Instance lv2(world, kRate);
        ASSERT_TRUE(lv2.valid());
        lv2.activate();
        std::vector<uint64_t> midi = twoControllers(world, c.size);
        lilv_instance_connect_port(lv2.instance, kLv2MidiIn, midi.data());
        std::vector<float> inL(64, 0.0f), inR(64, 0.0f), outL(64), outR(64);
        lv2.run(inL.data(), inR.data(), outL.data(), outR.data(), 64);
        const auto* learn = static_cast<const lv2LearnInterface*>(
            lilv_instance_get_extension_data(lv2.instance, kTressmorIdentity.lv2LearnUri));
        ASSERT_NE(learn, nullptr);
        EXPECT_EQ(learn->parameterValue(lilv_instance_get_handle(lv2.instance), kParamOutputLevel), c.output);
    }
}

// The meters report the band levels after the band gains; at the parameters'
// extremes with a full-scale input they stay inside the range the ports
// declare (and go well past 1, so the range is needed).
TEST(Lv2Edition, TheMeterPortsReportWithinTheirDeclaredRange)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    std::vector<float> minimum(world.portCount()), maximum(world.portCount());
    lilv_plugin_get_port_ranges_float(world.plugin, minimum.data(), maximum.data(), nullptr);
    Lv2Instance lv2(world, kRate);
    ASSERT_TRUE(lv2.valid());
    for (const char* symbol : {"hi_gain", "mid_gain", "lo_gain"})
        lv2.set(symbol, 12.0f);
    lv2.set("input", 6.0f);
    lv2.activate();
    const hosttests::Stereo loud{hosttests::sine(200.0, 1.0f, 4096), hosttests::sine(3000.0, 1.0f, 4096)};
    float highest = 0.0f;
    for (int block = 0; block < 40; ++block) {
        std::vector<float> inL = loud.left, inR = loud.right, outL(4096), outR(4096);
        lv2.run(inL.data(), inR.data(), outL.data(), outR.data(), 4096);
        for (const char* meter : {"hi_meter", "mid_meter", "lo_meter"}) {
            const float level = lv2.get(meter);
            EXPECT_GE(level, minimum[world.portIndex(meter)]) << meter;
            EXPECT_LE(level, maximum[world.portIndex(meter)]) << meter;
            highest = std::max(highest, level);
        }
    }
    EXPECT_GT(highest, 2.0f);
}

// The oversampling port's choices reach the effect as parameter 26 (k/3), and
// the latency port reports a whole number of frames within its range.
TEST(Lv2Edition, TheOversamplingPortReachesTheEffectAndTheLatencyPortStaysInItsRange)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    std::vector<float> minimum(world.portCount()), maximum(world.portCount());
    lilv_plugin_get_port_ranges_float(world.plugin, minimum.data(), maximum.data(), nullptr);
    ASSERT_TRUE(lilv_plugin_has_latency(world.plugin));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(world.plugin), static_cast<uint32_t>(kLv2Latency));
    Lv2Instance lv2(world, kRate);
    ASSERT_TRUE(lv2.valid());
    lv2.activate();
    const auto* learn = static_cast<const lv2LearnInterface*>(
        lilv_instance_get_extension_data(lv2.instance, kTressmorIdentity.lv2LearnUri));
    ASSERT_NE(learn, nullptr);
    void* handle = lilv_instance_get_handle(lv2.instance);
    for (int choice : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(choice);
        lv2.set("oversampling", static_cast<float>(choice));
        std::vector<float> inL(256, 0.1f), inR(256, 0.1f), outL(256), outR(256);
        lv2.run(inL.data(), inR.data(), outL.data(), outR.data(), 256);
        EXPECT_EQ(learn->parameterValue(handle, kLv2ParameterCount - 1), static_cast<float>(choice) / 3.0f);
        const float latency = lv2.get("latency");
        EXPECT_EQ(latency, std::floor(latency));
        EXPECT_GE(latency, minimum[kLv2Latency]);
        EXPECT_LE(latency, maximum[kLv2Latency]);
        if (choice == 0) {
            EXPECT_EQ(latency, 0.0f);
        }
    }
}
