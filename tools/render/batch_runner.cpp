#include "batch_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "audio_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundExtensions[] = {".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac"};

using Clock = std::chrono::steady_clock;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isHidden(const fs::path& name) { return !name.empty() && name.filename().string().front() == '.'; }

std::string joined(const std::string& folder, const std::string& relative)
{
    return (fs::path(folder) / relative).lexically_normal().string();
}

// Sound files under `folder`, relative to it, sorted; hidden entries and the
// output folder (when it lies inside) are left out.
std::vector<std::string> soundFilesUnder(const std::string& folder, const std::string& outDir)
{
    std::vector<std::string> found;
    std::error_code failure;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, failure);
    for (auto entry = walk; !failure && entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
        const fs::path& path = entry->path();
        std::error_code ignored;
        if (isHidden(path) || (entry->is_directory(ignored) && sameFile(path.string(), outDir))) {
            if (entry->is_directory(ignored))
                entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file(ignored) && looksLikeSoundFile(path.string()))
            found.push_back(path.lexically_relative(folder).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct Candidate {
    std::string input, output;
};

std::vector<Candidate> candidatesOf(const BatchRequest& request, std::vector<std::string>& failed)
{
    std::vector<Candidate> candidates;
    for (const std::string& input : request.inputs) {
        struct stat status{};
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
        for (const std::string& relative : soundFilesUnder(input, request.outDir))
            candidates.push_back({joined(input, relative), joined(request.outDir, relative)});
    }
    return candidates;
}

std::string clockText(double seconds)
{
    long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        snprintf(text, sizeof(text), "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// Everything printed from the workers goes through here, one line at a time,
// with the progress line taken down and drawn again around it.
class BatchConsole {
public:
    BatchConsole(const BatchReport& report, int files, double audioSeconds)
        : out(report), totalFiles(files), totalAudio(audioSeconds),
          drawing(report.progress && isatty(fileno(report.problems)) != 0)
    {
    }

    void finished(const BatchItem& item, bool ok, const std::string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        clearProgress();
        if (ok)
            fprintf(out.lines, "%s\n", text.c_str());
        else
            fprintf(out.problems, "tressmor-render: %s: %s\n", item.input.c_str(), text.c_str());
        fflush(ok ? out.lines : out.problems);
        ++filesDone;
        audioDone += item.seconds;
        drawProgress();
    }

    void note(const std::string& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        fprintf(out.problems, "tressmor-render: %s\n", text.c_str());
    }

    void close()
    {
        std::lock_guard<std::mutex> hold(lock);
        clearProgress();
    }

    double elapsed() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

private:
    void drawProgress()
    {
        if (!drawing || filesDone >= totalFiles)
            return;
        std::string left = "?";
        if (audioDone > 0.0 && totalAudio > 0.0)
            left = clockText(elapsed() * (totalAudio - audioDone) / audioDone);
        fprintf(out.problems, "\r[%d/%d files] %s of %s audio, %s left ", filesDone, totalFiles,
                clockText(audioDone).c_str(), clockText(totalAudio).c_str(), left.c_str());
        fflush(out.problems);
        drawn = true;
    }
    void clearProgress()
    {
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
    std::mutex lock;
    Clock::time_point started = Clock::now();
};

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

}  // namespace

bool looksLikeSoundFile(const std::string& path)
{
    std::string extension = lowered(fs::path(path).extension().string());
    return std::find(std::begin(kSoundExtensions), std::end(kSoundExtensions), extension) != std::end(kSoundExtensions);
}

BatchPlan planBatch(const BatchRequest& request)
{
    BatchPlan plan;
    std::map<std::string, std::string> claimed;  // output -> the input that writes it
    for (Candidate& candidate : candidatesOf(request, plan.failed)) {
        std::error_code ignored;
        if (sameFile(candidate.input, candidate.output)) {
            plan.failed.push_back(candidate.input + ": its output " + candidate.output + " is the input itself");
            continue;
        }
        auto [earlier, fresh] = claimed.emplace(candidate.output, candidate.input);
        if (!fresh) {
            plan.failed.push_back(candidate.input + ": " + candidate.output + " is already the output of " +
                                  earlier->second);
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
    if (totals.wallSeconds > 0.0 && totals.audioSeconds > 0.0) {
        snprintf(text, sizeof(text), " (%.1fx real time)", totals.audioSeconds / totals.wallSeconds);
        line += text;
    }
    return line;
}

int availableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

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

    std::atomic<size_t> next{0};
    std::atomic<int> rendered{0}, failed{0};
    std::atomic<long long> renderedMilliseconds{0};
    auto worker = [&]() {
        for (size_t i = next++; i < plan.items.size(); i = next++) {
            const BatchItem& item = plan.items[i];
            std::string summary, error;
            bool ok = makeParentFolder(item.output, error) && renderItem(item, summary, error);
            ++(ok ? rendered : failed);
            if (ok)
                renderedMilliseconds += static_cast<long long>(item.seconds * 1000.0);
            console.finished(item, ok, ok ? summary : error);
        }
    };
    int threads = std::max(1, std::min(jobs, static_cast<int>(plan.items.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
    console.close();

    totals.rendered = rendered;
    totals.failed += failed;
    totals.audioSeconds = static_cast<double>(renderedMilliseconds) / 1000.0;
    totals.wallSeconds = console.elapsed();
    fprintf(report.lines, "%s\n", totalLine(totals).c_str());
    fflush(report.lines);
    return totals;
}
