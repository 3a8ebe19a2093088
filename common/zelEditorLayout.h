// The editor's layout: every view of the window, in the order the editor
// creates it, with its tag, kind, rectangle and picture. The editor builds its
// window from this table and the artwork generator draws the background for
// it, so a control and the picture under it can never drift apart.
//
// Plain data only (no toolkit types), so that the build-time artwork generator
// can read it without linking anything; parameter controls are tagged with
// their parameter index, from the parameter facts. Rectangles are left, top,
// right, bottom in window pixels, right and bottom exclusive.
#pragma once

#include "zelParameterManager.h"

enum zelViewKind {
    kViewFilmKnob,      // film-strip knob, 33 pictures of 55 x 55
    kViewButton,        // two-picture on/off button
    kViewEngineKnob,    // vector knob in the dial colours
    kViewSelector,      // 4 x 2 engine selector
    kViewLabel,         // bitmap-font text naming an engine knob
    kViewMeter,         // band level meter
    kViewInfo,          // click area that shows the information picture
    kViewSize,          // the editor-size control: 1 x 3 cells on the title bar
    kViewOversampling,  // the Oversampling choice: 1 x 4 cells beside the size cells, where the edition has it
    kViewProgramName,   // the current program's name on the title bar
    kViewHint,          // the hint line: a readout of the control in hand, else the hint
};

struct zelLayoutRect {
    int left, top, right, bottom;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
};

struct zelLayoutEntry {
    long tag;  // parameter index for parameter controls, kFirstLabelTag..kHintTag otherwise
    zelViewKind kind;
    zelLayoutRect rect;
    long bitmap;            // resource number, 0 for none
    long knobParam;         // labels: the engine-knob parameter they name; else -1
    zelLayoutRect picture;  // the information picture's place; else empty
};

constexpr long kBitmapBackground = 10000;
constexpr long kBitmapSelector = 10015;
constexpr long kBitmapInfo = 10016;
constexpr long kBitmapSize = 10017;
constexpr long kBitmapHintBlank = 10018;
constexpr long kBitmapOversampling = 10019;
constexpr long kFontNumber = 20000;
// The same glyphs in the title bar's light ink, for texts on the dark chassis.
constexpr long kLightFontNumber = 20001;

constexpr int kEditorWidth = 609;
constexpr int kEditorHeight = 334;

constexpr int kFilmKnobPictures = 33;
constexpr int kFilmKnobSize = 55;
constexpr int kSelectorRows = 4;
constexpr int kSelectorColumns = 2;

// Tags of the views that are not parameter controls.
constexpr long kFirstLabelTag = 27;  // the nine engine-knob labels, 27..35
constexpr long kHiMeterTag = 36;
constexpr long kMidMeterTag = 37;
constexpr long kLoMeterTag = 38;
constexpr long kInfoTag = 39;
constexpr long kSizeTag = 40;
constexpr long kProgramNameTag = 41;
constexpr long kHintTag = 42;
static_assert(kFirstLabelTag >= kZelParameterCount, "view tags follow the parameter indices");

// The meter of each band (0 Lo, 1 Mid, 2 Hi).
constexpr long kMeterTags[kZelBandCount] = {kLoMeterTag, kMidMeterTag, kHiMeterTag};

// The editor's sizes, in percent, in the order of the size control's cells.
constexpr int kEditorSizes[] = {100, 150, 200};
constexpr int kEditorSizeCount = static_cast<int>(sizeof(kEditorSizes) / sizeof(kEditorSizes[0]));
constexpr int kSizeCellWidth = 27;

// The Oversampling cells, one per choice (kZelOversamplingTexts), in order.
// Where they are shown, the program name ends this far before them.
constexpr int kOversamplingCellWidth = 18;
constexpr int kProgramNameGap = 6;

constexpr zelLayoutRect kNoRect = {0, 0, 0, 0};

constexpr zelLayoutEntry kEditorLayout[] = {
    {kParamHiXoverFreq, kViewFilmKnob, {25, 106, 80, 161}, 10001, -1, kNoRect},
    {kParamLoXoverFreq, kViewFilmKnob, {25, 189, 80, 244}, 10002, -1, kNoRect},
    {kParamHiGain, kViewFilmKnob, {97, 57, 152, 112}, 10003, -1, kNoRect},
    {kParamMidGain, kViewFilmKnob, {97, 144, 152, 199}, 10004, -1, kNoRect},
    {kParamLoGain, kViewFilmKnob, {97, 235, 152, 290}, 10005, -1, kNoRect},
    {kParamFilterFrequency, kViewFilmKnob, {451, 57, 506, 112}, 10006, -1, kNoRect},
    {kParamFilterResonance, kViewFilmKnob, {451, 144, 506, 199}, 10007, -1, kNoRect},
    {kParamCompressor, kViewFilmKnob, {451, 235, 506, 290}, 10008, -1, kNoRect},
    {kParamInputLevel, kViewFilmKnob, {523, 106, 578, 161}, 10009, -1, kNoRect},
    {kParamOutputLevel, kViewFilmKnob, {523, 189, 578, 244}, 10010, -1, kNoRect},
    {kParamMode, kViewButton, {34, 273, 74, 324}, 10011, -1, kNoRect},
    {kParamHiActive, kViewButton, {161, 65, 191, 95}, 10012, -1, kNoRect},
    {kParamMidActive, kViewButton, {161, 152, 191, 182}, 10013, -1, kNoRect},
    {kParamLoActive, kViewButton, {161, 243, 191, 273}, 10014, -1, kNoRect},
    {kParamHiKnob1, kViewEngineKnob, {299, 60, 326, 87}, 0, -1, kNoRect},
    {kParamHiKnob2, kViewEngineKnob, {334, 60, 361, 87}, 0, -1, kNoRect},
    {kParamHiKnob3, kViewEngineKnob, {369, 60, 396, 87}, 0, -1, kNoRect},
    {kParamMidKnob1, kViewEngineKnob, {299, 154, 326, 181}, 0, -1, kNoRect},
    {kParamMidKnob2, kViewEngineKnob, {334, 154, 361, 181}, 0, -1, kNoRect},
    {kParamMidKnob3, kViewEngineKnob, {369, 154, 396, 181}, 0, -1, kNoRect},
    {kParamLoKnob1, kViewEngineKnob, {299, 247, 326, 274}, 0, -1, kNoRect},
    {kParamLoKnob2, kViewEngineKnob, {334, 247, 361, 274}, 0, -1, kNoRect},
    {kParamLoKnob3, kViewEngineKnob, {369, 247, 396, 274}, 0, -1, kNoRect},
    {kParamHiEngineType, kViewSelector, {237, 57, 288, 90}, kBitmapSelector, -1, kNoRect},
    {kParamMidEngineType, kViewSelector, {237, 151, 288, 184}, kBitmapSelector, -1, kNoRect},
    {kParamLoEngineType, kViewSelector, {237, 244, 288, 277}, kBitmapSelector, -1, kNoRect},
    {kFirstLabelTag + 0, kViewLabel, {296, 91, 329, 98}, 0, kParamHiKnob1, kNoRect},
    {kFirstLabelTag + 1, kViewLabel, {331, 91, 364, 98}, 0, kParamHiKnob2, kNoRect},
    {kFirstLabelTag + 2, kViewLabel, {366, 91, 399, 98}, 0, kParamHiKnob3, kNoRect},
    {kFirstLabelTag + 3, kViewLabel, {296, 185, 329, 192}, 0, kParamMidKnob1, kNoRect},
    {kFirstLabelTag + 4, kViewLabel, {331, 185, 364, 192}, 0, kParamMidKnob2, kNoRect},
    {kFirstLabelTag + 5, kViewLabel, {366, 185, 399, 192}, 0, kParamMidKnob3, kNoRect},
    {kFirstLabelTag + 6, kViewLabel, {296, 278, 329, 285}, 0, kParamLoKnob1, kNoRect},
    {kFirstLabelTag + 7, kViewLabel, {331, 278, 364, 285}, 0, kParamLoKnob2, kNoRect},
    {kFirstLabelTag + 8, kViewLabel, {366, 278, 399, 285}, 0, kParamLoKnob3, kNoRect},
    {kHiMeterTag, kViewMeter, {218, 58, 225, 89}, 0, -1, kNoRect},
    {kMidMeterTag, kViewMeter, {218, 152, 225, 183}, 0, -1, kNoRect},
    {kLoMeterTag, kViewMeter, {218, 245, 225, 276}, 0, -1, kNoRect},
    {kInfoTag, kViewInfo, {419, 299, 609, 334}, kBitmapInfo, -1, {206, 40, 410, 296}},
    {kSizeTag, kViewSize, {446, 11, 446 + kEditorSizeCount* kSizeCellWidth, 25}, kBitmapSize, -1, kNoRect},
    {kZelOversamplingParameter,
     kViewOversampling,
     {370, 11, 370 + kZelOversamplingChoices* kOversamplingCellWidth, 25},
     kBitmapOversampling,
     -1,
     kNoRect},
    {kProgramNameTag, kViewProgramName, {256, 17, 438, 26}, 0, -1, kNoRect},
    {kHintTag, kViewHint, {96, 311, 414, 321}, kBitmapHintBlank, -1, kNoRect},
};

constexpr int kEditorLayoutCount = static_cast<int>(sizeof(kEditorLayout) / sizeof(kEditorLayout[0]));

// The label tag of an engine-knob parameter (9..11, 13..15, 17..19), or -1.
constexpr long zelLabelTagFor(long knobParam)
{
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (entry.kind == kViewLabel && entry.knobParam == knobParam)
            return entry.tag;
    }
    return -1;
}

// The band (0 Lo, 1 Mid, 2 Hi) of a meter tag, or kNoBand.
constexpr int zelMeterBand(long tag)
{
    for (int band = 0; band < kZelBandCount; ++band) {
        if (kMeterTags[band] == tag)
            return band;
    }
    return kNoBand;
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
