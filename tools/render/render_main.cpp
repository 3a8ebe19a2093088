// tressmor-render: audio files through the Tressmor plug-in (or any VST 2.4
// effect) from the command line, the way a host drives it.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio_file.h"
#include "batch_runner.h"
#include "bench_run.h"
#include "demo_loop.h"
#include "midi_map.h"
#include "name_match.h"
#include "output_target.h"
#include "oversampler.h"
#include "plugin_rack.h"
#include "preset_state.h"
#include "render_options.h"
#include "renderer.h"
#include "render_state_file.h"
#include "typed_value.h"

namespace {

// Used inside the signal handler, so it keeps to strlen and write rather than stdio, whose locks
// and buffers may be in use when the signal arrives. Partial writes are continued; on an error it
// gives up, since there is nowhere left to report it.
void writeText(int fd, const char* text)
{
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The rate for racks that are opened for their state or their names, with no audio file to take
// one from.
constexpr float kListingRate = 44100.0f;

// Hands the code back so that a caller can report and leave in one statement, return fail(error).
int fail(const std::string& message, int code = kExitFailed)
{
    fprintf(stderr, "tressmor-render: %s\n", message.c_str());
    return code;
}

void warn(const std::string& message)
{
    fprintf(stderr, "tressmor-render: warning: %s\n", message.c_str());
}

// Set in a batch's jobs, whose parent reports the stop once for all of them.
volatile sig_atomic_t quietOnStop = 0;

// Only async-signal-safe calls: the line the terminal echoed "^C" onto is
// cleared and the stop said, then the process ends by the signal itself.
void sayStopped(int signalNumber)
{
    if (quietOnStop != 0)
        return;
    // tcgetattr serves as the terminal test here: it succeeds only on one, so the clearing
    // sequence does not end up in a log file.
    termios terminal{};
    if (tcgetattr(STDERR_FILENO, &terminal) == 0)
        writeText(STDERR_FILENO, "\r\033[K");
    const char* name = signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP";
    writeText(STDERR_FILENO, "tressmor-render: stopped by ");
    writeText(STDERR_FILENO, name);
    writeText(STDERR_FILENO, "; nothing written\n");
}

// The order matters: the files go first, while the process is still sure to run, then the message,
// and last the default action is restored and the signal raised again. The parent then sees a
// death by that signal rather than an ordinary exit code.
void removePendingOutput(int signalNumber)
{
    const char* pending = pendingTemporaryFile();
    if (pending[0] != '\0')
        unlink(pending);
    removePrivateMidiMapNow();
    sayStopped(signalNumber);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

bool fileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Where hosts find plug-ins, then the copy this build made.
std::vector<std::string> pluginCandidates()
{
    std::vector<std::string> folders;
    if (const char* vstPath = getenv("VST_PATH")) {
        std::string list = vstPath;
        size_t start = 0;
        // Splits at colons and drops empty entries: "/a::/b" gives /a and /b. The test is <= so
        // that a trailing colon leads to one more round, which finds an empty entry and ends.
        while (start <= list.size()) {
            size_t colon = list.find(':', start);
            std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty())
                folders.push_back(folder);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    if (const char* home = getenv("HOME"))
        folders.push_back(std::string(home) + "/.vst");
    folders.push_back("/usr/local/lib/vst");
    folders.push_back("/usr/lib/vst");
    std::vector<std::string> candidates;
    for (const std::string& folder : folders)
        candidates.push_back(folder + "/Tressmor.so");
    candidates.push_back(TRESSMOR_BUILT_PLUGIN);
    return candidates;
}

// A path given by the user is taken as it is, and PluginRack::open reports it if it does not load.
// Otherwise the first candidate that exists wins and is stored in the options, where the later
// steps read it.
bool resolvePlugin(RenderOptions& options, std::string& error)
{
    if (!options.pluginPath.empty())
        return true;
    for (const std::string& candidate : pluginCandidates())
        if (fileExists(candidate)) {
            options.pluginPath = candidate;
            return true;
        }
    error = "no Tressmor.so in $VST_PATH, ~/.vst, /usr/local/lib/vst or /usr/lib/vst; install it or give --plugin PATH";
    return false;
}

enum class Mode { kRender, kDemo, kList, kBench, kBatch, kSaveOnly };

bool savesState(const RenderOptions& o)
{
    return !o.savePreset.empty() || !o.saveBank.empty();
}

// The options of many files and of saving, beside the others.
bool checkBatchAndSaving(const RenderOptions& o, bool listing, bool demo, int files, std::string& error)
{
    bool batch = !o.outDir.empty();
    if (batch && (listing || demo || o.bench))
        error = "--out-dir renders files; it does not go with --demo, --bench or the --list options";
    else if (batch && o.inputs.empty())
        error = "--out-dir DIR needs at least one IN";
    else if (batch && (o.demoRateGiven || !o.against.empty()))
        error = "--rate and --against do not go with --out-dir";
    else if (!batch && (o.recursive || o.overwrite || o.jobs > 0 || !o.shard.empty()))
        error = "--recursive, --overwrite, --jobs and --shard work with --out-dir DIR";
    else if (int k = 0, n = 0; !o.shard.empty() && !parseShard(o.shard, k, n))
        error = "--shard \"" + o.shard + "\": expected K/N with 1 <= K <= N, e.g. --shard 2/8";
    else if (o.asSettings && !o.listParams)
        error = "--as-settings works with --list-params";
    else if (o.oversample > 1 && (listing || o.bench))
        error = "--oversample works with renders only";
    else if (files == 1 && !batch && !listing && !o.bench && savesState(o))
        error = "expected IN OUT, or no file at all to only save the state";
    return error.empty();
}

// Settles the one thing this run does, or refuses the combination. Batch and save-only are decided
// first because the file counts demanded further down do not hold for them: a batch has its files
// in inputs, and save-only has none.
bool chooseMode(const RenderOptions& o, Mode& mode, std::string& error)
{
    int files = (o.input.empty() ? 0 : 1) + (o.output.empty() ? 0 : 1);
    bool listing = o.listPrograms || o.listParams;
    bool demo = !o.demoOutput.empty();
    if (!checkBatchAndSaving(o, listing, demo, files, error))
        return false;
    if (!o.outDir.empty()) {
        mode = Mode::kBatch;
        return true;
    }
    if (files == 0 && !listing && !demo && !o.bench && savesState(o)) {
        mode = Mode::kSaveOnly;
        return true;
    }
    // Both list options together count as one mode, so they may be combined, while --demo with
    // --bench adds up to 2 and is refused.
    if (static_cast<int>(listing) + static_cast<int>(demo) + static_cast<int>(o.bench) > 1)
        error = "--demo, --bench and the --list options each work alone";
    else if (listing && files > 0)
        error = "--list-programs and --list-params take no files";
    else if (demo && files > 0)
        error = "--demo OUT takes no other files";
    else if (o.bench && files > 1)
        error = "--bench writes no file; give it IN alone (or nothing, for the demo loop)";
    else if (!listing && !demo && !o.bench && files < 2)
        error =
            "expected IN OUT (or IN... --out-dir DIR, --demo OUT, --bench, --list-programs, --list-params; see --help)";
    else if (!o.against.empty() && !o.bench)
        error = "--against works with --bench only";
    else if (o.dry && !demo)
        error = "--dry goes with --demo OUT";
    else if (o.demoRateGiven && !(demo || (o.bench && files == 0)))
        error = "--rate sets the rate of the demo loop, which this command does not use";
    else if (!o.midiCues.empty() && (listing || o.bench))
        error = "--midi-cc works with renders only";
    else if (o.tailSeconds > 0.0 && (listing || o.bench))
        error = "--tail works with renders only";
    if (!error.empty())
        return false;
    // At most one of the three flags is set by now, so the order of these tests does not matter;
    // with none set it is a plain render of IN to OUT.
    mode = listing ? Mode::kList : demo ? Mode::kDemo : o.bench ? Mode::kBench : Mode::kRender;
    return true;
}

// CTRL=VALUE@SECONDS, placed on a sample of the render.
bool parseCues(const std::vector<std::string>& texts, float sampleRate, std::vector<MidiCue>& cues, std::string& error)
{
    for (const std::string& text : texts) {
        size_t equals = text.find('=');
        // The search for @ starts at the equals sign, so an earlier @ is not mistaken for the
        // separator.
        size_t at = text.find('@', equals == std::string::npos ? 0 : equals);
        long controller = -1, value = -1;
        double seconds = -1.0;
        // The short circuit matters: the substr calls below are reached only when both separators
        // were found.
        bool read = equals != std::string::npos && at != std::string::npos &&
                    parseInteger(text.substr(0, equals), controller) &&
                    parseInteger(text.substr(equals + 1, at - equals - 1), value) &&
                    parseNumber(text.substr(at + 1), seconds);
        if (!read || controller < 0 || controller > 127 || value < 0 || value > 127 || seconds < 0.0) {
            error = "--midi-cc \"" + text + "\": expected CTRL=VALUE@SECONDS, CTRL and VALUE 0..127, SECONDS >= 0";
            return false;
        }
        cues.push_back({std::llround(seconds * sampleRate), static_cast<int>(controller), static_cast<int>(value)});
    }
    // Stable, so that two changes on the same frame are kept in the order they were given and the
    // later one has the last word.
    std::stable_sort(cues.begin(), cues.end(), [](const MidiCue& a, const MidiCue& b) { return a.frame < b.frame; });
    return true;
}

// The state in a fixed order: a bank, the program within it, a program file
// into that program, a render state file, then each --set.
std::unique_ptr<PluginRack> prepareRack(const RenderOptions& options, int channels, float rate, int block,
                                        std::string& error)
{
    auto rack = PluginRack::open(options.pluginPath, channels, rate, block, error);
    if (!rack)
        return nullptr;
    if (!options.bankFile.empty() && !loadBankFile(*rack, options.bankFile, error))
        return nullptr;
    if (!options.program.empty() && !rack->selectProgram(options.program, error))
        return nullptr;
    if (!options.presetFile.empty() && !loadProgramFile(*rack, options.presetFile, error))
        return nullptr;
    if (!options.stateFile.empty() && !applyRenderStateFile(*rack, options.stateFile, error))
        return nullptr;
    for (const std::string& setting : options.settings)
        if (!rack->applySetting(setting, error))
            return nullptr;
    return rack;
}

std::unique_ptr<PluginRack> prepareRack(const RenderOptions& options, int channels, float rate, std::string& error)
{
    return prepareRack(options, channels, rate, options.blockSize, error);
}

bool saveState(PluginRack& rack, const RenderOptions& options, std::string& error)
{
    PresetIdentity identity = presetIdentity(rack);
    // Asked before anything is written. The option named in the message is --save-preset when that
    // was given, otherwise --save-bank.
    if (!takesParameterPresets(rack, options.savePreset.empty() ? "--save-bank" : "--save-preset", error))
        return false;
    if (!options.savePreset.empty() &&
        !writePresetBytes(options.savePreset, encodeProgramFile(identity, currentProgramState(rack)), error))
        return false;
    if (!options.saveBank.empty() &&
        !writePresetBytes(options.saveBank, encodeBankFile(identity, bankState(rack)), error))
        return false;
    return true;
}

// A level that is not finite, as the logarithm of silence would be, prints as "-inf" whatever the
// C library would write for it.
std::string levelText(double db)
{
    if (!std::isfinite(db))
        return "-inf";
    char text[32];
    snprintf(text, sizeof(text), "%.1f", db);
    return text;
}

std::string summaryText(const std::string& out, PluginRack& rack, const RenderResult& result,
                        const AudioFileWriter& writer, int channels, float rate, int oversample)
{
    // The rate here is the file's, not the multiplied one of an oversampled plug-in, so
    // result.frames has to be counted at the file's rate too. 441000 frames at 44100 Hz are 10.00
    // s, and with 0.5 s on the clock the line ends in "20.0x real time".
    double seconds = static_cast<double>(result.frames) / rate;
    std::string program = rack.programName();
    std::string through = rack.pluginName() + (program.empty() ? "" : " \"" + program + "\"");
    if (oversample > 1)
        through += " oversampled " + std::to_string(oversample) + "x";
    char text[1024];
    snprintf(text, sizeof(text),
             "%s: %.2f s of %s at %s Hz through %s; in peak %s dBFS, RMS %s dBFS; out peak %s dBFS, RMS %s dBFS; ",
             out == "-" ? "standard output" : out.c_str(), seconds, channels == 1 ? "mono" : "stereo",
             humanNumber(rate).c_str(), through.c_str(), levelText(result.in.peakDb()).c_str(),
             levelText(result.in.rmsDb()).c_str(), levelText(result.out.peakDb()).c_str(),
             levelText(result.out.rmsDb()).c_str());
    std::string summary = text;
    // Guards the division below when no time was measured.
    if (result.wallSeconds > 0.0) {
        snprintf(text, sizeof(text), "%.1fx real time", seconds / result.wallSeconds);
        summary += text;
    } else {
        summary += "no time measured";
    }
    if (writer.clippedSamples() > 0)
        summary += "; " + std::to_string(writer.clippedSamples()) +
                   (writer.clippedSamples() == 1 ? " sample" : " samples") +
                   " clipped at full scale (--float keeps them)";
    return summary;
}

// Controllers of --midi-cc that no parameter answers to: said, and sent all the same.
void warnUnboundControllers(PluginRack& rack, const std::vector<MidiCue>& cues, const RenderOptions& options)
{
    // Each controller is asked about once however many cues use it, since every question creates a
    // fresh instance of the module.
    std::vector<int> asked;
    for (const MidiCue& cue : cues) {
        if (std::find(asked.begin(), asked.end(), cue.controller) != asked.end())
            continue;
        asked.push_back(cue.controller);
        if (rack.controllerMovesParameters(cue.controller))
            continue;
        std::string map = options.midiMap.empty() ? perUserMidiMapPath() : options.midiMap;
        bool tressmor = rack.pluginName() == "Tressmor";  // only its map file is known here
        warn("controller " + std::to_string(cue.controller) + " is bound to no parameter of " + rack.pluginName() +
             (tressmor ? " (MIDI map " + map + ")" : "") + "; its messages change nothing");
    }
}

// Controller changes timed at or after the end of the render cannot be sent;
// one line says which. Empty when every one falls inside.
std::string lateCuesText(const std::vector<MidiCue>& cues, long long frames, double rate)
{
    std::string late;
    size_t count = 0;
    for (const MidiCue& cue : cues) {
        if (cue.frame < frames)
            continue;
        char text[64];
        snprintf(text, sizeof(text), "%d=%d@%g", cue.controller, cue.value, static_cast<double>(cue.frame) / rate);
        late += (count++ == 0 ? "" : ", ") + std::string(text);
    }
    if (count == 0)
        return late;
    char length[32];
    snprintf(length, sizeof(length), "%.2f s", static_cast<double>(frames) / rate);
    return "--midi-cc " + late + (count == 1 ? " comes" : " come") + " after the end of the render (" + length +
           "); not sent";
}

// Lets the render stages write to a file without knowing its type. It holds a reference, so the
// writer must outlive it, and committing stays with renderStream.
class WriterSink : public FrameSink {
public:
    explicit WriterSink(AudioFileWriter& writer) : file(writer) {}
    bool write(const float* interleaved, long long frames) override { return file.write(interleaved, frames); }

private:
    AudioFileWriter& file;
};

// The reading counterpart, which also passes on the file's length and its failure text. The reader
// must outlive it.
class ReaderSource : public FrameSource {
public:
    explicit ReaderSource(AudioFileReader& reader) : file(reader) {}
    long long read(float* interleaved, long long frames) override { return file.read(interleaved, frames); }
    long long totalFrames() const override { return file.frames(); }
    std::string failure() const override { return file.failure(); }

private:
    AudioFileReader& file;
};

// Everything that can be wrong is checked before the temporary output exists.
// Oversampled, the plug-in runs at the multiple rate between an upsampling
// source and a downsampling sink, and the render loop sees only those.
// `alone`: the one render of this run, which draws its progress and warns;
// in a batch the batch does both.
bool renderStream(const RenderOptions& options, FrameSource& file, const AudioFormat& format, const std::string& out,
                  bool alone, std::string& summary, std::string& error)
{
    if (isDirectory(out)) {
        error = out + " is a directory";
        return false;
    }
    const int factor = options.oversample;
    const float rate = static_cast<float>(format.sampleRate);
    std::vector<MidiCue> cues;
    if (!parseCues(options.midiCues, rate * static_cast<float>(factor), cues, error))
        return false;
    // Rate and block grow by the same factor so that a block covers the same stretch of time:
    // 48000 Hz and 512 frames become 192000 Hz and 2048 frames at four times. The channel count
    // stays that of the file.
    auto rack = prepareRack(options, format.channels, rate * static_cast<float>(factor), options.blockSize * factor,
                            error);
    if (!rack)
        return false;
    if (alone)
        warnUnboundControllers(*rack, cues, options);
    auto writer = AudioFileWriter::create(out, format, error);
    if (!writer)
        return false;
    // The tail is counted at the file's rate, because it is added before the upsampling: 1.5 s at
    // 48000 Hz are 72000 frames.
    TailedSource source(file, format.channels, std::llround(options.tailSeconds * format.sampleRate));
    // The length is multiplied to match the cues, whose frames were placed at the plug-in's rate.
    std::string late = lateCuesText(cues, source.totalFrames() * factor, static_cast<double>(rate) * factor);
    if (alone && !late.empty())
        warn(late);
    WriterSink fileSink(*writer);
    RenderStages stages;
    if (!stages.open(source, fileSink, format.channels, rate, factor, error))
        return false;
    RenderSetup setup;
    setup.channels = format.channels;
    setup.blockSize = options.blockSize * factor;
    setup.sampleRate = rate * static_cast<float>(factor);
    setup.cues = cues;
    setup.showProgress = alone;
    // Comes after all programs and settings are in and before the first block, so that the plug-in
    // starts out on its settings.
    rack->start();
    RenderResult result;
    // Left to right, each step runs only if the one before succeeded, so the file is committed
    // only after the render and the stages have both finished.
    if (!render(*rack, stages.source(), stages.sink(), setup, result, error) || !stages.finish(result, error) ||
        !writer->commit(error))
        return false;
    summary = summaryText(out, *rack, result, *writer, format.channels, rate, factor);
    if (!alone && !late.empty())
        summary += "; warning: " + late;  // a batch's job reports through its summary
    return true;
}

int renderToFile(const RenderOptions& options, FrameSource& source, const AudioFormat& format, const std::string& out)
{
    // Refused before the plug-in is loaded, and as a usage error, since the command itself has to
    // change.
    if (out == "-" && isatty(STDOUT_FILENO))
        return fail("standard output is a terminal; redirect it to a file or a pipe to write OUT -", kExitUsage);
    std::string summary, error;
    if (!renderStream(options, source, format, out, true, summary, error))
        return fail(error);
    // Standard output carries the file itself when OUT is "-".
    fprintf(out == "-" ? stderr : stdout, "%s\n", summary.c_str());
    return 0;
}

int renderFile(const RenderOptions& options)
{
    std::string error;
    auto reader = AudioFileReader::open(options.input, error);
    if (!reader)
        return fail(error);
    // "-" for both is a normal use as a filter in a pipe, so equal names count as a clash only
    // between real files. sameFile covers two different paths that lead to one file.
    bool streams = options.input == "-" || options.output == "-";
    if (!streams && (options.input == options.output || sameFile(options.input, options.output)))
        return fail("OUT is the input file " + options.input + "; choose another name");
    ReaderSource source(*reader);
    return renderToFile(options, source, outputFormat(reader->format(), options.asFloat), options.output);
}

// The loop as it is, for feeding other hosts (lv2apply) the same input.
int writeDryLoop(const std::vector<std::vector<float>>& loop, const AudioFormat& format, const std::string& out)
{
    std::string error;
    auto writer = AudioFileWriter::create(out, format, error);
    if (!writer)
        return fail(error);
    std::vector<float> interleaved(loop[0].size() * loop.size());
    for (size_t i = 0; i < loop[0].size(); ++i)
        for (size_t c = 0; c < loop.size(); ++c)
            interleaved[i * loop.size() + c] = loop[c][i];
    // A failed write sets no message, only commit does, hence the general text when the error is
    // empty.
    if (!writer->write(interleaved.data(), static_cast<long long>(loop[0].size())) || !writer->commit(error))
        return fail(error.empty() ? "cannot write " + out : error);
    printf("%s: the demo loop, %.2f s of stereo at %d Hz, not processed\n", out.c_str(),
           static_cast<double>(loop[0].size()) / format.sampleRate, format.sampleRate);
    return 0;
}

int renderDemo(const RenderOptions& options)
{
    float rate = static_cast<float>(options.demoRate);
    auto loop = synthesizeDemoLoop(rate);
    // The dry loop goes straight to the file, so no rack is opened here and program, settings,
    // cues and tail have no effect on it.
    if (options.dry)
        return writeDryLoop(loop, wavFormat(2, static_cast<int>(rate), options.asFloat), options.demoOutput);
    MemorySource source(loop);
    return renderToFile(options, source, wavFormat(2, static_cast<int>(rate), options.asFloat), options.demoOutput);
}

int list(const RenderOptions& options)
{
    std::string error;
    auto rack = prepareRack(options, 1, kListingRate, error);  // one instance even of a mono plug-in
    if (!rack)
        return fail(error);
    if (options.listPrograms)
        rack->listPrograms();
    // Printed through "%s" because the text comes from the plug-in's state and a percent sign in
    // it must not be taken as a format.
    if (options.listParams && options.asSettings)
        printf("%s", renderStateText(*rack).c_str());
    else if (options.listParams)
        rack->listParameters();
    return 0;
}

// Loads the complete file and splits it into one vector per channel, the planar form that runBench
// takes. A negative count from the reader is a failure and 0 is the end, so the two have to be
// told apart. On a failure part of the way through, planar is left partly filled.
bool readWhole(const std::string& path, std::vector<std::vector<float>>& planar, float& rate, std::string& error)
{
    auto reader = AudioFileReader::open(path, error);
    if (!reader)
        return false;
    int channels = reader->format().channels;
    rate = static_cast<float>(reader->format().sampleRate);
    planar.assign(channels, {});
    std::vector<float> chunk(4096 * static_cast<size_t>(channels));
    for (;;) {
        long long got = reader->read(chunk.data(), 4096);
        if (got < 0) {
            error = reader->failure();
            return false;
        }
        if (got == 0)
            break;
        for (long long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                planar[c].push_back(chunk[i * channels + c]);
    }
    return true;
}

// The program is left out for the --against plug-ins, for which none was selected; the instance
// count appears only when the rack needed more than one.
std::string rackLabel(PluginRack& rack, bool withProgram)
{
    std::string label = rack.pluginName();
    std::string program = rack.programName();
    if (withProgram && !program.empty())
        label += " \"" + program + "\"";
    if (rack.instanceCount() > 1)
        label += " (" + std::to_string(rack.instanceCount()) + " instances)";
    return label;
}

int bench(const RenderOptions& options)
{
    std::string error;
    std::vector<std::vector<float>> planar;
    BenchSetup setup;
    setup.blockSize = options.blockSize;
    setup.rounds = options.rounds;
    if (options.input.empty()) {
        setup.sampleRate = static_cast<float>(options.demoRate);
        planar = synthesizeDemoLoop(setup.sampleRate);
        setup.sourceName = "the demo loop";
    } else {
        if (!readWhole(options.input, planar, setup.sampleRate, error))
            return fail(error);
        setup.sourceName = options.input;
    }
    // Both sources are planar by now, so the number of vectors is the number of channels. All
    // racks are opened with it, and with the same rate and block, so that they process the same
    // material.
    int channels = static_cast<int>(planar.size());
    std::vector<BenchEntry> entries;
    auto lead = prepareRack(options, channels, setup.sampleRate, error);
    if (!lead)
        return fail(error);
    std::string label = rackLabel(*lead, true);
    if (!options.settings.empty())
        label += " + " + std::to_string(options.settings.size()) +
                 (options.settings.size() == 1 ? " setting" : " settings");
    entries.push_back({label, std::move(lead), {}});
    for (const std::string& path : options.against) {
        // Opened directly rather than through prepareRack: bank, program and settings apply to the
        // lead plug-in alone, and the others run as they come.
        auto other = PluginRack::open(path, channels, setup.sampleRate, options.blockSize, error);
        if (!other)
            return fail(error);
        // Values in braces are evaluated from left to right, so the label is read from the rack
        // before its pointer is moved away.
        entries.push_back({rackLabel(*other, false), std::move(other), {}});
    }
    runBench(entries, planar, setup);
    return 0;
}

// Opens its own reader and, through renderStream, its own rack, so files share no plug-in state.
// Passing false for alone turns off the progress line and puts late cues into the summary instead
// of a warning.
bool renderBatchItem(const RenderOptions& options, const BatchItem& item, std::string& summary, std::string& error)
{
    quietOnStop = 1;
    auto reader = AudioFileReader::open(item.input, error);
    if (!reader)
        return false;
    ReaderSource source(*reader);
    return renderStream(options, source, outputFormat(reader->format(), options.asFloat), item.output, false, summary,
                        error);
}

// The error_code forms report problems without throwing. An existing folder is accepted as it is,
// anything else of that name is refused, and missing parents are created along with the folder.
bool makeOutputFolder(const std::string& folder, std::string& error)
{
    std::error_code failure;
    if (std::filesystem::is_directory(folder, failure))
        return true;
    if (std::filesystem::exists(folder, failure)) {
        error = "--out-dir " + folder + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, failure);
    if (failure)
        error = "cannot make the folder " + folder + ": " + failure.message();
    return !failure;
}

// The plug-in and its state are checked once here, so that a mistyped setting
// is one message rather than one per file.
int renderBatch(const RenderOptions& options)
{
    std::string error;
    if (!makeOutputFolder(options.outDir, error) || !markOutputFolder(options.outDir, error))
        return fail(error);
    BatchRequest request;
    request.inputs = options.inputs;
    request.outDir = options.outDir;
    request.recursive = options.recursive;
    request.overwrite = options.overwrite;
    if (!options.shard.empty())
        parseShard(options.shard, request.shard, request.shards);
    BatchPlan plan = planBatch(request);
    for (BatchItem& item : plan.items) {
        std::string ignored;
        // Lengths are collected before the batch starts. A file that does not open keeps its
        // default length, and its message is dropped here because renderBatchItem opens it again
        // and reports the reason then.
        if (auto reader = AudioFileReader::open(item.input, ignored))
            item.seconds = static_cast<double>(reader->frames()) / reader->format().sampleRate;
    }
    int jobs = options.jobs > 0 ? options.jobs : availableCores();
    BatchTotals totals = runBatch(plan, jobs,
                                  [&options](const BatchItem& item, std::string& summary, std::string& why) {
                                      return renderBatchItem(options, item, summary, why);
                                  });
    if (totals.stoppedBy != 0) {
        quietOnStop = 1;  // the batch has said it
        raise(totals.stoppedBy);
    }  // the process's own handler: the private map goes, then the process
    return totals.failed > 0 ? kExitFailed : 0;
}

// The order is deliberate: the mode is settled before anything is touched, the MIDI map is in
// place before a plug-in loads, and the plug-in is found before a rack needs it. privateMap is
// declared here so that it outlives every rack opened below.
int run(RenderOptions& options)
{
    Mode mode = Mode::kRender;
    std::string error;
    if (!chooseMode(options, mode, error))
        return fail(error, kExitUsage);
    // Made before any instance exists, since each reads its map file when it is made.
    PrivateMidiMap privateMap;
    if (!options.midiMap.empty() && !privateMap.install(options.midiMap, error))
        return fail(error);
    if (!resolvePlugin(options, error))
        return fail(error);
    std::vector<MidiCue> cues;
    // The rate of 1 makes the frames mere seconds, which is enough: this pass rejects malformed
    // cues before any work starts, and only the controller numbers are used from it. renderStream
    // parses them again at the real rate.
    if (!parseCues(options.midiCues, 1.0f, cues, error))
        return fail(error, kExitUsage);
    // A batch checks its state once, here, rather than in every file's job.
    if (mode == Mode::kBatch || mode == Mode::kSaveOnly || savesState(options)) {
        // One channel at the listing rate will do, because this rack processes no audio from a
        // file.
        auto rack = prepareRack(options, 1, kListingRate, error);
        if (!rack || !saveState(*rack, options, error))
            return fail(error);
        if (mode == Mode::kBatch)
            warnUnboundControllers(*rack, cues, options);
    }
    switch (mode) {
    case Mode::kSaveOnly:
        return 0;
    case Mode::kBatch:
        return renderBatch(options);
    case Mode::kList:
        return list(options);
    case Mode::kDemo:
        return renderDemo(options);
    case Mode::kBench:
        return bench(options);
    case Mode::kRender:
        break;
    }
    return renderFile(options);
}

}  // namespace

int main(int argc, char** argv)
{
    RenderOptions options;
    switch (parseRenderOptions(argc, argv, options)) {
    case ParseOutcome::kDone:
        return 0;
    case ParseOutcome::kFailed:
        return kExitUsage;
    case ParseOutcome::kRun:
        break;
    }
    // Installed before run, which may create the private MIDI map and temporary outputs that the
    // handler has to remove. One handler serves all three signals and tells them apart by the
    // number it is given.
    signal(SIGINT, removePendingOutput);
    signal(SIGTERM, removePendingOutput);
    signal(SIGHUP, removePendingOutput);
    return run(options);
}
