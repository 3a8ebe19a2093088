// Loads the built plug-in the way a host does, for host-level tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vsthost.h"

inline std::unique_ptr<VstPlugin> loadTressmor(HostBehaviour behaviour = {})
{
    std::string error;
    auto plugin = VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error, behaviour);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = loadTressmor();
        ASSERT_NE(plugin, nullptr);
        plugin->start(44100.0f, 512);
    }
    std::unique_ptr<VstPlugin> plugin;
};
