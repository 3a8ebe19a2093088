// tressmor-render --bench: the real-time factor of rendering one piece of
// audio held in memory, for the chosen plug-in and for others to compare with.
// The plug-ins take turns round by round on one core, so that the drift of a
// shared machine touches all of them alike and their ratio stays meaningful.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin_rack.h"

struct BenchEntry {
    std::string label;
    std::unique_ptr<PluginRack> rack;
    std::vector<double> seconds;  // one per round
};

struct BenchSetup {
    std::string sourceName;  // for the heading
    float sampleRate = 44100.0f;
    int blockSize = 512;
    int rounds = 5;
};

// Prints one line per entry and, with more than one, the ratio to the first.
void runBench(std::vector<BenchEntry>& entries, const std::vector<std::vector<float>>& planar, const BenchSetup& setup);
