#include "zel.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "MIDIMapFile.h"
#include "mvrmain.h"
#include "zelIdentity.h"

namespace {

constexpr const char* kEffectName = kTressmorIdentity.name;
constexpr const char* kVendorName = kTressmorIdentity.vendor;
constexpr VstInt32 kVendorVersion = kTressmorIdentity.vendorVersion;

constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "plugAsSend", "1in1out", "1in2out", "2in2out", "receiveVstMidiEvent",
};

// The parameters with two states, which hosts may show as switches.
constexpr bool isSwitchParameter(int index)
{
    const zelParameterFacts* facts = parameterFacts(index);
    return facts != nullptr && (facts->role == zelParamRole::BandSwitch || facts->role == zelParamRole::Mode);
}

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new Tressmor(audioMaster);
}

Tressmor::Tressmor(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kZelParameterCount),
      zelVstEditController(static_cast<AudioEffectX&>(*this)),
      midiLearn(kZelParameterCount, kx_midiLearn::Callbacks{
                                        [this](int index, float value) { setParameterFromController(index, value); },
                                        [this](int index, bool on) {
                                            if (guiEditor != nullptr)
                                                highlightTressmorEditor(guiEditor, index, on);
                                        },
                                        [](const kx_midiMap& map) { return SaveMIDIMap(kTressmorMidiMapFile, map); },
                                        [](kx_midiMap& map) { return LoadMIDIMap(kTressmorMidiMapFile, map); },
                                        [this] { midiMapWriter.request(); },
                                    }),
      midiMapWriter([this] { midiLearn.savePendingChanges(); })
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kTressmorIdentity.vst2UniqueId);
    canProcessReplacing(true);

    paramManager = new zelParameterManager();

    for (int band = 0; band < kZelBandCount; ++band)
        for (int channel = 0; channel < kNumChannels; ++channel)
            for (int type = 0; type < kZelEngineCount; ++type)
                engines[type][band][channel] = createEngine(type);
    for (int band = 0; band < kZelBandCount; ++band)
        for (int channel = 0; channel < kNumChannels; ++channel)
            curEngine[band][channel] = engines[0][band][channel];

    initSignalPath();

    // A missing or unreadable map file leaves the bindings empty.
    midiLearn.loadBindings();

    // Registers itself as this effect's editor, which tells the host there is one;
    // a build without the editor (the LV2 DSP binary) gets none.
    guiEditor = createTressmorEditor(this);

    controlCounter = 0;
    for (int band = 0; band < kZelBandCount; ++band)
        bandState(band).peak = 0.0f;
    initPresets();
    setProgram(0);
}

Tressmor::~Tressmor()
{
    // A learn completed on the audio thread and not yet written is written now.
    midiMapWriter.stop();
    midiLearn.savePendingChanges();
    // The editor reads the parameter set and the engines while it lives, so it
    // goes first rather than after this object, in the base class.
    setEditor(nullptr);
    delete guiEditor;
    guiEditor = nullptr;
    delete paramManager;
    for (auto& type : engines)
        for (auto& band : type)
            for (zelDistortEngine*& engine : band) {
                delete engine;
                engine = nullptr;
            }
}

// ---------------------------------------------------------------- identity

bool Tressmor::getEffectName(char* name)
{
    vst_strncpy(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool Tressmor::getVendorString(char* text)
{
    vst_strncpy(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool Tressmor::getProductString(char* text)
{
    vst_strncpy(text, kEffectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 Tressmor::getVendorVersion()
{
    return kVendorVersion;
}

VstInt32 Tressmor::canDo(char* text)
{
    if (text == nullptr)
        return 0;
    for (const char* capability : kCapabilities)
        if (strcmp(text, capability) == 0)
            return 1;
    return 0;
}

void Tressmor::resume()
{
    numInputsConnected = isInputConnected(1) ? 2 : 1;
    numOutputsConnected = isOutputConnected(1) ? 2 : 1;
    wantEvents(1);
    AudioEffectX::resume();
}

// ---------------------------------------------------------------- parameters

float Tressmor::getParameter(VstInt32 index)
{
    return paramManager->getVSTvalue(index);
}

void Tressmor::getParameterName(VstInt32 index, char* text)
{
    paramManager->getName(index, text, 8);
}

void Tressmor::getParameterDisplay(VstInt32 index, char* text)
{
    paramManager->getValueString(index, text, 8);
}

void Tressmor::getParameterLabel(VstInt32 index, char* label)
{
    paramManager->getUnitsName(index, label, 8);
}

bool Tressmor::string2parameter(VstInt32 index, char* text)
{
    if (index < 0 || index >= kZelParameterCount || text == nullptr)
        return false;
    float natural = paramManager->getNaturalValue(index);
    if (!paramManager->naturalValueFromString(index, text, natural))
        return false;
    setParameter(index, paramManager->VSTvalueFromNaturalValue(index, natural));
    return true;
}

// Hosts that ask get the long name ("Hi X-over Freq") besides the short one,
// and the two-state parameters are marked as switches so that generic
// controls show toggles. No integer range is declared: hosts that read one
// would send its integers instead of host values in 0..1.
bool Tressmor::getParameterProperties(VstInt32 index, VstParameterProperties* properties)
{
    if (index < 0 || index >= kZelParameterCount || properties == nullptr)
        return false;
    char name[kVstMaxLabelLen + 1] = {};
    paramManager->getName(index, name, kVstMaxLabelLen - 1);
    vst_strncpy(properties->label, name, kVstMaxLabelLen - 1);
    paramManager->getName(index, name, 8);
    vst_strncpy(properties->shortLabel, name, kVstMaxShortLabelLen - 1);
    if (isSwitchParameter(index))
        properties->flags |= kVstParameterIsSwitch;
    return true;
}

// The program number and the records' values are read and written here from
// any thread (a host's automation on its audio thread) while its main thread
// may select a program, so both are accessed as relaxed atomics.
void Tressmor::setParameter(VstInt32 index, float value)
{
    if (index >= 0 && index < kZelParameterCount) {
        // setProgram may move curProgram on the user-interface thread meanwhile.
        programs[std::atomic_ref<VstInt32>(curProgram).load(std::memory_order_relaxed)].setValue(index, value);
        paramManager->setVSTvalue(index, value);
        pendingParameters.fetch_or(1u << index, std::memory_order_release);
    }
    if (guiEditor != nullptr)
        guiEditor->setParameter(index, value);
}

// Parameter changes may come from any thread while audio runs; only the
// stored values cross threads (atomics in the parameter set). The smoother
// targets, engine knobs, engine pointers and filter resonance belong to the
// audio thread, which takes the changes here before its next sample. A host
// that sets parameters between blocks hears exactly what an immediate change
// would give; within a block a change lands at the next control step.
static_assert(kZelParameterCount <= 32, "one pending bit per parameter");

void Tressmor::applyPendingParameters()
{
    uint32_t pending = pendingParameters.exchange(0, std::memory_order_acquire);
    while (pending != 0) {
        int index = std::countr_zero(pending);
        pending &= pending - 1;
        applyToDsp(index, zelLimitedHostValue(paramManager->getVSTvalue(index)));
    }
}

void Tressmor::applyToDsp(VstInt32 index, float value)
{
    const zelParameterFacts* facts = parameterFacts(index);
    if (facts == nullptr)
        return;
    switch (facts->role) {
    case zelParamRole::EngineType:
        switchEngine(facts->band);
        return;
    case zelParamRole::Knob:
        curEngine[facts->band][0]->setKnob(facts->knob, value);
        curEngine[facts->band][1]->setKnob(facts->knob, value);
        return;
    case zelParamRole::BandGain:
    case zelParamRole::BandSwitch:
        updateBandGainTarget(facts->band);
        return;
    default:
        break;
    }
    switch (index) {
    case kParamHiXoverFreq:
        hiXoverSmoother.setInput(paramManager->getNaturalValue(index));
        break;
    case kParamLoXoverFreq:
        loXoverSmoother.setInput(paramManager->getNaturalValue(index));
        break;
    case kParamFilterFrequency:
        filterFreqSmoother.setInput(paramManager->getDSPValue(index));
        break;
    case kParamFilterResonance:
        resonance = value;
        for (int phase = 0; phase < phasesInUse; ++phase)
            for (kxsp_filter_kx_moog& f : postPhases[phase].filter)
                f.setResonanceNormalized(value);
        break;
    case kParamInputLevel:
        inputSmoother.setInput(paramManager->getDSPValue(index));
        break;
    case kParamOutputLevel:
        outputSmoother.setInput(paramManager->getDSPValue(index));
        break;
    case kParamCompressor:
        compressorSmoother.setInput(value);
        break;
    default:  // Mode is read by processReplacing
        break;
    }
}

float Tressmor::bandGainTarget(int band)
{
    return paramManager->getDSPValue(bandParameter(band, zelParamRole::BandSwitch)) *
           paramManager->getDSPValue(bandParameter(band, zelParamRole::BandGain));
}

void Tressmor::updateBandGainTarget(int band)
{
    bandState(band).gainSmoother.setInput(bandGainTarget(band));
}

// ---------------------------------------------------------------- MIDI

VstInt32 Tressmor::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    // Hosts allocate the list with as many pointers as numEvents says.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        midiLearn.midiMessage(midi->midiData, midi->deltaFrames);
    }
    return 1;
}

void Tressmor::midiController(int8_t controller, int8_t value, int sampleOffset)
{
    midiLearn.midiController(controller, value, sampleOffset);
}

void Tressmor::midiMessage(const uint8_t* bytes, int sampleOffset)
{
    char data[4] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1]), static_cast<char>(bytes[2]), 0};
    midiLearn.midiMessage(data, sampleOffset);
}

void Tressmor::handleSpecialClick(int index)
{
    midiLearn.handleSpecialClick(index);
}

void Tressmor::savePendingMidiMap()
{
    midiLearn.savePendingChanges();
}

void Tressmor::setParameterFromController(int index, float value)
{
    setParameter(index, value);
    coreProcessBlock* block = movedReport;
    if (block == nullptr || block->moved == nullptr || block->movedCount >= block->movedCapacity)
        return;
    block->moved[block->movedCount++] = coreParameterChange{movedOffset, index, getParameter(index)};
}

// ---------------------------------------------------------------- the editor's controller

void Tressmor::beginGesture(int index)
{
    if (editionHost != nullptr)
        editionHost->gestureBegan(index);
    else
        zelVstEditController::beginGesture(index);
}

float Tressmor::parameterValue(int index)
{
    if (isEditionParameter(index))
        return editionEffect->parameterValue(index);
    return zelVstEditController::parameterValue(index);
}

void Tressmor::parameterName(int index, char* text, size_t size)
{
    coreParameterInfo info;
    if (isEditionParameter(index) && editionEffect->parameterInfo(index, info)) {
        zelCopyText(text, size, info.name);
        return;
    }
    zelVstEditController::parameterName(index, text, size);
}

void Tressmor::valueText(int index, char* text, size_t size)
{
    if (isEditionParameter(index)) {
        editionEffect->valueText(index, editionEffect->parameterValue(index), text, size);
        return;
    }
    zelVstEditController::valueText(index, text, size);
}

void Tressmor::setGestureValue(int index, float value)
{
    if (isEditionParameter(index)) {
        editionEffect->setParameterValue(index, value);
        if (editionHost != nullptr)
            editionHost->gestureValue(index, editionEffect->parameterValue(index));
        return;
    }
    if (editionHost == nullptr) {
        zelVstEditController::setGestureValue(index, value);
        return;
    }
    setParameter(index, value);
    editionHost->gestureValue(index, getParameter(index));
}

void Tressmor::endGesture(int index)
{
    if (editionHost != nullptr)
        editionHost->gestureEnded(index);
    else
        zelVstEditController::endGesture(index);
}

bool Tressmor::resizeEditor(int width, int height)
{
    if (editionHost != nullptr)
        return editionHost->resizeEditor(width, height);
    return zelVstEditController::resizeEditor(width, height);
}

// The editor has room for the full name, which hosts of VST 2.4 see cut.
void Tressmor::programName(char* text, size_t size)
{
    getFullProgramName(text, size);
}

void Tressmor::setConnectedChannels(int inputs, int outputs)
{
    numInputsConnected = inputs == 1 ? 1 : 2;
    numOutputsConnected = outputs == 1 ? 1 : 2;
}

// ---------------------------------------------------------------- engine slots

void Tressmor::switchEngine(int band)
{
    int type = bandEngineType(band);
    curEngine[band][0] = engines[type][band][0];
    curEngine[band][1] = engines[type][band][1];
    updateKnobs(curEngine[band][0], band);
    updateKnobs(curEngine[band][1], band);
}

void Tressmor::updateKnobs(zelDistortEngine* engine, int band)
{
    for (int knob = 0; knob < kZelKnobsPerBand; ++knob)
        engine->setKnob(knob, paramManager->getNaturalValue(bandParameter(band, zelParamRole::Knob, knob)));
}

int Tressmor::bandEngineType(int band)
{
    return engineTypeFromValue(paramManager->getNaturalValue(bandParameter(band, zelParamRole::EngineType)));
}

void Tressmor::getKnobName(int index, char* text)
{
    int band = 0, knob = -1;
    findKnobParam(index, &band, &knob);
    copyKnobName(bandEngineType(band), knob, text);
}

bool Tressmor::isKnobEnabled(int index)
{
    int band = 0, knob = -1;
    findKnobParam(index, &band, &knob);
    return isEngineKnobUsed(bandEngineType(band), knob);
}

// ---------------------------------------------------------------- programs

void Tressmor::initPresets()
{
    fillFactoryPrograms(programs);
}

void Tressmor::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    std::atomic_ref<VstInt32>(curProgram).store(program, std::memory_order_relaxed);
    for (VstInt32 index = 0; index < kZelParameterCount; ++index)
        setParameter(index, programs[program].value(index));
}

float Tressmor::programValue(int program, int index) const
{
    return programs[program].value(index);
}

void Tressmor::setProgramName(char* name)
{
    programs[curProgram].setName(name);
}

void Tressmor::getProgramName(char* name)
{
    const TressmorProgram& current = programs[curProgram];
    if (strcmp(current.name, "init") == 0)
        snprintf(name, kVstMaxProgNameLen + 1, "%s %d", current.name, curProgram + 1);
    else
        vst_strncpy(name, current.name, kVstMaxProgNameLen);
}

void Tressmor::getFullProgramName(char* text, size_t size)
{
    const TressmorProgram& current = programs[curProgram];
    char name[kProgramNameSize + 16] = {};
    if (strcmp(current.name, "init") == 0)
        snprintf(name, sizeof(name), "%s %d", current.name, static_cast<int>(curProgram) + 1);
    else
        snprintf(name, sizeof(name), "%s", current.name);
    zelCopyText(text, size, name);
}

bool Tressmor::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    vst_strncpy(text, programs[index].name, kVstMaxProgNameLen);
    return true;
}
