// The plug-in as tressmor-render drives it: one instance when it has pins for
// every channel of the file, otherwise one instance per channel (a mono
// plug-in on a stereo file), as hosts do. A mono file connects one input and
// one output. Programs, parameter settings and MIDI reach every instance alike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vsthost.h"

class PluginRack {
public:
    // Null, with a one-line reason, when the module does not load or is not an effect.
    static std::unique_ptr<PluginRack> open(const std::string& path, int channels, float sampleRate, int blockSize,
                                            std::string& error);
    ~PluginRack();
    PluginRack(const PluginRack&) = delete;
    PluginRack& operator=(const PluginRack&) = delete;

    // NAME or NUMBER; an unknown name is answered with the near ones.
    bool selectProgram(const std::string& which, std::string& error);
    // "PARAM=VALUE": PARAM a name or an index, VALUE typed text or @ and a host value.
    bool applySetting(const std::string& assignment, std::string& error);

    void listPrograms();
    void listParameters();

    // Snaps the plug-in to its settings and starts processing, as a host's transport start.
    void start();
    // Planar buffers, one per file channel, `frames` at most the block size.
    void process(float* const* inputs, float* const* outputs, int frames);
    void controlChange(int controller, int value);
    // Whether a control change on `controller` moves any parameter, asked of a
    // fresh instance of the module so the rack itself is left untouched.
    bool controllerMovesParameters(int controller);

    std::string pluginName();
    std::string programName();
    int instanceCount() const { return static_cast<int>(instances.size()); }
    // For reading and writing whole states: the instance the others follow, and all of them.
    VstPlugin& leadPlugin() { return lead(); }
    const std::vector<std::unique_ptr<VstPlugin>>& plugins() const { return instances; }

private:
    PluginRack() = default;
    VstPlugin& lead() { return *instances.front(); }
    std::vector<std::vector<std::string>> programNames();
    std::vector<std::vector<std::string>> parameterNames();
    void setEverywhere(VstInt32 index, float value);

    std::vector<std::unique_ptr<VstPlugin>> instances;
    std::string modulePath;
    int fileChannels = 0;
    bool started = false;
    int block = 0;
    // Per instance: buffers for each of its pins, so plug-ins with more pins
    // than the file has channels get silence on the rest.
    std::vector<std::vector<std::vector<float>>> inputPins, outputPins;
    std::vector<std::vector<float*>> inputPointers, outputPointers;
};
