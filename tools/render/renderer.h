// The render loop: frames from a source, through the plug-in rack in blocks,
// into a sink, with MIDI control changes delivered at their sample, levels
// measured on both sides and a progress bar on a terminal.
#pragma once

#include <string>
#include <vector>

#include "plugin_rack.h"

struct MidiCue {
    long long frame;
    int controller;
    int value;
};

struct SignalLevels {
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    long long samples = 0;
    void add(const float* samples, int count);
    double peakDb() const;
    double rmsDb() const;
};

struct RenderResult {
    long long frames = 0;
    double wallSeconds = 0.0;
    SignalLevels in, out;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Interleaved frames; how many were read, 0 at the end, -1 on a read error.
    virtual long long read(float* interleaved, long long frames) = 0;
    virtual long long totalFrames() const = 0;
    // Why read() answered -1.
    virtual std::string failure() const { return "reading the input failed"; }
};

// Another source followed by `frames` of silence, for effects that ring on.
class TailedSource : public FrameSource {
public:
    TailedSource(FrameSource& body, int channels, long long frames) : source(body), width(channels), tail(frames) {}
    long long read(float* interleaved, long long frames) override;
    long long totalFrames() const override { return source.totalFrames() + tail; }
    std::string failure() const override { return source.failure(); }

private:
    FrameSource& source;
    int width;
    long long tail;
    long long silenceGiven = 0;
    bool bodyDone = false;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool write(const float* interleaved, long long frames) = 0;
};

// Planar frames held in memory, read out interleaved.
class MemorySource : public FrameSource {
public:
    explicit MemorySource(const std::vector<std::vector<float>>& planar) : channels(planar) {}
    long long read(float* interleaved, long long frames) override;
    long long totalFrames() const override;

private:
    const std::vector<std::vector<float>>& channels;
    long long position = 0;
};

struct RenderSetup {
    int channels = 2;
    int blockSize = 512;
    float sampleRate = 44100.0f;
    std::vector<MidiCue> cues;  // in time order
    bool showProgress = false;
};

bool render(PluginRack& rack, FrameSource& source, FrameSink& sink, const RenderSetup& setup, RenderResult& result,
            std::string& error);

// Seconds the rack takes for planar input already in memory, nothing written.
double timeProcessing(PluginRack& rack, const std::vector<std::vector<float>>& planar, int blockSize);
