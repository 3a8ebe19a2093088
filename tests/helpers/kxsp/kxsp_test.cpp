/*
 * Checks kxsp_block's sampling rate, the two values derived from it, and its base process(), which
 * returns the input unchanged.
 */
#include "kxsp.h"

#include <gtest/gtest.h>

TEST(KxspBlock, StartsAt44100Hz)
{
    kxsp_block block;
    EXPECT_EQ(block.getAudioSamplingRate(), 44100.0f);
    EXPECT_EQ(block.getAudioSamplingPeriod(), 1.0f / 44100.0f);
    EXPECT_FLOAT_EQ(block.getSamplesPerMillisecond(), 44.1f);
}

TEST(KxspBlock, RateChangeDerivesPeriodAndSamplesPerMillisecond)
{
    kxsp_block block;
    block.setAudioSamplingRate(48000.0f);
    EXPECT_EQ(block.getAudioSamplingRate(), 48000.0f);
    EXPECT_EQ(block.getAudioSamplingPeriod(), 1.0f / 48000.0f);
    // Exact equality relies on the same multiplication by 0.001f; a division by 1000 may round
    // differently.
    EXPECT_EQ(block.getSamplesPerMillisecond(), 48000.0f * 0.001f);
}

TEST(KxspBlock, BaseProcessIsAWireAndClearKeepsTheRate)
{
    kxsp_block block;
    block.setAudioSamplingRate(96000.0f);
    block.clear();
    EXPECT_EQ(block.getAudioSamplingRate(), 96000.0f);
    for (float x : {0.0f, -0.5f, 1.0f, 3.25e-30f})
        EXPECT_EQ(block.process(x), x);
}
