// TressmorCore: the effect behind the format-neutral interface that the LV2,
// CLAP and VST3 editions call. It owns one Tressmor (made without a VST 2.4
// host) and translates: blocks with timed parameter changes and MIDI become
// runs of processReplacing split at each event, the state is a small
// versioned record, texts come from the effect's parameter set.
//
// The state record, little-endian:
//   "TRSM"  version (u32, 2)  parameter count (u32, 27)  program (u32)
//   27 host values (f32: the 26 of every edition, then Oversampling)
//   name length (u8, at most 31)  name bytes
// Version 1 records (26 values, from before the Oversampling choice) still
// load, at 1x.
//
// Oversampling (parameter 26) runs the band engines, the resonant low-pass
// and the compressor at 2, 4 or 8 times the rate; latencySamples() answers the exact delay that brings, and a change of
// it tells the host (coreHost::latencyChanged) on the thread that made it.
#pragma once

#include <atomic>

#include "core_effect.h"
#include "zel.h"
#include "zelFacts.h"

class TressmorCore final : public coreEffect {
public:
    explicit TressmorCore(coreHost* host);
    ~TressmorCore() override;

    void setSampleRate(double rate) override;
    void setMaxBlockSize(uint32_t frames) override;
    void reset() override;
    void process(coreProcessBlock& block) override;
    uint32_t latencySamples() const override;
    double tailSeconds() const override;

    // The 26 parameters of every edition, then the ones the VST 2.4 edition
    // cannot add without breaking its hosts' stored sessions and files.
    int parameterCount() const override { return kCoreParameterCount; }
    bool parameterInfo(int index, coreParameterInfo& info) const override;
    float parameterValue(int index) const override;
    void setParameterValue(int index, float value) override;
    bool valueText(int index, float value, char* text, size_t size) const override;
    bool valueFromText(int index, const char* text, float& value) const override;
    float naturalFromValue(int index, float value) const override;
    float valueFromNatural(int index, float natural) const override;

    int programCount() const override { return kNumPrograms; }
    bool programName(int program, char* text, size_t size) const override;
    int currentProgram() const override;
    void selectProgram(int program) override;
    float programValue(int program, int index) const override;

    size_t saveState(uint8_t* data, size_t capacity) const override;
    bool loadState(const uint8_t* data, size_t size) override;

    void meterValues(float& hi, float& mid, float& lo) const override;
    void learnClick(int index) override;
    int armedParameter() const override;

    coreEditController& editController() override { return *effect; }
    coreEditorView* editor() override { return editorView; }

    Tressmor& getEffect() { return *effect; }

    // Oversampling of the band engines: 1x, 2x, 4x or 8x.
    static constexpr int kOversamplingParameter = kZelOversamplingParameter;
    static constexpr int kOversamplingChoices = kZelOversamplingChoices;
    static constexpr int kCoreParameterCount = kZelCoreParameterCount;
    // The oversampling factor of a host value: 1, 2, 4 or 8.
    static int oversamplingFactor(float value);

    static constexpr uint32_t kStateVersion = 2;
    static constexpr size_t kStateHeaderSize = 16;
    // The fixed part of a record of each version: header, values, name length.
    static constexpr size_t stateFixedSize(int valueCount) { return kStateHeaderSize + 4 * valueCount + 1; }
    static constexpr size_t kStateFixedSize = kStateHeaderSize + 4 * kCoreParameterCount + 1;

private:
    void applyChange(const coreParameterChange& change);
    void setOversamplingValue(float value);
    void processRun(const coreProcessBlock& block, uint32_t from, uint32_t to);

    coreHost* host = nullptr;
    std::atomic<float> oversamplingValue{0.0f};
    Tressmor* effect = nullptr;
    coreEditorView* editorView = nullptr;
    // Facts, texts and conversions, with a parameter set of their own, so the
    // effect's values never move for them.
    TressmorFacts facts;
};

// The editor's window for the core: made by the one build that has an editor
// (zelEditorFactory.cpp), null elsewhere.
coreEditorView* createTressmorEditorView(Tressmor* effect);
