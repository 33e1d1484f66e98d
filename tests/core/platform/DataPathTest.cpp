#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TempDir.h"
#include "common/Common.h"
#include "gamedata/RgdFile.h"
#include "platform/DataPath.h"
#include "platform/ExePath.h"

namespace {

// Sets or unsets an environment variable for the life of the object, then puts back
// what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
#ifdef _WIN32
        _putenv_s(name_, value ? value->c_str() : "");
#else
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
#endif
    }
    const char* name_;
    std::optional<std::string> old_;
};

#ifndef _WIN32

TEST(UserDataFolder, FollowsTheBaseDirectoryRules)
{
    const struct {
        const char* xdgDataHome;
        const char* home;
        std::optional<std::string> folder;
    } cases[] = {
        {nullptr, "/home/ann", "/home/ann/.local/share/velkor"},
        {"", "/home/ann", "/home/ann/.local/share/velkor"},
        {"data", "/home/ann", "/home/ann/.local/share/velkor"}, // relative: not to be used
        {"./data", "/home/ann", "/home/ann/.local/share/velkor"},
        {"/srv/data", "/home/ann", "/srv/data/velkor"},
        {"/srv/data/", "/home/ann", "/srv/data/velkor"},
        {"/srv/data", nullptr, "/srv/data/velkor"},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {nullptr, "ann", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> folder = UserDataFolder(c.xdgDataHome, c.home);
        EXPECT_EQ(folder, c.folder) << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " "
                                    << (c.home ? c.home : "(unset)");
    }
}

// The dictionary the programs read when none is named, for every way the variables may
// stand and the user's file may be there or not: the user's file when it is there, else
// the one beside the executable.
TEST(DefaultDictionary, TheUsersOwnComesFirst)
{
    const TempDir dir;
    const std::filesystem::path home = dir.Path() / "home";
    const std::filesystem::path data = dir.Path() / "data";
    const std::string besideProgram = DirectoryOf(ExecutablePath()) + "RGD_DIC.TXT";
    const std::string inHome = home / ".local/share/velkor/RGD_DIC.TXT";
    const std::string inData = data / "velkor/RGD_DIC.TXT";
    const ScopedEnv homeVariable("HOME", home.string());

    enum class Present { None, InHome, InData, Folder };
    const struct {
        std::optional<std::string> xdgDataHome;
        Present present;
        std::string expected;
    } cases[] = {
        {std::nullopt, Present::None, besideProgram},
        {std::nullopt, Present::InHome, inHome},
        {"", Present::None, besideProgram},
        {"", Present::InHome, inHome},
        {"relative", Present::InHome, inHome},
        {data.string(), Present::None, besideProgram},
        {data.string(), Present::InData, inData},
        // Set: the home's file is not looked at.
        {data.string(), Present::InHome, besideProgram},
        // A folder of that name is no dictionary.
        {data.string(), Present::Folder, besideProgram},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(data);
        switch (c.present) {
        case Present::None:
            break;
        case Present::InHome:
            std::filesystem::create_directories(home / ".local/share/velkor");
            dir.Write("home/.local/share/velkor/RGD_DIC.TXT", "#RGD_DIC\r\n");
            break;
        case Present::InData:
            std::filesystem::create_directories(data / "velkor");
            dir.Write("data/velkor/RGD_DIC.TXT", "#RGD_DIC\r\n");
            break;
        case Present::Folder:
            std::filesystem::create_directories(data / "velkor/RGD_DIC.TXT");
            break;
        }
        const ScopedEnv variable("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(TRGDFile::DefaultDictionaryPath(), c.expected)
            << "XDG_DATA_HOME " << c.xdgDataHome.value_or("(unset)") << ", case " << static_cast<int>(c.present);
    }
}

// A file there that cannot be read is still the user's choice: its reader says why.
TEST(DefaultDictionary, AnUnreadableFileOfTheUserIsStillChosen)
{
    const TempDir dir;
    std::filesystem::create_directories(dir.Path() / "velkor");
    const std::string file = dir.Write("velkor/RGD_DIC.TXT", "#RGD_DIC\r\n");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    const ScopedEnv variable("XDG_DATA_HOME", dir.Path().string());
    EXPECT_EQ(TRGDFile::DefaultDictionaryPath(), file);
}

#else

// Windows keeps the dictionary beside the programs, whatever the environment says.
TEST(DefaultDictionary, BesideTheProgramOnWindows)
{
    const TempDir dir;
    std::filesystem::create_directories(dir.Path() / "velkor");
    dir.Write("velkor/RGD_DIC.TXT", "#RGD_DIC\r\n");
    const ScopedEnv variable("XDG_DATA_HOME", dir.Path().string());
    EXPECT_EQ(UserDataFolder(), std::nullopt);
    EXPECT_EQ(UserDataFile("RGD_DIC.TXT"), std::nullopt);
    const std::string path = TRGDFile::DefaultDictionaryPath();
    EXPECT_EQ(path.substr(path.size() - 12), "\\RGD_DIC.TXT") << path;
    EXPECT_EQ(path.find(dir.Path().string()), std::string::npos) << path;
}

#endif

} // namespace
