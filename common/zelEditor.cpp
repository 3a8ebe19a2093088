#include "zelEditor.h"

#include "CKXVKnob.h"
#include "CKXVMeter.h"
#include "audioeffectx.h"
#include "gui_x11window.h"
#include "kx_settingsFile.h"
#include "tressmor_resources.h"
#include "zelHighlightFrame.h"
#include "zelIdentity.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The client's getKnobName is handed a buffer of this size but no length, so a name with its
// terminator must fit in it.
constexpr int kKnobNameBufferSize = 32;

// Mode is stepped: the effect runs the nearest choice, so a host value of 0.5
// already runs "Series". Its button, which shows "on" only above 0.5, is given
// that choice so that it shows what runs.
float shownValue(long tag, float value)
{
    // 0.5 gives 1 and 0.49 gives 0. Parameters other than Mode pass through unchanged.
    if (tag == kParamMode)
        return value + 0.5f >= 1.0f ? 1.0f : 0.0f;
    return value;
}

CRect toRect(const zelLayoutRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

// 1 − (1 − m)², with m at most 1, lifts low levels so the meters move visibly.
float meterDisplayValue(float level)
{
    // A level of 0.1 shows as 0.19 and 0.5 as 0.75. Without the cap a level of 1.5 would fall back
    // to 0.75.
    float m = std::min(level, 1.0f);
    float fall = 1.0f - m;
    return 1.0f - fall * fall;
}

// Texts on the title bar and the hint line stop before they could run past
// their views: the widest glyphs take 7 pixels with their gap.
constexpr int kWidestGlyph = 7;

std::string fitted(const std::string& text, long tag)
{
    // The tag must be one that the layout contains, as the entry found is used without a test. A
    // view 70 pixels wide takes 10 characters.
    const zelLayoutRect& area = zelFindLayoutEntry(tag)->rect;
    return text.substr(0, static_cast<size_t>(area.width() / kWidestGlyph));
}

// A window length at a scale, rounded down as the frame rounds its image.
int16_t scaledLength(CCoord length, double scale)
{
    // A length of 333 at a scale of 0.75 is 249.75 and becomes 249. The result is 16 bits wide
    // like the fields of ERect.
    return static_cast<int16_t>(std::floor(static_cast<double>(length) * scale));
}

// The scale is compared as a rounded whole percentage, so floating-point error in a factor does
// not matter. A scale that matches no offered size gives cell 0.
int sizeCellOf(double scale)
{
    for (int cell = 0; cell < kEditorSizeCount; ++cell) {
        if (kEditorSizes[cell] == static_cast<int>(std::lround(scale * 100.0)))
            return cell;
    }
    return 0;
}

// The hint line: its text over a picture of the plate without the hint, or,
// with no text, nothing at all, so that the background's own hint shows.
class zelHintLine : public CKXTextDisplay {
public:
    zelHintLine(const CRect& size, CVudezizoResource* font, CBitmap* blank) : CKXTextDisplay(size, 0, font)
    {
        setBackground(blank);
        setMouseEnabled(false);
    }
    void draw(CDrawContext* context) override
    {
        if (getText().empty()) {
            setDirty(false);
            return;
        }
        if (pBackground != nullptr) {
            coverEdgePixels(context);
            pBackground->draw(context, size, CPoint(0, 0));
        }
        CKXTextDisplay::draw(context);
    }

private:
    // At 150 % an edge of the line can fall inside an image pixel; the blank
    // picture would cover only part of it, and that row would keep part of the
    // plate's own hint under the readout. So the picture is first laid one
    // layout pixel further out on each side, clipped to the image pixels the
    // line touches: nothing outside them changes, at every size.
    void coverEdgePixels(CDrawContext* context)
    {
        const double scale = context->getScale();
        auto out = [scale](CCoord edge, bool lower) {
            double device = static_cast<double>(edge) * scale;
            return (lower ? std::floor(device) : std::ceil(device)) / scale;
        };
        double left = out(size.left, true), top = out(size.top, true);
        double right = out(size.right, false), bottom = out(size.bottom, false);
        if (left == size.left && top == size.top && right == size.right && bottom == size.bottom)
            return;
        cairo_t* cr = context->getCairo();
        cairo_save(cr);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_clip(cr);
        const CPoint shifts[] = {CPoint(0, -1), CPoint(0, 1), CPoint(-1, 0), CPoint(1, 0)};
        for (const CPoint& shift : shifts) {
            CRect moved = size;
            moved.offset(shift.x, shift.y);
            pBackground->draw(context, moved, CPoint(0, 0));
        }
        cairo_restore(cr);
    }
};

}  // namespace

// ---- zelEditorMailbox

void zelEditorMailbox::postParameter(int index, float value)
{
    // The check guards both the array access and the shift below.
    if (index < 0 || index >= kSlots)
        return;
    // The value is stored before its bit is set with release order, so a reader that acquires the
    // bit also sees the value. Posting an index again before it is taken overwrites the value, and
    // just the newest one is delivered.
    values[index].store(value, std::memory_order_relaxed);
    waiting.fetch_or(uint32_t(1) << index, std::memory_order_release);
}

void zelEditorMailbox::postHighlight(long tag, bool on)
{
    // The tag goes through 32-bit types so that a negative one does not spread its sign into the
    // upper half: -1 fills just the low 32 bits. The posted flag keeps a request to switch off tag
    // 0 from looking like an empty slot. There is one slot, so a newer request replaces an older
    // one.
    uint64_t request = kHighlightPosted | (on ? kHighlightOn : 0) | static_cast<uint32_t>(static_cast<int32_t>(tag));
    highlight.store(request, std::memory_order_release);
}

void zelEditorMailbox::clear()
{
    // Old values may stay in their slots, since a value without its bit is not news.
    waiting.store(0, std::memory_order_relaxed);
    highlight.store(0, std::memory_order_relaxed);
}

bool zelEditorMailbox::isEmpty() const
{
    // This is a snapshot: another thread may post right after it.
    return waiting.load(std::memory_order_relaxed) == 0 && highlight.load(std::memory_order_relaxed) == 0;
}

// ---- zelEditor

zelEditor::zelEditor(AudioEffect* effect, coreEditController* controller)
    : AEffGUIEditor(effect), controller(controller)
{
    tressmorRegisterResources();
    background = new CBitmap(kBitmapBackground);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(background->getHeight());
    rect.right = static_cast<int16_t>(background->getWidth());
    font = new CVudezizoResource(kFontNumber);
    lightFont = new CVudezizoResource(kLightFontNumber);
    setKnobMode(kLinearMode);
}

zelEditor::~zelEditor()
{
    // Nothing here may ask the effect anything: it is being destroyed.
    if (frame != nullptr)
        close();
    // close comes before this, so the frame and its views are gone before the pictures and fonts
    // are given up.
    textDisplays.clear();
    background->forget();
    font->forget();
    lightFont->forget();
    for (auto& [number, bitmap] : pictures)
        bitmap->forget();
}

// Gives the percentage if it is one of the offered sizes, otherwise 0, which the caller reads as
// no choice.
int zelEditor::sizeFromSetting(const std::string& value)
{
    // Only digits pass, so a sign, a blank or a percent mark is refused, and the limit of four
    // characters keeps atoi within the range of int.
    if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    int percent = std::atoi(value.c_str());
    for (int size : kEditorSizes) {
        if (size == percent)
            return percent;
    }
    return 0;
}

// Hosts ask for the rectangle of a closed editor often; the file is read again
// only when another version of it is on disk (this or another instance, or
// another process, wrote it since).
int zelEditor::savedSize()
{
    std::string path;
    osFileVersion version;
    if (osUserVendorFile(kTressmorSettingsFile.vendorFolder, kTressmorSettingsFile.fileName, false, path) == 0)
        osFileVersionOf(path, version);
    if (savedSizeRead && version == savedSizeVersion)
        return savedSizePercent;
    kx_settings settings;
    std::string value;
    int percent = 0;
    // A missing, unreadable or broken file, or a size that is not one of
    // ours, leaves the choice to the screen.
    if (LoadSettingsFile(kTressmorSettingsFile, settings) == 0 && settings.get(kSizeSettingKey, value))
        percent = sizeFromSetting(value);
    savedSizeRead = true;
    savedSizeVersion = version;
    savedSizePercent = percent;
    return percent;
}

void zelEditor::chooseScale()
{
    const int percent = savedSize();
    if (percent != 0) {
        scale = percent / 100.0;
        return;
    }
    if (hostScale > 0.0) {
        scale = hostScale;
        return;
    }
    if (screenScale < 0.0)
        screenScale = GuiX11Window::screenScale();
    scale = screenScale;
}

void zelEditor::setRectForScale()
{
    rect.top = 0;
    rect.left = 0;
    rect.right = scaledLength(background->getWidth(), scale);
    rect.bottom = scaledLength(background->getHeight(), scale);
}

bool zelEditor::getRect(ERect** answer)
{
    // The scale is chosen afresh only while no window is open. An open one keeps the rectangle
    // that it was built with, even if another instance has saved a different size since.
    if (frame == nullptr) {
        chooseScale();
        setRectForScale();
    }
    return AEffGUIEditor::getRect(answer);
}

// Used the next time the scale is chosen, and then only if no size is saved. A factor that is
// zero, negative, infinite or NaN withdraws the host's choice.
void zelEditor::setHostScale(double factor)
{
    // As a screen of 96 dots per inch times the factor: the same nearest size.
    hostScale = factor > 0.0 && std::isfinite(factor) ? guiScaleForDpi(96.0 * factor) : 0.0;
}

void zelEditor::requestSize(int percent)
{
    // The request is only noted, because it comes from a control in the very frame that has to be
    // resized; idle carries it out. Zero stands for no request.
    requestedSize = percent;
}

void zelEditor::syncSizeControl()
{
    // The cells are spread evenly over 0..1, so with five sizes cell 2 would be 0.5. valueChanged
    // does the reverse.
    if (sizeControl != nullptr)
        sizeControl->setValue(static_cast<float>(sizeCellOf(scale)) / static_cast<float>(kEditorSizeCount - 1));
}

void zelEditor::applyRequestedSize()
{
    if (requestedSize == 0)
        return;
    int percent = requestedSize;
    requestedSize = 0;
    double wanted = percent / 100.0;
    if (frame == nullptr || wanted == scale) {
        syncSizeControl();
        return;
    }
    // A host may ask for the rectangle while it resizes: it must be the new one.
    double old = scale;
    scale = wanted;
    setRectForScale();
    if (controller == nullptr || !controller->resizeEditor(rect.right, rect.bottom)) {
        scale = old;
        setRectForScale();
        notice = "The host kept the editor at " + std::to_string(kEditorSizes[sizeCellOf(scale)]) + "%";
        syncSizeControl();
        return;
    }
    notice.clear();
    // A host may even close the editor while it resizes its window.
    if (frame != nullptr)
        frame->setScale(scale);
    syncSizeControl();
    // Every instance opened from now on takes this size; a file that cannot
    // be written costs only that.
    UpdateSettingsFile(kTressmorSettingsFile, kSizeSettingKey, std::to_string(percent));
}

std::string zelEditor::readoutFor(long tag) const
{
    if (controller == nullptr)
        return {};
    char name[128] = {};
    char value[128] = {};
    controller->parameterName(static_cast<int>(tag), name, sizeof(name));
    controller->valueText(static_cast<int>(tag), value, sizeof(value));
    std::string text = name;
    // Appended in place: g++ 12 warns falsely (-Wrestrict) about a string
    // built by operator+ here in the Release build.
    if (value[0] != 0 && !text.empty())
        text += ' ';
    text += value;
    // What the choice costs in time, as the host compensates it.
    if (tag == kZelOversamplingParameter)
        text += ", latency " + std::to_string(controller->latencySamples()) + " samples";
    return text;
}

bool zelEditor::isParameterTag(long tag) const
{
    return isZelParameterIndex(tag) || (tag == kZelOversamplingParameter && oversamplingControl != nullptr);
}

zelLayoutRect zelEditor::programNameArea() const
{
    zelLayoutRect area = zelFindLayoutEntry(kProgramNameTag)->rect;
    if (showsOversampling)
        area.right = zelFindLayoutEntry(kZelOversamplingParameter)->rect.left - kProgramNameGap;
    return area;
}

void zelEditor::syncOversamplingControl()
{
    if (oversamplingControl == nullptr || controller == nullptr)
        return;
    const float value = controller->parameterValue(kZelOversamplingParameter);
    if (oversamplingControl->getValue() != value)
        oversamplingControl->setValue(value);
}

// The control in hand, else the one under the pointer, tells its value.
void zelEditor::updateHintLine()
{
    if (frame == nullptr || hintLine == nullptr)
        return;
    std::string text;
    auto* control = dynamic_cast<CControl*>(frame->getViewUnderPointer());
    if (control != nullptr && isParameterTag(control->getTag()) && controller != nullptr) {
        text = readoutFor(control->getTag());
        notice.clear();
    } else {
        text = notice;
    }
    text = fitted(text, kHintTag);
    if (text == hintText)
        return;
    hintText = text;
    hintLine->setDisplayString(text);
}

void zelEditor::updateProgramName()
{
    if (programName == nullptr || controller == nullptr)
        return;
    char name[64] = {};
    controller->programName(name, sizeof(name));
    std::string shown = std::string(name).substr(0, static_cast<size_t>(programNameArea().width() / kWidestGlyph));
    if (shownProgram == shown)
        return;
    shownProgram = shown;
    programName->setDisplayString(shownProgram);
}

bool zelEditor::isUserInterfaceThread() const
{
    // Relaxed order is enough, as the id is compared and no other data depends on it.
    return userInterfaceThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// Called on each open and idle, so the note follows a host that moves its user interface to
// another thread.
void zelEditor::noteUserInterfaceThread()
{
    userInterfaceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

CBitmap* zelEditor::bitmapFor(long number, std::map<long, CBitmap*>& loaded)
{
    if (number == 0)
        return nullptr;
    // This is a reference to the map's own slot, so the new bitmap is kept there and views with
    // the same number share it. The pictures outlast the window and are released in the
    // destructor.
    CBitmap*& bitmap = loaded[number];
    if (bitmap == nullptr)
        bitmap = new CBitmap(number);
    return bitmap;
}

CView* zelEditor::createView(const zelLayoutEntry& entry, CBitmap* bitmap)
{
    CRect size = toRect(entry.rect);
    switch (entry.kind) {
    case kViewFilmKnob:
        return new CAnimKnob(size, this, entry.tag, kFilmKnobPictures, kFilmKnobSize, bitmap, CPoint(0, 0));
    case kViewButton:
        return new CKXMovieButton(size, this, entry.tag, bitmap);
    case kViewEngineKnob:
        return new CKXVKnob(size, this, entry.tag, kColorDialOutline, kColorDialFill, kColorDialOutlineDisabled,
                            kColorDialFillDisabled, nullptr);
    case kViewSelector:
        return new CSelectorSwitch(size, this, entry.tag, kSelectorRows, kSelectorColumns, bitmap, CPoint(0, 0));
    case kViewLabel:
        return new CKXTextDisplay(size, 0, font);
    case kViewMeter:
        return new CKXVMeter(size, entry.tag, kColorMeter, kColorMeter, kColorMeter, kColorMeter);
    case kViewInfo:
        return new CSplashScreen(size, this, entry.tag, bitmap, toRect(entry.picture), CPoint(0, 0));
    case kViewSize:
        return new CSelectorSwitch(size, this, entry.tag, 1, kEditorSizeCount, bitmap, CPoint(0, 0));
    case kViewOversampling:
        return new CSelectorSwitch(size, this, entry.tag, 1, kZelOversamplingChoices, bitmap, CPoint(0, 0));
    case kViewProgramName:
        return new CKXTextDisplay(toRect(programNameArea()), 0, lightFont);
    case kViewHint:
        return new zelHintLine(size, lightFont, bitmap);
    }
    return nullptr;
}

void zelEditor::addToFrame(zelHighlightFrame* target, const zelLayoutEntry& entry, CView* view)
{
    switch (entry.kind) {
    case kViewLabel: {
        auto* label = static_cast<CKXTextDisplay*>(view);
        char name[kKnobNameBufferSize] = "";
        if (controller != nullptr)
            controller->knobName(static_cast<int>(entry.knobParam), name);
        name[kKnobNameBufferSize - 1] = '\0';
        label->setDisplayString(name);
        label->setJustification(1);
        target->addView(view);
        textDisplays[entry.tag] = label;
        return;
    }
    case kViewMeter: {
        auto* meter = static_cast<CKXVMeter*>(view);
        *meterSlot(entry.tag) = meter;
        target->addView(static_cast<CControl*>(meter));
        return;
    }
    case kViewInfo:
        splash = static_cast<CSplashScreen*>(view);
        target->addView(static_cast<CControl*>(splash));
        return;
    case kViewSize:
        sizeControl = static_cast<CControl*>(view);
        syncSizeControl();
        target->addView(sizeControl);
        return;
    case kViewOversampling:
        oversamplingControl = static_cast<CControl*>(view);
        syncOversamplingControl();
        target->addView(oversamplingControl);
        return;
    case kViewProgramName:
        programName = static_cast<CKXTextDisplay*>(view);
        programName->setMouseEnabled(false);
        target->addView(view);
        updateProgramName();
        return;
    case kViewHint:
        hintLine = static_cast<CKXTextDisplay*>(view);
        target->addView(view);
        return;
    default: {
        auto* control = static_cast<CControl*>(view);
        control->setValue(shownValue(
            entry.tag, controller != nullptr ? controller->parameterValue(static_cast<int>(entry.tag)) : 0.0f));
        target->addView(control);
        return;
    }
    }
}

bool zelEditor::open(void* window)
{
    if (frame != nullptr)
        close();
    noteUserInterfaceThread();
    // Everything is read afresh from the effect below; older news is stale.
    mailbox.clear();
    AEffGUIEditor::open(window);
    chooseScale();
    setRectForScale();

    CRect size(0, 0, background->getWidth(), background->getHeight());
    auto* newFrame = new zelHighlightFrame(size, window, this, scale);
    if (window != nullptr && !newFrame->isWindowOpen()) {
        delete newFrame;
        AEffGUIEditor::close();
        return false;
    }
    newFrame->setBackground(background);

    // The Oversampling cells only in the editions that have the choice.
    showsOversampling = controller != nullptr && controller->hasOversampling();
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (entry.kind == kViewOversampling && !showsOversampling)
            continue;
        addToFrame(newFrame, entry, createView(entry, bitmapFor(entry.bitmap, pictures)));
    }

    frame = newFrame;
    for (int band = 0; band < kZelBandCount; ++band)
        updateKnobsForEngine(band);
    // Show the first picture now: some hosts wait before their first idle.
    newFrame->idle();
    return true;
}

void zelEditor::close()
{
    CFrame* closing = frame;
    frame = nullptr;
    textDisplays.clear();
    splash = nullptr;
    hiMeter = midMeter = loMeter = nullptr;
    hintLine = programName = nullptr;
    sizeControl = nullptr;
    oversamplingControl = nullptr;
    requestedSize = 0;
    notice.clear();
    hintText.clear();
    shownProgram.clear();
    delete closing;
    mailbox.clear();
    AEffGUIEditor::close();
}

void zelEditor::idle()
{
    noteUserInterfaceThread();
    if (frame == nullptr)
        return;
    applyWaiting();
    updateProgramName();
    AEffGUIEditor::idle();
    applyRequestedSize();
    syncOversamplingControl();
    std::string before = hintText;
    updateHintLine();
    // A new readout shows in this pass, not the next.
    if (hintText != before)
        AEffGUIEditor::idle();
    updateMeters();
}

void zelEditor::updateMeters()
{
    if (frame == nullptr || hiMeter == nullptr)
        return;
    float level[kZelBandCount] = {};
    if (controller != nullptr)
        controller->meterValues(level[kBandHi], level[kBandMid], level[kBandLo]);
    for (int band = 0; band < kZelBandCount; ++band) {
        if (CKXVMeter* meter = getMeter(band))
            meter->setValue(meterDisplayValue(level[band]));
    }
}

void zelEditor::draw(ERect* area)
{
    if (frame == nullptr)
        return;
    // On any other thread the mailbox is left alone and waits for the next idle.
    if (isUserInterfaceThread())
        applyWaiting();
    AEffGUIEditor::draw(area);
}

void zelEditor::applyWaiting()
{
    // Posted changes go through the same two methods as direct calls, so both paths have the same
    // effect.
    mailbox.take([this](int index, float value) { applyParameter(index, value); },
                 [this](long tag, bool on) { applyHighlight(tag, on); });
}

void zelEditor::setParameter(VstInt32 index, float value)
{
    if (!isZelParameterIndex(index))
        return;
    // Another thread, such as one running automation, must not touch the views, so it leaves the
    // value and returns.
    if (!isUserInterfaceThread()) {
        mailbox.postParameter(index, value);
        return;
    }
    // Older posted values go first; otherwise the next idle would put one of them over this newer
    // value.
    applyWaiting();
    applyParameter(index, value);
}

void zelEditor::applyParameter(int index, float value)
{
    zelHighlightFrame* target = getHighlightFrame();
    if (target == nullptr)
        return;
    if (CControl* control = target->getControlFromID(index))
        control->setValue(shownValue(index, value));
    // For an engine type the band's three knobs get new labels and are switched on or off, since
    // their meaning depends on the engine. Other parameters give kNoBand.
    int band = bandOfParameter(index, zelParamRole::EngineType);
    if (band != kNoBand)
        updateKnobsForEngine(band);
}

void zelEditor::highlightControl(long tag, bool on)
{
    if (!isUserInterfaceThread()) {
        mailbox.postHighlight(tag, on);
        return;
    }
    // As in setParameter, an older posted request must not come after this one and undo it.
    applyWaiting();
    applyHighlight(tag, on);
}

void zelEditor::applyHighlight(long tag, bool on)
{
    if (zelHighlightFrame* target = getHighlightFrame())
        target->setHighlightControl(tag, on);
}

// Only parameters have gestures the host hears of; the size control does not.
void zelEditor::beginEdit(long index)
{
    if (isParameterTag(index) && controller != nullptr)
        controller->beginGesture(static_cast<int>(index));
}

void zelEditor::endEdit(long index)
{
    if (isParameterTag(index) && controller != nullptr)
        controller->endGesture(static_cast<int>(index));
}

// The size control is recognised by its pointer and handled here; other controls go on to the host
// under their tag.
void zelEditor::valueChanged(CControl* control)
{
    if (control == nullptr)
        return;
    if (control == sizeControl) {
        // With five sizes a value of 0.5 would give cell 2. The clamp below keeps a value outside
        // 0..1 within the table.
        int cell = static_cast<int>(std::lround(control->getValue() * static_cast<float>(kEditorSizeCount - 1)));
        requestSize(kEditorSizes[std::clamp(cell, 0, kEditorSizeCount - 1)]);
        return;
    }
    valueChanged(control->getTag(), control->getValue());
}

void zelEditor::valueChanged(long index, float value)
{
    if (!isParameterTag(index) || controller == nullptr)
        return;
    controller->setGestureValue(static_cast<int>(index), value);
}

long zelEditor::controlModifierClicked(CControl* control, long button)
{
    constexpr long kLearnModifiers = kControl | kShift;
    if (control == nullptr || (button & kLearnModifiers) != kLearnModifiers)
        return 0;
    // Only parameters can be learned; the information area keeps its click.
    if (!isZelParameterIndex(control->getTag()))
        return 0;
    if (controller != nullptr)
        controller->learnClick(static_cast<int>(control->getTag()));
    return 1;
}

void zelEditor::updateKnobAppearance(int param)
{
    zelHighlightFrame* target = getHighlightFrame();
    long labelTag = zelLabelTagFor(param);
    if (target == nullptr || labelTag < 0)
        return;
    CKXTextDisplay* label = getTextDisplay(labelTag);
    char name[kKnobNameBufferSize] = "";
    bool enabled = true;
    if (controller != nullptr) {
        controller->knobName(param, name);
        enabled = controller->isKnobEnabled(param);
    }
    name[kKnobNameBufferSize - 1] = '\0';
    unsigned char alpha = enabled ? kLabelAlphaEnabled : kLabelAlphaDisabled;
    if (label != nullptr) {
        bool restyled = !label->getTransparency() || label->getAlpha() != alpha;
        label->setDisplayString(name);
        label->setAlpha(alpha);
        // A new alpha alone must redraw the label too.
        if (restyled)
            label->setDirty(true);
    }
    if (auto* knob = dynamic_cast<CKXVKnob*>(target->getControlFromID(param)))
        knob->setEnabled(enabled);
}

void zelEditor::updateKnobsForEngine(int band)
{
    if (band < 0 || band >= kZelBandCount)
        return;
    for (int k = 0; k < kZelKnobsPerBand; ++k)
        updateKnobAppearance(knobTags[band] + k);
}

zelHighlightFrame* zelEditor::getHighlightFrame() const
{
    // The cast holds because open puts a zelHighlightFrame into frame.
    return static_cast<zelHighlightFrame*>(frame);
}

CKXTextDisplay* zelEditor::getTextDisplay(long tag) const
{
    // find is used instead of the index operator, which would add a null entry for an unknown tag.
    auto found = textDisplays.find(tag);
    return found != textDisplays.end() ? found->second : nullptr;
}

CKXVMeter** zelEditor::meterSlot(long tag)
{
    switch (zelMeterBand(tag)) {
    case kBandLo:
        return &loMeter;
    case kBandMid:
        return &midMeter;
    default:
        return &hiMeter;
    }
}

CKXVMeter* zelEditor::getMeter(int band) const
{
    switch (band) {
    case kBandLo:
        return loMeter;
    case kBandMid:
        return midMeter;
    case kBandHi:
        return hiMeter;
    default:
        return nullptr;
    }
}
