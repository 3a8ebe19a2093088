#include "zelEditor.h"

#include "CKXVKnob.h"
#include "CKXVMeter.h"
#include "audioeffectx.h"
#include "tressmor_resources.h"
#include "zelHighlightFrame.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kKnobNameBufferSize = 32;

// Mode is stepped: the effect runs the nearest choice, so a host value of 0.5
// already runs "Series". Its button, which shows "on" only above 0.5, is given
// that choice so that it shows what runs.
float shownValue(long tag, float value)
{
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
    float m = std::min(level, 1.0f);
    float fall = 1.0f - m;
    return 1.0f - fall * fall;
}

} // namespace

// ---- zelEditorMailbox

void zelEditorMailbox::postParameter(int index, float value)
{
    if (index < 0 || index >= kSlots)
        return;
    values[index].store(value, std::memory_order_relaxed);
    waiting.fetch_or(uint32_t(1) << index, std::memory_order_release);
}

void zelEditorMailbox::postHighlight(long tag, bool on)
{
    uint64_t request = kHighlightPosted | (on ? kHighlightOn : 0) | static_cast<uint32_t>(static_cast<int32_t>(tag));
    highlight.store(request, std::memory_order_release);
}

void zelEditorMailbox::clear()
{
    waiting.store(0, std::memory_order_relaxed);
    highlight.store(0, std::memory_order_relaxed);
}

bool zelEditorMailbox::isEmpty() const
{
    return waiting.load(std::memory_order_relaxed) == 0 && highlight.load(std::memory_order_relaxed) == 0;
}

// ---- zelEditor

zelEditor::zelEditor(AudioEffect* effect, zelEditorClient* client) : AEffGUIEditor(effect), client(client)
{
    tressmorRegisterResources();
    background = new CBitmap(kBitmapBackground);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(background->getHeight());
    rect.right = static_cast<int16_t>(background->getWidth());
    font = new CVudezizoResource(kFontNumber);
    setKnobMode(kLinearMode);
}

zelEditor::~zelEditor()
{
    // Nothing here may ask the effect anything: it is being destroyed.
    if (frame != nullptr)
        close();
    textDisplays.clear();
    background->forget();
    font->forget();
}

bool zelEditor::isUserInterfaceThread() const
{
    return userInterfaceThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void zelEditor::noteUserInterfaceThread()
{
    userInterfaceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

CBitmap* zelEditor::bitmapFor(long number, std::map<long, CBitmap*>& loaded)
{
    if (number == 0)
        return nullptr;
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
    case kViewButton: return new CKXMovieButton(size, this, entry.tag, bitmap);
    case kViewEngineKnob:
        return new CKXVKnob(size, this, entry.tag, kColorDialOutline, kColorDialFill, kColorDialOutlineDisabled,
                            kColorDialFillDisabled, nullptr);
    case kViewSelector:
        return new CSelectorSwitch(size, this, entry.tag, kSelectorRows, kSelectorColumns, bitmap, CPoint(0, 0));
    case kViewLabel: return new CKXTextDisplay(size, 0, font);
    case kViewMeter: return new CKXVMeter(size, entry.tag, kColorMeter, kColorMeter, kColorMeter, kColorMeter);
    case kViewInfo:
        return new CSplashScreen(size, this, entry.tag, bitmap, toRect(entry.picture), CPoint(0, 0));
    }
    return nullptr;
}

void zelEditor::addToFrame(zelHighlightFrame* target, const zelLayoutEntry& entry, CView* view)
{
    switch (entry.kind) {
    case kViewLabel: {
        auto* label = static_cast<CKXTextDisplay*>(view);
        char name[kKnobNameBufferSize] = "";
        if (client != nullptr)
            client->getKnobName(static_cast<int>(entry.knobParam), name);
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
    default: {
        auto* control = static_cast<CControl*>(view);
        control->setValue(
            shownValue(entry.tag, effect != nullptr ? effect->getParameter(static_cast<VstInt32>(entry.tag)) : 0.0f));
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

    CRect size(0, 0, background->getWidth(), background->getHeight());
    auto* newFrame = new zelHighlightFrame(size, window, this);
    if (window != nullptr && !newFrame->isWindowOpen()) {
        delete newFrame;
        AEffGUIEditor::close();
        return false;
    }
    newFrame->setBackground(background);

    std::map<long, CBitmap*> loaded;
    for (const zelLayoutEntry& entry : kEditorLayout)
        addToFrame(newFrame, entry, createView(entry, bitmapFor(entry.bitmap, loaded)));
    // The views hold their own references now.
    for (auto& [number, bitmap] : loaded)
        bitmap->forget();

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
    AEffGUIEditor::idle();
    updateMeters();
}

void zelEditor::updateMeters()
{
    if (frame == nullptr || hiMeter == nullptr)
        return;
    float level[kZelBandCount] = {};
    if (client != nullptr)
        client->getMeterValues(level[kBandHi], level[kBandMid], level[kBandLo]);
    for (int band = 0; band < kZelBandCount; ++band) {
        if (CKXVMeter* meter = getMeter(band))
            meter->setValue(meterDisplayValue(level[band]));
    }
}

void zelEditor::draw(ERect* area)
{
    if (frame == nullptr)
        return;
    if (isUserInterfaceThread())
        applyWaiting();
    AEffGUIEditor::draw(area);
}

void zelEditor::applyWaiting()
{
    mailbox.take([this](int index, float value) { applyParameter(index, value); },
                 [this](long tag, bool on) { applyHighlight(tag, on); });
}

void zelEditor::setParameter(VstInt32 index, float value)
{
    if (!isZelParameterIndex(index))
        return;
    if (!isUserInterfaceThread()) {
        mailbox.postParameter(index, value);
        return;
    }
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
    applyWaiting();
    applyHighlight(tag, on);
}

void zelEditor::applyHighlight(long tag, bool on)
{
    if (zelHighlightFrame* target = getHighlightFrame())
        target->setHighlightControl(tag, on);
}

void zelEditor::beginEdit(long index)
{
    AEffGUIEditor::beginEdit(index);
}

void zelEditor::endEdit(long index)
{
    AEffGUIEditor::endEdit(index);
}

void zelEditor::valueChanged(CControl* control)
{
    if (control != nullptr)
        valueChanged(control->getTag(), control->getValue());
}

void zelEditor::valueChanged(long index, float value)
{
    if (!isZelParameterIndex(index) || effect == nullptr)
        return;
    effect->setParameterAutomated(static_cast<VstInt32>(index), value);
}

long zelEditor::controlModifierClicked(CControl* control, long button)
{
    constexpr long kLearnModifiers = kControl | kShift;
    if (control == nullptr || (button & kLearnModifiers) != kLearnModifiers)
        return 0;
    // Only parameters can be learned; the information area keeps its click.
    if (!isZelParameterIndex(control->getTag()))
        return 0;
    if (client != nullptr)
        client->handleSpecialClick(static_cast<int>(control->getTag()));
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
    if (client != nullptr) {
        client->getKnobName(param, name);
        enabled = client->isKnobEnabled(param);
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
    return static_cast<zelHighlightFrame*>(frame);
}

CKXTextDisplay* zelEditor::getTextDisplay(long tag) const
{
    auto found = textDisplays.find(tag);
    return found != textDisplays.end() ? found->second : nullptr;
}

CKXVMeter** zelEditor::meterSlot(long tag)
{
    switch (zelMeterBand(tag)) {
    case kBandLo: return &loMeter;
    case kBandMid: return &midMeter;
    default: return &hiMeter;
    }
}

CKXVMeter* zelEditor::getMeter(int band) const
{
    switch (band) {
    case kBandLo: return loMeter;
    case kBandMid: return midMeter;
    case kBandHi: return hiMeter;
    default: return nullptr;
    }
}

AEffGUIEditor* createEditor(AudioEffectX* effect)
{
    return new zelEditor(effect, dynamic_cast<zelEditorClient*>(effect));
}
