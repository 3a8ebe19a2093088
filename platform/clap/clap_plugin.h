// One CLAP instance of the effect: the clap_plugin record a host holds, the
// extensions it offers, and the core effect behind them. The instance is also
// the effect's coreHost, so editor gestures, size requests and values changed
// behind the host's back reach the CLAP host.
//
// Threads, as the format states them: init, destroy, activate, deactivate,
// the parameter queries, state, the editor, timers and preset loading on the
// host's main thread; start/stop_processing, reset, process and (while
// active) params.flush on its audio thread. process allocates nothing, takes
// no lock and makes no system call: its event arrays are members, and editor
// gestures reach it through a lock-free queue.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "clap_extensions.h"
#include "clap_gesture_queue.h"
#include "clap_parameters.h"
#include "core_effect.h"

class clapFloatingWindow;

class clapPlugin final : public coreHost {
public:
    // A new instance for host; null for a host that is no CLAP 1 host.
    static const clap_plugin* create(const clap_plugin_descriptor* descriptor, const clap_host* host);
    static clapPlugin* of(const clap_plugin* plugin);

    // ---- clap_plugin
    bool init();
    void destroy();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    int32_t process(const clap_process* process);
    const void* extension(const char* id) const;
    void onMainThread();

    // ---- extensions
    bool audioPortInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const;
    bool notePortInfo(uint32_t index, bool isInput, clap_note_port_info* info) const;
    const clapParameters& parameters() const { return parameterTable; }
    bool parameterValue(clap_id id, double* value) const;
    bool valueToText(clap_id id, double value, char* text, uint32_t size) const;
    bool textToValue(clap_id id, const char* text, double* value) const;
    void flush(const clap_input_events* in, const clap_output_events* out);
    bool saveState(const clap_ostream* stream) const;
    bool loadState(const clap_istream* stream);
    uint32_t latency() const { return reportedLatency; }
    bool setRenderMode(int32_t mode);
    bool loadPreset(uint32_t locationKind, const char* location, const char* loadKey);

    // ---- the editor (clap_plugin_gui.cpp)
    bool guiApiSupported(const char* api, bool floating) const;
    bool guiCreate(const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale(double scale);
    bool guiSize(uint32_t* width, uint32_t* height) const;
    bool guiSetSize(uint32_t width, uint32_t height) const;
    bool guiSetParent(const clap_window* window);
    bool guiSetTransient(const clap_window* window);
    void guiSuggestTitle(const char* title);
    bool guiShow();
    bool guiHide();
    void onTimer(clap_id timer);
    void onFd(int fd, uint32_t flags);

    // ---- coreHost
    void gestureBegan(int index) override;
    void gestureValue(int index, float value) override;
    void gestureEnded(int index) override;
    bool resizeEditor(int width, int height) override;
    void valuesChanged() override;
    void latencyChanged() override;

private:
    clapPlugin(const clap_plugin_descriptor* descriptor, const clap_host* host);
    ~clapPlugin();

    template <typename Extension>
    const Extension* hostExtension(const char* id) const;
    void queueGesture(const clapGesture& gesture);
    void sendGestures(const clap_output_events* out);

    // Where the audio of one process call is, and how many channels.
    struct AudioIo {
        const float* inputs[2] = {};
        float* outputs[2] = {};
        int inputCount = 0;
        int outputCount = 0;
    };
    AudioIo audioOf(const clap_process& process) const;
    // The events of a block, split into runs of the core's event arrays.
    void processEvents(const AudioIo& io, uint32_t frames, const clap_input_events* in, const clap_output_events* out);
    void runBatch(const AudioIo& io, uint32_t from, uint32_t to, const clap_output_events* out);
    void addEvent(const clap_event_header& event, uint32_t offset);
    bool sendParameterValue(const clap_output_events* out, uint32_t time, int index, float hostValue);
    void editorStarted();
    // Main thread: asks the host for the restart a latency change needs.
    void passOnLatencyChange();
    void passOnLatencyChangeBetweenBlocks();
    void editorStopped();

    clap_plugin record{};
    const clap_host* host = nullptr;
    coreEffect* effect = nullptr;
    clapParameters parameterTable;

    // The host's extensions, where it offers them (a scanning host offers none).
    const clap_host_params* hostParams = nullptr;
    const clap_host_state* hostState = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_posix_fd_support* hostFds = nullptr;
    const clap_host_latency* hostLatency = nullptr;
    const clap_host_preset_load* hostPresetLoad = nullptr;

    // Written on the main thread; read by a latency change on the audio thread too.
    std::atomic<bool> active{false};
    // Between start_processing and stop_processing (audio thread).
    std::atomic<bool> processing{false};
    uint32_t reportedLatency = 0;
    // Set while the host's own state load runs, which is no edit of the user's.
    bool loadingState = false;
    // Set on the audio thread when a MIDI controller moved a parameter: the
    // main thread then tells the host the session changed.
    std::atomic<bool> movedByController{false};
    // Set by a latency change on any thread, taken on the main thread.
    std::atomic<bool> latencyMoved{false};

    // Event arrays of one run; full arrays end the run at the next event.
    static constexpr uint32_t kBatchCapacity = 256;
    std::array<coreParameterChange, kBatchCapacity> changes{};
    std::array<coreMidiMessage, kBatchCapacity> midi{};
    std::array<coreParameterChange, kBatchCapacity> moved{};
    uint32_t changeCount = 0;
    uint32_t midiCount = 0;
    clapGestureQueue gestures;

    // The editor.
    bool guiCreated = false;
    bool guiFloating = false;
    unsigned long guiParent = 0;
    std::unique_ptr<clapFloatingWindow> floatingWindow;
    clap_id timer = CLAP_INVALID_ID;
    int watchedFd = -1;
};
