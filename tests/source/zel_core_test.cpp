// The effect behind the format-neutral core: blocks with timed events split
// exactly where a VST 2.4 host that cut its blocks there would have them, a
// state record that round-trips and refuses what is not its own, texts and
// typed values, and parameters moved by learned controllers reported back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "midi_temp_config_home.h"
#include "zelCore.h"

namespace {

// Reports version 2400, meaning VST 2.4, and answers 0 to every other request, so the effect runs
// without any host services.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Both channels must have the same length; the render helpers take the frame count from left
// alone.
struct Stereo {
    std::vector<float> left, right;
};

// The same seed gives the same noise on each run, so failures can be repeated. Samples stay within
// about 0.4 of zero: the generator's 32 bits are read as a signed number and scaled by 0.4 / 2^31.
Stereo noiseBlock(size_t frames, uint32_t seed)
{
    Stereo in{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t state = seed;
    for (size_t i = 0; i < frames; ++i) {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on. It advances once per
        // channel, so left and right carry different noise.
        state = state * 1664525u + 1013904223u;
        in.left[i] = static_cast<float>(static_cast<int32_t>(state)) * (0.4f / 2147483648.0f);
        state = state * 1664525u + 1013904223u;
        in.right[i] = static_cast<float>(static_cast<int32_t>(state)) * (0.4f / 2147483648.0f);
    }
    return in;
}

// A VST 2.4 effect driven as a host that splits its blocks at every change.
Stereo renderVstSplit(Tressmor& effect, const Stereo& in, const std::vector<coreParameterChange>& changes)
{
    // The changes must be sorted by offset, as next only moves forward. A change at or past the
    // block's end is never applied here, because the loop stops once done reaches frames.
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    uint32_t done = 0;
    size_t next = 0;
    const auto frames = static_cast<uint32_t>(in.left.size());
    while (done < frames) {
        // Applies everything due by now, including several changes at one sample. Whatever remains
        // lies after done, so the next piece has at least one frame and the outer loop always
        // advances.
        while (next < changes.size() && changes[next].offset <= done) {
            effect.setParameter(changes[next].index, changes[next].value);
            ++next;
        }
        // Each piece ends where the next change begins. Offsets 0, 1, 31, 32, 200 and 511 in 512
        // frames give pieces of 1, 30, 1, 168, 311 and 1 frames.
        uint32_t end = next < changes.size() ? std::min(frames, changes[next].offset) : frames;
        // The const_cast is there because processReplacing takes pointers to non-const samples.
        // Input and output both advance by done, so the pieces join without a gap.
        float* inputs[2] = {const_cast<float*>(in.left.data()) + done, const_cast<float*>(in.right.data()) + done};
        float* outputs[2] = {out.left.data() + done, out.right.data() + done};
        effect.processReplacing(inputs, outputs, static_cast<VstInt32>(end - done));
        done = end;
    }
    return out;
}

// Hands over the whole input and all changes in one call and leaves the splitting to the core. The
// block only points at the vectors, which outlive the call.
Stereo renderCore(coreEffect& effect, const Stereo& in, const std::vector<coreParameterChange>& changes)
{
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    const float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    coreProcessBlock block;
    block.inputs = inputs;
    block.inputCount = 2;
    block.outputs = outputs;
    block.outputCount = 2;
    block.frames = static_cast<uint32_t>(in.left.size());
    block.changes = changes.data();
    block.changeCount = static_cast<uint32_t>(changes.size());
    effect.process(block);
    return out;
}

// Gives each test a fresh core and a fresh VST effect with the same sample rate and block size, so
// that any difference in sound or values comes from the layer between them.
class Core : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = std::make_unique<TressmorCore>(nullptr);
        core->setSampleRate(44100.0);
        core->setMaxBlockSize(512);
        vst = std::make_unique<Tressmor>(quietHost);
        // Sample rate and block size are set before resume, so the effect starts running with its
        // final settings.
        vst->setSampleRate(44100.0f);
        vst->setBlockSize(512);
        vst->resume();
    }
    std::vector<uint8_t> state()
    {
        // Saving takes two calls: a null buffer of size 0 asks for the length, then the second
        // call fills a buffer of that size and must report the same count.
        std::vector<uint8_t> bytes(core->saveState(nullptr, 0));
        EXPECT_EQ(core->saveState(bytes.data(), bytes.size()), bytes.size());
        return bytes;
    }
    // Declared before the two effects so that it exists when SetUp creates them and is destroyed
    // after them, since members are destroyed in reverse order.
    TempConfigHome config;
    std::unique_ptr<TressmorCore> core;
    std::unique_ptr<Tressmor> vst;
};

}  // namespace

// Changes at the first sample, the second, mid-run, at a control step's
// edge, at the last sample and beyond the block: the core's split block sounds
// as the VST 2.4 effect given each change at the same sample.
TEST_F(Core, TimedChangesLandWhereASplittingHostWouldPutThem)
{
    // Kept in ascending offset order, as renderVstSplit requires. Offsets 31 and 32 sit on either
    // side of a control step's edge, and 511 is the last sample of the block.
    const std::vector<coreParameterChange> changes = {
        {0, kParamHiEngineType, 5.0f / 7.0f},
        {1, kParamFilterResonance, 0.7f},
        {31, kParamLoGain, 0.3f},
        {32, kParamMode, 1.0f},
        {200, kParamHiKnob1, 0.9f},
        {511, kParamOutputLevel, 0.2f},
    };
    const Stereo in = noiseBlock(512, 11);
    Stereo fromCore = renderCore(*core, in, changes);
    Stereo fromVst = renderVstSplit(*vst, in, changes);
    // Vector equality compares each sample exactly, so a change landing one sample early or late
    // fails if it alters even one output value.
    EXPECT_EQ(fromCore.left, fromVst.left);
    EXPECT_EQ(fromCore.right, fromVst.right);
    for (int index = 0; index < kZelParameterCount; ++index)
        EXPECT_EQ(core->parameterValue(index), vst->getParameter(index)) << index;

    // An offset past the block lands on its last sample.
    const std::vector<coreParameterChange> late = {{9999, kParamInputLevel, 0.1f}};
    renderCore(*core, noiseBlock(64, 3), late);
    EXPECT_EQ(core->parameterValue(kParamInputLevel), 0.1f);
}

TEST_F(Core, ZeroFramesStillApplyTheChangesAndTouchNoBuffer)
{
    // Only the change list is filled in; frames and the buffer pointers keep the defaults of
    // coreProcessBlock, so no audio memory is supplied.
    const std::vector<coreParameterChange> changes = {{0, kParamMode, 1.0f}};
    coreProcessBlock block;
    block.changes = changes.data();
    block.changeCount = 1;
    core->process(block);
    EXPECT_EQ(core->parameterValue(kParamMode), 1.0f);
}

TEST_F(Core, StateRoundTripsValuesProgramAndName)
{
    core->selectProgram(20);
    // Must follow selectProgram, which loads the program's own values. The edit makes the state
    // differ from the bank, so merely reselecting program 20 on load would not pass.
    core->setParameterValue(kParamHiKnob2, 0.123456f);
    const std::vector<uint8_t> saved = state();
    // The name is stored without a terminator: the record is the fixed part plus the 17 characters
    // of "Superfuzz Bigmuff".
    ASSERT_EQ(saved.size(), TressmorCore::kStateFixedSize + std::strlen("Superfuzz Bigmuff"));

    TressmorCore other(nullptr);
    ASSERT_TRUE(other.loadState(saved.data(), saved.size()));
    EXPECT_EQ(other.currentProgram(), 20);
    for (int index = 0; index < kZelParameterCount; ++index)
        EXPECT_EQ(other.parameterValue(index), core->parameterValue(index)) << index;
    char name[64] = {};
    other.programName(20, name, sizeof name);
    EXPECT_STREQ(name, "Superfuzz Bigmuff");
}

// A record that is not exactly ours leaves the instance as it was.
TEST_F(Core, StateThatIsNotOursIsRefusedAndChangesNothing)
{
    core->selectProgram(3);
    const std::vector<uint8_t> good = state();
    struct Damage {
        const char* what;
        // For a byte change this must lie inside the good record, since it is used as an index
        // directly.
        size_t at;  // byte changed, or the new size when resize is set
        uint8_t value;
        bool resize;
    };
    // Each entry spoils one thing in a good record. Bytes 4, 8 and 12 belong to the version, the
    // parameter count and the program number; the offsets +3 and +7 past the header are the top
    // bytes of the first and second value. Program 64 is the first number out of range, as
    // programs run from 0 to 63.
    const Damage damages[] = {
        {"magic", 0, 'X', false},
        {"a later version", 4, 3, false},
        {"version 1 with the values of version 2", 4, 1, false},
        {"parameter count", 8, 25, false},
        {"program past the last", 12, 64, false},
        // The top byte of a little-endian float: 0x40 puts it in 2..4.
        {"a value above 1", TressmorCore::kStateHeaderSize + 3, 0x40, false},
        {"a value that is no number", TressmorCore::kStateHeaderSize + 7, 0x7F, false},
        {"name longer than the record", TressmorCore::kStateFixedSize - 1, 200, false},
        {"cut short", good.size() - 1, 0, true},
        {"cut in the header", 7, 0, true},
        {"a byte too many", good.size() + 1, 0, true},
    };
    TressmorCore target(nullptr);
    // Program 40 and the edited compressor differ from the record's program 3, so a load that
    // stores something before refusing would be noticed.
    target.selectProgram(40);
    target.setParameterValue(kParamCompressor, 0.25f);
    for (const Damage& d : damages) {
        // Every round starts from an undamaged copy, so each refusal has a single cause. The
        // target is reused, which means a leftover from one refusal would also show in the next
        // rounds.
        std::vector<uint8_t> bytes = good;
        if (d.resize)
            bytes.resize(d.at);
        else
            bytes[d.at] = d.value;
        EXPECT_FALSE(target.loadState(bytes.data(), bytes.size())) << d.what;
        EXPECT_EQ(target.currentProgram(), 40) << d.what;
        EXPECT_EQ(target.parameterValue(kParamCompressor), 0.25f) << d.what;
    }
    // A null pointer with a plausible size must be refused without being read.
    EXPECT_FALSE(target.loadState(nullptr, good.size()));
}

// The texts hosts show are the VST display joined with its unit.
TEST_F(Core, ValueTextsAreTheDisplayWithItsUnit)
{
    struct Shown {
        int index;
        float value;
        const char* text;
    };
    const Shown shown[] = {
        {kParamHiEngineType, 5.0f / 7.0f, "Warp"},
        {kParamMode, 1.0f, "Series"},
        {kParamHiActive, 0.0f, "Off"},
        {kParamHiKnob1, 0.5f, "0.50"},
        {TressmorCore::kOversamplingParameter, 1.0f, "8x"},
    };
    for (const Shown& s : shown) {
        char text[64] = {};
        ASSERT_TRUE(core->valueText(s.index, s.value, text, sizeof text));
        EXPECT_STREQ(text, s.text) << s.index;
    }
    // Any value's text is the effect's own display of that value.
    for (int index = 0; index < kZelParameterCount; ++index) {
        // The VST effect serves as the reference: it is given the same 0.37 and asked for its
        // display and label, while the core formats the value without its own parameter being set.
        vst->setParameter(index, 0.37f);
        char display[16] = {}, label[16] = {}, text[64] = {};
        vst->getParameterDisplay(index, display);
        vst->getParameterLabel(index, label);
        ASSERT_TRUE(core->valueText(index, 0.37f, text, sizeof text));
        std::string expected = display;
        // Strips the padding around the display text. With nothing but spaces, the first erase
        // empties the string and the second then works out to erase from position 0, which is
        // valid.
        expected.erase(0, expected.find_first_not_of(' '));
        expected.erase(expected.find_last_not_of(' ') + 1);
        // Parameters without a unit must not end in a stray space, so the separator is added only
        // together with a label.
        if (label[0] != 0)
            expected += std::string(" ") + label;
        EXPECT_EQ(text, expected) << index;
    }
}

TEST_F(Core, TypedValuesTakeUnitsNamesAndCommasAndRefuseTheRest)
{
    struct Typed {
        int index;
        const char* text;
        bool taken;
        float natural;  // what the value means, when taken
    };
    // A single comma is a decimal point, so "3,5kHz" is 3500, but a comma combined with a point is
    // refused. Engine names ignore case yet must match whole: "warp" is taken, "Fuzzy" is not.
    // Engine numbers stop at 7, and a unit of the wrong kind, trailing words or a frequency out of
    // range are refused instead of being clamped.
    const Typed typed[] = {
        {kParamLoXoverFreq, "550 Hz", true, 550.0f},
        {kParamHiXoverFreq, "3 kHz", true, 3000.0f},
        {kParamHiXoverFreq, "3k", true, 3000.0f},
        {kParamHiXoverFreq, "3,5kHz", true, 3500.0f},
        {kParamMidGain, "-6 dB", true, -6.0f},
        {kParamMidGain, "-6", true, -6.0f},
        {kParamHiKnob1, "50%", true, 0.5f},
        {kParamHiKnob1, "0,35", true, 0.35f},
        {kParamHiEngineType, "warp", true, 5.0f},
        {kParamHiEngineType, "3", true, 3.0f},
        {kParamMode, "Series", true, 1.0f},
        {kParamHiActive, "off", true, 0.0f},
        {kParamHiXoverFreq, "3 dB", false, 0.0f},
        {kParamMidGain, "-6 Hz", false, 0.0f},
        {kParamHiXoverFreq, "1,000.5", false, 0.0f},
        {kParamHiXoverFreq, "20000 Hz", false, 0.0f},
        {kParamHiEngineType, "Fuzzy", false, 0.0f},
        {kParamHiEngineType, "8", false, 0.0f},
        {kParamHiKnob1, "", false, 0.0f},
        {kParamHiKnob1, "abc", false, 0.0f},
        {kParamMidGain, "-6 dB extra", false, 0.0f},
        {TressmorCore::kOversamplingParameter, "4x", true, 2.0f},
    };
    for (const Typed& t : typed) {
        float value = -1.0f;
        EXPECT_EQ(core->valueFromText(t.index, t.text, value), t.taken) << t.index << " \"" << t.text << "\"";
        if (t.taken) {
            // valueFromText yields the host value, so it is turned back into natural units before
            // comparing. The tolerance is a thousandth of the expected number but at least 0.001:
            // 3.5 Hz at 3500 Hz, and 0.001 at -6 dB, where max(1, -6) is 1.
            EXPECT_NEAR(core->naturalFromValue(t.index, value), t.natural, 1e-3f * std::max(1.0f, t.natural)) << t.text;
        }
    }
}

// A parameter that a learned controller moves during a block is reported at
// the sample of the controller's message.
TEST_F(Core, ControllersMovingParametersAreReportedBack)
{
    core->learnClick(kParamFilterFrequency);
    EXPECT_EQ(core->armedParameter(), kParamFilterFrequency);
    // 0xB0 is a control change on channel 1, here for controller 74. The later move uses 0xB3,
    // channel 4, so a controller learned on one channel must also be followed on another.
    const std::vector<coreMidiMessage> learn = {{0, {0xB0, 74, 10}}, {1, {0xB0, 74, 20}}};
    const std::vector<coreMidiMessage> move = {{100, {0xB3, 74, 127}}};
    coreParameterChange moved[4] = {};
    std::vector<float> silence(256, 0.0f), out(256);
    // Both channels share one input and one output buffer, since this test never looks at the
    // audio.
    const float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {out.data(), out.data()};
    // The learning block must run first; the second block only moves the parameter because
    // controller 74 has been bound by then.
    for (const auto* messages : {&learn, &move}) {
        coreProcessBlock block;
        block.inputs = inputs;
        block.inputCount = 2;
        block.outputs = outputs;
        block.outputCount = 2;
        block.frames = 256;
        block.midi = messages->data();
        block.midiCount = static_cast<uint32_t>(messages->size());
        // The caller owns the report buffer. The core writes at most movedCapacity entries into it
        // and leaves their number in movedCount.
        block.moved = moved;
        block.movedCapacity = 4;
        core->process(block);
        if (messages == &learn) {
            EXPECT_EQ(block.movedCount, 0u) << "learning moves nothing";
            EXPECT_EQ(core->armedParameter(), -1);
        } else {
            // ASSERT, because moved[0] only holds a report if one was written. The controller
            // value 127 is the top of its 7-bit range and so becomes 1.0.
            ASSERT_EQ(block.movedCount, 1u);
            EXPECT_EQ(moved[0].offset, 100u);
            EXPECT_EQ(moved[0].index, kParamFilterFrequency);
            EXPECT_EQ(moved[0].value, 1.0f);
        }
    }
    // The report alone is not enough; the core's own parameter must have moved as well.
    EXPECT_EQ(core->parameterValue(kParamFilterFrequency), 1.0f);
}

TEST_F(Core, ParameterFactsAndProgramsForEditions)
{
    // The core offers one parameter more than the VST set.
    EXPECT_EQ(core->parameterCount(), kZelParameterCount + 1);
    coreParameterInfo info;
    ASSERT_TRUE(core->parameterInfo(kParamHiEngineType, info));
    EXPECT_STREQ(info.name, "Hi Engine Type");
    EXPECT_EQ(info.kind, coreParameterKind::Choice);
    // Steps are counted between the choices: eight engines give 7 steps, and a two-way switch
    // gives 1.
    EXPECT_EQ(info.stepCount, 7);
    ASSERT_TRUE(core->parameterInfo(kParamLoActive, info));
    EXPECT_EQ(info.kind, coreParameterKind::Switch);
    EXPECT_EQ(info.stepCount, 1);
    ASSERT_TRUE(core->parameterInfo(kParamLoXoverFreq, info));
    EXPECT_STREQ(info.units, "Hz");
    EXPECT_EQ(info.kind, coreParameterKind::Continuous);
    // The count itself is the first invalid index; it and -1 must be refused, not wrapped or
    // clamped.
    EXPECT_FALSE(core->parameterInfo(core->parameterCount(), info));
    EXPECT_FALSE(core->parameterInfo(-1, info));

    char name[64] = {};
    ASSERT_TRUE(core->programName(42, name, sizeof name));
    EXPECT_EQ(std::strlen(name), std::strlen(kPresetData[42].name));
    EXPECT_FALSE(core->programName(64, name, sizeof name));
    // After a selection the live values must equal those programValue reports for the same
    // program.
    core->selectProgram(7);
    for (int index = 0; index < kZelParameterCount; ++index)
        EXPECT_EQ(core->parameterValue(index), core->programValue(7, index)) << index;
}
