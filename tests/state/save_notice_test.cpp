// What the player sees when the game cannot keep their progress: a strip along the bottom of the
// menu and of the level, with the reason, shown only while it is so. Played on the headless
// platform with the folder held as the game holds it (DataDirLock); the window and the page draw
// these scenes' labels as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/game_object.h"
#include "engine/ui.h"
#include "state/data_dir_lock.h"
#include "state/save_json.h"
#include "state/save_stream.h"
#include "state_test_util.h"
#include "support/game_harness.h"
#include "support/unprivileged.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// The notice as drawn: its text while the strip is shown, or "" while it is not.
std::string NoticeOnScreen(const Scene& scene) {
    const GameObject* strip = scene.Find("SaveNoticeStrip");
    if (strip == nullptr) {
        return "(no notice in scene " + scene.name() + ")";
    }
    const Text* text = strip->GetComponent<Text>();
    return strip->activeInHierarchy() && text != nullptr ? text->text : "";
}

TEST(SaveNotice, AnotherCopyTakingTheFolderIsShownInTheMenuAndTheLevel) {
    test::GameHarness game;
    test::WriteAll(game.savePath(), EncodeStream(RecordToJson(test::PlayedRecord())));
    DataDirLock lock(game.save);
    std::string error;
    ASSERT_EQ(lock.Acquire(game.dir.str(), error), DataDirLock::Result::Locked) << error;
    game.Launch();
    game.Frames(2);
    ASSERT_EQ(game.sceneName(), kMenuScene);
    EXPECT_EQ(NoticeOnScreen(game.scene()), "") << "a notice while every save lands";

    // Someone deletes the lock file, and a second copy makes it again and takes it.
    const std::string lockFile = game.dir.str() + "quietroom.lock";
    fs::remove(lockFile);
    const int other = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::uint8_t> theirs = test::ReadAll(game.savePath());

    game.Press(op::kSettings);
    game.Press(op::kCloseSettings);  // a save point
    game.Frames(1);
    const std::string notice = "Quiet Room is open elsewhere: progress from now on is not saved";
    EXPECT_EQ(NoticeOnScreen(game.scene()), notice);
    game.Press(op::kPlay);
    game.Frames(2);
    ASSERT_EQ(game.sceneName(), kMainScene);
    EXPECT_EQ(NoticeOnScreen(game.scene()), notice);
    ::close(other);

    EXPECT_EQ(test::ReadAll(game.savePath()), theirs) << "saved into a folder another copy holds";
    int said = 0;
    for (const std::string& line : game.log.lines()) {
        said += line == notice ? 1 : 0;
    }
    EXPECT_EQ(said, 1);
}

TEST(SaveNotice, ReadOnlyFolderIsShownFromTheFirstMenu) {
    const test::UnprivilegedUser user = test::FindUnprivilegedUser();
    ASSERT_TRUE(user.error.empty()) << user.error;
    // As a user whom the folder's mode binds (root passes every permission).
    const test::UnprivilegedRun run = test::RunUnprivileged(user, [](std::string& report) {
        test::GameHarness game;
        test::WriteAll(game.savePath(), EncodeStream(RecordToJson(test::PlayedRecord())));
        ::chmod(game.dir.str().c_str(), 0555);
        DataDirLock lock(game.save);
        std::string error;
        const DataDirLock::Result held = lock.Acquire(game.dir.str(), error);
        game.Launch();
        game.Frames(2);
        report = (held == DataDirLock::Result::ReadOnly ? "read-only\n" : "held otherwise: " + error + "\n") + game.sceneName() +
                 "\n" + NoticeOnScreen(game.scene()) + "\n";
        ::chmod(game.dir.str().c_str(), 0755);
        return 0;
    });
    ASSERT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(run.report, "read-only\n" + std::string(kMenuScene) + "\nThe data folder is read-only: progress is not saved\n");
}

}  // namespace
}  // namespace qr
