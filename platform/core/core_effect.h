// The format-neutral interface every edition of the effect calls: the VST 2.4,
// LV2, CLAP and VST3 adapters are each a thin translation of their format onto
// these few classes, and none of them drives the effect through another
// format's binary interface.
//
//   coreEffect          one instance of the effect: processing, parameters,
//                       programs, state, meters, MIDI learn, the editor
//   coreEditController  what the editor needs of its effect (values, gestures,
//                       texts, meters, learn); an edition whose user interface
//                       lives apart from the sound (LV2) implements it over its
//                       own messages instead of holding a second effect
//   coreEditorView      the editor window, opened inside a host's X11 window
//   coreHost            what the effect tells its edition (gestures, a size
//                       request, values changed behind the host's back)
//
// Values crossing this interface are host values: 32-bit floats in 0..1, the
// numbers sessions and automation store. Natural values (Hz, dB, steps) are
// reached through the conversion calls.
//
// Threads: process runs on the host's audio thread; setParameterValue may come
// from any thread; everything else runs on the host's main (user-interface)
// thread. process allocates nothing, takes no lock and makes no system call.
#pragma once

#include <cstddef>
#include <cstdint>

// A parameter change at a sample of the block being processed.
struct coreParameterChange {
    uint32_t offset;
    int32_t index;
    float value;
};

// A short MIDI message (status and up to two data bytes) at a sample.
struct coreMidiMessage {
    uint32_t offset;
    uint8_t bytes[3];
};

// One block of audio with what happens during it. Changes and MIDI messages
// come in order of offset; an offset at or past frames lands on the block's
// last sample. The effect splits the block at each of them, so a change takes
// effect exactly where a host that cut its blocks there would have it.
struct coreProcessBlock {
    const float* const* inputs = nullptr;
    int inputCount = 0;  // 1 or 2
    float* const* outputs = nullptr;
    int outputCount = 0;  // 1 or 2
    uint32_t frames = 0;

    const coreParameterChange* changes = nullptr;
    uint32_t changeCount = 0;
    const coreMidiMessage* midi = nullptr;
    uint32_t midiCount = 0;

    // Filled by the effect: the parameters that MIDI controllers moved during
    // the block, at the offset of the message that moved them, so the edition
    // can tell its host. Changes beyond the capacity are applied, not reported.
    coreParameterChange* moved = nullptr;
    uint32_t movedCapacity = 0;
    uint32_t movedCount = 0;
};

enum class coreParameterKind {
    Continuous,
    Switch,  // two states: off (0) and on (1)
    Choice,  // a named choice among stepCount + 1
};

struct coreParameterInfo {
    int index = -1;
    const char* name = "";       // the full name ("Hi X-over Freq")
    const char* shortName = "";  // at most eight characters ("Hi XOver")
    const char* units = "";      // "Hz", "dB" or empty
    const char* symbol = "";     // a stable identifier ("hi_xover"), never renamed
    coreParameterKind kind = coreParameterKind::Continuous;
    int stepCount = 0;     // 0 for continuous parameters
    float minimum = 0.0f;  // the natural range
    float maximum = 1.0f;
    float defaultValue = 0.0f;  // host value of the parameter's own default
    bool automatable = true;
    // Whether valueFromNatural gives back every host value from its natural
    // value to the bit. Where it does not (a logarithmic inverse computed in
    // single precision misses some values), an edition that stores values
    // speaks the host value 0..1 instead (or, for a choice, its step), so
    // that sessions and programs come back exactly.
    bool naturalRoundTrips = true;
    // Whether a change moves the latency the effect reports. Such a value is
    // not sample-accurate (the effect fades over to it); an edition applies
    // it when the host sets it, so that the latency it answers next is the
    // new one.
    bool changesLatency = false;
};

// What the effect tells the edition it runs in. Every call has a neutral
// default, so an edition overrides only what its format can pass on.
class coreHost {
public:
    // Main thread: an editor gesture on a parameter. gestureValue has already
    // been applied to the effect; the host only needs to hear of it.
    virtual void gestureBegan(int /*index*/) {}
    virtual void gestureValue(int /*index*/, float /*value*/) {}
    virtual void gestureEnded(int /*index*/) {}
    // Main thread: the editor asks for a new window size in pixels; false when
    // the host keeps its size.
    virtual bool resizeEditor(int /*width*/, int /*height*/) { return false; }
    // Main thread: parameter values changed other than through the host (a
    // program selected, a state loaded); the host should read them again.
    virtual void valuesChanged() {}
    // The latency the effect reports changed. Called on the thread that made
    // the change: the main thread, or the audio thread for a change that came
    // inside a block; an edition passes it on to its host from its main thread.
    virtual void latencyChanged() {}

protected:
    ~coreHost() = default;
};

// What the editor asks of its effect.
class coreEditController {
public:
    virtual ~coreEditController() = default;

    virtual float parameterValue(int index) = 0;
    // A gesture: begin, any number of values, end. Each value is applied and
    // reported to the host.
    virtual void beginGesture(int index) = 0;
    virtual void setGestureValue(int index, float value) = 0;
    virtual void endGesture(int index) = 0;
    // The parameter's name as the readout shows it (the full name), and its
    // current value as the host's display shows it, value and unit joined by
    // a blank ("550 Hz", "Warp").
    virtual void parameterName(int index, char* text, size_t size) = 0;
    virtual void valueText(int index, char* text, size_t size) = 0;
    // The current program's name, in full.
    virtual void programName(char* text, size_t size) = 0;
    // The name of engine knob index for its band's current engine (at least
    // 30 bytes), and whether that engine uses the knob.
    virtual void knobName(int index, char* text) = 0;
    virtual bool isKnobEnabled(int index) = 0;
    // The three band levels, normally 0..1 but not limited.
    virtual void meterValues(float& hi, float& mid, float& lo) = 0;
    // A learn click (Ctrl+Shift) on a parameter's control: arms, moves or
    // cancels MIDI learn.
    virtual void learnClick(int index) = 0;
    // The editor's window wants a new size; false when the host keeps its own.
    virtual bool resizeEditor(int width, int height) = 0;
    // Whether the edition has the Oversampling choice (the parameter after
    // the VST 2.4 edition's 26), so the editor shows its control, and the
    // latency the effect reports now, for its readout.
    virtual bool hasOversampling() { return false; }
    virtual uint32_t latencySamples() { return 0; }
};

// The editor's window, made inside a window of the host's.
class coreEditorView {
public:
    virtual ~coreEditorView() = default;

    // parent is the host's X11 window id; false (and nothing open) when the
    // display or the window cannot be reached.
    virtual bool open(unsigned long parent) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Handles the window's events and redraws what changed; the host's timer
    // calls it, about 30 times a second.
    virtual void idle() = 0;
    // The size in pixels the editor has, or would open at now.
    virtual void size(int& width, int& height) = 0;
    // The host's user-interface scale (1, 1.5, 2...), which the editor takes
    // where the user has chosen no size; 0 forgets it.
    virtual void setHostScale(double scale) = 0;
    // While open: the X11 window the editor made, and the descriptor of its
    // display connection (for hosts that watch descriptors); 0 and -1 else.
    virtual unsigned long window() const = 0;
    virtual int connectionDescriptor() const = 0;
    // Marks or unmarks the control of a parameter as armed for MIDI learn.
    virtual void highlight(int index, bool on) = 0;
    // A parameter's value changed. An editor made over an edition's own
    // controller (coreCreateEditorView) hears of values only through this;
    // an effect's own editor hears of them from the effect and ignores it.
    virtual void parameterChanged(int /*index*/, float /*value*/) {}
};

class coreEffect {
public:
    virtual ~coreEffect() = default;

    // ---- processing
    virtual void setSampleRate(double rate) = 0;
    // The largest block process will be given.
    virtual void setMaxBlockSize(uint32_t frames) = 0;
    // Clears filters and followers and settles every glide, as after a stop.
    virtual void reset() = 0;
    virtual void process(coreProcessBlock& block) = 0;
    // The samples the output lags the input by, and how long it rings on.
    virtual uint32_t latencySamples() const = 0;
    virtual double tailSeconds() const = 0;

    // ---- parameters
    virtual int parameterCount() const = 0;
    virtual bool parameterInfo(int index, coreParameterInfo& info) const = 0;
    virtual float parameterValue(int index) const = 0;
    // Any thread; between blocks the change lands on the next sample.
    virtual void setParameterValue(int index, float value) = 0;
    // The display text of a value ("550 Hz", "-6.0 dB", "Warp"), of any length.
    virtual bool valueText(int index, float value, char* text, size_t size) const = 0;
    // Typed text to a value: "550 Hz", "3 kHz", "3k", "-6 dB", "50%", "Warp",
    // "0,35"; false for text that names no value of the parameter.
    virtual bool valueFromText(int index, const char* text, float& value) const = 0;
    virtual float naturalFromValue(int index, float value) const = 0;
    virtual float valueFromNatural(int index, float natural) const = 0;

    // ---- programs
    virtual int programCount() const = 0;
    // The full name of a program; false for an index that names none.
    virtual bool programName(int program, char* text, size_t size) const = 0;
    virtual int currentProgram() const = 0;
    // Main thread: every parameter takes the program's values.
    virtual void selectProgram(int program) = 0;
    // A stored value of a program, whichever is current.
    virtual float programValue(int program, int index) const = 0;

    // ---- state: the parameter values, the program number and its name
    // Writes the state into data when capacity allows; returns its size.
    virtual size_t saveState(uint8_t* data, size_t capacity) const = 0;
    // Takes a state saveState wrote; false, and nothing changed, for bytes
    // that are short, of another version or not this effect's.
    virtual bool loadState(const uint8_t* data, size_t size) = 0;

    // ---- meters and MIDI learn
    virtual void meterValues(float& hi, float& mid, float& lo) const = 0;
    virtual void learnClick(int index) = 0;
    // The parameter armed for learning, or -1.
    virtual int armedParameter() const = 0;

    // ---- the editor
    virtual coreEditController& editController() = 0;
    // Null in a build without a user interface.
    virtual coreEditorView* editor() = 0;
};

// Made by the effect. host may be null; it must outlive the effect.
coreEffect* coreCreateEffect(coreHost* host);
