// The oversampled render: the file's frames are upsampled 2, 4 or 8 times with
// libsoxr at its very-high-quality linear-phase setting, the plug-in runs at
// that multiple of the rate, and its output is downsampled back. soxr's
// streaming output is time-aligned with its input (it holds back its filter
// delay and gives it up when flushed at the end), so a click at frame n of the
// input comes out at frame n. The plug-in's output does not stop where the
// input does, though, and the last output frames are made from the plug-in's
// output on both sides of the end: the source therefore goes on past the file
// with silence, the plug-in runs over it, and the sink keeps exactly the
// file's frames, so the end comes out as the middle of a longer file would.
//
// They sit between the file and the render loop: the loop sees a source and a
// sink at the high rate and needs no changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "renderer.h"

struct soxr;

// One direction of interleaved float conversion between two rates.
class Resampler {
public:
    static std::unique_ptr<Resampler> create(int channels, double fromRate, double toRate, std::string& error);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Appends what `frames` more input frames complete; `input` null flushes
    // what the filter still holds.
    void process(const float* input, size_t frames, std::vector<float>& output);
    void flush(std::vector<float>& output) { process(nullptr, 0, output); }

private:
    Resampler() = default;
    soxr* handle = nullptr;
    int channelCount = 0;
    double ratio = 1.0;
    std::vector<float> scratch;
};

bool isOversampleFactor(int factor);

// The file's frames at `factor` times their rate.
class UpsamplingSource : public FrameSource {
public:
    static std::unique_ptr<UpsamplingSource> create(FrameSource& file, int channels, double rate, int factor,
                                                    std::string& error);
    long long read(float* interleaved, long long frames) override;
    long long totalFrames() const override { return (file.totalFrames() + kEndPadFrames) * factor; }
    std::string failure() const override { return file.failure(); }
    // The frames the file gave, once it has ended; -1 before.
    long long fileFrames() const { return ended ? framesRead : -1; }
    // The silence after the file, in frames at the file's rate: more than the
    // reach of both resamplers' filters at every factor.
    static constexpr long long kEndPadFrames = 1024;
    // The input as read from the file, before upsampling.
    const SignalLevels& levels() const { return fileLevels; }

private:
    UpsamplingSource(FrameSource& source, int channels, int multiple)
        : file(source), channelCount(channels), factor(multiple)
    {
    }
    FrameSource& file;
    int channelCount;
    int factor;
    std::unique_ptr<Resampler> resampler;
    std::vector<float> pending, chunk;
    size_t pendingStart = 0;  // in samples
    bool flushed = false;
    bool ended = false;
    long long framesRead = 0;
    SignalLevels fileLevels;
};

// Takes frames at `factor` times the file's rate and writes them at its rate.
class DownsamplingSink : public FrameSink {
public:
    static std::unique_ptr<DownsamplingSink> create(FrameSink& file, int channels, double rate, int factor,
                                                    std::string& error);
    bool write(const float* interleaved, long long frames) override;
    // Writes the last frames the filter holds; call once after the last write.
    bool finish();
    // Writes no frame beyond the file's length, once `source` knows it.
    void endWith(const UpsamplingSource& source) { lengthFrom = &source; }
    // The output as written to the file.
    const SignalLevels& levels() const { return fileLevels; }

private:
    DownsamplingSink(FrameSink& sink, int channels) : file(sink), channelCount(channels) {}
    bool pass();
    FrameSink& file;
    int channelCount;
    std::unique_ptr<Resampler> resampler;
    std::vector<float> ready;
    SignalLevels fileLevels;
    const UpsamplingSource* lengthFrom = nullptr;
    long long written = 0;
};

// The render loop's source and sink: the file's own, or, at a factor above
// one, the oversampler's around them.
class RenderStages {
public:
    bool open(FrameSource& file, FrameSink& out, int channels, double rate, int factor, std::string& error);
    FrameSource& source() { return up ? *up : *fileSource; }
    FrameSink& sink() { return down ? *down : *fileSink; }
    // After the loop: the frames the filters still hold, and the result told
    // at the file's rate with the file's levels.
    bool finish(RenderResult& result, std::string& error);

private:
    FrameSource* fileSource = nullptr;
    FrameSink* fileSink = nullptr;
    int factor = 1;
    std::unique_ptr<UpsamplingSource> up;
    std::unique_ptr<DownsamplingSink> down;
};
