// What the tressmor-render tests share: a scratch folder, sound files made and
// read with libsndfile, a run of the tool as a separate process, and the same
// plug-in driven directly through the host library for comparison.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vsthost.h"

extern char** environ;

using Planar = std::vector<std::vector<float>>;

class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/tressmor-render-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    const std::string& root() const { return folder; }
    // Every entry, hidden ones included, sorted.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string folder;
};

struct SoundFile {
    Planar channels;
    SF_INFO info{};
};

// A loud test signal: tones, a sweep and noise bursts reaching full scale.
inline Planar testSignal(int channels, float rate, double seconds)
{
    size_t frames = static_cast<size_t>(seconds * rate);
    Planar planar(channels, std::vector<float>(frames));
    uint32_t noise = 12345u;
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        double burst = (static_cast<int>(t * 8.0) % 2 == 0) ? (static_cast<double>(noise) / 4294967296.0 - 0.5) : 0.0;
        for (int c = 0; c < channels; ++c) {
            double tone = 0.45 * std::sin(2.0 * M_PI * (110.0 + 55.0 * c) * t) +
                          0.25 * std::sin(2.0 * M_PI * (300.0 + 9000.0 * t / seconds) * t);
            double x = tone + burst;
            planar[c][i] = static_cast<float>(std::fmax(-1.0, std::fmin(1.0, x * 1.2)));
        }
    }
    return planar;
}

inline bool writeSound(const std::string& path, const Planar& planar, int rate, int format)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(planar.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    size_t frames = planar.empty() ? 0 : planar[0].size();
    std::vector<float> interleaved(frames * planar.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < planar.size(); ++c)
            interleaved[i * planar.size() + c] = planar[c][i];
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    return sf_close(file) == 0;
}

inline bool readSound(const std::string& path, SoundFile& sound)
{
    sound = SoundFile();
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr)
        return false;
    std::vector<float> interleaved(static_cast<size_t>(sound.info.frames) * sound.info.channels);
    sf_readf_float(file, interleaved.data(), sound.info.frames);
    sf_close(file);
    sound.channels.assign(sound.info.channels, std::vector<float>(sound.info.frames));
    for (sf_count_t i = 0; i < sound.info.frames; ++i)
        for (int c = 0; c < sound.info.channels; ++c)
            sound.channels[c][i] = interleaved[i * sound.info.channels + c];
    return true;
}

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// How a run of the tool is wired: what its standard input reads, and the
// user it runs as (-1: the test's own).
struct ToolWiring {
    std::string input = "/dev/null";
    uid_t user = static_cast<uid_t>(-1);
    gid_t group = static_cast<gid_t>(-1);
    std::string program = TRESSMOR_RENDER_PATH;
};

// The words and environment of a run; `environment` entries (NAME=value)
// win over the test's own environment.
struct ToolCommand {
    std::vector<std::string> words, variables;
    std::vector<char*> argv, envp;
    ToolCommand(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment)
        : variables(environment)
    {
        words.push_back(program);
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e != nullptr; ++e)
            variables.emplace_back(*e);  // later entries lose to the ones given
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
    }
};

inline int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs tressmor-render with the given arguments and waits for it.
inline ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                       const ToolWiring& wiring = {})
{
    ScratchFolder capture;
    chmod(capture.root().c_str(), 0777);  // a run as another user writes its output here too
    std::string outPath = capture.path("stdout"), errPath = capture.path("stderr");
    ToolCommand command(wiring.program, arguments, environment);
    ToolRun run;
    pid_t child = fork();
    if (child == 0) {
        int in = open(wiring.input.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0)
            _exit(126);
        if (wiring.user != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(wiring.group) != 0 || setuid(wiring.user) != 0))
            _exit(126);
        execve(command.argv[0], command.argv.data(), command.envp.data());
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.exitCode = exitCodeOf(status);
    }
    run.out = fileText(outPath);
    run.err = fileText(errPath);
    return run;
}

// A run on a pseudo-terminal of the given size: everything the tool wrote to
// it, as the terminal received it. `resizeTo` > 0 changes the terminal's width
// once the first progress line has arrived (the kernel then sends SIGWINCH).
struct TerminalRun {
    int exitCode = -1;
    std::string screen;
};

inline TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                                 int columns, int resizeTo = 0)
{
    ToolCommand command(TRESSMOR_RENDER_PATH, arguments, environment);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int master = -1;
    TerminalRun run;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        execve(command.argv[0], command.argv.data(), command.envp.data());
        _exit(127);
    }
    if (child < 0)
        return run;
    char buffer[4096];
    bool resized = resizeTo <= 0;
    for (;;) {
        ssize_t got = read(master, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // EIO once the child has gone
        run.screen.append(buffer, static_cast<size_t>(got));
        if (!resized && run.screen.find('[') != std::string::npos) {
            size.ws_col = static_cast<unsigned short>(resizeTo);
            ioctl(master, TIOCSWINSZ, &size);
            resized = true;
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = exitCodeOf(status);
    return run;
}

// The plug-in loaded into the test itself; it stays loaded, like the tool's.
inline std::unique_ptr<VstPlugin> loadPlugin(HostBehaviour behaviour = {}, std::string* error = nullptr)
{
    behaviour.keepModuleLoaded = true;
    return VstPlugin::load(TRESSMOR_PLUGIN_PATH, error, behaviour);
}

// How the tests drive the plug-in themselves: a host's start, the program and
// settings, a stop and start so the plug-in takes them at once, then blocks.
struct DirectSetup {
    int program = -1;
    std::vector<std::pair<VstInt32, std::string>> typed;  // handed over as text
    int blockSize = 512;
    struct Cue {
        long long frame;
        unsigned char controller, value;
    };
    std::vector<Cue> cues;  // in time order
};

inline Planar renderDirectly(const Planar& input, float rate, const DirectSetup& setup, std::string* error = nullptr)
{
    int channels = static_cast<int>(input.size());
    HostBehaviour behaviour;
    behaviour.input1Connected = behaviour.output1Connected = channels == 2;
    std::string why;
    auto plugin = loadPlugin(behaviour, &why);
    if (!plugin) {
        if (error != nullptr)
            *error = why;
        return {};
    }
    plugin->start(rate, setup.blockSize);
    if (setup.program >= 0)
        plugin->setProgram(setup.program);
    for (const auto& [index, text] : setup.typed)
        plugin->parameterFromText(index, text);
    plugin->suspend();
    plugin->resume();
    size_t frames = input.empty() ? 0 : input[0].size();
    Planar output(channels, std::vector<float>(frames));
    std::vector<std::vector<float>> silence(2, std::vector<float>(setup.blockSize, 0.0f));
    std::vector<std::vector<float>> spare(2, std::vector<float>(setup.blockSize, 0.0f));
    size_t cue = 0;
    for (size_t at = 0; at < frames;) {
        while (cue < setup.cues.size() && setup.cues[cue].frame <= static_cast<long long>(at)) {
            plugin->sendMidi({{0xB0, setup.cues[cue].controller, setup.cues[cue].value}});
            ++cue;
        }
        // Blocks start at multiples of the block size and split at each cue, as the tool's do.
        size_t block = static_cast<size_t>(setup.blockSize);
        size_t end = std::min(frames, (at / block + 1) * block);
        if (cue < setup.cues.size())
            end = std::min(end, static_cast<size_t>(setup.cues[cue].frame));
        float* ins[2] = {const_cast<float*>(input[0].data() + at),
                         channels == 2 ? const_cast<float*>(input[1].data() + at) : silence[1].data()};
        float* outs[2] = {output[0].data() + at, channels == 2 ? output[1].data() + at : spare[1].data()};
        plugin->processReplacing(ins, outs, static_cast<VstInt32>(end - at));
        at = end;
    }
    return output;
}

// A scratch folder, the plug-in of this build, and XDG_CONFIG_HOME in the
// scratch folder: no user's MIDI map leaks in, and none is written.
class RenderTool : public ::testing::Test {
protected:
    std::string in(const std::string& name = "in.wav") { return folder.path(name); }
    std::string out(const std::string& name = "out.wav") { return folder.path(name); }
    std::vector<std::string> isolated() { return {"XDG_CONFIG_HOME=" + folder.path("config")}; }
    ToolRun tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--plugin", std::string(TRESSMOR_PLUGIN_PATH)});
        return runTool(arguments, isolated());
    }
    void SetUp() override
    {
        ASSERT_FALSE(folder.root().empty());
        previousConfig = getenv("XDG_CONFIG_HOME") != nullptr ? getenv("XDG_CONFIG_HOME") : "";
        hadConfig = getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    ScratchFolder folder;
    std::string previousConfig;
    bool hadConfig = false;
};

// The index of a program of the plug-in by its exact name, or -1.
inline int programIndex(const std::string& name)
{
    auto plugin = loadPlugin();
    if (!plugin)
        return -1;
    for (VstInt32 i = 0; i < plugin->effect()->numPrograms; ++i)
        if (plugin->programNameIndexed(i) == name)
            return i;
    return -1;
}
