// A small VST3 host for the tests, on the edition's own declarations of the
// interfaces: it loads a bundle's binary as a Linux host does (ModuleEntry,
// GetPluginFactory), makes instances through the factory and drives them
// (setup, activation, process with parameter queues), and offers the host
// objects a plug-in calls back: a component handler, a frame with a Linux run
// loop, byte streams and parameter change lists. Every host object counts its
// references, so tests can see the plug-in give back all it took.
//
// The parameter lists reserve their storage up front: the plug-in writes its
// output changes into them on the audio thread, where nothing may allocate.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vst3_icontroller.h"
#include "vst3_ifactory.h"
#include "vst3_iview.h"

namespace vst3host {

using namespace vst3;

// The reference count of a host object; it is never freed by release (the
// test owns it), so a count that goes wrong shows instead of crashing.
class Counted {
public:
    Counted() = default;
    // A copy is a new object: nobody holds it yet.
    Counted(const Counted&) {}
    Counted& operator=(const Counted&) { return *this; }
    uint32 up() { return ++count; }
    uint32 down() { return count > 0 ? --count : 0; }
    uint32 value() const { return count; }

private:
    std::atomic<uint32> count{0};
};

template <class Self, class... Interfaces>
bool offer(Self* self, const TUID iid, void** object)
{
    bool found = false;
    ((found = found || (Interfaces::iid.matches(iid) && (*object = static_cast<Interfaces*>(self), true))), ...);
    return found;
}

// ---------------------------------------------------------------- streams

class MemoryStream final : public IBStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (!offer<MemoryStream, FUnknown, IBStream>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const size_t n = numBytes > 0 ? std::min(static_cast<size_t>(numBytes), bytes.size() - position) : 0;
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(n);
        return kResultOk;
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        const auto* from = static_cast<const uint8_t*>(buffer);
        bytes.resize(std::max(bytes.size(), position + static_cast<size_t>(numBytes)));
        if (numBytes > 0)
            std::memcpy(bytes.data() + position, from, static_cast<size_t>(numBytes));
        position += static_cast<size_t>(numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult seek(int64 to, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet   ? 0
                           : mode == kIBSeekCur ? static_cast<int64>(position)
                                                : static_cast<int64>(bytes.size());
        const int64 target = base + to;
        if (target < 0 || target > static_cast<int64>(bytes.size()))
            return kInvalidArgument;
        position = static_cast<size_t>(target);
        if (result != nullptr)
            *result = target;
        return kResultOk;
    }
    tresult tell(int64* at) override
    {
        if (at != nullptr)
            *at = static_cast<int64>(position);
        return kResultOk;
    }

    std::vector<uint8_t> bytes;
    size_t position = 0;
    Counted references;
};

// ---------------------------------------------------------------- parameter changes

class ValueQueue final : public IParamValueQueue {
public:
    explicit ValueQueue(ParamID id = 0) : id(id) { points.reserve(kCapacity); }

    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (!offer<ValueQueue, FUnknown, IParamValueQueue>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return static_cast<int32>(points.size()); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;
        sampleOffset = points[static_cast<size_t>(index)].offset;
        value = points[static_cast<size_t>(index)].value;
        return kResultOk;
    }
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
        if (points.size() >= kCapacity)
            return kResultFalse;
        index = static_cast<int32>(points.size());
        points.push_back({sampleOffset, value});
        return kResultOk;
    }

    static constexpr size_t kCapacity = 256;
    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id;
    std::vector<Point> points;
    Counted references;
};

class ParameterChanges final : public IParameterChanges {
public:
    // Every queue made up front, so that adding one never allocates.
    ParameterChanges() : queues(kCapacity) {}

    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (!offer<ParameterChanges, FUnknown, IParameterChanges>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    int32 getParameterCount() override { return static_cast<int32>(used); }
    IParamValueQueue* getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < used; ++i)
            if (queues[i].id == id) {
                index = static_cast<int32>(i);
                return &queues[i];
            }
        if (used >= kCapacity)
            return nullptr;
        queues[used].id = id;
        queues[used].points.clear();
        index = static_cast<int32>(used);
        return &queues[used++];
    }

    // Empties the list without giving back its storage.
    void clear() { used = 0; }
    // A point added by the host side.
    void add(ParamID id, int32 offset, ParamValue value)
    {
        int32 index = 0;
        if (IParamValueQueue* queue = addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
    // The last value given for id, or -1.
    ParamValue last(ParamID id) const
    {
        for (size_t i = 0; i < used; ++i)
            if (queues[i].id == id && !queues[i].points.empty())
                return queues[i].points.back().value;
        return -1.0;
    }
    const ValueQueue* find(ParamID id) const
    {
        for (size_t i = 0; i < used; ++i)
            if (queues[i].id == id)
                return &queues[i];
        return nullptr;
    }

    static constexpr size_t kCapacity = 256;
    std::vector<ValueQueue> queues;
    size_t used = 0;
    Counted references;
};

// ---------------------------------------------------------------- the host's user-interface side

// A Linux run loop the test turns by hand: tick() fires every timer once
// and every watched descriptor's handler.
class RunLoop final : public Linux::IRunLoop {
public:
    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (!offer<RunLoop, FUnknown, Linux::IRunLoop>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        watches.push_back({handler, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        for (auto it = watches.begin(); it != watches.end(); ++it)
            if (it->handler == handler) {
                watches.erase(it);
                handler->release();
                return kResultOk;
            }
        return kInvalidArgument;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back({handler, milliseconds});
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->handler == handler) {
                timers.erase(it);
                handler->release();
                return kResultOk;
            }
        return kInvalidArgument;
    }
    void tick()
    {
        // A handler may unregister itself or another while it runs.
        std::vector<Watch> nowWatches = watches;
        for (const Watch& watch : nowWatches)
            watch.handler->onFDIsSet(watch.fd);
        std::vector<Timer> nowTimers = timers;
        for (const Timer& timer : nowTimers)
            timer.handler->onTimer();
    }

    struct Watch {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval milliseconds;
    };
    std::vector<Watch> watches;
    std::vector<Timer> timers;
    Counted references;
};

// The host's component handler; with offerRunLoop it hands out the run loop
// as a GUI host does.
class ComponentHandler final : public IComponentHandler {
public:
    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (offerRunLoop && Linux::IRunLoop::iid.matches(iid)) {
            return loop->queryInterface(iid, object);
        }
        if (!offer<ComponentHandler, FUnknown, IComponentHandler>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    tresult beginEdit(ParamID id) override
    {
        edits.push_back({'b', id, 0.0});
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        edits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult endEdit(ParamID id) override
    {
        edits.push_back({'e', id, 0.0});
        return kResultOk;
    }
    tresult restartComponent(int32 flags) override
    {
        restarts.push_back(flags);
        return kResultOk;
    }

    struct Edit {
        char kind;  // b, p, e
        ParamID id;
        ParamValue value;
    };
    std::vector<Edit> edits;
    std::vector<int32> restarts;
    bool offerRunLoop = false;
    RunLoop* loop = nullptr;
    Counted references;
};

// The host's window frame around a view: resizes as asked unless told not to.
class PlugFrame final : public IPlugFrame {
public:
    explicit PlugFrame(RunLoop* loop) : loop(loop) {}
    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (loop != nullptr && Linux::IRunLoop::iid.matches(iid))
            return loop->queryInterface(iid, object);
        if (!offer<PlugFrame, FUnknown, IPlugFrame>(this, iid, object))
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return references.up(); }
    uint32 release() override { return references.down(); }
    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        requests.push_back(*size);
        if (!accept)
            return kResultFalse;
        if (resizeWindow)
            resizeWindow(size->right - size->left, size->bottom - size->top);
        view->onSize(size);
        return kResultOk;
    }

    RunLoop* loop;
    bool accept = true;
    std::vector<ViewRect> requests;
    std::function<void(int, int)> resizeWindow;
    Counted references;
};

// ---------------------------------------------------------------- the module and an instance

class Module {
public:
    explicit Module(const std::string& bundle)
    {
        const std::string binary = bundle + "/Contents/x86_64-linux/Tressmor.so";
        handle = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            error = dlerror();
            return;
        }
        entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
        auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        if (entry == nullptr || exit == nullptr || get == nullptr || !entry(handle)) {
            error = "entry points missing or ModuleEntry refused";
            return;
        }
        entered = true;
        factory = get();
    }
    ~Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            exit();
        // The module is made with nodelete; closing only drops this handle.
        if (handle != nullptr)
            dlclose(handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool ok() const { return factory != nullptr; }
    void* symbol(const char* name) const { return handle != nullptr ? dlsym(handle, name) : nullptr; }

    void* handle = nullptr;
    bool (*entry)(void*) = nullptr;
    bool (*exit)() = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    std::string error;
};

// One instance as a host holds it: the component, its processor and its
// controller (the same object's interfaces), set up for stereo 32-bit audio.
class Instance {
public:
    Instance(Module& module, double rate = 44100.0, int32 maxBlock = 4096)
    {
        PClassInfo info{};
        if (!module.ok() || module.factory->getClassInfo(0, &info) != kResultOk)
            return;
        void* object = nullptr;
        if (module.factory->createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk)
            return;
        component = static_cast<IComponent*>(object);
        component->initialize(nullptr);
        processor = queryAs<IAudioProcessor>(component);
        controller = queryAs<IEditController>(component);
        controller->setComponentHandler(&handler);
        SpeakerArrangement stereo = kSpeakerStereo, stereoOut = kSpeakerStereo;
        processor->setBusArrangements(&stereo, 1, &stereoOut, 1);
        ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
        processor->setupProcessing(setup);
        component->activateBus(kAudio, kInput, 0, 1);
        component->activateBus(kAudio, kOutput, 0, 1);
        component->setActive(1);
        processor->setProcessing(1);
    }
    ~Instance() { close(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return component != nullptr && processor != nullptr && controller != nullptr; }

    // What a host does before it lets go; the count the last release left.
    uint32 close()
    {
        if (component == nullptr)
            return 0;
        processor->setProcessing(0);
        component->setActive(0);
        controller->setComponentHandler(nullptr);
        component->terminate();
        controller->release();
        processor->release();
        const uint32 left = component->release();
        component = nullptr;
        return left;
    }

    // One call of process over planar stereo in and out, with the changes in
    // `in` (cleared afterwards) and the plug-in's own in `out`.
    tresult process(float* const* inputs, float* const* outputs, int32 frames)
    {
        AudioBusBuffers inBus{};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = const_cast<float**>(inputs);
        AudioBusBuffers outBus{};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = const_cast<float**>(outputs);
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &in;
        out.clear();
        data.outputParameterChanges = &out;
        const tresult result = processor->process(data);
        in.clear();
        return result;
    }

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    ComponentHandler handler;
    ParameterChanges in;
    ParameterChanges out;
};

inline std::string text(const char16* units, size_t limit = 128)
{
    std::string out;
    for (size_t i = 0; i < limit && units[i] != 0; ++i)
        out += units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
    return out;
}

inline std::u16string utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace vst3host
