// The VST3 processing side: the component (buses, activation, state) and the
// audio processor (arrangements, setup, the process call with its parameter
// change queues), plus the small interfaces process hands over.
#pragma once

#include "vst3_funknown.h"

namespace vst3 {

using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using ParamID = uint32;
using ParamValue = double;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;

constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;
// Each speaker is one bit: 0x3 sets bits 0 and 1, so the number of set bits, two, is the channel
// count.
constexpr SpeakerArrangement kSpeakerStereo = 0x3;  // left and right
constexpr ParamID kNoParamId = 0xFFFFFFFF;

enum SymbolicSampleSize : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    // BusFlags bits, combined with a bitwise or.
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// The order of these functions is the binary contract. FUnknown takes vtable slots 0 to 2 and
// IPluginBase 3 and 4, so getControllerClassId must stay in slot 5; inserting or moving a function
// would send a host's calls to the wrong one.
class IComponent : public IPluginBase {
public:
    static constexpr Uid iid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

// On 64-bit Linux the three integers fill 12 bytes and 4 bytes of padding follow, which puts
// sampleRate at offset 16.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    int32 numChannels;
    // One bit per channel, set when that channel is silent: 0x3 marks both channels of a stereo
    // bus.
    uint64 silenceFlags;
    // ProcessData's symbolicSampleSize tells which member to read. Both are pointers to channel
    // arrays, so the choice doesn't change the layout.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

class IParamValueQueue : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    // The two references are outputs, to be used when the result is kResultOk; gather skips a
    // point whose call fails.
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

// The queues returned here are borrowed: BlockTranslator uses them during the call and does not
// release them. Either lookup may yield null, which it checks for.
class IParameterChanges : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
};

// The event lists are handed over but never read: hosts send VST3 plug-ins
// notes and expressions there, none of which the effect uses.
class IEventList;
struct ProcessContext;

// Valid for one process call, so no pointer in it may be kept afterwards.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    // May be 0 when a host only wants to deliver parameter changes, with no audio to process.
    int32 numSamples;
    // Counts buses, not channels: one stereo input is 1 here and 2 in its buffer's numChannels.
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    // A count in samples. When it changes, the host learns of it through restartComponent with
    // kLatencyChanged.
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual uint32 getProcessContextRequirements() = 0;
};

}  // namespace vst3
