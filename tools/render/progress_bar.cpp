#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kFallbackColumns = 80;  // a terminal that does not tell its size
constexpr int kMinBar = 10;           // narrower than this, the bar is left out
constexpr double kFirstDrawSeconds = 1.0;
constexpr double kRedrawSeconds = 0.1;

std::atomic<bool> gResized{true};

void noteResize(int)
{
    gResized = true;
}

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::string clockText(double seconds)
{
    long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string progressLine(double fraction, double elapsedSeconds, double leftSeconds, int columns)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    int room = std::max(0, columns - 1);
    std::string percent = std::to_string(static_cast<int>(fraction * 100.0)) + "%";
    std::string elapsed = clockText(elapsedSeconds), left = clockText(leftSeconds);
    // The longest wording that leaves a bar of useful width, then shorter ones.
    const std::string wordings[] = {
        " " + percent + "  " + elapsed + " elapsed, " + left + " left",
        " " + percent + " " + elapsed + ", " + left + " left",
        " " + percent + " " + elapsed + " +" + left,
        " " + percent,
    };
    for (const std::string& words : wordings) {
        int bar = room - static_cast<int>(words.size()) - 2;
        if (bar < kMinBar)
            continue;
        int filled = static_cast<int>(fraction * bar);
        // Appended in place: "[" + std::string(...) makes g++ 12 warn at -O3
        // (-Wrestrict) about the memcpy of the prepend, a false positive.
        std::string line = "[";
        line.append(filled, '#').append(bar - filled, '.').append("]").append(words);
        return line;
    }
    std::string line = percent + " " + elapsed + " +" + left;
    return line.size() <= static_cast<size_t>(room) ? line : percent.substr(0, room);
}

ProgressBar::ProgressBar(bool wanted) : enabled(wanted && isatty(STDERR_FILENO))
{
    if (enabled) {
        gResized = true;
        signal(SIGWINCH, noteResize);
    }
}

ProgressBar::~ProgressBar()
{
    finish();
    if (enabled)
        signal(SIGWINCH, SIG_DFL);
}

int ProgressBar::columns()
{
    if (gResized.exchange(false)) {
        winsize size{};
        width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kFallbackColumns;
    }
    return width;
}

void ProgressBar::update(long long done, long long total)
{
    double elapsed = since(started);
    if (!enabled || total <= 0 || elapsed < kFirstDrawSeconds)
        return;
    if (drawn && since(lastDrawn) < kRedrawSeconds)
        return;
    double fraction = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    double left = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    // Back to the start of the line and clear it: a line drawn for a wider
    // terminal leaves nothing behind.
    fprintf(stderr, "\r%s\033[K", progressLine(fraction, elapsed, left, columns()).c_str());
    fflush(stderr);
    drawn = true;
    lastDrawn = Clock::now();
}

void ProgressBar::finish()
{
    if (drawn) {
        fprintf(stderr, "\r\033[K");
        fflush(stderr);
    }
    drawn = false;
}
