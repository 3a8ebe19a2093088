// Host-call sequences: each input is decoded into a run of calls on one fresh
// effect instance, as a careless or hostile host would make them: every
// dispatcher opcode (and numbers that are none) with wild indices, values and
// floats, texts in buffers of exactly the VST size, event lists of every kind,
// parameter values outside 0..1 and non-finite ones, sample rates and block
// sizes of any kind, and processing of 0 to 8192 frames interleaved with all
// of it, in place or not, with NaN, infinities and huge samples in the input.
//
// Beyond the sanitizers' own findings, the run stops on a broken promise: an
// output sample that is not finite or lies outside -1..+1, a text answer with
// no terminator inside its VST size, a parameter that reads back as NaN, a
// meter that is not finite or runs away (above 1000) while every input sample
// so far was finite and within -1..+1. The final clip keeps the output within
// range even when the path inside has blown up, so now and then a quiet probe
// looks behind it: a fresh instance at a rate from 8 kHz to 384 kHz, every
// band, the input and the output at 0 dB and the crossovers wherever the input
// puts them, fed a -20 dBFS tone, must give no output and no meter reading
// above -6 dBFS.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "aeffect.h"
#include "audioeffect.h"
#include "zel.h"
#include "zelIdentity.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

namespace {

// A meter above this (+60 dBFS) on tame input has left every setting's range.
constexpr float kRunawayMeter = 1000.0f;

[[noreturn]] void fail(const char* what, double detail = 0.0)
{
    std::fprintf(stderr, "broken promise: %s (%g)\n", what, detail);
    std::abort();
}

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kWildFloats[] = {0.0f,   -0.0f,  1.0f,    0.5f,     -1.0f,    2.0f,         1.0000001f, 0.9999999f,
                             1e-45f, 1e-38f, -1e-40f, 1e10f,    1e30f,    3.4e38f,      -3.4e38f,   kInf,
                             -kInf,  NAN,    -NAN,    44100.0f, 22050.0f, 192000.0f,    384000.0f,  1234.5678f,
                             0.1f,   -0.5f,  100.0f,  1e-7f,    8000.0f,  2147483648.0f};
const VstIntPtr kWildInts[] = {0,
                               1,
                               -1,
                               2,
                               7,
                               8,
                               25,
                               26,
                               27,
                               63,
                               64,
                               65,
                               127,
                               128,
                               255,
                               256,
                               1000,
                               8192,
                               8193,
                               1 << 24,
                               -32768,
                               0x7fff,
                               std::numeric_limits<VstInt32>::max(),
                               std::numeric_limits<VstInt32>::min(),
                               VstIntPtr(1) << 40,
                               std::numeric_limits<VstIntPtr>::max(),
                               std::numeric_limits<VstIntPtr>::min()};

float wildFloat(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return in.PickValueInArray(kWildFloats);
    return in.ConsumeFloatingPoint<float>();
}

VstIntPtr wildInt(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return in.PickValueInArray(kWildInts);
    return in.ConsumeIntegral<VstIntPtr>();
}

VstInt32 wildIndex(FuzzedDataProvider& in)
{
    if (in.ConsumeBool())
        return in.ConsumeIntegralInRange<VstInt32>(-2, 66);
    return static_cast<VstInt32>(wildInt(in));
}

// What the host answers. Fixed per input so that a run can be replayed.
struct HostAnswers {
    bool input1Connected = true;
    bool output1Connected = true;
};
HostAnswers gAnswers;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterPinConnected: {
        bool connected = index == 0 || (value == 0 ? gAnswers.input1Connected : gAnswers.output1Connected);
        return connected ? 0 : 1;
    }
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "fuzz host");
        return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

// A private settings folder with a map file that binds a few controllers, so
// that controller messages reach parameters; nothing of the user's is touched.
std::filesystem::path gSettingsFolder;

void removeSettingsFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gSettingsFolder, ignored);
}

void makeSettingsFolder()
{
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("tressmor-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / kTressmorIdentity.vendorFolder);
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    gSettingsFolder = root;
    std::atexit(removeSettingsFolder);
    std::ofstream map(root / kTressmorIdentity.vendorFolder / kTressmorIdentity.midiMapFileName, std::ios::trunc);
    // parameter controller: Mode, the three Engine Types, a knob, a gain, the filter.
    map << "8 1\n20 2\n16 3\n12 4\n17 5\n4 6\n22 7\n21 7\n25 -1\n";
}

// Where the text opcodes write and how much room the VST interface promises them.
// An opcode that answers whether it wrote (effGetProgramNameIndexed) must leave
// the buffer as it was when it answers no.
struct TextAnswer {
    VstInt32 opcode;
    size_t size;
    bool answersWhetherWritten = false;
};
constexpr TextAnswer kTextAnswers[] = {
    {effGetProgramName, kVstMaxProgNameLen + 1},
    {effGetParamLabel, kVstMaxParamStrLen + 1},
    {effGetParamDisplay, kVstMaxParamStrLen + 1},
    {effGetParamName, kVstMaxParamStrLen + 1},
    {effGetProgramNameIndexed, kVstMaxProgNameLen + 1, true},
    {effGetEffectName, kVstMaxEffectNameLen + 1},
    {effGetVendorString, kVstMaxVendorStrLen + 1},
    {effGetProductString, kVstMaxProductStrLen + 1},
};
constexpr VstInt32 kTextInputs[] = {effSetProgramName, effCanDo, effString2Parameter};

const TextAnswer* textAnswer(VstInt32 opcode)
{
    for (const TextAnswer& answer : kTextAnswers)
        if (answer.opcode == opcode)
            return &answer;
    return nullptr;
}

bool isTextInput(VstInt32 opcode)
{
    for (VstInt32 input : kTextInputs)
        if (input == opcode)
            return true;
    return false;
}

// An event list as a host lays it out: a header with one pointer per event.
class EventList {
public:
    explicit EventList(FuzzedDataProvider& in)
    {
        int count = in.ConsumeIntegralInRange(0, 24);
        midi.resize(static_cast<size_t>(count));
        sysex.resize(static_cast<size_t>(count));
        dumps.resize(static_cast<size_t>(count));
        storage.assign(sizeof(VstEvents) + static_cast<size_t>(count) * sizeof(VstEvent*), 0);
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = count;
        // The declared two slots are only the start of the host's array.
        VstEvent** slots = list->events;
        for (int i = 0; i < count; ++i)
            slots[i] = makeEvent(in, static_cast<size_t>(i));
    }
    VstEvents* events() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    VstEvent* makeEvent(FuzzedDataProvider& in, size_t i)
    {
        int kind = in.ConsumeIntegralInRange(0, 5);
        if (kind == 4) {
            VstMidiSysexEvent& e = sysex[i];
            e = {};
            e.type = kVstSysExType;
            e.byteSize = sizeof(VstMidiSysexEvent) - 8;
            e.deltaFrames = static_cast<VstInt32>(wildIndex(in));
            dumps[i] = in.ConsumeBytes<char>(in.ConsumeIntegralInRange(0, 64));
            e.dumpBytes = static_cast<VstInt32>(dumps[i].size());
            e.sysexDump = dumps[i].empty() ? nullptr : dumps[i].data();
            return reinterpret_cast<VstEvent*>(&e);
        }
        VstMidiEvent& e = midi[i];
        e = {};
        e.type = kind == 5 ? static_cast<VstInt32>(wildInt(in)) : kVstMidiType;
        e.byteSize = in.ConsumeBool() ? static_cast<VstInt32>(sizeof(VstMidiEvent) - 8)
                                      : static_cast<VstInt32>(wildInt(in));
        e.deltaFrames = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 511) : wildIndex(in);
        // Mostly controller messages on any channel, now and then anything at all.
        unsigned char status = in.ConsumeBool() ? static_cast<unsigned char>(0xB0 | in.ConsumeIntegralInRange(0, 15))
                                                : in.ConsumeIntegral<unsigned char>();
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 8)
                                                           : in.ConsumeIntegral<unsigned char>());
        e.midiData[2] = static_cast<char>(in.ConsumeIntegral<unsigned char>());
        e.midiData[3] = static_cast<char>(in.ConsumeIntegral<unsigned char>());
        return reinterpret_cast<VstEvent*>(&e);
    }

    std::vector<VstMidiEvent> midi;
    std::vector<VstMidiSysexEvent> sysex;
    std::vector<std::vector<char>> dumps;
    std::vector<char> storage;
};

// One instance and the host's view of it.
class Session {
public:
    Session() { create(); }
    ~Session() { destroy(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run(FuzzedDataProvider& in)
    {
        while (in.remaining_bytes() > 0 && framesLeft > 0) {
            switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
            case 1:
                dispatchAnything(in);
                break;
            case 2:
                process(in);
                break;
            case 3: {
                VstInt32 index = wildIndex(in);
                effect->setParameter(effect, index, wildFloat(in));
                checkParameter(index);
                break;
            }
            case 4:
                checkParameter(wildIndex(in));
                break;
            case 5: {
                EventList list(in);
                effect->dispatcher(effect, effProcessEvents, 0, 0, list.events(), 0.0f);
                break;
            }
            case 6:
                effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, wildFloat(in));
                break;
            case 7:
                effect->dispatcher(effect, effSetBlockSize, 0, wildInt(in), nullptr, 0.0f);
                break;
            case 8:
                mainsChanged(in.ConsumeBool());
                break;
            default:
                if (int pick = in.ConsumeIntegralInRange(0, 15); pick == 0) {  // a host that closes and opens again
                    destroy();
                    create();
                } else if (pick == 1) {
                    quietProbe(in);
                } else {
                    effect->dispatcher(effect, effSetProgram, 0, wildIntOrProgram(in), nullptr, 0.0f);
                }
                break;
            }
        }
    }

private:
    void create()
    {
        if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            fail("host version");
        instance = createEffectInstance(hostCallback);
        effect = instance->getAeffect();
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        outputsWritten = 2;
        inputTame = true;
    }

    void destroy()
    {
        if (effect != nullptr)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
        instance = nullptr;
    }

    void mainsChanged(bool on)
    {
        effect->dispatcher(effect, effMainsChanged, 0, on ? 1 : 0, nullptr, 0.0f);
        if (on)
            outputsWritten = gAnswers.output1Connected ? 2 : 1;
    }

    VstIntPtr wildIntOrProgram(FuzzedDataProvider& in)
    {
        return in.ConsumeBool() ? in.ConsumeIntegralInRange<VstIntPtr>(0, 63) : wildInt(in);
    }

    void checkParameter(VstInt32 index)
    {
        // Values outside 0..1 are kept as the host sent them; NaN counts as 0.
        if (std::isnan(effect->getParameter(effect, index)))
            fail("getParameter answered NaN", index);
        text(effGetParamDisplay, index, 0);
    }

    // Asks for a text in a buffer of exactly the promised size; the answer must
    // end inside it, and a refusal must leave the buffer untouched.
    void text(VstInt32 opcode, VstInt32 index, VstIntPtr value)
    {
        constexpr char kUnwritten = 0x7f;
        const TextAnswer* answer = textAnswer(opcode);
        std::unique_ptr<char[]> buffer(new char[answer->size]);
        std::memset(buffer.get(), kUnwritten, answer->size);
        const VstIntPtr written = effect->dispatcher(effect, opcode, index, value, buffer.get(), 0.0f);
        if (answer->answersWhetherWritten && written == 0) {
            for (size_t i = 0; i < answer->size; ++i)
                if (buffer[i] != kUnwritten)
                    fail("refused text answer wrote into the buffer", opcode);
            return;
        }
        if (std::memchr(buffer.get(), 0, answer->size) == nullptr)
            fail("text answer without terminator", opcode);
    }

    void dispatchAnything(FuzzedDataProvider& in)
    {
        VstInt32 opcode = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstInt32>(0, effGetNumMidiOutputChannels + 2)
                                           : static_cast<VstInt32>(wildInt(in));
        VstInt32 index = wildIndex(in);
        VstIntPtr value = wildInt(in);
        float opt = wildFloat(in);
        if (opcode == effClose) {
            destroy();
            create();
            return;
        }
        if (opcode == effMainsChanged) {
            mainsChanged(value != 0);
            return;
        }
        // Opening the editor needs a real window of the host's.
        if (opcode == effEditOpen)
            opcode = effEditIdle;
        if (textAnswer(opcode) != nullptr) {
            text(opcode, index, value);
            return;
        }
        if (isTextInput(opcode)) {
            // Exactly as long as the text and its terminator, so any read past it shows.
            std::string typed = in.ConsumeRandomLengthString(300);
            std::unique_ptr<char[]> buffer(new char[typed.size() + 1]);
            std::memcpy(buffer.get(), typed.c_str(), typed.size() + 1);
            effect->dispatcher(effect, opcode, index, value, buffer.get(), opt);
            return;
        }
        switch (opcode) {
        case effProcessEvents: {
            EventList list(in);
            effect->dispatcher(effect, opcode, index, value, list.events(), opt);
            return;
        }
        case effEditGetRect: {
            ERect* rect = nullptr;
            effect->dispatcher(effect, opcode, index, value, &rect, opt);
            return;
        }
        case effSetChunk: {
            std::vector<unsigned char> chunk = in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange(0, 512));
            effect->dispatcher(effect, opcode, index, static_cast<VstIntPtr>(chunk.size()),
                               chunk.empty() ? nullptr : chunk.data(), opt);
            return;
        }
        case effSetSpeakerArrangement:
        case effGetSpeakerArrangement: {
            // Two arrangement records (the value and the pointer), roomier than eight speakers need.
            std::vector<unsigned char> inArrangement(1024, 0), outArrangement(1024, 0);
            VstInt32 channels = in.ConsumeIntegralInRange(-1, 8);
            std::memcpy(inArrangement.data() + 4, &channels, sizeof channels);
            std::memcpy(outArrangement.data() + 4, &channels, sizeof channels);
            void* slots[2] = {inArrangement.data(), outArrangement.data()};
            bool asSlots = opcode == effGetSpeakerArrangement;
            effect->dispatcher(effect, opcode, index,
                               reinterpret_cast<VstIntPtr>(asSlots ? static_cast<void*>(&slots[0]) : slots[0]),
                               asSlots ? static_cast<void*>(&slots[1]) : slots[1], opt);
            return;
        }
        default: {
            // Every other record a host hands over fits into this, zeroed or null.
            std::vector<unsigned char> record(1024, 0);
            void* ptr = in.ConsumeBool() ? record.data() : nullptr;
            effect->dispatcher(effect, opcode, index, value, ptr, opt);
            return;
        }
        }
    }

    void process(FuzzedDataProvider& in)
    {
        static const VstInt32 kSizes[] = {0, 1, 2, 3, 31, 32, 33, 64, 100, 511, 512, 513, 1024, 4095, 8192};
        VstInt32 frames = in.ConsumeBool() ? in.PickValueInArray(kSizes) : in.ConsumeIntegralInRange(0, 8192);
        if (frames > framesLeft)
            frames = framesLeft;
        framesLeft -= frames > 0 ? frames : 1;
        bool inPlace = in.ConsumeBool();
        size_t room = frames > 0 ? static_cast<size_t>(frames) : 1;
        std::vector<float> channels[4] = {std::vector<float>(room), std::vector<float>(room),
                                          std::vector<float>(room, 0.25f), std::vector<float>(room, 0.25f)};
        fillInput(in, channels[0]);
        fillInput(in, channels[1]);
        float* inputs[2] = {channels[0].data(), channels[1].data()};
        float* outputs[2] = {channels[2].data(), channels[3].data()};
        if (inPlace) {
            outputs[0] = inputs[0];
            outputs[1] = inputs[1];
        }
        for (const std::vector<float>& channel : {channels[0], channels[1]})
            for (VstInt32 i = 0; i < frames; ++i)
                inputTame = inputTame && std::isfinite(channel[i]) && std::fabs(channel[i]) <= 1.0f;
        effect->processReplacing(effect, inputs, outputs, frames);
        for (int c = 0; c < outputsWritten; ++c)
            for (VstInt32 i = 0; i < frames; ++i) {
                float s = outputs[c][i];
                if (!std::isfinite(s) || s < -1.0f || s > 1.0f)
                    fail("output sample not finite or outside -1..+1", s);
            }
        if (inputTame) {
            const float meter = loudestMeter(*static_cast<Tressmor*>(instance));
            if (!(meter <= kRunawayMeter))
                fail("meter not finite or running away on tame input", meter);
        }
    }

    static float loudestMeter(Tressmor& effect)
    {
        float meters[3];
        effect.getMeterValues(meters[0], meters[1], meters[2]);
        float loudest = 0.0f;
        for (float m : meters) {
            if (!std::isfinite(m))
                return m;
            loudest = std::max(loudest, std::fabs(m));
        }
        return loudest;
    }

    // A fresh instance with a neutral path but for the crossovers, at a rate a
    // host may really use, fed a -20 dBFS tone in blocks of the input's sizes.
    void quietProbe(FuzzedDataProvider& in)
    {
        static const float kRates[] = {8000.0f,  11025.0f, 16000.0f, 22050.0f,  32000.0f, 44100.0f,
                                       48000.0f, 88200.0f, 96000.0f, 192000.0f, 384000.0f};
        constexpr float kQuiet = 0.1f, kLimit = 0.5011872f;  // -20 and -6 dBFS
        const float rate = in.ConsumeBool() ? in.PickValueInArray(kRates)
                                            : in.ConsumeFloatingPointInRange(8000.0f, 384000.0f);
        auto probe = std::unique_ptr<AudioEffect>(createEffectInstance(hostCallback));
        auto& effect = *static_cast<Tressmor*>(probe.get());
        effect.setSampleRate(rate);
        effect.resume();
        effect.setProgram(0);
        zelParameterManager& params = *effect.getParameterManager();
        for (int index : {kParamHiGain, kParamMidGain, kParamLoGain, kParamInputLevel, kParamOutputLevel})
            effect.setParameter(index, params.VSTvalueFromNaturalValue(index, 0.0f));
        effect.setParameter(kParamHiXoverFreq, wildFloat(in));
        effect.setParameter(kParamLoXoverFreq, wildFloat(in));
        effect.suspend();
        effect.resume();
        const double step = 6.283185307179586 * in.ConsumeFloatingPointInRange(20.0, 0.45 * rate) / rate;
        const int block = in.ConsumeIntegralInRange(1, 1024);
        std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
        const int frames = std::min(static_cast<int>(rate / 4.0f), 16384);
        for (int done = 0; done < frames; done += block) {
            for (int i = 0; i < block; ++i)
                left[i] = right[i] = kQuiet * static_cast<float>(std::sin(step * (done + i)));
            float* io[2] = {left.data(), right.data()};
            effect.processReplacing(io, io, block);
            const float meter = loudestMeter(effect);
            if (!(meter <= kLimit))
                fail("quiet probe: meter above -6 dBFS or not finite", meter);
            // The first blocks may ring as the tone starts.
            if (done < frames / 4)
                continue;
            for (int i = 0; i < block; ++i)
                if (!(std::fabs(left[i]) <= kLimit && std::fabs(right[i]) <= kLimit))
                    fail("quiet probe: a -20 dBFS tone came out above -6 dBFS", left[i]);
        }
    }

    // A tone, noise or silence at a wild level, with non-finite samples sprinkled in.
    static void fillInput(FuzzedDataProvider& in, std::vector<float>& samples)
    {
        int kind = in.ConsumeIntegralInRange(0, 3);
        float level = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(0.0f, 4.0f) : wildFloat(in);
        uint32_t state = in.ConsumeIntegral<uint32_t>() | 1u;
        for (size_t i = 0; i < samples.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            float noise = static_cast<float>(state) * 2.3283064e-10f * 2.0f - 1.0f;
            float tone = sinf(static_cast<float>(i) * 0.0625f);
            float pick[] = {0.0f, tone, noise, i % 2 == 0 ? 1.0f : -1.0f};
            samples[i] = level * pick[kind];
        }
        int specials = in.ConsumeIntegralInRange(0, 4);
        for (int k = 0; k < specials; ++k)
            samples[in.ConsumeIntegralInRange<size_t>(0, samples.size() - 1)] = wildFloat(in);
    }

    AudioEffect* instance = nullptr;
    AEffect* effect = nullptr;
    int outputsWritten = 2;
    // Every input sample so far was finite and within -1..+1.
    bool inputTame = true;
    // Keeps one input's work bounded, so that the fuzzer explores rather than waits.
    VstInt32 framesLeft = 65536;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeSettingsFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    gAnswers.input1Connected = in.ConsumeIntegralInRange(0, 3) != 0;
    gAnswers.output1Connected = in.ConsumeIntegralInRange(0, 3) != 0;
    Session session;
    session.run(in);
    return 0;
}
