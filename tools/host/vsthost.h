// A small VST 2.4 host: loads a plug-in module, answers its callback and drives
// its dispatcher and processing the way a real host does. Tests, benchmarks and
// tressmor-render use it to reach a plug-in only through its exported entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "aeffect.h"

// What the host has been told by the plug-in through its callback.
struct HostCallLog {
    struct Automation {
        VstInt32 index;
        float value;
    };
    std::vector<Automation> automations;
    std::vector<VstInt32> beginEdits;
    std::vector<VstInt32> endEdits;
    int wantMidiCalls = 0;
    // The editor window sizes asked for with audioMasterSizeWindow.
    struct WindowSize {
        VstInt32 width;
        VstIntPtr height;
    };
    std::vector<WindowSize> sizeWindowRequests;
    int pinQueries = 0;
    int otherCalls = 0;
    // Every opcode in call order, gestures included.
    std::vector<VstInt32> opcodes;
};

// How the host answers; the defaults are those of an ordinary 2.4 host.
struct HostBehaviour {
    VstIntPtr version = 2400;
    bool input1Connected = true;
    bool output1Connected = true;
    // A bare host answers 0 to everything but the version query.
    bool bare = false;
    float sampleRate = 44100.0f;
    VstIntPtr blockSize = 512;
    // Off for long renders, where a log of every callback would only grow.
    bool keepCallLog = true;
    // Leaves the module (and the libraries it pulled in) loaded until the
    // process ends, as many hosts do: some libraries keep process-wide state
    // that no unload ever frees.
    bool keepModuleLoaded = false;
    // Whether the host resizes the editor's window when asked.
    bool acceptSizeWindow = true;
};

// What effGetParameterProperties fills in.
using HostParameterProperties = VstParameterProperties;

class VstPlugin {
public:
    // Loads the module and makes one instance. Null, with a reason, on failure.
    static std::unique_ptr<VstPlugin> load(const std::string& path, std::string* error = nullptr,
                                           HostBehaviour behaviour = {});
    ~VstPlugin();
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    AEffect* effect() const { return aeffect; }
    HostCallLog& log() { return calls; }
    HostBehaviour& behaviour() { return answers; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // The start-up sequence of most hosts: open, rate, block size, resume.
    void start(float sampleRate = 44100.0f, VstInt32 blockSize = 512);
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 size);
    void resume();
    void suspend();

    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    std::string parameterName(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    // The plug-in's long parameter name, when it answers effGetParameterProperties; else empty.
    std::string parameterLongName(VstInt32 index);
    // Hands typed text to the plug-in (effString2Parameter); true when it took it.
    bool parameterFromText(VstInt32 index, const std::string& text);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    std::string programName();
    std::string programNameIndexed(VstInt32 index);
    void setProgram(VstInt32 program);
    VstInt32 program();
    VstIntPtr canDo(const char* text);

    void processReplacing(float** inputs, float** outputs, VstInt32 frames);
    // Stereo convenience: in and out are interleaved-free planar buffers.
    void processStereo(std::vector<float>& left, std::vector<float>& right);

    struct MidiMessage {
        unsigned char status, data1, data2;
        VstInt32 deltaFrames = 0;
    };
    VstIntPtr sendMidi(const std::vector<MidiMessage>& messages);

    // Internal: the callback's way back to its host.
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

private:
    VstPlugin() = default;
    std::string text(VstInt32 opcode, VstInt32 index, size_t size);

    void* module = nullptr;
    AEffect* aeffect = nullptr;
    HostCallLog calls;
    HostBehaviour answers;
};
