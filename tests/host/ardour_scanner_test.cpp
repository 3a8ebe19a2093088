// A real host's scanner recognises the plug-in (skipped where Ardour is not installed).
#include "command_output.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plugin_fixture.h"

namespace {

constexpr const char* kScanner = "/usr/lib/ardour7/ardour-vst-scanner";

}  // namespace

TEST(ArdourScanner, ReportsNameIdPinsAndReplacing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Ardour's scanner is not built with ThreadSanitizer and cannot load a plug-in that is";
#endif
    if (access(kScanner, X_OK) != 0)
        GTEST_SKIP() << "Ardour's VST scanner is not installed";
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char cache[] = "/tmp/tressmor-scan-XXXXXX";
    ASSERT_NE(mkdtemp(cache), nullptr);
    // Home, cache and config all point into the fresh folder, so the scan starts without earlier
    // results and leaves the user's own files alone.
    std::string env = std::string("HOME=") + cache + " XDG_CACHE_HOME=" + cache + " XDG_CONFIG_HOME=" + cache +
                      " LD_LIBRARY_PATH=/usr/lib/ardour7 ";
    std::string output = commandOutput(env + kScanner + " -f " + TRESSMOR_PLUGIN_PATH + " 2>&1");
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    EXPECT_NE(output.find("Tressmor"), std::string::npos) << output;

    // The shell expands the pattern; if the scanner wrote no result, info stays empty and the
    // searches below fail.
    std::string info = commandOutput(std::string("cat ") + cache + "/ardour7/vst/*.v2i 2>/dev/null");
    EXPECT_NE(info.find("name=\"Tressmor\""), std::string::npos) << info;
    // The bytes 0x51 0x7A 0x54 0x6D, read as one big-endian number, give 1366971501.
    EXPECT_NE(info.find("id=\"1366971501\""), std::string::npos) << info;  // 'QzTm'
    EXPECT_NE(info.find("n_inputs=\"2\""), std::string::npos) << info;
    EXPECT_NE(info.find("n_outputs=\"2\""), std::string::npos) << info;
    EXPECT_NE(info.find("can_process_replace=\"1\""), std::string::npos) << info;
    commandOutput(std::string("rm -rf ") + cache);
}
