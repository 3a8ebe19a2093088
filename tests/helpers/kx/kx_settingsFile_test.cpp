// The settings file: "key value" lines in which the lines of other keys and
// versions survive every save, an atomic whole-file write beside the MIDI map
// file, and reads that refuse what is not a settings file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "kx_settingsFile.h"
#include "midi_temp_config_home.h"

namespace {

const char* const kName = "Tressmor Settings.txt";
constexpr kx_userFile kFile = {"Brackwater", kName};

// The text goes in with its length, and nothing touches the disk, so the line rules are tested on
// strings alone. The file tests use it too, to start from settings that already hold a line.
kx_settings parsed(const std::string& text)
{
    kx_settings settings;
    settings.parse(text.data(), text.size());
    return settings;
}

// The value is compared only where found is true; in the other rows its empty string is a filler
// that no check reads.
struct GetCase {
    const char* text;
    const char* key;
    bool found;
    const char* value;
};

TEST(SettingsLines, GetFindsTheFirstLineOfItsKeyWhateverTheSpacingAndLineEnds)
{
    const GetCase cases[] = {
        {"editor-size 150\n", "editor-size", true, "150"},
        {"editor-size\t  200  \r\n", "editor-size", true, "200"},
        {"# comment\nother 1\neditor-size 100", "editor-size", true, "100"},
        {"editor-size 150\neditor-size 200\n", "editor-size", true, "150"},
        {"editor-size\n", "editor-size", true, ""},
        {"editor-sizes 150\n", "editor-size", false, ""},
        {" editor-size 150\n", "editor-size", false, ""},
        {"", "editor-size", false, ""},
        {"name two words\n", "name", true, "two words"},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting text tells two outcomes apart: a key with nothing after it is found and
        // stores an empty value, while a missing key must leave the caller's string as it was.
        std::string value = "untouched";
        EXPECT_EQ(parsed(c.text).get(c.key, value), c.found);
        if (c.found)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, "untouched");
    }
}

TEST(SettingsLines, SetChangesItsLineInPlaceAndKeepsEveryOtherLine)
{
    // The input mixes a CRLF line, an empty line and a last line with no end. Each comes back
    // ended by a single \n, so "last" gains one and the \r is dropped.
    kx_settings settings = parsed("# written by hand\r\nfuture-key a b c\n\neditor-size 100\nlast");
    settings.set("editor-size", "200");
    EXPECT_EQ(settings.format(), "# written by hand\nfuture-key a b c\n\neditor-size 200\nlast\n");
    // A key that has no line yet is added after the last one.
    settings.set("new-key", "1");
    EXPECT_EQ(settings.format(), "# written by hand\nfuture-key a b c\n\neditor-size 200\nlast\nnew-key 1\n");
    // What cannot be one line is not stored.
    for (const char* key : {"", "two words", "line\nbreak"})
        settings.set(key, "x");
    // Stored as given, this value would put "2" on a line of its own. The refused call also has to
    // leave the earlier 200 in place.
    settings.set("editor-size", "1\n2");
    EXPECT_EQ(settings.format(), "# written by hand\nfuture-key a b c\n\neditor-size 200\nlast\nnew-key 1\n");
}

class SettingsFileTest : public ::testing::Test {
protected:
    TempConfigHome config;
    // Built from the same kName as kFile, so the tests look at the very file the functions under
    // test write.
    std::filesystem::path file() const { return config.mapFile(kName); }
};

TEST_F(SettingsFileTest, AnUpdateWritesTheWholeFileAtomicallyAndKeepsUnknownLines)
{
    // No file exists yet. Loading would report ENOENT here, but an update takes that as an empty
    // start and creates the file.
    EXPECT_EQ(UpdateSettingsFile(kFile, "editor-size", "150"), 0);
    EXPECT_EQ(readWholeFile(file()), "editor-size 150\n");

    // The content changes behind the back of the first update, so the second must read the file
    // again or the colour and future lines would be lost.
    writeWholeFile(file(), "colour dark\neditor-size 150\nfuture 42\n");
    EXPECT_EQ(UpdateSettingsFile(kFile, "editor-size", "200"), 0);
    EXPECT_EQ(readWholeFile(file()), "colour dark\neditor-size 200\nfuture 42\n");
    // Only the file itself is left in the folder: the temporary one was renamed over it.
    EXPECT_EQ(folderEntries(config.brackwater()), std::vector<std::string>{kName});

    kx_settings read;
    ASSERT_EQ(LoadSettingsFile(kFile, read), 0);
    std::string value;
    EXPECT_TRUE(read.get("editor-size", value));
    EXPECT_EQ(value, "200");
}

TEST_F(SettingsFileTest, WhatCannotBeReadIsReportedAndNeverOverwritten)
{
    // The line held beforehand shows that a failed load leaves the caller's settings alone.
    kx_settings settings = parsed("kept 1\n");
    EXPECT_EQ(LoadSettingsFile(kFile, settings), ENOENT);
    EXPECT_EQ(settings.format(), "kept 1\n");

    // A folder where the file should be.
    std::filesystem::create_directories(file());
    EXPECT_NE(LoadSettingsFile(kFile, settings), 0);
    EXPECT_NE(UpdateSettingsFile(kFile, "editor-size", "200"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    // The folder has to go before a file can be written under the same name.
    std::filesystem::remove(file());

    // Too large to be ours: neither read nor replaced.
    std::string huge(kSettingsReadLimit + 1, 'x');
    writeWholeFile(file(), huge);
    EXPECT_EQ(LoadSettingsFile(kFile, settings), EFBIG);
    EXPECT_EQ(settings.format(), "kept 1\n");
    // The update passes on the load's error instead of starting empty as it does for a missing
    // file, since writing then would destroy content it never read.
    EXPECT_EQ(UpdateSettingsFile(kFile, "editor-size", "200"), EFBIG);
    EXPECT_EQ(readWholeFile(file()), huge);
}

TEST_F(SettingsFileTest, WithoutAHomeThereIsNoFile)
{
    config.configHome.unset();
    config.home.unset();
    kx_settings settings;
    EXPECT_NE(LoadSettingsFile(kFile, settings), 0);
    EXPECT_NE(UpdateSettingsFile(kFile, "editor-size", "200"), 0);
}

}  // namespace
