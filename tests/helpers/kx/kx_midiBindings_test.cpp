/*
 * Tests the sorted binding map, the small lock, and the class that shares one map between an audio
 * thread and an editor thread and keeps its file up to date. A thread takes an access, changes the
 * map, marks the change, and then either lets go and saves or hands the access over to the save.
 * The audio side only tries for the access, while the editor side may wait. Saves receive a copy
 * of the map and run outside the access, so the tests use a saver that can be held back to put the
 * threads into a chosen order.
 */
#include "kx_midiBindings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include "midi_binding_print.h"

namespace {

std::vector<kx_midiBinding> bindingsOf(const kx_midiMap& map)
{
    return std::vector<kx_midiBinding>(map.begin(), map.end());
}

std::vector<int> parametersOf(const kx_midiMap& map, int8_t controller)
{
    std::vector<int> parameters;
    map.forEachParameter(controller, [&](int p) { parameters.push_back(p); });
    return parameters;
}

// Equal neighbours pass, since one controller may have several parameters. Maps with fewer than
// two bindings count as sorted.
bool isSortedByController(const kx_midiMap& map)
{
    for (int i = 1; i < map.size(); ++i)
        if (map[i - 1].controller > map[i].controller)
            return false;
    return true;
}

// ------------------------------------------------------------ kx_midiMap

TEST(MidiMap, KeepsControllersSortedAndEachControllersInsertionOrder)
{
    kx_midiMap map;
    map.insert(74, 21);
    map.insert(1, 25);
    map.insert(74, 3);
    map.insert(-5, 9);
    map.insert(1, 0);
    map.insert(74, 21);
    // Controllers compare as signed numbers, so -5 comes first. Under 74 the parameters stay as
    // inserted, 21, 3, 21, and the repeated pair is kept.
    EXPECT_EQ(bindingsOf(map), (std::vector<kx_midiBinding>{{-5, 9}, {1, 25}, {1, 0}, {74, 21}, {74, 3}, {74, 21}}));
    EXPECT_EQ(parametersOf(map, 74), (std::vector<int>{21, 3, 21}));
    EXPECT_EQ(parametersOf(map, 2), std::vector<int>{});
    EXPECT_TRUE(map.contains(1, 0));
    EXPECT_FALSE(map.contains(1, 21));
}

TEST(MidiMap, RemoveFirstTakesOnlyTheFirstEqualPair)
{
    kx_midiMap map;
    for (int p : {4, 7, 4, 9})
        map.insert(3, p);
    map.insert(5, 4);
    EXPECT_TRUE(map.removeFirst(3, 4));
    EXPECT_EQ(parametersOf(map, 3), (std::vector<int>{7, 4, 9}));
    // First a known controller without this parameter, then a controller that has no bindings at
    // all; both leave the map as it is.
    EXPECT_FALSE(map.removeFirst(3, 25));
    EXPECT_FALSE(map.removeFirst(6, 4));
    EXPECT_EQ(map.size(), 4);
}

TEST(MidiMap, RemoveParameterClearsItUnderEveryController)
{
    kx_midiMap map;
    map.insert(1, 2);
    map.insert(1, 5);
    map.insert(7, 2);
    map.insert(7, 6);
    map.insert(9, 2);
    // The result is the number of bindings removed, here one each under controllers 1, 7 and 9.
    EXPECT_EQ(map.removeParameter(2), 3);
    EXPECT_EQ(bindingsOf(map), (std::vector<kx_midiBinding>{{1, 5}, {7, 6}}));
    EXPECT_EQ(map.removeParameter(2), 0);
}

TEST(MidiMap, BindOnceNeverDoublesAPairAndMovesItBehind)
{
    kx_midiMap map;
    map.insert(7, 0);
    map.insert(7, 1);
    // The old copy is taken out and the pair appended, so 0, 1 becomes 1, 0. The second call finds
    // the pair already last and changes nothing visible.
    EXPECT_TRUE(map.bindOnce(7, 0));
    EXPECT_TRUE(map.bindOnce(7, 0));
    EXPECT_EQ(parametersOf(map, 7), (std::vector<int>{1, 0}));

    // A doubled pair from an edited file loses one copy only.
    map.insert(7, 1);
    // The parameters are 1, 0, 1 at this point. The first 1 goes, leaving 0, 1, and a new one is
    // appended.
    EXPECT_TRUE(map.bindOnce(7, 1));
    EXPECT_EQ(parametersOf(map, 7), (std::vector<int>{0, 1, 1}));
}

TEST(MidiMap, FullMapRefusesNewPairsButRebindsOldOnes)
{
    kx_midiMap map;
    for (int i = 0; i < kx_midiMap::kCapacity; ++i)
        ASSERT_TRUE(map.insert(static_cast<int8_t>(i % 128), i / 128));
    EXPECT_FALSE(map.insert(0, 999));
    EXPECT_FALSE(map.bindOnce(0, 999));
    // Works in a full map because the old copy of the pair gives up its place before the new one
    // is inserted.
    EXPECT_TRUE(map.bindOnce(0, 0));
    EXPECT_EQ(map.size(), kx_midiMap::kCapacity);
    EXPECT_TRUE(isSortedByController(map));
}

TEST(MidiMap, CopiesAreIndependentAndEqual)
{
    kx_midiMap map;
    map.insert(2, 3);
    map.insert(1, 4);
    kx_midiMap copy = map;
    EXPECT_EQ(copy, map);
    // Changes the copy alone; the assignment below then has to bring the removed binding back.
    copy.removeParameter(3);
    EXPECT_FALSE(copy == map);
    copy = map;
    EXPECT_EQ(bindingsOf(copy), (std::vector<kx_midiBinding>{{1, 4}, {2, 3}}));
}

// ------------------------------------------------------------ kx_tryLock

TEST(TryLock, TryFailsWhileHeldAndLockWaitsForTheOwner)
{
    kx_tryLock lock;
    ASSERT_TRUE(lock.tryLock());
    // The lock is not recursive: even the thread that holds it is refused.
    EXPECT_FALSE(lock.tryLock());

    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        lock.lock();
        acquired = true;
        lock.unlock();
    });
    // Gives the waiter time to reach the lock. On a slow machine it may not get there, but then
    // the check below still holds, so the delay cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired.load());
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}

// ------------------------------------------------------------ kx_midiBindings

// Records the saves; can hold a save back to model a slow disk.
class RecordingSaver {
public:
    // The returned function keeps a pointer to this object, which therefore has to outlive the
    // bindings that call it.
    kx_midiBindings::Saver saver()
    {
        return [this](const kx_midiMap& copy) {
            // The exchange answers whether another save was already inside.
            if (inSave.exchange(true))
                ++overlaps;
            // Reads and clears the flag in one step, so one request holds back one save and the
            // following ones run through.
            if (holdNext.exchange(false)) {
                // First tells the test that the save has begun, then waits until the test lets it
                // go on.
                entered.release();
                proceed.acquire();
            }
            if (!isSortedByController(copy))
                ++unsorted;
            last = copy;
            // Counted after the held-back part, so a save that is still waiting is not yet in the
            // count.
            ++count;
            inSave = false;
            return 0;
        };
    }

    std::atomic<int> count{0}, overlaps{0}, unsorted{0};
    std::atomic<bool> inSave{false}, holdNext{false};
    std::binary_semaphore entered{0}, proceed{0};
    kx_midiMap last;  // written under the bindings' file guard
};

class MidiBindingsTest : public ::testing::Test {
protected:
    // Follows the audio thread's path: try, change, mark while still holding the access, then pass
    // the access itself to the save.
    void bindAsAudio(int8_t controller, int parameter)
    {
        kx_midiBindings::Access access = bindings.tryAccess();
        ASSERT_TRUE(access);
        access.map().bindOnce(controller, parameter);
        access.markChanged();
        bindings.trySaveChanges(std::move(access));
    }
    kx_midiMap current()
    {
        kx_midiBindings::Access access = bindings.access();
        // The copy is made before the access is released at the end of the function.
        return access.map();
    }

    // Declared before the bindings so that it is built first and destroyed last, as their saver
    // points into it.
    RecordingSaver saves;
    kx_midiBindings bindings{saves.saver()};
};

TEST_F(MidiBindingsTest, TryAccessNeverWaitsForAnotherHolder)
{
    std::binary_semaphore held{0}, done{0};
    std::thread editor([&] {
        kx_midiBindings::Access access = bindings.access();
        held.release();
        done.acquire();
    });
    held.acquire();
    EXPECT_FALSE(bindings.tryAccess());
    done.release();
    editor.join();
    // The temporary access ends with this statement, so nothing stays held.
    EXPECT_TRUE(bindings.tryAccess());
}

TEST_F(MidiBindingsTest, LoadedMapIsNotWrittenBackUnasked)
{
    // Whatever the loading function answers is passed on; 7 is just a value to recognise.
    EXPECT_EQ(bindings.load([](kx_midiMap& map) {
        map.insert(1, 25);
        return 7;
    }),
              7);
    EXPECT_FALSE(bindings.hasUnsavedChanges());
    // Without a marked change both ways of saving answer 0 and do not call the saver.
    EXPECT_EQ(bindings.trySaveChanges(bindings.tryAccess()), 0);
    EXPECT_EQ(bindings.saveChanges(), 0);
    EXPECT_EQ(saves.count.load(), 0);
    EXPECT_EQ(bindingsOf(current()), (std::vector<kx_midiBinding>{{1, 25}}));
}

TEST_F(MidiBindingsTest, EachChangeIsSavedOnceAsACopyOfTheMap)
{
    bindAsAudio(74, 21);
    EXPECT_EQ(saves.count.load(), 1);
    EXPECT_EQ(saves.last, current());
    // The change was written by the call inside bindAsAudio, so neither of these two finds
    // anything to do.
    bindings.trySaveChanges(bindings.tryAccess());
    bindings.saveChanges();
    EXPECT_EQ(saves.count.load(), 1);

    {
        // The inner block gives the access back before the save. Marking alone writes nothing, it
        // only leaves the change pending.
        kx_midiBindings::Access access = bindings.access();
        access.map().removeParameter(21);
        access.markChanged();
    }
    EXPECT_TRUE(bindings.hasUnsavedChanges());
    bindings.saveChanges();
    EXPECT_EQ(saves.count.load(), 2);
    EXPECT_TRUE(saves.last.empty());
}

// The editor thread is writing (held back); the audio thread's change must not wait
// for it, and must still reach the file, after the editor's older copy.
TEST_F(MidiBindingsTest, AudioChangeDuringAnEditorSaveIsWrittenByTheEditor)
{
    {
        kx_midiBindings::Access access = bindings.access();
        access.map().insert(1, 1);
        access.markChanged();
    }
    saves.holdNext = true;
    std::thread editor([&] { bindings.saveChanges(); });
    // From here on the editor's save already has its copy with {1, 1} alone.
    saves.entered.acquire();

    bindAsAudio(2, 2);  // returns although the editor's save is still going on
    EXPECT_EQ(saves.count.load(), 0);

    saves.proceed.release();
    editor.join();
    // The first save wrote the older copy. Then saveChanges found the change marked in the
    // meantime and wrote once more before it returned.
    EXPECT_EQ(saves.count.load(), 2);
    EXPECT_EQ(bindingsOf(saves.last), (std::vector<kx_midiBinding>{{1, 1}, {2, 2}}));
    EXPECT_FALSE(bindings.hasUnsavedChanges());
}

// The audio thread is writing (held back); the editor's change waits for it and is
// written afterwards, so the older copy never lands last.
TEST_F(MidiBindingsTest, EditorChangeDuringAnAudioSaveLandsLast)
{
    saves.holdNext = true;
    std::thread audio([&] { bindAsAudio(1, 1); });
    saves.entered.acquire();

    std::thread editor([&] {
        {
            kx_midiBindings::Access access = bindings.access();  // free: the audio save runs outside it
            access.map().insert(3, 3);
            access.markChanged();
        }
        bindings.saveChanges();
    });
    // Leaves the editor time to arrive at its blocked save. If it is slower, the count is still 0
    // and the check holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(saves.count.load(), 0);
    saves.proceed.release();
    audio.join();
    editor.join();
    EXPECT_EQ(saves.count.load(), 2);
    EXPECT_EQ(bindingsOf(saves.last), (std::vector<kx_midiBinding>{{1, 1}, {3, 3}}));
}

// Both threads look up, bind, remove and save at random for a while. Checked: no
// save overlaps another, every copy is whole (sorted), the audio thread never
// blocked (it only tries), and the file ends up with the final map. Run it under
// ThreadSanitizer too.
TEST_F(MidiBindingsTest, ConcurrentUseKeepsTheFileInStepWithTheMap)
{
    std::atomic<bool> editorDone{false};
    std::atomic<long> audioTurns{0}, audioRefused{0};
    std::thread audio([&] {
        unsigned seed = 1;
        // Runs until the editor has finished and at least 20000 turns are done, so neither thread
        // works alone for lack of turns.
        while (!editorDone.load(std::memory_order_relaxed) || audioTurns.load() < 20000) {
            // A simple generator whose unsigned overflow wraps by definition. The fixed seed
            // repeats the same choices in each run, though not the same timing.
            seed = seed * 1664525u + 1013904223u;
            kx_midiBindings::Access access = bindings.tryAccess();
            ++audioTurns;
            if (!access) {
                ++audioRefused;
                continue;
            }
            const int8_t controller = static_cast<int8_t>((seed >> 8) % 16);
            // The sum is not checked; it only makes the lookup read the parameters while the other
            // thread is active.
            int sum = 0;
            access.map().forEachParameter(controller, [&](int p) { sum += p; });
            // About one turn in 64 changes the map, the rest only look up.
            if ((seed >> 4) % 64 == 0) {
                access.map().bindOnce(controller, static_cast<int>((seed >> 16) % 8));
                access.markChanged();
                bindings.trySaveChanges(std::move(access));
            }
        }
    });
    std::thread editor([&] {
        for (int i = 0; i < 20000; ++i) {
            {
                kx_midiBindings::Access access = bindings.access();
                if (i % 3 == 0)
                    access.map().removeParameter(i % 8);
                else
                    access.map().bindOnce(static_cast<int8_t>(i % 16), i % 8);
                // Marked even when the removal found nothing, so each turn has something to save.
                access.markChanged();
            }
            bindings.saveChanges();
        }
        editorDone = true;
    });
    audio.join();
    editor.join();

    EXPECT_FALSE(bindings.hasUnsavedChanges());
    // Both threads are joined, so the last copy can be read here without a guard.
    EXPECT_EQ(saves.last, current());
    EXPECT_EQ(saves.overlaps.load(), 0);
    EXPECT_EQ(saves.unsorted.load(), 0);
    // The editor marks and saves a change in each of its 20000 turns; a higher count needs saves
    // for the audio thread's bindings as well.
    EXPECT_GT(saves.count.load(), 20000);
    // How often the audio thread was refused depends on timing, so it is recorded and not checked.
    RecordProperty("audioRefused", static_cast<int>(audioRefused.load()));
}

}  // namespace
