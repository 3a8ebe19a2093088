// Editor gestures on their way to the host: the editor (main thread) adds
// them, and the next process or params.flush (audio thread, or the main
// thread while inactive) hands them on as output events. One writer, one
// reader, no lock: a ring of fixed size whose two counters are atomics.
// When the ring is full a gesture is dropped; its value is already applied
// to the effect, so only the host's copy of it lags until the next one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct clapGesture {
    enum Kind : uint8_t { Begin, Value, End };
    Kind kind = Value;
    int index = 0;
    float value = 0.0f;  // the host value, for Value
};

class clapGestureQueue {
public:
    static constexpr uint32_t kCapacity = 1024;

    bool push(const clapGesture& gesture)
    {
        const uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - read.load(std::memory_order_acquire) >= kCapacity)
            return false;
        ring[tail % kCapacity] = gesture;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool pop(clapGesture& gesture)
    {
        const uint32_t head = read.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire))
            return false;
        gesture = ring[head % kCapacity];
        read.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<clapGesture, kCapacity> ring{};
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> read{0};
};
