// The plug-in side of the VST 2.4 interface: AudioEffect owns the AEffect record
// the host holds, routes the host's calls to virtual operations and wraps the
// host callback. Every text crossing to the host is cut to the VST limits here,
// so an effect can never write past a host's buffer, and parameter and program
// indices are checked here before any effect code sees them.
#pragma once

#include "aeffect.h"

class AEffEditor;

// Copies at most maxLen characters of src and always terminates dst, so dst
// needs maxLen + 1 bytes.
void vst_strncpy(char* dst, const char* src, VstInt32 maxLen);

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;

    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { *label = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }

    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }
    virtual VstInt32 getMasterVersion();
    virtual void masterIdle();

    virtual AEffEditor* getEditor() { return editor; }
    // The effect owns the editor from here on and deletes it when it dies.
    virtual void setEditor(AEffEditor* newEditor);
    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // The record the host holds points back at its effect through `object`.
    static AudioEffect* fromAEffect(AEffect* e);

protected:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    bool isParameterIndex(VstInt32 index) const { return index >= 0 && index < numParams; }
    bool isProgramIndex(VstIntPtr index) const { return index >= 0 && index < numPrograms; }
    void setFlag(VstInt32 flag, bool state);

    // Lets an operation write into a roomy, zeroed scratch buffer and hands the
    // host at most `limit` characters of it. False when the host gave no buffer.
    template <class Fill>
    static bool answerText(void* ptr, VstInt32 limit, Fill fill)
    {
        if (ptr == nullptr)
            return false;
        char scratch[kScratchTextSize] = {};
        fill(scratch);
        scratch[kScratchTextSize - 1] = 0;
        vst_strncpy(static_cast<char*>(ptr), scratch, limit);
        return true;
    }
    // A text from the host, read no further than the scratch size.
    static void readHostText(const void* ptr, char* scratch);
    static constexpr int kScratchTextSize = 256;

    float sampleRate = 44100.0f;
    AEffEditor* editor = nullptr;
    audioMasterCallback audioMaster = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 curProgram = 0;
    VstInt32 blockSize = 1024;
    AEffect cEffect{};
};
