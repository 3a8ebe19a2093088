// MIDI learn as the editor drives it: a learn click, then controllers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "midi_temp_config_home.h"
#include "zel.h"

namespace {

const std::string kMapName = "Tressmor MIDI Assignments.txt";

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class MidiLearn : public ::testing::Test {
protected:
    void SetUp() override { effect = std::make_unique<Tressmor>(quietHost); }
    void cc(int controller, int value)
    {
        effect->midiController(static_cast<int8_t>(controller), static_cast<int8_t>(value), 0);
    }
    TempConfigHome config;
    std::unique_ptr<Tressmor> effect;
};

}  // namespace

TEST_F(MidiLearn, TwoMessagesInARowBindAndTheFileListsTheBinding)
{
    effect->handleSpecialClick(21);
    cc(74, 10);
    cc(74, 20);
    effect->savePendingMidiMap();
    EXPECT_EQ(readWholeFile(config.mapFile(kMapName)), "21 74\n");
    cc(74, 127);
    EXPECT_EQ(effect->getParameter(21), 1.0f);
}

TEST_F(MidiLearn, AlternatingControllersBindNothingUntilOneRepeats)
{
    float before = effect->getParameter(22);
    effect->handleSpecialClick(22);
    for (int controller : {1, 2, 1, 2})
        cc(controller, 50);
    EXPECT_FALSE(std::filesystem::exists(config.mapFile(kMapName)));
    cc(2, 50);
    effect->savePendingMidiMap();
    EXPECT_EQ(readWholeFile(config.mapFile(kMapName)), "22 2\n");
    EXPECT_EQ(effect->getParameter(22), before);  // learn messages are not applied
}

TEST_F(MidiLearn, ClickingTheArmedControlAgainForgetsItsControllers)
{
    for (int controller : {5, 6}) {
        effect->handleSpecialClick(23);
        cc(controller, 1);
        cc(controller, 1);
    }
    effect->savePendingMidiMap();
    EXPECT_EQ(readWholeFile(config.mapFile(kMapName)), "23 5\n23 6\n");
    effect->handleSpecialClick(23);
    effect->handleSpecialClick(23);
    EXPECT_EQ(readWholeFile(config.mapFile(kMapName)), "");
    float before = effect->getParameter(23);
    cc(5, 100);
    EXPECT_EQ(effect->getParameter(23), before);
}

// The instance writes a binding that the audio thread completed before it
// goes, even if its writer never got to it.
TEST_F(MidiLearn, BindingsSurviveIntoTheNextInstance)
{
    effect->handleSpecialClick(24);
    cc(9, 0);
    cc(9, 0);
    effect.reset();
    Tressmor next(quietHost);
    next.midiController(9, 127, 0);
    EXPECT_EQ(next.getParameter(24), 1.0f);
}

// Nobody asks: the effect's map writer thread writes a learn that the event
// call completed, soon after.
TEST_F(MidiLearn, TheMapWriterThreadsWriteALearnCompletedByTheEventCall)
{
    effect->handleSpecialClick(21);
    cc(74, 10);
    cc(74, 20);
    std::string written;
    for (int i = 0; i < 400 && written != "21 74\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        written = std::filesystem::exists(config.mapFile(kMapName)) ? readWholeFile(config.mapFile(kMapName)) : "";
    }
    EXPECT_EQ(written, "21 74\n");
}
