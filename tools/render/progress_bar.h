// The progress line of a render on a terminal: a bar, the percentage, the time
// elapsed and an estimate of the time left, fitted to the terminal's width
// (asked with TIOCGWINSZ, and again after SIGWINCH) and redrawn in place.
// Drawn only on a terminal and only once a render has taken a second.
#pragma once

#include <chrono>
#include <string>

class ProgressBar {
public:
    explicit ProgressBar(bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(long long done, long long total);
    // Clears the line.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    int columns();
    bool enabled;
    bool drawn = false;
    int width = 0;
    Clock::time_point started = Clock::now();
    Clock::time_point lastDrawn;
};

// The line for a terminal `columns` wide: never longer than columns - 1, so
// that no terminal wraps it, whatever the width.
std::string progressLine(double fraction, double elapsedSeconds, double leftSeconds, int columns);
// "0:07", "12:34", "1:02:03": rounded to the nearest second; a negative time
// (an estimate gone wrong) shows as "0:00".
std::string clockText(double seconds);
