// SaveListener: hears that the save file changed on disk because of the game: a save point wrote
// it, a save point or a load created it empty, or a load moved a damaged one aside. The page keeps
// its data folder in the browser's storage and copies it there after a frame that changed the
// save; the window and the headless host listen to nothing.
//
// Who tells it: the save code itself (WriteRecord, CreateEmptyFile, the loads), on whatever thread
// the save runs on, right after the change; one listener a save path. Who listens: the game
// session (app/game_session.h) for a host that asks it to.
#pragma once

#include <functional>
#include <string>

namespace qr {

class SaveListener {
public:
    // From now until this is destroyed, `changed` runs after every change the game makes to the
    // file at `path` (taking the place of an earlier listener of that path).
    SaveListener(std::string path, std::function<void()> changed);
    ~SaveListener();
    SaveListener(const SaveListener&) = delete;
    SaveListener& operator=(const SaveListener&) = delete;

private:
    std::string path_;
};

namespace save_detail {

// The save code's side: the file at `path` has just changed.
void SaveChanged(const std::string& path);

}  // namespace save_detail
}  // namespace qr
