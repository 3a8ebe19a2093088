#pragma once

// MIDI controller bindings: which parameters each controller drives.
//
// kx_midiMap is the plain container, an ordered multimap from controller number
// (signed 8-bit) to parameter index. Entries are sorted by controller; entries of
// one controller keep the order in which they were inserted, which is the order in
// which a controller message sets its parameters. The storage is a fixed array, so
// binding, looking up and copying never allocate, even on a host's audio thread.
//
// kx_midiBindings shares one map between the host's event thread (audio) and the
// editor's thread. Two guards, each a single atomic flag:
//  - the map guard covers the map and whatever its user keeps beside it (the learn
//    state). The audio thread only ever tries it and never waits; the editor thread
//    may wait for it, which is short since nobody holds it across file I/O;
//  - the file guard serialises this instance's saves. The saver copies the map
//    under the map guard, lets the map guard go and writes the copy outside it.
// A change that cannot be saved at once because the other thread is busy writing is
// picked up by that thread: whoever holds the file guard looks for unsaved changes,
// under the map guard, before it lets the file guard go. So the audio thread never
// waits for a file written by the editor thread, and the newest map always reaches
// the file, never an older copy after a newer one.

#include <atomic>
#include <cstdint>
#include <functional>

struct kx_midiBinding {
    int8_t controller;
    int parameter;

    bool operator==(const kx_midiBinding&) const = default;
};

class kx_midiMap {
public:
    // Every distinct pair of 128 controllers and 26 parameters, which learning can
    // make at most, plus the 1024 pairs that fit into the 4095 bytes of a map file.
    static constexpr int kCapacity = 128 * 26 + 1024;

    kx_midiMap() = default;
    kx_midiMap(const kx_midiMap& other);
    kx_midiMap& operator=(const kx_midiMap& other);

    // Appends after the entries of the same controller. False when the map is full.
    bool insert(int8_t controller, int parameter);
    // Removes the first entry equal to the pair. False when there is none.
    bool removeFirst(int8_t controller, int parameter);
    // Removes every entry of the parameter, under all controllers; answers how many.
    int removeParameter(int parameter);
    // The learning bind: drops the pair if present, then appends it, so a pair is
    // never doubled by learning and a re-learned pair moves behind its controller's
    // other entries. False when the map is full.
    bool bindOnce(int8_t controller, int parameter);
    bool contains(int8_t controller, int parameter) const;
    void clear() { count = 0; }

    // Calls visit(parameter) for each entry of the controller, in binding order.
    template <typename Visit>
    void forEachParameter(int8_t controller, Visit&& visit) const
    {
        for (int i = lowerBound(controller); i < count && entries[i].controller == controller; ++i)
            visit(entries[i].parameter);
    }

    int size() const { return count; }
    bool empty() const { return count == 0; }
    const kx_midiBinding* begin() const { return entries; }
    const kx_midiBinding* end() const { return entries + count; }
    const kx_midiBinding& operator[](int i) const { return entries[i]; }
    bool operator==(const kx_midiMap& other) const;

private:
    int lowerBound(int8_t controller) const;
    int upperBound(int8_t controller) const;
    void eraseAt(int index);

    int count = 0;
    kx_midiBinding entries[kCapacity];
};

// A lock for two kinds of thread: one that must never wait (tryLock) and one that
// may sleep until the lock is free (lock). A failed tryLock is never spurious, which
// the hand-over of unsaved changes in kx_midiBindings relies on.
class kx_tryLock {
public:
    bool tryLock() { return !held.exchange(true, std::memory_order_seq_cst); }
    void lock();
    void unlock();

private:
    std::atomic<bool> held{false};
};

class kx_midiBindings {
public:
    // Writes a copy of the map to its store; answers 0 or an error code.
    using Saver = std::function<int(const kx_midiMap&)>;
    using Loader = std::function<int(kx_midiMap&)>;

    // Holds the map guard while it lives. Empty (false) when tryAccess found the
    // guard taken.
    class Access {
    public:
        Access(Access&& other) noexcept : owner(other.owner) { other.owner = nullptr; }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        Access& operator=(Access&&) = delete;
        ~Access() { release(); }

        explicit operator bool() const { return owner != nullptr; }
        kx_midiMap& map() { return owner->map; }
        // Asks for the map to be saved by the next save call.
        void markChanged() { ++owner->changeCount; }
        void release();

    private:
        friend class kx_midiBindings;
        explicit Access(kx_midiBindings* owner) : owner(owner) {}
        kx_midiBindings* owner;
    };

    explicit kx_midiBindings(Saver saver = {});

    // Never waits: for the audio thread.
    Access tryAccess();
    // Waits for the guard: for the editor thread, never for the audio thread.
    Access access();

    // Fills the map through the loader and takes the result as saved, so that it is
    // not written back unasked. Answers the loader's result.
    int load(const Loader& loader);

    // For the audio thread: consumes the access. With unsaved changes and the file
    // guard free, copies the map, releases the map guard and writes the copy; with
    // the file guard taken, leaves the changes to the thread that holds it. Never
    // waits. Answers the save's result, or 0 when nothing was written here.
    int trySaveChanges(Access&& held);
    // For the editor thread (must hold no access): waits for the file guard, then
    // writes until no unsaved change is left. Answers the last save's result.
    int saveChanges();

    bool hasUnsavedChanges();  // takes the guard: not for the audio thread

private:
    int writeCopy();

    kx_midiMap map;                 // under mapGuard
    unsigned changeCount = 0;       // under mapGuard
    unsigned savedChangeCount = 0;  // under mapGuard
    kx_midiMap saveCopy;            // under fileGuard
    Saver saver;
    kx_tryLock mapGuard;
    kx_tryLock fileGuard;
};
