// The life of a CLAP instance and what a host may hand it: activate and
// deactivate cycles, start and stop, reset, empty blocks, params.flush while
// inactive, events that are malformed, unknown or out of order, and audio
// buffers that are missing or mono. Nothing crashes; bad input is ignored.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "clap_host.h"
#include "hosttests_audio.h"
#include "midi_temp_config_home.h"

using namespace claptest;

namespace {

bool allFinite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

class ClapLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instance.ok());
        in = hosttests::sine(330.0, 0.6f, 1024);
        outL.assign(1024, 0.0f);
        outR.assign(1024, 0.0f);
    }
    int32_t play(uint32_t frames, const InputEvents* events = nullptr, OutputEvents* out = nullptr)
    {
        return instance.process(in.data(), in.data(), outL.data(), outR.data(), frames, events, out);
    }
    ClapModule module;
    ClapInstance instance{module};
    std::vector<float> in, outL, outR;
};

}  // namespace

TEST_F(ClapLifecycle, ActivateDeactivateAndStartStopCyclesKeepProcessing)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 22050.0, 44100.0}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(instance.activate(rate, 1024));
        for (int cycle = 0; cycle < 3; ++cycle) {
            EXPECT_EQ(play(1024), CLAP_PROCESS_CONTINUE);
            instance.clap()->stop_processing(instance.clap());
            ASSERT_TRUE(instance.clap()->start_processing(instance.clap()));
            instance.clap()->reset(instance.clap());
        }
        EXPECT_TRUE(allFinite(outL) && allFinite(outR));
        EXPECT_GT(hosttests::peak(outL), 0.01f);
        instance.deactivate();
    }
}

TEST_F(ClapLifecycle, AnActivationTheInstanceCannotTakeIsRefused)
{
    const clap_plugin* plugin = instance.clap();
    for (double rate :
         {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(plugin->activate(plugin, rate, 1, 512)) << rate;
    ASSERT_TRUE(plugin->activate(plugin, 44100.0, 1, 512));
    EXPECT_FALSE(plugin->activate(plugin, 44100.0, 1, 512)) << "already active";
    plugin->deactivate(plugin);
}

// A reset is a VST 2.4 host's stop and start: filters cleared, glides
// settled; what follows sounds exactly as it does there.
TEST_F(ClapLifecycle, ResetIsTheVstEditionsStopAndStart)
{
    auto vst = hosttests::started();
    hosttests::snap(*vst);
    vst->setProgram(20);
    ASSERT_TRUE(instance.activate(44100.0, 1024));
    ASSERT_TRUE(instance.loadPreset(20));
    play(1024);
    hosttests::render(*vst, in, 1024);
    instance.clap()->reset(instance.clap());
    hosttests::snap(*vst);
    std::fill(in.begin(), in.end(), 0.0f);
    in[100] = 0.5f;
    play(1024);
    const hosttests::Stereo expected = hosttests::render(*vst, in, 1024);
    EXPECT_EQ(outL, expected.left);
    EXPECT_EQ(outR, expected.right);
}

// An empty block still applies its events, as the format has flush do.
TEST_F(ClapLifecycle, AnEmptyBlockAppliesItsEventsAndProducesNothing)
{
    ASSERT_TRUE(instance.activate());
    InputEvents events;
    events.param(0, 24, 0.25);
    events.param(7, 12, 6.0);  // a time past an empty block is its last sample
    EXPECT_EQ(play(0, &events), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(instance.value(24), 0.25);
    EXPECT_EQ(instance.value(12), 6.0);
    EXPECT_EQ(instance.clap()->process(instance.clap(), nullptr), CLAP_PROCESS_ERROR);
}

TEST_F(ClapLifecycle, FlushWhileInactiveAppliesParameterEvents)
{
    InputEvents events;
    events.param(0, 9, 0.75);
    events.param(0, 26, 2.0);  // Oversampling 4x
    instance.params()->flush(instance.clap(), events.clapList(), nullptr);
    EXPECT_EQ(instance.value(9), 0.75);
    EXPECT_EQ(instance.value(26), 2.0);
    // Nothing to flush, and no lists at all, are fine too.
    InputEvents none;
    OutputEvents out;
    instance.params()->flush(instance.clap(), none.clapList(), out.clapList());
    instance.params()->flush(instance.clap(), nullptr, nullptr);
    EXPECT_EQ(out.size(), 0u);
}

// Events a careless or hostile host might send: every one is ignored, and
// the good ones around them still land.
TEST_F(ClapLifecycle, MalformedUnknownAndDisorderedEventsAreIgnoredOrHeldInOrder)
{
    ASSERT_TRUE(instance.activate(44100.0, 1024));
    InputEvents events;
    events.param(500, 9, 0.5);
    events.param(10, 10, 0.25);  // earlier than the one before: held at 500
    events.param(0, 27, 0.5);    // no such parameter
    events.param(0, UINT32_MAX, 0.5);
    events.param(0, 11, std::numeric_limits<double>::quiet_NaN());
    events.param(0, 13, std::numeric_limits<double>::infinity());  // limited to the range's top
    events.param(5000, 14, 0.125);                                 // past the block: its last sample
    clap_event_param_value shortEvent{};
    shortEvent.header = {sizeof(clap_event_header) + 4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    shortEvent.param_id = 15;
    shortEvent.value = 1.0;
    events.raw(&shortEvent, sizeof shortEvent);
    clap_event_param_value otherSpace{};
    otherSpace.header = {sizeof otherSpace, 0, 7, CLAP_EVENT_PARAM_VALUE, 0};
    otherSpace.param_id = 17;
    otherSpace.value = 1.0;
    events.raw(&otherSpace, sizeof otherSpace);
    clap_event_midi shortMidi{};
    shortMidi.header = {sizeof(clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    events.raw(&shortMidi, sizeof shortMidi);
    clap_event_header unknown{sizeof(clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, 999, 0};
    events.raw(&unknown, sizeof unknown);
    EXPECT_EQ(play(1024, &events), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(instance.value(9), 0.5);
    EXPECT_EQ(instance.value(10), 0.25);
    EXPECT_EQ(instance.value(11), 0.0);
    EXPECT_EQ(instance.value(13), 1.0);
    EXPECT_EQ(instance.value(14), 0.125);
    EXPECT_EQ(instance.value(15), 0.0);
    EXPECT_EQ(instance.value(17), 0.0);
    EXPECT_TRUE(allFinite(outL) && allFinite(outR));
}

TEST_F(ClapLifecycle, MissingMonoOrNullBuffersAreServedWithoutHarm)
{
    ASSERT_TRUE(instance.activate(44100.0, 1024));
    const clap_plugin* plugin = instance.clap();
    float* outputs[2] = {outL.data(), outR.data()};
    float* inputs[2] = {in.data(), in.data()};
    clap_audio_buffer output{outputs, nullptr, 2, 0, 0};
    clap_audio_buffer input{inputs, nullptr, 2, 0, 0};
    InputEvents none;
    clap_process p{};
    p.frames_count = 1024;
    p.in_events = none.clapList();

    // No input: the effect hears silence.
    std::fill(outL.begin(), outL.end(), 1.0f);
    p.audio_outputs = &output;
    p.audio_outputs_count = 1;
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_LT(hosttests::peak(outL), 0.01f);
    // Mono in and out.
    clap_audio_buffer monoIn{inputs, nullptr, 1, 0, 0};
    clap_audio_buffer monoOut{outputs, nullptr, 1, 0, 0};
    p.audio_inputs = &monoIn;
    p.audio_inputs_count = 1;
    p.audio_outputs = &monoOut;
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_GT(hosttests::peak(outL), 0.01f);
    // No output, null channel lists and null events: nothing to write, nothing read.
    p.audio_outputs = nullptr;
    p.audio_outputs_count = 0;
    p.audio_inputs = &input;
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    clap_audio_buffer nullChannels{nullptr, nullptr, 2, 0, 0};
    p.audio_inputs = &nullChannels;
    p.audio_outputs = &nullChannels;
    p.audio_outputs_count = 1;
    p.in_events = nullptr;
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(allFinite(outL) && allFinite(outR));
}

TEST_F(ClapLifecycle, RenderModesAreTakenAndTheLatencyIsZero)
{
    const auto* render = instance.ext<clap_plugin_render>(CLAP_EXT_RENDER);
    EXPECT_FALSE(render->has_hard_realtime_requirement(instance.clap()));
    EXPECT_TRUE(render->set(instance.clap(), CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(instance.clap(), CLAP_RENDER_REALTIME));
    EXPECT_FALSE(render->set(instance.clap(), 7));
    ASSERT_TRUE(instance.activate());
    EXPECT_EQ(instance.ext<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(instance.clap()), 0u);
    EXPECT_EQ(instance.host.log.latencyChanges, 0);
    EXPECT_EQ(instance.host.log.restartRequests, 0);
}

// The Oversampling choice moved inside a block (on the audio thread) asks
// for no restart there, where a host may ignore it: it asks for the main
// thread, and the restart request goes out from on_main_thread, once; the
// reactivation then tells the host the new latency. An inactive instance
// moved from the main thread asks for no restart: it answers the new
// latency from then on (a host loading a session reads it at activation).
TEST_F(ClapLifecycle, ALatencyChangeAsksForItsRestartFromTheMainThread)
{
    const clap_plugin_latency* latency = instance.ext<clap_plugin_latency>(CLAP_EXT_LATENCY);
    HostLog& log = instance.host.log;
    ASSERT_TRUE(instance.activate());
    InputEvents events;
    events.param(10, 26, 2.0);  // 4x
    ASSERT_EQ(play(256, &events), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(log.restartRequests, 0);
    EXPECT_GE(log.callbackRequests, 1);
    instance.clap()->on_main_thread(instance.clap());
    EXPECT_EQ(log.restartRequests, 1);
    instance.clap()->on_main_thread(instance.clap());
    EXPECT_EQ(log.restartRequests, 1);
    instance.deactivate();
    ASSERT_TRUE(instance.activate());
    EXPECT_EQ(log.latencyChanges, 1);
    EXPECT_EQ(latency->get(instance.clap()), 36u);

    instance.deactivate();
    InputEvents toEight;
    toEight.param(0, 26, 3.0);
    instance.params()->flush(instance.clap(), toEight.clapList(), nullptr);
    instance.clap()->on_main_thread(instance.clap());
    EXPECT_EQ(log.restartRequests, 1);
    ASSERT_TRUE(instance.activate());
    EXPECT_EQ(latency->get(instance.clap()), 38u);
    EXPECT_EQ(log.latencyChanges, 1);

    // A host opening a session activates the instance, then loads its state
    // before it processes: the restart is asked as the load returns, without
    // waiting for an on_main_thread the host may never call.
    const std::vector<uint8_t> atEight = instance.saveState();
    InputEvents toOne;
    toOne.param(0, 26, 0.0);
    ASSERT_EQ(play(64, &toOne), CLAP_PROCESS_CONTINUE);
    instance.clap()->on_main_thread(instance.clap());
    EXPECT_EQ(log.restartRequests, 2);
    instance.deactivate();
    ASSERT_TRUE(instance.activate());
    instance.clap()->stop_processing(instance.clap());
    ASSERT_TRUE(instance.loadState(atEight));
    EXPECT_EQ(log.restartRequests, 3);
    instance.clap()->on_main_thread(instance.clap());
    EXPECT_EQ(log.restartRequests, 3);
}

// The format lets the main thread read values, save and load state and load
// presets while the audio thread processes; neither side may see the other's
// half-written data (the ThreadSanitizer phase runs this).
TEST(ClapThreads, MainThreadCallsWhileTheAudioThreadProcesses)
{
    ClapModule module;
    ClapInstance instance(module);
    ASSERT_TRUE(instance.ok());
    ASSERT_TRUE(instance.activate(44100.0, 256));
    const std::vector<uint8_t> record = instance.saveState();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> left = hosttests::noise(0.4f, 256), right = left;
        InputEvents events;
        for (uint32_t i = 0; i < 8; ++i)
            events.param(i * 30, (i * 5) % 27, 0.5);
        events.midi(40, 0xB0, 74, 90);
        OutputEvents out;
        while (!stop.load()) {
            out.clear();
            instance.process(left.data(), right.data(), left.data(), right.data(), 256, &events, &out);
        }
    });
    char text[64];
    for (int round = 0; round < 200; ++round) {
        for (clap_id id = 0; id < 27; ++id) {
            const double value = instance.value(id);
            instance.params()->value_to_text(instance.clap(), id, value, text, sizeof text);
        }
        if (round % 20 == 0) {
            EXPECT_TRUE(instance.loadPreset(round % 64));
            EXPECT_TRUE(instance.loadState(record));
            EXPECT_FALSE(instance.saveState().empty());
        }
    }
    stop = true;
    audio.join();
}

// Data bytes of eight bits are no MIDI: a bound controller given one moves
// nothing (read as signed it would set the parameter below 0).
TEST(ClapMidi, MessagesWithEightBitDataBytesAreIgnored)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), "9 74\n");
    ClapModule module;
    ClapInstance instance(module);
    ASSERT_TRUE(instance.activate());
    std::vector<float> in(64, 0.0f), outL(64), outR(64);
    InputEvents events;
    events.midi(0, 0xB0, 74, 0xEB);
    events.midi(1, 0xB0, 0xCA, 10);
    events.midi(2, 0x30, 74, 10);  // no status byte
    OutputEvents out;
    instance.process(in.data(), in.data(), outL.data(), outR.data(), 64, &events, &out);
    EXPECT_EQ(instance.value(9), 0.0);
    EXPECT_EQ(out.size(), 0u);
    events.clear();
    events.midi(3, 0xB0, 74, 127);
    instance.process(in.data(), in.data(), outL.data(), outR.data(), 64, &events, &out);
    EXPECT_EQ(instance.value(9), 1.0);
}
