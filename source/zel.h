// Tressmor: the effect object a VST 2.4 host talks to. It owns everything one
// insert of the effect needs: the parameter set, 48 band engines, the
// crossovers, resonant filters, compressor, output DC filters, smoothers and
// meter followers of the signal path, the 64 programs, the MIDI controller
// bindings and the thread that writes their map file.
//
// Threads: processReplacing (and usually processEvents) run on the host's
// audio thread, everything else on its user-interface thread. setParameter,
// from any thread, stores the host value (an atomic in the parameter set) and
// sets the parameter's pending bit; the audio thread applies the DSP side of
// every pending parameter (smoother targets, engine knobs, engine switches,
// filter resonance) before each block and at each control step, so the DSP
// state is written by the audio thread only. The control step publishes the
// meters as atomics for the editor. Nothing on the audio path takes a lock,
// allocates or writes a file: a learn completed there only asks the map
// writer thread to save.
#pragma once

#include <array>
#include <atomic>

#include "audioeffectx.h"
#include "kxsp_dynamics.h"
#include "kxsp_filters.h"
#include "kxsp_filters_crossover.h"
#include "kx_midiLearn.h"
#include "kxsp_smoothers.h"
#include "mvrmodulators.h"
#include "core_effect.h"
#include "zelDistort.h"
#include "zelEditController.h"
#include "zelEditor.h"
#include "zelOversampling.h"
#include "zelParameterManager.h"
#include "zelPresets.h"

constexpr int kNumChannels = kNumBandChannels;
// Samples between two control steps.
constexpr int kControlInterval = 32;

// The output's DC filter, one per channel: a 3 Hz one-pole high-pass in
// double precision, y = (x - x1) + r * y1. Engines that turn silence into an
// offset (Fuzz maps 0 to a small constant) would otherwise give DC that the
// gains after them amplify.
struct TressmorDcFilter {
    static constexpr double kCornerHz = 3.0;
    // Below this y is taken as 0, so that long silence never reaches the
    // double's denormal range.
    static constexpr double kFlushBelow = 1e-15;

    static double coefficientFor(double sampleRate) { return 1.0 - (2.0 * 3.141592653589793 * kCornerHz / sampleRate); }

    float step(float in, double r)
    {
        const double x = in;
        double y = (x - x1) + r * y1;
        if (y < kFlushBelow && y > -kFlushBelow)
            y = 0.0;
        x1 = x;
        y1 = y;
        return static_cast<float>(y);
    }
    void clear() { x1 = y1 = 0.0; }
    bool isStateFinite() const;

    double x1 = 0.0;
    double y1 = 0.0;
};

// The resonant low-pass of each channel and the linked compressor after
// them. At the effect's rate there is one; oversampled, one per phase of the
// high rate (see TressmorOversampling), each with the base rate's settings.
struct TressmorPostPhase {
    TressmorPostPhase() { filter[1].shareOffsetWith(filter[0]); }
    TressmorPostPhase(const TressmorPostPhase&) = delete;
    TressmorPostPhase& operator=(const TressmorPostPhase&) = delete;

    void setAudioSamplingRate(float rate)
    {
        for (kxsp_filter_kx_moog& f : filter)
            f.setAudioSamplingRate(rate);
        compressor.setAudioSamplingRate(rate);
    }
    void clear()
    {
        for (kxsp_filter_kx_moog& f : filter)
            f.clear();
        compressor.clear();
    }
    // Goes on from where other stands: settings and state, not the offset.
    void takeOver(const TressmorPostPhase& other)
    {
        for (int c = 0; c < kNumChannels; ++c)
            filter[c].takeOver(other.filter[c]);
        compressor = other.compressor;
    }

    // The right channel's filter steps the left one's denormal offset, so
    // the pair meets it with opposite signs on every sample.
    kxsp_filter_kx_moog filter[kNumChannels];
    kxsp_compressor compressor;
};

class Tressmor : public AudioEffectX, public zelVstEditController {
public:
    explicit Tressmor(audioMasterCallback audioMaster);
    ~Tressmor() override;

    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool string2parameter(VstInt32 index, char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getParameterProperties(VstInt32 index, VstParameterProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    void initPresets();

    // MIDI learn: a learn click from the editor, and one control change.
    void handleSpecialClick(int index);
    void midiController(int8_t controller, int8_t value, int sampleOffset);
    // One short MIDI message (status and two data bytes) at a sample.
    void midiMessage(const uint8_t* bytes, int sampleOffset);
    // Not on the audio thread: writes the map file now if a learn completed on
    // the audio thread since the last write (the map writer does this by itself
    // within kx_midiMapWriter::kPollInterval).
    void savePendingMidiMap();
    void getMeterValues(float& hi, float& mid, float& lo);
    kx_midiLearn::Status learnStatus() { return midiLearn.status(); }

    // Band engine slots.
    void updateKnobs(zelDistortEngine* engine, int band);
    void getKnobName(int index, char* text);
    bool isKnobEnabled(int index) override;

    // The editor's controller: the VST 2.4 one, but for the host an edition
    // gives (setCoreHost), which then hears of gestures and size requests.
    void knobName(int index, char* text) override { getKnobName(index, text); }
    void meterValues(float& hi, float& mid, float& lo) override { getMeterValues(hi, mid, lo); }
    void learnClick(int index) override { handleSpecialClick(index); }
    void beginGesture(int index) override;
    void setGestureValue(int index, float value) override;
    void endGesture(int index) override;
    bool resizeEditor(int width, int height) override;
    void programName(char* text, size_t size) override;
    // The host of an edition other than VST 2.4; null for a VST 2.4 host.
    void setCoreHost(coreHost* host) { editionHost = host; }
    // The core of such an edition, which holds the parameters beyond the 26
    // (Oversampling): the editor reaches them through this controller too.
    void setCoreEffect(coreEffect* core) { editionEffect = core; }
    float parameterValue(int index) override;
    void parameterName(int index, char* text, size_t size) override;
    void valueText(int index, char* text, size_t size) override;
    bool hasOversampling() override { return editionEffect != nullptr; }
    uint32_t latencySamples() override { return editionEffect != nullptr ? editionEffect->latencySamples() : 0; }
    // The connected channels, as resume learns them from a VST 2.4 host.
    void setConnectedChannels(int inputs, int outputs);
    // While set, parameters that MIDI controllers move are reported into
    // block->moved at offset (audio thread).
    void reportMovedParameters(coreProcessBlock* block, uint32_t offset)
    {
        movedReport = block;
        movedOffset = offset;
    }
    // The current program's full name (a VST 2.4 host sees 24 characters).
    void getFullProgramName(char* text, size_t size);
    int getCurrentProgram() const { return static_cast<int>(curProgram); }
    // A program's stored values and name, whichever program is current.
    const TressmorProgram& getProgramRecord(int program) const { return programs[program]; }
    // A stored value of a program, safe against a parameter change on
    // another thread writing it.
    float programValue(int program, int index) const;
    void setProgramRecordName(int program, const char* name) { programs[program].setName(name); }

    int getNumInputsConnected() const { return numInputsConnected; }
    int getNumOutputsConnected() const { return numOutputsConnected; }
    zelParameterManager* getParameterManager() { return paramManager; }
    zelEditor* getGuiEditor() { return guiEditor; }
    // The DSP side of every parameter changed since the last call, in index
    // order; the audio thread calls it before each block and control step.
    void applyPendingParameters();

    // The band engines, the low-pass and the compressor at 1, 2, 4 or 8
    // times the rate (any thread; the audio thread fades over to it), and the
    // samples the output then lags by.
    // A VST 2.4 host never changes it from 1.
    void setOversampling(int factor) { oversampling.request(factor); }
    int getOversampling() const { return oversampling.requestedFactor(); }
    static int oversamplingLatency(int factor) { return kxsp_oversampling_latency(factor); }

private:
    // The engine tests look at the engine slots through it (it applies the
    // pending parameters first, as the audio thread would): only from the
    // thread that processes, never from a host's.
    friend class TressmorEngineProbe;
    zelDistortEngine* currentEngine(int band, int channel)
    {
        applyPendingParameters();
        return curEngine[band][channel];
    }

    void initSignalPath();
    void controlStep(int channels);
    void recoverNonFiniteState(int channels);
    void publishMeters();
    bool isSeriesMode() const;
    template <bool kSeries, int kChannels>
    void processBlock(float** inputs, float** outputs, VstInt32 sampleFrames);
    void applyToDsp(VstInt32 index, float value);
    void switchEngine(int band);
    int bandEngineType(int band);
    void updateBandGainTarget(int band);
    float bandGainTarget(int band);
    void setAllSmoothersToTargets();
    // A MIDI controller moved a bound parameter.
    void setParameterFromController(int index, float value);

    zelParameterManager* paramManager = nullptr;
    // Per channel: loCrossover splits off the Lo band, hiCrossover splits the rest into Mid and Hi.
    kxsp_filter_crossover_lr_4 loCrossover[kNumChannels];
    kxsp_filter_crossover_lr_4 hiCrossover[kNumChannels];
    zelDistortEngine* curEngine[kZelBandCount][kNumChannels] = {};
    zelDistortEngine* engines[kZelEngineCount][kZelBandCount][kNumChannels] = {};
    // The engines, low-pass and compressor oversampled, when a factor above 1 is chosen.
    TressmorOversampling oversampling{engines};
    // Phase 0 is the effect's own low-pass and compressor; the first
    // phasesInUse follow the settings.
    TressmorPostPhase postPhases[kxspOversamplingMaxFactor];
    int phasesInUse = 1;
    TressmorDcFilter dcFilter[kNumChannels];
    double dcCoefficient = TressmorDcFilter::coefficientFor(44100.0);
    static const std::array<kxsp_smoother Tressmor::*, 9> kSmoothers;
    kxsp_smoother inputSmoother, outputSmoother, loGainSmoother, midGainSmoother, hiGainSmoother, filterFreqSmoother,
        compressorSmoother, loXoverSmoother, hiXoverSmoother;
    float loGain = 0.0f, midGain = 0.0f, hiGain = 0.0f, inputGain = 0.0f, outputGain = 0.0f;
    float filterFreq = 0.0f;
    float resonance = 0.0f;
    float loPeak = 0.0f, midPeak = 0.0f, hiPeak = 0.0f;
    mod_lag loMeter{}, midMeter{}, hiMeter{};
    // Meter levels and band gains as of the last control step, per band, for
    // the editor's thread (the followers themselves belong to the audio thread).
    struct PublishedMeter {
        std::atomic<float> level{0.0f};
        std::atomic<float> gain{0.0f};
    };
    PublishedMeter publishedMeters[kZelBandCount];

    // One band's state, gathered from the per-band fields above, so that the
    // control step, the meters, suspend and the rate change loop over the
    // bands in one order (0 Lo, 1 Mid, 2 Hi) instead of naming each.
    struct BandState {
        kxsp_smoother& gainSmoother;
        float& gain;
        float& peak;
        mod_lag& meter;
        PublishedMeter& published;
        zelDistortEngine* (&engines)[kNumChannels];
    };
    BandState bandState(int band);
    // The per-band fields of each band, in band order.
    struct BandMembers {
        kxsp_smoother Tressmor::*gainSmoother;
        float Tressmor::*gain;
        float Tressmor::*peak;
        mod_lag Tressmor::*meter;
    };
    static const BandMembers kBandMembers[kZelBandCount];
    TressmorProgram programs[kNumPrograms];
    int numInputsConnected = 2;
    int numOutputsConnected = 2;
    int controlCounter = 0;
    // One bit per parameter whose DSP side waits for the audio thread.
    std::atomic<uint32_t> pendingParameters{0};
    // The editor object; its window exists only while the host has it open.
    zelEditor* guiEditor = nullptr;
    // The controller bindings with the learn state; shared with the editor thread.
    kx_midiLearn midiLearn;
    coreHost* editionHost = nullptr;
    coreEffect* editionEffect = nullptr;
    bool isEditionParameter(int index) const
    {
        return editionEffect != nullptr && index >= kZelParameterCount && index < editionEffect->parameterCount();
    }
    coreProcessBlock* movedReport = nullptr;
    uint32_t movedOffset = 0;
    // Writes the map file when the audio thread completed a learn.
    kx_midiMapWriter midiMapWriter;

    // ---- audio path internals ----
    // One run of up to kControlInterval samples from offset, between two control steps.
    template <bool kSeries, int kChannels>
    void processRun(float* const* inputs, float* const* outputs, int offset, int n);
    // The resonant low-pass and the compressor of one phase on a run of
    // samples: in(c, i) gives sample i of channel c, out(i, y) takes the
    // results of sample i, a float per channel.
    template <int kChannels, class Input, class Output>
    void filterAndCompress(const Input& in, const Output& out, int n, TressmorPostPhase& phase);
    // The oversampled path's high-rate runs through the phases, in place:
    // sample j goes through phase j modulo the factor.
    template <int kChannels>
    void filterAndCompressPhases(int n);
    // After a change of factor, the phases that come into use go on from
    // where phase 0 stands.
    void followOversamplingFactor();
    // ---- end of audio path internals ----
};

// The effect's editor, made by the one build that has it (zelEditorFactory.cpp);
// a binary without a user interface links its own definition answering null.
zelEditor* createTressmorEditor(Tressmor* effect);
void highlightTressmorEditor(zelEditor* editor, int index, bool on);
// The X11 id of the editor's window while it is open, else 0.
unsigned long tressmorEditorWindow(zelEditor* editor);
// The scale the host's user interface asks for (LV2 ui:scaleFactor).
void setTressmorEditorScale(zelEditor* editor, double scale);
