// Real-time safety of the CLAP edition's audio thread: process (parameter
// events at any sample, MIDI controllers bound in the map file, notes, empty
// and one-frame blocks, audio in place, output events) and params.flush while
// active allocate nothing, free nothing and wait for nothing, for every
// factory program; so does handing editor gestures to the host from process.
// The allocator and the blocking calls are interposed for this whole program
// (realtime_counting.h); only the audio thread's own calls are counted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clap_host.h"
#include "hosttests_audio.h"
#include "midi_temp_config_home.h"
#include "realtime_counting.h"
#include "zelEditorLayout.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_private_display.h"

using namespace claptest;

namespace {

constexpr uint32_t kFrames = 256;
constexpr int kBlocks = 32;
const char* const kBindings = "20 20\n16 21\n12 22\n8 23\n9 1\n21 74\n22 71\n23 7\n24 7\n25 93\n";
const uint8_t kBoundControllers[] = {20, 21, 22, 23, 1, 74, 71, 7, 93};

class ClapRealtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(config.brackwater());
        writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), kBindings);
        instance = std::make_unique<ClapInstance>(module);
        ASSERT_TRUE(instance->ok());
        ASSERT_TRUE(instance->activate(44100.0, kFrames));
        // Every block's events laid out before the audio thread needs them.
        for (int b = 0; b < kBlocks; ++b) {
            auto events = std::make_unique<InputEvents>();
            for (int k = 0; k < 3; ++k) {
                const clap_id id = static_cast<clap_id>((b * 3 + k) % 27);
                clap_param_info info{};
                instance->params()->get_info(instance->clap(), id, &info);
                const double position = static_cast<double>((b * 7 + k * 3) % 10) / 9.0;
                events->param(static_cast<uint32_t>(k * 100), id,
                              info.min_value + position * (info.max_value - info.min_value));
            }
            events->midi(10, static_cast<uint8_t>(0xB0 | (b % 16)), kBoundControllers[(b * 2) % 9], (b * 37) % 128);
            events->midi(120, 0xB0, kBoundControllers[(b * 2 + 1) % 9], (b * 11) % 128);
            events->midi(130, 0x90, 60, 100);
            blockEvents.push_back(std::move(events));
        }
        left = hosttests::noise(0.5f, kFrames);
        right = hosttests::sine(440.0, 0.7f, kFrames);
    }

    // What the host's audio thread does, counted.
    Counts playCounted()
    {
        out.clear();
        return counted([&] {
            for (int b = 0; b < kBlocks; ++b) {
                instance->process(left.data(), right.data(), left.data(), right.data(), kFrames,
                                  blockEvents[static_cast<size_t>(b)].get(), &out);
                instance->process(left.data(), right.data(), left.data(), right.data(), 0, &empty, &out);
                instance->process(left.data(), right.data(), left.data(), right.data(), 1, &empty, &out);
                instance->params()->flush(instance->clap(), blockEvents[static_cast<size_t>(b)]->clapList(),
                                          out.clapList());
            }
        });
    }
    void expectNothingCounted(const Counts& counts, const std::string& what)
    {
        EXPECT_EQ(counts.allocations, 0) << what;
        EXPECT_EQ(counts.frees, 0) << what;
        EXPECT_EQ(counts.lockWaits, 0) << what;
        for (uint32_t i = 0; i < kFrames; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << what;
    }

    TempConfigHome config;
    ClapModule module;
    std::unique_ptr<ClapInstance> instance;
    std::vector<std::unique_ptr<InputEvents>> blockEvents;
    InputEvents empty;
    OutputEvents out;
    std::vector<float> left, right;
};

}  // namespace

TEST_F(ClapRealtime, EveryFactoryProgramProcessesWithoutAllocatingOrWaiting)
{
    for (int program = 0; program < 64; ++program) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(instance->loadPreset(program));
        instance->clap()->reset(instance->clap());
        expectNothingCounted(playCounted(), "program " + std::to_string(program));
    }
    // The bound controllers were heard and reported back.
    EXPECT_GT(out.size(), 0u);
}

// Editor gestures queued on the main thread go out from process, and an
// open editor adds nothing to the audio thread.
TEST_F(ClapRealtime, HandingEditorGesturesToTheHostAllocatesNothing)
{
    editortest::PrivateEditorDisplay display(kEditorWidth, kEditorHeight);
    if (const char* why = display.unavailable())
        GTEST_SKIP() << why;
    const clap_plugin_gui* gui = instance->gui();
    ASSERT_TRUE(gui->create(instance->clap(), CLAP_WINDOW_API_X11, false));
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = display.hostWindow();
    ASSERT_TRUE(gui->set_parent(instance->clap(), &window));
    const auto* timers = instance->ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    ASSERT_EQ(instance->host.log.timers.size(), 1u);
    const clap_id timer = instance->host.log.timers.begin()->first;
    for (int i = 0; i < 3; ++i)
        timers->on_timer(instance->clap(), timer);
    std::vector<Window> children = display.x11().children(display.hostWindow());
    ASSERT_EQ(children.size(), 1u);
    for (int round = 0; round < 4; ++round) {
        // The Mode button: a begin, a value and an end for the host.
        display.x11().click(children[0], 54, 298);
        for (int i = 0; i < 3; ++i)
            timers->on_timer(instance->clap(), timer);
        expectNothingCounted(playCounted(), "round " + std::to_string(round));
        ASSERT_GT(out.size(), 0u);
        EXPECT_EQ(out.header(0).type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    }
    gui->destroy(instance->clap());
}

// The counters see inside the CLAP module: making an instance allocates.
TEST(ClapRealtimeCounters, SeeTheModulesAllocations)
{
    ClapModule module;
    ASSERT_TRUE(module.ok());
    std::unique_ptr<ClapInstance> instance;
    const Counts made = counted([&] { instance = std::make_unique<ClapInstance>(module); });
    ASSERT_TRUE(instance->ok());
    EXPECT_GT(made.allocations, 10);
    const Counts closed = counted([&] { instance.reset(); });
    EXPECT_GT(closed.frees, 10);
}
