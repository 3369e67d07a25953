// The house rules for includes, checked on the sources themselves: every `#include "..."` of
// src/ must point down the layer table below (or stay in its own folder), so no two folders can
// include each other and the game's words stay out of the engine. A new folder must be entered
// here before it builds into a passing suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/room_object_names.h"

namespace qr::test {
namespace {

namespace fs = std::filesystem;

// What each folder of src/ may include besides itself. Folders are matched by their path below
// src/ ("engine/headless"); a folder missing here fails the test.
const std::map<std::string, std::set<std::string>>& LayerTable() {
    static const std::map<std::string, std::set<std::string>> table = {
        // What the standard library of one host lacks, for every folder that needs it.
        {"engine/compat", {}},
        {"engine", {"engine/compat"}},
        {"engine/script", {"engine", "engine/compat"}},
        {"engine/headless", {"engine", "engine/compat", "engine/script"}},
        {"game", {}},
        {"state", {"engine", "engine/compat", "game"}},
        {"room", {"engine", "engine/compat", "game", "state"}},
        // What every screen is built from: the building blocks and the scene context.
        {"blocks", {"engine", "engine/compat", "game", "state"}},
        // Each screen's layout lives beside its behaviour.
        {"level", {"engine", "engine/compat", "game", "state", "room", "blocks"}},
        {"menu", {"engine", "engine/compat", "game", "state", "room", "blocks"}},
        // The settings panel and the rate prompt work on the menu's components; the menu reaches
        // the settings only through what the scene wires (the menu scene is handed the settings'
        // share of it).
        {"settings", {"engine", "engine/compat", "game", "state", "room", "blocks", "menu"}},
        // The scene table: it names every screen's builder, and no screen names it.
        {"scenes", {"engine", "engine/compat", "game", "state", "room", "blocks", "level", "menu", "settings"}},
        {"app/players", {"engine", "engine/compat", "engine/script", "engine/headless", "game", "state", "room", "scenes"}},
        // main() reaches the window through RunDesktop(), declared in app/cli.h and defined by
        // the desktop host when it is built: app/ itself includes no host.
        {"app",
         {"engine", "engine/compat", "engine/script", "engine/headless", "game", "state", "room", "scenes", "app/players"}},
        // What the window and the page share: it knows neither host.
        {"app/view", {"engine", "engine/compat", "game"}},
        // The two hosts stand on the view and never on each other.
        {"app/desktop",
         {"engine", "engine/compat", "engine/script", "engine/headless", "game", "state", "room", "scenes", "app", "app/players",
          "app/view"}},
        {"app/web",
         {"engine", "engine/compat", "engine/script", "engine/headless", "game", "state", "room", "scenes", "app", "app/players",
          "app/view"}},
    };
    return table;
}

struct Include {
    std::string file;  // below src/
    int line = 0;
    std::string target;  // as written
};

fs::path SourceRoot() { return fs::path(QR_SOURCE_DIR) / "src"; }

std::string FolderOf(const std::string& pathBelowSrc) {
    const fs::path parent = fs::path(pathBelowSrc).parent_path();
    return parent.generic_string();
}

std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(SourceRoot())) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c")) {
            files.push_back(fs::relative(entry.path(), SourceRoot()).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Include> IncludesOf(const std::string& file, bool quoted) {
    static const std::regex quotedInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex angledInclude(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<Include> found;
    std::ifstream in(SourceRoot() / file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, quoted ? quotedInclude : angledInclude)) {
            found.push_back({file, line, m[1].str()});
        }
    }
    return found;
}

// Every include of the project's own headers that the table does not allow, one message each.
std::vector<std::string> WrongWayIncludes() {
    std::vector<std::string> wrong;
    for (const std::string& file : SourceFiles()) {
        const std::string from = FolderOf(file);
        const auto allowed = LayerTable().find(from);
        if (allowed == LayerTable().end()) {
            wrong.push_back(file + ": folder \"" + from + "\" is not in the layer table");
            continue;
        }
        for (const Include& include : IncludesOf(file, true)) {
            if (!fs::exists(SourceRoot() / include.target)) {
                continue;  // a header beside the file or from a library, not one of src/'s folders
            }
            const std::string to = FolderOf(include.target);
            if (to != from && allowed->second.count(to) == 0) {
                wrong.push_back(file + ":" + std::to_string(include.line) + ": " + from + " includes " + include.target);
            }
        }
    }
    return wrong;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& l : lines) {
        out << "\n  " << l;
    }
    return out.str();
}

TEST(Layering, EveryIncludePointsDownTheLayerTable) {
    ASSERT_FALSE(SourceFiles().empty()) << "no sources under " << SourceRoot();
    const std::vector<std::string> wrong = WrongWayIncludes();
    EXPECT_TRUE(wrong.empty()) << "includes against the layers:" << Joined(wrong);
}

// The table itself must not allow a cycle, or the test above would let two folders include
// each other.
TEST(Layering, TheLayerTableHasNoCycle) {
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = 1;
        const auto it = LayerTable().find(folder);
        if (it != LayerTable().end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1 || (state[next] == 0 && visit(next))) {
                    cycle.push_back(folder + " -> " + next);
                    return true;
                }
            }
        }
        state[folder] = 2;
        return false;
    };
    for (const auto& [folder, below] : LayerTable()) {
        if (state[folder] == 0) {
            EXPECT_FALSE(visit(folder)) << "the layer table has a cycle:" << Joined(cycle);
        }
    }
}

// Each source file's name says one thing: no two files under src/ share a name, so neither a
// reader nor a tool that pairs files by name can take one for the other.
TEST(Layering, NoTwoSourceFilesShareAName) {
    std::map<std::string, std::vector<std::string>> byName;
    for (const std::string& file : SourceFiles()) {
        byName[fs::path(file).filename().string()].push_back(file);
    }
    std::vector<std::string> shared;
    for (const auto& [name, files] : byName) {
        if (files.size() > 1) {
            std::string line = name + ":";
            for (const std::string& file : files) {
                line += " " + file;
            }
            shared.push_back(line);
        }
    }
    EXPECT_TRUE(shared.empty()) << "file names used more than once under src/:" << Joined(shared);
}

// Only the hosts' folders draw, play sound or talk to the browser; the view they share draws
// (GL and Dear ImGui) and is handed the rest by its host.
TEST(Layering, OnlyTheHostsIncludeSdlGlImGuiOrEmscripten) {
    static const std::regex platformHeader(R"(^(SDL|GL/|GLES|imgui|emscripten|backends/))");
    static const std::regex hostHeader(R"(^(SDL|emscripten))");
    std::vector<std::string> wrong;
    for (const std::string& file : SourceFiles()) {
        const std::string from = FolderOf(file);
        if (from == "app/desktop" || from == "app/web") {
            continue;
        }
        const std::regex& forbidden = from == "app/view" ? hostHeader : platformHeader;
        for (const Include& include : IncludesOf(file, false)) {
            if (std::regex_search(include.target, forbidden)) {
                wrong.push_back(file + ":" + std::to_string(include.line) + ": <" + include.target + ">");
            }
        }
        for (const Include& include : IncludesOf(file, true)) {
            if (std::regex_search(include.target, forbidden)) {
                wrong.push_back(file + ":" + std::to_string(include.line) + ": \"" + include.target + "\"");
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << "platform headers outside the hosts:" << Joined(wrong);
}

// The engine is the game's floor, not the game: none of its files names a room object (as a
// string or as an enumerator), its response or the decoy operation. "Light" is also the engine's
// light component, so names are looked for only where the game would spell them.
TEST(Layering, TheEngineNamesNoRoomObject) {
    std::vector<std::regex> spellings{std::regex(std::string("\\b") + op::kDecoy + "\\b")};
    for (const RoomObjectName& object : kRoomObjects) {
        spellings.emplace_back(std::string("\"") + object.name + "\"");
        spellings.emplace_back(std::string("::") + object.name + "\\b");
        spellings.emplace_back(std::string("\\b") + object.response + "\\b");
    }
    std::vector<std::string> wrong;
    for (const std::string& file : SourceFiles()) {
        if (file.rfind("engine/", 0) != 0) {
            continue;
        }
        std::ifstream in(SourceRoot() / file);
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            for (const std::regex& spelling : spellings) {
                if (std::regex_search(text, spelling)) {
                    wrong.push_back(file + ":" + std::to_string(line) + ": " + text);
                    break;
                }
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << "room objects named in the engine:" << Joined(wrong);
}

}  // namespace
}  // namespace qr::test
