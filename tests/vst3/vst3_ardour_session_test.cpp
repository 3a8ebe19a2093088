// The VST3 edition in headless Ardour 7 sessions (ardour7-lua), against the
// VST 2.4 edition in the same session: the exports are the same samples, for
// program 0 and for a program chosen from the preset menu; a saved session
// opens again with its values and program and exports the same. Skipped
// where Ardour is not installed.
#include "command_output.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLua = "/usr/bin/ardour7-lua";
constexpr const char* kVst3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";
constexpr const char* kVstScanner = "/usr/lib/ardour7/ardour-vst-scanner";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The samples of a 32-bit float WAV file; empty when it is none.
std::vector<float> wavSamples(const fs::path& path)
{
    const std::string bytes = readFile(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0 && at + 8 + size <= bytes.size()) {
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 4);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

std::string base64Decoded(const std::string& text)
{
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == 0 || at == nullptr)
            continue;
        bits = (bits << 6) | static_cast<uint32_t>(at - digits);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// A private home for Ardour: both editions where it looks, LXVST on, the
// test signal and a float export preset; the plug-ins scanned.
class Vst3ArdourSession : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Ardour loads plug-ins with RTLD_DEEPBIND, under which a sanitizer's
        // runtime cannot take over the allocator of a process not built with it.
        GTEST_SKIP() << "a sanitized plug-in does not run inside Ardour's own process";
#endif
        for (const char* tool : {kLua, kVst3Scanner, kVstScanner})
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed";
        char pattern[] = "/tmp/tressmor-ardour-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        const fs::path data = fs::path(TRESSMOR_SOURCE_DIR) / "tests/vst3/ardour";
        fs::create_directories(home / ".vst3");
        fs::create_directories(home / ".lxvst");
        fs::create_directories(home / ".config/ardour7/scripts");
        fs::create_directories(home / ".config/ardour7/export");
        fs::create_symlink(TRESSMOR_VST3_BUNDLE, home / ".vst3/Tressmor.vst3");
        fs::create_symlink(TRESSMOR_PLUGIN_PATH, home / ".lxvst/Tressmor.so");
        fs::copy_file(data / "test_noise.lua", home / ".config/ardour7/scripts/test_noise.lua");
        fs::copy_file(data / "float.preset", home / ".config/ardour7/export/float.preset");
        std::ofstream(home / ".config/ardour7/config")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
            << "    <Option name=\"use-lxvst\" value=\"1\"/>\n"
            << "    <Option name=\"plugin-path-lxvst\" value=\"" << (home / ".lxvst").string() << "\"/>\n"
            << "    <Option name=\"plugin-path-vst3\" value=\"" << (home / ".vst3").string() << "\"/>\n"
            << "  </Config>\n</Ardour>\n";
        script = (data / "render_session.lua").string();
        environment = "HOME=" + home.string() + " XDG_CONFIG_HOME=" + (home / ".config").string() +
                      " XDG_CACHE_HOME=" + (home / ".cache").string() + " ";
        const std::string scan = environment + "LD_LIBRARY_PATH=/usr/lib/ardour7 ";
        ASSERT_NE(commandOutput(scan + kVst3Scanner + " -f " + (home / ".vst3/Tressmor.vst3").string() + " 2>&1")
                      .find("Found Plugin: Tressmor"),
                  std::string::npos);
        ASSERT_NE(commandOutput(scan + kVstScanner + " -f " + (home / ".lxvst/Tressmor.so").string() + " 2>&1")
                      .find("Found Plugin"),
                  std::string::npos);
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!home.empty())
            fs::remove_all(home, ignored);
    }

    // Renders one session; its output (the "values" and "preset" lines).
    // Ardour 7.3's luasession now and then dies in its own export and session
    // teardown (a double free in ARDOUR::PortExportChannel's destructor, heap
    // damage found in Session::save_state; seen as well with the VST 2.4
    // edition, and under valgrind no invalid access by either edition): a
    // run that dies before the session is saved is made again, twice at most.
    std::string render(const std::string& edition, const std::string& session, const std::string& settings)
    {
        std::string output;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (settings.find("REOPEN") == std::string::npos) {
                std::error_code ignored;
                fs::remove_all(home / session, ignored);
            }
            output = commandOutput(environment + "EDITION=" + edition + " SESSION_DIR=" + (home / session).string() +
                                   " " + settings + " timeout 300 " + kLua + " " + script + " 2>&1");
            if (output.find("\nsaved") != std::string::npos)
                break;
        }
        EXPECT_NE(output.find("\nsaved"), std::string::npos) << output;
        return output;
    }
    std::vector<float> exported(const std::string& session, const std::string& name = "first")
    {
        for (const auto& entry : fs::directory_iterator(home / session / name))
            if (entry.path().extension() == ".wav")
                return wavSamples(entry.path());
        return {};
    }

    static std::string line(const std::string& output, const std::string& start)
    {
        const size_t at = output.find("\n" + start);
        return at == std::string::npos ? "" : output.substr(at + 1, output.find('\n', at + 1) - at - 1);
    }

    fs::path home;
    std::string script;
    std::string environment;
};

size_t differing(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return SIZE_MAX;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return count;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace

TEST_F(Vst3ArdourSession, ExportsTheSameSamplesAsTheVstEditionForProgramZeroAndAChosenProgram)
{
    struct Case {
        const char* name;
        const char* settings;
    };
    const Case cases[] = {{"p0", ""}, {"superfuzz", "PROGRAM='Superfuzz Bigmuff'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render("vst3", std::string(c.name) + "-vst3", c.settings);
        render("vst", std::string(c.name) + "-vst", c.settings);
        const std::vector<float> vst3 = exported(std::string(c.name) + "-vst3");
        const std::vector<float> vst = exported(std::string(c.name) + "-vst");
        ASSERT_EQ(vst3.size(), 2u * 2 * 44100);
        EXPECT_EQ(differing(vst3, vst), 0u);
        EXPECT_GT(peakOf(vst3), 0.05f);
    }
}

TEST_F(Vst3ArdourSession, ASavedSessionOpensWithItsValuesAndProgramAndSoundsTheSame)
{
    const std::string first = render("vst3", "saved", "PROGRAM='Warp Factor'");
    const std::string again = render("vst3", "saved", "REOPEN=1 EXPORT_NAME=again");
    EXPECT_EQ(line(again, "values "), line(first, "values "));
    EXPECT_EQ(line(again, "preset "), "preset Warp Factor");
    const std::vector<float> before = exported("saved"), after = exported("saved", "again");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(differing(before, after), 0u);
    EXPECT_GT(peakOf(after), 0.05f);

    // The session keeps the effect's own record: program 22 and its name.
    const std::string session = readFile(home / "saved/render.ardour");
    const size_t chunk = session.find("<chunk>");
    ASSERT_NE(chunk, std::string::npos);
    const std::string state = base64Decoded(session.substr(chunk + 7, session.find("</chunk>", chunk) - chunk - 7));
    const size_t record = state.find("TRSM");
    ASSERT_NE(record, std::string::npos);
    ASSERT_GE(state.size(), record + 16);
    uint32_t values = 0, program = 0;
    std::memcpy(&values, state.data() + record + 8, 4);
    std::memcpy(&program, state.data() + record + 12, 4);
    EXPECT_EQ(program, 22u);
    const size_t name = record + 16 + 4 * static_cast<size_t>(values);
    ASSERT_GE(state.size(), name + 1);
    const size_t nameLength = static_cast<unsigned char>(state[name]);
    EXPECT_EQ(state.substr(name + 1, nameLength), "Warp Factor");
}
