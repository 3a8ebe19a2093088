// The command line of tressmor-render. This is the one file built with C++
// exceptions, because the argument parser reports through them; they are all
// caught here, and the rest of the tool sees only the outcome.
#pragma once

#include <string>
#include <vector>

struct RenderOptions {
    std::string input, output;       // IN OUT
    std::vector<std::string> files;  // every file named, before they are sorted into the above
    std::string demoOutput;          // --demo OUT
    std::string pluginPath;          // empty: the installed Tressmor
    std::string program;
    std::vector<std::string> settings;  // PARAM=VALUE
    std::vector<std::string> midiCues;  // CTRL=VALUE@SECONDS
    int blockSize = 512;
    bool asFloat = false;
    bool dry = false;  // --dry: the demo loop itself, no plug-in
    bool listPrograms = false;
    bool listParams = false;
    bool bench = false;
    int rounds = 5;
    std::vector<std::string> against;  // more plug-ins for --bench
    double demoRate = 44100.0;
    bool demoRateGiven = false;
    double tailSeconds = 0.0;  // silence rendered after the input
    std::string midiMap;       // a MIDI map file to use instead of the per-user one

    // Many files: IN... --out-dir DIR
    std::vector<std::string> inputs;
    std::string outDir;
    bool recursive = false;
    bool overwrite = false;
    int jobs = 0;       // 0: one per core
    std::string shard;  // --shard K/N

    // Whole states: applied in this order, before --settings and --set.
    std::string bankFile;    // --bank, then --program chooses in it
    std::string presetFile;  // --preset, into the current program
    std::string stateFile;
    std::string savePreset, saveBank;
    bool asSettings = false;  // --list-params --as-settings

    int oversample = 1;
};

enum class ParseOutcome { kRun, kDone, kFailed };

// Prints the help (kDone) or a one-line error (kFailed) itself.
ParseOutcome parseRenderOptions(int argc, char** argv, RenderOptions& options);
