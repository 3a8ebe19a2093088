// tressmor-snapshot: the editor of a VST 2.4 plug-in as a PNG, without a
// screen and without a host.
//
//   tressmor-snapshot [--plugin FILE.so] [--program NAME|NUMBER] [--output FILE.png]
//                     [--quiet-meters] [--info] [--display NAME] [--scale S]
//
// The plug-in is loaded and started as a host does, the program is selected
// (found by name the way tressmor-render finds it),
// a few blocks of a test chord are processed so the meters move, and the
// editor is opened in a window of a private Xvfb server (or of the display
// NAME), idled and read back. --info clicks the information area first.
// --scale 1, 1.5 or 2 shows the editor at that size: the plug-in then reads
// a settings folder of the tool's own that asks for it, so neither the
// user's chosen size nor the screen's changes the picture.

#include "host_window.h"
#include "name_match.h"
#include "vsthost.h"
#include "xvfb_display.h"
#include "zelIdentity.h"

#include <unistd.h>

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
    std::string program = "0";
    std::string output = "editor.png";
    bool meters = true;
    bool info = false;
    std::string display;
    int sizePercent = 0;  // 0: as the plug-in chooses
};

constexpr const char* kUsage =
    "usage: tressmor-snapshot [--plugin FILE.so] [--program NAME|NUMBER] [--output FILE.png]\n"
    "                         [--quiet-meters] [--info] [--display NAME] [--scale 1|1.5|2]\n";

constexpr const char* kHelp =
    "Renders the editor of a VST 2.4 plug-in (by default the Tressmor of this build) to a PNG file,\n"
    "in a window of a private Xvfb server.\n"
    "\n"
    "  --plugin FILE.so         the plug-in to load\n"
    "  --program NAME|NUMBER    program by name (exact, or case-insensitive when unique; a full name\n"
    "                           also finds one hosts see cut to 24 characters) or number (default 0)\n"
    "  --output FILE.png        where to write the picture (default editor.png)\n"
    "  --quiet-meters           do not play a chord first, so the meters stay at rest\n"
    "  --info                   click the information area before the picture\n"
    "  --display NAME           use this X display instead of a private Xvfb server\n"
    "  --scale 1|1.5|2          the editor at 100, 150 or 200 %, whatever the screen or the saved size say\n"
    "  --help                   show this text\n";

// main() turns kHelp into exit code 0 and kFailed into 2; only kRun goes on to load a plug-in.
enum class Parsed { kRun, kHelp, kFailed };

// The sizes --scale takes, as typed.
constexpr std::pair<const char*, int> kScales[] = {{"1", 100}, {"1.5", 150}, {"2", 200}};

// The options that take a value, and where it goes.
std::string* valueOf(SnapshotOptions& options, const std::string& option)
{
    const std::pair<const char*, std::string SnapshotOptions::*> kValued[] = {
        {"--plugin", &SnapshotOptions::plugin},
        {"--program", &SnapshotOptions::program},
        {"--output", &SnapshotOptions::output},
        {"--display", &SnapshotOptions::display},
    };
    for (const auto& [name, member] : kValued)
        if (option == name)
            return &(options.*member);
    return nullptr;
}

bool readScale(const std::string& text, SnapshotOptions& options, std::string& error)
{
    for (const auto& [typed, percent] : kScales)
        if (text == typed) {
            options.sizePercent = percent;
            return true;
        }
    error = "--scale takes 1, 1.5 or 2 (100, 150 or 200 %), not \"" + text + "\"";
    return false;
}

// kFailed with `error` saying what was wrong.
Parsed parseOptions(int argc, char** argv, SnapshotOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        std::string* value = valueOf(options, option);
        if (option == "--help" || option == "-h")
            return Parsed::kHelp;
        if ((value != nullptr || option == "--scale") && !hasValue) {
            error = option + " needs a value";
            return Parsed::kFailed;
        }
        if (value != nullptr)
            *value = argv[++i];
        else if (option == "--scale") {
            if (!readScale(argv[++i], options, error))
                return Parsed::kFailed;
        } else if (option == "--quiet-meters")
            options.meters = false;
        else if (option == "--info")
            options.info = true;
        else {
            error = option.rfind("-", 0) == 0 ? "unknown option " + option
                                              : "unexpected argument \"" + option + "\" (options start with --)";
            return Parsed::kFailed;
        }
    }
    return Parsed::kRun;
}

// The program the user named, as tressmor-render finds it; -1 with a message when none.
int findProgram(VstPlugin& plugin, const std::string& which)
{
    std::vector<std::vector<std::string>> names;
    for (VstInt32 i = 0; i < plugin.effect()->numPrograms; ++i)
        names.push_back({plugin.programNameIndexed(i)});
    NameMatch match = matchName(which, names);
    if (match.index >= 0)
        return match.index;
    if (match.ambiguous)
        std::fprintf(stderr, "tressmor-snapshot: program \"%s\" could be %s; give its number\n", which.c_str(),
                     candidateList(match).c_str());
    else if (!match.choices.empty())
        std::fprintf(stderr, "tressmor-snapshot: unknown program \"%s\"; did you mean %s?\n", which.c_str(),
                     quotedList(match.choices).c_str());
    else
        std::fprintf(stderr, "tressmor-snapshot: unknown program \"%s\"; the plug-in has %d programs\n", which.c_str(),
                     plugin.effect()->numPrograms);
    return -1;
}

// A bright chord of three saw waves: enough in every band to light the meters.
void playChord(VstPlugin& plugin, int blocks)
{
    const float frequencies[] = {82.4f, 659.3f, 3520.0f};
    std::vector<float> left(512), right(512);
    // Kept across blocks so that each wave continues without a jump at a block's edge.
    double phase[3] = {0.0, 0.0, 0.0};
    for (int block = 0; block < blocks; ++block) {
        for (size_t i = 0; i < left.size(); ++i) {
            float sample = 0.0f;
            for (int voice = 0; voice < 3; ++voice) {
                // The step is the fraction of a cycle per sample at 44100 Hz, the rate run()
                // starts the plug-in with: 3520 / 44100 is about 0.08, or some 12.5 samples a
                // cycle.
                phase[voice] += frequencies[voice] / 44100.0;
                // Dropping the whole part keeps the phase from 0 up to 1: 1.03 becomes 0.03.
                phase[voice] -= std::floor(phase[voice]);
                // Maps the phase to a ramp from -0.3 to 0.3, so the three voices together stay
                // within -0.9 to 0.9.
                sample += static_cast<float>(0.3 * (2.0 * phase[voice] - 1.0));
            }
            left[i] = right[i] = sample;
        }
        plugin.processStereo(left, right);
    }
}

// Stands in for a host's idle timer: the editor gets its turn through effEditIdle, and the pause
// leaves at least 5 ms between turns.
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
        std::filesystem::create_directories(root / kTressmorIdentity.vendorFolder, error);
        std::ofstream file(root / kTressmorIdentity.vendorFolder / kTressmorIdentity.settingsFileName);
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

// The picture's folder must exist and take a file, before anything is started.
bool outputWritable(const std::string& output, std::string& error)
{
    std::filesystem::path folder = std::filesystem::path(output).parent_path();
    std::string where = folder.empty() ? "." : folder.string();
    if (access(where.c_str(), W_OK) == 0 && !std::filesystem::is_directory(output))
        return true;
    error = "cannot write " + output + ": " +
            (std::filesystem::is_directory(output) ? "it is a folder" : where + ": " + strerror(errno));
    return false;
}

int run(const SnapshotOptions& options)
{
    std::string problem;
    if (!outputWritable(options.output, problem)) {
        std::fprintf(stderr, "tressmor-snapshot: %s\n", problem.c_str());
        return 1;
    }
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
    int program = findProgram(*plugin, options.program);
    if (program < 0)
        return 2;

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
    plugin->setProgram(program);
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
    bool saved = window.savePicture(options.output, error);
    plugin->dispatch(effEditClose);
    if (!saved) {
        std::fprintf(stderr, "tressmor-snapshot: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: program %d \"%s\", %d x %d\n", options.output.c_str(), program, plugin->programName().c_str(),
                width, height);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SnapshotOptions options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
    case Parsed::kHelp:
        std::printf("%s\n%s", kUsage, kHelp);
        return 0;
    case Parsed::kFailed:
        std::fprintf(stderr, "tressmor-snapshot: %s\n%s(see --help)\n", error.c_str(), kUsage);
        return 2;
    case Parsed::kRun:
        break;
    }
    return run(options);
}
