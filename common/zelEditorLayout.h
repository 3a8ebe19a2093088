// The editor's layout: every view of the window, in the order the editor
// creates it, with its tag, kind, rectangle and picture. The editor builds its
// window from this table and the artwork generator draws the background for
// it, so a control and the picture under it can never drift apart.
//
// Plain data only (no toolkit types), so that the build-time artwork generator
// can read it without linking anything. Rectangles are left, top, right,
// bottom in window pixels, right and bottom exclusive.
#pragma once

enum zelViewKind {
    kViewFilmKnob,     // film-strip knob, 33 pictures of 55 x 55
    kViewButton,       // two-picture on/off button
    kViewEngineKnob,   // vector knob in the dial colours
    kViewSelector,     // 4 x 2 engine selector
    kViewLabel,        // bitmap-font text naming an engine knob
    kViewMeter,        // band level meter
    kViewInfo,         // click area that shows the information picture
    kViewSize,         // the editor-size control: 1 x 3 cells on the title bar
    kViewProgramName,  // the current program's name on the title bar
    kViewHint,         // the hint line: a readout of the control in hand, else the hint
};

struct zelLayoutRect {
    int left, top, right, bottom;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
};

struct zelLayoutEntry {
    long tag;          // parameter index for parameter controls, 27..42 otherwise
    zelViewKind kind;
    zelLayoutRect rect;
    long bitmap;       // resource number, 0 for none
    long knobParam;    // labels: the engine-knob parameter they name; else -1
    zelLayoutRect picture; // the information picture's place; else empty
};

constexpr long kBitmapBackground = 10000;
constexpr long kBitmapSelector = 10015;
constexpr long kBitmapInfo = 10016;
constexpr long kBitmapSize = 10017;
constexpr long kBitmapHintBlank = 10018;
constexpr long kFontNumber = 20000;
// The same glyphs in the title bar's light ink, for texts on the dark chassis.
constexpr long kLightFontNumber = 20001;

constexpr int kEditorWidth = 609;
constexpr int kEditorHeight = 334;

constexpr int kFilmKnobPictures = 33;
constexpr int kFilmKnobSize = 55;
constexpr int kSelectorRows = 4;
constexpr int kSelectorColumns = 2;
constexpr long kInfoTag = 39;
constexpr long kSizeTag = 40;
constexpr long kProgramNameTag = 41;
constexpr long kHintTag = 42;

// The editor's sizes, in percent, in the order of the size control's cells.
constexpr int kEditorSizes[] = {100, 150, 200};
constexpr int kEditorSizeCount = static_cast<int>(sizeof(kEditorSizes) / sizeof(kEditorSizes[0]));
constexpr int kSizeCellWidth = 27;

constexpr zelLayoutRect kNoRect = {0, 0, 0, 0};

constexpr zelLayoutEntry kEditorLayout[] = {
    {0, kViewFilmKnob, {25, 106, 80, 161}, 10001, -1, kNoRect},
    {1, kViewFilmKnob, {25, 189, 80, 244}, 10002, -1, kNoRect},
    {2, kViewFilmKnob, {97, 57, 152, 112}, 10003, -1, kNoRect},
    {3, kViewFilmKnob, {97, 144, 152, 199}, 10004, -1, kNoRect},
    {4, kViewFilmKnob, {97, 235, 152, 290}, 10005, -1, kNoRect},
    {21, kViewFilmKnob, {451, 57, 506, 112}, 10006, -1, kNoRect},
    {22, kViewFilmKnob, {451, 144, 506, 199}, 10007, -1, kNoRect},
    {25, kViewFilmKnob, {451, 235, 506, 290}, 10008, -1, kNoRect},
    {23, kViewFilmKnob, {523, 106, 578, 161}, 10009, -1, kNoRect},
    {24, kViewFilmKnob, {523, 189, 578, 244}, 10010, -1, kNoRect},
    {8, kViewButton, {34, 273, 74, 324}, 10011, -1, kNoRect},
    {5, kViewButton, {161, 65, 191, 95}, 10012, -1, kNoRect},
    {6, kViewButton, {161, 152, 191, 182}, 10013, -1, kNoRect},
    {7, kViewButton, {161, 243, 191, 273}, 10014, -1, kNoRect},
    {9, kViewEngineKnob, {299, 60, 326, 87}, 0, -1, kNoRect},
    {10, kViewEngineKnob, {334, 60, 361, 87}, 0, -1, kNoRect},
    {11, kViewEngineKnob, {369, 60, 396, 87}, 0, -1, kNoRect},
    {13, kViewEngineKnob, {299, 154, 326, 181}, 0, -1, kNoRect},
    {14, kViewEngineKnob, {334, 154, 361, 181}, 0, -1, kNoRect},
    {15, kViewEngineKnob, {369, 154, 396, 181}, 0, -1, kNoRect},
    {17, kViewEngineKnob, {299, 247, 326, 274}, 0, -1, kNoRect},
    {18, kViewEngineKnob, {334, 247, 361, 274}, 0, -1, kNoRect},
    {19, kViewEngineKnob, {369, 247, 396, 274}, 0, -1, kNoRect},
    {12, kViewSelector, {237, 57, 288, 90}, kBitmapSelector, -1, kNoRect},
    {16, kViewSelector, {237, 151, 288, 184}, kBitmapSelector, -1, kNoRect},
    {20, kViewSelector, {237, 244, 288, 277}, kBitmapSelector, -1, kNoRect},
    {27, kViewLabel, {296, 91, 329, 98}, 0, 9, kNoRect},
    {28, kViewLabel, {331, 91, 364, 98}, 0, 10, kNoRect},
    {29, kViewLabel, {366, 91, 399, 98}, 0, 11, kNoRect},
    {30, kViewLabel, {296, 185, 329, 192}, 0, 13, kNoRect},
    {31, kViewLabel, {331, 185, 364, 192}, 0, 14, kNoRect},
    {32, kViewLabel, {366, 185, 399, 192}, 0, 15, kNoRect},
    {33, kViewLabel, {296, 278, 329, 285}, 0, 17, kNoRect},
    {34, kViewLabel, {331, 278, 364, 285}, 0, 18, kNoRect},
    {35, kViewLabel, {366, 278, 399, 285}, 0, 19, kNoRect},
    {36, kViewMeter, {218, 58, 225, 89}, 0, -1, kNoRect},
    {37, kViewMeter, {218, 152, 225, 183}, 0, -1, kNoRect},
    {38, kViewMeter, {218, 245, 225, 276}, 0, -1, kNoRect},
    {kInfoTag, kViewInfo, {419, 299, 609, 334}, kBitmapInfo, -1, {206, 40, 410, 296}},
    {kSizeTag, kViewSize, {446, 11, 446 + kEditorSizeCount * kSizeCellWidth, 25}, kBitmapSize, -1, kNoRect},
    {kProgramNameTag, kViewProgramName, {256, 17, 438, 26}, 0, -1, kNoRect},
    {kHintTag, kViewHint, {96, 311, 414, 321}, kBitmapHintBlank, -1, kNoRect},
};

constexpr int kEditorLayoutCount = static_cast<int>(sizeof(kEditorLayout) / sizeof(kEditorLayout[0]));

// The label tag of an engine-knob parameter (9..11, 13..15, 17..19), or -1.
constexpr long zelLabelTagFor(long knobParam)
{
    if (knobParam >= 9 && knobParam <= 11)
        return knobParam + 18;
    if (knobParam >= 13 && knobParam <= 15)
        return knobParam + 17;
    if (knobParam >= 17 && knobParam <= 19)
        return knobParam + 16;
    return -1;
}

// The entry with that tag, or null.
constexpr const zelLayoutEntry* zelFindLayoutEntry(long tag)
{
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (entry.tag == tag)
            return &entry;
    }
    return nullptr;
}
