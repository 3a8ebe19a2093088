#include "audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One pending temporary file at a time is all the tool ever has.
char gPendingTemporary[PATH_MAX + 32] = {};

struct MajorFormat {
    int type;
    const char* name;
};
constexpr MajorFormat kReadable[] = {
    {SF_FORMAT_WAV, "WAV"},   {SF_FORMAT_WAVEX, "WAV"}, {SF_FORMAT_RF64, "WAV"},
    {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_FLAC, "FLAC"},
};

bool isReadableFormat(int format)
{
    for (const MajorFormat& major : kReadable)
        if ((format & SF_FORMAT_TYPEMASK) == major.type)
            return true;
    return false;
}

std::string formatName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 && info.name != nullptr)
        return info.name;
    return "an unknown format";
}

std::string directoryOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t currentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

// ---------------------------------------------------------------- reading

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::string& path, std::string& error)
{
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot read " + path + ": " + strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        error = "cannot read " + path + ": it is a directory";
        return nullptr;
    }
    std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
    SF_INFO info{};
    reader->file = sf_open(path.c_str(), SFM_READ, &info);
    if (reader->file == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    if (!isReadableFormat(info.format)) {
        error = path + " is " + formatName(info.format) + "; tressmor-render reads WAV, AIFF or FLAC";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = path + " has " + std::to_string(info.channels) + " channels; tressmor-render takes mono or stereo";
        return nullptr;
    }
    if (info.samplerate <= 0) {
        error = path + " has no sample rate";
        return nullptr;
    }
    reader->fileFormat = {info.format, info.channels, info.samplerate};
    reader->frameCount = info.frames;
    return reader;
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close(file);
}

long long AudioFileReader::read(float* interleaved, long long frames)
{
    return sf_readf_float(file, interleaved, frames);
}

// ---------------------------------------------------------------- writing

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::string& path, const AudioFormat& format,
                                                         std::string& error)
{
    std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter());
    writer->target = path;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = format.sndfileFormat;
    if (!sf_format_check(&info)) {
        error = "cannot write " + path + " in the input's format";
        return nullptr;
    }
    std::string name = directoryOf(path) + "/.tressmor-render-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot write beside " + path + ": " + strerror(errno);
        return nullptr;
    }
    writer->temporary = pattern.data();
    snprintf(gPendingTemporary, sizeof(gPendingTemporary), "%s", writer->temporary.c_str());
    // mkstemp keeps the file private; the result should look like any new file.
    fchmod(descriptor, 0666 & ~currentUmask());
    writer->file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (writer->file == nullptr) {
        close(descriptor);
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    // Integer formats clip, rather than wrap, what a plug-in puts out beyond full scale.
    sf_command(writer->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return writer;
}

AudioFileWriter::~AudioFileWriter()
{
    if (file != nullptr)
        sf_close(file);
    if (!committed && !temporary.empty())
        unlink(temporary.c_str());
    gPendingTemporary[0] = '\0';
}

bool AudioFileWriter::write(const float* interleaved, long long frames)
{
    if (failed)
        return false;
    failed = sf_writef_float(file, interleaved, frames) != frames;
    return !failed;
}

bool AudioFileWriter::commit(std::string& error)
{
    int closed = sf_close(file);
    file = nullptr;
    if (failed || closed != 0) {
        error = "cannot write " + target + ": " + (failed ? "the disk refused the samples" : sf_error_number(closed));
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write " + target + ": " + strerror(errno);
        return false;
    }
    committed = true;
    return true;
}

// ---------------------------------------------------------------- helpers

AudioFormat outputFormat(const AudioFormat& input, bool asFloat)
{
    if (!asFloat)
        return input;
    return wavFormat(input.channels, input.sampleRate, true);
}

AudioFormat wavFormat(int channels, int sampleRate, bool asFloat)
{
    return {SF_FORMAT_WAV | (asFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24), channels, sampleRate};
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first{}, second{};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isDirectory(const std::string& path)
{
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const char* pendingTemporaryFile() { return gPendingTemporary; }
