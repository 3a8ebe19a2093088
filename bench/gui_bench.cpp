// Cost of the editor's redraws, offscreen: a whole window of the editor's size
// with nine vector knobs and three meters, and the idle pass that redraws the
// moving meters.
#include "CKXVKnob.h"
#include "CKXVMeter.h"
#include "gui.h"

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
            meters[row] = new CKXVMeter(CRect(218, 58 + 94 * row, 225, 89 + 94 * row), 36 + row, kMeter, kMeter,
                                        kMeter, kMeter);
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

} // namespace
