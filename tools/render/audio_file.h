// Sound files through libsndfile: a reader that checks what it is given
// (WAV, AIFF, FLAC or Ogg, mono or stereo; "-" for standard input) and notices a
// file cut short, and a writer that never leaves a partial or damaged file
// behind: it writes a temporary file and puts it in place (OutputTarget) only
// when every frame is written and closed.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "output_target.h"

struct AudioFormat {
    int sndfileFormat = 0;  // libsndfile's major type, subtype and endianness
    int channels = 0;
    int sampleRate = 0;
};

class AudioFileReader {
public:
    // Null, with a one-line reason, when the file is missing, unreadable or unsupported.
    static std::unique_ptr<AudioFileReader> open(const std::string& path, std::string& error);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    const AudioFormat& format() const { return fileFormat; }
    long long frames() const { return frameCount; }
    // Interleaved frames; answers how many were read, 0 at the end, -1 when the
    // file ends before the frames its header promises or cannot be read on.
    long long read(float* interleaved, long long frames);
    // Why read() answered -1: how far the file got.
    const std::string& failure() const { return problem; }

private:
    AudioFileReader() = default;
    long long fail(const std::string& why);
    SNDFILE* file = nullptr;
    std::string name;
    AudioFormat fileFormat;
    long long frameCount = 0;
    long long position = 0;
    std::string cutShort;  // set at opening when the header promises more than the file holds
    std::string problem;
};

class AudioFileWriter {
public:
    // Checks that `path` may be written and makes the temporary. Null, with a reason, on failure.
    static std::unique_ptr<AudioFileWriter> create(const std::string& path, const AudioFormat& format,
                                                   std::string& error);
    // Removes the temporary file unless commit() succeeded.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool write(const float* interleaved, long long frames);
    // Closes the file and puts it in place.
    bool commit(std::string& error);
    // Samples beyond full scale that an integer format clipped.
    long long clippedSamples() const { return clipped; }
    bool clips() const { return integerFormat; }
    bool toStandardOutput() const { return target.toStandardOutput(); }

private:
    AudioFileWriter() = default;
    SNDFILE* file = nullptr;
    std::string name;
    OutputTarget target;
    int channels = 0;
    bool integerFormat = false;
    long long clipped = 0;
    bool failed = false;
};

// The format of an input file as written back: the same, or float WAV.
AudioFormat outputFormat(const AudioFormat& input, bool asFloat);
// A WAV file of 24-bit PCM, or of floats.
AudioFormat wavFormat(int channels, int sampleRate, bool asFloat);
// True when both names lead to the same file (links and relative names included).
bool sameFile(const std::string& a, const std::string& b);
bool isDirectory(const std::string& path);
