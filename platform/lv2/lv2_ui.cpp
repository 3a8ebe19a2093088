/*
 * Connects the editor to an LV2 host. Port events arrive as floats, are turned into host values
 * and kept in one array, which the editor reads back through the controller calls. Gestures go the
 * other way, through the same array and out to the host as port writes. The host's idle call
 * brings in learn and MIDI changes from the DSP side. Once start has filled the defaults,
 * takeValue is the one way in for a changed value, which keeps array, editor and cached program
 * name in step.
 */
#include "lv2_ui.h"

#include <cmath>
#include <cstring>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "core_identity.h"

namespace {

const void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

void copyText(char* text, size_t size, const std::string& from)
{
    if (text == nullptr || size == 0)
        return;
    // Leaves room for the terminator: with size 8, a text of 7 bytes fits whole and one of 10 is
    // cut to 7.
    const size_t length = from.size() < size ? from.size() : size - 1;
    std::memcpy(text, from.data(), length);
    text[length] = 0;
}

// Two host values closer than this are one: hosts that keep port values in
// their own units may give a preset's values back a rounding away.
constexpr float kSameValue = 1e-5f;

}  // namespace

lv2Ui* lv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                     const LV2_Feature* const* features)
{
    void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
    if (parent == nullptr || write == nullptr)
        return nullptr;
    auto* ui = new (std::nothrow) lv2Ui();
    if (ui == nullptr)
        return nullptr;
    ui->write = write;
    ui->controller = controller;
    if (!ui->start(parent, widget, features)) {
        delete ui;
        return nullptr;
    }
    return ui;
}

// Members are destroyed in reverse order of declaration, so without the explicit reset the program
// string, declared after view, would be gone before the editor that may still ask for it.
lv2Ui::~lv2Ui()
{
    // The editor asks this object to the last.
    view.reset();
}

bool lv2Ui::start(void* parent, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    facts.reset(coreCreateEffectFacts());
    // The arrays here have kLv2ParameterCount entries (2 + 24 + 1 = 27 from the port runs), so an
    // effect with another count is refused before anything is indexed.
    if (facts == nullptr || facts->parameterCount() != kLv2ParameterCount)
        return false;
    // Until the host's port events arrive, the ports' defaults: program 0.
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        coreParameterInfo info;
        if (!facts->parameterInfo(parameter, info))
            return false;
        ports[parameter] = lv2ParameterPortOf(info);
        values[parameter] = facts->programValue(0, parameter);
    }

    touchFeature = static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch));
    resizeFeature = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
    dspHandle = const_cast<void*>(findFeature(features, LV2_INSTANCE_ACCESS_URI));
    const auto* dataAccess = static_cast<const LV2_Extension_Data_Feature*>(findFeature(features, LV2_DATA_ACCESS_URI));
    // learn is set only when dspHandle is there as well, so a test of learn alone covers both.
    if (dspHandle != nullptr && dataAccess != nullptr && dataAccess->data_access != nullptr)
        learn = static_cast<const lv2LearnInterface*>(dataAccess->data_access(coreEffectIdentity().lv2LearnUri));

    view.reset(coreCreateEditorView(*this));
    if (view == nullptr)
        return false;
    if (const float factor = scaleFactorOf(features); factor > 0.0f)
        view->setHostScale(factor);
    if (!view->open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent))))
        return false;
    int width = 0, height = 0;
    view->size(width, height);
    resizeEditor(width, height);
    // On X11 the widget is the window's number carried in a pointer, as the parent was. It is
    // written last, so a failed start leaves the host's variable as it was.
    if (widget != nullptr)
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(view->window()));
    return true;
}

// The host's ui:scaleFactor among its options, read with its urid:map; 0
// when it gives none (or no map to find it with).
float lv2Ui::scaleFactorOf(const LV2_Feature* const* features)
{
    const auto* options = static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    const auto* map = static_cast<const LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    if (options == nullptr || map == nullptr || map->map == nullptr)
        return 0.0f;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* option = options; option->key != 0 || option->value != nullptr; ++option) {
        if (option->key != scaleFactor || option->type != atomFloat || option->size != sizeof(float) ||
            option->value == nullptr)
            continue;
        float factor = 0.0f;
        std::memcpy(&factor, option->value, sizeof factor);
        // A NaN, infinite, zero or negative factor gives 0, on which start leaves the view's scale
        // alone.
        return std::isfinite(factor) && factor > 0.0f ? factor : 0.0f;
    }
    return 0.0f;
}

// ---------------------------------------------------------------- from the host

void lv2Ui::takeValue(int parameter, float host)
{
    // Stored before the view is told, so that anything it asks back during the call sees the new
    // value. The program name is only marked stale: a run of port events then costs one search.
    values[parameter] = host;
    programStale = true;
    view->parameterChanged(parameter, host);
}

void lv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    if (protocol != 0 || size != sizeof(float) || buffer == nullptr)
        return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    if (std::isnan(value))
        return;
    // Port 34 gives parameter 26 and port 32 gives meter 1, for example; events for ports of other
    // roles pass without effect.
    const lv2PortPlace place = lv2PortAt(port);
    if (place.role == lv2PortRole::Parameter)
        takeValue(place.item, lv2HostFromPort(*facts, ports[place.item], lv2PortValue{value}).value);
    else if (place.role == lv2PortRole::Meter)
        meters[place.item] = value;
}

// The armed parameter of the DSP side's learn, as the editor's marking.
void lv2Ui::showLearnState()
{
    const int armed = learn->armedParameter(dspHandle);
    if (armed == shownArmed)
        return;
    // A negative number means that nothing is armed. Moving from 3 to 7 clears 3 first, then marks
    // 7.
    if (shownArmed >= 0)
        view->highlight(shownArmed, false);
    if (armed >= 0)
        view->highlight(armed, true);
    shownArmed = armed;
}

// A controller moves the DSP side's parameter without a port change: the
// editor follows what the effect plays. Moves from before the port's last
// change are gone from the DSP side, so the port's value stands.
void lv2Ui::followMidiMoves()
{
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        float value = 0.0f;
        const uint32_t mark = learn->midiMove(dspHandle, parameter, &value);
        // Mark 0 means no move to follow, and an unchanged mark one already taken. Without the
        // second test a controller's old value could come back at a later idle and undo a newer
        // port event.
        if (mark == 0 || mark == seenMidiMarks[parameter])
            continue;
        seenMidiMarks[parameter] = mark;
        if (value != values[parameter])
            takeValue(parameter, value);
    }
}

int lv2Ui::idle()
{
    // Comes before the view's own idle, which then already works with the new markings and values.
    // The 0 returned tells the host that the UI is still open.
    if (learn != nullptr) {
        showLearnState();
        followMidiMoves();
    }
    view->idle();
    return 0;
}

// ---------------------------------------------------------------- the editor's controller

float lv2Ui::parameterValue(int index)
{
    return index >= 0 && index < kLv2ParameterCount ? values[index] : 0.0f;
}

void lv2Ui::touch(int parameter, bool grabbed)
{
    if (touchFeature != nullptr && parameter >= 0 && parameter < kLv2ParameterCount)
        touchFeature->touch(touchFeature->handle, lv2PortOfParameter(parameter), grabbed);
}

void lv2Ui::beginGesture(int index)
{
    touch(index, true);
}

void lv2Ui::endGesture(int index)
{
    touch(index, false);
}

// The host hears of the value as a port write; the editor as from an effect,
// so a new engine relabels its knobs at once.
void lv2Ui::setGestureValue(int index, float value)
{
    if (index < 0 || index >= kLv2ParameterCount)
        return;
    // The value goes to the port's unit and back before it is kept, so an unchanged echo from the
    // host converts to the same number. Keeping it before the write also means that a host calling
    // port_event from inside write finds it in place.
    const lv2PortValue port = lv2PortFromHost(*facts, ports[index], lv2HostValue{value});
    takeValue(index, lv2HostFromPort(*facts, ports[index], port).value);
    write(controller, lv2PortOfParameter(index), sizeof(float), 0, &port.value);
}

void lv2Ui::parameterName(int index, char* text, size_t size)
{
    coreParameterInfo info;
    copyText(text, size, facts->parameterInfo(index, info) ? info.name : "");
}

void lv2Ui::valueText(int index, char* text, size_t size)
{
    if (index < 0 || index >= kLv2ParameterCount || !facts->valueText(index, values[index], text, size))
        copyText(text, size, "");
}

bool lv2Ui::sameStep(int parameter, float a, float b) const
{
    switch (ports[parameter].kind) {
    case coreParameterKind::Switch:
        return (a >= 0.5f) == (b >= 0.5f);
    case coreParameterKind::Choice:
        return std::lround(facts->naturalFromValue(parameter, a)) == std::lround(facts->naturalFromValue(parameter, b));
    case coreParameterKind::Continuous:
        break;
    }
    return std::fabs(a - b) <= kSameValue;
}

std::string lv2Ui::nearestProgramName()
{
    const int stored = facts->programParameterCount();
    // Starting at stored + 1 lets program 0 win its comparison even when all stored parameters
    // differ: with 20 stored, 20 < 21. Only a smaller count replaces the nearest, so a tie keeps
    // the lower program number.
    int nearest = 0, nearestApart = stored + 1;
    for (int program = 0; program < facts->programCount() && nearestApart > 0; ++program) {
        int apart = 0;
        // Counting stops once this program can no longer win: with a best of 3, the third
        // difference ends the loop, and 3 < 3 then fails.
        for (int parameter = 0; parameter < stored && apart < nearestApart; ++parameter)
            apart += sameStep(parameter, values[parameter], facts->programValue(program, parameter)) ? 0 : 1;
        if (apart < nearestApart) {
            nearest = program;
            nearestApart = apart;
        }
    }
    char name[64] = {};
    facts->programName(nearest, name, sizeof name);
    std::string shown = name;
    // Cuts trailing blanks: in "Warp  " the last letter is at index 3, so the erase starts at 4.
    // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, which empties the
    // string.
    shown.erase(shown.find_last_not_of(' ') + 1);
    // The mark goes first, where a name cut to the title bar keeps it.
    return nearestApart == 0 ? shown : "* " + shown;
}

void lv2Ui::programName(char* text, size_t size)
{
    if (programStale) {
        program = nearestProgramName();
        programStale = false;
    }
    copyText(text, size, program);
}

void lv2Ui::knobName(int index, char* text)
{
    facts->knobName(index, values, text);
}

bool lv2Ui::isKnobEnabled(int index)
{
    return facts->isKnobEnabled(index, values);
}

void lv2Ui::meterValues(float& hi, float& mid, float& lo)
{
    hi = meters[0];
    mid = meters[1];
    lo = meters[2];
}

void lv2Ui::learnClick(int index)
{
    if (learn == nullptr)
        return;
    learn->learnClick(dspHandle, index);
    showLearnState();
}

// True when the host took the size.
bool lv2Ui::resizeEditor(int width, int height)
{
    return resizeFeature != nullptr && resizeFeature->ui_resize(resizeFeature->handle, width, height) == 0;
}

// ---------------------------------------------------------------- the C entry points

namespace {

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* /*pluginUri*/, const char* /*bundle*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    return lv2Ui::create(write, controller, widget, features);
}

lv2Ui* self(LV2UI_Handle handle)
{
    return static_cast<lv2Ui*>(handle);
}

void cleanup(LV2UI_Handle handle)
{
    delete self(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    self(handle)->portEvent(port, size, protocol, buffer);
}

int idle(LV2UI_Handle handle)
{
    return self(handle)->idle();
}

const LV2UI_Idle_Interface kIdleInterface = {.idle = idle};

const void* extensionData(const char* uri)
{
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // Built on the first call, as the URI comes from a function, and static because the host goes
    // on using the pointer after the call returns.
    static const LV2UI_Descriptor descriptor = {
        .URI = coreEffectIdentity().lv2UiUri,
        .instantiate = instantiate,
        .cleanup = cleanup,
        .port_event = portEvent,
        .extension_data = extensionData,
    };
    return index == 0 ? &descriptor : nullptr;
}

uint32_t lv2Ui::latencySamples()
{
    // Worked out from the values kept here, not read from the latency port, whose events portEvent
    // ignores.
    return facts->latencySamples(values);
}
