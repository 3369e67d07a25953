// The window's shelf for copies of the save (engine/copy_shelf.h): Save a copy writes the copy into
// the player's documents folder -- the XDG documents folder when one is set and there, else
// ~/Documents when there, else the home folder -- under a name no file there has yet, and the note
// shows the path. The window opens no chooser: a copy comes as a file dropped onto the window
// (SDL_DROPFILE, DesktopGame::HandleEvents) or --load-copy, and Load a copy says so.
//
// Who creates it: DesktopGame, before the engine, for the life of the window.
#pragma once

#include <optional>
#include <string>

#include "app/cli.h"
#include "engine/copy_shelf.h"

namespace qr::desktop {

// Where copies go, ending without a separator; nullopt when there is no home folder at all.
// `getEnv` is getenv in the program, a table in tests. The XDG documents folder is
// $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or
// ~/.config), "$HOME/..." expanded; only an absolute path to a folder that exists counts.
[[nodiscard]] std::optional<std::string> DocumentsFolder(const EnvLookup& getEnv);

// `name` in `folder`, or, when a file is there already, `name` with -2, -3 ... before its
// extension: a copy never replaces another file of the player's.
[[nodiscard]] std::string FreeNameIn(const std::string& folder, const std::string& name);

class DocumentsShelf : public CopyShelf {
public:
    static constexpr const char* kHowToHandOver =
        "Drop a copy onto this window, or start the game with --load-copy FILE";

    explicit DocumentsShelf(EnvLookup getEnv) : getEnv_(std::move(getEnv)) {}

    [[nodiscard]] CalendarDay Today() const override { return LocalToday(); }
    KeptCopy Keep(const std::string& name, std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::string Choose() override { return kHowToHandOver; }

private:
    EnvLookup getEnv_;
};

}  // namespace qr::desktop
