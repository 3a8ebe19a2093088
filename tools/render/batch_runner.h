// Many files in one call: the plan (which inputs become which outputs under
// the output folder, folders mirrored with --recursive, existing outputs kept
// unless --overwrite) and the run (N files at once, each in a process of its
// own with its own plug-in instances, so that every output is the one a
// render of that file alone gives). One file failing never stops the others.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct BatchItem {
    std::string input, output;
    double seconds = 0.0;  // of audio, for the progress line; 0 when unknown
};

struct BatchRequest {
    std::vector<std::string> inputs;
    std::string outDir;
    bool recursive = false;
    bool overwrite = false;
    int shard = 1, shards = 1;  // --shard K/N: only the K-th of N parts (K from 1)
};

struct BatchPlan {
    std::vector<BatchItem> items;      // to render, in the order given (folders sorted)
    std::vector<std::string> skipped;  // messages: an output already there
    std::vector<std::string> failed;   // messages: an input that cannot be taken at all
    std::vector<std::string> notes;    // messages that count no file: what --recursive left out, an input named twice
};

// The file that marks a folder a batch writes into, so that --recursive
// never takes an earlier batch's outputs as inputs.
constexpr const char* kOutputFolderMark = ".tressmor-render-output";
bool markOutputFolder(const std::string& folder, std::string& error);

// "K/N" with 1 <= K <= N.
bool parseShard(const std::string& text, int& shard, int& shards);

// The extensions of sound files taken from folders (files named one by one
// are always tried).
bool looksLikeSoundFile(const std::string& path);

// Every input becomes one candidate output; with shards, the candidates are
// dealt out in turn in the order of their outputs' names, before existing
// outputs are looked at, so that the N parts are disjoint and together hold
// every file whatever each machine finds in the output folder.
BatchPlan planBatch(const BatchRequest& request);

// Renders one item, in the job's own process: true with a one-line summary,
// or false with the reason.
using BatchRender = std::function<bool(const BatchItem& item, std::string& summary, std::string& error)>;

struct BatchTotals {
    int rendered = 0, failed = 0, skipped = 0;
    int stoppedBy = 0;  // the signal (SIGINT, SIGTERM, SIGHUP) that ended the batch early, else 0
    double audioSeconds = 0.0, wallSeconds = 0.0;
};

struct BatchReport {
    FILE* lines = stdout;     // a summary line per file and the total
    FILE* problems = stderr;  // failures and skips, and the progress line
    bool progress = true;     // drawn on `problems` when it is a terminal
};

// "64 files: 63 rendered, 1 failed, 0 skipped; 1:04:00 of audio in 50.2 s (76.5x real time)"
std::string totalLine(const BatchTotals& totals);

// Runs the plan, `jobs` files at a time (at least one), and prints as files
// finish, then the total. Call it from a process that has no other threads.
// SIGINT, SIGTERM or SIGHUP stops it: the running jobs get the same signal and
// are waited for, no more start, and it answers with stoppedBy set and the
// process's own handlers back in place, for the caller to end as that signal
// asks.
BatchTotals runBatch(const BatchPlan& plan, int jobs, const BatchRender& renderItem, const BatchReport& report = {});

// The cores this process may use.
int availableCores();
