// The state a host saves with a session: the component's and the
// controller's state are the core's versioned record; one instance's state
// makes another sound and read the same, and a record that is short, of
// another version, not ours or damaged is refused with the instance as it was.
#include <cmath>
#include <cstring>
#include <functional>

#include "vst3_vst_pair.h"

namespace {

using namespace vst3host;
using namespace vst3tests;

std::vector<uint8_t> stateOf(IComponent* component)
{
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.bytes;
}

tresult load(IComponent* component, std::vector<uint8_t> bytes)
{
    MemoryStream stream(std::move(bytes));
    return component->setState(&stream);
}

// Collects 28 values, the 27 effect parameters in id order and then the program selector, so two
// instances can be compared with a plain == that allows no rounding.
std::vector<double> valuesOf(IEditController* controller)
{
    std::vector<double> values;
    for (ParamID id = 0; id < 27; ++id)
        values.push_back(controller->getParamNormalized(id));
    values.push_back(controller->getParamNormalized(kProgramChangeParamId));
    return values;
}

// A program chosen, two of its values changed by the host while it plays.
void makeDistinct(Editions& editions)
{
    editions.selectProgram(37);
    float* io[2] = {nullptr, nullptr};
    std::vector<float> l(32), r(32);
    io[0] = l.data();
    io[1] = r.data();
    // The changes are queued at samples 5 and 9 of a 32-frame block, because a running instance
    // takes such values through process, not from a direct set. Only the VST3 side gets them, so
    // the VST 2.4 side of this pair no longer matches it.
    editions.vst3->in.add(21, 5, 0.123);
    editions.vst3->in.add(12, 9, hosttests::kEngineValue[6]);
    editions.vst3->process(io, io, 32);
}

}  // namespace

// Passes one record along a chain: saved from the first instance, loaded into the second through
// the component, saved there again through the controller and loaded into the third with
// setComponentState. A loss at either step shows as differing values, bytes or samples.
TEST(Vst3State, AnotherInstanceTakesTheStateAndSoundsTheSame)
{
    Editions from;
    ASSERT_TRUE(from.ready());
    makeDistinct(from);
    const std::vector<uint8_t> state = stateOf(from.vst3->component);
    // The size is asserted first so that the four-byte tag comparison cannot read past a short
    // record.
    ASSERT_GT(state.size(), 16u);
    EXPECT_EQ(std::memcmp(state.data(), "TRSM", 4), 0);

    Editions to;
    ASSERT_TRUE(to.ready());
    ASSERT_EQ(load(to.vst3->component, state), kResultOk);
    EXPECT_EQ(valuesOf(to.vst3->controller), valuesOf(from.vst3->controller));
    EXPECT_EQ(stateOf(to.vst3->component), state);

    // The controller's state is the same record, through its own interface.
    MemoryStream controllerState;
    ASSERT_EQ(to.vst3->controller->getState(&controllerState), kResultOk);
    EXPECT_EQ(controllerState.bytes, state);
    Editions third;
    ASSERT_TRUE(third.ready());
    // The stream that was just written is read back from its beginning, so its position has to be
    // reset first.
    controllerState.position = 0;
    ASSERT_EQ(third.vst3->controller->setComponentState(&controllerState), kResultOk);
    EXPECT_EQ(valuesOf(third.vst3->controller), valuesOf(from.vst3->controller));

    // Both restored instances, started afresh, render alike.
    hosttests::Stereo in = testSignal(4 * kBlock), a, b, ignored;
    for (Editions* e : {&to, &third}) {
        e->vst3->component->setActive(0);
        e->vst3->component->setActive(1);
    }
    // Only the VST3 output is kept. The state never reached the VST 2.4 half of either pair, so
    // its output says nothing here.
    to.render(in, {}, a, ignored);
    third.render(in, {}, b, ignored);
    EXPECT_EQ(differingSamples(a.left, b.left), 0u);
    EXPECT_GT(hosttests::rms(a.left), 1e-3);
}

TEST(Vst3State, RecordsThatAreNotAWholeRecordOfOursAreRefusedAndChangeNothing)
{
    Editions from;
    ASSERT_TRUE(from.ready());
    makeDistinct(from);
    const std::vector<uint8_t> good = stateOf(from.vst3->component);

    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Damage damage;
    };
    // Copies the bytes because the vector is raw storage. It checks no bounds, so the offset must
    // lie at least four bytes before the end.
    auto putFloat = [](std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
    // The offsets follow the record's layout: tag at 0, version at 4, parameter count at 8,
    // program at 12, then 27 four-byte values from 16. The name's length therefore sits at 16 + 4
    // * 27 = 124, with the name after it up to the end. A layout change must be carried into these
    // numbers, or a case damages a different field than its label says.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(16); }},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back('x'); }},
        {"not ours", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"another version", [](std::vector<uint8_t>& b) { b[4] = 3; }},
        {"another parameter count", [](std::vector<uint8_t>& b) { b[8] = 28; }},
        {"no such program", [](std::vector<uint8_t>& b) { b[12] = 64; }},
        {"a value above 1", [&](std::vector<uint8_t>& b) { putFloat(b, 16 + 4 * 3, 1.5f); }},
        {"a value that is NaN", [&](std::vector<uint8_t>& b) { putFloat(b, 16 + 4 * 7, NAN); }},
        {"a name longer than it says", [](std::vector<uint8_t>& b) { b[16 + 4 * 27] += 1; }},
        {"a name with a zero", [](std::vector<uint8_t>& b) { b.back() = 0; }},
        {"far too long", [](std::vector<uint8_t>& b) { b.resize(200 * 1024, 0); }},
    };
    Editions to;
    ASSERT_TRUE(to.ready());
    // Program 3 differs from the record's 37, so a refused record that was applied even partly
    // would show in the values or the saved bytes.
    to.selectProgram(3);
    const std::vector<double> before = valuesOf(to.vst3->controller);
    const std::vector<uint8_t> stateBefore = stateOf(to.vst3->component);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(load(to.vst3->component, bytes), kResultFalse);
        EXPECT_EQ(valuesOf(to.vst3->controller), before);
        EXPECT_EQ(stateOf(to.vst3->component), stateBefore);
        // The controller gets the same damaged bytes. Anything it wrongly took would fail the next
        // case's comparison, or the one after the loop for the last case.
        MemoryStream stream(bytes);
        EXPECT_EQ(to.vst3->controller->setState(&stream), kResultFalse);
    }
    EXPECT_EQ(to.vst3->component->setState(nullptr), kResultFalse);
    EXPECT_EQ(to.vst3->component->getState(nullptr), kResultFalse);
    EXPECT_EQ(valuesOf(to.vst3->controller), before);
}
