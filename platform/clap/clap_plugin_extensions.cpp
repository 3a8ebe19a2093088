// The C records a host calls: clap_plugin itself and every extension the
// edition offers, each entry forwarding to the instance behind the record.
// A null plug-in pointer is answered neutrally, never followed.
#include <cstring>

#include "clap_plugin.h"
#include "clap_preset_discovery.h"

namespace {

// Finds the instance and runs the call on it, or returns the neutral answer when the record or its
// plugin_data is null. The type of neutral decides the result type, so entries that return nothing
// pass a dummy 0 and have their call return 0 too.
template <typename Result, typename Call>
Result with(const clap_plugin* plugin, Result neutral, Call call)
{
    clapPlugin* instance = clapPlugin::of(plugin);
    return instance != nullptr ? call(*instance) : neutral;
}

// The records are filled by position, so the functions have to stand in the order of the CLAP
// struct's fields: here the count, then the port's description. Two neighbours of the same
// signature could be swapped without a compile error.
const clap_plugin_audio_ports kAudioPorts = {
    [](const clap_plugin* plugin, bool) -> uint32_t { return clapPlugin::of(plugin) != nullptr ? 1 : 0; },
    [](const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info) {
        return with(plugin, false, [&](clapPlugin& p) { return p.audioPortInfo(index, isInput, info); });
    },
};

const clap_plugin_note_ports kNotePorts = {
    [](const clap_plugin* plugin, bool isInput) -> uint32_t {
        // The count agrees with notePortInfo, which describes one input and refuses outputs.
        return clapPlugin::of(plugin) != nullptr && isInput ? 1 : 0;
    },
    [](const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info) {
        return with(plugin, false, [&](clapPlugin& p) { return p.notePortInfo(index, isInput, info); });
    },
};

const clap_plugin_params kParams = {
    [](const clap_plugin* plugin) { return with(plugin, 0u, [](clapPlugin& p) { return p.parameters().count(); }); },
    [](const clap_plugin* plugin, uint32_t index, clap_param_info* info) {
        // Checked here because the table takes info by reference and can't test for null itself.
        return info != nullptr && with(plugin, false, [&](clapPlugin& p) { return p.parameters().info(index, *info); });
    },
    [](const clap_plugin* plugin, clap_id id, double* value) {
        return with(plugin, false, [&](clapPlugin& p) { return p.parameterValue(id, value); });
    },
    [](const clap_plugin* plugin, clap_id id, double value, char* text, uint32_t size) {
        return with(plugin, false, [&](clapPlugin& p) { return p.valueToText(id, value, text, size); });
    },
    [](const clap_plugin* plugin, clap_id id, const char* text, double* value) {
        return with(plugin, false, [&](clapPlugin& p) { return p.textToValue(id, text, value); });
    },
    [](const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out) {
        // The host calls this on the audio thread while active and on the main thread otherwise;
        // both ways end in the same event code as process.
        with(plugin, 0, [&](clapPlugin& p) {
            p.flush(in, out);
            return 0;
        });
    },
};

const clap_plugin_state kState = {
    [](const clap_plugin* plugin, const clap_ostream* stream) {
        return with(plugin, false, [&](clapPlugin& p) { return p.saveState(stream); });
    },
    [](const clap_plugin* plugin, const clap_istream* stream) {
        return with(plugin, false, [&](clapPlugin& p) { return p.loadState(stream); });
    },
};

// The longest record, in the struct's order: support and preference, create and destroy, scale and
// sizes, parent and title, then show and hide.
const clap_plugin_gui kGui = {
    [](const clap_plugin* plugin, const char* api, bool floating) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiApiSupported(api, floating); });
    },
    [](const clap_plugin* plugin, const char** api, bool* floating) {
        // States a preference only: an X11 window embedded in the host's. Whether a floating one
        // is possible is answered by guiApiSupported.
        if (clapPlugin::of(plugin) == nullptr || api == nullptr || floating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [](const clap_plugin* plugin, const char* api, bool floating) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiCreate(api, floating); });
    },
    [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.guiDestroy();
            return 0;
        });
    },
    [](const clap_plugin* plugin, double scale) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiSetScale(scale); });
    },
    [](const clap_plugin* plugin, uint32_t* width, uint32_t* height) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiSize(width, height); });
    },
    // Sizes are the editor's own choice (100, 150, 200 %), never dragged.
    [](const clap_plugin*) { return false; },
    [](const clap_plugin*, clap_gui_resize_hints*) { return false; },
    [](const clap_plugin*, uint32_t*, uint32_t*) { return false; },
    [](const clap_plugin* plugin, uint32_t width, uint32_t height) {
        // Still forwarded although resizing is denied above, since a host may hand back the size
        // it was given.
        return with(plugin, false, [&](clapPlugin& p) { return p.guiSetSize(width, height); });
    },
    [](const clap_plugin* plugin, const clap_window* window) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiSetParent(window); });
    },
    [](const clap_plugin* plugin, const clap_window* window) {
        return with(plugin, false, [&](clapPlugin& p) { return p.guiSetTransient(window); });
    },
    [](const clap_plugin* plugin, const char* title) {
        with(plugin, 0, [&](clapPlugin& p) {
            p.guiSuggestTitle(title);
            return 0;
        });
    },
    [](const clap_plugin* plugin) { return with(plugin, false, [](clapPlugin& p) { return p.guiShow(); }); },
    [](const clap_plugin* plugin) { return with(plugin, false, [](clapPlugin& p) { return p.guiHide(); }); },
};

// The host passes back the id of the timer that fired, and the instance sorts out whether it is
// its own.
const clap_plugin_timer_support kTimers = {
    [](const clap_plugin* plugin, clap_id timer) {
        with(plugin, 0, [&](clapPlugin& p) {
            p.onTimer(timer);
            return 0;
        });
    },
};

const clap_plugin_posix_fd_support kFds = {
    [](const clap_plugin* plugin, int fd, uint32_t flags) {
        with(plugin, 0, [&](clapPlugin& p) {
            p.onFd(fd, flags);
            return 0;
        });
    },
};

// Gives the stored number and not the effect's current one, so the answer stays the same while an
// active instance waits for its restart.
const clap_plugin_latency kLatency = {
    [](const clap_plugin* plugin) { return with(plugin, 0u, [](clapPlugin& p) { return p.latency(); }); },
};

// The first entry denies a hard real-time requirement, which lets a host render faster or slower
// than real time.
const clap_plugin_render kRender = {
    [](const clap_plugin*) { return false; },
    [](const clap_plugin* plugin, int32_t mode) {
        return with(plugin, false, [&](clapPlugin& p) { return p.setRenderMode(mode); });
    },
};

const clap_plugin_preset_load kPresetLoad = {
    [](const clap_plugin* plugin, uint32_t kind, const char* location, const char* key) {
        return with(plugin, false, [&](clapPlugin& p) { return p.loadPreset(kind, location, key); });
    },
};

struct Extension {
    const char* id;
    const void* record;
};

// Preset loading appears under two ids with one record, so hosts that know either find it. An
// extension left out of this table stays invisible to hosts, even if its record exists.
const Extension kExtensions[] = {
    {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
    {CLAP_EXT_NOTE_PORTS, &kNotePorts},
    {CLAP_EXT_PARAMS, &kParams},
    {CLAP_EXT_STATE, &kState},
    {CLAP_EXT_GUI, &kGui},
    {CLAP_EXT_TIMER_SUPPORT, &kTimers},
    {CLAP_EXT_POSIX_FD_SUPPORT, &kFds},
    {CLAP_EXT_LATENCY, &kLatency},
    {CLAP_EXT_RENDER, &kRender},
    {CLAP_EXT_PRESET_LOAD, &kPresetLoad},
    {CLAP_EXT_PRESET_LOAD_COMPAT, &kPresetLoad},
};

}  // namespace

// Looks the id up by its text, since the host's string is a different pointer. The records are
// constants shared by all instances, so a host may keep the pointer it gets; null means the
// extension isn't offered.
const void* clapPlugin::extension(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    for (const Extension& extension : kExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.record;
    return nullptr;
}

// Makes the instance and fills its record with functions. The effect isn't created yet; that waits
// for the host's init call, so an instance made only for a scan stays cheap.
const clap_plugin* clapPlugin::create(const clap_plugin_descriptor* descriptor, const clap_host* host)
{
    if (host == nullptr || host->clap_version.major < 1)
        return nullptr;
    // A failed allocation gives null here instead of an exception, which must not cross into a
    // host's C code.
    auto* instance = new (std::nothrow) clapPlugin(descriptor, host);
    if (instance == nullptr)
        return nullptr;
    // The record is a member of the instance, so the pointer returned below stays valid until
    // destroy and is never freed on its own.
    clap_plugin& record = instance->record;
    // The lambdas capture nothing, as only then do they convert to plain C function pointers; each
    // finds its instance through the plug-in pointer it is given.
    record.init = [](const clap_plugin* plugin) { return with(plugin, false, [](clapPlugin& p) { return p.init(); }); };
    // destroy deletes the instance and this record with it, so nothing after the call may use p or
    // plugin.
    record.destroy = [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.destroy();
            return 0;
        });
    };
    record.activate = [](const clap_plugin* plugin, double rate, uint32_t minFrames, uint32_t maxFrames) {
        return with(plugin, false, [&](clapPlugin& p) { return p.activate(rate, minFrames, maxFrames); });
    };
    record.deactivate = [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.deactivate();
            return 0;
        });
    };
    record.start_processing = [](const clap_plugin* plugin) {
        return with(plugin, false, [](clapPlugin& p) { return p.startProcessing(); });
    };
    record.stop_processing = [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.stopProcessing();
            return 0;
        });
    };
    record.reset = [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.reset();
            return 0;
        });
    };
    record.process = [](const clap_plugin* plugin, const clap_process* process) {
        // The cast makes the result type int32_t, as process returns; the bare enumerator would
        // make it the enum type, to which an int doesn't convert.
        return with(plugin, static_cast<int32_t>(CLAP_PROCESS_ERROR),
                    [&](clapPlugin& p) { return p.process(process); });
    };
    record.get_extension = [](const clap_plugin* plugin, const char* id) {
        // The typed null is needed for the same reason: a bare nullptr would fix the result type
        // to one that can't hold a record's address.
        return with(plugin, static_cast<const void*>(nullptr), [&](clapPlugin& p) { return p.extension(id); });
    };
    record.on_main_thread = [](const clap_plugin* plugin) {
        with(plugin, 0, [](clapPlugin& p) {
            p.onMainThread();
            return 0;
        });
    };
    return &record;
}
