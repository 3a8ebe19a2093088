/*
 * Carries audio from a FrameSource through the PluginRack to a FrameSink one block at a time,
 * converting between the interleaved layout outside and the one-buffer-per-channel layout the rack
 * takes. The sources mark the end by returning 0 frames, which is what ends render(). Each block
 * is cut into runs at the cue positions, and the running frame count in the result is the clock
 * those cues are compared with. timeProcessing() drives the rack alone, so its time holds no
 * source, sink or level work.
 */
#include "renderer.h"

#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sample c of frame i sits at i * channels + c, so in stereo channel 1 of frame 3 is element 7.
// After a short block the planar buffers still hold older samples beyond `frames`.
void deinterleave(const float* interleaved, int channels, int frames, std::vector<std::vector<float>>& planar)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            planar[c][i] = interleaved[i * channels + c];
}

void interleave(const std::vector<std::vector<float>>& planar, int channels, int frames, float* interleaved)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            interleaved[i * channels + c] = planar[c][i];
}

}  // namespace

// Keeps running totals, so a signal may be added in pieces of any size. `count` is samples over
// all channels, not frames: 512 stereo frames are 1024.
void SignalLevels::add(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        float magnitude = std::fabs(values[i]);
        if (magnitude > peak)
            peak = magnitude;
        sumOfSquares += static_cast<double>(values[i]) * values[i];
    }
    samples += count;
}

// Full scale 1.0 gives 0 dB and 0.5 about -6.02 dB; silence gives minus infinity through log10(0).
double SignalLevels::peakDb() const
{
    return 20.0 * std::log10(static_cast<double>(peak));
}

double SignalLevels::rmsDb() const
{
    // Without this, 0 / 0 would give NaN instead of the level of silence.
    if (samples == 0)
        return -INFINITY;
    return 10.0 * std::log10(sumOfSquares / static_cast<double>(samples));
}

long long MemorySource::read(float* interleaved, long long frames)
{
    // With 1000 frames and requests of 512 the answers are 512, 488 and then 0, the end mark.
    long long available = std::min(frames, totalFrames() - position);
    int count = static_cast<int>(channels.size());
    for (long long i = 0; i < available; ++i)
        for (int c = 0; c < count; ++c)
            interleaved[i * count + c] = channels[c][position + i];
    position += available;
    return available;
}

long long TailedSource::read(float* interleaved, long long frames)
{
    if (!bodyDone) {
        long long got = source.read(interleaved, frames);
        // A read error (-1) is passed on here as well; only a 0 from the body starts the silence.
        if (got != 0)
            return got;
        bodyDone = true;
    }
    long long silence = std::min(frames, tail - silenceGiven);
    std::fill(interleaved, interleaved + silence * width, 0.0f);
    silenceGiven += silence;
    return silence;
}

long long MemorySource::totalFrames() const
{
    return channels.empty() ? 0 : static_cast<long long>(channels.front().size());
}

bool render(PluginRack& rack, FrameSource& source, FrameSink& sink, const RenderSetup& setup, RenderResult& result,
            std::string& error)
{
    const int channels = setup.channels;
    const int block = setup.blockSize;
    std::vector<float> interleaved(static_cast<size_t>(block) * channels);
    std::vector<std::vector<float>> in(channels, std::vector<float>(block)), out(channels, std::vector<float>(block));
    std::vector<float*> inPointers(channels), outPointers(channels);
    ProgressBar progress(setup.showProgress);
    size_t nextCue = 0;
    auto started = Clock::now();
    result = RenderResult();
    for (;;) {
        long long got = source.read(interleaved.data(), block);
        if (got < 0) {
            error = source.failure();
            return false;
        }
        if (got == 0)
            break;
        int frames = static_cast<int>(got);
        result.in.add(interleaved.data(), frames * channels);
        deinterleave(interleaved.data(), channels, frames, in);
        // Split the block at every cue so that each one lands on its own sample.
        int done = 0;
        while (done < frames) {
            long long here = result.frames + done;
            // Sends cues that are due, those sharing a frame in list order. The list must be
            // sorted, since a cue is only looked at once those before it are sent. Cues at or
            // after the end of the audio are not sent.
            while (nextCue < setup.cues.size() && setup.cues[nextCue].frame <= here) {
                rack.controlChange(setup.cues[nextCue].controller, setup.cues[nextCue].value);
                ++nextCue;
            }
            int run = frames - done;
            // The next cue lies after `here`, so the run is at least one frame and the loop moves
            // on. With blocks of 512 and a cue at 600, the second block runs 88 frames, sends the
            // cue, then runs 424.
            if (nextCue < setup.cues.size())
                run = static_cast<int>(std::min<long long>(run, setup.cues[nextCue].frame - here));
            for (int c = 0; c < channels; ++c) {
                inPointers[c] = in[c].data() + done;
                outPointers[c] = out[c].data() + done;
            }
            rack.process(inPointers.data(), outPointers.data(), run);
            done += run;
        }
        // The input buffer is reused for the output, which is why the input levels are taken
        // before this point.
        interleave(out, channels, frames, interleaved.data());
        result.out.add(interleaved.data(), frames * channels);
        if (!sink.write(interleaved.data(), frames)) {
            error = "writing the output failed";
            return false;
        }
        // Moves on only after the whole block is written, as the cue positions above count from
        // the block's start.
        result.frames += frames;
        progress.update(result.frames, source.totalFrames());
    }
    progress.finish();
    result.wallSeconds = secondsSince(started);
    return true;
}

double timeProcessing(PluginRack& rack, const std::vector<std::vector<float>>& planar, int blockSize)
{
    const int channels = static_cast<int>(planar.size());
    const long long total = channels == 0 ? 0 : static_cast<long long>(planar.front().size());
    std::vector<std::vector<float>> out(channels, std::vector<float>(blockSize));
    std::vector<float*> inPointers(channels), outPointers(channels);
    for (int c = 0; c < channels; ++c)
        outPointers[c] = out[c].data();
    auto started = Clock::now();
    for (long long at = 0; at < total; at += blockSize) {
        int frames = static_cast<int>(std::min<long long>(blockSize, total - at));
        // The rack takes non-const pointers, hence the cast; the input is handed over in place,
        // without a copy.
        for (int c = 0; c < channels; ++c)
            inPointers[c] = const_cast<float*>(planar[c].data() + at);
        rack.process(inPointers.data(), outPointers.data(), frames);
    }
    return secondsSince(started);
}
