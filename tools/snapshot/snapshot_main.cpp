// tressmor-snapshot: the editor of a VST 2.4 plug-in as a PNG, without a
// screen and without a host.
//
//   tressmor-snapshot [--plugin FILE.so] [--program N] [--output FILE.png]
//                     [--quiet-meters] [--info] [--display NAME] [--scale S]
//
// The plug-in is loaded and started as a host does, program N is selected,
// a few blocks of a test chord are processed so the meters move, and the
// editor is opened in a window of a private Xvfb server (or of the display
// NAME), idled and read back. --info clicks the information area first.
// --scale 1, 1.5 or 2 shows the editor at that size: the plug-in then reads
// a settings folder of the tool's own that asks for it, so neither the
// user's chosen size nor the screen's changes the picture.

#include "host_window.h"
#include "vsthost.h"
#include "xvfb_display.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SnapshotOptions {
    std::string plugin = TRESSMOR_BUILT_PLUGIN;
    int program = 0;
    std::string output = "editor.png";
    bool meters = true;
    bool info = false;
    std::string display;
    int sizePercent = 0; // 0: as the plug-in chooses
};

void usage()
{
    std::fprintf(stderr, "usage: tressmor-snapshot [--plugin FILE.so] [--program N] [--output FILE.png]\n"
                         "                         [--quiet-meters] [--info] [--display NAME] [--scale 1|1.5|2]\n");
}

bool parseOptions(int argc, char** argv, SnapshotOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--plugin" && hasValue)
            options.plugin = argv[++i];
        else if (option == "--program" && hasValue) {
            char* end = nullptr;
            long program = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || program < 0 || program > 100000)
                return false;
            options.program = static_cast<int>(program);
        } else if (option == "--output" && hasValue)
            options.output = argv[++i];
        else if (option == "--display" && hasValue)
            options.display = argv[++i];
        else if (option == "--scale" && hasValue) {
            std::string scale = argv[++i];
            if (scale == "1")
                options.sizePercent = 100;
            else if (scale == "1.5")
                options.sizePercent = 150;
            else if (scale == "2")
                options.sizePercent = 200;
            else
                return false;
        } else if (option == "--quiet-meters")
            options.meters = false;
        else if (option == "--info")
            options.info = true;
        else
            return false;
    }
    return true;
}

// A bright chord of three saw waves: enough in every band to light the meters.
void playChord(VstPlugin& plugin, int blocks)
{
    const float frequencies[] = {82.4f, 659.3f, 3520.0f};
    std::vector<float> left(512), right(512);
    double phase[3] = {0.0, 0.0, 0.0};
    for (int block = 0; block < blocks; ++block) {
        for (size_t i = 0; i < left.size(); ++i) {
            float sample = 0.0f;
            for (int voice = 0; voice < 3; ++voice) {
                phase[voice] += frequencies[voice] / 44100.0;
                phase[voice] -= std::floor(phase[voice]);
                sample += static_cast<float>(0.3 * (2.0 * phase[voice] - 1.0));
            }
            left[i] = right[i] = sample;
        }
        plugin.processStereo(left, right);
    }
}

void idle(VstPlugin& plugin, int times)
{
    for (int i = 0; i < times; ++i) {
        plugin.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A settings folder that asks for the editor size, removed when it goes.
class SizeSettings {
public:
    explicit SizeSettings(int percent)
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tressmor-snapshot-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr)
            return;
        root = pattern;
        std::filesystem::create_directories(root / "Brackwater", error);
        std::ofstream file(root / "Brackwater" / "Tressmor Settings.txt");
        file << "editor-size " << percent << "\n";
        made = !error && file.good();
        if (made)
            setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~SizeSettings()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    SizeSettings(const SizeSettings&) = delete;
    SizeSettings& operator=(const SizeSettings&) = delete;
    bool failed() const { return !made; }

private:
    std::filesystem::path root;
    bool made = false;
};

int run(const SnapshotOptions& options)
{
    std::unique_ptr<SizeSettings> size;
    if (options.sizePercent != 0) {
        size = std::make_unique<SizeSettings>(options.sizePercent);
        if (size->failed()) {
            std::fprintf(stderr, "tressmor-snapshot: cannot make a settings folder for --scale\n");
            return 1;
        }
    }
    std::string error;
    std::unique_ptr<VstPlugin> plugin = VstPlugin::load(options.plugin, &error);
    if (plugin == nullptr) {
        std::fprintf(stderr, "tressmor-snapshot: %s\n", error.c_str());
        return 1;
    }
    ERect* rect = nullptr;
    if (!(plugin->effect()->flags & effFlagsHasEditor) || plugin->dispatch(effEditGetRect, 0, 0, &rect) == 0 ||
        rect == nullptr) {
        std::fprintf(stderr, "tressmor-snapshot: %s has no editor\n", options.plugin.c_str());
        return 1;
    }
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (options.program >= plugin->effect()->numPrograms) {
        std::fprintf(stderr, "tressmor-snapshot: the plug-in has %d programs\n", plugin->effect()->numPrograms);
        return 2;
    }

    std::unique_ptr<XvfbDisplay> server;
    std::string display = options.display;
    if (display.empty()) {
        server = std::make_unique<XvfbDisplay>(width, height);
        if (server->failed()) {
            std::fprintf(stderr, "tressmor-snapshot: cannot start /usr/bin/Xvfb (Debian package xvfb)\n");
            return 1;
        }
        display = server->displayName();
    }
    // The plug-in opens its own connection to the display the host uses.
    setenv("DISPLAY", display.c_str(), 1);
    HostWindow window(display, width, height);
    if (window.failed()) {
        std::fprintf(stderr, "tressmor-snapshot: cannot open display %s\n", display.c_str());
        return 1;
    }

    plugin->start(44100.0f, 512);
    plugin->setProgram(options.program);
    if (plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()) == 0) {
        std::fprintf(stderr, "tressmor-snapshot: the editor did not open\n");
        return 1;
    }
    idle(*plugin, 3);
    if (options.meters) {
        playChord(*plugin, 20);
        idle(*plugin, 2);
    }
    if (options.info) {
        window.click(width - 60, height - 15);
        idle(*plugin, 3);
    }
    bool saved = window.savePicture(options.output);
    plugin->dispatch(effEditClose);
    if (!saved) {
        std::fprintf(stderr, "tressmor-snapshot: cannot write %s\n", options.output.c_str());
        return 1;
    }
    std::printf("%s: program %d \"%s\", %d x %d\n", options.output.c_str(), options.program,
                plugin->programName().c_str(), width, height);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SnapshotOptions options;
    if (!parseOptions(argc, argv, options)) {
        usage();
        return 2;
    }
    return run(options);
}
