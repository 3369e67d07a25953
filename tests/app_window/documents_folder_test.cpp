// Where the window's Save a copy puts its file: the XDG documents folder when one is set and
// there, else ~/Documents when there, else the home folder; and never over a file already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/desktop/documents_shelf.h"
#include "support/temp_dir.h"

namespace qr::desktop {
namespace {

namespace fs = std::filesystem;

TEST(DocumentsFolder, TakesTheFirstFolderThatIsThere) {
    test::TempDir dir;
    const std::string home = dir.file("home");
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Papers");
    fs::create_directories(home + "/Elsewhere");
    fs::create_directories(dir.file("cfg"));
    std::ofstream(home + "/.config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    std::ofstream(dir.file("cfg") + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" + home + "/Elsewhere\"\n";
    const struct {
        const char* what;
        std::map<std::string, std::string> env;
        bool documents;  // ~/Documents exists
        std::string expected;
    } cases[] = {
        {"the variable", {{"HOME", home}, {"XDG_DOCUMENTS_DIR", home + "/Elsewhere"}}, true, home + "/Elsewhere"},
        {"the variable names nothing there", {{"HOME", home}, {"XDG_DOCUMENTS_DIR", home + "/Gone"}}, false, home + "/Papers"},
        {"user-dirs.dirs under ~/.config", {{"HOME", home}}, true, home + "/Papers"},
        {"user-dirs.dirs under XDG_CONFIG_HOME", {{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("cfg")}}, true, home + "/Elsewhere"},
        {"a relative variable counts for nothing", {{"HOME", home}, {"XDG_DOCUMENTS_DIR", "Papers"}, {"XDG_CONFIG_HOME", "/nowhere"}}, true, home + "/Documents"},
        {"no documents folder: home", {{"HOME", home + "/"}, {"XDG_CONFIG_HOME", "/nowhere"}}, false, home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        if (c.documents) {
            fs::create_directories(home + "/Documents");
        } else {
            fs::remove(home + "/Documents", ec);
        }
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it != c.env.end() ? it->second.c_str() : nullptr;
        };
        EXPECT_EQ(DocumentsFolder(env).value_or("(none)"), c.expected);
    }
    EXPECT_FALSE(DocumentsFolder([](const char*) -> const char* { return nullptr; }).has_value());
}

TEST(DocumentsFolder, ACopyNeverReplacesAFileThere) {
    test::TempDir dir;
    const std::string folder = dir.str().substr(0, dir.str().size() - 1);
    EXPECT_EQ(FreeNameIn(folder, "quietroom-2027-01-05.sav"), folder + "/quietroom-2027-01-05.sav");
    std::ofstream(folder + "/quietroom-2027-01-05.sav") << "the player's";
    std::ofstream(folder + "/quietroom-2027-01-05-2.sav") << "the player's too";
    EXPECT_EQ(FreeNameIn(folder, "quietroom-2027-01-05.sav"), folder + "/quietroom-2027-01-05-3.sav");
}

}  // namespace
}  // namespace qr::desktop
