// Stress: many instances made and destroyed in one process, and several
// instances processing at once, each on its own thread, clean under the
// sanitizers (the suites named ...Threads run under ThreadSanitizer too).
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "hosttests_audio.h"
#include "midi_temp_config_home.h"
#include "open_descriptors.h"
#include "plugin_fixture.h"
#include "torture_support.h"

namespace {

using namespace hosttests;
using namespace torture;

using testsupport::openFileDescriptors;

}  // namespace

TEST(StressInstances, ManyAreMadeUsedAndDestroyedInOneProcess)
{
    TempConfigHome config;
    std::vector<float> in = richSignal(512, 0.8f);
    int descriptors = openFileDescriptors();
    for (int round = 0; round < 150; ++round) {
        auto plugin = startedWithProgram(round % kPrograms);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(saneOutput(render(*plugin, in, 512))) << round;
    }
    // Many alive at once, destroyed in an order other than the one they were made in.
    std::vector<std::unique_ptr<VstPlugin>> alive;
    for (int k = 0; k < 48; ++k) {
        alive.push_back(startedWithProgram((k * 5) % kPrograms));
        ASSERT_NE(alive.back(), nullptr);
    }
    for (auto& plugin : alive)
        ASSERT_TRUE(saneOutput(render(*plugin, in, 128)));
    for (size_t k = 0; k < alive.size(); k += 2)
        alive[k].reset();
    for (auto& plugin : alive) {
        if (plugin != nullptr) {
            ASSERT_TRUE(saneOutput(render(*plugin, in, 128)));
        }
    }
    alive.clear();
    EXPECT_EQ(openFileDescriptors(), descriptors);
}

// Eight threads, each making its own instance, playing a program of its own
// and destroying the instance, twice over, all at the same time. Each output
// matches the level of the same program played alone (the instances share only
// the resonant filters' alternating offset, which moves the output by far less
// than 0.1 dB).
TEST(StressThreads, EachInstanceOnItsOwnThreadPlaysAsItDoesAlone)
{
    TempConfigHome config;
    constexpr int kThreads = 8;
    constexpr int kBlocks = 120;
    constexpr int kBlock = 256;
    std::vector<float> in = richSignal(kBlocks * kBlock, 0.7f);
    std::vector<double> alone(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        auto plugin = startedWithProgram(t * 8 + 3);
        alone[static_cast<size_t>(t)] = levelDb(render(*plugin, in, kBlock).left, in.size() / 2);
    }
    std::vector<double> together(kThreads * 2, -999.0);
    std::vector<int> sane(kThreads * 2, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int pass = 0; pass < 2; ++pass) {
                auto plugin = startedWithProgram(t * 8 + 3);
                if (plugin == nullptr)
                    return;
                Stereo out = render(*plugin, in, kBlock);
                size_t slot = static_cast<size_t>(t * 2 + pass);
                sane[slot] = saneOutput(out) ? 1 : 0;
                together[slot] = levelDb(out.left, in.size() / 2);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int pass = 0; pass < 2; ++pass) {
            size_t slot = static_cast<size_t>(t * 2 + pass);
            EXPECT_EQ(sane[slot], 1) << "thread " << t << " pass " << pass;
            EXPECT_NEAR(together[slot], alone[static_cast<size_t>(t)], 0.1) << "thread " << t << " pass " << pass;
        }
}
