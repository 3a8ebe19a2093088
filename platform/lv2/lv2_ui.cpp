/*
 * Runs a second instance of the effect for its editor alone and ties that editor to the host's
 * ports. The host enters through the C descriptor at the end, whose functions pass each call on to
 * one lv2Ui object. Gestures leave through the effect's host callback as port writes and touches,
 * while port events come back as setParameter calls or meter levels. When the host gives access to
 * the DSP instance, idle also polls it for the armed parameter and the live values. create has to
 * succeed before the rest is called, since the other methods use the effect and the write function
 * without checking them.
 */
#include "lv2_ui.h"

#include <cmath>
#include <cstring>
#include <new>

#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>

namespace {

const void* findFeature(const LV2_Feature* const* features, const char* uri)
{
    // The list ends at a null entry, and a host may pass no list at all.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

}  // namespace

lv2Ui::lv2Ui(const lv2EffectTable& table) : table(table)
{
    // NaN equals nothing, so the first idle takes each ordinary DSP value as changed and brings
    // the copy in line with it.
    dspValues.assign(table.parameterCount, NAN);
    meterLevels.assign(table.meterCount, 0.0f);
}

lv2Ui* lv2Ui::create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                     const LV2_Feature* const* features)
{
    void* parent = const_cast<void*>(findFeature(features, LV2_UI__parent));
    // automate calls write unchecked, so a missing one is refused here.
    if (parent == nullptr || write == nullptr)
        return nullptr;
    auto* ui = new (std::nothrow) lv2Ui(lv2EffectDescription());
    if (ui == nullptr)
        return nullptr;
    ui->write = write;
    ui->controller = controller;
    // open may stop halfway; the destructor looks at aeffect and editorOpen to undo just the steps
    // that were done.
    if (!ui->open(parent, widget, features)) {
        delete ui;
        return nullptr;
    }
    return ui;
}

bool lv2Ui::open(void* parent, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    aeffect = VSTPluginMain(hostCallback);
    if (aeffect == nullptr)
        return false;
    // hostCallback finds this object through user, so it is set before effOpen, which may already
    // call back.
    aeffect->user = this;
    aeffect->dispatcher(aeffect, effOpen, 0, 0, nullptr, 0.0f);
    // Port numbers and dspValues are laid out by the table's parameter count, so an effect with
    // another count would be indexed wrongly.
    if ((aeffect->flags & effFlagsHasEditor) == 0 || aeffect->numParams != table.parameterCount)
        return false;

    touchFeature = static_cast<const LV2UI_Touch*>(findFeature(features, LV2_UI__touch));
    dspHandle = const_cast<void*>(findFeature(features, LV2_INSTANCE_ACCESS_URI));
    const auto* dataAccess = static_cast<const LV2_Extension_Data_Feature*>(findFeature(features, LV2_DATA_ACCESS_URI));
    // learn is set only when dspHandle is too; idle and forwardLearnClick test or rely on learn
    // alone.
    if (dspHandle != nullptr && dataAccess != nullptr && dataAccess->data_access != nullptr)
        learn = static_cast<const lv2LearnInterface*>(dataAccess->data_access(table.learnInterfaceUri));
    // The copy's own bindings never see MIDI, so its learn clicks must not change them (or the map file).
    if (learn != nullptr)
        table.forwardLearnClicks(aeffect, forwardLearnClick, this);
    else
        table.forwardLearnClicks(aeffect, ignoreLearnClick, nullptr);

    if (aeffect->dispatcher(aeffect, effEditOpen, 0, 0, parent, 0.0f) == 0)
        return false;
    // Set only after effEditOpen succeeds, so the destructor does not close an editor that never
    // opened.
    editorOpen = true;
    ERect* rect = nullptr;
    aeffect->dispatcher(aeffect, effEditGetRect, 0, 0, &rect, 0.0f);
    if (const auto* resize = static_cast<const LV2UI_Resize*>(findFeature(features, LV2_UI__resize));
        resize != nullptr && rect != nullptr) {
        resize->ui_resize(resize->handle, rect->right - rect->left, rect->bottom - rect->top);
    }
    // The X11 window is an id, not an address; LV2 carries it in the pointer-typed widget.
    if (widget != nullptr)
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(table.editorWindow(aeffect)));
    return true;
}

lv2Ui::~lv2Ui()
{
    if (aeffect == nullptr)
        return;
    // The editor belongs to the effect, so it closes before effClose ends the effect.
    if (editorOpen)
        aeffect->dispatcher(aeffect, effEditClose, 0, 0, nullptr, 0.0f);
    aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f);
}

// The copy's questions: a plain VST 2.4 host. Automation is the editor's
// gesture, which the host hears as a port write.
VstIntPtr lv2Ui::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/, void* /*ptr*/,
                              float opt)
{
    auto* self = effect != nullptr ? static_cast<lv2Ui*>(effect->user) : nullptr;
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterAutomate:
        if (self != nullptr)
            self->automate(index, opt);
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (self != nullptr)
            self->touch(index, opcode == audioMasterBeginEdit);
        return 0;
    case audioMasterGetSampleRate:
        return 44100;
    default:
        return 0;
    }
}

void lv2Ui::automate(int parameter, float host)
{
    if (parameter < 0 || parameter >= table.parameterCount)
        return;
    const float port = table.portFromHost(aeffect, parameter, host);
    // Control ports follow the audio ports: with 2 inputs and 2 outputs, parameter 3 is port 7.
    // Protocol 0 means the buffer holds one plain float.
    write(controller, static_cast<uint32_t>(table.audioInputCount + table.audioOutputCount + parameter),
          sizeof(float), 0, &port);
}

// A gesture's start and end, for hosts that record automation by touch.
void lv2Ui::touch(int parameter, bool grabbed)
{
    if (touchFeature == nullptr || parameter < 0 || parameter >= table.parameterCount)
        return;
    touchFeature->touch(touchFeature->handle,
                        static_cast<uint32_t>(table.audioInputCount + table.audioOutputCount + parameter), grabbed);
}

void lv2Ui::forwardLearnClick(void* context, int parameter)
{
    auto* self = static_cast<lv2Ui*>(context);
    self->learn->learnClick(self->dspHandle, parameter);
    // Shows the new marking at once instead of at the next idle.
    self->showLearnState();
}

void lv2Ui::ignoreLearnClick(void* /*context*/, int /*parameter*/) {}

void lv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    if (protocol != 0 || size != sizeof(float) || buffer == nullptr)
        return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    if (std::isnan(value))
        return;
    const uint32_t firstControl = static_cast<uint32_t>(table.audioInputCount + table.audioOutputCount);
    // The 1 steps over the MIDI port. With 4 audio ports and 10 parameters, the controls are ports
    // 4 to 13, MIDI is 14 and the meters start at 15.
    const uint32_t firstMeter = firstControl + static_cast<uint32_t>(table.parameterCount) + 1;
    if (port >= firstControl && port < firstControl + static_cast<uint32_t>(table.parameterCount)) {
        const int parameter = static_cast<int>(port - firstControl);
        aeffect->setParameter(aeffect, parameter, table.hostFromPort(aeffect, parameter, value));
    } else if (port >= firstMeter && port < firstMeter + static_cast<uint32_t>(table.meterCount)) {
        meterLevels[port - firstMeter] = value;
        // An event carries one meter, but showMeters takes them all; the others keep their last
        // level.
        table.showMeters(aeffect, meterLevels.data());
    }
}

// The armed parameter of the DSP side's learn, as the editor's marking.
void lv2Ui::showLearnState()
{
    const int armed = learn->armedParameter(dspHandle);
    // Moving learn from parameter 2 to 5 clears 2 and then marks 5; -1 on either side skips that
    // half.
    if (armed == shownArmed)
        return;
    if (shownArmed >= 0)
        table.highlight(aeffect, shownArmed, false);
    if (armed >= 0)
        table.highlight(aeffect, armed, true);
    shownArmed = armed;
}

int lv2Ui::idle()
{
    if (learn != nullptr) {
        showLearnState();
        // A controller moves the DSP side's parameter without a port change:
        // the editor follows what the effect plays.
        for (int parameter = 0; parameter < table.parameterCount; ++parameter) {
            const float value = learn->parameterValue(dspHandle, parameter);
            // Compared with the DSP value last seen, not with the copy's: while a user's drag has
            // not yet reached the DSP side, its value stays the same and the editor's knob is not
            // pulled back.
            if (value == dspValues[parameter])
                continue;
            dspValues[parameter] = value;
            if (aeffect->getParameter(aeffect, parameter) != value)
                aeffect->setParameter(aeffect, parameter, value);
        }
    }
    aeffect->dispatcher(aeffect, effEditIdle, 0, 0, nullptr, 0.0f);
    // A nonzero result would tell the host that the UI was closed.
    return 0;
}

// ---------------------------------------------------------------- the C entry points

namespace {

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* /*pluginUri*/, const char* /*bundle*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    return lv2Ui::create(write, controller, widget, features);
}

lv2Ui* self(LV2UI_Handle handle) { return static_cast<lv2Ui*>(handle); }

void cleanup(LV2UI_Handle handle) { delete self(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    self(handle)->portEvent(port, size, protocol, buffer);
}

int idle(LV2UI_Handle handle) { return self(handle)->idle(); }

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // Static, because the host keeps the pointer after this call. Hosts count the index up from 0
    // until they get null, so there is one UI here.
    static const LV2UI_Descriptor descriptor = {
        lv2EffectDescription().uiUri, instantiate, cleanup, portEvent, extensionData,
    };
    return index == 0 ? &descriptor : nullptr;
}
