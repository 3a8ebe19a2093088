/*
 * Reads and writes sound files through libsndfile, turning what goes wrong into one-line reasons.
 * The reader refuses unsupported input when opening; a header that promises too much is remembered
 * there and reported by read() only once the samples run out, so the audio that exists still
 * reaches the caller. The writer sends samples to the descriptor of an OutputTarget, and commit()
 * closes the sound file before it commits that target. Failures stick: after one refused write,
 * later writes and the commit fail too. The helpers choose output formats and compare paths.
 */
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

struct MajorFormat {
    int type;
    const char* name;
};
constexpr MajorFormat kReadable[] = {
    {SF_FORMAT_WAV, "WAV"},   {SF_FORMAT_WAVEX, "WAV"}, {SF_FORMAT_RF64, "WAV"},
    {SF_FORMAT_AIFF, "AIFF"}, {SF_FORMAT_FLAC, "FLAC"}, {SF_FORMAT_OGG, "Ogg"},
};

bool isReadableFormat(int format)
{
    // The mask drops subtype and endianness, so WAV of 16 bits and WAV of floats both match the
    // one WAV entry.
    for (const MajorFormat& major : kReadable)
        if ((format & SF_FORMAT_TYPEMASK) == major.type)
            return true;
    return false;
}

// libsndfile's name of a major format; its table is looked up by position.
std::string formatName(int format)
{
    // info.format goes in as a position and comes back as a major type, which is why it is set
    // afresh on each turn and compared only after the call.
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info)) == 0 &&
            info.format == (format & SF_FORMAT_TYPEMASK) && info.name != nullptr)
            return info.name;
    }
    return "an unknown format";
}

bool isFloatFormat(int format)
{
    // Only the two float subtypes count. Compressed ones such as Vorbis answer false, so the
    // writer counts samples beyond full scale for them as well.
    int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

// libsndfile reads a file cut short as a shorter file; its log keeps what the
// header promised ("data : 40000 (should be 20002)"), which tells the two apart.
std::string promisedMore(SNDFILE* file)
{
    // The log gets one byte less than the buffer holds, so the last zero stays and the text always
    // ends.
    std::vector<char> log(16384, 0);
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()) - 1);
    std::string text(log.data());
    // The leading line break ties the match to the start of a log line; "data" is the sample chunk
    // of WAV, "SSND" that of AIFF.
    for (const char* chunk : {"\ndata : ", "\nSSND : "}) {
        size_t at = text.find(chunk);
        if (at == std::string::npos)
            continue;
        long long promised = 0, holds = 0;
        // Both numbers must be there: a log line without "(should be ...)" yields one and is
        // passed over. With "40000 (should be 20002)" promised is 40000 and holds is 20002, so the
        // file counts as cut short.
        if (sscanf(text.c_str() + at + strlen(chunk), "%lld (should be %lld)", &promised, &holds) != 2)
            continue;
        // Writers to pipes leave 0 or all ones for "unknown"; that is not a promise.
        bool unknown = promised == 0 || promised == 0xFFFFFFFFLL || promised == 0x7FFFFFFFLL ||
                       promised == 0xFFFFFFFFLL - 8;
        if (!unknown && promised > holds)
            return "its header promises " + std::to_string(promised) + " bytes of audio, the file holds " +
                   std::to_string(holds);
    }
    return std::string();
}

// libsndfile seeks in most formats (FLAC and Ogg to find their ends, WAV and
// AIFF past chunks it skips), which a pipe cannot do: standard input that is
// not a seekable file is copied to a temporary without a name first. Answers
// a descriptor to read from, or -1 with the reason.
int seekableStandardInput(std::string& error)
{
    // Moving by nothing fails on a pipe and succeeds on a file. The duplicate gives libsndfile a
    // descriptor it can close while standard input itself stays open.
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0)
        return dup(STDIN_FILENO);
    const char* folder = getenv("TMPDIR") != nullptr && getenv("TMPDIR")[0] != '\0' ? getenv("TMPDIR") : "/tmp";
    // O_TMPFILE makes a file that never has a name, but not every filesystem supports it. The
    // fallback makes a named file and unlinks it at once; the data then lives until the descriptor
    // is closed.
    int spool = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (spool < 0) {
        std::string pattern = std::string(folder) + "/.tressmor-render-input.XXXXXX";
        spool = mkostemp(pattern.data(), O_CLOEXEC);
        if (spool >= 0)
            unlink(pattern.c_str());
    }
    if (spool < 0) {
        error = std::string("cannot read standard input: no room for a temporary copy in ") + folder + ": " +
                strerror(errno);
        return -1;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        // A read error skips the write and leaves put at -1, so one test below catches failed
        // reads, failed writes and short writes, where the copy would lack samples.
        ssize_t put = got > 0 ? ::write(spool, buffer.data(), static_cast<size_t>(got)) : -1;
        if (got < 0 || put != got) {
            error = std::string("cannot read standard input: ") + strerror(errno);
            close(spool);
            return -1;
        }
    }
    // Copying left the offset at the end; reading has to start at the first byte.
    lseek(spool, 0, SEEK_SET);
    return spool;
}

// The rate must not be zero, which open() makes sure of for readers. 22050 frames at 44100 give
// "0.50 s".
std::string secondsText(long long frames, int rate)
{
    char text[32];
    snprintf(text, sizeof(text), "%.2f s", static_cast<double>(frames) / rate);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- reading

std::unique_ptr<AudioFileReader> AudioFileReader::open(const std::string& path, std::string& error)
{
    bool standardInput = path == "-";
    struct stat status {};
    if (!standardInput && stat(path.c_str(), &status) != 0) {
        error = "cannot read " + path + ": " + strerror(errno);
        return nullptr;
    }
    if (!standardInput && S_ISDIR(status.st_mode)) {
        error = "cannot read " + path + ": it is a directory";
        return nullptr;
    }
    // From here each early return destroys the reader, whose destructor closes the file if it was
    // opened.
    std::unique_ptr<AudioFileReader> reader(new AudioFileReader());
    reader->name = standardInput ? "standard input" : path;
    SF_INFO info{};
    int input = standardInput ? seekableStandardInput(error) : -1;
    if (standardInput && input < 0)
        return nullptr;
    // SF_TRUE hands the descriptor to libsndfile, so sf_close in the destructor closes it too.
    reader->file = standardInput ? sf_open_fd(input, SFM_READ, &info, SF_TRUE) : sf_open(path.c_str(), SFM_READ, &info);
    if (reader->file == nullptr) {
        error = "cannot read " + reader->name + ": " + sf_strerror(nullptr);  // sf_open_fd has closed `input`
        return nullptr;
    }
    if (!isReadableFormat(info.format)) {
        error = reader->name + " is " + formatName(info.format) +
                "; tressmor-render reads WAV, AIFF, FLAC and Ogg (Vorbis, Opus)";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = reader->name + " has " + std::to_string(info.channels) +
                " channels; tressmor-render takes mono or stereo";
        return nullptr;
    }
    if (info.samplerate <= 0) {
        error = reader->name + " has no sample rate";
        return nullptr;
    }
    // Asked before the test for zero frames, so that a file cut off before its first sample is
    // called cut short rather than empty. Otherwise a shortfall does not stop the opening.
    reader->cutShort = promisedMore(reader->file);
    if (info.frames == 0) {
        error = reader->name + (reader->cutShort.empty() ? " has no audio" : " is cut short: " + reader->cutShort);
        return nullptr;
    }
    reader->fileFormat = {info.format, info.channels, info.samplerate};
    reader->frameCount = info.frames;
    return reader;
}

long long AudioFileReader::fail(const std::string& why)
{
    problem = name + " is cut short: " + why + "; it ended after " + secondsText(position, fileFormat.sampleRate) +
              " (" + std::to_string(position) + " frames)";
    return -1;
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close(file);
}

// The buffer must hold frames times channels floats, and frames must be above zero, since a read
// of nothing is taken for the end. A short read is returned as it is; the cause is looked for on
// the call that gets no frames.
long long AudioFileReader::read(float* interleaved, long long frames)
{
    long long got = sf_readf_float(file, interleaved, frames);
    position += got > 0 ? got : 0;
    if (got > 0)
        return got;
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return fail(std::string("reading failed (") + sf_strerror(file) + ")");
    // Comes before the count of frames because libsndfile may already have lowered that count to
    // what the file holds, and position would then match it.
    if (!cutShort.empty())
        return fail(cutShort);
    if (position < frameCount)
        return fail("its header promises " + std::to_string(frameCount) + " frames");
    if (position == 0) {
        problem = name + " has no audio";
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- writing

std::unique_ptr<AudioFileWriter> AudioFileWriter::create(const std::string& path, const AudioFormat& format,
                                                         std::string& error)
{
    std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter());
    writer->name = path == "-" ? "standard output" : path;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = format.sndfileFormat;
    // Checked before the target is opened, so a format libsndfile cannot write leaves the output
    // path untouched.
    if (!sf_format_check(&info)) {
        error = "cannot write " + writer->name + " in the input's format";
        return nullptr;
    }
    if (!writer->target.open(path, error))
        return nullptr;
    // SF_FALSE leaves the descriptor open after sf_close: it belongs to target, which still has to
    // be committed.
    writer->file = sf_open_fd(writer->target.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (writer->file == nullptr) {
        error = "cannot write " + writer->name + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    writer->channels = format.channels;
    writer->integerFormat = !isFloatFormat(format.sndfileFormat);
    // Integer formats clip, rather than wrap, what a plug-in puts out beyond full scale.
    sf_command(writer->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // A float WAV's PEAK chunk records the time of writing, so two renders of
    // the same input would differ; outputs carry nothing but the audio.
    sf_command(writer->file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return writer;
}

// Runs before the members are destroyed, so libsndfile finishes while target still exists. After
// commit() file is null and is not closed again.
AudioFileWriter::~AudioFileWriter()
{
    if (file != nullptr)
        sf_close(file);
}

bool AudioFileWriter::write(const float* interleaved, long long frames)
{
    if (failed)
        return false;
    // Counts samples, not frames, and exactly 1.0 or -1.0 is within range: a stereo frame of 1.2
    // and -1.3 adds 2, one of 1.0 and 0.5 adds none.
    if (integerFormat)
        for (long long i = 0; i < frames * channels; ++i)
            clipped += interleaved[i] > 1.0f || interleaved[i] < -1.0f ? 1 : 0;
    failed = sf_writef_float(file, interleaved, frames) != frames;
    return !failed;
}

// The last call on a writer, as it gives up the file. sf_close comes first because it can still
// write, such as the header's final sizes, and its failure must keep the target from being
// committed.
bool AudioFileWriter::commit(std::string& error)
{
    int closed = sf_close(file);
    file = nullptr;
    if (failed || closed != 0) {
        error = "cannot write " + name + ": " + (failed ? "the disk refused the samples" : sf_error_number(closed));
        return false;
    }
    return target.commit(error);
}

// ---------------------------------------------------------------- helpers

AudioFormat outputFormat(const AudioFormat& input, bool asFloat)
{
    // Floats always mean WAV, whatever the input was: a stereo FLAC at 48000 becomes a stereo
    // float WAV at 48000.
    if (!asFloat)
        return input;
    return wavFormat(input.channels, input.sampleRate, true);
}

AudioFormat wavFormat(int channels, int sampleRate, bool asFloat)
{
    // No endianness is set, which libsndfile takes as the file type's own default.
    return {SF_FORMAT_WAV | (asFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24), channels, sampleRate};
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {
    }, second{};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
        return false;
    // An inode number is unique only within its device, so both must agree. A path that does not
    // exist yet equals nothing, not even itself.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isDirectory(const std::string& path)
{
    struct stat status {};
    // stat follows links, so a link to a directory counts as one; a missing path answers false.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
