#include "batch_runner.h"

#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "audio_file.h"
#include "progress_bar.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundExtensions[] = {".wav",  ".wave", ".aif", ".aiff", ".aifc",
                                            ".flac", ".ogg",  ".oga", ".opus"};

using Clock = std::chrono::steady_clock;

// The signals that end a batch. The parent holds them blocked except while it
// waits for its jobs, so a stop is noticed there and never in the middle of
// starting or collecting one.
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t stopRequested = 0;

void noteStop(int signalNumber)
{
    stopRequested = signalNumber;
}

class StopSignals {
public:
    StopSignals()
    {
        stopRequested = 0;
        sigset_t stops;
        sigemptyset(&stops);
        for (int number : kStopSignals)
            sigaddset(&stops, number);
        sigprocmask(SIG_BLOCK, &stops, &outside);
        struct sigaction noting {};
        noting.sa_handler = noteStop;
        sigemptyset(&noting.sa_mask);
        for (size_t i = 0; i < kStopSignals.size(); ++i)
            sigaction(kStopSignals[i], &noting, &previous[i]);
    }
    ~StopSignals() { restore(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The handlers and mask the process had: a job takes them back at once, so
    // a signal ends it as it ends a render of one file (its temporary removed).
    void restore()
    {
        for (size_t i = 0; i < kStopSignals.size(); ++i)
            sigaction(kStopSignals[i], &previous[i], nullptr);
        sigprocmask(SIG_SETMASK, &outside, nullptr);
    }
    // The mask to wait under: the stop signals let through.
    const sigset_t* waiting() const { return &outside; }

private:
    sigset_t outside{};
    std::array<struct sigaction, kStopSignals.size()> previous{};
};

const char* signalName(int number)
{
    switch (number) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

std::string lowered(std::string text)
{
    // tolower takes unsigned char values, so a negative char from a non-ASCII name is cast first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isHidden(const fs::path& name)
{
    return !name.empty() && name.filename().string().front() == '.';
}

// Normalising makes the result usable as a key: out/./a.wav and out/a.wav become one string, so
// planBatch sees that they clash.
std::string joined(const std::string& folder, const std::string& relative)
{
    return (fs::path(folder) / relative).lexically_normal().string();
}

bool isOutputFolder(const fs::path& folder, const std::string& outDir)
{
    std::error_code ignored;
    return sameFile(folder.string(), outDir) || fs::exists(folder / kOutputFolderMark, ignored);
}

// "3 files ending in .txt" for each extension left out, in the order of the extensions.
void noteLeftOut(const std::string& folder, const std::map<std::string, int>& leftOut, int outputFolders,
                 std::vector<std::string>& notes)
{
    for (const auto& [extension, count] : leftOut)
        notes.push_back("--recursive left out " + std::to_string(count) + (count == 1 ? " file" : " files") +
                        (extension.empty() ? " without an extension" : " ending in " + extension) + " in " + folder +
                        ": not a sound file tressmor-render reads");
    if (outputFolders > 0)
        notes.push_back("--recursive left out " + std::to_string(outputFolders) +
                        (outputFolders == 1 ? " folder" : " folders") + " in " + folder +
                        " that a tressmor-render batch wrote");
}

// Sound files under `folder`, relative to it, sorted; hidden entries, the
// output folder and every folder an earlier batch wrote are left out, and
// what else is left out is said.
std::vector<std::string> soundFilesUnder(const std::string& folder, const std::string& outDir,
                                         std::vector<std::string>& notes)
{
    std::vector<std::string> found;
    std::map<std::string, int> leftOut;
    int outputFolders = 0;
    std::error_code failure;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, failure);
    for (auto entry = walk; !failure && entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
        const fs::path& path = entry->path();
        std::error_code ignored;
        bool directory = entry->is_directory(ignored);
        if (isHidden(path) || (directory && isOutputFolder(path, outDir))) {
            outputFolders += directory && !isHidden(path) ? 1 : 0;
            if (directory)
                entry.disable_recursion_pending();
            continue;
        }
        if (!entry->is_regular_file(ignored))
            continue;
        if (looksLikeSoundFile(path.string()))
            found.push_back(path.lexically_relative(folder).string());
        else
            ++leftOut[lowered(path.extension().string())];
    }
    noteLeftOut(folder, leftOut, outputFolders, notes);
    std::sort(found.begin(), found.end());
    return found;
}

struct Candidate {
    std::string input, output;
};

std::vector<Candidate> candidatesOf(const BatchRequest& request, std::vector<std::string>& failed,
                                    std::vector<std::string>& notes)
{
    std::vector<Candidate> candidates;
    for (const std::string& input : request.inputs) {
        struct stat status {};
        if (stat(input.c_str(), &status) != 0) {
            failed.push_back("cannot read " + input + ": " + strerror(errno));
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            candidates.push_back({input, joined(request.outDir, fs::path(input).filename().string())});
            continue;
        }
        if (!request.recursive) {
            failed.push_back(input + " is a folder; --recursive renders the sound files in it");
            continue;
        }
        for (const std::string& relative : soundFilesUnder(input, request.outDir, notes))
            candidates.push_back({joined(input, relative), joined(request.outDir, relative)});
    }
    return candidates;
}

// A reason that does not name the input gets the input in front.
std::string failureText(const BatchItem& item, const std::string& reason)
{
    return reason.find(item.input) != std::string::npos ? reason : item.input + ": " + reason;
}

// Everything the batch prints goes through here, one line at a time, with the
// progress line taken down and drawn again around it.
class BatchConsole {
public:
    BatchConsole(const BatchReport& report, int files, double audioSeconds)
        : out(report), totalFiles(files), totalAudio(audioSeconds),
          drawing(report.progress && isatty(fileno(report.problems)) != 0)
    {
    }

    void finished(const BatchItem& item, bool ok, const std::string& text)
    {
        // Both streams may share one terminal, so the progress line is taken down before either is
        // written to.
        clearProgress();
        if (ok)
            fprintf(out.lines, "%s\n", text.c_str());
        else
            fprintf(out.problems, "tressmor-render: %s\n", failureText(item, text).c_str());
        fflush(ok ? out.lines : out.problems);
        ++filesDone;
        // Failed files count as well, since their audio no longer waits to be done.
        audioDone += item.seconds;
        drawProgress();
    }

    void note(const std::string& text) { fprintf(out.problems, "tressmor-render: %s\n", text.c_str()); }

    void begin() { drawProgress(); }

    void stopped(int signalNumber, int unfinished)
    {
        // The terminal has echoed "^C" onto the progress line; the line goes first.
        if (drawing)
            fprintf(out.problems, "\r\033[K");
        drawn = false;
        fprintf(out.problems, "tressmor-render: stopped by %s; %d file%s not rendered, no partial output left\n",
                signalName(signalNumber), unfinished, unfinished == 1 ? "" : "s");
        fflush(out.problems);
    }

    void close() { clearProgress(); }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

private:
    void drawProgress()
    {
        // Once the last file is done nothing is drawn, which leaves the line free for the total.
        if (!drawing || filesDone >= totalFiles)
            return;
        std::string left = "?";
        // Assumes the rest goes at the pace so far: 30 s spent on 120 s out of 480 s leaves 30 *
        // 360 / 120 = 90 s, shown as 1:30. The question mark stays while no finished audio of
        // known length gives a pace.
        if (audioDone > 0.0 && totalAudio > 0.0)
            left = clockText(elapsed() * (totalAudio - audioDone) / audioDone);
        fprintf(out.problems, "\r[%d/%d files] %s of %s audio, %s left ", filesDone, totalFiles,
                clockText(audioDone).c_str(), clockText(totalAudio).c_str(), left.c_str());
        fflush(out.problems);
        drawn = true;
    }
    void clearProgress()
    {
        // Back to the start of the line and erase it. Done only after a draw, so output that is
        // not a terminal gets no control codes.
        if (drawn)
            fprintf(out.problems, "\r\033[K");
        drawn = false;
    }

    BatchReport out;
    int totalFiles;
    double totalAudio;
    bool drawing;
    bool drawn = false;
    int filesDone = 0;
    double audioDone = 0.0;
    // Starts when the console is built, before the first job, and serves both the time left and
    // the batch's wall time.
    Clock::time_point started = Clock::now();
};

// Called in the child. An output without a folder part needs nothing made, and create_directories
// accepts folders that exist, so jobs can share one.
bool makeParentFolder(const std::string& output, std::string& error)
{
    fs::path parent = fs::path(output).parent_path();
    std::error_code failure;
    if (parent.empty() || fs::is_directory(parent, failure))
        return true;
    fs::create_directories(parent, failure);
    if (failure) {
        error = "cannot make the folder " + parent.string() + ": " + failure.message();
        return false;
    }
    return true;
}

// The parent's side of one child: its process id, the read end of its pipe, its index in
// plan.items and the text received so far.
struct RunningJob {
    pid_t pid = -1;
    int pipe = -1;
    size_t item = 0;
    std::string text;
};

// A write may take only part of the text or be interrupted, hence the loop. On another error it
// gives up quietly; the exit status still tells the parent how the render went.
void writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

// The child renders, writes its summary or reason to the pipe and ends with
// 0 or 1, skipping the parent's exit handlers and buffers.
bool startJob(const BatchItem& item, size_t index, const BatchRender& renderItem, StopSignals& stops, RunningJob& job,
              std::string& error)
{
    int ends[2];
    if (pipe(ends) != 0) {
        error = std::string("cannot start a job: ") + strerror(errno);
        return false;
    }
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        error = std::string("cannot start a job: ") + strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        stops.restore();
        close(ends[0]);
        std::string summary, why;
        bool ok = makeParentFolder(item.output, why) && renderItem(item, summary, why);
        writeAll(ends[1], ok ? summary : why);
        close(ends[1]);
        _exit(ok ? 0 : 1);
    }
    close(ends[1]);
    job.pid = child;
    job.pipe = ends[0];
    job.item = index;
    return true;
}

// Reads from the jobs' pipes until one of them ends; answers its place, or
// running.size() when a stop signal came first.
size_t waitForOne(std::vector<RunningJob>& running, const StopSignals& stops)
{
    for (;;) {
        if (stopRequested != 0)
            return running.size();
        std::vector<pollfd> watched;
        for (const RunningJob& job : running)
            watched.push_back({job.pipe, POLLIN, 0});
        if (ppoll(watched.data(), watched.size(), nullptr, stops.waiting()) < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        for (size_t i = 0; i < running.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = read(running[i].pipe, buffer, sizeof(buffer));
            if (got > 0)
                running[i].text.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                return i;
        }
    }
}

// Call it once the pipe has ended. It reaps the child, so no zombie stays behind. A signal
// replaces whatever text arrived; otherwise exit code 0 is success and another code is a failure
// with the child's own reason.
bool collectJob(RunningJob& job, std::string& text)
{
    close(job.pipe);
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    text = job.text;
    if (WIFSIGNALED(status)) {
        text = std::string("the render stopped on signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
        return false;
    }
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && text.empty())
        text = "the render failed without a reason";
    return ok;
}

// Passes the stop on to every job and waits for them all: no job outlives
// the batch, and each removes its own unfinished output as it ends.
void stopJobs(std::vector<RunningJob>& running, int signalNumber)
{
    for (const RunningJob& job : running)
        kill(job.pid, signalNumber);
    for (RunningJob& job : running) {
        close(job.pipe);
        int status = 0;
        while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace

bool looksLikeSoundFile(const std::string& path)
{
    std::string extension = lowered(fs::path(path).extension().string());
    return std::find(std::begin(kSoundExtensions), std::end(kSoundExtensions), extension) != std::end(kSoundExtensions);
}

namespace {

// The candidates of one shard: every N-th in the order of the outputs' names.
std::vector<Candidate> shardOf(std::vector<Candidate> candidates, int shard, int shards)
{
    if (shards <= 1)
        return candidates;
    std::vector<Candidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.output < b.output; });
    std::vector<Candidate> part;
    for (size_t i = static_cast<size_t>(shard - 1); i < sorted.size(); i += static_cast<size_t>(shards))
        part.push_back(sorted[i]);
    // Back in the order given, so a shard reads like the batch it is part of.
    std::vector<Candidate> ordered;
    for (const Candidate& candidate : candidates)
        for (const Candidate& taken : part)
            if (taken.output == candidate.output && taken.input == candidate.input) {
                ordered.push_back(candidate);
                break;
            }
    return ordered;
}

// One candidate for each output: an input named twice (by two names or by a
// file and its folder) is rendered once; two inputs for one output are a failure.
std::vector<Candidate> distinctOutputs(const std::vector<Candidate>& candidates, BatchPlan& plan)
{
    std::vector<Candidate> distinct;
    std::map<std::string, std::string> claimed;  // output -> the input that writes it
    for (const Candidate& candidate : candidates) {
        auto [earlier, fresh] = claimed.emplace(candidate.output, candidate.input);
        if (fresh) {
            distinct.push_back(candidate);
        } else if (earlier->second == candidate.input || sameFile(earlier->second, candidate.input)) {
            plan.notes.push_back(candidate.input + " is named more than once; rendered once, into " + candidate.output);
        } else {
            plan.failed.push_back(candidate.input + ": " + candidate.output + " is already the output of " +
                                  earlier->second);
        }
    }
    return distinct;
}

}  // namespace

bool markOutputFolder(const std::string& folder, std::string& error)
{
    std::string path = (fs::path(folder) / kOutputFolderMark).string();
    std::error_code ignored;
    if (fs::exists(path, ignored))
        return true;
    FILE* mark = fopen(path.c_str(), "w");
    if (mark == nullptr) {
        error = "cannot mark " + folder + " as an output folder: " + strerror(errno);
        return false;
    }
    fputs("tressmor-render wrote this folder; tressmor-render --recursive leaves it out.\n", mark);
    return fclose(mark) == 0;
}

bool parseShard(const std::string& text, int& shard, int& shards)
{
    int k = 0, n = 0;
    char end = 0;
    if (sscanf(text.c_str(), "%d/%d%c", &k, &n, &end) != 2 || n < 1 || k < 1 || k > n)
        return false;
    shard = k;
    shards = n;
    return true;
}

namespace {

bool sameFileOrName(const std::string& a, const std::string& b)
{
    return a == b || sameFile(a, b);
}

}  // namespace

BatchPlan planBatch(const BatchRequest& request)
{
    BatchPlan plan;
    std::vector<Candidate> all = distinctOutputs(candidatesOf(request, plan.failed, plan.notes), plan);
    for (Candidate& candidate : shardOf(all, request.shard, request.shards)) {
        std::error_code ignored;
        if (sameFileOrName(candidate.input, candidate.output)) {
            plan.failed.push_back(candidate.input + ": its output " + candidate.output + " is the input itself");
            continue;
        }
        if (fs::is_directory(candidate.output, ignored)) {
            plan.failed.push_back(candidate.input + ": its output " + candidate.output + " is a folder");
            continue;
        }
        if (!request.overwrite && fs::exists(fs::symlink_status(candidate.output, ignored))) {
            plan.skipped.push_back(candidate.output + " exists; skipped " + candidate.input +
                                   " (--overwrite replaces it)");
            continue;
        }
        plan.items.push_back({candidate.input, candidate.output, 0.0});
    }
    return plan;
}

std::string totalLine(const BatchTotals& totals)
{
    int files = totals.rendered + totals.failed + totals.skipped;
    char text[256];
    snprintf(text, sizeof(text), "%d file%s: %d rendered, %d failed, %d skipped; %s of audio in %.1f s", files,
             files == 1 ? "" : "s", totals.rendered, totals.failed, totals.skipped,
             clockText(totals.audioSeconds).c_str(), totals.wallSeconds);
    std::string line = text;
    // Audio over wall time: 3840 s in 50.2 s gives 76.5x. With unknown durations the audio sum is
    // 0 and the speed is left out.
    if (totals.wallSeconds > 0.0 && totals.audioSeconds > 0.0) {
        snprintf(text, sizeof(text), " (%.1fx real time)", totals.audioSeconds / totals.wallSeconds);
        line += text;
    }
    return line;
}

int availableCores()
{
    // The CPUs this process may run on (taskset and cgroups narrow them), else all that are online.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    // hardware_concurrency may answer 0 when it cannot tell; one job is still possible then.
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Each file is rendered in a child process of its own, forked from this
// single-threaded parent before anything is processed. A plug-in may keep
// process-wide state (Tressmor's resonant filters share one denormal offset
// whose sign every processed mono sample flips), so only a fresh process gives
// every file exactly the output of a render of that file alone, whatever ran
// before or beside it. A crash takes one file with it, not the batch.
BatchTotals runBatch(const BatchPlan& plan, int jobs, const BatchRender& renderItem, const BatchReport& report)
{
    BatchTotals totals;
    totals.failed = static_cast<int>(plan.failed.size());
    totals.skipped = static_cast<int>(plan.skipped.size());
    double audio = 0.0;
    for (const BatchItem& item : plan.items)
        audio += item.seconds;
    BatchConsole console(report, static_cast<int>(plan.items.size()), audio);
    for (const std::string& message : plan.failed)
        console.note(message);
    for (const std::string& message : plan.skipped)
        console.note(message);
    for (const std::string& message : plan.notes)
        console.note(message);
    console.begin();

    const size_t slots = static_cast<size_t>(std::max(1, jobs));
    StopSignals stops;
    std::vector<RunningJob> running;
    size_t next = 0;
    while (next < plan.items.size() || !running.empty()) {
        while (running.size() < slots && next < plan.items.size() && stopRequested == 0) {
            const BatchItem& item = plan.items[next];
            RunningJob job;
            std::string error;
            if (startJob(item, next, renderItem, stops, job, error))
                running.push_back(job);
            else {
                ++totals.failed;
                console.finished(item, false, error);
            }
            ++next;
        }
        if (running.empty() && stopRequested == 0)
            continue;
        size_t done = running.empty() ? 0 : waitForOne(running, stops);
        if (stopRequested != 0) {
            totals.stoppedBy = stopRequested;
            stopJobs(running, totals.stoppedBy);
            console.stopped(totals.stoppedBy, static_cast<int>(running.size() + plan.items.size() - next));
            return totals;
        }
        RunningJob& job = running[done];
        const BatchItem& item = plan.items[job.item];
        std::string text;
        bool ok = collectJob(job, text);
        if (ok) {
            ++totals.rendered;
            totals.audioSeconds += item.seconds;
        } else {
            ++totals.failed;
        }
        console.finished(item, ok, text);
        running.erase(running.begin() + static_cast<long>(done));
    }
    console.close();
    totals.wallSeconds = console.elapsed();
    fprintf(report.lines, "%s\n", totalLine(totals).c_str());
    fflush(report.lines);
    return totals;
}
