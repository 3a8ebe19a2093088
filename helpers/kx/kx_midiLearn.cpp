/*
 * Sends controller messages to the bound parameters or, while a parameter is armed, turns them
 * into a binding. Each message goes through the queue, even when the guard is free, so that it
 * cannot overtake earlier ones; whoever gets the guard then drains the queue. A click changes the
 * learn state under the guard, saves after releasing it and drains the queue last. The map writer
 * is separate: its thread polls a request flag and calls the function it was given.
 */
#include "kx_midiLearn.h"

#include <utility>

namespace {

constexpr unsigned char kStatusKindMask = 0xF0;
constexpr unsigned char kControlChange = 0xB0;

}  // namespace

// Atomic because each instance has a guard of its own, so two instances may reach this value at
// the same time.
std::atomic<int8_t> kx_midiLearn::lastCtrl{kx_midiLearn::kNoController};

// The saver is taken from the member, since the argument has been moved from by then; callbacks
// must therefore stay declared before midiMap.
kx_midiLearn::kx_midiLearn(int parameterCount, Callbacks callbacks)
    : parameterCount(parameterCount), callbacks(std::move(callbacks)), midiMap(this->callbacks.saveMap)
{
}

int kx_midiLearn::loadBindings()
{
    return midiMap.load(callbacks.loadMap);
}

// ---------------------------------------------------------------- event thread

void kx_midiLearn::midiMessage(const char* data, int sampleOffset)
{
    // The two data bytes are read only for a control change. The mask drops the channel: 0xB3
    // gives 0xB0.
    if ((static_cast<unsigned char>(data[0]) & kStatusKindMask) == kControlChange)
        midiController(static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]), sampleOffset);
}

void kx_midiLearn::midiController(int8_t controller, int8_t value, int /*sampleOffset*/)
{
    const Message message{controller, value};
    if (!pushPending(message)) {
        handlePending(false);  // make room if the guard is free by now
        pushPending(message);
    }
    handlePending(false);
}

// ---------------------------------------------------------------- editor thread

void kx_midiLearn::handleSpecialClick(int index)
{
    bool changed = false;
    {
        // The inner block ends the access before saveChanges, which waits for the same guard and
        // would otherwise never get it.
        kx_midiBindings::Access held = midiMap.access();
        changed = applyClick(index, held);
    }
    if (changed)
        midiMap.saveChanges();
    handlePending(true);
}

int kx_midiLearn::savePendingChanges()
{
    const int result = midiMap.saveChanges();
    handlePending(true);
    return result;
}

kx_midiLearn::Status kx_midiLearn::status()
{
    kx_midiBindings::Access held = midiMap.access();
    return {learnState, learnParam};
}

// ---------------------------------------------------------------- under the guard

bool kx_midiLearn::applyClick(int index, kx_midiBindings::Access& held)
{
    // Answers whether the map needs saving. Clicks on 5, 8 and 8 arm 5, move the arming to 8, then
    // remove all bindings of 8 and disarm; only the last answers true.
    if (learnState == 0) {
        learnParam = index;
        learnState = 1;
        highlight(index, true);
        return false;
    }
    if (index == learnParam) {
        held.map().removeParameter(index);
        held.markChanged();  // saved even when nothing was bound, as every removal is
        highlight(index, false);
        learnState = 0;
        return true;
    }
    highlight(learnParam, false);
    learnParam = index;
    highlight(index, true);
    return false;
}

bool kx_midiLearn::applyController(Message message, kx_midiBindings::Access& held)
{
    if (learnState == 0) {
        dispatch(held.map(), message);
        return false;
    }
    // Starting from kNoController, the controllers 7, 9, 7, 7 bind at the fourth message, the
    // first to repeat its predecessor. The values play no part while armed.
    if (message.controller != lastCtrl.load(std::memory_order_relaxed)) {
        lastCtrl.store(message.controller, std::memory_order_relaxed);
        return false;
    }
    held.map().bindOnce(message.controller, learnParam);
    held.markChanged();
    // Without this reset, a single further message from the same controller would complete the
    // next learn.
    lastCtrl.store(kNoController, std::memory_order_relaxed);
    learnState = 0;
    highlight(learnParam, false);
    return true;
}

void kx_midiLearn::dispatch(const kx_midiMap& map, Message message)
{
    if (!callbacks.setParameter)
        return;
    const float value = static_cast<float>(message.value) * kControllerScale;
    map.forEachParameter(message.controller, [&](int parameter) {
        if (parameter >= 0 && parameter < parameterCount)
            callbacks.setParameter(parameter, value);
    });
}

void kx_midiLearn::highlight(int parameter, bool on)
{
    if (callbacks.highlightControl)
        callbacks.highlightControl(parameter, on);
}

bool kx_midiLearn::applyPending(kx_midiBindings::Access& held)
{
    bool changed = false;
    Message message;
    // applyController must stand on the left of the ||: on the right it would be skipped after the
    // first change, and messages already popped would be lost.
    while (popPending(message))
        changed = applyController(message, held) || changed;
    return changed;
}

// Loops until the queue is empty or another thread holds the guard; that thread
// looks at the queue again after letting the guard go, so no message is stranded.
void kx_midiLearn::handlePending(bool onEditorThread)
{
    while (hasPending()) {
        kx_midiBindings::Access held = midiMap.tryAccess();
        if (!held)
            return;
        const bool changed = applyPending(held);
        // Released before saving, because saveChanges takes this guard itself.
        held.release();
        if (!changed)
            continue;
        // No file is written on the event thread: it only says the map changed.
        if (onEditorThread)
            midiMap.saveChanges();
        else if (callbacks.mapChanged)
            callbacks.mapChanged();
    }
}

// ---------------------------------------------------------------- pending queue

// A full queue drops the new message; it fills only if the editor thread held the
// guard for hundreds of messages, which it never does.
bool kx_midiLearn::pushPending(Message message)
{
    const unsigned tail = pendingTail.load(std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap: tail 2 and head 4294967294 give
    // 4 waiting messages. The capacity of 256 divides the counter range, so the slots also
    // continue without a jump.
    if (tail - pendingHead.load(std::memory_order_seq_cst) >= kPendingCapacity)
        return false;
    pending[tail % kPendingCapacity] = message;
    // Publishes the slot only once it is filled. Sequential consistency here and in the guard
    // ensures that either the event thread finds the guard free or the thread releasing it sees
    // this message.
    pendingTail.store(tail + 1, std::memory_order_seq_cst);
    return true;
}

bool kx_midiLearn::popPending(Message& message)
{
    const unsigned head = pendingHead.load(std::memory_order_relaxed);
    if (head == pendingTail.load(std::memory_order_seq_cst))
        return false;
    message = pending[head % kPendingCapacity];
    // Moved on only after the copy, so the producer cannot reuse the slot while it is being read.
    pendingHead.store(head + 1, std::memory_order_seq_cst);
    return true;
}

bool kx_midiLearn::hasPending() const
{
    return pendingHead.load(std::memory_order_seq_cst) != pendingTail.load(std::memory_order_seq_cst);
}

// ---------------------------------------------------------------- map writer

kx_midiMapWriter::kx_midiMapWriter(std::function<void()> write) : write(std::move(write))
{
    thread = std::thread([this] { run(); });
}

kx_midiMapWriter::~kx_midiMapWriter() { stop(); }

void kx_midiMapWriter::stop()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // writer's test and its sleep. stop must not be called from within write, as the thread
        // would join itself.
        std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
}

void kx_midiMapWriter::run()
{
    std::unique_lock<std::mutex> hold(mutex);
    while (!stopping) {
        wake.wait_for(hold, kPollInterval, [this] { return stopping; });
        if (stopping)
            break;
        // The flag is cleared before the write, so a request made during it is served in a later
        // round; several requests between two looks lead to one write.
        if (requested.exchange(false, std::memory_order_acq_rel) && write) {
            // The mutex is free during the write, so stop can set its flag at once and then waits
            // only in join.
            hold.unlock();
            write();
            hold.lock();
        }
    }
}
