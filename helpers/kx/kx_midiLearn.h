#pragma once

// MIDI learn and dispatch for one plug-in instance.
//
// The user arms a parameter (a modifier click on its control); the next controller
// that sends twice in a row is bound to it and the map is saved. While nothing is
// armed, a controller message sets every parameter bound to it to value/127, in
// binding order. Clicking the armed control again removes all of its bindings.
//
// Threads: midiMessage/midiController come from the host's event thread (normally
// the audio thread) and never wait; handleSpecialClick comes from the editor's
// thread and may wait briefly. The learn state lives beside the map under the map
// guard of kx_midiBindings, so a click and a controller message never interleave.
// A message that finds the guard taken (the editor is in a click) goes into a small
// queue and is handled, in arrival order, by whichever thread next holds the guard:
// the editor thread right after its click, or the event thread at its next message.
// setParameter and highlightControl are therefore called with the guard held, on
// either thread, one at a time: they must not block and must not call back into
// this object. saveMap runs outside the guard, one save at a time, and never on
// the event thread: a change made there (a completed learn) is only recorded, and
// mapChanged tells the owner, which has savePendingChanges called on a thread that
// may wait (kx_midiMapWriter does that). A click saves on the editor thread.
//
// lastCtrl, the controller of the last message seen while armed, is one value for
// the whole process, shared by every instance; it is reset only when a learn
// completes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "kx_midiBindings.h"

class kx_midiLearn {
public:
    struct Callbacks {
        // The instance's own parameter setter, without notifying the host.
        std::function<void(int parameter, float value)> setParameter;
        // Shows or removes the learn highlight; leave it out while there is no editor.
        std::function<void(int parameter, bool on)> highlightControl;
        // Writes a copy of the map to the map file / fills the map from it.
        kx_midiBindings::Saver saveMap;
        kx_midiBindings::Loader loadMap;
        // Event thread, after it changed the bindings: must neither wait nor
        // allocate. The change is saved by the next savePendingChanges.
        std::function<void()> mapChanged;
    };

    struct Status {
        int learnState;  // 0 idle, 1 armed
        int learnParam;  // meaningful while armed
    };

    static constexpr int8_t kNoController = -1;
    static std::atomic<int8_t> lastCtrl;

    // Bindings to parameters outside 0..parameterCount-1 (possible only from an
    // edited file) are kept and saved but never dispatched.
    kx_midiLearn(int parameterCount, Callbacks callbacks);

    // Fills the bindings from the map file, once, before any event arrives.
    int loadBindings();

    // Event thread. One MIDI message (status byte, two data bytes); only control
    // changes, on any channel, have an effect.
    void midiMessage(const char* data, int sampleOffset);
    // Event thread. One control change; the sample offset is not used.
    void midiController(int8_t controller, int8_t value, int sampleOffset);

    // Editor thread: a learn click on the control of parameter index.
    void handleSpecialClick(int index);

    // Any thread but the event thread (waits for the guards): writes the newest
    // map if the event thread changed it since the last save, then handles
    // messages that arrived meanwhile. Answers the last save's result, or 0.
    int savePendingChanges();

    // Editor thread (takes the guard).
    Status status();
    kx_midiBindings& bindings() { return midiMap; }

    // The value/127 scale factor, in single precision: 127 gives exactly 1.0.
    static constexpr float kControllerScale = 1.0f / 127.0f;
    static constexpr unsigned kPendingCapacity = 256;

private:
    struct Message {
        int8_t controller;
        int8_t value;
    };

    bool applyController(Message message, kx_midiBindings::Access& held);
    bool applyClick(int index, kx_midiBindings::Access& held);
    bool applyPending(kx_midiBindings::Access& held);
    void handlePending(bool onEditorThread);
    void dispatch(const kx_midiMap& map, Message message);
    void highlight(int parameter, bool on);

    bool pushPending(Message message);
    bool popPending(Message& message);
    bool hasPending() const;

    const int parameterCount;
    Callbacks callbacks;
    kx_midiBindings midiMap;
    int learnState = 0;  // under midiMap's guard
    int learnParam = 0;  // under midiMap's guard

    // Messages waiting for the guard: one producer (the event thread), and one
    // consumer at a time (the guard's holder).
    Message pending[kPendingCapacity];
    std::atomic<unsigned> pendingHead{0};  // next to handle; changed under the guard
    std::atomic<unsigned> pendingTail{0};  // next free; changed by the event thread
};

// Writes the map file for a real-time owner, from one thread per process that
// serves every writer alive: the file is one per user, shared by all instances,
// so one thread suffices however many there are. The thread starts with the
// first writer and ends with the last; only the owners' constructors and
// destructors (never the audio thread) start, stop or wait for it.
//
// The audio thread asks with request(), two atomic stores: no system call, no
// lock. The thread sleeps on a condition variable and looks at the requests
// every kPollInterval; only writers coming and going notify it. A semaphore
// post would wake it at once, but it is a system call on the audio thread, and
// a saved file needs no hurry. One look every quarter second keeps an idle
// process at four wake-ups a second whatever the number of instances, and a
// completed learn reaches the file within that quarter second.
class kx_midiMapWriter {
public:
    static constexpr std::chrono::milliseconds kPollInterval{250};

    // Joins the process's writer thread (starting it if this is the only
    // writer), which calls write() for each request.
    explicit kx_midiMapWriter(std::function<void()> write);
    ~kx_midiMapWriter();
    kx_midiMapWriter(const kx_midiMapWriter&) = delete;
    kx_midiMapWriter& operator=(const kx_midiMapWriter&) = delete;

    // Audio thread: wait-free.
    void request()
    {
        requested.store(true, std::memory_order_release);
        anyRequested.store(true, std::memory_order_release);
    }
    // Leaves the thread after the write in progress for this writer, if any
    // (ending the thread when this was the last writer); a request that has not
    // been served stays for the owner to write. Idempotent.
    void stop();

    // How many writer threads run in the process now (0 or 1).
    static int runningThreads();

private:
    class Thread;
    friend class Thread;
    // Set by any request since the thread last looked (constant-initialised,
    // so the audio thread's first request meets no initialisation guard).
    static inline std::atomic<bool> anyRequested{false};

    std::function<void()> write;
    std::atomic<bool> requested{false};
    bool registered = false;  // under the thread's lock
};
