/*
 * Checks the file functions against a real temporary folder that also serves as the user's
 * settings folder. The functions return 0 or an errno value and hand results back through
 * reference parameters, so the tests look at the code, at the result and at what is then on disk.
 * The first part runs a table of environments through the search for the settings folder; the rest
 * covers making folders and files, reading with a limit, and replacing a file as a whole, at the
 * end with several threads writing at once.
 */
#include "os_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "midi_temp_config_home.h"

namespace {

// ------------------------------------------------------------ settings folder

struct ConfigFolderCase {
    // Also becomes part of the test's name, so it must be unique and consist of letters and
    // digits.
    const char* name;
    const char* xdgConfigHome;  // nullptr: unset
    const char* home;           // nullptr: unset
    int error;
    const char* folder;
};

// An absolute XDG_CONFIG_HOME wins, even without HOME. Unset, empty or relative, it gives way to
// HOME with .config added, and HOME must be absolute too. A trailing slash on HOME must not be
// doubled.
const ConfigFolderCase kConfigFolderCases[] = {
    {"XdgAbsolute", "/srv/conf", "/home/u", 0, "/srv/conf"},
    {"XdgUnset", nullptr, "/home/u", 0, "/home/u/.config"},
    {"XdgEmpty", "", "/home/u", 0, "/home/u/.config"},
    {"XdgRelativeIgnored", "conf", "/home/u", 0, "/home/u/.config"},
    {"HomeWithTrailingSlash", nullptr, "/home/u/", 0, "/home/u/.config"},
    {"XdgWithoutHome", "/srv/conf", nullptr, 0, "/srv/conf"},
    {"NoHome", nullptr, nullptr, ENOENT, ""},
    {"EmptyHome", "", "", ENOENT, ""},
    {"RelativeHome", nullptr, "home/u", ENOENT, ""},
};

class ConfigFolderTest : public ::testing::TestWithParam<ConfigFolderCase> {};

TEST_P(ConfigFolderTest, FollowsXdgRules)
{
    const ConfigFolderCase& c = GetParam();
    ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME");
    ScopedEnvironmentVariable home("HOME");
    // Both variables are set or unset in every case, so nothing from the environment the tests
    // were started in can decide the result.
    c.xdgConfigHome ? xdg.set(c.xdgConfigHome) : xdg.unset();
    c.home ? home.set(c.home) : home.unset();

    std::string folder = "untouched";
    EXPECT_EQ(osUserConfigFolder(folder), c.error);
    // The folder is compared only on success; what it holds after an error is left open here.
    if (c.error == 0) {
        EXPECT_EQ(folder, c.folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, ConfigFolderTest, ::testing::ValuesIn(kConfigFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ folders and files

class FilesTest : public ::testing::Test {
protected:
    std::string in(const std::string& name) const { return (temp.path() / name).string(); }
    // Made anew for each test, so the entries a test finds are its own.
    TempConfigHome temp;
};

TEST_F(FilesTest, MakeFolderCreatesOnceAndAcceptsAnExistingFolder)
{
    const std::string folder = in("Brackwater");
    // ENOENT stands for absent and 0 for present, so 0 is the positive answer.
    EXPECT_EQ(osItemExists(folder), ENOENT);
    EXPECT_EQ(osMakeFolder(folder), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(osMakeFolder(folder), 0);
}

TEST_F(FilesTest, MakeFolderFailsOnAFileOrAMissingParent)
{
    writeWholeFile(in("plain"), "x");
    // Something of that name exists, but as a file, so it cannot pass for the folder already being
    // there.
    EXPECT_EQ(osMakeFolder(in("plain")), ENOTDIR);
    // Only the last part of the path is created; missing parents are an error.
    EXPECT_EQ(osMakeFolder(in("missing/child")), ENOENT);
}

TEST_F(FilesTest, UserConfigSubfolderIsMadeInTheConfigFolderOrReportsWhyNot)
{
    std::string folder;
    EXPECT_EQ(osMakeUserConfigSubfolder("Brackwater", folder), 0);
    EXPECT_EQ(folder, in("Brackwater"));
    EXPECT_EQ(osItemExists(folder), 0);
    EXPECT_EQ(osMakeUserConfigSubfolder("Brackwater", folder), 0);

    writeWholeFile(in("plain"), "x");
    std::string untouched = "untouched";
    EXPECT_EQ(osMakeUserConfigSubfolder("plain", untouched), ENOTDIR);
    // After a failure the caller's string keeps its old value.
    EXPECT_EQ(untouched, "untouched");
}

// The vendor folder is made only when asked, and names that would lead out of
// it are refused before anything is touched.
TEST_F(FilesTest, UserVendorFileNamesItsPathAndMakesTheFolderOnlyWhenAsked)
{
    std::string path;
    EXPECT_EQ(osUserVendorFile("Brackwater", "Map.txt", false, path), 0);
    EXPECT_EQ(path, in("Brackwater") + "/Map.txt");
    // With false the path is still worked out in full, yet nothing appears on disk.
    EXPECT_EQ(osItemExists(in("Brackwater")), ENOENT);
    EXPECT_EQ(osUserVendorFile("Brackwater", "Map.txt", true, path), 0);
    EXPECT_EQ(osItemExists(in("Brackwater")), 0);
    // Even with true only the folder is made; the file itself is left to the caller.
    EXPECT_EQ(osItemExists(path), ENOENT);

    struct Refused {
        const char* vendor;
        const char* file;
    };
    // Each name is empty, a dot name or contains a slash. The flag is true in all of them, so the
    // refusal has to come before the folder would be made.
    for (const Refused& r : {Refused{"", "Map.txt"}, Refused{"..", "Map.txt"}, Refused{"a/b", "Map.txt"},
                             Refused{"Brackwater", ""}, Refused{"Brackwater", "."}, Refused{"Brackwater", "../x"}}) {
        std::string untouched = "untouched";
        EXPECT_EQ(osUserVendorFile(r.vendor, r.file, true, untouched), EINVAL) << r.vendor << " " << r.file;
        EXPECT_EQ(untouched, "untouched");
    }
}

TEST_F(FilesTest, CreateFileMakesAnEmptyFileAndKeepsAnExistingOne)
{
    EXPECT_EQ(osCreateFile(in("new")), 0);
    EXPECT_EQ(osItemExists(in("new")), 0);
    EXPECT_EQ(std::filesystem::file_size(in("new")), 0u);

    writeWholeFile(in("kept"), "content");
    // Creating an existing file succeeds and must not truncate it.
    EXPECT_EQ(osCreateFile(in("kept")), 0);
    EXPECT_EQ(readWholeFile(in("kept")), "content");

    EXPECT_EQ(osCreateFile(in("missing/file")), ENOENT);
}

TEST_F(FilesTest, ReadStopsAtTheLimitOrTheEnd)
{
    writeWholeFile(in("f"), "0123456789");
    char buffer[16] = {};
    // Starts at a value no read here can return, so the count must really have been written.
    std::size_t got = 99;
    EXPECT_EQ(osReadFile(in("f"), buffer, 4, got), 0);
    EXPECT_EQ(got, 4u);
    // The buffer is built into a string by its count, as the function reports a length and is not
    // asked for a terminating zero.
    EXPECT_EQ(std::string(buffer, got), "0123");
    EXPECT_EQ(osReadFile(in("f"), buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(buffer, got), "0123456789");
}

TEST_F(FilesTest, ReadReportsErrorsWithNothingRead)
{
    char buffer[8];
    std::size_t got = 99;
    EXPECT_EQ(osReadFile(in("absent"), buffer, sizeof buffer, got), ENOENT);
    EXPECT_EQ(got, 0u);
    got = 99;
    // A folder can be opened for reading on Linux, but reading from it gives EISDIR; the count
    // must be 0 in that case too.
    EXPECT_EQ(osReadFile(temp.path().string(), buffer, sizeof buffer, got), EISDIR);
    EXPECT_EQ(got, 0u);
}

// ------------------------------------------------------------ atomic replacement

TEST_F(FilesTest, WriteReplacesLongerContentWholly)
{
    const std::string file = in("map.txt");
    const std::string longer = "a much longer first content\n";
    ASSERT_EQ(osWriteFileAtomically(file, longer.data(), longer.size()), 0);
    EXPECT_EQ(readWholeFile(file), longer);
    // Four bytes over 28: writing in place without truncating would leave the end of the longer
    // text.
    ASSERT_EQ(osWriteFileAtomically(file, "1 2\n", 4), 0);
    EXPECT_EQ(readWholeFile(file), "1 2\n");
    ASSERT_EQ(osWriteFileAtomically(file, "", 0), 0);
    EXPECT_EQ(readWholeFile(file), "");
    // The target is the only entry, so none of the three writes left a temporary file.
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"map.txt"});
}

TEST_F(FilesTest, NewFilesFollowTheUmask)
{
    // The umask belongs to the whole process, so it is set to a known value for the write and put
    // back afterwards. 0666 without 022 is 0644; a temporary with the 0600 that mkstemp gives
    // would fail this if it were renamed unchanged.
    const mode_t saved = umask(022);
    ASSERT_EQ(osWriteFileAtomically(in("f"), "x", 1), 0);
    umask(saved);
    struct stat info;
    ASSERT_EQ(stat(in("f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(FilesTest, FailedWriteLeavesNoTemporaryBehind)
{
    EXPECT_EQ(osWriteFileAtomically(in("missing/f"), "x", 1), ENOENT);

    // A folder in the way of the target: the rename fails after the data was written.
    std::filesystem::create_directory(in("taken"));
    // Any error will do here. What counts is the listing below, which shows the folder still in
    // place and no temporary beside it.
    EXPECT_NE(osWriteFileAtomically(in("taken"), "x", 1), 0);
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"taken"});
}

TEST_F(FilesTest, LongFileNamesStillGetATemporary)
{
    // 255 bytes is the longest name common Linux file systems accept, so a temporary called after
    // the target with something added would be too long to create.
    const std::string name(255, 'n');
    EXPECT_EQ(osWriteFileAtomically(in(name), "x", 1), 0);
    EXPECT_EQ(readWholeFile(in(name)), "x");
}

// Writers racing on one file, with contents big enough that a single write call
// could be split; every read must see exactly one writer's whole content.
TEST_F(FilesTest, ConcurrentWritersNeverTearTheFile)
{
    const std::string file = in("shared.txt");
    // Each content has its own letter and length, so a mixture or a cut-off version equals none of
    // them.
    const std::vector<std::string> contents = {std::string(200000, 'a'), std::string(70000, 'b'),
                                               std::string(130001, 'c')};
    // The file exists before the reader starts; otherwise an early read could find nothing and
    // count as torn.
    ASSERT_EQ(osWriteFileAtomically(file, contents[0].data(), contents[0].size()), 0);

    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (writing.load()) {
            const std::string seen = readWholeFile(file);
            // The reader runs without a lock and counts each read that matches none of the
            // contents. The counter is atomic because the main thread checks it.
            if (seen != contents[0] && seen != contents[1] && seen != contents[2])
                ++torn;
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (const std::string& content : contents) {
        // Captures refer to the strings in contents and to the counters, all of which outlive the
        // threads because these are joined before the test ends.
        writers.emplace_back([&] {
            for (int i = 0; i < 40; ++i)
                if (osWriteFileAtomically(file, content.data(), content.size()) != 0)
                    ++failures;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // Cleared only after the writers have finished, so the reader keeps reading throughout the
    // race. It is joined before the counters are checked.
    writing = false;
    reader.join();

    // All 3 * 40 = 120 writes must succeed: writers racing for one target may replace each other's
    // file but must not make each other fail.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"shared.txt"});
}

}  // namespace
