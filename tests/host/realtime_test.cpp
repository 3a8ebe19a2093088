// Real-time safety of the calls a host makes on its audio thread: while the
// thread that plays the audio thread's part has its flag set, every heap
// allocation and free and every blocking lock call it makes is counted (the
// allocator and the pthread lock functions are interposed by
// realtime_counting.h, for the whole test program), and processReplacing, processEvents and automation must leave
// the counts at zero for every factory program. The flag is the thread's own:
// the plug-in's map writer thread may write a file meanwhile, as it should.
//
// Waits counted: pthread_mutex_lock and _timedlock, pthread_rwlock_rdlock and
// _wrlock, sem_wait and sem_timedwait, sched_yield, nanosleep, clock_nanosleep
// and usleep (the plug-in's own lock, kx_tryLock, waits through an atomic wait
// that spins with sched_yield first; the audio thread only ever tries it).
//
// The LV2 edition's DSP binary is held to the same: its run (port changes,
// MIDI in the atom input, audio in place, empty and one-frame runs, the first
// run after activate) with the effect inside it.
//
// Completing a MIDI learn is covered too: the event call only records the new
// binding, and the map writer thread writes the file.
#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include "hosttests_audio.h"
#include "lv2_learn.h"
#include "lv2_ports.h"
#include "zelIdentity.h"
#include "midi_temp_config_home.h"
#include "plugin_fixture.h"
#include "zelEditorLayout.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_private_display.h"

#include "realtime_counting.h"

namespace {

using namespace hosttests;

constexpr int kBlockFrames = 256;
constexpr int kBlocks = 32;
const std::string kMapName = "Tressmor MIDI Assignments.txt";

// Bound controllers (parameter, controller): CC messages reach engine types,
// the mode, a knob, the filter, both levels and the compressor.
const char* const kBindings = "20 20\n16 21\n12 22\n8 23\n9 1\n21 74\n22 71\n23 7\n24 7\n25 93\n";
const unsigned char kBoundControllers[] = {20, 21, 22, 23, 1, 74, 71, 7, 93};

// One block's events, laid out before the audio thread needs them: two bound
// controllers, a note that must be ignored and a system-exclusive message.
class BlockEvents {
public:
    explicit BlockEvents(int block)
    {
        for (int i = 0; i < 2; ++i) {
            VstMidiEvent& e = midi[i];
            e = {};
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.deltaFrames = i * 100;
            e.midiData[0] = static_cast<char>(0xB0 | (block % 16));
            e.midiData[1] = static_cast<char>(kBoundControllers[(block * 2 + i) % sizeof kBoundControllers]);
            e.midiData[2] = static_cast<char>((block * 37 + i * 64) % 128);
        }
        midi[2] = midi[0];
        midi[2].midiData[0] = static_cast<char>(0x90);
        sysex.type = kVstSysExType;
        sysex.byteSize = sizeof(VstEvent);
        storage.assign(sizeof(VstEvents) + 4 * sizeof(VstEvent*), 0);
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = 4;
        VstEvent** slots = list->events;
        for (int i = 0; i < 3; ++i)
            slots[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        slots[3] = &sysex;
    }
    // The list points into the object itself.
    BlockEvents(const BlockEvents&) = delete;
    BlockEvents& operator=(const BlockEvents&) = delete;
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    VstMidiEvent midi[3];
    VstEvent sysex{};
    std::vector<char> storage;
};

class RealtimeSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(config.brackwater());
        writeWholeFile(config.mapFile(kMapName), kBindings);
        plugin = loadTressmor();
        ASSERT_NE(plugin, nullptr);
        plugin->start(44100.0f, kBlockFrames);
        for (int b = 0; b < kBlocks; ++b)
            events.push_back(std::make_unique<BlockEvents>(b));
        left = noise(0.5f, kBlockFrames);
        right = sine(440.0, 0.7f, kBlockFrames);
    }

    // Selects the program (on the user-interface side, not counted), then plays
    // it counted and expects nothing allocated, freed or waited for.
    void playCounted(VstInt32 program)
    {
        plugin->setProgram(program);
        std::string name = plugin->programName();
        // Automation near the program's own values, so that it keeps its character and still moves.
        std::vector<float> automation;
        for (int step = 0; step < kBlocks * 3; ++step) {
            float own = plugin->getParameter(step % 26);
            automation.push_back(std::fmod(own + 0.13f * static_cast<float>(step / 26 + 1), 1.0f));
        }
        plugin->suspend();
        plugin->resume();
        left = noise(0.5f, kBlockFrames, static_cast<uint32_t>(program + 1));
        right = sine(440.0, 0.7f, kBlockFrames);
        Counts counts = counted([&] { playProgram(automation); });
        EXPECT_EQ(counts.allocations, 0) << "\"" << name << "\"";
        EXPECT_EQ(counts.frees, 0) << "\"" << name << "\"";
        EXPECT_EQ(counts.lockWaits, 0) << "\"" << name << "\"";
        for (size_t i = 0; i < left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "\"" << name << "\"";
        }
    }

    // What the audio thread does: automation, events and audio every block,
    // in place, plus the odd empty and one-frame call.
    void playProgram(const std::vector<float>& automation)
    {
        AEffect* effect = plugin->effect();
        for (int b = 0; b < kBlocks; ++b) {
            for (int k = 0; k < 3; ++k) {
                VstInt32 index = (b * 3 + k) % kZelParameterCount;
                effect->setParameter(effect, index, automation[static_cast<size_t>(b * 3 + k)]);
            }
            effect->dispatcher(effect, effProcessEvents, 0, 0, events[static_cast<size_t>(b)]->list(), 0.0f);
            float* io[2] = {left.data(), right.data()};
            effect->processReplacing(effect, io, io, kBlockFrames);
            effect->processReplacing(effect, io, io, 0);
            effect->processReplacing(effect, io, io, 1);
        }
    }

    TempConfigHome config;
    std::unique_ptr<VstPlugin> plugin;
    std::vector<std::unique_ptr<BlockEvents>> events;
    std::vector<float> left, right;
};

}  // namespace

// The counters see what happens inside the plug-in module, not only in this
// program: making and closing an instance allocates and frees, and a lock here counts.
TEST(RealtimeCounters, SeeThePluginsAllocationsAndThisProgramsLocks)
{
    void* module = dlopen(TRESSMOR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    audioMasterCallback host = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    AEffect* effect = nullptr;
    Counts made = counted([&] { effect = entry(host); });
    ASSERT_NE(effect, nullptr);
    Counts closed = counted([&] { effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); });
    dlclose(module);
    EXPECT_GT(made.allocations, 10);
    EXPECT_GT(closed.frees, 10);
#ifndef __SANITIZE_THREAD__
    // What the module calls by these names is what this program defines.
    const std::pair<const char*, void*> interposed[] = {
        {"pthread_mutex_lock", reinterpret_cast<void*>(&pthread_mutex_lock)},
        {"pthread_rwlock_wrlock", reinterpret_cast<void*>(&pthread_rwlock_wrlock)},
        {"sem_wait", reinterpret_cast<void*>(&sem_wait)},
        {"sched_yield", reinterpret_cast<void*>(&sched_yield)},
        {"nanosleep", reinterpret_cast<void*>(&nanosleep)},
#ifndef TRESSMOR_SANITIZED_ALLOCATOR
        {"malloc", reinterpret_cast<void*>(&malloc)},
        {"free", reinterpret_cast<void*>(&free)},
#endif
    };
    for (const auto& [name, ours] : interposed)
        EXPECT_EQ(dlsym(RTLD_DEFAULT, name), ours) << name;
    std::mutex mutex;
    Counts locked = counted([&] { std::lock_guard<std::mutex> hold(mutex); });
    EXPECT_EQ(locked.lockWaits, 1);
#endif
}

TEST_F(RealtimeSafety, EveryFactoryProgramProcessesWithoutAllocatingOrWaiting)
{
    for (VstInt32 program = 0; program < 64; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        playCounted(program);
    }
}

// Parameter changes from the audio thread reach an open editor by a hand-over
// that must not allocate or wait either.
TEST_F(RealtimeSafety, AnOpenEditorAddsNoAllocationOrWaitToTheAudioPath)
{
    if ((plugin->effect()->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "the plug-in has no editor";
    editortest::PrivateEditorDisplay display(kEditorWidth, kEditorHeight);
    if (const char* why = display.unavailable())
        GTEST_SKIP() << why;
    Window host = display.hostWindow();
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)), 1);
    for (VstInt32 program : {0, 5, 17, 33, 48, 63}) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        plugin->dispatch(effEditIdle);
        playCounted(program);
        plugin->dispatch(effEditIdle);
    }
    plugin->dispatch(effEditClose);
}

namespace {

// The ids the test's urid:map hands out: the two the DSP binary asks for.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    if (std::string(uri) == LV2_ATOM__Sequence)
        return 1;
    if (std::string(uri) == LV2_MIDI__MidiEvent)
        return 2;
    return 3;
}

// A port value across the parameter's port range, position 0..1; the
// oversampling port (no row of the facts) across its four choices.
float portValueAt(int parameter, float position)
{
    if (lv2PortAt(lv2PortOfParameter(parameter)).unit == lv2PortUnit::HostValue)
        return position;
    if (!isZelParameterIndex(parameter))
        return std::round(position * 3.0f);
    const zelParameterFacts& facts = kParameterFacts[parameter];
    return facts.minimum + position * (facts.maximum - facts.minimum);
}

// One block's midi_in: two bound controllers, a note and an event of another type.
void writeBlockMidi(std::vector<uint64_t>& buffer, int block)
{
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
    sequence->atom.type = 1;
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body = {0, 0};
    auto* at = reinterpret_cast<uint8_t*>(sequence + 1);
    const uint8_t messages[4][3] = {
        {static_cast<uint8_t>(0xB0 | (block % 16)), kBoundControllers[(block * 2) % sizeof kBoundControllers],
         static_cast<uint8_t>((block * 37) % 128)},
        {0xB0, kBoundControllers[(block * 2 + 1) % sizeof kBoundControllers], static_cast<uint8_t>((block * 11) % 128)},
        {0x90, 60, 100},
        {0xB0, 7, 0},
    };
    for (int i = 0; i < 4; ++i) {
        auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
        event->time.frames = i * 60;
        event->body.type = i == 3 ? 3 : 2;
        event->body.size = 3;
        std::memcpy(event + 1, messages[i], 3);
        const uint32_t step = lv2_atom_pad_size(sizeof(LV2_Atom_Event) + 3);
        at += step;
        sequence->atom.size += step;
    }
}

}  // namespace

TEST(RealtimeSafetyLv2, RunWithPortChangesMidiAndAnyBlockLengthAllocatesNothingAndNeverWaits)
{
    TempConfigHome config;
    std::filesystem::create_directories(config.brackwater());
    writeWholeFile(config.mapFile(kMapName), kBindings);
    void* module = dlopen(TRESSMOR_LV2_DSP_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2_Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    LV2_URID_Map map{nullptr, mapUri};
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    LV2_Handle handle = descriptor->instantiate(descriptor, 44100.0, "", features);
    ASSERT_NE(handle, nullptr);

    std::vector<float> left = noise(0.5f, kBlockFrames), right = sine(440.0, 0.7f, kBlockFrames);
    std::vector<float> controls(kLv2ParameterCount), meters(kLv2MeterCount);
    float latency = -1.0f;
    std::vector<uint64_t> midi(1024);
    writeBlockMidi(midi, 0);
    uint32_t port = 0;
    for (float* audio : {left.data(), right.data(), left.data(), right.data()})
        descriptor->connect_port(handle, port++, audio);
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        controls[static_cast<size_t>(parameter)] = portValueAt(parameter, 0.5f);
        descriptor->connect_port(handle, lv2PortOfParameter(parameter), &controls[static_cast<size_t>(parameter)]);
    }
    descriptor->connect_port(handle, kLv2MidiIn, midi.data());
    for (int meter = 0; meter < kLv2MeterCount; ++meter)
        descriptor->connect_port(handle, lv2PortOf(lv2PortRole::Meter, meter), &meters[static_cast<size_t>(meter)]);
    descriptor->connect_port(handle, kLv2Latency, &latency);
    std::vector<std::vector<uint64_t>> blockMidi(kBlocks, std::vector<uint64_t>(1024));
    for (int b = 0; b < kBlocks; ++b)
        writeBlockMidi(blockMidi[static_cast<size_t>(b)], b);

    descriptor->activate(handle);
    Counts counts = counted([&] {
        for (int b = 0; b < kBlocks; ++b) {
            for (int k = 0; k < 3; ++k) {
                const int parameter = (b * 3 + k) % kLv2ParameterCount;
                controls[static_cast<size_t>(parameter)] = portValueAt(parameter,
                                                                       static_cast<float>((b * 7 + k) % 10) / 9.0f);
            }
            std::memcpy(midi.data(), blockMidi[static_cast<size_t>(b)].data(), midi.size() * sizeof(uint64_t));
            descriptor->run(handle, kBlockFrames);
            writeBlockMidi(midi, b);
            descriptor->run(handle, 0);
            descriptor->run(handle, 1);
        }
    });
    descriptor->deactivate(handle);
    descriptor->cleanup(handle);
    // The module stays loaded, as most hosts keep theirs: in sanitized builds
    // it pulls in cairo, whose pixman keeps allocations no unload gives back.
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.frees, 0);
    EXPECT_EQ(counts.lockWaits, 0);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    EXPECT_GT(meters[0] + meters[1] + meters[2], 0.0f);
    EXPECT_GE(latency, 0.0f);
}

// A learn armed by a click in the editor completes on the audio thread, inside
// processEvents, without allocating, waiting or touching a file there; the map
// writer thread writes the binding, which is in the file soon afterwards.
TEST_F(RealtimeSafety, CompletingALearnOnTheAudioThreadAllocatesNothingAndTheWriterThreadsSaveIt)
{
    if ((plugin->effect()->flags & effFlagsHasEditor) == 0)
        GTEST_SKIP() << "the plug-in has no editor";
    editortest::PrivateEditorDisplay display(kEditorWidth, kEditorHeight);
    if (const char* why = display.unavailable())
        GTEST_SKIP() << why;
    editortest::X11Client& x11 = display.x11();
    Window host = display.hostWindow();
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)), 1);
    std::vector<Window> children = x11.children(host);
    ASSERT_EQ(children.size(), 1u);
    for (int i = 0; i < 3; ++i)
        plugin->dispatch(effEditIdle);
    // Ctrl+Shift click on the Filter Frequency knob arms its learn.
    x11.click(children[0], 478, 84, ControlMask | ShiftMask);
    for (int i = 0; i < 3; ++i)
        plugin->dispatch(effEditIdle);

    // Controller 75 twice: the second message completes the learn.
    BlockEvents learnEvents(0);
    VstEvents* list = learnEvents.list();
    for (int i = 0; i < 2; ++i) {
        auto* midi = reinterpret_cast<VstMidiEvent*>(list->events[i]);
        midi->midiData[0] = static_cast<char>(0xB0);
        midi->midiData[1] = 75;
        midi->midiData[2] = 10;
    }
    const std::filesystem::path mapFile = config.mapFile(kMapName);
    const std::string before = readWholeFile(mapFile);
    ASSERT_EQ(before.find("21 75\n"), std::string::npos);
    AEffect* effect = plugin->effect();
    Counts counts = counted([&] {
        effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
        float* io[2] = {left.data(), right.data()};
        effect->processReplacing(effect, io, io, kBlockFrames);
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.frees, 0);
    EXPECT_EQ(counts.lockWaits, 0);

    // Bound: controller 75 now sets Filter Frequency.
    BlockEvents move(0);
    auto* cc = reinterpret_cast<VstMidiEvent*>(move.list()->events[0]);
    cc->midiData[0] = static_cast<char>(0xB0);
    cc->midiData[1] = 75;
    cc->midiData[2] = 127;
    move.list()->numEvents = 1;
    effect->dispatcher(effect, effProcessEvents, 0, 0, move.list(), 0.0f);
    EXPECT_EQ(plugin->getParameter(21), 1.0f);

    std::string after;
    for (int i = 0; i < 400 && after.find("21 75\n") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        after = readWholeFile(mapFile);
    }
    EXPECT_NE(after.find("21 75\n"), std::string::npos) << after;
    EXPECT_NE(after.find("21 74\n"), std::string::npos) << "the earlier bindings stay: " << after;
    plugin->dispatch(effEditClose);
}
