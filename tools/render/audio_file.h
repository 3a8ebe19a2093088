// Sound files through libsndfile: a reader that checks what it is given
// (WAV, AIFF or FLAC, mono or stereo), and a writer that never leaves a partial
// or overwritten file behind: it writes a temporary file beside the target and
// renames it over the target only when every frame is written and closed.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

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
    // Interleaved frames; answers how many were read (0 at the end).
    long long read(float* interleaved, long long frames);

private:
    AudioFileReader() = default;
    SNDFILE* file = nullptr;
    AudioFormat fileFormat;
    long long frameCount = 0;
};

class AudioFileWriter {
public:
    // Makes the temporary file beside `path`. Null, with a reason, on failure.
    static std::unique_ptr<AudioFileWriter> create(const std::string& path, const AudioFormat& format,
                                                   std::string& error);
    // Removes the temporary file unless commit() succeeded.
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool write(const float* interleaved, long long frames);
    // Closes the file and renames it into place.
    bool commit(std::string& error);

private:
    AudioFileWriter() = default;
    SNDFILE* file = nullptr;
    std::string target;
    std::string temporary;
    bool failed = false;
    bool committed = false;
};

// The format of an input file as written back: the same, or float WAV.
AudioFormat outputFormat(const AudioFormat& input, bool asFloat);
// A WAV file of 24-bit PCM, or of floats.
AudioFormat wavFormat(int channels, int sampleRate, bool asFloat);
// True when both names lead to the same file (links and relative names included).
bool sameFile(const std::string& a, const std::string& b);
bool isDirectory(const std::string& path);
// The name of a temporary output still open, for the interrupt handler to remove.
const char* pendingTemporaryFile();
