// Ardour's VST3 scanner finds the bundle and reads what a host stores about
// it (skipped where Ardour is not installed).
#include "command_output.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";

}  // namespace

TEST(Vst3ArdourScanner, FindsThePluginWithItsVendorClassIdBusesAndMidiInput)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Ardour's scanner is not built with ThreadSanitizer and cannot load a plug-in that is";
#endif
    if (access(kScanner, X_OK) != 0)
        GTEST_SKIP() << "Ardour's VST3 scanner is not installed";
    // mkdtemp writes the real name over the X's, so this must be a writable array.
    char cache[] = "/tmp/tressmor-scan3-XXXXXX";
    ASSERT_NE(mkdtemp(cache), nullptr);
    // Set for this one command only, so the scan's cache lands in the temporary directory and not
    // in the user's home.
    const std::string env = std::string("HOME=") + cache + " XDG_CACHE_HOME=" + cache + " XDG_CONFIG_HOME=" + cache +
                            " LD_LIBRARY_PATH=/usr/lib/ardour7 ";
    const std::string output = commandOutput(env + kScanner + " -v -f " + TRESSMOR_VST3_BUNDLE + " 2>&1");
    EXPECT_NE(output.find("Found Plugin: Tressmor"), std::string::npos) << output;
    EXPECT_NE(output.find("FactoryInfo: 'Brackwater, Inc.'"), std::string::npos) << output;

    const std::string info = commandOutput(std::string("cat ") + cache + "/ardour7/vst/*.v3i 2>/dev/null");
    // The closing quote is part of each match: n_inputs="2" does not pass for "20".
    for (const char* expected : {"uid=\"742830E5A4AF4568ADA31A373105EF58\"", "name=\"Tressmor\"",
                                 "vendor=\"Brackwater, Inc.\"", "category=\"Fx|Distortion\"", "version=\"1.0.0\"",
                                 "n_inputs=\"2\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\"", "n_midi_outputs=\"0\""})
        EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
    // Failed EXPECTs do not end the test, so the directory is removed after them too.
    commandOutput(std::string("rm -rf ") + cache);
}
