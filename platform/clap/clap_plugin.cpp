/*
 * Carries a host's calls to the core effect and the effect's own news back to the host. Each
 * process or flush first empties the gesture queue into the output events, then cuts the block
 * into runs: addEvent fills the change and MIDI arrays, and runBatch hands them to the effect and
 * reports what moved. News from the audio thread travels as atomic flags, which onMainThread takes
 * after a requested callback. init has to succeed before the other calls do anything useful, as it
 * creates the effect and the parameter table.
 */
#include "clap_plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "clap_floating_window.h"
#include "clap_preset_discovery.h"
#include "core_identity.h"

namespace {

// The state record is small; anything longer than this is not ours.
constexpr size_t kLargestState = 4096;

// A stream may give fewer bytes than asked, so reading goes on until it returns 0. A full buffer
// takes one more read of a single byte to tell an exact fit from a longer stream: with a capacity
// of 4096, a record of 4096 bytes passes and one of 4097 fails.
bool readWhole(const clap_istream* stream, uint8_t* data, size_t capacity, size_t& size)
{
    size = 0;
    for (;;) {
        if (size == capacity) {
            uint8_t extra = 0;
            return stream->read(stream, &extra, 1) == 0;
        }
        const int64_t got = stream->read(stream, data + size, capacity - size);
        if (got == 0)
            return true;
        if (got < 0 || static_cast<uint64_t>(got) > capacity - size)
            return false;
        size += static_cast<size_t>(got);
    }
}

// A stream may take only part of the data, so the rest is offered again. A write of 0 counts as a
// failure, or the loop could go on without end.
bool writeWhole(const clap_ostream* stream, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const int64_t put = stream->write(stream, data, size);
        if (put <= 0 || static_cast<uint64_t>(put) > size)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A factory program's load key: its number, as decimal text.
bool programOfKey(const char* key, int count, int& program)
{
    // strtol would skip leading spaces and take a sign, so the first character has to be a digit:
    // " 3" and "+3" are refused here.
    if (key == nullptr || *key < '0' || *key > '9')
        return false;
    char* end = nullptr;
    const long number = std::strtol(key, &end, 10);
    // With 8 programs "7" is taken, while "8" and "7x" are refused. A number too large for long
    // comes back as LONG_MAX, which the range check refuses as well.
    if (*end != '\0' || number < 0 || number >= count)
        return false;
    program = static_cast<int>(number);
    return true;
}

}  // namespace

// Only the descriptor and the way back to the instance are set here; create fills in the record's
// functions, and the host's extensions wait for init.
clapPlugin::clapPlugin(const clap_plugin_descriptor* descriptor, const clap_host* host) : host(host)
{
    record.desc = descriptor;
    record.plugin_data = this;
}

clapPlugin::~clapPlugin()
{
    delete effect;
}

clapPlugin* clapPlugin::of(const clap_plugin* plugin)
{
    return plugin != nullptr ? static_cast<clapPlugin*>(plugin->plugin_data) : nullptr;
}

template <typename Extension>
const Extension* clapPlugin::hostExtension(const char* id) const
{
    if (host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*>(host->get_extension(host, id));
}

// ---------------------------------------------------------------- life cycle

bool clapPlugin::init()
{
    // A repeated init succeeds without making a second effect.
    if (effect != nullptr)
        return true;
    // The format lets a plug-in ask for host extensions only from init on, so the constructor
    // leaves them alone. Each may stay null, and every use checks for that.
    hostParams = hostExtension<clap_host_params>(CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state>(CLAP_EXT_STATE);
    hostGui = hostExtension<clap_host_gui>(CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
    hostLatency = hostExtension<clap_host_latency>(CLAP_EXT_LATENCY);
    hostPresetLoad = hostExtension<clap_host_preset_load>(CLAP_EXT_PRESET_LOAD);
    if (hostPresetLoad == nullptr)
        hostPresetLoad = hostExtension<clap_host_preset_load>(CLAP_EXT_PRESET_LOAD_COMPAT);
    effect = coreCreateEffect(this);
    if (effect == nullptr)
        return false;
    parameterTable.build(*effect);
    // The first value latency() gives, and the one activate compares with.
    reportedLatency = effect->latencySamples();
    return true;
}

void clapPlugin::destroy()
{
    // The editor goes first, while the effect and the host's extensions still exist. After the
    // delete no member may be touched.
    guiDestroy();
    delete this;
}

bool clapPlugin::activate(double sampleRate, uint32_t /*minFrames*/, uint32_t maxFrames)
{
    // Written as a negated comparison so that a NaN rate is refused too; the upper limit also
    // catches infinity.
    if (effect == nullptr || active.load(std::memory_order_acquire) || !(sampleRate > 0.0) || sampleRate > 1e7)
        return false;
    effect->setSampleRate(sampleRate);
    effect->setMaxBlockSize(maxFrames);
    effect->reset();
    // A latency that moved while the instance was active is told now, while
    // the host is activating it, as the format asks.
    const uint32_t latency = effect->latencySamples();
    // Compares with the number stored for the host: 0 stored and 64 now counts as moved. This
    // local hides the atomic member of the same name.
    const bool latencyMoved = latency != reportedLatency;
    reportedLatency = latency;
    active.store(true, std::memory_order_release);
    if (latencyMoved && hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed(host);
    return true;
}

void clapPlugin::deactivate()
{
    // Cleared here too, so that a host deactivating without stop_processing leaves no stale flag
    // behind for passOnLatencyChangeBetweenBlocks to read.
    processing.store(false, std::memory_order_release);
    active.store(false, std::memory_order_release);
}

bool clapPlugin::startProcessing()
{
    processing.store(effect != nullptr, std::memory_order_release);
    return effect != nullptr;
}

void clapPlugin::stopProcessing()
{
    processing.store(false, std::memory_order_release);
}

void clapPlugin::reset()
{
    if (effect != nullptr)
        effect->reset();
}

void clapPlugin::onMainThread()
{
    // Taking the flag in one step means a move arriving during the call sets it again and asks for
    // a new callback, so none is lost.
    if (movedByController.exchange(false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty(host);
    passOnLatencyChange();
}

// ---------------------------------------------------------------- processing

clapPlugin::AudioIo clapPlugin::audioOf(const clap_process& process) const
{
    AudioIo io;
    const uint32_t frames = process.frames_count;
    if (process.audio_outputs_count >= 1 && process.audio_outputs != nullptr &&
        process.audio_outputs[0].data32 != nullptr) {
        clap_audio_buffer& out = process.audio_outputs[0];
        // The mask would tell the host that a channel holds one constant value; the effect is
        // about to write the buffers, so no such promise is made.
        out.constant_mask = 0;
        // At most two channels are used and the first null one ends the list, so every pointer
        // below outputCount can be followed.
        for (uint32_t c = 0; c < out.channel_count && c < 2 && out.data32[c] != nullptr; ++c)
            io.outputs[io.outputCount++] = out.data32[c];
    }
    if (process.audio_inputs_count >= 1 && process.audio_inputs != nullptr &&
        process.audio_inputs[0].data32 != nullptr) {
        const clap_audio_buffer& in = process.audio_inputs[0];
        for (uint32_t c = 0; c < in.channel_count && c < 2 && in.data32[c] != nullptr; ++c)
            io.inputs[io.inputCount++] = in.data32[c];
    }
    // Without an input the effect hears silence: the outputs, cleared, are
    // its input (the effect works in place).
    if (io.inputCount == 0 && io.outputCount > 0) {
        for (int c = 0; c < io.outputCount; ++c) {
            std::fill(io.outputs[c], io.outputs[c] + frames, 0.0f);
            io.inputs[c] = io.outputs[c];
        }
        io.inputCount = io.outputCount;
    }
    return io;
}

int32_t clapPlugin::process(const clap_process* process)
{
    if (process == nullptr || effect == nullptr)
        return CLAP_PROCESS_ERROR;
    // Gestures carry time 0, so they go out before anything the block itself reports; the format
    // wants output events in order of time.
    sendGestures(process->out_events);
    processEvents(audioOf(*process), process->frames_count, process->in_events, process->out_events);
    return CLAP_PROCESS_CONTINUE;
}

void clapPlugin::flush(const clap_input_events* in, const clap_output_events* out)
{
    if (effect == nullptr)
        return;
    sendGestures(out);
    // With no channels and no frames, the runs only carry parameter changes and MIDI to the
    // effect.
    processEvents(AudioIo{}, 0, in, out);
}

void clapPlugin::processEvents(const AudioIo& io, uint32_t frames, const clap_input_events* in,
                               const clap_output_events* out)
{
    // Frame times run from 0 to frames - 1; a flush has 0 frames, where the subtraction would wrap
    // around.
    const uint32_t last = frames > 0 ? frames - 1 : 0;
    const uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    uint32_t start = 0;
    changeCount = midiCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* event = in->get(in, i);
        if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        // Times out of order or past the block are held to the block and to
        // the run already made, so the runs only ever move forward.
        const uint32_t time = std::max(std::min(event->time, last), start);
        // Either array being full ends the run just before this event, whatever its type, so
        // addEvent always finds room. If the arrays filled up by frame 40 and this event is at
        // 100, the run covers frames 0 to 99 and the event opens the next one at offset 0. When
        // the event falls on the run's first frame, the run has no frames and only hands its
        // events over.
        if (changeCount == kBatchCapacity || midiCount == kBatchCapacity) {
            runBatch(io, start, time, out);
            start = time;
        }
        addEvent(*event, time - start);
    }
    // The rest of the block always runs, even without events. As start never passes the last
    // frame, at least one frame is left in a block that has any.
    runBatch(io, start, frames, out);
}

void clapPlugin::addEvent(const clap_event_header& event, uint32_t offset)
{
    // The size is checked before the cast, since the header's type alone doesn't prove that the
    // longer record is there. Other event types are passed over.
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof(clap_event_param_value)) {
        const auto& change = reinterpret_cast<const clap_event_param_value&>(event);
        float value = 0.0f;
        // An unknown id or a NaN value drops the event, so the effect only sees indices from the
        // table.
        if (parameterTable.hostValue(change.param_id, change.value, value))
            changes[changeCount++] = coreParameterChange{offset, static_cast<int32_t>(change.param_id), value};
    } else if (event.type == CLAP_EVENT_MIDI && event.size >= sizeof(clap_event_midi)) {
        const auto& message = reinterpret_cast<const clap_event_midi&>(event);
        midi[midiCount++] = coreMidiMessage{offset, {message.data[0], message.data[1], message.data[2]}};
    }
}

// Hands one run to the effect. The channel pointers are moved to the run's first frame, so all
// offsets in the block count from there; channels the host didn't give stay null.
void clapPlugin::runBatch(const AudioIo& io, uint32_t from, uint32_t to, const clap_output_events* out)
{
    const float* inputs[2] = {};
    float* outputs[2] = {};
    for (int c = 0; c < io.inputCount; ++c)
        inputs[c] = io.inputs[c] + from;
    for (int c = 0; c < io.outputCount; ++c)
        outputs[c] = io.outputs[c] + from;
    coreProcessBlock block;
    block.inputs = inputs;
    block.inputCount = io.inputCount;
    block.outputs = outputs;
    block.outputCount = io.outputCount;
    block.frames = to - from;
    block.changes = changes.data();
    block.changeCount = changeCount;
    block.midi = midi.data();
    block.midiCount = midiCount;
    block.moved = moved.data();
    block.movedCapacity = kBatchCapacity;
    effect->process(block);
    // Emptied only after the effect has read them, so the next run starts filling from the front.
    changeCount = midiCount = 0;
    // Moves come back with offsets within the run, while the host counts from the start of its
    // block: offset 5 in a run from frame 100 is sent as time 105.
    for (uint32_t i = 0; i < block.movedCount; ++i)
        sendParameterValue(out, from + moved[i].offset, moved[i].index, moved[i].value);
    // Only the move that raises the flag asks for a callback. Later runs find it set and stay
    // quiet until onMainThread takes it, so a busy controller doesn't flood the host.
    if (block.movedCount > 0 && !movedByController.exchange(true) && host->request_callback != nullptr)
        host->request_callback(host);
}

bool clapPlugin::sendParameterValue(const clap_output_events* out, uint32_t time, int index, float hostValue)
{
    if (out == nullptr || out->try_push == nullptr)
        return false;
    clap_event_param_value event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = static_cast<clap_id>(index);
    event.cookie = nullptr;
    // In these four fields -1 means any, so the value holds for the parameter as a whole and not
    // for one note or channel.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = parameterTable.clapValue(static_cast<clap_id>(index), hostValue);
    return out->try_push(out, &event.header);
}

// ---------------------------------------------------------------- editor gestures

void clapPlugin::queueGesture(const clapGesture& gesture)
{
    gestures.push(gesture);
    // Asked for on every gesture, since without running blocks nothing else would empty the queue.
    // If process gets there first, the flush finds the queue empty and sends nothing twice.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host);
}

void clapPlugin::sendGestures(const clap_output_events* out)
{
    clapGesture gesture;
    // The queue is emptied even when there is no list to push to; gestures left waiting would go
    // out late and take up room for new ones.
    while (gestures.pop(gesture)) {
        if (gesture.kind == clapGesture::Value) {
            sendParameterValue(out, 0, gesture.index, gesture.value);
            continue;
        }
        if (out == nullptr || out->try_push == nullptr)
            continue;
        clap_event_param_gesture event{};
        const uint16_t type = gesture.kind == clapGesture::Begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                 : CLAP_EVENT_PARAM_GESTURE_END;
        event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
        event.param_id = static_cast<clap_id>(gesture.index);
        out->try_push(out, &event.header);
    }
}

void clapPlugin::gestureBegan(int index)
{
    queueGesture({clapGesture::Begin, index, 0.0f});
}

void clapPlugin::gestureValue(int index, float value)
{
    queueGesture({clapGesture::Value, index, value});
}

void clapPlugin::gestureEnded(int index)
{
    queueGesture({clapGesture::End, index, 0.0f});
    // Marked once at the end of the gesture, not for each value of a drag.
    if (hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty(host);
}

void clapPlugin::valuesChanged()
{
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    // loadState sets loadingState around the core's load, so values it changes are rescanned but
    // don't mark the session as edited.
    if (!loadingState && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty(host);
}

// The format changes latency only across a restart: an active instance asks
// for one and reports the new latency when it is activated again. The request
// goes out from the main thread, in the host's on_main_thread call: a host
// may ignore one made on its audio thread, and one that restarts at once
// would tear down the editor inside the editor's own click. An inactive
// instance is changed only from the main thread (nothing processes) and
// reports the new latency at once: a host loading a session reads it when it
// activates the instance.
void clapPlugin::latencyChanged()
{
    if (!active.load(std::memory_order_acquire)) {
        reportedLatency = effect->latencySamples();
        return;
    }
    // Several changes before the next on_main_thread share one callback.
    if (!latencyMoved.exchange(true) && host->request_callback != nullptr)
        host->request_callback(host);
}

// A state loaded into an active instance that does not process (a host
// opening a session activates it first): this is the host's own call on the
// main thread, and nothing the plug-in does comes after it, so the restart
// can be asked at once rather than waiting for an on_main_thread a host may
// never call.
void clapPlugin::passOnLatencyChangeBetweenBlocks()
{
    // While blocks are running the flag is left set for onMainThread to take.
    if (!processing.load(std::memory_order_acquire))
        passOnLatencyChange();
}

void clapPlugin::passOnLatencyChange()
{
    // The flag is taken before active is looked at, so a request for an instance that is no longer
    // active is dropped; activate compares the latencies itself.
    if (latencyMoved.exchange(false) && active.load(std::memory_order_acquire) && host->request_restart != nullptr)
        host->request_restart(host);
}

// ---------------------------------------------------------------- ports

bool clapPlugin::audioPortInfo(uint32_t index, bool /*isInput*/, clap_audio_port_info* info) const
{
    // One stereo port each way, described alike for input and output.
    if (index != 0 || info == nullptr)
        return false;
    *info = clap_audio_port_info{};
    info->id = 0;
    std::strncpy(info->name, "Main", sizeof info->name - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Names the port of id 0 on the other side as partner, so the host may give both the same
    // buffer; the effect works in place.
    info->in_place_pair = 0;
    return true;
}

bool clapPlugin::notePortInfo(uint32_t index, bool isInput, clap_note_port_info* info) const
{
    // There is a note input but no output, and it offers only the MIDI dialect because addEvent
    // takes no CLAP note events.
    if (index != 0 || !isInput || info == nullptr)
        return false;
    *info = clap_note_port_info{};
    info->id = 0;
    info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
    std::strncpy(info->name, "MIDI controllers", sizeof info->name - 1);
    return true;
}

// ---------------------------------------------------------------- parameters

bool clapPlugin::parameterValue(clap_id id, double* value) const
{
    if (effect == nullptr || value == nullptr || id >= parameterTable.count())
        return false;
    *value = parameterTable.clapValue(id, effect->parameterValue(static_cast<int>(id)));
    return true;
}

bool clapPlugin::valueToText(clap_id id, double value, char* text, uint32_t size) const
{
    float host = 0.0f;
    // hostValue comes last, as it fills host for the call below. It also limits the value, so one
    // beyond the range gets the text of the nearest end.
    if (effect == nullptr || text == nullptr || size == 0 || !parameterTable.hostValue(id, value, host))
        return false;
    return effect->valueText(static_cast<int>(id), host, text, size);
}

bool clapPlugin::textToValue(clap_id id, const char* text, double* value) const
{
    float host = 0.0f;
    if (effect == nullptr || text == nullptr || value == nullptr || id >= parameterTable.count() ||
        !effect->valueFromText(static_cast<int>(id), text, host))
        return false;
    *value = parameterTable.clapValue(id, host);
    return true;
}

// ---------------------------------------------------------------- state, render, presets

bool clapPlugin::saveState(const clap_ostream* stream) const
{
    if (effect == nullptr || stream == nullptr || stream->write == nullptr)
        return false;
    uint8_t data[kLargestState];
    const size_t size = effect->saveState(data, sizeof data);
    // A size beyond the buffer is refused before a byte reaches the stream.
    return size <= sizeof data && writeWhole(stream, data, size);
}

bool clapPlugin::loadState(const clap_istream* stream)
{
    if (effect == nullptr || stream == nullptr || stream->read == nullptr)
        return false;
    uint8_t data[kLargestState];
    size_t size = 0;
    // The whole record is read before the effect sees any of it, so a failing stream leaves the
    // sound as it was.
    if (!readWhole(stream, data, sizeof data, size))
        return false;
    loadingState = true;
    const bool loaded = effect->loadState(data, size);
    loadingState = false;
    // Comes after the load so that a latency change made by it is already flagged, and runs
    // whether or not the load succeeded.
    passOnLatencyChangeBetweenBlocks();
    return loaded;
}

// Offline and real-time renders sound the same; the mode is taken and kept.
bool clapPlugin::setRenderMode(int32_t mode)
{
    return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE;
}

bool clapPlugin::loadPreset(uint32_t locationKind, const char* location, const char* loadKey)
{
    int program = 0;
    // Factory programs live in the plug-in itself, so only that kind of location is taken. The
    // effect is checked first because programCount needs it.
    const bool ours = effect != nullptr && locationKind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN &&
                      programOfKey(loadKey, effect->programCount(), program);
    if (!ours) {
        // The 0 is the place for a system error code, and none is involved here.
        if (hostPresetLoad != nullptr && hostPresetLoad->on_error != nullptr)
            hostPresetLoad->on_error(host, locationKind, location, loadKey, 0, "no factory program has that key");
        return false;
    }
    effect->selectProgram(program);
    if (hostPresetLoad != nullptr && hostPresetLoad->loaded != nullptr)
        hostPresetLoad->loaded(host, locationKind, location, loadKey);
    return true;
}
