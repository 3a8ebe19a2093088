/*
 * Measures how fast each rack gets through the same audio and prints it as a multiple of real
 * time. The process is first held on one core, then every rack is started and run once untimed.
 * The timed rounds fill each entry's seconds, and from those come the median and the best figure.
 * The first entry's figures are kept as the lead against which the later entries are compared.
 */
#include "bench_run.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>

#include "renderer.h"

namespace {

// Answers the core it stays on, or -1 when it could not be held there.
int stayOnThisCore()
{
    int cpu = sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0 ? cpu : -1;
}

double median(std::vector<double> values)
{
    // Sorts its own copy, so the entry's seconds stay in round order. An even count takes the mean
    // of the middle two: 1, 2, 4, 10 gives 3.
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

double factorOf(double audioSeconds, double seconds)
{
    // 60 s of audio in 0.5 s gives 120. A time of zero gives 0, which the report takes as no
    // figure to compare.
    return seconds > 0.0 ? audioSeconds / seconds : 0.0;
}

}  // namespace

void runBench(std::vector<BenchEntry>& entries, const std::vector<std::vector<float>>& planar, const BenchSetup& setup)
{
    int cpu = stayOnThisCore();
    double audioSeconds = planar.empty() ? 0.0 : static_cast<double>(planar.front().size()) / setup.sampleRate;
    printf("bench: %.2f s of %s at %.0f Hz (%s), blocks of %d, %d round%s", audioSeconds,
           planar.size() == 1 ? "mono" : "stereo", setup.sampleRate, setup.sourceName.c_str(), setup.blockSize,
           setup.rounds, setup.rounds == 1 ? "" : "s");
    if (cpu >= 0)
        printf(", on CPU %d", cpu);
    printf("\n");
    for (BenchEntry& entry : entries) {
        entry.rack->start();
        timeProcessing(*entry.rack, planar, setup.blockSize);  // warm caches and first-call paths
    }
    for (int round = 0; round < setup.rounds; ++round)
        for (BenchEntry& entry : entries)
            entry.seconds.push_back(timeProcessing(*entry.rack, planar, setup.blockSize));
    double leadTypical = 0.0, leadBest = 0.0;
    for (size_t i = 0; i < entries.size(); ++i) {
        BenchEntry& entry = entries[i];
        double typical = factorOf(audioSeconds, median(entry.seconds));
        double best = factorOf(audioSeconds, *std::min_element(entry.seconds.begin(), entry.seconds.end()));
        if (i == 0) {
            leadTypical = typical;
            leadBest = best;
        }
        printf("  %-44s %9.1fx real time (median of %d; best %.1fx)", entry.label.c_str(), typical, setup.rounds, best);
        // With the first at 120x and this one at 40x it prints 3.00. A figure of 0 on this entry
        // would divide by zero, so the ratio is left out.
        if (i > 0 && typical > 0.0 && best > 0.0)
            printf("; the first is %.2f times as fast (best against best %.2f)", leadTypical / typical,
                   leadBest / best);
        printf("\n");
    }
}
