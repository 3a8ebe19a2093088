// A timer and a descriptor watch registered with a host's Linux run loop. The
// host calls them on its user-interface thread; they call their owner back
// until the owner detaches. The client is reference counted on its own, so a
// run loop that keeps a reference a little longer than the owner lives never
// reaches freed memory.
#pragma once

#include <atomic>

#include "vst3_iview.h"

namespace vst3 {

class RunLoopClient final : public Linux::ITimerHandler, public Linux::IEventHandler {
public:
    using Callback = void (*)(void* owner);

    // Registers a timer every milliseconds and, for fd >= 0, a watch on fd; each
    // calls tick(owner). Null when the loop takes neither.
    static RunLoopClient* attach(Linux::IRunLoop* loop, uint64 milliseconds, int fd, Callback tick, void* owner);
    // Unregisters both, forgets the owner and drops the owner's reference.
    void detach();

    tresult queryInterface(const TUID iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;
    void onTimer() override;
    void onFDIsSet(Linux::FileDescriptor fd) override;

private:
    RunLoopClient(Linux::IRunLoop* loop, Callback tick, void* owner);
    ~RunLoopClient();
    void call();

    std::atomic<uint32> references{1};
    Linux::IRunLoop* loop;
    Callback tick;
    void* owner;
    bool timer = false;
    bool watch = false;
    // A tick that leads to a detach (the host closes the editor from inside
    // it) must not call on.
    bool calling = false;
};

}  // namespace vst3
