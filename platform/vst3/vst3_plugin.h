// One VST3 instance of the effect: a single object that is at once the
// component (buses, state, processing) and its edit controller (parameters,
// texts, programs, MIDI mapping, the editor), over one coreEffect. A host gets
// every side by queryInterface on whichever it holds, so the editor, MIDI
// learn and the sound all belong to the same instance. There is no separate
// controller class: getControllerClassId answers kNotImplemented, as a single
// component effect does, and hosts then take the component's own controller.
//
// Threads: process is the audio thread; everything else the host's
// user-interface thread. Whatever the effect wants to tell the host from
// inside a host call (values changed by a program or a state, a new latency)
// waits for the run loop's next timer, because hosts may hold their own locks
// while they call in; changed values also go out through the next process
// call's output parameter changes, which needs no run loop.
#pragma once

#include <atomic>

#include "core_effect.h"
#include "vst3_block.h"
#include "vst3_icontroller.h"
#include "vst3_iview.h"
#include "vst3_parameter_ids.h"

namespace vst3 {

class EditorView;
class RunLoopClient;

class Plugin final : public IComponent,
                     public IAudioProcessor,
                     public IEditController,
                     public IMidiMapping,
                     public IUnitInfo,
                     public IConnectionPoint,
                     public IProcessContextRequirements,
                     private coreHost {
public:
    // A new instance holding one reference.
    static Plugin* create();

    // FUnknown
    tresult queryInterface(const TUID iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginBase (of both sides)
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    // The component's and the controller's state are the same record.
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override;

    // IEditController
    tresult setComponentState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IMidiMapping
    tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    // IUnitInfo
    int32 getUnitCount() override;
    tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 getProgramListCount() override;
    tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) override;
    UnitID getSelectedUnit() override;
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) override;
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

    // IConnectionPoint: both ends are this object, so there is nothing to send.
    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    // IProcessContextRequirements: the effect needs no transport or tempo.
    uint32 getProcessContextRequirements() override { return 0; }

    // For the editor view.
    coreEffect& effect() { return *core; }
    void viewClosed(EditorView* closed);
    // A run loop from the editor's frame, for the deferred notifications
    // when the component handler offered none.
    void adoptRunLoop(Linux::IRunLoop* loop);
    // The component handler's run loop (a reference for the caller), or null.
    Linux::IRunLoop* handlerRunLoop() { return queryAs<Linux::IRunLoop>(handler); }

    static constexpr ProgramListID kFactoryProgramList = 1;
    static constexpr size_t kStateLimit = 64 * 1024;
    static constexpr uint64 kTimerMilliseconds = 30;

private:
    Plugin();
    ~Plugin();

    // coreHost: what the effect tells this edition.
    void gestureBegan(int index) override;
    void gestureValue(int index, float value) override;
    void gestureEnded(int index) override;
    bool resizeEditor(int width, int height) override;
    void valuesChanged() override;
    void latencyChanged() override;

    static void onTimer(void* self);
    void deliverRestarts();
    void deliverLatencyChange();
    bool changesLatency(ParamID id) const;
    void stopTimer();
    void reportValues(IParameterChanges* out);
    bool isEffectParameter(int index) const { return index >= 0 && index < core->parameterCount(); }
    int programFromNormalized(ParamValue value) const;
    bool isStepped(ParamID id) const;

    std::atomic<uint32> references{1};
    coreEffect* core = nullptr;
    IComponentHandler* handler = nullptr;
    RunLoopClient* timer = nullptr;
    EditorView* view = nullptr;
    double sampleRate = 44100.0;
    std::atomic<bool> processing{false};
    // Set on the user-interface thread, taken by the timer and by process.
    std::atomic<int32> pendingRestart{0};
    // The first process call tells the host every value: hosts may start
    // from the parameters' defaults rather than read the values.
    std::atomic<bool> pendingValueReport{true};
    // The last value of each controller parameter, as the host sent it.
    std::atomic<float> controllerValues[kControllerCount] = {};
    BlockTranslator translator;
};

}  // namespace vst3
