/*
 * Keeps controller and parameter pairs sorted in a fixed array, and lets two threads change and
 * save that array. Users of the map mark their changes in a counter; a save copies the map and
 * notes the counter under the map guard, then writes the copy under the file guard alone. The
 * waiting save takes the file guard first and the map guard second. The other save holds the map
 * guard already and only tries the file guard, so the opposite order cannot deadlock.
 */
#include "kx_midiBindings.h"

#include <algorithm>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------- kx_midiMap

kx_midiMap::kx_midiMap(const kx_midiMap& other) : count(other.count)
{
    std::copy(other.begin(), other.end(), entries);
}

kx_midiMap& kx_midiMap::operator=(const kx_midiMap& other)
{
    if (this != &other) {
        count = other.count;
        std::copy(other.begin(), other.end(), entries);
    }
    return *this;
}

// With controllers 1, 7, 7, 9, lowerBound(7) is 1 and upperBound(7) is 3; for 8 both are 3, the
// place where it would go.
int kx_midiMap::lowerBound(int8_t controller) const
{
    const kx_midiBinding* found = std::partition_point(
        begin(), end(), [controller](const kx_midiBinding& b) { return b.controller < controller; });
    return static_cast<int>(found - begin());
}

int kx_midiMap::upperBound(int8_t controller) const
{
    const kx_midiBinding* found = std::partition_point(
        begin(), end(), [controller](const kx_midiBinding& b) { return b.controller <= controller; });
    return static_cast<int>(found - begin());
}

bool kx_midiMap::insert(int8_t controller, int parameter)
{
    if (count == kCapacity)
        return false;
    const int at = upperBound(controller);
    // Moves the tail starting from its end, since source and target overlap; the capacity test
    // above keeps the extra slot inside the array.
    std::copy_backward(entries + at, entries + count, entries + count + 1);
    entries[at] = {controller, parameter};
    ++count;
    return true;
}

void kx_midiMap::eraseAt(int index)
{
    std::copy(entries + index + 1, entries + count, entries + index);
    --count;
}

bool kx_midiMap::removeFirst(int8_t controller, int parameter)
{
    for (int i = lowerBound(controller); i < count && entries[i].controller == controller; ++i) {
        if (entries[i].parameter == parameter) {
            eraseAt(i);
            return true;
        }
    }
    return false;
}

int kx_midiMap::removeParameter(int parameter)
{
    // remove_if keeps the order of the remaining entries, so the map stays sorted without another
    // pass.
    const kx_midiBinding* kept = std::remove_if(
        entries, entries + count, [parameter](const kx_midiBinding& b) { return b.parameter == parameter; });
    const int removed = count - static_cast<int>(kept - entries);
    count -= removed;
    return removed;
}

bool kx_midiMap::bindOnce(int8_t controller, int parameter)
{
    // Removing first lets a known pair be learned again even when the map is full.
    removeFirst(controller, parameter);
    return insert(controller, parameter);
}

bool kx_midiMap::contains(int8_t controller, int parameter) const
{
    bool found = false;
    forEachParameter(controller, [&](int p) { found = found || p == parameter; });
    return found;
}

bool kx_midiMap::operator==(const kx_midiMap& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

// ---------------------------------------------------------------- kx_tryLock

void kx_tryLock::lock()
{
    // Waking up does not grant the lock: a tryLock may get in first, so the exchange is repeated.
    while (held.exchange(true, std::memory_order_seq_cst))
        held.wait(true, std::memory_order_relaxed);
}

void kx_tryLock::unlock()
{
    held.store(false, std::memory_order_seq_cst);
    held.notify_one();
}

// ---------------------------------------------------------------- kx_midiBindings

void kx_midiBindings::Access::release()
{
    if (owner != nullptr) {
        owner->mapGuard.unlock();
        owner = nullptr;
    }
}

kx_midiBindings::kx_midiBindings(Saver saver) : saver(std::move(saver)) {}

kx_midiBindings::Access kx_midiBindings::tryAccess()
{
    return Access(mapGuard.tryLock() ? this : nullptr);
}

kx_midiBindings::Access kx_midiBindings::access()
{
    mapGuard.lock();
    return Access(this);
}

int kx_midiBindings::load(const Loader& loader)
{
    Access held = access();
    const int result = loader ? loader(map) : 0;
    // Done whatever the loader answered, so a failed load does not cause a write either.
    savedChangeCount = changeCount;
    return result;
}

int kx_midiBindings::writeCopy()
{
    return saver ? saver(saveCopy) : 0;
}

int kx_midiBindings::trySaveChanges(Access&& held)
{
    Access guard = std::move(held);
    // The file guard is tried last, so it is not taken when there is nothing to save. Each early
    // return releases the map guard through guard.
    if (!guard || changeCount == savedChangeCount || !fileGuard.tryLock())
        return 0;
    saveCopy = map;
    // Noted before the write, so a change marked during it makes the counts differ again. A failed
    // write is reported but not repeated by itself.
    savedChangeCount = changeCount;
    guard.release();
    const int result = writeCopy();
    // No look for later changes before letting go: the audio thread made none
    // meanwhile, and the editor thread saves its own after waiting for this guard.
    fileGuard.unlock();
    return result;
}

int kx_midiBindings::saveChanges()
{
    int result = 0;
    fileGuard.lock();
    // With counts 5 and 3, the first pass writes and notes 5. A change during that write makes 6,
    // so a second pass writes again, and the third finds both equal and returns.
    for (;;) {
        Access guard = access();
        if (changeCount == savedChangeCount) {
            // Let the file guard go while still holding the map guard: a change made
            // by the audio thread is then either seen here or finds the file guard
            // free and is saved by the audio thread itself.
            fileGuard.unlock();
            return result;
        }
        saveCopy = map;
        savedChangeCount = changeCount;
        guard.release();
        result = writeCopy();
    }
}

bool kx_midiBindings::hasUnsavedChanges()
{
    Access guard = access();
    return changeCount != savedChangeCount;
}
