// A fresh, empty per-user settings folder for one test: points XDG_CONFIG_HOME at a
// new temporary folder and restores the environment (and removes the folder) when
// it goes. Also small file helpers for checking what landed on disk.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// Redirects the settings folder by changing process-wide environment variables and undoes that by
// scope. A guard saves a variable when constructed and puts it back when destroyed; the folder
// class holds two such guards and owns the directory. The file helpers work on any path and report
// no errors, so a missing file or folder reads as empty.
class ScopedEnvironmentVariable {
public:
    explicit ScopedEnvironmentVariable(const char* name) : name(name)
    {
        if (const char* value = std::getenv(name))
            saved = value;
    }
    ~ScopedEnvironmentVariable()
    {
        // An empty optional means the variable did not exist, which differs from one set to an
        // empty string, so it is removed again.
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    void set(const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }
    void unset() { unsetenv(name.c_str()); }

private:
    std::string name;
    std::optional<std::string> saved;
};

class TempConfigHome {
public:
    // HOME is only saved here, not changed; a test may change it through the guard and still get
    // it back.
    TempConfigHome() : configHome("XDG_CONFIG_HOME"), home("HOME")
    {
        std::error_code error;
        std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error)
            temp = "/tmp";
        std::string pattern = (temp / "tressmor-midi-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern then holds the name of the
        // folder it created.
        if (mkdtemp(pattern.data()) != nullptr)
            root = pattern;
        configHome.set(root.string());
    }
    ~TempConfigHome()
    {
        std::error_code ignored;
        // Runs before the members are destroyed, so the folder goes first and the variables are
        // restored after it.
        std::filesystem::remove_all(root, ignored);
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    const std::filesystem::path& path() const { return root; }
    // Only builds the path; the folder is not created.
    std::filesystem::path brackwater() const { return root / "Brackwater"; }
    std::filesystem::path mapFile(const std::string& name) const { return brackwater() / name; }

    ScopedEnvironmentVariable configHome;  // restored on destruction
    ScopedEnvironmentVariable home;        // restored on destruction

private:
    std::filesystem::path root;
};

inline std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names only, without subfolders' contents and in no particular order, so sort before comparing
// several.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}
