// A scratch folder and runs of tressmor-render on the built plug-in, with the
// user's configuration kept out, for the tests of the tool's newer commands.
#pragma once

#include <gtest/gtest.h>

#include "render_support.h"

class ToolInScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.root().empty());
        setenv("XDG_CONFIG_HOME", folder.path("config").c_str(), 1);
    }
    std::string at(const std::string& name) const { return folder.path(name); }
    ToolRun tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--plugin", TRESSMOR_PLUGIN_PATH});
        return runTool(arguments, {"XDG_CONFIG_HOME=" + folder.path("config")});
    }
    bool sameBytes(const std::string& a, const std::string& b) const
    {
        std::string first = fileText(a);
        return !first.empty() && first == fileText(b);
    }
    // The same format and the same samples to the bit, whatever else the files hold.
    ::testing::AssertionResult sameSound(const std::string& a, const std::string& b) const
    {
        SoundFile first, second;
        if (!readSound(a, first) || !readSound(b, second))
            return ::testing::AssertionFailure() << "cannot read " << a << " or " << b;
        if (first.info.format != second.info.format || first.info.samplerate != second.info.samplerate)
            return ::testing::AssertionFailure() << a << " and " << b << " differ in format";
        if (first.channels != second.channels)
            return ::testing::AssertionFailure() << a << " and " << b << " differ in their samples";
        return ::testing::AssertionSuccess();
    }
    ScratchFolder folder;
};
