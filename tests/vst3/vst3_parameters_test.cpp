// What a VST3 host learns about the parameters, programs and MIDI mapping,
// checked against the VST 2.4 edition where both say the same thing: names,
// units, steps and flags; the display text of values and typed text; the 64
// programs as a program list and a program selector; every controller of
// every channel mapped; changed values told without calling the host back
// from inside its own call.
#include <cmath>
#include <string>

#include "vst3_vst_pair.h"
#include "zelParameterText.h"

namespace {

using namespace vst3host;
using namespace vst3tests;

std::string trimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

ParameterInfo infoOf(IEditController* controller, ParamID id)
{
    ParameterInfo info{};
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && info.id == id)
            return info;
    ADD_FAILURE() << "no parameter " << id;
    return info;
}

std::string valueText(IEditController* controller, ParamID id, double value)
{
    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(id, value, text), kResultOk);
    return vst3host::text(text);
}

}  // namespace

TEST(Vst3Parameters, NamesUnitsStepsAndFlagsAreTheEffectsOwn)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IEditController* controller = editions.vst3->controller;
    // The effect's 27 parameters, the program selector and 128 controllers.
    ASSERT_EQ(controller->getParameterCount(), 27 + 1 + 128);
    struct Steps {
        int index, steps;
        bool list;
    };
    const Steps stepped[] = {{5, 1, false}, {6, 1, false}, {7, 1, false}, {8, 1, true},
                             {12, 7, true}, {16, 7, true}, {20, 7, true}, {26, 3, true}};
    for (int index = 0; index < 27; ++index) {
        SCOPED_TRACE(testing::Message() << "parameter " << index);
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(index));
        EXPECT_EQ(info.unitId, kRootUnitId);
        int steps = 0;
        bool list = false;
        for (const Steps& s : stepped)
            if (s.index == index) {
                steps = s.steps;
                list = s.list;
            }
        EXPECT_EQ(info.stepCount, steps);
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | (list ? ParameterInfo::kIsList : 0));
        EXPECT_LE(text(info.shortTitle).size(), 8u);
        if (index < 26) {
            EXPECT_EQ(text(info.title), editions.vst->parameterLongName(index));
            EXPECT_EQ(text(info.shortTitle), trimmed(editions.vst->parameterName(index)));
            EXPECT_EQ(text(info.units), trimmed(editions.vst->parameterLabel(index)));
        }
    }
    EXPECT_EQ(text(infoOf(controller, 0).units), "Hz");
    EXPECT_EQ(text(infoOf(controller, 23).units), "dB");
    EXPECT_EQ(text(infoOf(controller, 26).title), "Oversampling");

    const ParameterInfo program = infoOf(controller, kProgramChangeParamId);
    EXPECT_EQ(program.flags, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList);
    EXPECT_EQ(program.stepCount, 63);
    for (int cc : {0, 7, 127}) {
        const ParameterInfo info = infoOf(controller, kFirstControllerParamId + static_cast<ParamID>(cc));
        EXPECT_EQ(info.flags, ParameterInfo::kIsHidden) << "controller " << cc;
        EXPECT_EQ(info.stepCount, 127);
    }
    ParameterInfo none{};
    EXPECT_EQ(controller->getParameterInfo(-1, none), kInvalidArgument);
    EXPECT_EQ(controller->getParameterInfo(controller->getParameterCount(), none), kInvalidArgument);
}

// The text of a value is what the editor's readout and a VST 2.4 host show
// (value and unit, joined by a blank), for values across every parameter.
TEST(Vst3Parameters, ValueTextIsTheDisplayTextOfTheVstEdition)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    for (int index = 0; index < 26; ++index) {
        for (float value : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " at " << value);
            editions.vst->setParameter(index, value);
            std::string expected = trimmed(editions.vst->parameterDisplay(index));
            const std::string label = trimmed(editions.vst->parameterLabel(index));
            if (!label.empty())
                expected += expected.empty() ? label : " " + label;
            EXPECT_EQ(valueText(editions.vst3->controller, static_cast<ParamID>(index), value), expected);
        }
    }
    IEditController* controller = editions.vst3->controller;
    EXPECT_EQ(valueText(controller, 20, hosttests::kEngineValue[5]), "Warp");
    EXPECT_EQ(valueText(controller, 26, 1.0), "8x");
    EXPECT_EQ(valueText(controller, kProgramChangeParamId, 0.0), "Multi Init");
    EXPECT_EQ(valueText(controller, kFirstControllerParamId + 7, 1.0), "127");
    String128 text{};
    EXPECT_EQ(controller->getParamStringByValue(9999, 0.5, text), kInvalidArgument);
}

TEST(Vst3Parameters, TypedTextGivesTheValueItNamesAndRefusesTheRest)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IEditController* controller = editions.vst3->controller;
    struct Typed {
        ParamID id;
        const char* text;
        bool accepted;
    };
    const Typed typed[] = {
        {20, "Warp", true},
        {20, "Banana", false},
        {8, "Series", true},
        {21, "3 kHz", true},
        {21, "3k", true},
        {23, "-6 dB", true},
        {21, "", false},
        {26, "4x", true},
        {26, "3x", false},
        {kProgramChangeParamId, "Multi Init", true},
        {kProgramChangeParamId, "63", true},
        {kProgramChangeParamId, "64", false},
        {kFirstControllerParamId, "100", true},
        {kFirstControllerParamId, "128", false},
        {9999, "1", false},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(testing::Message() << t.id << " \"" << t.text << "\"");
        std::u16string text = utf16(t.text);
        ParamValue value = -1.0;
        const tresult result = controller->getParamValueByString(t.id, text.data(), value);
        EXPECT_EQ(result == kResultOk, t.accepted);
        // An effect parameter takes the value the effect's own reading of the text gives.
        if (t.accepted && t.id < 26) {
            float expected = -1.0f;
            ASSERT_TRUE(zelHostValueFromText(zelParameterManager(), static_cast<int>(t.id), t.text, expected));
            EXPECT_EQ(static_cast<float>(value), expected);
        }
    }
    // Every parameter's own text reads back to the value that has it.
    for (int index = 0; index < 27; ++index) {
        for (double value : {0.0, 0.25, 0.6, 1.0}) {
            const std::string shown = valueText(controller, static_cast<ParamID>(index), value);
            std::u16string text = utf16(shown);
            ParamValue back = -1.0;
            ASSERT_EQ(controller->getParamValueByString(static_cast<ParamID>(index), text.data(), back), kResultOk)
                << index << " \"" << shown << "\"";
            EXPECT_EQ(valueText(controller, static_cast<ParamID>(index), back), shown) << index;
        }
    }
}

// Stepped parameters have their steps as plain values; continuous ones their
// normalized value, because hosts keep plain values in floats and send them
// back through plainParamToNormalized: a value must come back to its bits.
TEST(Vst3Parameters, PlainValuesAreStepsOrTheNormalizedValueAndComeBackToTheBit)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IEditController* controller = editions.vst3->controller;
    EXPECT_EQ(controller->normalizedParamToPlain(20, hosttests::kEngineValue[3]), 3.0);
    EXPECT_NEAR(controller->plainParamToNormalized(20, 3.0), hosttests::kEngineValue[3], 1e-6);
    EXPECT_EQ(controller->normalizedParamToPlain(8, 1.0), 1.0);
    EXPECT_EQ(controller->normalizedParamToPlain(kProgramChangeParamId, 1.0), 63.0);
    EXPECT_EQ(controller->normalizedParamToPlain(kFirstControllerParamId, 1.0), 127.0);
    EXPECT_EQ(controller->normalizedParamToPlain(26, 1.0), 3.0);
    EXPECT_EQ(controller->plainParamToNormalized(26, 2.0), 2.0 / 3.0);
    // Every continuous value of every program, through a float plain value and back.
    for (int program = 0; program < 64; ++program) {
        controller->setParamNormalized(kProgramChangeParamId, program / 63.0);
        for (ParamID id = 0; id < 26; ++id) {
            const float value = static_cast<float>(controller->getParamNormalized(id));
            const float plain = static_cast<float>(controller->normalizedParamToPlain(id, value));
            const float back = static_cast<float>(controller->plainParamToNormalized(id, plain));
            if (infoOf(controller, id).stepCount == 0)
                EXPECT_EQ(back, value) << "program " << program << " parameter " << id;
            else
                EXPECT_EQ(std::lround(back * infoOf(controller, id).stepCount),
                          std::lround(value * infoOf(controller, id).stepCount));
        }
    }
    // Nonsense in, a neutral answer out.
    EXPECT_EQ(controller->plainParamToNormalized(21, NAN), 0.0);
    EXPECT_EQ(controller->plainParamToNormalized(20, NAN), 0.0);
    EXPECT_EQ(controller->plainParamToNormalized(21, 5.0), 1.0);
    EXPECT_EQ(controller->normalizedParamToPlain(9999, 0.5), 0.0);
}

TEST(Vst3Parameters, TheFactoryProgramsAreAProgramListOfTheRootUnit)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IUnitInfo* units = queryAs<IUnitInfo>(editions.vst3->controller);
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(list.programCount, 64);
    for (int program = 0; program < 64; ++program) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, program, name), kResultOk);
        // A VST 2.4 host sees at most 24 characters of the same name.
        const std::string vstName = editions.vst->programNameIndexed(program);
        EXPECT_EQ(text(name).substr(0, vstName.size()), vstName) << program;
        EXPECT_GE(text(name).size(), vstName.size());
    }
    String128 name{};
    EXPECT_NE(units->getProgramName(list.id, 64, name), kResultOk);
    EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultOk);
    units->release();
}

// Ardour selects a factory program from its preset menu by setting the
// program selector on the controller while it holds its processor lock; a
// call back into the host there would deadlock it. The values go out through
// the next process call's output changes, and the restart waits for the run
// loop's timer.
TEST(Vst3Parameters, AProgramChosenByTheHostIsToldBackLaterNotFromInsideTheCall)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    RunLoop loop;
    ComponentHandler handler;
    handler.loop = &loop;
    handler.offerRunLoop = true;
    vst3host::Instance& instance = *editions.vst3;
    ASSERT_EQ(instance.controller->setComponentHandler(&handler), kResultOk);
    ASSERT_EQ(loop.timers.size(), 1u);

    ASSERT_EQ(instance.controller->setParamNormalized(kProgramChangeParamId, 20.0 / 63.0), kResultOk);
    EXPECT_TRUE(handler.restarts.empty());
    editions.vst->setProgram(20);
    EXPECT_EQ(instance.controller->getParamNormalized(kProgramChangeParamId), 20.0 / 63.0);
    for (int index = 0; index < 26; ++index)
        EXPECT_EQ(instance.controller->getParamNormalized(static_cast<ParamID>(index)),
                  editions.vst->getParameter(index));

    std::vector<float> l(64), r(64);
    float* io[2] = {l.data(), r.data()};
    ASSERT_EQ(instance.process(io, io, 64), kResultOk);
    EXPECT_EQ(instance.out.used, 27u);
    for (int index = 0; index < 26; ++index)
        EXPECT_EQ(instance.out.last(static_cast<ParamID>(index)), editions.vst->getParameter(index)) << index;
    EXPECT_EQ(instance.out.find(kProgramChangeParamId), nullptr);
    // Told once only.
    ASSERT_EQ(instance.process(io, io, 64), kResultOk);
    EXPECT_EQ(instance.out.used, 0u);

    loop.tick();
    ASSERT_EQ(handler.restarts.size(), 1u);
    EXPECT_EQ(handler.restarts[0], kParamValuesChanged);
    loop.tick();
    EXPECT_EQ(handler.restarts.size(), 1u);
    // The same program again changes nothing and tells nothing.
    instance.controller->setParamNormalized(kProgramChangeParamId, 20.0 / 63.0);
    loop.tick();
    EXPECT_EQ(handler.restarts.size(), 1u);
    instance.controller->setComponentHandler(&instance.handler);
}

// A host that offers the plug-in no run loop (no editor open, or a headless
// one) hears of a new latency before the call that moved it returns, even
// while it processes: the Oversampling choice applies at once, not at a
// sample, so the latency it reads next is the new one. A state that brings
// another choice tells it too; the same choice again tells nothing.
TEST(Vst3Parameters, TheOversamplingLatencyIsToldBeforeTheHostsCallReturns)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    vst3host::Instance& instance = *editions.vst3;
    ComponentHandler handler;
    ASSERT_EQ(instance.controller->setComponentHandler(&handler), kResultOk);

    ASSERT_EQ(instance.controller->setParamNormalized(26, 2.0 / 3.0), kResultOk);
    ASSERT_EQ(handler.restarts.size(), 1u);
    EXPECT_EQ(handler.restarts[0], kLatencyChanged);
    EXPECT_EQ(instance.processor->getLatencySamples(), 36u);
    instance.controller->setParamNormalized(26, 2.0 / 3.0);
    EXPECT_EQ(handler.restarts.size(), 1u);

    MemoryStream atFour;
    ASSERT_EQ(instance.component->getState(&atFour), kResultOk);
    instance.controller->setParamNormalized(26, 1.0);
    ASSERT_EQ(handler.restarts.size(), 2u);
    EXPECT_EQ(instance.processor->getLatencySamples(), 38u);
    atFour.position = 0;
    ASSERT_EQ(instance.component->setState(&atFour), kResultOk);
    ASSERT_EQ(handler.restarts.size(), 3u);
    EXPECT_EQ(handler.restarts[2], kLatencyChanged);
    EXPECT_EQ(instance.processor->getLatencySamples(), 36u);

    // Any other parameter set while playing still waits for its sample.
    const double before = instance.controller->getParamNormalized(21);
    instance.controller->setParamNormalized(21, 0.25);
    EXPECT_EQ(instance.controller->getParamNormalized(21), before);
    EXPECT_EQ(handler.restarts.size(), 3u);
    instance.controller->setComponentHandler(&instance.handler);
}

// Between runs a host's value lands on the controller's parameter at once;
// while it processes, the value comes through process at its sample, so the
// call alone moves nothing early.
TEST(Vst3Parameters, SetParamNormalizedMovesTheEffectOnlyWhileNotProcessing)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IEditController* controller = editions.vst3->controller;
    const double before = controller->getParamNormalized(21);
    controller->setParamNormalized(21, 0.25);
    EXPECT_EQ(controller->getParamNormalized(21), before);
    editions.vst3->processor->setProcessing(0);
    controller->setParamNormalized(21, 0.25);
    EXPECT_EQ(controller->getParamNormalized(21), 0.25);
    controller->setParamNormalized(21, 7.0);
    EXPECT_EQ(controller->getParamNormalized(21), 1.0);
    controller->setParamNormalized(21, NAN);
    EXPECT_EQ(controller->getParamNormalized(21), 0.0);
    EXPECT_EQ(controller->setParamNormalized(9999, 0.5), kInvalidArgument);
}

TEST(Vst3Parameters, EveryControllerOfEveryChannelMapsToItsHiddenParameter)
{
    Editions editions;
    ASSERT_TRUE(editions.ready());
    IMidiMapping* mapping = queryAs<IMidiMapping>(editions.vst3->controller);
    ASSERT_NE(mapping, nullptr);
    for (int16 channel = 0; channel < 16; ++channel)
        for (int16 cc = 0; cc < 128; ++cc) {
            ParamID id = kNoParamId;
            ASSERT_EQ(mapping->getMidiControllerAssignment(0, channel, cc, id), kResultTrue);
            EXPECT_EQ(id, kFirstControllerParamId + static_cast<ParamID>(cc));
        }
    struct Unmapped {
        int32 bus;
        int16 channel, cc;
    };
    const Unmapped unmapped[] = {{0, 0, kAfterTouch}, {0, 0, kPitchBend}, {0, 0, kCtrlProgramChange},
                                 {1, 0, 7},           {0, 16, 7},         {0, -1, 7},
                                 {0, 0, -1}};
    for (const Unmapped& u : unmapped) {
        ParamID id = kNoParamId;
        EXPECT_EQ(mapping->getMidiControllerAssignment(u.bus, u.channel, u.cc, id), kResultFalse);
    }
    mapping->release();
}
