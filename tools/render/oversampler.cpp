/*
 * Runs the render loop at a multiple of the file's rate by putting a libsoxr converter on each
 * side of it. The loop's reads pull file frames through the first converter into a buffer that
 * carries leftovers to the next read; its writes push through the second and on to the file. The
 * two sides share the count of frames the file gave, which the sink uses to cut off the padding.
 * Open comes first, then the loop, then one finish, which flushes the sink before the levels are
 * read.
 */
#include "oversampler.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFactors[] = {2, 4, 8};
// Room in each call for what the filter gives up beyond the input's share.
constexpr size_t kSpareFrames = 8192;
constexpr long long kFileChunkFrames = 1024;

}  // namespace

bool isOversampleFactor(int factor)
{
    return std::find(std::begin(kFactors), std::end(kFactors), factor) != std::end(kFactors);
}

// ---------------------------------------------------------------- Resampler

std::unique_ptr<Resampler> Resampler::create(int channels, double fromRate, double toRate, std::string& error)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    // One thread: the batch already puts a file on every core, and one thread
    // keeps the output the same from run to run.
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t failure = nullptr;
    soxr_t handle = soxr_create(fromRate, toRate, static_cast<unsigned>(channels), &failure, &io, &quality, &runtime);
    if (handle == nullptr || failure != nullptr) {
        error = std::string("the resampler could not be made: ") + (failure != nullptr ? failure : "unknown error");
        // No Resampler owns the handle yet, so it has to be freed here.
        if (handle != nullptr)
            soxr_delete(handle);
        return nullptr;
    }
    std::unique_ptr<Resampler> resampler(new Resampler());
    resampler->handle = handle;
    resampler->channelCount = channels;
    resampler->ratio = toRate / fromRate;
    return resampler;
}

Resampler::~Resampler()
{
    if (handle != nullptr)
        soxr_delete(handle);
}

void Resampler::process(const float* input, size_t frames, std::vector<float>& output)
{
    // In frames, not samples: 1024 frames going up 8 times make room for 8192 + 8192 = 16384. A
    // flush passes no frames and so gets the spare 8192 for each turn of the loop.
    size_t room = static_cast<size_t>(static_cast<double>(frames) * ratio) + kSpareFrames;
    scratch.resize(room * static_cast<size_t>(channelCount));
    size_t consumed = 0;
    // Until the input is taken (or, flushing, until nothing more comes).
    for (;;) {
        size_t taken = 0, made = 0;
        const float* from = input != nullptr ? input + consumed * channelCount : nullptr;
        soxr_process(handle, from, frames - consumed, &taken, scratch.data(), room, &made);
        consumed += taken;
        output.insert(output.end(), scratch.begin(), scratch.begin() + static_cast<long>(made * channelCount));
        // With input, all of it must be taken and the last call must have left room over, as a
        // full scratch buffer may mean that more is waiting. A flush has no input to count, so it
        // goes on until a call makes nothing.
        if (input == nullptr ? made == 0 : consumed >= frames && made < room)
            return;
    }
}

// ---------------------------------------------------------------- the high-rate source

std::unique_ptr<UpsamplingSource> UpsamplingSource::create(FrameSource& file, int channels, double rate, int factor,
                                                           std::string& error)
{
    std::unique_ptr<UpsamplingSource> source(new UpsamplingSource(file, channels, factor));
    source->resampler = Resampler::create(channels, rate, rate * factor, error);
    if (!source->resampler)
        return nullptr;
    source->chunk.resize(static_cast<size_t>(kFileChunkFrames) * channels);
    return source;
}

long long UpsamplingSource::read(float* interleaved, long long frames)
{
    const size_t wanted = static_cast<size_t>(frames) * channelCount;
    // One read may take several chunks, above all at the start, when the filter holds frames back.
    // Once flushed, the loop is skipped and only what is left in the buffer is handed out.
    while (pending.size() - pendingStart < wanted && !flushed) {
        // Drop what has been handed out before the buffer grows again.
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(pendingStart));
        pendingStart = 0;
        long long got = file.read(chunk.data(), kFileChunkFrames);
        if (got < 0)
            return -1;
        if (got == 0) {
            // Set before the silence goes in, so the sink knows the file's length before it is
            // given a frame made from padding. The silence is counted neither in framesRead nor in
            // the levels.
            ended = true;
            std::vector<float> silence(static_cast<size_t>(kEndPadFrames) * channelCount, 0.0f);
            resampler->process(silence.data(), static_cast<size_t>(kEndPadFrames), pending);
            resampler->flush(pending);
            flushed = true;
            break;
        }
        framesRead += got;
        fileLevels.add(chunk.data(), static_cast<int>(got * channelCount));
        resampler->process(chunk.data(), static_cast<size_t>(got), pending);
    }
    // Short only after the flush; later reads then return 0, which is how the end is told.
    size_t given = std::min(wanted, pending.size() - pendingStart);
    std::memcpy(interleaved, pending.data() + pendingStart, given * sizeof(float));
    pendingStart += given;
    return static_cast<long long>(given / channelCount);
}

// ---------------------------------------------------------------- the high-rate sink

std::unique_ptr<DownsamplingSink> DownsamplingSink::create(FrameSink& file, int channels, double rate, int factor,
                                                           std::string& error)
{
    std::unique_ptr<DownsamplingSink> sink(new DownsamplingSink(file, channels));
    sink->resampler = Resampler::create(channels, rate * factor, rate, error);
    if (!sink->resampler)
        return nullptr;
    return sink;
}

bool DownsamplingSink::pass()
{
    long long frames = static_cast<long long>(ready.size()) / channelCount;
    long long length = lengthFrom != nullptr ? lengthFrom->fileFrames() : -1;
    // With a length of 1000 and 900 frames written, 300 ready frames are cut to 100, and later
    // calls write none. Until the source has met the file's end the length is -1 and nothing is
    // cut.
    if (length >= 0)
        frames = std::min(frames, std::max(0LL, length - written));
    bool passed = frames == 0 || file.write(ready.data(), frames);
    fileLevels.add(ready.data(), static_cast<int>(frames * channelCount));
    written += frames;
    ready.clear();
    return passed;
}

bool DownsamplingSink::write(const float* interleaved, long long frames)
{
    resampler->process(interleaved, static_cast<size_t>(frames), ready);
    return pass();
}

bool DownsamplingSink::finish()
{
    // The flushed tail goes through pass() as well, so the same cut at the file's length applies
    // to it.
    resampler->flush(ready);
    return pass();
}

// ---------------------------------------------------------------- both, for the render loop

bool RenderStages::open(FrameSource& file, FrameSink& out, int channels, double rate, int multiple, std::string& error)
{
    // Borrowed, not owned: both must outlive the stages. At factor 1 source() and sink() hand
    // these straight back.
    fileSource = &file;
    fileSink = &out;
    factor = multiple;
    if (factor == 1)
        return true;
    up = UpsamplingSource::create(file, channels, rate, factor, error);
    down = DownsamplingSink::create(out, channels, rate, factor, error);
    if (!up || !down)
        return false;
    down->endWith(*up);
    return true;
}

bool RenderStages::finish(RenderResult& result, std::string& error)
{
    if (!down)
        return true;
    if (!down->finish()) {
        error = "writing the output failed";
        return false;
    }
    // Read only after the sink's finish, so that the output levels take in the flushed tail.
    result.frames = up->fileFrames();
    result.in = up->levels();
    result.out = down->levels();
    return true;
}
