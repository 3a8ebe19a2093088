// The editor at 150 % and 200 % as a host sees it, under a private Xvfb: the
// rectangle, the first size from the settings file or the screen, gestures
// that mean at 200 % what they mean at 100 %, a size change the host accepts
// or refuses, and nothing left behind.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "midi_temp_config_home.h"
#include "open_descriptors.h"
#include "plugin_fixture.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_x11_client.h"
#include "gui_xvfb.h"

namespace {

constexpr VstInt32 kLoGain = 4;
constexpr VstInt32 kMode = 8;
constexpr VstInt32 kLoEngineType = 20;
const char* const kSettingsName = "Tressmor Settings.txt";

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};

constexpr Size kSize100 = {609, 334};
// 609 * 1.5 is 913.5, and the half pixel is dropped.
constexpr Size kSize150 = {913, 501};
constexpr Size kSize200 = {1218, 668};

// Lets GoogleTest print a readable size when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << " x " << size.height;
}

// One Xvfb server serves the whole suite, while each test gets its own connection, host window,
// settings folder and plug-in. The usual path is to set the desktop's resources and the settings
// file, load the plug-in, open the editor, send input, run idle and then look at the window or the
// host's call log.
class HostEditorScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new guitest::XvfbServer(1400, 800); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // The size under test must come from the test alone, so a GDK_SCALE from the developer's
        // own desktop is removed first. The resources, which live on the shared server, are
        // cleared below for the same reason.
        gdkScale.unset();
        if (!server->started())
            GTEST_SKIP() << "Xvfb could not be started";
        x11 = std::make_unique<editortest::X11Client>();
        if (!x11->available())
            GTEST_SKIP() << "no connection to the Xvfb display";
        x11->setResources(nullptr);
        host = x11->makeHostWindow(kSize200.width, kSize200.height);
    }
    // A skipped SetUp leaves these pointers null, so each is checked. The editor is closed before
    // the plug-in goes, and the plug-in goes before the connection. Some tests have already closed
    // the editor, so the plug-in has to accept a second close.
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->dispatch(effEditClose);
        plugin.reset();
        if (x11 != nullptr)
            x11->setResources(nullptr);
        x11.reset();
    }

    void load(HostBehaviour behaviour = {})
    {
        plugin = loadTressmor(behaviour);
        ASSERT_NE(plugin, nullptr);
        plugin->start();
    }
    // Writes the settings file by hand, in place of a size picked in the editor; the folder may
    // not exist yet.
    void chooseSize(const std::string& text)
    {
        std::filesystem::create_directories(config.brackwater());
        writeWholeFile(config.mapFile(kSettingsName), text);
    }
    // A refused query gives 0 x 0, which equals none of the expected sizes. The rectangle belongs
    // to the plug-in and is not freed here.
    Size rect()
    {
        ERect* r = nullptr;
        if (plugin->dispatch(effEditGetRect, 0, 0, &r) == 0 || r == nullptr)
            return {0, 0};
        return {r->right - r->left, r->bottom - r->top};
    }
    bool openEditor() { return plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host)) == 1; }
    // Answers 0 unless the host window has exactly one child, so neither a missing editor nor a
    // second one passes for the editor.
    Window child()
    {
        std::vector<Window> list = x11->children(host);
        return list.size() == 1 ? list[0] : 0;
    }
    Size childSize()
    {
        Size size = {0, 0};
        x11->windowSize(child(), size.width, size.height);
        return size;
    }
    // Hands the editor its idle calls and then syncs with the server; the tests run this between
    // sending input and looking at pixels or the log.
    void idle(int times = 3)
    {
        for (int i = 0; i < times; ++i)
            plugin->dispatch(effEditIdle);
        x11->syncNow();
    }
    // The gestures between begin and end of edits, as the host heard them.
    std::vector<VstInt32> gestureOpcodes()
    {
        std::vector<VstInt32> gesture;
        // Other host calls are dropped but the order is kept, so a test can check that automation
        // lies between begin and end.
        for (VstInt32 opcode : plugin->log().opcodes) {
            if (opcode == audioMasterBeginEdit || opcode == audioMasterAutomate || opcode == audioMasterEndEdit)
                gesture.push_back(opcode);
        }
        return gesture;
    }

    static guitest::XvfbServer* server;
    TempConfigHome config;
    ScopedEnvironmentVariable gdkScale{"GDK_SCALE"};
    std::unique_ptr<editortest::X11Client> x11;
    std::unique_ptr<VstPlugin> plugin;
    Window host = 0;
};

guitest::XvfbServer* HostEditorScaleTest::server = nullptr;

TEST_F(HostEditorScaleTest, AtTwoHundredTheRectangleIsTwiceTheLayoutBeforeAndAfterOpen)
{
    chooseSize("editor-size 200\n");
    load();
    // A host asks for the rectangle before it opens the editor, to size its window, so the answer
    // has to be right without an open one.
    EXPECT_EQ(rect(), kSize200);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(childSize(), kSize200);
    EXPECT_EQ(rect(), kSize200);
    idle();
    // Drawn to the last pixel: the bottom right corner is the information area, not black.
    std::vector<uint32_t> corner = x11->pixels(child(), kSize200.width - 4, kSize200.height - 4, 2, 2);
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_NE(corner[0], 0u);
    plugin->dispatch(effEditClose);
    EXPECT_EQ(rect(), kSize200);
}

struct FirstSizeCase {
    const char* name;
    const char* resources;  // the desktop's, null for none
    const char* gdkScale;   // null for unset
    const char* settings;   // the file's text, null for no file
    Size expected;
};

TEST_F(HostEditorScaleTest, TheFirstSizeIsTheSavedChoiceElseTheScreensElseOneHundred)
{
    // The order of precedence is settings file, Xft.dpi, GDK_SCALE, then 100 %. Xft.dpi counts
    // against 96: 144 / 96 = 1.5 gives 150 % and 192 / 96 = 2 gives 200 %, and even a plain 96
    // wins over GDK_SCALE 2. A file without a usable size, such as editor-size 175, counts as no
    // choice.
    const FirstSizeCase cases[] = {
        {"nothing", nullptr, nullptr, nullptr, kSize100},
        {"Xft.dpi 192", "Xft.dpi:\t192\n", nullptr, nullptr, kSize200},
        {"Xft.dpi 144", "Xft.antialias:\t1\nXft.dpi:\t144\n", nullptr, nullptr, kSize150},
        {"Xft.dpi 96 over GDK_SCALE", "Xft.dpi:\t96\n", "2", nullptr, kSize100},
        {"GDK_SCALE 2", nullptr, "2", nullptr, kSize200},
        {"the choice over the screen", "Xft.dpi:\t192\n", nullptr, "other 1\neditor-size 150\n", kSize150},
        {"a broken file", "Xft.dpi:\t192\n", nullptr, "editor-size \x01\x02\xff huge\n\n", kSize200},
        {"a size we do not have", "Xft.dpi:\t144\n", nullptr, "editor-size 175\n", kSize150},
        {"binary rubbish", nullptr, nullptr, "\x89PNG\r\n\x1a\n\x7f\x03", kSize100},
    };
    for (const FirstSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        x11->setResources(c.resources);
        if (c.gdkScale != nullptr)
            gdkScale.set(c.gdkScale);
        else
            gdkScale.unset();
        // Null settings must mean no file at all, so whatever the previous case left is removed.
        std::filesystem::remove_all(config.brackwater());
        if (c.settings != nullptr)
            chooseSize(c.settings);
        load();
        EXPECT_EQ(rect(), c.expected);
        ASSERT_TRUE(openEditor());
        EXPECT_EQ(childSize(), c.expected);
        plugin->dispatch(effEditClose);
        plugin.reset();
    }
}

TEST_F(HostEditorScaleTest, AnUnreadableSettingsFileFallsBackToTheScreensSize)
{
    x11->setResources("Xft.dpi:\t192\n");
    // A folder where the file should be cannot be read as one.
    std::filesystem::create_directories(config.mapFile(kSettingsName));
    load();
    EXPECT_EQ(rect(), kSize200);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(childSize(), kSize200);
}

TEST_F(HostEditorScaleTest, AClickOnTheLoClipCellAtTwiceItsPlaceIsOneBracketedAutomation)
{
    chooseSize("editor-size 200\n");
    load();
    ASSERT_TRUE(openEditor());
    idle();
    // Drops the calls made while loading and opening, so only the click is counted.
    plugin->log() = HostCallLog();
    // The Lo selector's CLIP cell, column 1 row 0, is at (275, 250) at 100 %.
    x11->click(child(), 2 * 275, 2 * 250);
    idle();
    const HostCallLog& log = plugin->log();
    ASSERT_EQ(log.automations.size(), 1u);
    EXPECT_EQ(log.automations[0].index, kLoEngineType);
    // The cell sends exactly 4/7, about 0.571, which the parameter's display reads back as Clip
    // below.
    EXPECT_EQ(log.automations[0].value, 4.0f / 7.0f);
    EXPECT_EQ(log.beginEdits, std::vector<VstInt32>{kLoEngineType});
    EXPECT_EQ(log.endEdits, std::vector<VstInt32>{kLoEngineType});
    // The separate lists above cannot show the order between the three kinds of call.
    EXPECT_EQ(gestureOpcodes(), (std::vector<VstInt32>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
    EXPECT_EQ(plugin->parameterDisplay(kLoEngineType), "Clip");
}

// One gesture in layout coordinates; the test plays it at 100 % and at 200 %.
struct Gesture {
    const char* name;
    VstInt32 parameter;
    int x, y;  // the press
    int dy;    // then moved this far down while held (0: a click)
    unsigned modifiers;
};

TEST_F(HostEditorScaleTest, EveryGestureAutomatesAtTwoHundredWhatItDoesAtOneHundred)
{
    const Gesture gestures[] = {
        {"film-strip knob drag", kLoGain, 124, 262, -20, 0},       {"fine drag", kLoGain, 124, 262, -30, ShiftMask},
        {"Ctrl-click default", kLoGain, 124, 262, 0, ControlMask}, {"button click", kMode, 54, 298, 0, 0},
        {"selector cell", kLoEngineType, 250, 262, 0, 0},
    };
    // One instance plays every gesture, so the size has to be picked up anew each time the editor
    // opens.
    load();
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        std::vector<HostCallLog::Automation> heard[2];
        for (int size : {1, 2}) {
            chooseSize(size == 1 ? "editor-size 100\n" : "editor-size 200\n");
            // Both sizes start from the same value, or the second pass would start where the first
            // one ended.
            plugin->setParameter(g.parameter, 0.3f);
            ASSERT_TRUE(openEditor());
            EXPECT_EQ(childSize(), size == 1 ? kSize100 : kSize200);
            idle();
            plugin->log() = HostCallLog();
            Window editor = child();
            x11->press(editor, size * g.x, size * g.y, g.modifiers);
            if (g.dy != 0) {
                // The drag goes in two moves at either size, for the first gesture -10 then -20
                // pixels at 100 % and -20 then -40 at 200 %, so the two logs can be compared entry
                // by entry.
                x11->moveHeld(editor, size * g.x, size * (g.y + g.dy / 2), g.modifiers);
                x11->moveHeld(editor, size * g.x, size * (g.y + g.dy), g.modifiers);
            }
            x11->release(editor, size * g.x, size * (g.y + g.dy), g.modifiers);
            idle();
            // The bracket has to enclose everything, however many automations lie between.
            EXPECT_EQ(gestureOpcodes().front(), audioMasterBeginEdit);
            EXPECT_EQ(gestureOpcodes().back(), audioMasterEndEdit);
            heard[size - 1] = plugin->log().automations;
            plugin->dispatch(effEditClose);
        }
        // Two empty lists would compare as equal and prove nothing.
        ASSERT_FALSE(heard[0].empty());
        ASSERT_EQ(heard[1].size(), heard[0].size());
        for (size_t i = 0; i < heard[0].size(); ++i) {
            EXPECT_EQ(heard[1][i].index, g.parameter);
            // Exact equality: twice the pixels must give the same float, not one close to it.
            EXPECT_EQ(heard[1][i].value, heard[0][i].value) << i;
        }
    }
}

TEST_F(HostEditorScaleTest, LearnAndTheInformationAreaAnswerAtTheirDoubledPlaces)
{
    chooseSize("editor-size 200\n");
    load();
    ASSERT_TRUE(openEditor());
    idle();
    plugin->log() = HostCallLog();
    // Ctrl+Shift on the filter cutoff knob (451, 57)-(506, 112) arms learn: the
    // white outline lies on the knob's doubled edge, two pixels wide.
    x11->click(child(), 2 * 478, 2 * 84, ControlMask | ShiftMask);
    idle();
    std::vector<uint32_t> corner = x11->pixels(child(), 2 * 451, 2 * 57, 2, 2);
    EXPECT_EQ(corner, (std::vector<uint32_t>(4, 0xFFFFFF)));
    // The modified click must arm learning without touching the parameter.
    EXPECT_TRUE(plugin->log().automations.empty());
    x11->click(child(), 2 * 478, 2 * 84, ControlMask | ShiftMask);
    idle();
    EXPECT_NE(x11->pixels(child(), 2 * 451, 2 * 57, 1, 1), (std::vector<uint32_t>{0xFFFFFF}));

    // The information area (419, 299)-(609, 334) shows its picture over the middle.
    std::vector<uint32_t> middle = x11->pixels(child(), 2 * 206, 2 * 40, 2 * 204, 2 * 256);
    // The picture opens on this click and closes on the next one, which falls at (300, 150),
    // inside the picture.
    x11->click(child(), 2 * 500, 2 * 315);
    idle();
    EXPECT_NE(x11->pixels(child(), 2 * 206, 2 * 40, 2 * 204, 2 * 256), middle);
    x11->click(child(), 2 * 300, 2 * 150);
    idle();
    EXPECT_EQ(x11->pixels(child(), 2 * 206, 2 * 40, 2 * 204, 2 * 256), middle);
    EXPECT_TRUE(plugin->log().automations.empty());
}

TEST_F(HostEditorScaleTest, PointingAtAControlShowsItsValueOnTheHintLineAndLeavingBringsTheHintBack)
{
    chooseSize("editor-size 200\n");
    load();
    ASSERT_TRUE(openEditor());
    idle();
    auto hintLine = [&] { return x11->pixels(child(), 2 * 96, 2 * 311, 2 * 318, 2 * 10); };
    std::vector<uint32_t> usual = hintLine();
    // Over the Lo X-over knob (25, 189)-(80, 244), then over the Hi X-over knob.
    x11->move(child(), 2 * 52, 2 * 216);
    idle();
    std::vector<uint32_t> lowReadout = hintLine();
    EXPECT_NE(lowReadout, usual);
    x11->move(child(), 2 * 52, 2 * 133);
    idle();
    // Differing from the usual hint is not enough, since a readout stuck on the first knob would
    // pass too.
    EXPECT_NE(hintLine(), lowReadout);
    EXPECT_NE(hintLine(), usual);
    // Over the plate again: the usual hint, pixel for pixel.
    x11->move(child(), 2 * 200, 2 * 327);
    idle();
    EXPECT_EQ(hintLine(), usual);
    EXPECT_TRUE(plugin->log().automations.empty());
}

TEST_F(HostEditorScaleTest, TwentyOpenCloseCyclesAtTwoHundredLeaveNothingBehind)
{
    chooseSize("editor-size 200\n");
    load();
    // One cycle runs before the count is taken, so that descriptors opened once and kept for the
    // process are not taken for a leak.
    ASSERT_TRUE(openEditor());
    idle();
    plugin->dispatch(effEditClose);
    x11->syncNow();
    int descriptors = testsupport::openFileDescriptors();
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(openEditor()) << cycle;
        EXPECT_EQ(childSize(), kSize200) << cycle;
        idle(2);
        plugin->dispatch(effEditClose);
        // Without the sync the server might still list the window that was just closed.
        x11->syncNow();
        EXPECT_TRUE(x11->children(host).empty()) << cycle;
    }
    EXPECT_EQ(testsupport::openFileDescriptors(), descriptors);
}

// The size control's cells on the title bar, at 100 %: 100 %, 150 %, 200 %.
constexpr int kSizeCellX[] = {460, 487, 514};
constexpr int kSizeCellY = 18;

TEST_F(HostEditorScaleTest, AHostThatRefusesTheNewSizeLeavesAWorkingEditorAtItsOldSize)
{
    chooseSize("editor-size 200\n");
    HostBehaviour refusing;
    refusing.acceptSizeWindow = false;
    load(refusing);
    ASSERT_TRUE(openEditor());
    idle();
    std::vector<uint32_t> hintBefore = x11->pixels(child(), 2 * 96, 2 * 311, 2 * 318, 2 * 10);
    plugin->log() = HostCallLog();

    // The control is clicked while the editor is at 200 %, so its 100 % cell is at (920, 36).
    x11->click(child(), 2 * kSizeCellX[0], 2 * kSizeCellY);
    idle();
    // The host is asked once for the new size, and its refusal leaves window, rectangle and
    // settings file as they were: a refused choice is not saved.
    ASSERT_EQ(plugin->log().sizeWindowRequests.size(), 1u);
    EXPECT_EQ(plugin->log().sizeWindowRequests[0].width, kSize100.width);
    EXPECT_EQ(plugin->log().sizeWindowRequests[0].height, kSize100.height);
    EXPECT_EQ(childSize(), kSize200);
    EXPECT_EQ(rect(), kSize200);
    // The hint line says the size stayed; no parameter heard of the click.
    EXPECT_NE(x11->pixels(child(), 2 * 96, 2 * 311, 2 * 318, 2 * 10), hintBefore);
    EXPECT_TRUE(gestureOpcodes().empty());
    EXPECT_EQ(readWholeFile(config.mapFile(kSettingsName)), "editor-size 200\n");

    // Still at 200 % in every way: the Lo CLIP cell at its doubled place.
    x11->click(child(), 2 * 275, 2 * 250);
    idle();
    // The log has not been cleared since before the size click, so a count of 1 also shows that
    // the size click sent no automation.
    ASSERT_EQ(plugin->log().automations.size(), 1u);
    EXPECT_EQ(plugin->log().automations[0].value, 4.0f / 7.0f);
}

TEST_F(HostEditorScaleTest, AnAcceptedSizeResizesTheEditorAndIsTheNextInstancesFirstSize)
{
    // With no settings file and no resources the editor opens at 100 %, so the first click needs
    // no scaling.
    load();
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(childSize(), kSize100);
    idle();
    x11->click(child(), kSizeCellX[1], kSizeCellY);
    idle();
    ASSERT_EQ(plugin->log().sizeWindowRequests.size(), 1u);
    EXPECT_EQ(plugin->log().sizeWindowRequests[0].width, kSize150.width);
    EXPECT_EQ(plugin->log().sizeWindowRequests[0].height, kSize150.height);
    EXPECT_EQ(childSize(), kSize150);
    EXPECT_EQ(rect(), kSize150);
    EXPECT_TRUE(gestureOpcodes().empty());
    EXPECT_EQ(readWholeFile(config.mapFile(kSettingsName)), "editor-size 150\n");
    // No temporary file is left beside it.
    EXPECT_EQ(folderEntries(config.brackwater()).size(), 1u);

    // 150 % is a working size too: the Lo CLIP cell at one and a half times its place.
    plugin->log() = HostCallLog();
    // Integer arithmetic gives (412, 375), the half pixel dropped.
    x11->click(child(), 275 * 3 / 2, 250 * 3 / 2);
    idle();
    ASSERT_EQ(plugin->log().automations.size(), 1u);
    EXPECT_EQ(plugin->log().automations[0].value, 4.0f / 7.0f);

    // The first instance is still loaded with its editor open, so the new size has to reach the
    // next one before the first is closed.
    std::unique_ptr<VstPlugin> next = loadTressmor();
    ASSERT_NE(next, nullptr);
    ERect* r = nullptr;
    ASSERT_NE(next->dispatch(effEditGetRect, 0, 0, &r), 0);
    EXPECT_EQ((Size{r->right - r->left, r->bottom - r->top}), kSize150);
}

}  // namespace
