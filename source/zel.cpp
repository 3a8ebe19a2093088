#include "zel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "MIDIMapFile.h"
#include "mvrmain.h"

namespace {

constexpr const char* kEffectName = "Tressmor";
constexpr const char* kVendorName = "Brackwater, Inc.";
constexpr VstInt32 kVendorVersion = 1000;

constexpr const char* kCapabilities[] = {
    "plugAsChannelInsert", "plugAsSend", "1in1out", "1in2out", "2in2out", "receiveVstMidiEvent",
};

// Compressor settings at amount 0 and 1: input gain (dB), threshold (dB),
// attack (s), release (s), ratio, output gain (dB).
constexpr float kCompMorphValues0[6] = {0.0f, 0.0f, 0.0005f, 0.05f, 1000.0f, 0.0f};
constexpr float kCompMorphValues1[6] = {10.0f, -30.0f, 0.0005f, 0.05f, 1000.0f, 18.0f};
enum CompMorphSlot { kMorphInputGain, kMorphThreshold, kMorphAttack, kMorphRelease, kMorphRatio, kMorphOutputGain };

float morph(int slot, float amount)
{
    return amount * kCompMorphValues1[slot] + (1.0f - amount) * kCompMorphValues0[slot];
}

// Each band's three knob parameters, its Engine Type, gain and switch.
struct BandParams {
    int firstKnob;
    int engineType;
    int gain;
    int active;
};
constexpr BandParams kBandParams[kNumBands] = {
    {kParamLoKnob1, kParamLoEngineType, kParamLoGain, kParamLoActive},
    {kParamMidKnob1, kParamMidEngineType, kParamMidGain, kParamMidActive},
    {kParamHiKnob1, kParamHiEngineType, kParamHiGain, kParamHiActive},
};

// The band a knob or Engine Type parameter belongs to, or -1.
int bandOfParameter(int index)
{
    for (int band = 0; band < kNumBands; ++band)
        if (index >= kBandParams[band].firstKnob && index <= kBandParams[band].engineType)
            return band;
    return -1;
}

int bandOfGainParameter(int index)
{
    for (int band = 0; band < kNumBands; ++band)
        if (index == kBandParams[band].gain || index == kBandParams[band].active)
            return band;
    return -1;
}

constexpr float kMeterRiseTime = 3.125e-7f;
constexpr float kMeterFallTime = 0.003125f;

// A non-finite sample must never reach the host: NaN becomes silence.
inline float clipUnit(float x)
{
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    return x == x ? x : 0.0f;
}

inline void keepPeak(float& peak, float x)
{
    float magnitude = fabsf(x);
    if (magnitude > peak)
        peak = magnitude;
}

}  // namespace

const char* const kMIDIMapFilename = "Tressmor MIDI Assignments.txt";

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new Tressmor(audioMaster); }

Tressmor::Tressmor(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      midiLearn(kNumParams, kx_midiLearn::Callbacks{
                                [this](int index, float value) { setParameter(index, value); },
                                nullptr,
                                [](const kx_midiMap& map) { return SaveMIDIMap(kMIDIMapFilename, map); },
                                [](kx_midiMap& map) { return LoadMIDIMap(kMIDIMapFilename, map); },
                            })
{
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCC('Q', 'z', 'T', 'm'));
    canProcessReplacing(true);

    paramManager = new zelParameterManager();

    for (int band = 0; band < kNumBands; ++band)
        for (int channel = 0; channel < kNumChannels; ++channel)
            for (int type = 0; type < kNumEngineTypes; ++type)
                engines[type][band][channel] = createEngine(type);
    for (int band = 0; band < kNumBands; ++band)
        for (int channel = 0; channel < kNumChannels; ++channel)
            curEngine[band][channel] = engines[0][band][channel];

    kxsp_smoother* smoothers[] = {&inputSmoother,     &outputSmoother,      &loGainSmoother,
                                  &midGainSmoother,   &hiGainSmoother,      &filterFreqSmoother,
                                  &compressorSmoother, &loXoverSmoother,    &hiXoverSmoother};
    for (kxsp_smoother* smoother : smoothers) {
        smoother->setDownsamplingRatio(kControlInterval);
        smoother->recalculate();
    }
    for (kxsp_smoother* smoother : {&outputSmoother, &compressorSmoother}) {
        smoother->setTimeConstant(0.01f);
        smoother->recalculate();
    }

    for (mod_lag* meter : {&loMeter, &midMeter, &hiMeter}) {
        mod_lag_init(meter);
        mod_lag_set_attr(meter, kModLagRiseTime, kMeterRiseTime);
        mod_lag_set_attr(meter, kModLagFallTime, kMeterFallTime);
    }

    compressor.setInputGain(kCompMorphValues0[kMorphInputGain]);
    compressor.setThreshold(kCompMorphValues0[kMorphThreshold]);
    compressor.setAttack(kCompMorphValues0[kMorphAttack]);
    compressor.setRelease(kCompMorphValues0[kMorphRelease]);
    compressor.setRatio(kCompMorphValues0[kMorphRatio]);
    compressor.setOutputGain(kCompMorphValues0[kMorphOutputGain]);

    // A missing or unreadable map file leaves the bindings empty.
    midiLearn.loadBindings();

    controlCounter = 0;
    loPeak = midPeak = hiPeak = 0.0f;
    initPresets();
    setProgram(0);
}

Tressmor::~Tressmor()
{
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

VstInt32 Tressmor::getVendorVersion() { return kVendorVersion; }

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

float Tressmor::getParameter(VstInt32 index) { return paramManager->getVSTvalue(index); }

void Tressmor::getParameterName(VstInt32 index, char* text) { paramManager->getName(index, text, 8); }

void Tressmor::getParameterDisplay(VstInt32 index, char* text) { paramManager->getValueString(index, text, 8); }

void Tressmor::getParameterLabel(VstInt32 index, char* label) { paramManager->getUnitsName(index, label, 8); }

bool Tressmor::string2parameter(VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumParams || text == nullptr)
        return false;
    float natural = paramManager->getNaturalValue(index);
    if (!paramManager->naturalValueFromString(index, text, natural))
        return false;
    setParameter(index, paramManager->VSTvalueFromNaturalValue(index, natural));
    return true;
}

void Tressmor::setParameter(VstInt32 index, float value)
{
    if (index >= 0 && index < kNumParams) {
        programs[curProgram].values[index] = value;
        paramManager->setVSTvalue(index, value);
        applyToDsp(index, value);
    }
}

void Tressmor::applyToDsp(VstInt32 index, float value)
{
    int band = bandOfParameter(index);
    if (band >= 0) {
        if (index == kBandParams[band].engineType) {
            switchEngine(band);
        } else {
            int knob = index - kBandParams[band].firstKnob;
            curEngine[band][0]->setKnob(knob, value);
            curEngine[band][1]->setKnob(knob, value);
        }
        return;
    }
    int gainBand = bandOfGainParameter(index);
    if (gainBand >= 0) {
        updateBandGainTarget(gainBand);
        return;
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
        filter[0].setResonance(value * 10.5f);
        filter[1].setResonance(value * 10.5f);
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
    return paramManager->getDSPValue(kBandParams[band].active) * paramManager->getDSPValue(kBandParams[band].gain);
}

void Tressmor::updateBandGainTarget(int band)
{
    kxsp_smoother* smoothers[kNumBands] = {&loGainSmoother, &midGainSmoother, &hiGainSmoother};
    smoothers[band]->setInput(bandGainTarget(band));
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

void Tressmor::handleSpecialClick(int index) { midiLearn.handleSpecialClick(index); }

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
    for (int knob = 0; knob < 3; ++knob)
        engine->setKnob(knob, paramManager->getNaturalValue(kBandParams[band].firstKnob + knob));
}

int Tressmor::bandEngineType(int band)
{
    return engineTypeFromValue(paramManager->getNaturalValue(kBandEngineTypeParam[band]));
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

void Tressmor::initPresets() { fillFactoryPrograms(programs); }

void Tressmor::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    curProgram = program;
    for (VstInt32 index = 0; index < kNumParams; ++index)
        setParameter(index, programs[program].values[index]);
}

void Tressmor::setProgramName(char* name) { programs[curProgram].setName(name); }

void Tressmor::getProgramName(char* name)
{
    const TressmorProgram& current = programs[curProgram];
    if (strcmp(current.name, "init") == 0)
        snprintf(name, kVstMaxProgNameLen + 1, "%s %d", current.name, curProgram + 1);
    else
        vst_strncpy(name, current.name, kVstMaxProgNameLen);
}

bool Tressmor::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    vst_strncpy(text, programs[index].name, kVstMaxProgNameLen);
    return true;
}

// ---------------------------------------------------------------- signal path

void Tressmor::setSampleRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
        return;
    AudioEffectX::setSampleRate(rate);
    bool ownObjectsChange = rate != loCrossover[0].getAudioSamplingRate();
    // The library rate is shared by every instance: another one may have moved it.
    bool sharedRateChanges = rate != gAudioSamplingRate;
    if (!ownObjectsChange && !sharedRateChanges)
        return;
    mvr_set_attr(kMvrAttrSamplingRate, rate);
    if (ownObjectsChange) {
        for (int channel = 0; channel < kNumChannels; ++channel) {
            hiCrossover[channel].setAudioSamplingRate(rate);
            loCrossover[channel].setAudioSamplingRate(rate);
        }
        for (auto& type : engines)
            for (auto& band : type)
                for (zelDistortEngine* engine : band)
                    engine->setAudioSamplingRate(rate);
        filter[0].setAudioSamplingRate(rate);
        filter[1].setAudioSamplingRate(rate);
        compressor.setAudioSamplingRate(rate);
        kxsp_smoother* smoothers[] = {&inputSmoother,     &outputSmoother,   &loGainSmoother,
                                      &midGainSmoother,   &hiGainSmoother,   &filterFreqSmoother,
                                      &compressorSmoother, &loXoverSmoother, &hiXoverSmoother};
        for (kxsp_smoother* smoother : smoothers)
            smoother->setAudioSamplingRate(rate);
    } else {
        // Only what reads the shared rate needs it again.
        for (auto& band : engines[kEngineRingMod])
            for (zelDistortEngine* engine : band)
                engine->setAudioSamplingRate(rate);
    }
    for (mod_lag* meter : {&loMeter, &midMeter, &hiMeter})
        mod_lag_update_sampling_rate(meter);
}

void Tressmor::suspend()
{
    filter[0].clear();
    filter[1].clear();
    compressor.clear();
    setAllSmoothersToTargets();
    loPeak = midPeak = hiPeak = 0.0f;
}

void Tressmor::setAllSmoothersToTargets()
{
    inputSmoother.setOutput(paramManager->getDSPValue(kParamInputLevel));
    outputSmoother.setOutput(paramManager->getDSPValue(kParamOutputLevel));
    loGainSmoother.setOutput(paramManager->getDSPValue(kParamLoGain) * paramManager->getDSPValue(kParamLoActive));
    midGainSmoother.setOutput(paramManager->getDSPValue(kParamMidGain) * paramManager->getDSPValue(kParamMidActive));
    hiGainSmoother.setOutput(paramManager->getDSPValue(kParamHiGain) * paramManager->getDSPValue(kParamHiActive));
    filterFreqSmoother.setOutput(paramManager->getDSPValue(kParamFilterFrequency));
    compressorSmoother.setOutput(paramManager->getDSPValue(kParamCompressor));
    loXoverSmoother.setOutput(paramManager->getDSPValue(kParamLoXoverFreq));
    hiXoverSmoother.setOutput(paramManager->getDSPValue(kParamHiXoverFreq));
}

void Tressmor::getMeterValues(float& hi, float& mid, float& lo)
{
    hi = mod_lag_get_output(&hiMeter);
    mid = mod_lag_get_output(&midMeter);
    lo = mod_lag_get_output(&loMeter);
    if (static_cast<int>(paramManager->getNaturalValue(kParamMode)) != 1) {
        hi *= hiGain;
        mid *= midGain;
        lo *= loGain;
    }
}

// A NaN or infinity in the input would stay in the filters' feedback for
// good; checking the state here, once per control step, costs finite input
// nothing per sample.
void Tressmor::recoverNonFiniteState(int channels)
{
    for (int channel = 0; channel < channels; ++channel) {
        if (!loCrossover[channel].isStateFinite())
            loCrossover[channel].resetState();
        if (!hiCrossover[channel].isStateFinite())
            hiCrossover[channel].resetState();
        if (!filter[channel].isStateFinite())
            filter[channel].clear();
    }
    if (!compressor.isStateFinite())
        compressor.clear();
    for (mod_lag* meter : {&loMeter, &midMeter, &hiMeter})
        if (!std::isfinite(mod_lag_get_output(meter)))
            mod_lag_clear(meter);
}

void Tressmor::controlStep(int channels)
{
    recoverNonFiniteState(channels);
    float hiXover = hiXoverSmoother.process();
    float loXover = loXoverSmoother.process();
    for (int channel = 0; channel < channels; ++channel)
        hiCrossover[channel].setFrequency(hiXover);
    for (int channel = 0; channel < channels; ++channel)
        loCrossover[channel].setFrequency(loXover);

    hiGain = hiGainSmoother.process();
    loGain = loGainSmoother.process();
    midGain = midGainSmoother.process();
    inputGain = inputSmoother.process();
    outputGain = outputSmoother.process();

    filterFreq = filterFreqSmoother.process();
    for (int channel = 0; channel < channels; ++channel)
        filter[channel].setFrequency(filterFreq);

    float amount = compressorSmoother.process();
    compressor.setInputGain(morph(kMorphInputGain, amount));
    compressor.setOutputGain(morph(kMorphOutputGain, amount));
    compressor.setThreshold(morph(kMorphThreshold, amount));

    mod_lag_dsp(&hiMeter, hiPeak);
    mod_lag_dsp(&loMeter, loPeak);
    mod_lag_dsp(&midMeter, midPeak);
    hiPeak = loPeak = midPeak = 0.0f;
}

void Tressmor::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (inputs == nullptr || outputs == nullptr || sampleFrames <= 0)
        return;
    bool series = static_cast<int>(paramManager->getNaturalValue(kParamMode)) == 1;
    if (numOutputsConnected == 2) {
        float* channelInputs[2] = {inputs[0], numInputsConnected == 2 ? inputs[1] : inputs[0]};
        if (series)
            processBlock<true, 2>(channelInputs, outputs, sampleFrames);
        else
            processBlock<false, 2>(channelInputs, outputs, sampleFrames);
    } else if (series) {
        processBlock<true, 1>(inputs, outputs, sampleFrames);
    } else {
        processBlock<false, 1>(inputs, outputs, sampleFrames);
    }
}

template <bool kSeries, int kChannels>
void Tressmor::processBlock(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    for (VstInt32 i = 0; i < sampleFrames; ++i) {
        if (controlCounter <= 0) {
            controlStep(kChannels);
            controlCounter = kControlInterval;
        }
        --controlCounter;

        float filtered[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            float x = inputs[c][i] * inputGain;
            float rest, hi;
            float lo = loCrossover[c].split(x, rest);
            float mid = hiCrossover[c].split(rest, hi);
            float y;
            if constexpr (kSeries) {
                float s = lo * loGain + mid * midGain + hi * hiGain;
                float a = curEngine[kBandHi][c]->process(s);
                float b = curEngine[kBandMid][c]->process(a);
                y = curEngine[kBandLo][c]->process(b);
                keepPeak(hiPeak, s);
                keepPeak(midPeak, a);
                keepPeak(loPeak, b);
            } else {
                keepPeak(loPeak, lo);
                keepPeak(midPeak, mid);
                keepPeak(hiPeak, hi);
                y = (curEngine[kBandLo][c]->process(lo * loGain) + curEngine[kBandMid][c]->process(mid * midGain)) +
                    curEngine[kBandHi][c]->process(hi * hiGain);
            }
            filtered[c] = filter[c].process(y);
        }
        if constexpr (kChannels == 2) {
            float left, right;
            compressor.processStereo(filtered[0], filtered[1], left, right);
            outputs[0][i] = clipUnit(left * outputGain);
            outputs[1][i] = clipUnit(right * outputGain);
        } else {
            outputs[0][i] = clipUnit(compressor.process(filtered[0]) * outputGain);
        }
    }
}
