// The effect as the LV2 adapter sees it: URIs, the port layout and the hooks
// into the effect object. Port values are the parameter set's natural values
// (Hz, dB, 0..1, engine numbers), so the conversions are the parameter set's
// own pair: VSTvalueFromNaturalValue into the effect, naturalValueFromVSTvalue
// back out; the crossovers' ports are host positions (see zelLV2.h).
#include "lv2_effect_table.h"
#include "zel.h"
#include "zelLV2.h"

namespace {

Tressmor* tressmorOf(AEffect* effect) { return static_cast<Tressmor*>(static_cast<AudioEffect*>(effect->object)); }

// A host position port gives the host value itself, limited to 0..1 as the
// parameter set limits every inverse.
float hostFromPort(AEffect* effect, int parameter, float port)
{
    if (tressmorPortIsHostPosition(parameter))
        return port > 1.0f ? 1.0f : port >= 0.0f ? port : 0.0f;
    return tressmorOf(effect)->getParameterManager()->VSTvalueFromNaturalValue(parameter, port);
}

float portFromHost(AEffect* effect, int parameter, float host)
{
    if (tressmorPortIsHostPosition(parameter))
        return host;
    return tressmorOf(effect)->getParameterManager()->naturalValueFromVSTvalue(parameter, host);
}

// Meter ports in the order hi, mid, lo.
void readMeters(AEffect* effect, float* levels) { tressmorOf(effect)->getMeterValues(levels[0], levels[1], levels[2]); }

void showMeters(AEffect* effect, const float* levels)
{
    tressmorOf(effect)->showMeterValues(levels[0], levels[1], levels[2]);
}

void learnClick(AEffect* effect, int parameter) { tressmorOf(effect)->handleSpecialClick(parameter); }

int armedParameter(AEffect* effect)
{
    kx_midiLearn::Status status = tressmorOf(effect)->learnStatus();
    return status.learnState == 1 ? status.learnParam : -1;
}

void forwardLearnClicks(AEffect* effect, void (*forward)(void*, int), void* context)
{
    tressmorOf(effect)->forwardLearnClicks(forward, context);
}

void highlight(AEffect* effect, int parameter, bool on)
{
    if (zelEditor* editor = tressmorOf(effect)->getGuiEditor())
        highlightTressmorEditor(editor, parameter, on);
}

unsigned long editorWindow(AEffect* effect)
{
    zelEditor* editor = tressmorOf(effect)->getGuiEditor();
    return editor != nullptr ? tressmorEditorWindow(editor) : 0;
}

const lv2EffectTable kTable = {
    kTressmorPluginUri,
    kTressmorUiUri,
    kTressmorLearnUri,
    2,
    2,
    kZelParameterCount,
    kTressmorMeterCount,
    hostFromPort,
    portFromHost,
    readMeters,
    showMeters,
    learnClick,
    armedParameter,
    forwardLearnClicks,
    highlight,
    editorWindow,
};

}  // namespace

const lv2EffectTable& lv2EffectDescription() { return kTable; }
