// Cost of the editor's redraws, offscreen: a whole window of the editor's size
// with nine vector knobs and three meters, and the idle pass that redraws the
// moving meters; then the effect's own editor at 100, 150 and 200 %.
#include "CKXVKnob.h"
#include "CKXVMeter.h"
#include "gui.h"
#include "zelIdentity.h"

#include <benchmark/benchmark.h>

namespace {

constexpr CColor kOutline = {255, 0, 0, 175};
constexpr CColor kFill = {255, 0, 0, 90};
constexpr CColor kMeter = {255, 0, 0, 90};

struct EditorSizedFrame {
    EditorSizedFrame()
    {
        frame.setBackgroundColor(CColor{30, 30, 30, 255});
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                CCoord left = 299 + 35 * column;
                CCoord top = 60 + 94 * row;
                auto* knob = new CKXVKnob(CRect(left, top, left + 27, top + 27), nullptr, 9 + row * 4 + column,
                                          kOutline, kFill, kOutline, kFill, nullptr);
                knob->setValue(0.1f * static_cast<float>(row * 3 + column));
                frame.addView(knob);
            }
            meters[row] = new CKXVMeter(CRect(218, 58 + 94 * row, 225, 89 + 94 * row), 36 + row, kMeter, kMeter, kMeter,
                                        kMeter);
            frame.addView(meters[row]);
        }
        frame.idle();
    }
    CFrame frame{CRect(0, 0, 620, 340), nullptr, nullptr};
    CKXVMeter* meters[3] = {};
};

void BM_FullRedraw(benchmark::State& state)
{
    EditorSizedFrame editor;
    for (auto _ : state)
        editor.frame.draw();
}
BENCHMARK(BM_FullRedraw);

void BM_IdleWithMovingMeters(benchmark::State& state)
{
    EditorSizedFrame editor;
    float level = 0.0f;
    for (auto _ : state) {
        level = level >= 1.0f ? 0.0f : level + 0.05f;
        for (CKXVMeter* meter : editor.meters)
            meter->setValue(level);
        editor.frame.idle();
    }
}
BENCHMARK(BM_IdleWithMovingMeters);

void BM_IdleNothingChanged(benchmark::State& state)
{
    EditorSizedFrame editor;
    for (auto _ : state)
        editor.frame.idle();
}
BENCHMARK(BM_IdleNothingChanged);

}  // namespace

// The effect's own editor, offscreen, at each of its sizes: opening (which
// builds every view, decodes the pictures and draws the whole window once),
// an idle pass with nothing to do, and one that redraws the moving meters.
#include "midi_temp_config_home.h"
#include "zel.h"
#include "zelEditor.h"

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A settings folder of its own that asks for percent, and no display.
struct SizedSettings {
    explicit SizedSettings(int percent)
    {
        std::filesystem::create_directories(config.brackwater());
        writeWholeFile(config.mapFile(kTressmorIdentity.settingsFileName),
                       "editor-size " + std::to_string(percent) + "\n");
        display.unset();
    }
    TempConfigHome config;
    ScopedEnvironmentVariable display{"DISPLAY"};
};

// An effect whose editor opens at percent: a settings folder of its own asks for it.
struct SizedEditor {
    explicit SizedEditor(int percent) : settings(percent)
    {
        effect = std::make_unique<Tressmor>(quietHost);
        editor = dynamic_cast<zelEditor*>(effect->getEditor());
    }
    SizedSettings settings;
    ScopedEnvironmentVariable display{"DISPLAY"};
    std::unique_ptr<Tressmor> effect;
    zelEditor* editor = nullptr;
};

// The first open of a new effect: every picture decoded (the effect made
// outside the timing).
void BM_EditorFirstOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sized = std::make_unique<SizedEditor>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        sized->editor->open(nullptr);
        state.PauseTiming();
        sized.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorFirstOpen)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

// The whole first use: the effect made (its editor reads the background's
// size) and its editor opened, so no picture work falls outside the timing
// at any size.
void BM_EditorMadeAndFirstOpened(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto settings = std::make_unique<SizedSettings>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        auto effect = std::make_unique<Tressmor>(quietHost);
        effect->getEditor()->open(nullptr);
        state.PauseTiming();
        effect.reset();
        settings.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorMadeAndFirstOpened)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EditorOpenAndClose(benchmark::State& state)
{
    SizedEditor sized(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sized.editor->open(nullptr);
        sized.editor->close();
    }
}
BENCHMARK(BM_EditorOpenAndClose)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EditorIdleNothingChanged(benchmark::State& state)
{
    SizedEditor sized(static_cast<int>(state.range(0)));
    sized.editor->open(nullptr);
    sized.editor->idle();
    for (auto _ : state)
        sized.editor->idle();
    sized.editor->close();
}
BENCHMARK(BM_EditorIdleNothingChanged)->Arg(100)->Arg(150)->Arg(200);

// A knob turned by the host between idles: one film-strip picture redrawn.
void BM_EditorIdleOneKnobChanged(benchmark::State& state)
{
    SizedEditor sized(static_cast<int>(state.range(0)));
    sized.editor->open(nullptr);
    sized.editor->idle();
    float value = 0.0f;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 1.0f / 32.0f;
        sized.editor->setParameter(kParamLoGain, value);
        sized.editor->idle();
    }
    sized.editor->close();
}
BENCHMARK(BM_EditorIdleOneKnobChanged)->Arg(100)->Arg(150)->Arg(200);

void BM_EditorFullRedraw(benchmark::State& state)
{
    SizedEditor sized(static_cast<int>(state.range(0)));
    sized.editor->open(nullptr);
    for (auto _ : state)
        sized.editor->getFrame()->draw();
    sized.editor->close();
}
BENCHMARK(BM_EditorFullRedraw)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

// The same editor opened and closed in a host's window of a private Xvfb
// server, as a host does it: the child window, its first picture put on the
// screen and everything taken down again. The first open of an instance
// decodes the pictures; later ones find them.
#include "xvfb_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

void BM_EditorOpenInWindow(benchmark::State& state)
{
    static XvfbDisplay server(1400, 800);
    if (server.failed()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    ScopedEnvironmentVariable display("DISPLAY");
    display.set(server.displayName());
    Display* host = XOpenDisplay(server.displayName().c_str());
    for (int attempt = 0; host == nullptr && attempt < 50; ++attempt) {
        usleep(20000);
        host = XOpenDisplay(server.displayName().c_str());
    }
    if (host == nullptr) {
        state.SkipWithError(("no connection to Xvfb " + server.displayName()).c_str());
        return;
    }
    Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1218, 668, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    {
        SizedEditor sized(static_cast<int>(state.range(0)));
        display.set(server.displayName());
        void* window = reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
        for (auto _ : state) {
            sized.editor->open(window);
            sized.editor->close();
        }
    }
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
}
BENCHMARK(BM_EditorOpenInWindow)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
