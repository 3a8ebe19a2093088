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
            editions.lv2.run(inL.data(), inR.data(), out.lv2.left.data() + at, out.lv2.right.data() + at,
                             step.frames, step.midi);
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
        {0, {}, {}}, {1, {}, {}}, {4096, {}, {}}, {0, {{"lo_knob2", 0.3f}}, {}}, {1, {}, {}},
        {31, {}, {}}, {33, {}, {}}, {4096, {{"hi_type", 2.0f}}, {}}, {0, {}, {}}, {1, {}, {}},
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
