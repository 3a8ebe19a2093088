// Our declarations of the CLAP extensions the edition offers or uses: audio
// and note ports, parameters, state, the editor window, timers and file
// descriptors, latency, render mode and preset loading. Each extension is a
// record of functions found by its id string through get_extension.
#pragma once

#include "clap_abi.h"

extern "C" {

// ---------------------------------------------------------------- audio ports
inline constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr const char CLAP_PORT_MONO[] = "mono";
inline constexpr const char CLAP_PORT_STEREO[] = "stereo";

// Bits that combine in clap_audio_port_info::flags. The main port sits at index 0 of its
// direction, and a port without the 64-bit support bit is processed through data32.
enum : uint32_t {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

// Filled in by the plug-in. name is a buffer inside the record, so the text and its terminating
// null must fit in 256 bytes, while port_type is only a pointer to a string that has to outlive
// the call.
struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    // Id of the opposite-direction port that may share this one's buffers, or CLAP_INVALID_ID for
    // none.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

// ---------------------------------------------------------------- note ports
inline constexpr const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

enum : uint32_t {
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,
};

// supported_dialects is a mask of the CLAP_NOTE_DIALECT bits, while preferred_dialect holds a
// single one of them.
struct clap_note_port_info {
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports {
    uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

// ---------------------------------------------------------------- parameters
inline constexpr const char CLAP_EXT_PARAMS[] = "clap.params";

// The jumps from bit 5 to 10 and from 10 to 15 belong to the format, which gives the bits between
// to per-note, per-key, per-channel and per-port variants, so the values must not be closed up.
enum : uint32_t {
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
};

// Passed to clap_host_params::rescan. RESCAN_ALL covers changes such as added or removed
// parameters and needs the plug-in deactivated first.
enum : uint32_t {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,
};

// Events and recorded automation refer to a parameter by id, not by index, so an id must keep its
// meaning from one release to the next.
struct clap_param_info {
    clap_id id;
    uint32_t flags;
    // Comes back in parameter events to spare a lookup by id; it may arrive as null, so param_id
    // alone must be enough.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin* plugin);
    bool (*get_info)(const clap_plugin* plugin, uint32_t param_index, clap_param_info* info);
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* value);
    bool (*value_to_text)(const clap_plugin* plugin, clap_id param_id, double value, char* display, uint32_t size);
    bool (*text_to_value)(const clap_plugin* plugin, clap_id param_id, const char* display, double* value);
    // Carries parameter events while no process call does; the host does not run it at the same
    // time as process.
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_host_params {
    void (*rescan)(const clap_host* host, uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, uint32_t flags);
    void (*request_flush)(const clap_host* host);
};

// ---------------------------------------------------------------- state
inline constexpr const char CLAP_EXT_STATE[] = "clap.state";

// A stream may move fewer bytes than asked for in one call, so both functions have to loop until
// everything is transferred or the stream reports an error or its end.
struct clap_plugin_state {
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state {
    void (*mark_dirty)(const clap_host* host);
};

// ---------------------------------------------------------------- the editor window
inline constexpr const char CLAP_EXT_GUI[] = "clap.gui";
inline constexpr const char CLAP_WINDOW_API_X11[] = "x11";

// api tells which union member is in use: with "x11" it is x11, a window id rather than a pointer.
struct clap_window {
    const char* api;
    union {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// A host calls create before the size and window functions, attaches the editor with set_parent
// when embedded or set_transient when floating, and then shows it; destroy ends the sequence.
// Sizes under X11 are physical pixels.
struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin* plugin);
    bool (*set_scale)(const clap_plugin* plugin, double scale);
    bool (*get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin* plugin);
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // width and height go in as the wanted size and come out as a nearby one the editor accepts;
    // the change itself waits for set_size.
    bool (*adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    bool (*show)(const clap_plugin* plugin);
    bool (*hide)(const clap_plugin* plugin);
};

struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host* host);
    bool (*request_resize)(const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host* host);
    bool (*request_hide)(const clap_host* host);
    // With was_destroyed true the host still calls clap_plugin_gui::destroy, so the final cleanup
    // belongs there.
    void (*closed)(const clap_host* host, bool was_destroyed);
};

// ---------------------------------------------------------------- timers and descriptors
inline constexpr const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support {
    // The host writes the new id to timer_id. on_timer receives that id and unregister_timer needs
    // it, so the plug-in has to keep it.
    bool (*register_timer)(const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

inline constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum : uint32_t {
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};

struct clap_plugin_posix_fd_support {
    // Called again for as long as the condition holds, so write interest has to be dropped through
    // modify_fd once nothing is left to write.
    void (*on_fd)(const clap_plugin* plugin, int fd, uint32_t flags);
};

struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host* host, int fd, uint32_t flags);
    bool (*modify_fd)(const clap_host* host, int fd, uint32_t flags);
    bool (*unregister_fd)(const clap_host* host, int fd);
};

// ---------------------------------------------------------------- latency and render mode
inline constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency {
    uint32_t (*get)(const clap_plugin* plugin);
};

// The latency, counted in samples, must not change while the plug-in is active; an active plug-in
// asks for request_restart first.
struct clap_host_latency {
    void (*changed)(const clap_host* host);
};

inline constexpr const char CLAP_EXT_RENDER[] = "clap.render";

enum : int32_t {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

struct clap_plugin_render {
    // True is for a plug-in that cannot run faster than real time, such as one that drives
    // hardware.
    bool (*has_hard_realtime_requirement)(const clap_plugin* plugin);
    bool (*set)(const clap_plugin* plugin, int32_t mode);
};

// ---------------------------------------------------------------- preset loading
// The released id, and the draft id hosts of the 1.1 series ask for; the two
// records are the same.
inline constexpr const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
inline constexpr const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

// load_key picks one preset inside a location that holds several, and may be null.
struct clap_plugin_preset_load {
    bool (*from_location)(const clap_plugin* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
};

struct clap_host_preset_load {
    // os_error carries the system's error number, or 0 where none applies.
    void (*on_error)(const clap_host* host, uint32_t location_kind, const char* location, const char* load_key,
                     int32_t os_error, const char* message);
    void (*loaded)(const clap_host* host, uint32_t location_kind, const char* location, const char* load_key);
};

}  // extern "C"
