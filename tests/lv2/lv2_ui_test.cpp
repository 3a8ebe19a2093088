// The LV2 UI binary as a host runs it, under a private Xvfb: instantiated with
// the host's window as ui:parent, ui:resize and a recording write function,
// driven by idle; with the DSP side (through lilv) for instance and data access.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <lv2/atom/atom.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv2_host.h"
#include "midi_temp_config_home.h"
#include "lv2_learn.h"
#include "lv2_ports.h"
#include "zelIdentity.h"
#include "zelParameterManager.h"
// Xlib after GoogleTest: its macros must not reach GoogleTest's headers.
#include "editor_x11_client.h"
#include "gui_xvfb.h"

namespace {

// Size of the host window made in SetUp() and also the size the editor is expected to ask for.
constexpr int kWidth = 609;
constexpr int kHeight = 334;
constexpr uint32_t kFirstControlPort = 4;
// Ports count from the first audio port, parameters from zero: the Lo engine type is parameter 20,
// as its line in the map file below shows, and so port 24.
constexpr uint32_t kLoTypePort = kFirstControlPort + kParamLoEngineType;
// The 1 steps over midi_in, which follows the parameters; the 2 picks the third meter.
constexpr uint32_t kLoMeterPort = kFirstControlPort + kZelParameterCount + 1 + 2;
// The Lo engine selector: 4 rows by 2 columns from (237, 244); "Clip" is column 1, row 0.
constexpr int kClipX = 237 + 25 + 13;
// The click lands at (275, 250), inside the 51 by 33 pixel area that loSelector() reads.
constexpr int kClipY = 244 + 2 + 4;

// The count includes "." and ".." and, for /proc/self/fd, the descriptor opendir() itself holds.
// Only the difference between two counts means anything. A folder that cannot be opened gives 0.
int entriesIn(const char* folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

struct Write {
    uint32_t port;
    float value;
};

// What the host hears from the UI.
struct HostSide {
    std::vector<Write> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    int resizedWidth = 0, resizedHeight = 0;
    int resizeAnswer = 0;  // 0 takes the size
    int resizeRequests = 0;

    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto* self = static_cast<HostSide*>(controller);
        if (protocol == 0 && size == sizeof(float))
            self->writes.push_back({port, *static_cast<const float*>(buffer)});
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto* self = static_cast<HostSide*>(handle);
        ++self->resizeRequests;
        if (self->resizeAnswer != 0)
            return self->resizeAnswer;
        self->resizedWidth = width;
        self->resizedHeight = height;
        return 0;
    }
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<HostSide*>(handle)->touches.emplace_back(port, grabbed);
    }
    std::vector<float> writesTo(uint32_t port) const
    {
        std::vector<float> values;
        for (const Write& w : writes)
            if (w.port == port)
                values.push_back(w.value);
        return values;
    }
};

class Lv2UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new guitest::XvfbServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!server->started())
            GTEST_SKIP() << "Xvfb could not be started";
        x11 = std::make_unique<editortest::X11Client>();
        if (!x11->available())
            GTEST_SKIP() << "no connection to the Xvfb display";
        host = x11->makeHostWindow(kWidth, kHeight);
        module = dlopen(TRESSMOR_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, kTressmorIdentity.lv2UiUri);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
    }
    void TearDown() override
    {
        if (ui != nullptr)
            descriptor->cleanup(ui);
        ui = nullptr;
        x11.reset();
    }

    // The UI with the features a host gives; dsp adds instance and data access,
    // a scale factor the options with ui:scaleFactor (and urid:map to read them).
    bool instantiate(LilvInstance* dsp = nullptr, float scaleFactor = 0.0f)
    {
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(host)};
        resize = {&hostSide, HostSide::resize};
        resizeFeature = {LV2_UI__resize, &resize};
        idleFeature = {LV2_UI__idleInterface, nullptr};
        touch = {&hostSide, HostSide::touch};
        touchFeature = {LV2_UI__touch, &touch};
        std::vector<const LV2_Feature*> list{&parentFeature, &resizeFeature, &idleFeature, &touchFeature};
        if (scaleFactor > 0.0f) {
            factor = scaleFactor;
            uridMap = {nullptr, mapUri};
            mapFeature = {LV2_URID__map, &uridMap};
            options = {{LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_UI__updateRate), sizeof(float),
                        mapUri(nullptr, LV2_ATOM__Float), &updateRate},
                       {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_UI__scaleFactor), sizeof(float),
                        mapUri(nullptr, LV2_ATOM__Float), &factor},
                       {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
            optionsFeature = {LV2_OPTIONS__options, options.data()};
            list.push_back(&mapFeature);
            list.push_back(&optionsFeature);
        }
        if (dsp != nullptr) {
            dspInstance = dsp;
            instanceFeature = {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(dsp)};
            dataAccess.data_access = [](const char* uri) { return lilv_instance_get_extension_data(dspInstance, uri); };
            dataFeature = {LV2_DATA_ACCESS_URI, &dataAccess};
            list.push_back(&instanceFeature);
            list.push_back(&dataFeature);
        }
        list.push_back(nullptr);
        ui = descriptor->instantiate(descriptor, kTressmorIdentity.lv2PluginUri, TRESSMOR_LV2_BUNDLE, HostSide::write,
                                     &hostSide, &widget, list.data());
        return ui != nullptr;
    }
    void close()
    {
        descriptor->cleanup(ui);
        ui = nullptr;
        x11->syncNow();
    }
    void idle(int times = 3)
    {
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(idleInterface->idle(ui), 0);
        x11->syncNow();
    }
    void portEvent(uint32_t port, float value) { descriptor->port_event(ui, port, sizeof value, 0, &value); }
    Window child()
    {
        std::vector<Window> list = x11->children(host);
        return list.size() == 1 ? list[0] : 0;
    }
    std::vector<uint32_t> loSelector() { return x11->pixels(child(), 237, 244, 51, 33); }
    std::pair<int, int> childSize()
    {
        int width = 0, height = 0;
        x11->windowSize(child(), width, height);
        return {width, height};
    }
    static LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
    {
        static std::vector<std::string> uris;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    static guitest::XvfbServer* server;
    static LilvInstance* dspInstance;
    TempConfigHome config;
    std::unique_ptr<editortest::X11Client> x11;
    Window host = 0;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    HostSide hostSide;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    LV2_Extension_Data_Feature dataAccess{};
    LV2_Feature parentFeature{}, resizeFeature{}, idleFeature{}, touchFeature{}, instanceFeature{}, dataFeature{};
    float factor = 0.0f, updateRate = 60.0f;
    LV2_URID_Map uridMap{};
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, optionsFeature{};
};

guitest::XvfbServer* Lv2UiTest::server = nullptr;
LilvInstance* Lv2UiTest::dspInstance = nullptr;

}  // namespace

TEST_F(Lv2UiTest, OpensInTheParentAndAsksTheHostForTheEditorsSize)
{
    ASSERT_TRUE(instantiate());
    ASSERT_NE(child(), 0u);
    // For an X11 UI the widget handed back is the window's number.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), child());
    EXPECT_EQ(hostSide.resizedWidth, kWidth);
    EXPECT_EQ(hostSide.resizedHeight, kHeight);
    idle();
    EXPECT_TRUE(hostSide.writes.empty()) << "opening must not write any port";
}

TEST_F(Lv2UiTest, WithoutAParentWindowThereIsNoUi)
{
    LV2UI_Widget none = nullptr;
    const LV2_Feature* features[] = {nullptr};
    EXPECT_EQ(descriptor->instantiate(descriptor, kTressmorIdentity.lv2PluginUri, TRESSMOR_LV2_BUNDLE, HostSide::write,
                                      &hostSide, &none, features),
              nullptr);
}

TEST_F(Lv2UiTest, AClickOnTheLoSelectorsClipCellWritesLoTypeFourOnce)
{
    ASSERT_TRUE(instantiate());
    idle();
    x11->click(child(), kClipX, kClipY);
    // The click is only queued by the X server; the editor handles it when idle is called.
    idle();
    // The port gets the engine's whole number, not a 0 to 1 host value. Cells count down the
    // columns: column 1 times 4 rows plus row 0 is 4.
    EXPECT_EQ(hostSide.writesTo(kLoTypePort), std::vector<float>{4.0f});
    EXPECT_EQ(hostSide.writes.size(), 1u);
    // Bracketed by ui:touch, as the editor brackets a gesture.
    EXPECT_EQ(hostSide.touches, (std::vector<std::pair<uint32_t, bool>>{{kLoTypePort, true}, {kLoTypePort, false}}));
}

TEST_F(Lv2UiTest, APortEventMovesTheSelectorWithoutAnEcho)
{
    ASSERT_TRUE(instantiate());
    idle();
    const std::vector<uint32_t> thru = loSelector();
    portEvent(kLoTypePort, 4.0f);
    idle();
    const std::vector<uint32_t> clip = loSelector();
    EXPECT_NE(clip, thru);
    portEvent(kLoTypePort, 0.0f);
    idle();
    // Returning to 0 must restore the first picture exactly, which shows that the earlier change
    // came from the value and not from some other redraw.
    EXPECT_EQ(loSelector(), thru);
    // A write in answer to a port event would send the host its own change back.
    EXPECT_TRUE(hostSide.writes.empty());
}

TEST_F(Lv2UiTest, TheMeterPortsDriveTheMeters)
{
    ASSERT_TRUE(instantiate());
    idle();
    // A narrow strip just left of the selector; the test asks only that it changes, not what it
    // shows.
    const std::vector<uint32_t> quiet = x11->pixels(child(), 218, 245, 7, 31);
    portEvent(kLoMeterPort, 0.9f);
    idle();
    EXPECT_NE(x11->pixels(child(), 218, 245, 7, 31), quiet);
}

// Ctrl+Shift+click arms MIDI learn in the DSP side's effect (instance and data
// access); the controller that then arrives twice in midi_in is bound and
// saved, and the editor's marking goes.
TEST_F(Lv2UiTest, ALearnClickArmsTheDspSideWhichBindsTheNextController)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    Lv2Instance dsp(world, 44100.0);
    ASSERT_TRUE(dsp.valid());
    dsp.activate();
    const auto* learn = static_cast<const lv2LearnInterface*>(
        lilv_instance_get_extension_data(dsp.instance, kTressmorIdentity.lv2LearnUri));
    ASSERT_NE(learn, nullptr);
    void* handle = lilv_instance_get_handle(dsp.instance);
    ASSERT_TRUE(instantiate(dsp.instance));
    idle();
    x11->click(child(), kClipX, kClipY, ControlMask | ShiftMask);
    idle();
    EXPECT_EQ(learn->armedParameter(handle), kParamLoEngineType);
    EXPECT_TRUE(hostSide.writes.empty());

    std::vector<float> l(64, 0.0f), r(64, 0.0f), outL(64), outR(64);
    dsp.run(l.data(), r.data(), outL.data(), outR.data(), 64, {{3, 0xB0, 33, 10}, {9, 0xB0, 33, 127}});
    idle();
    EXPECT_EQ(learn->armedParameter(handle), -1);
    // The effect's map writer saves the new binding soon after.
    std::string map;
    for (int wait = 0; wait < 300 && map.find("20 33") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        map = readWholeFile(config.mapFile("Tressmor MIDI Assignments.txt"));
    }
    EXPECT_NE(map.find("20 33"), std::string::npos) << map;
    // The controller now moves the engine type inside the effect; the editor follows on idle.
    const std::vector<uint32_t> before = loSelector();
    dsp.run(l.data(), r.data(), outL.data(), outR.data(), 64, {{0, 0xB0, 33, 127}});
    idle();
    EXPECT_EQ(learn->parameterValue(handle, kParamLoEngineType), 1.0f);
    EXPECT_NE(loSelector(), before);
    EXPECT_TRUE(hostSide.writes.empty()) << "a controller's change is not a gesture";
}

TEST_F(Lv2UiTest, TwentyOpenCloseCyclesLeaveNothingBehind)
{
    ASSERT_TRUE(instantiate());
    idle();
    // One full cycle comes before the counting, so whatever the first opening sets up once for the
    // whole process is already in the baseline.
    close();
    const int descriptors = entriesIn("/proc/self/fd");
    const int threads = entriesIn("/proc/self/task");
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(instantiate()) << cycle;
        // Exactly one child in each round also shows that the previous round's window is gone.
        EXPECT_EQ(x11->children(host).size(), 1u) << cycle;
        idle(2);
        close();
        EXPECT_TRUE(x11->children(host).empty()) << cycle;
    }
    // Equality with the baseline is exact, so even a single descriptor or thread left over from
    // the twenty rounds fails.
    EXPECT_EQ(entriesIn("/proc/self/fd"), descriptors);
    EXPECT_EQ(entriesIn("/proc/self/task"), threads);
}

// The host's ui:scaleFactor picks the nearest of the editor's sizes unless the
// user chose one; the UI reports the size through ui:resize, and a click lands
// at the scaled place.
TEST_F(Lv2UiTest, TheHostsScaleFactorSizesTheEditorUnlessTheUserChoseASize)
{
    struct Case {
        float factor;
        const char* saved;  // the settings file, or null
        std::pair<int, int> size;
    };
    const Case cases[] = {
        {2.0f, nullptr, {1218, 668}}, {1.5f, nullptr, {913, 501}},  {1.0f, nullptr, {609, 334}},
        {1.3f, nullptr, {913, 501}},  {3.0f, nullptr, {1218, 668}}, {2.0f, "editor-size 100\n", {609, 334}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + (c.saved != nullptr ? " with a saved size" : ""));
        std::filesystem::remove_all(config.brackwater());
        if (c.saved != nullptr) {
            std::filesystem::create_directories(config.brackwater());
            writeWholeFile(config.mapFile("Tressmor Settings.txt"), c.saved);
        }
        hostSide = HostSide();
        ASSERT_TRUE(instantiate(nullptr, c.factor));
        EXPECT_EQ(std::make_pair(hostSide.resizedWidth, hostSide.resizedHeight), c.size);
        EXPECT_EQ(childSize(), c.size);
        close();
    }

    std::filesystem::remove_all(config.brackwater());
    hostSide = HostSide();
    ASSERT_TRUE(instantiate(nullptr, 2.0f));
    EXPECT_EQ(childSize(), std::make_pair(1218, 668));
    idle();
    x11->click(child(), 2 * kClipX, 2 * kClipY);
    idle();
    EXPECT_EQ(hostSide.writesTo(kLoTypePort), std::vector<float>{4.0f});
}

// The size control (its 100 %, 150 %, 200 % cells at (460, 18), (487, 18),
// (514, 18)) asks the host through ui:resize; a host that refuses keeps the
// editor at its size.
TEST_F(Lv2UiTest, TheEditorsSizeControlResizesThroughTheHostWhenItAgrees)
{
    ASSERT_TRUE(instantiate());
    idle();
    EXPECT_EQ(hostSide.resizeRequests, 1);
    x11->click(child(), 487, 18);
    idle();
    EXPECT_EQ(hostSide.resizeRequests, 2);
    EXPECT_EQ(std::make_pair(hostSide.resizedWidth, hostSide.resizedHeight), std::make_pair(913, 501));
    EXPECT_EQ(childSize(), std::make_pair(913, 501));
    EXPECT_TRUE(hostSide.writes.empty()) << "the size is no parameter";

    hostSide.resizeAnswer = 1;
    x11->click(child(), 487 * 3 / 2 + 40, 18 * 3 / 2);  // the 200 % cell at 150 %
    idle();
    EXPECT_EQ(hostSide.resizeRequests, 3);
    EXPECT_EQ(childSize(), std::make_pair(913, 501));
    EXPECT_EQ(readWholeFile(config.mapFile("Tressmor Settings.txt")), "editor-size 150\n");
}

namespace {

// The port events a host sends for a factory preset: every parameter's port.
void sendPreset(Lv2World& world, int program, const std::function<void(uint32_t, float)>& portEvent)
{
    for (const auto& [symbol, value] :
         world.presetValues(kTressmorIdentity.lv2PresetUriPrefix + std::to_string(program)))
        portEvent(static_cast<uint32_t>(world.portIndex(symbol)), value);
}

}  // namespace

// A reopened session: the host makes the DSP side and the UI and sends the
// UI its port values before it ever runs the DSP side. The editor shows the
// port values (the same picture as a UI with no DSP side behind it), not the
// DSP side's values of before its first run.
TEST_F(Lv2UiTest, PortEventsShowBeforeTheDspSideHasEverRun)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    auto send = [this](uint32_t port, float value) { portEvent(port, value); };
    auto whole = [this] { return x11->pixels(child(), 0, 0, kWidth, kHeight); };

    ASSERT_TRUE(instantiate());
    idle();
    const std::vector<uint32_t> fresh = whole();
    sendPreset(world, 20, send);
    idle();
    const std::vector<uint32_t> preset = whole();
    close();
    EXPECT_NE(preset, fresh);

    Lv2Instance dsp(world, 44100.0);
    ASSERT_TRUE(dsp.valid());
    dsp.activate();
    ASSERT_TRUE(instantiate(dsp.instance));
    sendPreset(world, 20, send);
    idle(5);
    EXPECT_EQ(whole(), preset);
    EXPECT_TRUE(hostSide.writes.empty());
}

// LV2 tells a UI no preset name: the title bar names the factory program the
// ports hold, and marks values that no longer match it.
TEST_F(Lv2UiTest, TheProgramNameFollowsThePortsAndMarksChangedValues)
{
    Lv2World world(TRESSMOR_LV2_PATH);
    auto send = [this](uint32_t port, float value) { portEvent(port, value); };
    auto title = [this] { return x11->pixels(child(), 256, 17, 438 - 256, 26 - 17); };
    ASSERT_TRUE(instantiate());
    idle();
    const std::vector<uint32_t> multiInit = title();
    sendPreset(world, 20, send);
    idle();
    const std::vector<uint32_t> superfuzz = title();
    EXPECT_NE(superfuzz, multiInit);

    const uint32_t knob = kFirstControlPort + kParamLoKnob1;
    const float stored = world.presetValues(kTressmorIdentity.lv2PresetUriPrefix + std::string("20")).at("lo_knob1");
    portEvent(knob, stored > 0.5f ? stored - 0.25f : stored + 0.25f);
    idle();
    const std::vector<uint32_t> changed = title();
    EXPECT_NE(changed, superfuzz);
    EXPECT_NE(changed, multiInit);
    portEvent(knob, stored);
    idle();
    EXPECT_EQ(title(), superfuzz);

    sendPreset(world, 0, send);
    idle();
    EXPECT_EQ(title(), multiInit);
}

// A host window larger than the editor (a session saved at 200 % reopened at
// 100 %): where the editor's window does not cover it, the host window is
// black, also after it grows; and when the host makes the editor's window
// itself larger (as embedding toolkits do), the editor paints its window
// black beyond the picture. Nothing of what was on the screen before is left.
TEST_F(Lv2UiTest, AHostWindowLargerThanTheEditorIsPaintedAllOver)
{
    constexpr uint32_t kWhite = 0xFFFFFF;
    const std::vector<uint32_t> black(64, 0u);
    // Inside the suite's 800 x 600 screen, where every pixel can be read back.
    host = x11->makeHostWindow(700, 450);
    x11->paintThenDropBackground(host, kWhite);
    ASSERT_EQ(x11->pixels(host, 650, 400, 8, 8), std::vector<uint32_t>(64, kWhite));
    ASSERT_TRUE(instantiate());
    idle();
    EXPECT_EQ(childSize(), std::make_pair(kWidth, kHeight));
    for (const auto& [x, y] : {std::pair{650, 400}, std::pair{680, 10}, std::pair{10, 430}})
        EXPECT_EQ(x11->pixels(host, x, y, 8, 8), black) << x << "," << y;
    EXPECT_NE(x11->pixels(host, 100, 100, 8, 8), black) << "the editor itself";

    x11->resizeWindow(host, 780, 580);
    idle();
    EXPECT_EQ(x11->pixels(host, 760, 560, 8, 8), black);

    // The host takes the black away again: what the editor's window shows
    // where it grows is then the editor's own painting or stale white.
    x11->paintThenDropBackground(host, kWhite);
    x11->resizeWindow(child(), 780, 580);
    idle();
    EXPECT_EQ(childSize(), std::make_pair(780, 580));
    for (const auto& [x, y] : {std::pair{700, 100}, std::pair{100, 500}, std::pair{760, 560}})
        EXPECT_EQ(x11->pixels(child(), x, y, 8, 8), black) << x << "," << y;
    EXPECT_NE(x11->pixels(child(), 100, 100, 8, 8), black) << "the editor itself";
}
