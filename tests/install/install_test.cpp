// The install as a packager and a user meet it: `cmake --install` with
// --prefix and DESTDIR puts every file under them and nothing in the home
// folder, the per-user component fills ~/.vst and ~/.lv2, the manual pages tell
// every option the tools take, and the Debian package holds what it should,
// passes lintian and gives hosts' scanners plug-ins they find.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1;
    std::string output;  // standard output and standard error together
};

Ran shell(const std::string& command)
{
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return ran;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.output.append(buffer, got);
    int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

std::string shellQuoted(const std::string& text)
{
    return "'" + text + "'";
}

class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/tressmor-install-test-XXXXXX";
        folder = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

// Every file under `root`, relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& root)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (auto entry = fs::recursive_directory_iterator(root, ignored); entry != fs::recursive_directory_iterator();
         entry.increment(ignored))
        if (!entry->is_directory())
            found.push_back(fs::relative(entry->path(), root).string());
    std::sort(found.begin(), found.end());
    return found;
}

// What every system install holds, relative to its prefix.
const std::vector<std::string> kSystemFiles = {
    "bin/tressmor-render",
    "bin/tressmor-snapshot",
    "lib/clap/Tressmor.clap",
    "lib/lv2/Tressmor.lv2/manifest.ttl",
    "lib/lv2/Tressmor.lv2/presets.ttl",
    "lib/lv2/Tressmor.lv2/tressmor.so",
    "lib/lv2/Tressmor.lv2/tressmor.ttl",
    "lib/lv2/Tressmor.lv2/tressmor_ui.so",
    "lib/vst/Tressmor.so",
    "lib/vst3/Tressmor.vst3/Contents/x86_64-linux/Tressmor.so",
    "share/doc/tressmor/README.md",
    "share/doc/tressmor/changelog.gz",
    "share/doc/tressmor/copyright",
    "share/man/man1/tressmor-render.1.gz",
    "share/man/man1/tressmor-snapshot.1.gz",
};

std::vector<std::string> under(const std::string& prefix, const std::vector<std::string>& files)
{
    std::vector<std::string> result;
    for (const std::string& file : files)
        result.push_back(prefix + file);
    std::sort(result.begin(), result.end());
    return result;
}

// The page's text as a reader sees it: "\\-" is a hyphen, font changes and
// spacing marks ("\\fB", "\\/", "\\,") are nothing.
std::string withoutRoffEscapes(const std::string& page)
{
    std::string text;
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] != '\\' || i + 1 >= page.size()) {
            text += page[i];
            continue;
        }
        char next = page[i + 1];
        if (next == '-')
            text += '-';
        else if (next == 'f' && i + 2 < page.size())
            ++i;  // the font letter
        i += 1;
    }
    return text;
}

// Every "--word" in a text.
std::set<std::string> optionsIn(const std::string& text)
{
    std::set<std::string> found;
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) ||
                                     std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        if (end > at + 2 && std::islower(static_cast<unsigned char>(text[at + 2])))
            found.insert(text.substr(at, end - at));
    }
    return found;
}

const std::string kInstall = std::string(TRESSMOR_CMAKE_COMMAND) + " --install " + shellQuoted(TRESSMOR_BUILD_DIR);

// One case of `cmake --install`: the words after it, DESTDIR, and what must
// then be in the scratch root, which is also the home folder of the run.
struct InstallCase {
    const char* name;
    std::string arguments, destdir;
    std::vector<std::string> files;
};

TEST(Install, PrefixDestdirAndThePerUserComponentPutFilesOnlyWhereAsked)
{
    Scratch scratch;
    const std::vector<InstallCase> cases = {
        {"prefix", "--prefix " + scratch.path("root/opt/tressmor"), "", under("opt/tressmor/", kSystemFiles)},
        {"destdir", "--prefix /usr", scratch.path("root"), under("usr/", kSystemFiles)},
        {"user",
         "--prefix " + scratch.path("root") + " --component user",
         "",
         {".clap/Tressmor.clap", ".lv2/Tressmor.lv2/manifest.ttl", ".lv2/Tressmor.lv2/presets.ttl",
          ".lv2/Tressmor.lv2/tressmor.so", ".lv2/Tressmor.lv2/tressmor.ttl", ".lv2/Tressmor.lv2/tressmor_ui.so",
          ".vst/Tressmor.so", ".vst3/Tressmor.vst3/Contents/x86_64-linux/Tressmor.so"}},
    };
    for (const InstallCase& c : cases) {
        fs::remove_all(scratch.path("root"));
        fs::create_directories(scratch.path("root"));
        std::string environment = "HOME=" + shellQuoted(scratch.path("root")) + " XDG_CONFIG_HOME= ";
        if (!c.destdir.empty())
            environment += "DESTDIR=" + shellQuoted(c.destdir) + " ";
        Ran ran = shell("env " + environment + kInstall + " " + c.arguments);
        ASSERT_EQ(ran.status, 0) << c.name << ": " << ran.output;
        // Nothing anywhere else in the scratch root, which is the home folder too.
        EXPECT_EQ(filesUnder(scratch.path("root")), c.files) << c.name;
    }
}

// Every option a tool's --help names is in its manual page, and the page names no other.
TEST(Install, ManualPagesTellTheOptionsOfTheToolsHelp)
{
    const std::pair<const char*, const char*> tools[] = {{TRESSMOR_RENDER_PATH, "tressmor-render"},
                                                         {TRESSMOR_SNAPSHOT_PATH, "tressmor-snapshot"}};
    for (const auto& [program, name] : tools) {
        Ran help = shell(shellQuoted(program) + " --help");
        ASSERT_EQ(help.status, 0) << help.output;
        Ran page = shell("zcat " + shellQuoted(std::string(TRESSMOR_BUILD_DIR) + "/man/" + name + ".1.gz"));
        ASSERT_EQ(page.status, 0) << page.output;
        std::string text = withoutRoffEscapes(page.output);
        std::set<std::string> told = optionsIn(help.output), written = optionsIn(text);
        EXPECT_GT(told.size(), 5u) << name;
        EXPECT_EQ(told, written) << name;
        std::string title = name;
        std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_NE(text.find(".TH " + title + " \"1\""), std::string::npos) << text.substr(0, 300);
    }
}

// One package, made once (cpack builds and installs in the build folder, so
// the checks share it rather than packing at once in parallel processes).
TEST(Package, HoldsWhatItShouldPassesLintianAndHostsFindItsPlugins)
{
    Scratch scratch;
    Ran arch = shell("dpkg --print-architecture");
    std::string architecture = arch.output.substr(0, arch.output.find('\n'));
    Ran made = shell(std::string(TRESSMOR_CPACK_COMMAND) + " --config " +
                     shellQuoted(std::string(TRESSMOR_BUILD_DIR) + "/CPackConfig.cmake") + " -G DEB -B " +
                     shellQuoted(scratch.path("package")));
    ASSERT_EQ(made.status, 0) << made.output;
    std::string deb = scratch.path("package/tressmor_" + std::string(TRESSMOR_VERSION) + "_" + architecture + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << made.output;
    std::string root = scratch.path("root");
    Ran unpacked = shell("dpkg -x " + shellQuoted(deb) + " " + shellQuoted(root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;

    {
        SCOPED_TRACE("contents");
        EXPECT_EQ(filesUnder(root), under("usr/", kSystemFiles));
        Ran fields = shell("dpkg-deb --field " + shellQuoted(deb) + " Package Version Architecture Depends Section");
        ASSERT_EQ(fields.status, 0) << fields.output;
        EXPECT_NE(fields.output.find("Package: tressmor\n"), std::string::npos) << fields.output;
        // Computed from the binaries: what the tools and the editor link.
        for (const char* library : {"libc6", "libsndfile1", "libsoxr0", "libcairo2", "libx11-6"})
            EXPECT_NE(fields.output.find(library), std::string::npos) << library << " in " << fields.output;
        // Plug-in modules are loaded, not run.
        auto mode = fs::status(root + "/usr/lib/vst/Tressmor.so").permissions();
        EXPECT_EQ(mode & fs::perms::owner_exec, fs::perms::none);
    }
    if (shell("command -v lintian").status == 0) {
        SCOPED_TRACE("lintian");
        Ran lint = shell("lintian --allow-root " + shellQuoted(deb));
        EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
        EXPECT_NE(lint.output.rfind("E: ", 0), 0u) << lint.output;
    }
    {
        SCOPED_TRACE("lv2info");
        Ran lv2 = shell("env LV2_PATH=" + shellQuoted(root + "/usr/lib/lv2") + " lv2info urn:brackwater:tressmor");
        EXPECT_EQ(lv2.status, 0) << lv2.output;
        EXPECT_NE(lv2.output.find("Tressmor"), std::string::npos) << lv2.output;
        EXPECT_NE(lv2.output.find(root + "/usr/lib/lv2/Tressmor.lv2/"), std::string::npos) << lv2.output;
    }
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Ardour's scanner is not built with ThreadSanitizer and cannot load a plug-in that is "
                    "(the other checks ran)";
#endif
    const char* scanner = "/usr/lib/ardour7/ardour-vst-scanner";
    if (access(scanner, X_OK) != 0)
        GTEST_SKIP() << "Ardour's VST scanner is not installed (the other checks ran)";
    std::string home = scratch.path("scan");
    fs::create_directories(home);
    Ran scan = shell("env HOME=" + shellQuoted(home) + " XDG_CACHE_HOME=" + shellQuoted(home) +
                     " XDG_CONFIG_HOME=" + shellQuoted(home) + " LD_LIBRARY_PATH=/usr/lib/ardour7 " + scanner + " -f " +
                     shellQuoted(root + "/usr/lib/vst/Tressmor.so"));
    EXPECT_NE(scan.output.find("Found Plugin"), std::string::npos) << scan.output;
    EXPECT_NE(scan.output.find("Tressmor"), std::string::npos) << scan.output;
}

}  // namespace
