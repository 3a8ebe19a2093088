// Host torture, through the plug-in module as validators drive it: block sizes
// of every kind, in-place buffers, processing on a thread that did not make the
// instance, sample rates from 22050 to 384000 and odd ones, programs switched
// while processing, a user-interface thread automating everything while the
// audio thread runs, silence after a loud burst, and beyond what hosts
// promise: rate and block-size changes without a suspend, a block size of 0,
// text queries for every index.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "hosttests_audio.h"
#include "plugin_fixture.h"
#include "zelEditorLayout.h"
#include "torture_support.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_private_display.h"

namespace {

using namespace hosttests;
using namespace torture;

// Every eighth program, both modes and all engines among them.
const std::vector<VstInt32> kSomePrograms = {0, 8, 16, 24, 32, 40, 48, 56, 63};

// Renders through the given sequence of block sizes (repeated), in separate
// buffers; a size of 0 is a call with no frames.
Stereo renderInBlocks(VstPlugin& plugin, const std::vector<float>& in, const std::vector<int>& sizes)
{
    Stereo out{std::vector<float>(in.size()), std::vector<float>(in.size())};
    std::vector<float> left(in), right(in);
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = -0.5f * right[i];
    size_t start = 0;
    for (size_t k = 0; start < in.size(); ++k) {
        int frames = std::min<int>(sizes[k % sizes.size()], static_cast<int>(in.size() - start));
        float* inputs[2] = {left.data() + start, right.data() + start};
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        plugin.processReplacing(inputs, outputs, frames);
        start += static_cast<size_t>(frames);
    }
    return out;
}

}  // namespace

// The control step keeps its count across calls, so how a host cuts the audio
// into blocks never changes a sample, whatever it announced with setBlockSize.
TEST(HostTorture, AnyBlockSizesGiveTheSameSamplesAsOneSteadySize)
{
    const std::vector<int> ragged = {0, 1, 2, 3, 5, 31, 32, 33, 0, 63, 1000, 4099, 7, 1};
    std::vector<float> in = richSignal(16384);
    for (VstInt32 program : kSomePrograms) {
        auto steady = startedWithProgram(program, 44100.0f, 64);
        ASSERT_NE(steady, nullptr);
        Stereo expected = renderInBlocks(*steady, in, {64});
        auto cut = startedWithProgram(program, 44100.0f, 64);
        Stereo got = renderInBlocks(*cut, in, ragged);
        ASSERT_TRUE(saneOutput(got)) << programLabel(*cut, program);
        ASSERT_EQ(got.left, expected.left) << programLabel(*cut, program);
        ASSERT_EQ(got.right, expected.right) << programLabel(*cut, program);
    }
}

TEST(HostTorture, InPlaceBuffersGiveTheSameSamplesAsSeparateOnes)
{
    std::vector<float> in = richSignal(8192, 0.8f);
    for (VstInt32 program : kSomePrograms) {
        auto separate = startedWithProgram(program);
        Stereo expected = render(*separate, in, 256);
        auto inPlace = startedWithProgram(program);
        Stereo got{in, in};
        for (size_t start = 0; start < in.size(); start += 256) {
            float* io[2] = {got.left.data() + start, got.right.data() + start};
            inPlace->processReplacing(io, io, 256);
        }
        ASSERT_EQ(got.left, expected.left) << programLabel(*inPlace, program);
        ASSERT_EQ(got.right, expected.right) << programLabel(*inPlace, program);
    }
}

// Switched from rate to rate, with a suspend in between or without, an
// instance plays a tone as loud as one that was started at that rate.
TEST(HostTorture, EverySampleRateWithAndWithoutSuspendSoundsAsAFreshStart)
{
    const float rates[] = {22050.0f, 32000.0f, 88200.0f, 96000.0f, 192000.0f, 384000.0f, 1234.5678f, 44100.0f, 8000.0f};
    for (VstInt32 program : {0, 13, 37}) {
        auto plugin = startedWithProgram(program);
        for (size_t k = 0; k < sizeof rates / sizeof rates[0]; ++k) {
            float rate = rates[k];
            int frames = static_cast<int>(rate * 0.25f);
            // A tone well inside every band limit of this rate.
            std::vector<float> in = sine(rate / 40.0, 0.5f, frames, rate);
            bool withSuspend = k % 2 == 0;
            if (withSuspend)
                plugin->suspend();
            plugin->setSampleRate(rate);
            plugin->setBlockSize(512);
            if (withSuspend)
                plugin->resume();
            Stereo out = render(*plugin, in, 512);
            ASSERT_TRUE(saneOutput(out)) << rate;
            auto fresh = startedWithProgram(program, rate);
            Stereo expected = render(*fresh, in, 512);
            // Measured once the glide of a switch without suspend has settled.
            size_t from = static_cast<size_t>(frames / 2);
            EXPECT_NEAR(levelDb(out.left, from), levelDb(expected.left, from), 0.5)
                << programLabel(*plugin, program) << " at " << rate
                << (withSuspend ? " after suspend" : " without suspend");
        }
    }
}

TEST(HostTorture, ProgramsInRandomOrderWhileProcessingStaySane)
{
    auto plugin = startedWithProgram(0);
    std::vector<VstInt32> order;
    for (int pass = 0; pass < 3; ++pass)
        for (VstInt32 p = 0; p < kPrograms; ++p)
            order.push_back(p);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261218));
    std::vector<float> loud = richSignal(128, 3.0f);
    for (VstInt32 program : order) {
        plugin->setProgram(program);
        Stereo out = render(*plugin, loud, 128);
        ASSERT_TRUE(saneOutput(out)) << programLabel(*plugin, program);
        ASSERT_EQ(plugin->program(), program);
    }
}

// Denormals are kept away inside each processor: when a loud burst has died
// away in silence, no output sample is subnormal, in any program.
TEST(HostTorture, SilenceAfterALoudBurstHasNoSubnormalOutput)
{
    const int rate = 44100;
    std::vector<float> burst = noise(4.0f, rate / 4);
    std::vector<float> silence(static_cast<size_t>(2 * rate), 0.0f);
    for (VstInt32 program = 0; program < kPrograms; ++program) {
        auto plugin = startedWithProgram(program);
        ASSERT_TRUE(saneOutput(render(*plugin, burst, 512))) << programLabel(*plugin, program);
        Stereo out = render(*plugin, silence, 512);
        ASSERT_TRUE(saneOutput(out));
        for (const std::vector<float>* channel : {&out.left, &out.right}) {
            auto subnormal = std::find_if(channel->begin(), channel->end(),
                                          [](float s) { return std::fpclassify(s) == FP_SUBNORMAL; });
            ASSERT_EQ(subnormal, channel->end())
                << programLabel(*plugin, program) << ": sample " << (subnormal - channel->begin())
                << " of the silence is " << *subnormal;
        }
    }
}

// ---- beyond what hosts promise

// Each text query of every index (wild ones too) gets a buffer of exactly its
// VST size with guard bytes behind it; after a block size of 0 and a call with
// no frames, nothing is written past the size and every text is terminated.
TEST(HostTortureBeyondPromises, TextQueriesOfEveryIndexStayInsideTheirSizes)
{
    auto plugin = startedWithProgram(5);
    plugin->setBlockSize(0);
    float* none[2] = {nullptr, nullptr};
    plugin->processReplacing(none, none, 0);
    struct Query {
        VstInt32 opcode;
        size_t size;
        bool terminated;
    };
    const Query queries[] = {
        {effGetProgramName, kVstMaxProgNameLen + 1, true},
        {effGetParamLabel, kVstMaxParamStrLen + 1, true},
        {effGetParamDisplay, kVstMaxParamStrLen + 1, true},
        {effGetParamName, kVstMaxParamStrLen + 1, true},
        {effGetProgramNameIndexed, kVstMaxProgNameLen + 1, true},
        {effGetEffectName, kVstMaxEffectNameLen + 1, true},
        {effGetVendorString, kVstMaxVendorStrLen + 1, true},
        {effGetProductString, kVstMaxProductStrLen + 1, true},
        {effGetParameterProperties, sizeof(HostParameterProperties), false},
        {effGetErrorText, 256, false},
        {effShellGetNextPlugin, kVstMaxProductStrLen + 1, false},
    };
    std::vector<VstInt32> indices;
    for (VstInt32 i = -70; i < 300; ++i)
        indices.push_back(i);
    for (VstInt32 wild :
         {std::numeric_limits<VstInt32>::min(), std::numeric_limits<VstInt32>::max(), 1 << 20, -(1 << 20)})
        indices.push_back(wild);
    constexpr size_t kGuard = 64;
    for (const Query& q : queries)
        for (VstInt32 index : indices) {
            std::vector<unsigned char> buffer(q.size + kGuard, 0xA5);
            plugin->dispatch(q.opcode, index, -1, buffer.data());
            for (size_t g = q.size; g < buffer.size(); ++g)
                ASSERT_EQ(buffer[g], 0xA5) << "opcode " << q.opcode << " index " << index << " wrote byte " << g;
            // A refused program index leaves the host's buffer as it was.
            if (q.opcode == effGetProgramNameIndexed && (index < 0 || index > 63)) {
                for (size_t g = 0; g < q.size; ++g)
                    ASSERT_EQ(buffer[g], 0xA5) << "program " << index << " wrote byte " << g;
            } else if (q.terminated) {
                ASSERT_NE(std::memchr(buffer.data(), 0, q.size), nullptr)
                    << "opcode " << q.opcode << " index " << index;
            }
        }
    // And the instance still works.
    std::vector<float> in = sine(441.0, 0.5f, 4096);
    ASSERT_TRUE(saneOutput(render(*plugin, in, 100)));
}

TEST(HostTortureBeyondPromises, RateAndBlockSizeChangesBetweenBlocksWithoutSuspendStaySane)
{
    const float rates[] = {48000.0f, 22050.0f, 384000.0f, 1234.5678f, 96000.0f, 44100.0f, 32000.0f, 192000.0f};
    const VstInt32 announced[] = {0, 1, 16, 4096, 7, -5, 512};
    std::vector<float> in = richSignal(8192, 1.5f);
    for (VstInt32 program : kSomePrograms) {
        auto plugin = startedWithProgram(program);
        size_t start = 0;
        for (int block = 0; start + 300 <= in.size(); ++block) {
            plugin->setSampleRate(rates[block % 8]);
            plugin->setBlockSize(announced[block % 7]);
            int frames = 1 + (block * 37) % 300;  // mostly more than was announced
            std::vector<float> l(in.begin() + static_cast<long>(start), in.begin() + static_cast<long>(start) + frames);
            std::vector<float> r(l);
            plugin->processStereo(l, r);
            ASSERT_TRUE(saneOutput(l)) << programLabel(*plugin, program) << " block " << block;
            ASSERT_TRUE(saneOutput(r)) << programLabel(*plugin, program) << " block " << block;
            start += static_cast<size_t>(frames);
        }
    }
}

// Rates no host would send but that are neither zero, negative nor non-finite:
// they are survived, and a return to 44100 Hz with a suspend gives the
// instance back its ordinary sound.
TEST(HostTortureBeyondPromises, ExtremeRatesAreSurvivedAndAReturnTo44100Recovers)
{
    const float extreme[] = {1e-45f, 1e-3f, 1.0f, 100.0f, 1e7f, 1e9f, FLT_MAX};
    std::vector<float> loud = richSignal(2048, 2.0f);
    std::vector<float> tone = sine(1000.0, 0.5f, 44100);
    for (VstInt32 program : kSomePrograms) {
        auto reference = startedWithProgram(program);
        double expected = levelDb(render(*reference, tone, 512).left, 22050);
        auto plugin = startedWithProgram(program);
        for (float rate : extreme) {
            plugin->setSampleRate(rate);
            ASSERT_TRUE(saneOutput(render(*plugin, loud, 256))) << programLabel(*plugin, program) << " at " << rate;
        }
        plugin->suspend();
        plugin->setSampleRate(44100.0f);
        plugin->resume();
        Stereo out = render(*plugin, tone, 512);
        ASSERT_TRUE(saneOutput(out));
        EXPECT_NEAR(levelDb(out.left, 22050), expected, 0.5) << programLabel(*plugin, program);
    }
}

// The host promises not to change the rate while processReplacing runs; here
// another thread does exactly that, and the block size too. Nothing is
// asserted but survival and bounded, finite output (data races by design:
// skipped under ThreadSanitizer, which would report them).
TEST(HostTortureBeyondPromises, RateChangesFromAnotherThreadDuringProcessingAreSurvived)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the host's data races are the subject of this test";
#endif
    for (VstInt32 program : {0, 21, 42, 63}) {
        auto plugin = startedWithProgram(program);
        std::atomic<bool> done{false};
        std::thread changer([&] {
            const float rates[] = {48000.0f, 22050.0f, 384000.0f, 1234.5678f, 96000.0f, 44100.0f};
            for (int k = 0; !done.load(); ++k) {
                plugin->setSampleRate(rates[k % 6]);
                plugin->setBlockSize(k % 600);
            }
        });
        std::vector<float> in = richSignal(64, 1.5f);
        bool sane = true;
        for (int block = 0; block < 1500 && sane; ++block) {
            std::vector<float> l(in), r(in);
            plugin->processStereo(l, r);
            sane = saneOutput(l) && saneOutput(r);
        }
        done = true;
        changer.join();
        EXPECT_TRUE(sane) << programLabel(*plugin, program);
    }
}

// ---- threads

TEST(HostTortureThreads, ProcessingOnAThreadThatDidNotMakeTheInstanceMatches)
{
    std::vector<float> in = richSignal(8192);
    for (VstInt32 program : {3, 30, 60}) {
        auto here = startedWithProgram(program);
        Stereo expected = render(*here, in, 512);
        auto there = startedWithProgram(program);
        Stereo got;
        std::thread audio([&] { got = render(*there, in, 512); });
        audio.join();
        ASSERT_EQ(got.left, expected.left) << programLabel(*there, program);
        ASSERT_EQ(got.right, expected.right) << programLabel(*there, program);
    }
}

// A user-interface thread sets every parameter over and over (engine types,
// the mode and programs included) while the audio thread processes 500 blocks
// of 32 samples.
TEST(HostTortureThreads, AUserInterfaceThreadSetsEveryParameterWhileAudioProcesses)
{
    auto plugin = startedWithProgram(0);
    plugin->setBlockSize(32);
    std::atomic<bool> done{false};
    std::atomic<long> changes{0};
    std::thread ui([&] {
        const float values[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.999f, 0.1f};
        for (int k = 1; !done.load(); ++k) {
            for (VstInt32 index = 0; index < kParameters; ++index) {
                plugin->setParameter(index, values[(k + index) % 7]);
                ++changes;
            }
            if (k % 16 == 0)
                plugin->setProgram(k / 16 % kPrograms);
        }
    });
    // The audio starts once the automation has.
    while (changes.load() == 0)
        std::this_thread::yield();
    std::vector<float> in = richSignal(32 * 500, 1.2f);
    bool sane = true;
    for (int block = 0; block < 500 && sane; ++block) {
        std::vector<float> l(in.begin() + block * 32, in.begin() + (block + 1) * 32), r(l);
        plugin->processStereo(l, r);
        sane = saneOutput(l) && saneOutput(r);
    }
    long during = changes.load();
    done = true;
    ui.join();
    EXPECT_TRUE(sane);
    EXPECT_GT(during, kParameters) << "the automation ran alongside the audio";
}

// The editor is opened before the host has set any sample rate or block size;
// then the host starts and the audio thread runs while the user-interface
// thread idles the editor and automates.
TEST(HostTortureThreads, EditorOpenedBeforeAnyRateThenIdledWhileAudioRuns)
{
    auto plugin = loadTressmor();
    ASSERT_NE(plugin, nullptr);
    if ((plugin->effect()->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "the plug-in has no editor";
    editortest::PrivateEditorDisplay display(kEditorWidth, kEditorHeight);
    if (const char* why = display.unavailable())
        GTEST_SKIP() << why;
    editortest::X11Client& x11 = display.x11();
    Window host = display.hostWindow();
    plugin->dispatch(effOpen);
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)), 1);
    plugin->dispatch(effEditIdle);
    plugin->start(48000.0f, 256);

    std::atomic<bool> done{false};
    std::atomic<bool> sane{true};
    std::thread audio([&] {
        std::vector<float> in = richSignal(256, 1.2f, 48000.0);
        for (int block = 0; block < 400 && sane; ++block) {
            std::vector<float> l(in), r(in);
            plugin->processStereo(l, r);
            sane = saneOutput(l) && saneOutput(r);
        }
        done = true;
    });
    for (int k = 0; !done.load(); ++k) {
        plugin->setParameter(k % kParameters, static_cast<float>(k % 8) / 7.0f);
        plugin->dispatch(effEditIdle);
    }
    audio.join();
    EXPECT_TRUE(sane.load());
    plugin->dispatch(effEditClose);
    x11.syncNow();
    std::vector<float> l = sine(480.0, 0.5f, 2048, 48000.0), r(l);
    plugin->processStereo(l, r);
    EXPECT_TRUE(saneOutput(l));
}
