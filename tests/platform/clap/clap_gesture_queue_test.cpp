// The queue that carries editor gestures from the main thread to the next
// process or flush: order kept across the ring's wrap, a full ring refusing
// the newest gesture rather than overwriting the oldest, and one writer and
// one reader on two threads seeing every gesture once, in order.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "clap_gesture_queue.h"

namespace {

clapGesture value(int index)
{
    return {clapGesture::Value, index, static_cast<float>(index) * 0.5f};
}

}  // namespace

TEST(ClapGestureQueue, KeepsOrderAcrossManyWrapsOfTheRing)
{
    clapGestureQueue queue;
    int next = 0, expected = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE(queue.push(value(next++)));
        clapGesture got;
        while (queue.pop(got)) {
            ASSERT_EQ(got.index, expected);
            ASSERT_EQ(got.value, static_cast<float>(expected) * 0.5f);
            ++expected;
        }
    }
    EXPECT_EQ(expected, next);
}

TEST(ClapGestureQueue, AFullRingRefusesTheNewestAndKeepsTheRest)
{
    clapGestureQueue queue;
    for (uint32_t i = 0; i < clapGestureQueue::kCapacity; ++i)
        ASSERT_TRUE(queue.push(value(static_cast<int>(i))));
    EXPECT_FALSE(queue.push(value(-1)));
    clapGesture got;
    ASSERT_TRUE(queue.pop(got));
    EXPECT_EQ(got.index, 0);
    EXPECT_TRUE(queue.push(value(5000)));
    int last = 0;
    while (queue.pop(got))
        last = got.index;
    EXPECT_EQ(last, 5000);
    EXPECT_FALSE(queue.pop(got));
}

// The ThreadSanitizer phase runs this one.
TEST(ClapGestureQueueConcurrency, OneWriterAndOneReaderSeeEveryGestureOnceInOrder)
{
    clapGestureQueue queue;
    constexpr int kCount = 200000;
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i)
            while (!queue.push({static_cast<clapGesture::Kind>(i % 3), i, static_cast<float>(i)}))
                std::this_thread::yield();
    });
    int expected = 0;
    clapGesture got;
    while (expected < kCount) {
        if (!queue.pop(got)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(got.index, expected);
        ASSERT_EQ(got.kind, static_cast<clapGesture::Kind>(expected % 3));
        ASSERT_EQ(got.value, static_cast<float>(expected));
        ++expected;
    }
    writer.join();
}
