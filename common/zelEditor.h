// zelEditor: the effect's editor window. One control per parameter on the
// background picture, three band meters, nine labels naming the engine knobs
// of each band's engine (dimmed when the engine does not use the knob), and
// an area that shows the information picture. Every view comes from the
// layout table (zelEditorLayout.h); the window and its views exist only
// between open and close.
//
// Sizes. The editor shows at 100 %, 150 % or 200 % of its layout; the frame
// scales drawing and pointer positions, so the controls never know. The size
// an editor opens at is the one the user last chose in any instance (the
// "editor-size" line of the settings file beside the MIDI map file), else the
// one the screen asks for. The size control on the title bar asks the host
// to resize its window (audioMasterSizeWindow); a host that refuses keeps the
// editor at its size, and the hint line says so.
//
// The hint line shows the long name and value of the control being dragged
// or under the pointer ("Lo X-over Freq 550 Hz"); otherwise the usual hint.
// Where the edition has the Oversampling choice (its controller says so), its
// cells sit beside the size cells and its readout adds the latency
// ("Oversampling 4x, latency 36 samples"); the cells follow the choice's
// value at each idle.
// The title bar shows the current program's name, which follows the host's
// program changes on the next idle.
//
// Everything the editor asks of its effect goes through a coreEditController
// (values, gestures, texts, meters, learn), so that this layer knows neither
// the effect's class nor the format it runs in: the VST 2.4 edition gives the
// effect itself, an LV2 UI its own controller over the host's messages.
//
// Threads. open, close, idle, draw and all mouse handling run on the host's
// user-interface thread: the thread that last called open or idle. The effect
// also calls setParameter and highlightControl from whatever thread changed a
// parameter, often the audio thread for MIDI. Such a call from another thread
// only stores the value (or the highlight request) in an atomic mailbox, with
// no lock and no allocation; the next idle applies it. A call on the
// user-interface thread first applies anything waiting, then takes effect at
// once, so a new engine relabels its knobs immediately and the order of the
// requests is kept.
#pragma once

#include "core_effect.h"
#include "gui.h"
#include "os_files.h"
#include "kxcontrols.h"
#include "zelEditorLayout.h"
#include "zelParameterManager.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

class AudioEffectX;
class CKXVMeter;
class zelHighlightFrame;

constexpr CColor kColorDialOutline = {255, 0, 0, 175};
constexpr CColor kColorDialFill = {255, 0, 0, 90};
constexpr CColor kColorDialOutlineDisabled = {255, 0, 0, 80};
constexpr CColor kColorDialFillDisabled = {255, 0, 0, 25};
constexpr CColor kColorNoColor = {0, 0, 0, 0};
constexpr CColor kColorMeter = {255, 0, 0, 90};

constexpr unsigned char kLabelAlphaEnabled = 175;
constexpr unsigned char kLabelAlphaDisabled = 80;

// Parameter changes and a highlight request handed from another thread to the
// user-interface thread. Any number of threads may post; only the
// user-interface thread takes. The latest value of a parameter wins, and so
// does the latest highlight request: an "on" replaces any marking and an
// "off" clears it, so only the last one matters.
class zelEditorMailbox {
public:
    static constexpr int kSlots = kZelParameterCount;

    void postParameter(int index, float value);
    void postHighlight(long tag, bool on);
    // Hands every waiting parameter change to apply(index, value) in index
    // order, then the highlight request to highlight(tag, on).
    template <class ApplyParameter, class ApplyHighlight>
    void take(ApplyParameter&& apply, ApplyHighlight&& highlight);
    void clear();
    bool isEmpty() const;

private:
    static constexpr uint64_t kHighlightPosted = uint64_t(1) << 63;
    static constexpr uint64_t kHighlightOn = uint64_t(1) << 62;

    std::atomic<float> values[kSlots] = {};
    std::atomic<uint32_t> waiting{0};
    std::atomic<uint64_t> highlight{0};
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free &&
                      std::atomic<uint64_t>::is_always_lock_free,
                  "the mailbox must not lock");
    static_assert(kSlots <= 32, "one bit per parameter");
};

class zelEditor : public AEffGUIEditor, public CControlListener {
public:
    // effect, when given, is the VST 2.4 effect the editor registers with (its
    // dispatcher finds the editor there); it may be null. controller may be
    // null too: the labels then stay empty, the knobs enabled, the meters at
    // rest, and gestures go nowhere.
    zelEditor(AudioEffect* effect, coreEditController* controller);
    ~zelEditor() override;

    // With an X11 window id: a child window in it; false (and nothing left
    // open) when the display or the window cannot be reached. With null: an
    // offscreen editor that draws only into its frame's image (tests, tools).
    // The rectangle at the editor's size; while closed, the size it would
    // open at now.
    bool getRect(ERect** rect) override;
    bool open(void* window) override;
    void close() override;
    void idle() override;
    void draw(ERect* rect) override;
    void setParameter(VstInt32 index, float value) override;
    void beginEdit(long index) override;
    void endEdit(long index) override;

    void valueChanged(CControl* control) override;
    virtual void valueChanged(long index, float value);
    long controlModifierClicked(CControl* control, long button) override;

    void highlightControl(long tag, bool on);
    void updateKnobAppearance(int param);
    void updateKnobsForEngine(int band);

    zelHighlightFrame* getHighlightFrame() const;
    CKXTextDisplay* getTextDisplay(long tag) const;
    CKXVMeter* getMeter(int band) const;
    CSplashScreen* getSplash() const { return splash; }
    CKXTextDisplay* getHintLine() const { return hintLine; }
    CKXTextDisplay* getProgramNameView() const { return programName; }
    CControl* getSizeControl() const { return sizeControl; }
    bool isUserInterfaceThread() const;

    // The first engine-knob parameter of each band (0 Lo, 1 Mid, 2 Hi).
    static constexpr int knobTags[kZelBandCount] = {bandParameter(kBandLo, zelParamRole::Knob),
                                                    bandParameter(kBandMid, zelParamRole::Knob),
                                                    bandParameter(kBandHi, zelParamRole::Knob)};

    // The size shown now (1, 1.5 or 2).
    double getScale() const { return scale; }
    // Asks for another size (a percentage of kEditorSizes) on the next idle,
    // as the size control does.
    void requestSize(int percent);
    // The scale a host's own user interface asks for (LV2's ui:scaleFactor):
    // the nearest of the editor's sizes takes the place of the screen's when
    // the user has chosen none. 0 or less forgets it.
    void setHostScale(double hostScale);
    // The text on the hint line now; empty while it shows the usual hint.
    const std::string& getHintText() const { return hintText; }
    const std::string& getShownProgramName() const { return shownProgram; }

    static constexpr const char* kSizeSettingKey = "editor-size";
    // The editor-size value of a settings line ("150"), or 0 when it is none
    // of the editor's sizes.
    static int sizeFromSetting(const std::string& value);

private:
    void noteUserInterfaceThread();
    void applyWaiting();
    void applyParameter(int index, float value);
    void applyHighlight(long tag, bool on);
    void updateMeters();
    CKXVMeter** meterSlot(long tag);
    CView* createView(const zelLayoutEntry& entry, CBitmap* bitmap);
    void addToFrame(zelHighlightFrame* target, const zelLayoutEntry& entry, CView* view);
    CBitmap* bitmapFor(long number, std::map<long, CBitmap*>& loaded);
    void chooseScale();
    int savedSize();
    void setRectForScale();
    void applyRequestedSize();
    void updateHintLine();
    void updateProgramName();
    std::string readoutFor(long tag) const;
    void syncSizeControl();
    void syncOversamplingControl();
    // The program name's place: its layout one, ending before the
    // Oversampling cells where they are shown.
    zelLayoutRect programNameArea() const;
    // A tag of a parameter control this editor shows: one of the 26, or the
    // Oversampling choice while its cells are shown.
    bool isParameterTag(long tag) const;

    coreEditController* controller = nullptr;
    CBitmap* background = nullptr;
    CVudezizoResource* font = nullptr;
    CVudezizoResource* lightFont = nullptr;
    // The views' pictures, decoded at the first open and kept while the editor
    // lives (as the background is), so that opening again decodes nothing.
    std::map<long, CBitmap*> pictures;
    CKXTextDisplay* hintLine = nullptr;
    CKXTextDisplay* programName = nullptr;
    CControl* sizeControl = nullptr;
    CControl* oversamplingControl = nullptr;
    bool showsOversampling = false;
    double scale = 1.0;
    // The screen's scale, asked once; negative until then.
    double screenScale = -1.0;
    // The host's, when it gives one; else 0.
    double hostScale = 0.0;
    int requestedSize = 0;
    // The size the settings file held at its last read, and which version of
    // the file that was.
    bool savedSizeRead = false;
    osFileVersion savedSizeVersion;
    int savedSizePercent = 0;
    std::string notice;
    std::string hintText;
    std::string shownProgram;
    CSplashScreen* splash = nullptr;
    CKXVMeter* hiMeter = nullptr;
    CKXVMeter* midMeter = nullptr;
    CKXVMeter* loMeter = nullptr;
    std::map<long, CKXTextDisplay*> textDisplays;

    zelEditorMailbox mailbox;
    std::atomic<std::thread::id> userInterfaceThread{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free, "asking which thread calls must not lock");
};

template <class ApplyParameter, class ApplyHighlight>
void zelEditorMailbox::take(ApplyParameter&& apply, ApplyHighlight&& applyHighlight)
{
    // The acquire pairs with the posting thread's release, so each value read
    // here is at least as new as the bit that announced it.
    uint32_t bits = waiting.exchange(0, std::memory_order_acquire);
    for (int index = 0; bits != 0; ++index, bits >>= 1) {
        if (bits & 1u)
            apply(index, values[index].load(std::memory_order_relaxed));
    }
    uint64_t request = highlight.exchange(0, std::memory_order_acquire);
    if (request & kHighlightPosted)
        applyHighlight(static_cast<long>(static_cast<int32_t>(request & 0xFFFFFFFFu)), (request & kHighlightOn) != 0);
}
