/*
 * Drives the whole editor against a fake effect that records what the host would be told. The
 * editor is mostly opened without a window and draws into an image; the tests send mouse events at
 * places taken from the layout table, then read back control values, host events and pixels.
 * Changes from the effect apply at once on the user-interface thread, but wait for the next idle
 * when they come from another thread. Idle also draws and fetches the meter levels, so a test
 * calls it before looking at pixels that should have changed. Each test has its own settings
 * folder, so saved sizes do not leak between tests.
 */
#include "editor_test_support.h"

#include "CKXVKnob.h"
#include "CKXVMeter.h"
#include "midi_temp_config_home.h"
#include "zelHighlightFrame.h"
#include "zelIdentity.h"

#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using editortest::FakeEditorEffect;
using editortest::HostEvent;

namespace {

// Spreads the eight engine types over a parameter's range of 0 to 1: type 4, Clip, is 4 / 7, about
// 0.571.
constexpr float kEngine(int type)
{
    return static_cast<float>(type) / 7.0f;
}

CPoint centreOf(long tag)
{
    // The entry is used without a null check, so the tag must be in the layout table. The point is
    // in layout units, which are not pixels once the editor is scaled.
    const zelLayoutRect& r = zelFindLayoutEntry(tag)->rect;
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The middle of a selector cell, as its hit test counts rows and columns.
CPoint selectorCell(long tag, int choice)
{
    const zelLayoutRect& r = zelFindLayoutEntry(tag)->rect;
    // Choices run down a column before the next one starts, so the quotient is the column and the
    // remainder the row. Cells are 25 by 8 units inside a border; choice 0 has its middle at left
    // + 13, top + 6.
    int column = choice / kSelectorRows, row = choice % kSelectorRows;
    return CPoint(r.left + 1 + column * 25 + 12, r.top + 2 + row * 8 + 4);
}

bool isReddish(const CColor& c)
{
    // The sums are computed as int, so adding 60 to a bright channel does not wrap round as it
    // would in an unsigned char.
    return c.red > c.green + 60 && c.red > c.blue + 60;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size comes from the settings file or the screen: neither the
        // user's nor the desktop's here.
        display.unset();
        gdkScale.unset();
        // Made after the variables are cleared, so the editor starts out in the controlled
        // environment.
        effect = new FakeEditorEffect();
        editor = effect->makeEditor();
    }
    // The effect owns its editor and takes it along, open or not, so the editor is not deleted
    // here. A test that has deleted the effect leaves null, for which delete does nothing.
    void TearDown() override { delete effect; }

    void openOffscreen()
    {
        // A null parent means no window: the editor draws into a memory image that pixel can read
        // without a display.
        ASSERT_TRUE(editor->open(nullptr));
        ASSERT_NE(frame(), nullptr);
    }
    zelHighlightFrame* frame() { return editor->getHighlightFrame(); }
    CControl* control(long tag) { return frame()->getControlFromID(tag); }
    // Null when the tag belongs to another kind of control, as only these knobs can be cast to
    // CKXVKnob.
    CKXVKnob* engineKnob(long tag) { return dynamic_cast<CKXVKnob*>(control(tag)); }
    CKXTextDisplay* label(long tag) { return editor->getTextDisplay(tag); }

    void press(CPoint where, long buttons) { frame()->onMouseDown(where, buttons); }
    void drag(CPoint where, long buttons) { frame()->onMouseMoved(where, buttons); }
    void release(CPoint where, long buttons) { frame()->onMouseUp(where, buttons); }
    void click(CPoint where, long buttons = kLButton)
    {
        press(where, buttons);
        release(where, buttons);
    }
    // Reads the picture as it was last drawn. A value changed a moment ago shows here only after
    // an idle.
    CColor pixel(CCoord x, CCoord y) { return frame()->getPixel(x, y); }

    // gtest calls TearDown before it destroys the fixture's members, so the effect and its editor
    // are gone before the settings folder and the variables are put back.
    TempConfigHome config;
    ScopedEnvironmentVariable display{"DISPLAY"};
    ScopedEnvironmentVariable gdkScale{"GDK_SCALE"};
    FakeEditorEffect* effect = nullptr;
    zelEditor* editor = nullptr;
};

// ---- window and layout

TEST_F(EditorTest, RectangleIsTheBackgroundsSizeBeforeAnyOpen)
{
    ERect* rect = nullptr;
    // A host asks for the rectangle before it provides a window, so the answer cannot depend on a
    // frame.
    ASSERT_TRUE(editor->getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_TRUE(effect->getAeffect()->flags & effFlagsHasEditor);
}

TEST_F(EditorTest, EveryParameterControlIsFoundByItsTagAtItsRectangle)
{
    openOffscreen();
    struct Expected {
        zelViewKind kind;
        const char* type;
    };
    const Expected kinds[] = {
        {kViewFilmKnob, "CAnimKnob"},       {kViewButton, "CKXMovieButton"}, {kViewEngineKnob, "CKXVKnob"},
        {kViewSelector, "CSelectorSwitch"}, {kViewMeter, "CKXVMeter"},       {kViewInfo, "CSplashScreen"},
        {kViewSize, "CSelectorSwitch"},
    };
    // Counts the controls whose tags are parameter indices. The total below then shows that no
    // parameter was left without a control.
    int parameterControls = 0;
    for (const zelLayoutEntry& entry : kEditorLayout) {
        SCOPED_TRACE("tag " + std::to_string(entry.tag));
        // An edition without the Oversampling choice (as VST 2.4) shows no cells for it.
        if (entry.kind == kViewOversampling) {
            EXPECT_EQ(control(entry.tag), nullptr);
            continue;
        }
        if (entry.kind == kViewProgramName || entry.kind == kViewHint) {
            // Texts and labels are views without a control tag, so they are reached through the
            // editor's own getters and a search by tag must not find them.
            CKXTextDisplay* text = entry.kind == kViewHint ? editor->getHintLine() : editor->getProgramNameView();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(control(entry.tag), nullptr);
            EXPECT_EQ(text->getViewSize(), CRect(entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom));
            continue;
        }
        if (entry.kind == kViewLabel) {
            EXPECT_EQ(control(entry.tag), nullptr);
            ASSERT_NE(label(entry.tag), nullptr);
            EXPECT_EQ(label(entry.tag)->getViewSize(),
                      CRect(entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom));
            EXPECT_EQ(label(entry.tag)->getJustification(), 1);
            continue;
        }
        CControl* found = control(entry.tag);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getTag(), entry.tag);
        // The information area has two rectangles in the layout, one for the click and one for its
        // picture, so its view size is not compared.
        if (entry.kind != kViewInfo) {
            EXPECT_EQ(found->getViewSize(),
                      CRect(entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom));
        }
        for (const Expected& e : kinds) {
            if (e.kind == entry.kind) {
                EXPECT_TRUE(found->isTypeOf(e.type)) << e.type;
            }
        }
        if (entry.tag < kZelParameterCount)
            ++parameterControls;
    }
    EXPECT_EQ(parameterControls, kZelParameterCount);
    // Each layout entry becomes one view except the Oversampling cells, which this effect does not
    // offer.
    EXPECT_EQ(frame()->getNbViews(), kEditorLayoutCount - 1);
}

TEST_F(EditorTest, OpenShowsTheEffectsValuesAndDrawsTheFirstPictureAtOnce)
{
    // Written straight into the fake effect, with no call to the editor, so the controls can only
    // get these values by reading the effect during open.
    effect->values[kParamFilterFrequency] = 0.8f;
    effect->values[kParamMidActive] = 1.0f;
    openOffscreen();
    EXPECT_FLOAT_EQ(control(kParamFilterFrequency)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(control(kParamMidActive)->getValue(), 1.0f);
    // No idle yet: the title bar is drawn already (the image starts black).
    CColor title = pixel(5, 5);
    EXPECT_FALSE(title == kBlackCColor);
    CBitmap backgroundPicture(kBitmapBackground);
    ASSERT_TRUE(backgroundPicture.isLoaded());
}

TEST_F(EditorTest, OpenWithAWindowButNoDisplayFailsCleanlyAndTheRectangleStillAnswers)
{
    const char* old = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may stop being valid once the environment changes.
    std::string saved = old != nullptr ? old : "";
    unsetenv("DISPLAY");
    EXPECT_FALSE(editor->open(reinterpret_cast<void*>(uintptr_t(0x400001))));
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_FALSE(editor->isOpen());
    ERect* rect = nullptr;
    EXPECT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, kEditorWidth);
    // The failed open leaves the editor closed. Hosts may go on calling it, so idle and
    // setParameter have to cope with having no frame.
    editor->idle();
    editor->setParameter(kParamHiEngineType, kEngine(3));
    if (old != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(EditorTest, ReopeningShowsCurrentValuesAndNames)
{
    openOffscreen();
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    // Changes while closed reach the effect only.
    effect->setParameter(kParamHiEngineType, kEngine(4));  // Clip: GAIN, LO, HI
    effect->setParameter(kParamHiKnob2, 0.3f);
    // Opening reads the effect afresh. The labels have to follow the engine type as well as the
    // knob values, or the band would still show Thru's dashes.
    openOffscreen();
    EXPECT_FLOAT_EQ(control(kParamHiKnob2)->getValue(), 0.3f);
    EXPECT_FLOAT_EQ(control(kParamHiEngineType)->getValue(), kEngine(4));
    EXPECT_EQ(label(27)->getText(), "GAIN");
    EXPECT_EQ(label(28)->getText(), "LO");
    EXPECT_EQ(label(29)->getText(), "HI");
    EXPECT_TRUE(engineKnob(kParamHiKnob3)->getEnabled());
}

TEST_F(EditorTest, OpenAndCloseManyTimesGivesEverythingBack)
{
    // Checked for leaks under AddressSanitizer; here it must simply hold up.
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(editor->open(nullptr));
        editor->setParameter(kParamLoEngineType, kEngine(cycle % 8));
        // The highlight is still on when close runs, so the editor is torn down with a control
        // marked and must start the next cycle from a clean state.
        editor->highlightControl(cycle % kZelParameterCount, true);
        editor->idle();
        editor->close();
    }
    EXPECT_EQ(editor->getFrame(), nullptr);
}

TEST_F(EditorTest, AnEditorStillOpenWhenTheEffectDiesIsTornDown)
{
    openOffscreen();
    editor->idle();
    delete effect;
    // Keeps TearDown from deleting the effect a second time.
    effect = nullptr;
}

// ---- engine knobs and their labels

TEST_F(EditorTest, ChoosingThruOnTheLoSelectorDisablesItsKnobsAndDimsTheLabels)
{
    // Starting with all three knobs in use makes the later dimming a real change. Labels have tags
    // of their own: 27 to 29 for Hi, 30 to 32 for Mid and 33 to 35 for Lo.
    effect->values[kParamLoEngineType] = kEngine(4);  // Clip uses all three knobs
    openOffscreen();
    for (long tag : {33, 34, 35})
        EXPECT_EQ(label(tag)->getAlpha(), kLabelAlphaEnabled);
    effect->clearHostEvents();

    click(selectorCell(kParamLoEngineType, 0), kLButton);

    // One click is one complete gesture: the begin and end calls bracket the value, so the host
    // can record it as a single edit. Begin and end carry no value and are compared with 0.
    std::vector<HostEvent> expected = {{HostEvent::kBeginEdit, kParamLoEngineType, 0.0f},
                                       {HostEvent::kAutomate, kParamLoEngineType, 0.0f},
                                       {HostEvent::kEndEdit, kParamLoEngineType, 0.0f}};
    EXPECT_EQ(effect->hostEvents(), expected);
    for (int k = 0; k < kZelKnobsPerBand; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(engineKnob(kParamLoKnob1 + k)->getEnabled());
        EXPECT_EQ(engineKnob(kParamLoKnob1 + k)->getCurrentOutlineColor(), kColorDialOutlineDisabled);
        EXPECT_EQ(label(zelLabelTagFor(kParamLoKnob1 + k))->getAlpha(), kLabelAlphaDisabled);
        EXPECT_TRUE(label(zelLabelTagFor(kParamLoKnob1 + k))->getTransparency());
        EXPECT_EQ(label(33 + k)->getText(), kKnobNameStrs[0][k]);
    }
    // The other bands are untouched.
    EXPECT_EQ(label(30)->getAlpha(), kLabelAlphaDisabled);  // Mid runs Thru too
    EXPECT_EQ(effect->getParameter(kParamLoEngineType), 0.0f);
}

TEST_F(EditorTest, ANewEngineRelabelsItsBandAtOnceAndTheLabelsShowIt)
{
    openOffscreen();
    editor->idle();
    const zelLayoutRect& r = zelFindLayoutEntry(30)->rect;
    // Counts dark pixels in the first Mid label. A pixel is dark when its channels add up to less
    // than 300 of a possible 765, which tells letters from the background without comparing exact
    // colours.
    auto labelInk = [&] {
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                CColor c = pixel(x, y);
                dark += c.red + c.green + c.blue < 300 ? 1 : 0;
            }
        }
        return dark;
    };
    int thruInk = labelInk();
    effect->setParameter(kParamMidEngineType, kEngine(7));  // RingMod: AMT, FREQ, SHAPE
    EXPECT_EQ(label(30)->getText(), "AMT");
    EXPECT_EQ(label(32)->getText(), "SHAPE");
    EXPECT_EQ(label(31)->getAlpha(), kLabelAlphaEnabled);
    EXPECT_TRUE(engineKnob(kParamMidKnob3)->getEnabled());
    editor->idle();
    // "AMT" at full strength has far more dark pixels than a dimmed "-". The margin of 10 keeps a
    // few stray pixels from passing as a new label.
    EXPECT_GT(labelInk(), thruInk + 10);
}

TEST_F(EditorTest, EveryKnobNameHasItsOwnGlyphsInTheEditorFont)
{
    CVudezizoResource font(kFontNumber);
    ASSERT_GT(font.getGlyphCount(), 0);
    for (int type = 0; type < kZelEngineCount; ++type) {
        for (int knob = 0; knob < kZelKnobsPerBand; ++knob) {
            for (const char* c = kKnobNameStrs[type][knob]; *c != 0; ++c) {
                CVudezizoCharInfo info = font.getCharacterInfo(*c);
                // Comparing the code shows that the glyph belongs to this very character and does
                // not stand in for another. The cast is needed because plain char may be signed.
                EXPECT_EQ(info.code, static_cast<unsigned char>(*c)) << kKnobNameStrs[type][knob];
                // The label views are 7 pixels high.
                EXPECT_LE(info.height, 7);
            }
        }
    }
}

TEST_F(EditorTest, NamesFitTheirLabels)
{
    openOffscreen();
    for (int type = 0; type < kZelEngineCount; ++type) {
        effect->setParameter(kParamHiEngineType, kEngine(type));
        for (long tag : {27, 28, 29}) {
            CKXTextDisplay* l = label(tag);
            // The text is centred, so a name wider than its view would start left of it. The
            // second check keeps the start in the left half, as centred text cannot begin past the
            // middle.
            CCoord start = l->startPenX();
            EXPECT_GE(start, l->getViewSize().left) << l->getText();
            EXPECT_LE(2 * (start - l->getViewSize().left), l->getViewSize().width()) << l->getText();
        }
    }
}

// ---- gestures

TEST_F(EditorTest, CommandShiftClickOnMidKnob2AsksToLearnTag14WithoutMovingIt)
{
    // RingMod uses all three knobs, so knob 2 is enabled here and an ordinary drag would move it.
    effect->values[kParamMidEngineType] = kEngine(7);
    effect->values[kParamMidKnob2] = 0.25f;
    openOffscreen();
    effect->clearHostEvents();
    CPoint at = centreOf(kParamMidKnob2);

    press(at, kLButton | kControl | kShift);
    // Forty units upward would raise the value in a normal drag. After a learn click the movement
    // has to be swallowed up to the release, with no gesture reported to the host.
    drag(CPoint(at.x, at.y - 40), kLButton | kControl | kShift);
    release(CPoint(at.x, at.y - 40), kLButton | kControl | kShift);

    EXPECT_EQ(effect->specialClicks, std::vector<int>{kParamMidKnob2});
    EXPECT_FLOAT_EQ(control(kParamMidKnob2)->getValue(), 0.25f);
    EXPECT_TRUE(effect->hostEvents().empty());
    EXPECT_EQ(frame()->getPupilControl(), control(kParamMidKnob2));
    editor->idle();
    const CRect& bounds = control(kParamMidKnob2)->getViewSize();
    EXPECT_EQ(pixel(bounds.left, bounds.top), kWhiteCColor);
    // Right and bottom lie just outside the rectangle, so the last pixel inside is one less in
    // each direction.
    EXPECT_EQ(pixel(bounds.right - 1, bounds.bottom - 1), kWhiteCColor);

    // Clicking it again cancels the learn and the outline goes.
    click(at, kLButton | kControl | kShift);
    EXPECT_EQ(frame()->getPupilControl(), nullptr);
    editor->idle();
    EXPECT_FALSE(pixel(bounds.left, bounds.top) == kWhiteCColor);
}

TEST_F(EditorTest, LearnWorksOnADisabledKnobAndOnEveryKindOfParameterControl)
{
    openOffscreen();  // every band runs Thru: its knobs are disabled
    // The tags cover engine knobs, a film knob, buttons and a selector. Each click arms a new
    // control while the previous one is still armed, so the outline must move on and not pile up.
    for (long tag : {kParamHiKnob1, kParamHiXoverFreq, kParamMode, kParamLoEngineType, kParamLoActive}) {
        click(centreOf(tag), kLButton | kControl | kShift);
        EXPECT_EQ(effect->specialClicks.back(), tag);
        EXPECT_EQ(frame()->getPupilControl(), control(tag)) << tag;
    }
    EXPECT_TRUE(effect->hostEvents().empty());
}

TEST_F(EditorTest, ShiftOnlyDragMovesTheKnobFinely)
{
    effect->values[kParamMidEngineType] = kEngine(7);
    effect->values[kParamMidKnob2] = 0.5f;
    openOffscreen();
    editor->setKnobMode(kCircularMode);  // the frame keeps knobs linear anyway
    effect->clearHostEvents();
    CPoint at = centreOf(kParamMidKnob2);

    press(at, kLButton | kShift);
    drag(CPoint(at.x, at.y - 20), kLButton | kShift);
    release(CPoint(at.x, at.y - 20), kLButton | kShift);

    EXPECT_TRUE(effect->specialClicks.empty());
    // Twenty units with shift held add 0.01, or 0.0005 a unit, so a fine drag over the whole range
    // would take 2000 units.
    EXPECT_NEAR(control(kParamMidKnob2)->getValue(), 0.51f, 1e-5f);
    std::vector<HostEvent> events = effect->hostEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], (HostEvent{HostEvent::kBeginEdit, kParamMidKnob2, 0.0f}));
    EXPECT_EQ(events[1].kind, HostEvent::kAutomate);
    // Exact equality on purpose: the host, the control and the effect have to hold the same float,
    // not three roundings of it.
    EXPECT_EQ(events[1].value, control(kParamMidKnob2)->getValue());
    EXPECT_EQ(events[2], (HostEvent{HostEvent::kEndEdit, kParamMidKnob2, 0.0f}));
    EXPECT_EQ(effect->getParameter(kParamMidKnob2), control(kParamMidKnob2)->getValue());
}

TEST_F(EditorTest, CommandOnlyClickSetsAKnobToItsDefaultAndReportsIt)
{
    struct Case {
        long tag;
        float before;
    };
    // The starting values all differ from the default of 0.5, so a click that did nothing could
    // not pass.
    const Case cases[] = {{kParamMidKnob2, 0.2f}, {kParamFilterFrequency, 0.9f}, {kParamInputLevel, 0.0f}};
    effect->values[kParamMidEngineType] = kEngine(7);
    for (const Case& c : cases)
        effect->values[c.tag] = c.before;
    openOffscreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        effect->clearHostEvents();
        click(centreOf(c.tag), kLButton | kControl);
        EXPECT_FLOAT_EQ(control(c.tag)->getValue(), 0.5f);
        // The tags are long, and braces do not allow a narrowing conversion without a cast.
        std::vector<HostEvent> expected = {{HostEvent::kBeginEdit, static_cast<VstInt32>(c.tag), 0.0f},
                                           {HostEvent::kAutomate, static_cast<VstInt32>(c.tag), 0.5f},
                                           {HostEvent::kEndEdit, static_cast<VstInt32>(c.tag), 0.0f}};
        EXPECT_EQ(effect->hostEvents(), expected);
    }
    EXPECT_TRUE(effect->specialClicks.empty());
}

TEST_F(EditorTest, ButtonClickTogglesAndIsBracketed)
{
    openOffscreen();
    effect->clearHostEvents();
    click(centreOf(kParamMode));
    std::vector<HostEvent> expected = {{HostEvent::kBeginEdit, kParamMode, 0.0f},
                                       {HostEvent::kAutomate, kParamMode, 1.0f},
                                       {HostEvent::kEndEdit, kParamMode, 0.0f}};
    EXPECT_EQ(effect->hostEvents(), expected);
    EXPECT_EQ(effect->getParameter(kParamMode), 1.0f);
}

// The effect rounds Mode to the nearest choice: 0.5 runs "Series", and the
// button shows it and toggles from it.
TEST_F(EditorTest, ModeButtonShowsTheModeTheEffectRuns)
{
    openOffscreen();
    struct Case {
        float host;
        float shown;
    };
    for (Case c : {Case{0.0f, 0.0f}, Case{0.49f, 0.0f}, Case{0.5f, 1.0f}, Case{0.7f, 1.0f}, Case{1.0f, 1.0f}}) {
        editor->setParameter(kParamMode, c.host);
        EXPECT_EQ(control(kParamMode)->getValue(), c.shown) << c.host;
    }
    // Here the host's value lies between the two choices. The button shows 1 for it, so the click
    // has to give 0, the opposite of what is shown.
    editor->setParameter(kParamMode, 0.5f);
    effect->clearHostEvents();
    click(centreOf(kParamMode));
    EXPECT_EQ(effect->getParameter(kParamMode), 0.0f);
}

TEST_F(EditorTest, TheInformationAreaShowsItsPictureAndTellsTheHostNothing)
{
    openOffscreen();
    editor->idle();
    effect->clearHostEvents();
    const zelLayoutEntry& info = *zelFindLayoutEntry(kInfoTag);
    CPoint inside((info.rect.left + info.rect.right) / 2, (info.rect.top + info.rect.bottom) / 2);

    click(inside);
    editor->idle();
    EXPECT_TRUE(editor->getSplash()->isShown());
    CBitmap picture(kBitmapInfo);
    ASSERT_EQ(picture.getWidth(), info.picture.width());
    ASSERT_EQ(picture.getHeight(), info.picture.height());
    cairo_surface_t* surface = picture.getSurface();
    // Cairo may hold back drawing, and its documentation asks for a flush before the pixels are
    // read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (CPoint p : {CPoint(3, 3), CPoint(100, 128), CPoint(190, 250)}) {
        uint32_t argb;
        // Each pixel is a 32-bit word in the machine's byte order with red in bits 16 to 23, so
        // shifting works on any machine. memcpy reads it without breaking the aliasing rules.
        std::memcpy(&argb, data + p.y * stride + p.x * 4, 4);
        CColor expected = {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                           static_cast<unsigned char>(argb), 255};
        EXPECT_EQ(pixel(info.picture.left + p.x, info.picture.top + p.y), expected);
    }

    // Command-shift on it does not start a learn; the next click hides it.
    click(CPoint(300, 200), kLButton | kControl | kShift);
    EXPECT_TRUE(effect->specialClicks.empty());
    EXPECT_FALSE(editor->getSplash()->isShown());
    editor->idle();
    EXPECT_TRUE(effect->hostEvents().empty());
    for (int i = 0; i < kZelParameterCount; ++i)
        EXPECT_EQ(effect->getParameter(i), 0.0f);
}

// ---- changes from the effect

TEST_F(EditorTest, HostChangesMoveControlsWithoutEchoingAutomation)
{
    openOffscreen();
    editor->idle();
    CPoint knob = centreOf(kParamHiGain);
    CColor before = pixel(knob.x + 17, knob.y - 17);  // on the value arc
    // The effect passes the change to the editor, which moves the control at once; only the
    // picture waits for idle. Reporting it as automation would send the host's own change back to
    // it.
    effect->setParameter(kParamHiGain, 1.0f);
    EXPECT_FLOAT_EQ(control(kParamHiGain)->getValue(), 1.0f);
    editor->idle();
    EXPECT_FALSE(pixel(knob.x + 17, knob.y - 17) == before);
    EXPECT_TRUE(effect->hostEvents().empty());
}

TEST_F(EditorTest, IndicesOutsideTheParametersAreIgnoredAndClosedMeansNothing)
{
    // Closed: nothing to change, and nothing kept for later.
    editor->setParameter(kParamHiEngineType, kEngine(4));
    editor->highlightControl(kParamHiKnob1, true);
    openOffscreen();
    EXPECT_FLOAT_EQ(control(kParamHiEngineType)->getValue(), 0.0f);
    EXPECT_EQ(label(27)->getText(), "-");
    editor->idle();
    EXPECT_EQ(frame()->getPupilControl(), nullptr);

    // 26 is the first number past the parameters, and 27 is the tag of a label, so a tag that
    // exists in the layout is still no parameter. None of these calls may change a control, now or
    // at a later idle.
    for (VstInt32 index : {26, 27, 36, 39, 1000, -1}) {
        editor->setParameter(index, 1.0f);
        editor->idle();
    }
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (CControl* c = control(entry.tag)) {
            EXPECT_FLOAT_EQ(c->getValue(), 0.0f) << entry.tag;
        }
    }
    EXPECT_FALSE(editor->getSplash()->isShown());
}

TEST_F(EditorTest, MetersShowTheLiftedLevelsAfterIdle)
{
    struct Case {
        float level;
        float shown;
    };
    // Levels are limited to 1 and then lifted to 1 - (1 - x)^2, so quiet signals show better: 0.5
    // gives 0.75 and 0.25 gives 0.4375. Without the limit 1.7 would drop to 0.51. Negative levels
    // are not held at 0: -0.5 gives 1 - 2.25 = -1.25.
    const Case cases[] = {{1.7f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.75f}, {0.25f, 0.4375f}, {0.0f, 0.0f}, {-0.5f, -1.25f}};
    openOffscreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        effect->meterHi = c.level;
        effect->meterMid = c.level;
        effect->meterLo = c.level;
        editor->idle();
        for (int band = 0; band < kZelBandCount; ++band)
            EXPECT_FLOAT_EQ(editor->getMeter(band)->getValue(), c.shown);
    }
}

TEST_F(EditorTest, AFullMeterFillsItsRectangleAndAnEmptyOneShowsNone)
{
    openOffscreen();
    effect->meterHi = 1.7f;
    effect->meterLo = 0.0f;
    editor->idle();  // values in
    editor->idle();  // drawn
    const CRect& hi = editor->getMeter(2)->getViewSize();
    const CRect& lo = editor->getMeter(0)->getViewSize();
    // Meter 2 is Hi and meter 0 is Lo. A full meter is lit from its top row to its bottom row; the
    // empty one is checked at the bottom, where the smallest level would show.
    EXPECT_TRUE(isReddish(pixel(hi.left + 3, hi.top)));
    EXPECT_TRUE(isReddish(pixel(hi.left + 3, hi.bottom - 1)));
    EXPECT_FALSE(isReddish(pixel(lo.left + 3, lo.bottom - 1)));
}

TEST_F(EditorTest, TheSelectorPictureMarksTheChosenEngineOnly)
{
    openOffscreen();
    for (int type = 0; type < kZelEngineCount; ++type) {
        SCOPED_TRACE(type);
        effect->setParameter(kParamHiEngineType, kEngine(type));
        editor->idle();
        for (int choice = 0; choice < kZelEngineCount; ++choice) {
            CPoint cell = selectorCell(kParamHiEngineType, choice);
            // The cell's top row: background, never a letter.
            EXPECT_EQ(isReddish(pixel(cell.x - 11, cell.y - 4)), choice == type) << choice;
        }
    }
}

// ---- other threads (the ThreadSanitizer run picks these by their suite's name)

using EditorThreadsTest = EditorTest;

TEST_F(EditorThreadsTest, ChangesFromAnotherThreadWaitForTheNextIdle)
{
    openOffscreen();
    std::thread audio([&] {
        effect->setParameter(kParamHiEngineType, kEngine(6));  // Degrade: RATE, BITS, ERR
        editor->highlightControl(kParamInputLevel, true);
    });
    // Waiting for the thread to end makes the next checks certain: both changes have been handed
    // over, yet nothing may show before idle.
    audio.join();
    EXPECT_FLOAT_EQ(control(kParamHiEngineType)->getValue(), 0.0f);
    EXPECT_EQ(label(27)->getText(), "-");
    EXPECT_EQ(frame()->getPupilControl(), nullptr);

    editor->idle();
    EXPECT_FLOAT_EQ(control(kParamHiEngineType)->getValue(), kEngine(6));
    EXPECT_EQ(label(27)->getText(), "RATE");
    EXPECT_EQ(label(29)->getText(), "ERR");
    EXPECT_EQ(frame()->getPupilControl(), control(kParamInputLevel));
}

TEST_F(EditorThreadsTest, AWaitingHighlightIsAppliedBeforeAnImmediateOne)
{
    openOffscreen();
    click(centreOf(kParamCompressor), kLButton | kControl | kShift);  // arm 25
    // The learn completes on the audio thread...
    std::thread audio([&] { effect->completeLearn(); });
    audio.join();
    // ...and before the next idle the user arms another control.
    click(centreOf(kParamLoGain), kLButton | kControl | kShift);
    // The completed learn left a highlight-off waiting for control 25. If it were applied after
    // the second click, it could take the new outline away, so the click itself has to apply what
    // waits before it arms the next control.
    editor->idle();
    EXPECT_EQ(frame()->getPupilControl(), control(kParamLoGain));
}

TEST_F(EditorThreadsTest, TheLatestValueFromAnotherThreadWins)
{
    openOffscreen();
    std::thread audio([&] {
        // No idle runs in between, so 101 values pile up and only the last, 1.0, may reach the
        // control. The highlight goes on and off again, and that order must hold too.
        for (int i = 0; i <= 100; ++i)
            effect->setParameter(kParamOutputLevel, i / 100.0f);
        editor->highlightControl(kParamHiKnob1, true);
        editor->highlightControl(kParamHiKnob1, false);
    });
    audio.join();
    editor->idle();
    EXPECT_FLOAT_EQ(control(kParamOutputLevel)->getValue(), 1.0f);
    EXPECT_EQ(frame()->getPupilControl(), nullptr);
}

// Run under ThreadSanitizer: a MIDI thread changes parameters and completes
// learns while the user-interface thread idles, draws and arms learns.
TEST_F(EditorThreadsTest, AMidiThreadAndTheUserInterfaceThreadShareTheEditorSafely)
{
    effect->values[kParamMidEngineType] = kEngine(7);
    openOffscreen();
    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int i = 0; i < 3000; ++i) {
            // 7 and 26 share no factor, so the index goes through all 26 parameters before it
            // repeats, engine types among them.
            int index = (i * 7) % kZelParameterCount;
            effect->setParameter(index, static_cast<float>(i % 8) / 7.0f);
            if (i % 50 == 0)
                effect->completeLearn();
            effect->meterMid = static_cast<float>(i % 100) / 100.0f;
        }
        done = true;
    });
    int passes = 0;
    // At least 20 passes are made even if the other thread finishes first, so drawing and learn
    // clicks run in any case.
    while (!done || passes < 20) {
        editor->idle();
        // An ERect lists top, left, bottom, right, so this area is 210 wide and 260 high.
        ERect area = {40, 200, 300, 410};
        editor->draw(&area);
        if (passes % 5 == 0)
            click(centreOf(kParamMidKnob1 + passes % 3), kLButton | kControl | kShift);
        ++passes;
    }
    midi.join();
    // After the join nothing new can arrive, so one more idle takes over whatever the last pass
    // left waiting. Only then can controls and effect be compared.
    editor->idle();
    for (int index = 0; index < kZelParameterCount; ++index) {
        // The Mode button shows the choice the effect runs.
        float expected = effect->getParameter(index);
        if (index == kParamMode)
            expected = expected >= 0.5f ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(control(index)->getValue(), expected) << index;
    }
}

}  // namespace

namespace {

// ---- sizes

TEST_F(EditorTest, TheSavedSizeScalesTheRectangleAndTheFrameButNotTheLayout)
{
    std::filesystem::create_directories(config.brackwater());
    // Written before the first getRect, which is when the editor needs a size.
    writeWholeFile(config.mapFile(kTressmorIdentity.settingsFileName), "editor-size 150\n");
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 913);
    EXPECT_EQ(rect->bottom, 501);
    openOffscreen();
    EXPECT_EQ(frame()->getScale(), 1.5);
    // Views keep their layout coordinates at any size; only the image behind them grows. That is
    // why the click below can use an unscaled point.
    EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, kEditorWidth, kEditorHeight));
    EXPECT_EQ(cairo_image_surface_get_width(frame()->getImageSurface()), 913);
    // The controls answer at their layout places.
    effect->clearHostEvents();
    click(centreOf(kParamMode));
    EXPECT_EQ(effect->getParameter(kParamMode), 1.0f);
}

// A closed editor keeps what it read while the file stays the same, and takes
// a new version of the file (another instance chose a size) at once.
TEST_F(EditorTest, AClosedEditorFollowsTheSettingsFileWhenItChanges)
{
    std::filesystem::create_directories(config.brackwater());
    const std::filesystem::path file = config.mapFile(kTressmorIdentity.settingsFileName);
    writeWholeFile(file, "editor-size 150\n");
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 913);
    // Asked again with the file unchanged, the answer must stay the same.
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 913);
    // Written as the settings file is, by a rename: another version.
    writeWholeFile(file.string() + ".new", "editor-size 200\n");
    std::filesystem::rename(file.string() + ".new", file);
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 2 * kEditorWidth);
    std::filesystem::remove(file);
    // With the file gone no saved size is left, and the host's scale of 1.0 gives the plain width
    // again.
    editor->setHostScale(1.0);
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, kEditorWidth);
}

TEST_F(EditorTest, SettingValuesThatAreNoSizeOfOursAreIgnored)
{
    // The whole text has to be one of the offered sizes. "150%", " 150" and "1500" would get
    // through a parser that skips blanks or stops early, and 175 is a number but not an offered
    // size. 0 means no size.
    const char* const refused[] = {"", "0", "99", "175", "300", "150%", " 150", "1500", "abc", "-150"};
    for (const char* value : refused)
        EXPECT_EQ(zelEditor::sizeFromSetting(value), 0) << value;
    for (int size : kEditorSizes)
        EXPECT_EQ(zelEditor::sizeFromSetting(std::to_string(size)), size);
}

TEST_F(EditorTest, ARefusedSizeKeepsTheEditorAndSaysSoAndTheSizeControlIsNoParameter)
{
    openOffscreen();
    editor->idle();
    effect->clearHostEvents();
    CControl* size = editor->getSizeControl();
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->getValue(), 0.0f);
    const zelLayoutRect& r = zelFindLayoutEntry(kSizeTag)->rect;
    // The 200 % cell; the fake host answers 0 to audioMasterSizeWindow.
    click(CPoint(r.left + 1 + 2 * kSizeCellWidth + 10, (r.top + r.bottom) / 2));
    editor->idle();
    // A host that refuses leaves everything as it was: the scale, the rectangle and the marked
    // cell go back to 100 %, and the hint tells the user why. Nothing is saved either, or the next
    // editor would open at a size this host refused.
    EXPECT_EQ(editor->getScale(), 1.0);
    EXPECT_EQ(frame()->getScale(), 1.0);
    EXPECT_EQ(size->getValue(), 0.0f);
    EXPECT_EQ(editor->getHintText(), "The host kept the editor at 100%");
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_TRUE(effect->hostEvents().empty());
    EXPECT_FALSE(std::filesystem::exists(config.mapFile(kTressmorIdentity.settingsFileName)));
    // Still working: a button click reaches the host.
    click(centreOf(kParamMode));
    // Begin, value and end: one complete gesture.
    EXPECT_EQ(effect->hostEvents().size(), 3u);
}

// ---- the Oversampling choice

// The effect of an edition that has the Oversampling choice: its value,
// gestures and texts as the core gives them, the latency per choice.
class FakeOversamplingEffect : public FakeEditorEffect {
public:
    bool hasOversampling() override { return true; }
    uint32_t latencySamples() override
    {
        const uint32_t latencies[] = {0, 29, 36, 38};
        return latencies[choice()];
    }
    float parameterValue(int index) override
    {
        return index == kZelOversamplingParameter ? oversampling.load() : FakeEditorEffect::parameterValue(index);
    }
    void setGestureValue(int index, float value) override
    {
        if (index != kZelOversamplingParameter) {
            FakeEditorEffect::setGestureValue(index, value);
            return;
        }
        // Keeps the value here and does not call the base class, so a click on the cells leaves
        // only the begin and end events in the host's list.
        oversampling.store(value);
        gestureValues.push_back(value);
    }
    void parameterName(int index, char* text, size_t size) override
    {
        if (index == kZelOversamplingParameter)
            zelCopyText(text, size, "Oversampling");
        else
            FakeEditorEffect::parameterName(index, text, size);
    }
    void valueText(int index, char* text, size_t size) override
    {
        if (index == kZelOversamplingParameter)
            zelCopyText(text, size, kZelOversamplingTexts[choice()]);
        else
            FakeEditorEffect::valueText(index, text, size);
    }
    // Turns 0, 1/3, 2/3 and 1 into 0 to 3. The added 0.5 rounds to the nearest, so a third that
    // comes out slightly below 1 after the multiplication is not cut to 0.
    int choice() const { return static_cast<int>(oversampling.load() * 3.0f + 0.5f); }

    // Atomic, like any value that the host's threads and the editor may touch at the same time.
    std::atomic<float> oversampling{0.0f};
    std::vector<float> gestureValues;
};

TEST(EditorOversamplingTest, TheCellsChooseTheFactorAndTheReadoutTellsTheLatency)
{
    TempConfigHome config;
    ScopedEnvironmentVariable display{"DISPLAY"};
    display.unset();
    FakeOversamplingEffect effect;
    // One third is choice 1, so the cells have to read the effect on opening to show anything but
    // their first position.
    effect.oversampling.store(1.0f / 3.0f);
    zelEditor* editor = effect.makeEditor();
    ASSERT_TRUE(editor->open(nullptr));
    zelHighlightFrame* frame = editor->getHighlightFrame();
    const zelLayoutRect& r = zelFindLayoutEntry(kZelOversamplingParameter)->rect;

    CControl* cells = frame->getControlFromID(kZelOversamplingParameter);
    ASSERT_NE(cells, nullptr);
    EXPECT_TRUE(cells->isTypeOf("CSelectorSwitch"));
    EXPECT_EQ(cells->getViewSize(), CRect(r.left, r.top, r.right, r.bottom));
    EXPECT_FLOAT_EQ(cells->getValue(), 1.0f / 3.0f);
    // All layout entries have a view now, one more than with an effect that lacks the choice.
    EXPECT_EQ(frame->getNbViews(), kEditorLayoutCount);
    // The program name makes room for them.
    EXPECT_EQ(editor->getProgramNameView()->getViewSize().right, r.left - kProgramNameGap);

    // A click on the "4x" cell is one gesture on the choice, with the readout.
    CPoint fourX(r.left + 1 + 2 * kOversamplingCellWidth + kOversamplingCellWidth / 2, (r.top + r.bottom) / 2);
    frame->onMouseDown(fourX, kLButton);
    frame->onMouseUp(fourX, kLButton);
    ASSERT_FALSE(effect.gestureValues.empty());
    EXPECT_FLOAT_EQ(effect.gestureValues.back(), 2.0f / 3.0f);
    std::vector<HostEvent> events = effect.hostEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.front(), (HostEvent{HostEvent::kBeginEdit, kZelOversamplingParameter, 0.0f}));
    EXPECT_EQ(events.back(), (HostEvent{HostEvent::kEndEdit, kZelOversamplingParameter, 0.0f}));
    // A move with no button held is a hover, which makes the hint line describe the control under
    // the pointer. Choice 2 has a latency of 36 samples in the fake effect.
    frame->onMouseMoved(fourX, 0);
    editor->idle();
    EXPECT_EQ(editor->getHintText(), "Oversampling 4x, latency 36 samples");

    // The host moves the choice: the cells follow at the next idle.
    effect.oversampling.store(1.0f);
    // The value was stored in the effect without telling the editor, so idle has to look it up.
    // The pointer still rests on the cells, so the readout must change along with them.
    editor->idle();
    EXPECT_FLOAT_EQ(cells->getValue(), 1.0f);
    EXPECT_EQ(editor->getHintText(), "Oversampling 8x, latency 38 samples");
    editor->close();
}

}  // namespace
