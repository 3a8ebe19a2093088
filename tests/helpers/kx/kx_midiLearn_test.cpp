/*
 * Tests how a user ties a MIDI controller to a parameter and how controller messages then set
 * parameters. A click arms a parameter, two messages in a row from one controller bind it, and a
 * second click on the armed parameter removes its bindings. Clicks save at once, while a binding
 * learned on the event thread is only reported and written later by another thread. Messages that
 * arrive while the bindings are held are queued instead of waiting. The last part covers the
 * background writer that serves such requests for all instances from one shared thread.
 */
#include "kx_midiLearn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "MIDIMapFile.h"
#include "midi_binding_print.h"
#include "midi_temp_config_home.h"

namespace {

// Valid parameters are 0 to 25, so kCompressor is the last one.
constexpr int kParameterCount = 26;
constexpr int kCompressor = 25, kFilterFrequency = 21, kInputLevel = 0, kOutputLevel = 8;

struct SetCall {
    int parameter;
    float value;
    // Floats are compared exactly, so expected values must be computed to the same bits as the
    // real ones.
    bool operator==(const SetCall&) const = default;
};
struct HighlightCall {
    int parameter;
    bool on;
    bool operator==(const HighlightCall&) const = default;
};

// gtest finds these functions by argument type and uses them to print calls in failure messages.
void PrintTo(const SetCall& c, std::ostream* os)
{
    *os << "set(" << c.parameter << ", " << c.value << ")";
}
void PrintTo(const HighlightCall& c, std::ostream* os)
{
    *os << "highlight(" << c.parameter << ", " << c.on << ")";
}

std::vector<kx_midiBinding> bindingsOf(const kx_midiMap& map)
{
    return std::vector<kx_midiBinding>(map.begin(), map.end());
}

// An instance with recording fakes for the effect's side.
class Instance {
public:
    // Loads in the constructor body, when all members exist, because the callbacks reach into this
    // object.
    explicit Instance(kx_midiMap initial = {}) : stored(std::move(initial)) { learn.loadBindings(); }

    void cc(int controller, int value = 64, int channel = 0)
    {
        // 0xB0 is the control change status and the channel fills its low four bits. The casts are
        // needed because status bytes lie above 127, outside a signed char.
        const char message[3] = {static_cast<char>(0xB0 | channel), static_cast<char>(controller),
                                 static_cast<char>(value)};
        learn.midiMessage(message, 0);
    }
    std::vector<kx_midiBinding> bindings()
    {
        // Held until the result has been built, so the list is a consistent snapshot.
        kx_midiBindings::Access held = learn.bindings().access();
        return bindingsOf(held.map());
    }

    std::vector<SetCall> sets;
    std::vector<HighlightCall> highlights;
    // One entry for each save, holding the whole map as it was handed over.
    std::vector<std::vector<kx_midiBinding>> saves;
    kx_midiMap stored;
    // The callbacks come in a fixed order: set a parameter, switch a highlight, save, load, report
    // a change. They record into this object through its pointer, so an Instance must stay where
    // it was created.
    kx_midiLearn learn{kParameterCount,
                       {[this](int p, float v) {
                            sets.push_back({p, v});
                        },
                        [this](int p, bool on) {
                            highlights.push_back({p, on});
                        },
                        [this](const kx_midiMap& copy) {
                            saves.push_back(bindingsOf(copy));
                            return 0;
                        },
                        [this](kx_midiMap& map) {
                            map = stored;
                            return 0;
                        },
                        [this] { ++changesOnEventThread; }}};
    int changesOnEventThread = 0;
};

class MidiLearnTest : public ::testing::Test {
protected:
    // lastCtrl is static and outlives a test. A controller left over from an earlier test would
    // complete a learn with one message instead of two.
    void SetUp() override { kx_midiLearn::lastCtrl = kx_midiLearn::kNoController; }
    void TearDown() override { kx_midiLearn::lastCtrl = kx_midiLearn::kNoController; }
    Instance fx;
};

// ------------------------------------------------------------ learning

TEST_F(MidiLearnTest, SameControllerTwiceBindsTheArmedParameter)
{
    // Nothing is armed yet, so this click arms the parameter and lights its control.
    fx.learn.handleSpecialClick(kFilterFrequency);
    EXPECT_EQ(fx.highlights, (std::vector<HighlightCall>{{kFilterFrequency, true}}));
    fx.cc(74, 10);
    // The first message only stores its controller in lastCtrl; the second has to match it.
    EXPECT_TRUE(fx.saves.empty());
    fx.cc(74, 20);

    // The event thread writes no file: it only reports the change.
    const std::vector<kx_midiBinding> bound = {{74, kFilterFrequency}};
    EXPECT_EQ(fx.bindings(), bound);
    EXPECT_TRUE(fx.saves.empty());
    EXPECT_EQ(fx.changesOnEventThread, 1);
    // Writes on the calling thread, which stands in this test for any thread that may touch files.
    EXPECT_EQ(fx.learn.savePendingChanges(), 0);
    EXPECT_EQ(fx.saves, std::vector<std::vector<kx_midiBinding>>{bound});
    fx.learn.savePendingChanges();
    EXPECT_EQ(fx.saves.size(), 1u) << "nothing new, nothing written";
    EXPECT_EQ(fx.highlights.back(), (HighlightCall{kFilterFrequency, false}));
    // Learning ends with the binding: the parameter is no longer armed and the remembered
    // controller is cleared.
    EXPECT_EQ(fx.learn.status().learnState, 0);
    EXPECT_EQ(kx_midiLearn::lastCtrl.load(), kx_midiLearn::kNoController);
    EXPECT_TRUE(fx.sets.empty()) << "the messages of a learn set nothing";

    // The learn is over, so the same controller now sets the parameter: 127 / 127 = 1.
    fx.cc(74, 127);
    EXPECT_EQ(fx.sets, (std::vector<SetCall>{{kFilterFrequency, 1.0f}}));
}

TEST_F(MidiLearnTest, AlternatingControllersBindNothingUntilOneRepeats)
{
    fx.learn.handleSpecialClick(3);
    // Each message differs from the one before and replaces it in lastCtrl, so nothing matches.
    // The last one leaves 2 there, and one more 2 completes the learn.
    for (int controller : {1, 2, 1, 2})
        fx.cc(controller);
    EXPECT_TRUE(fx.bindings().empty());
    EXPECT_EQ(fx.learn.status().learnState, 1);
    EXPECT_EQ(kx_midiLearn::lastCtrl.load(), 2);
    fx.cc(2);
    EXPECT_EQ(fx.bindings(), (std::vector<kx_midiBinding>{{2, 3}}));
}

TEST_F(MidiLearnTest, RelearningAPairKeepsItOnce)
{
    for (int round = 0; round < 2; ++round) {
        fx.learn.handleSpecialClick(5);
        fx.cc(9);
        fx.cc(9);
        fx.learn.savePendingChanges();
    }
    EXPECT_EQ(fx.bindings(), (std::vector<kx_midiBinding>{{9, 5}}));
    // The second round leaves the map the same but still counts as a change, so it is saved again.
    EXPECT_EQ(fx.saves.size(), 2u);
}

TEST_F(MidiLearnTest, OneControllerSetsItsParametersInBindingOrder)
{
    // The parameter with the higher number is learned first, so the check tells binding order from
    // parameter order.
    for (int parameter : {kOutputLevel, kInputLevel}) {
        fx.learn.handleSpecialClick(parameter);
        fx.cc(7);
        fx.cc(7);
    }
    fx.cc(7, 64);
    // Multiplies by the reciprocal, since dividing by 127 could round to a different float and
    // fail the exact comparison.
    const float v = 64.0f * (1.0f / 127.0f);
    EXPECT_EQ(fx.sets, (std::vector<SetCall>{{kOutputLevel, v}, {kInputLevel, v}}));
}

TEST_F(MidiLearnTest, ClickingTheArmedControlRemovesAllItsBindings)
{
    // The map is built by a function called on the spot; the parameter to be removed sits under
    // two controllers, 1 and 74.
    Instance loaded([] {
        kx_midiMap map;
        map.insert(1, kCompressor);
        map.insert(3, 4);
        map.insert(74, kCompressor);
        return map;
    }());
    loaded.learn.handleSpecialClick(kCompressor);
    loaded.learn.handleSpecialClick(kCompressor);

    const std::vector<kx_midiBinding> left = {{3, 4}};
    EXPECT_EQ(loaded.bindings(), left);
    // The click has saved by itself, without savePendingChanges: it runs on the editor's side,
    // where writing a file is allowed.
    EXPECT_EQ(loaded.saves, std::vector<std::vector<kx_midiBinding>>{left});
    EXPECT_EQ(loaded.highlights, (std::vector<HighlightCall>{{kCompressor, true}, {kCompressor, false}}));
    EXPECT_EQ(loaded.learn.status().learnState, 0);
}

TEST_F(MidiLearnTest, RemovingAParameterWithoutBindingsStillSaves)
{
    fx.learn.handleSpecialClick(2);
    fx.learn.handleSpecialClick(2);
    // Exactly one save, of an empty map. The removal counts as a change even when it finds no
    // binding.
    EXPECT_EQ(fx.saves, std::vector<std::vector<kx_midiBinding>>{{}});
}

TEST_F(MidiLearnTest, ClickingAnotherControlMovesTheArming)
{
    fx.learn.handleSpecialClick(4);
    fx.cc(11);
    fx.learn.handleSpecialClick(6);
    // The old control goes dark before the new one lights up, so two highlights are not on
    // together.
    EXPECT_EQ(fx.highlights, (std::vector<HighlightCall>{{4, true}, {4, false}, {6, true}}));
    EXPECT_EQ(fx.learn.status().learnState, 1);
    EXPECT_EQ(fx.learn.status().learnParam, 6);
    fx.cc(11);  // the controller already seen completes the learn for the new parameter
    EXPECT_EQ(fx.bindings(), (std::vector<kx_midiBinding>{{11, 6}}));
    EXPECT_EQ(fx.highlights.back(), (HighlightCall{6, false}));
}

// A controller seen once during an arming that a click undid completes the next
// learn with its first message: clicks leave lastCtrl alone.
TEST_F(MidiLearnTest, ControllerSeenBeforeDisarmingCompletesTheNextLearn)
{
    fx.learn.handleSpecialClick(1);
    fx.cc(9);
    // This second click on parameter 1 disarms it, but 9 stays in lastCtrl. After parameter 2 is
    // armed, the next message from 9 already counts as the repeat.
    fx.learn.handleSpecialClick(1);
    fx.learn.handleSpecialClick(2);
    fx.cc(9);
    EXPECT_EQ(fx.bindings(), (std::vector<kx_midiBinding>{{9, 2}}));
}

// lastCtrl is one value for all instances of the process.
TEST_F(MidiLearnTest, LastControllerIsSharedByAllInstances)
{
    Instance other;
    fx.learn.handleSpecialClick(1);
    other.learn.handleSpecialClick(2);
    fx.cc(5);
    // The first message stored 5 in the shared lastCtrl, so this single message completes the
    // other instance's learn.
    other.cc(5);
    EXPECT_TRUE(fx.bindings().empty());
    EXPECT_EQ(other.bindings(), (std::vector<kx_midiBinding>{{5, 2}}));
    fx.cc(5);  // lastCtrl went back to none with the other instance's learn
    EXPECT_TRUE(fx.bindings().empty());
    // The message before was again a first one and stored 5; this one repeats it and binds.
    fx.cc(5);
    EXPECT_EQ(fx.bindings(), (std::vector<kx_midiBinding>{{5, 1}}));
}

TEST_F(MidiLearnTest, WithoutEditorLearningWorksWithoutHighlights)
{
    kx_midiMap saved;
    // All callbacks but the save are left empty, and learning has to work without calling them.
    kx_midiLearn headless(kParameterCount, {nullptr, nullptr,
                                            [&](const kx_midiMap& m) {
                                                saved = m;
                                                return 0;
                                            },
                                            nullptr, nullptr});
    headless.handleSpecialClick(3);
    headless.midiController(8, 1, 0);
    headless.midiController(8, 1, 0);
    headless.midiController(8, 100, 0);  // no setter: nothing to call
    headless.savePendingChanges();
    EXPECT_EQ(bindingsOf(saved), (std::vector<kx_midiBinding>{{8, 3}}));
}

// ------------------------------------------------------------ dispatch

struct MessageCase {
    const char* name;
    // Unsigned, so that values such as 0xB0 can be written without narrowing; the test casts to
    // char when it builds the message.
    unsigned char status;
    bool dispatched;
};

// The high four bits give the kind of message and the low four the channel. Anything from 0xB0 to
// 0xBF is a control change, so the first, a middle and the last channel are tried; the other kinds
// appear once each.
const MessageCase kMessageCases[] = {
    {"ControlChangeChannel1", 0xB0, true},
    {"ControlChangeChannel10", 0xB9, true},
    {"ControlChangeChannel16", 0xBF, true},
    {"NoteOn", 0x90, false},
    {"NoteOff", 0x80, false},
    {"PolyPressure", 0xA0, false},
    {"ProgramChange", 0xC0, false},
    {"ChannelPressure", 0xD0, false},
    {"PitchBend", 0xE0, false},
    {"System", 0xF0, false},
};

// Joins the fixture, with its reset of lastCtrl, to the table of cases.
class MidiMessageTest : public MidiLearnTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MidiMessageTest, OnlyControlChangesOnAnyChannelCount)
{
    // Binds controller 20 first, so that a message that gets through has a parameter to set.
    fx.learn.handleSpecialClick(4);
    fx.cc(20);
    fx.cc(20);
    ASSERT_EQ(fx.bindings().size(), 1u);

    // Carries the bound controller and the full value for every status, so only the status decides
    // the outcome.
    const char message[3] = {static_cast<char>(GetParam().status), 20, 127};
    fx.learn.midiMessage(message, 17);
    EXPECT_EQ(fx.sets.size(), GetParam().dispatched ? 1u : 0u);

    // Ignored messages do not take part in learning either.
    fx.learn.handleSpecialClick(5);
    fx.learn.midiMessage(message, 0);
    fx.learn.midiMessage(message, 0);
    // Two control changes from controller 20 bind it to 5 as well, which makes two bindings.
    // Ignored messages leave just the first.
    EXPECT_EQ(fx.bindings().size(), GetParam().dispatched ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, MidiMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiLearnTest, ValuesScaleByOneOver127InSinglePrecision)
{
    Instance bound([] {
        kx_midiMap map;
        map.insert(1, 3);
        return map;
    }());
    for (int value : {0, 1, 64, 126, 127})
        bound.cc(1, value);
    // This is 1/127 as a float. Multiplied by 127 it has to round to exactly 1.0f, since the calls
    // are compared without tolerance.
    const float scale = 0.007874016f;
    EXPECT_EQ(bound.sets,
              (std::vector<SetCall>{{3, 0.0f}, {3, scale}, {3, 64.0f * scale}, {3, 126.0f * scale}, {3, 1.0f}}));
    EXPECT_TRUE(bound.saves.empty()) << "loaded bindings are not written back";
}

TEST_F(MidiLearnTest, ParametersTheEffectDoesNotHaveAreNotDispatched)
{
    Instance loaded([] {
        kx_midiMap map;
        // With 26 parameters, 30 lies above the range and -1 below it, while 25 is the last valid
        // one. All three sit under one controller, so the two bad ones must be passed over without
        // ending the walk.
        map.insert(2, 30);
        map.insert(2, -1);
        map.insert(2, 25);
        return map;
    }());
    loaded.cc(2, 127);
    // No binding exists for controller 3, so this message sets nothing.
    loaded.cc(3, 127);
    EXPECT_EQ(loaded.sets, (std::vector<SetCall>{{25, 1.0f}}));
    EXPECT_EQ(loaded.bindings().size(), 3u) << "kept, and saved with the rest";
}

// ------------------------------------------------------------ with the map file

TEST_F(MidiLearnTest, BindingsFromAnEarlierFileAreLoadedAndLearningSavesThem)
{
    // Declared first so that the temporary settings folder is in place for the load and remains
    // until the learner is gone.
    TempConfigHome temp;
    constexpr const char* kName = "Tressmor MIDI Assignments.txt";
    constexpr kx_userFile kFile = {"Brackwater", kName};
    kx_midiMap earlier;
    earlier.insert(74, kFilterFrequency);
    ASSERT_EQ(SaveMIDIMap(kFile, earlier), 0);

    std::vector<SetCall> sets;
    // The save and load callbacks go to the real file functions, and their results are passed back
    // through loadBindings and savePendingChanges.
    kx_midiLearn learn(kParameterCount, {[&](int p, float v) {
                                             sets.push_back({p, v});
                                         },
                                         nullptr, [&](const kx_midiMap& m) { return SaveMIDIMap(kFile, m); },
                                         [&](kx_midiMap& m) { return LoadMIDIMap(kFile, m); }, nullptr});
    EXPECT_EQ(learn.loadBindings(), 0);
    learn.midiController(74, 0, 0);
    EXPECT_EQ(sets, (std::vector<SetCall>{{kFilterFrequency, 0.0f}}));

    learn.handleSpecialClick(kCompressor);
    // A value of 0 counts for learning like any other; only the controller is compared.
    learn.midiController(1, 0, 0);
    learn.midiController(1, 0, 0);
    learn.savePendingChanges();
    // The loaded binding is written together with the new one. Controller 1 sorts before 74, so
    // the new line comes first.
    EXPECT_EQ(readWholeFile(temp.mapFile(kName)), "25 1\n21 74\n");
}

// No usable settings folder: the save fails, the binding works on in memory.
TEST_F(MidiLearnTest, FailedSaveKeepsTheBindingInForce)
{
    TempConfigHome temp;
    temp.configHome.unset();
    temp.home.unset();
    constexpr const char* kName = "Tressmor MIDI Assignments.txt";
    constexpr kx_userFile kFile = {"Brackwater", kName};
    std::vector<SetCall> sets;
    int saveResult = 0;
    kx_midiLearn learn(kParameterCount,
                       {[&](int p, float v) {
                            sets.push_back({p, v});
                        },
                        nullptr, [&](const kx_midiMap& m) { return saveResult = SaveMIDIMap(kFile, m); },
                        [&](kx_midiMap& m) { return LoadMIDIMap(kFile, m); }, nullptr});
    // The failed load is only reported; learning goes on from an empty map.
    EXPECT_NE(learn.loadBindings(), 0);
    learn.handleSpecialClick(kCompressor);
    learn.midiController(1, 0, 0);
    learn.midiController(1, 0, 0);
    // The saver's error reaches the caller, but the binding is not taken back, as the message
    // below shows.
    EXPECT_NE(learn.savePendingChanges(), 0);
    EXPECT_NE(saveResult, 0);
    learn.midiController(1, 127, 0);
    EXPECT_EQ(sets, (std::vector<SetCall>{{kCompressor, 1.0f}}));
}

// ------------------------------------------------------------ threads

// Holds the editor thread inside its next highlight call, with the guard taken.
struct ClickGate {
    void holdNext() { armed = true; }
    void maybeHold()
    {
        // Clears the flag as it reads it, so one call of holdNext stops one highlight call and
        // later ones pass.
        if (armed.exchange(false)) {
            // Announces that the click is inside its callback before waiting, so the test needs no
            // sleep to hit that moment.
            inside.release();
            release.acquire();
        }
    }
    std::atomic<bool> armed{false};
    std::binary_semaphore inside{0}, release{0};
};

// A message that arrives while the editor thread is inside a click must not wait;
// it is handled, in order, as soon as the click lets the guard go.
TEST_F(MidiLearnTest, MessagesDuringAClickAreHandledRightAfterIt)
{
    ClickGate gate;
    std::vector<SetCall> sets;
    kx_midiMap initial;
    initial.insert(1, 3);
    kx_midiLearn learn(kParameterCount, {[&](int p, float v) {
                                             sets.push_back({p, v});
                                         },
                                         [&](int, bool) { gate.maybeHold(); }, nullptr,
                                         [&](kx_midiMap& m) {
                                             m = initial;
                                             return 0;
                                         },
                                         nullptr});
    // Loads controller 1 with parameter 3, so a message has a visible effect before the click
    // begins.
    learn.loadBindings();
    learn.midiController(1, 10, 0);  // idle: dispatched at once
    ASSERT_EQ(sets.size(), 1u);

    gate.holdNext();
    std::thread editor([&] {
        learn.handleSpecialClick(6);  // arms 6, held inside the highlight
        learn.handleSpecialClick(6);
    });
    // Past this point the editor thread is known to be stopped in the first click, with 6 armed.
    gate.inside.acquire();
    learn.midiController(2, 20, 0);  // returns at once: the click holds the guard
    learn.midiController(2, 30, 0);
    // The editor thread is stopped in the gate, so the list can be read here without a race.
    EXPECT_EQ(sets.size(), 1u);
    gate.release.release();
    editor.join();

    // The two messages completed the learn of 6 before the second click, which then
    // armed 6 afresh instead of removing its binding.
    EXPECT_EQ(learn.status().learnState, 1);
    kx_midiBindings::Access held = learn.bindings().access();
    EXPECT_EQ(bindingsOf(held.map()), (std::vector<kx_midiBinding>{{1, 3}, {2, 6}}));
}

// Messages queue up while another thread holds the bindings; the event thread
// handles them with its next message. Beyond the queue's room they are dropped.
TEST_F(MidiLearnTest, QueuedMessagesWaitForTheNextMessageAndOverflowIsDropped)
{
    std::atomic<int> sets{0};
    kx_midiMap initial;
    initial.insert(1, 3);
    kx_midiLearn learn(kParameterCount, {[&](int, float) { ++sets; }, nullptr, nullptr,
                                         [&](kx_midiMap& m) {
                                             m = initial;
                                             return 0;
                                         },
                                         nullptr});
    learn.loadBindings();
    std::binary_semaphore taken{0}, done{0};
    // Takes the bindings directly and not through a click. Giving them back therefore does not
    // handle the queue, and the messages stay until the next one arrives.
    std::thread holder([&] {
        kx_midiBindings::Access held = learn.bindings().access();
        taken.release();
        done.acquire();
    });
    taken.acquire();
    // Fills the queue and sends 50 more. None of these calls may block, although the holder keeps
    // the bindings throughout the loop.
    for (unsigned i = 0; i < kx_midiLearn::kPendingCapacity + 50; ++i)
        learn.midiController(1, 64, 0);
    EXPECT_EQ(sets.load(), 0);
    done.release();
    holder.join();
    learn.midiController(1, 127, 0);
    // All the queued messages plus the one just sent; the 50 beyond the room are gone.
    EXPECT_EQ(sets.load(), static_cast<int>(kx_midiLearn::kPendingCapacity) + 1);
}

// The event thread sends controller messages while the editor thread clicks, for a
// while, and a map writer thread saves what the event thread changed. Checked: the
// parameter and highlight calls never run at the same time, nor two saves, the
// highlights always match the learn state, and once the writer has stopped and the
// owner has written what was left, the saved file matches the final map. Run it
// under ThreadSanitizer too.
TEST_F(MidiLearnTest, EventsAndClicksOnTwoThreadsStayConsistent)
{
    // inCallback counts the threads inside a set or highlight call, while saves have a flag of
    // their own because they may run alongside those calls.
    std::atomic<int> inCallback{0}, overlaps{0}, badValues{0}, saveCount{0};
    std::atomic<bool> inSave{false};
    bool highlighted[kParameterCount] = {};  // touched only inside callbacks
    int highlightErrors = 0;
    kx_midiMap lastSaved;
    // Declared before the learner, whose change callback refers to it, but created after it, as
    // the writer calls the learner. Locals are destroyed in reverse order, so the learner goes
    // first and the writer has to be stopped before the test ends.
    std::unique_ptr<kx_midiMapWriter> writer;
    auto enter = [&] {
        // fetch_add answers the count before the addition; anything but 0 means another thread is
        // inside.
        if (inCallback.fetch_add(1) != 0)
            ++overlaps;
    };
    auto leave = [&] { inCallback.fetch_sub(1); };
    kx_midiLearn learn(kParameterCount, {[&](int, float v) {
                                             enter();
                                             // Written as a negated range check so that a NaN, for
                                             // which both comparisons are false, counts as bad
                                             // too.
                                             if (!(v >= 0.0f && v <= 1.0f))
                                                 ++badValues;
                                             leave();
                                         },
                                         [&](int p, bool on) {
                                             enter();
                                             // A call that repeats the present state is an error,
                                             // so for each parameter on and off must alternate,
                                             // starting with on.
                                             if (highlighted[p] == on)
                                                 ++highlightErrors;
                                             highlighted[p] = on;
                                             leave();
                                         },
                                         [&](const kx_midiMap& m) {  // outside the guard, one save at a time
                                             if (inSave.exchange(true))
                                                 ++overlaps;
                                             // A plain map without a lock: it relies on saves not
                                             // overlapping, which the flag around it checks.
                                             lastSaved = m;
                                             ++saveCount;
                                             inSave = false;
                                             return 0;
                                         },
                                         nullptr, [&] { writer->request(); }});
    // Must exist before the threads start, since the first learned binding calls request on it.
    writer = std::make_unique<kx_midiMapWriter>([&] { learn.savePendingChanges(); });

    std::atomic<bool> clicking{true};
    std::thread events([&] {
        unsigned seed = 7;
        long sent = 0;
        while (clicking.load(std::memory_order_relaxed) || sent < 20000) {
            seed = seed * 1664525u + 1013904223u;
            // Only six controllers, so a repeat, and with it a finished learn, comes up often.
            // Values cover 0 to 127.
            learn.midiController(static_cast<int8_t>((seed >> 10) % 6), static_cast<int8_t>((seed >> 20) % 128), 0);
            ++sent;
        }
    });
    std::thread editor([&] {
        unsigned seed = 3;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Five parameters make clicks on the armed one frequent, so removals are mixed with
            // arming and moving.
            learn.handleSpecialClick(static_cast<int>((seed >> 12) % 5));
        }
        clicking = false;
    });
    // The editor is joined first because it clears the flag that lets the event loop end.
    editor.join();
    events.join();
    // Stopping does not serve a request that is still pending, so the save after it is needed to
    // bring the file up to date.
    writer->stop();
    learn.savePendingChanges();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_EQ(highlightErrors, 0);
    const kx_midiLearn::Status status = learn.status();
    // At most the armed parameter may be lit, and none when nothing is armed.
    for (int p = 0; p < kParameterCount; ++p)
        EXPECT_EQ(highlighted[p], status.learnState == 1 && status.learnParam == p) << p;
    EXPECT_FALSE(learn.bindings().hasUnsavedChanges());
    // Taken after the status and unsaved checks, so those calls run while this thread holds
    // nothing.
    kx_midiBindings::Access held = learn.bindings().access();
    EXPECT_EQ(lastSaved, held.map());
    EXPECT_GT(saveCount.load(), 0);
}

}  // namespace

namespace {

// Waits up to two seconds for the condition; answers whether it came true.
template <typename Condition>
bool eventually(Condition condition)
{
    // Up to 400 waits of 5 ms each. The condition is tried before each wait, so a quick success
    // returns early, and once more at the end for a change during the last wait.
    for (int i = 0; i < 400 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

}  // namespace

// The writer serves a request from its own thread without being notified, once
// per request, and never after stop.
TEST(MidiMapWriterThreads, ARequestIsWrittenOnceAndNothingAfterStop)
{
    std::atomic<int> writes{0};
    kx_midiMapWriter writer([&] { ++writes; });
    writer.request();
    EXPECT_TRUE(eventually([&] { return writes.load() == 1; }));
    // Several poll rounds pass here, so a request that was not cleared after being served would
    // show up as a second write.
    std::this_thread::sleep_for(3 * kx_midiMapWriter::kPollInterval);
    EXPECT_EQ(writes.load(), 1);
    writer.request();
    EXPECT_TRUE(eventually([&] { return writes.load() == 2; }));
    writer.stop();
    // A request made after stop is ignored, and the wait below gives a wrong write time to appear.
    writer.request();
    std::this_thread::sleep_for(3 * kx_midiMapWriter::kPollInterval);
    EXPECT_EQ(writes.load(), 2);
    // Stopping twice is allowed, and the destructor still runs after it.
    writer.stop();
}

// Every writer of the process is served by one thread, which starts with the
// first writer and ends with the last; each request reaches its own writer only.
TEST(MidiMapWriterThreads, WritersShareOneThreadThatEndsWithTheLast)
{
    constexpr int kWriters = 8;
    // Needs a process without other writers, so a writer left alive by an earlier test would stop
    // this one here.
    ASSERT_EQ(kx_midiMapWriter::runningThreads(), 0);
    std::atomic<int> writes[kWriters] = {};
    std::vector<std::unique_ptr<kx_midiMapWriter>> writers;
    // The index is captured by value because the loop variable changes; the counters are shared by
    // reference.
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(std::make_unique<kx_midiMapWriter>([&writes, i] { ++writes[i]; }));
    // Creating the writers is enough to start the thread, no request is needed, and eight of them
    // still share one.
    EXPECT_EQ(kx_midiMapWriter::runningThreads(), 1);

    writers[3]->request();
    writers[6]->request();
    EXPECT_TRUE(eventually([&] { return writes[3].load() == 1 && writes[6].load() == 1; }));
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(writes[i].load(), i == 3 || i == 6 ? 1 : 0) << i;

    // A writer stopped with a request pending is not called: its owner writes.
    writers[5]->request();
    writers[5]->stop();
    // Destroys all writers but the last. The erase moves only the owning pointer to the front, so
    // the remaining writer keeps its address while the thread serves it.
    writers.erase(writers.begin(), writers.begin() + kWriters - 1);
    EXPECT_EQ(kx_midiMapWriter::runningThreads(), 1);
    writers.back()->request();
    EXPECT_TRUE(eventually([&] { return writes[kWriters - 1].load() == 1; }));
    EXPECT_EQ(writes[5].load(), 0);
    // Destroying the last writer has to wait for the thread to end, as the count is read right
    // afterwards without a delay.
    writers.clear();
    EXPECT_EQ(kx_midiMapWriter::runningThreads(), 0);

    // A writer made afterwards starts the thread again.
    std::atomic<int> later{0};
    kx_midiMapWriter again([&] { ++later; });
    EXPECT_EQ(kx_midiMapWriter::runningThreads(), 1);
    again.request();
    EXPECT_TRUE(eventually([&] { return later.load() == 1; }));
}

// Writers made and dropped on several threads while others are served: the
// thread's runs come and go without losing a request of a writer that stays.
TEST(MidiMapWriterThreads, WritersComingAndGoingOnSeveralThreads)
{
    std::atomic<int> steadyWrites{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 3; ++t)
        churn.emplace_back([&] {
            while (!done.load()) {
                // Declared before the writer and so destroyed after it. The writer's destructor
                // must therefore not return while its callback can still run.
                std::atomic<int> unused{0};
                kx_midiMapWriter passing([&] { ++unused; });
                // Often still pending when the writer is destroyed at the end of the turn, which
                // makes the thread meet writers that are just leaving.
                passing.request();
            }
        });
    {
        // Lives in its own block and ends while the others still come and go.
        kx_midiMapWriter steady([&] { ++steadyWrites; });
        for (int i = 1; i <= 3; ++i) {
            steady.request();
            // Waits for each write before the next request; two requests made close together could
            // be served by a single write, and the count would fall short.
            EXPECT_TRUE(eventually([&] { return steadyWrites.load() == i; })) << i;
        }
    }
    done = true;
    for (std::thread& thread : churn)
        thread.join();
    // All writers are gone by now, whichever thread dropped the last one, so the shared thread
    // must have ended too.
    EXPECT_EQ(kx_midiMapWriter::runningThreads(), 0);
}
