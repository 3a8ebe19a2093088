// Real-time safety of the VST3 edition's process call: with parameter
// changes inside blocks, control changes through the mapping's parameters
// (bound ones from a map file), moved parameters and changed values reported
// into the host's output queues, and empty and one-frame calls, process
// allocates nothing, frees nothing and never waits, for every factory program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>

#include "hosttests_audio.h"
#include "midi_temp_config_home.h"
#include "realtime_counting.h"
#include "vst3_host.h"
#include "vst3_parameter_ids.h"

namespace {

using namespace vst3host;

constexpr int kBlockFrames = 256;
constexpr int kBlocks = 32;
const char* const kBindings = "20 20\n16 21\n12 22\n8 23\n9 1\n21 74\n22 71\n23 7\n24 7\n25 93\n";
const int kControllers[] = {20, 21, 22, 23, 1, 74, 71, 7, 93, 64};

}  // namespace

TEST(Vst3RealtimeSafety, ProcessWithChangesControllersAndReportsAllocatesNothingAndNeverWaits)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"), kBindings);
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok()) << module.error;
    Instance instance(module, 44100.0, kBlockFrames);
    ASSERT_TRUE(instance.ok());
    std::vector<float> left = hosttests::noise(0.5f, kBlockFrames), right = hosttests::sine(440.0, 0.7f, kBlockFrames);
    float* io[2] = {left.data(), right.data()};

    for (int program = 0; program < 64; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        // The user-interface side, not counted: the program, a stop and start.
        instance.controller->setParamNormalized(kProgramChangeParamId, program / 63.0);
        instance.component->setActive(0);
        instance.component->setActive(1);
        size_t reported = 0;
        const Counts counts = counted([&] {
            for (int b = 0; b < kBlocks; ++b) {
                for (int k = 0; k < 3; ++k) {
                    const ParamID id = static_cast<ParamID>((b * 3 + k) % 27);
                    const double own = instance.controller->getParamNormalized(id);
                    instance.in.add(id, k * 90, std::fmod(own + 0.13 * (k + 1), 1.0));
                }
                for (int k = 0; k < 2; ++k)
                    instance.in.add(kFirstControllerParamId + static_cast<ParamID>(kControllers[(b * 2 + k) % 10]),
                                    40 + k * 100, ((b * 37 + k * 64) % 128) / 127.0);
                instance.process(io, io, kBlockFrames);
                reported += instance.out.used;
                instance.process(io, io, 0);
                instance.process(io, io, 1);
            }
        });
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.frees, 0);
        EXPECT_EQ(counts.lockWaits, 0);
        // The program's values and the bound controllers' moves went out.
        EXPECT_GT(reported, 27u);
        for (int i = 0; i < kBlockFrames; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    }
}

// The counters see inside the module: making and releasing an instance
// allocates and frees there, and a lock in this program counts.
TEST(Vst3RealtimeCounters, SeeTheModulesAllocationsAndThisProgramsLocks)
{
    Module module(TRESSMOR_VST3_BUNDLE);
    ASSERT_TRUE(module.ok());
    std::unique_ptr<Instance> instance;
    const Counts made = counted([&] { instance = std::make_unique<Instance>(module); });
    ASSERT_TRUE(instance->ok());
    const Counts closed = counted([&] { instance->close(); });
    EXPECT_GT(made.allocations, 10);
    EXPECT_GT(closed.frees, 10);
#ifndef __SANITIZE_THREAD__
    std::mutex mutex;
    const Counts locked = counted([&] { std::lock_guard<std::mutex> hold(mutex); });
    EXPECT_EQ(locked.lockWaits, 1);
#endif
}
