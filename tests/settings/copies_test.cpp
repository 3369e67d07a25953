// The settings panel's copies: Save a copy puts the save's own bytes on the shelf under the day's
// name; Load a copy checks what the player hands over, refuses a damaged, oversized, empty or
// foreign file with a note and nothing changed (the file on disk compared byte for byte, the
// record in memory as text), asks before it replaces a good one, and on yes leaves the copy as the
// save, the old save beside it and the copy's purse on the menu.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "menu/menu_fixture.h"
#include "settings/copies.h"
#include "state/save_copy.h"
#include "state/save_json.h"
#include "state/save_stream.h"

namespace qr::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CopyName, IsTheDayWrittenOutInFull) {
    const struct {
        CalendarDay day;
        const char* name;
    } cases[] = {
        {{2027, 1, 5}, "quietroom-2027-01-05.sav"},
        {{1999, 12, 31}, "quietroom-1999-12-31.sav"},
        {{2030, 10, 9}, "quietroom-2030-10-09.sav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyFileName(c.day), c.name);
    }
}

TEST(CopyNote, BreaksALongPathAfterItsSlashes) {
    const std::string broken = BreakLongWords("Copy saved: /home/someone/Documents/quietroom-2027-01-05.sav", 20);
    EXPECT_EQ(broken, "Copy saved: /home/someone/\nDocuments/\nquietroom-2027-01-05\n.sav");
    EXPECT_EQ(BreakLongWords("short words stay as they are", 20), "short words stay as they are");
}

class CopiesPanel : public MenuSceneTest {
protected:
    void SetUp() override {
        FirstLaunch();
        h.Press(op::kExitRulesPan);
        h.record.coins = 37;
        h.record.bestScore = 12;
        StoreRecord();
        RestartMenu();
        h.copies.SetToday(CalendarDay{2027, 1, 5});
    }

    [[nodiscard]] Copies& copies() const { return *Must(h.scene().FindComponent<Copies>()); }
    [[nodiscard]] std::string NoteText() const { return Must(Object("CopyNoteText").GetComponent<Text>())->text; }
    [[nodiscard]] std::string MenuPurse() const { return Must(Object(objects::kMenuCoins).GetComponent<Text>())->text; }
    [[nodiscard]] std::string BeforeLoad() const { return h.savePath() + std::string(kBeforeLoadSuffix); }

    // A save this game wrote, holding `coins`, in a file outside the data folder.
    std::string GameWrittenCopy(int coins, const std::string& name = "copy.sav") {
        SaveSystem other = h.record;
        other.coins = coins;
        other.bestScore = 99;
        other.buttonsColor = kThemeColors[5];
        other.colorResult = 5;
        const std::string path = copyDir.file(name);
        EXPECT_TRUE(WriteRecord(other, path, [](std::string_view) {}));
        return path;
    }

    // Hands the copy over as the page's chooser or a drop does, and lets the menu take it.
    void HandOver(const std::string& path) {
        h.copies.Offer(ReadCopyFile(path));
        h.Frames(1);
    }

    TempDir copyDir;
};

TEST_F(CopiesPanel, SaveACopyKeepsTheSaveFileAsItIsOnDisk) {
    h.Press(op::kSettings);
    h.Press(op::kSaveACopy);

    ASSERT_EQ(h.copies.kept().size(), 1u);
    EXPECT_EQ(h.copies.kept()[0].name, "quietroom-2027-01-05.sav");
    EXPECT_EQ(h.copies.kept()[0].bytes, ReadAll(h.savePath()));
    EXPECT_TRUE(Shown("CopyNotePan"));
    EXPECT_NE(NoteText().find("quietroom-2027-01-05.sav"), std::string::npos) << NoteText();
    h.Press(op::kCloseCopyNote);
    EXPECT_FALSE(Shown("CopyNotePan"));
}

TEST_F(CopiesPanel, ACopyThatCannotBeKeptSaysSo) {
    h.copies.FailKeeping("no space left on the device");
    h.Press(op::kSettings);
    h.Press(op::kSaveACopy);
    EXPECT_TRUE(Shown("CopyNotePan"));
    EXPECT_NE(NoteText().find("not saved: no space left"), std::string::npos) << NoteText();
}

TEST_F(CopiesPanel, LoadACopyWithNothingHandedOverSaysHow) {
    h.Press(op::kSettings);
    h.Press(op::kLoadACopy);
    EXPECT_EQ(h.copies.chooseCount(), 1);
    EXPECT_TRUE(Shown("CopyNotePan"));
    EXPECT_NE(NoteText().find("copy-file"), std::string::npos) << NoteText();
    EXPECT_FALSE(Shown("CopyAskPan"));
}

// Each file the player might hand over by mistake: refused with its reason, and neither the save
// file nor the record in memory changes, nor is anything written beside the save.
TEST_F(CopiesPanel, ABadCopyIsRefusedAndChangesNothing) {
    const Bytes good = ReadAll(GameWrittenCopy(5000));
    Bytes damaged = good;
    damaged.resize(damaged.size() / 2);  // cut off in the middle of its text
    Bytes flipped = good;
    flipped[0] = 0x7F;  // the header's first byte
    const Bytes huge(2 * 1024 * 1024, 0x20);
    const Bytes foreign = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    const Bytes notAnObject = EncodeStream("[1,2,3]");
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"cut off", damaged, "not a Quiet Room save"},
        {"a damaged header", flipped, "not a Quiet Room save"},
        {"2 MiB", huge, "larger than 1 MiB"},
        {"empty", {}, "the file is empty"},
        {"a picture", foreign, "not a Quiet Room save"},
        {"a stream of no record", notAnObject, "damaged"},
    };
    h.Press(op::kSettings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes onDisk = ReadAll(h.savePath());
        const std::string inMemory = RecordToJson(h.record);
        const std::string path = copyDir.file("bad.sav");
        WriteAll(path, c.bytes);

        HandOver(path);

        EXPECT_TRUE(Shown("CopyNotePan"));
        EXPECT_FALSE(Shown("CopyAskPan"));
        EXPECT_NE(NoteText().find(c.reason), std::string::npos) << NoteText();
        EXPECT_NE(NoteText().find("Nothing was changed"), std::string::npos) << NoteText();
        EXPECT_EQ(ReadAll(h.savePath()), onDisk);
        EXPECT_EQ(RecordToJson(h.record), inMemory);
        EXPECT_FALSE(fs::exists(BeforeLoad()));
        EXPECT_EQ(MenuPurse(), "37");
        h.Press(op::kCloseCopyNote);
    }
}

// The host's bound is not the only one: bytes handed over whole, past a save's size, are refused
// by the check itself.
TEST_F(CopiesPanel, AnOversizedCopyHandedOverWholeIsRefusedToo) {
    const Bytes onDisk = ReadAll(h.savePath());
    h.copies.Offer(OfferedCopy{"huge.sav", Bytes(kMaxSaveFileBytes + 1, 0x20), ""});
    h.Frames(1);
    EXPECT_NE(NoteText().find("larger than 1 MiB"), std::string::npos) << NoteText();
    EXPECT_EQ(ReadAll(h.savePath()), onDisk);
}

TEST_F(CopiesPanel, AGoodCopyAsksAndOnYesBecomesTheSave) {
    const std::string copy = GameWrittenCopy(5000);
    const Bytes oldSave = ReadAll(h.savePath());
    h.Press(op::kSettings);

    HandOver(copy);

    ASSERT_TRUE(Shown("CopyAskPan"));
    EXPECT_EQ(Must(Object("CopyAskTitle").GetComponent<Text>())->text, "Replace this room's progress with the copy?");
    EXPECT_NE(Must(Object("CopyAskDetail").GetComponent<Text>())->text.find("5000 coins"), std::string::npos);
    EXPECT_EQ(ReadAll(h.savePath()), oldSave);  // nothing yet: only asked

    h.Press(op::kConfirmLoadCopy);
    h.Frames(2);

    EXPECT_EQ(h.sceneName(), kMenuScene);
    EXPECT_EQ(ReadAll(h.savePath()), ReadAll(copy));
    EXPECT_EQ(ReadAll(BeforeLoad()), oldSave);
    EXPECT_EQ(MenuPurse(), "5000");
    EXPECT_EQ(h.record.coins, 5000);
    EXPECT_EQ(h.record.colorResult, 5);
    EXPECT_FALSE(Shown("CopyAskPan"));
    EXPECT_FALSE(Shown("SettingsPan"));  // the menu started again, with the copy's record
}

TEST_F(CopiesPanel, OnNoNothingChanges) {
    const std::string copy = GameWrittenCopy(5000);
    const Bytes oldSave = ReadAll(h.savePath());
    const std::string inMemory = RecordToJson(h.record);
    HandOver(copy);
    ASSERT_TRUE(Shown("CopyAskPan"));

    h.Press(op::kCancelLoadCopy);
    h.Frames(2);

    EXPECT_FALSE(Shown("CopyAskPan"));
    EXPECT_EQ(ReadAll(h.savePath()), oldSave);
    EXPECT_EQ(RecordToJson(h.record), inMemory);
    EXPECT_FALSE(fs::exists(BeforeLoad()));
    EXPECT_EQ(MenuPurse(), "37");
    EXPECT_FALSE(h.Pressable(op::kConfirmLoadCopy));
}

// The old save is put beside the new one before the new one is written: where it cannot be, the
// copy is not loaded at all.
TEST_F(CopiesPanel, WhereTheOldSaveCannotBeKeptTheCopyIsNotLoaded) {
    const std::string copy = GameWrittenCopy(5000);
    const Bytes oldSave = ReadAll(h.savePath());
    fs::create_directory(BeforeLoad());  // a directory cannot be replaced by a file
    HandOver(copy);
    h.Press(op::kConfirmLoadCopy);
    h.Frames(2);

    EXPECT_TRUE(Shown("CopyNotePan"));
    EXPECT_NE(NoteText().find("could not be kept"), std::string::npos) << NoteText();
    EXPECT_EQ(ReadAll(h.savePath()), oldSave);
    EXPECT_EQ(h.record.coins, 37);
    EXPECT_EQ(MenuPurse(), "37");
}

// A link planted where the old save goes is replaced, not written through.
TEST_F(CopiesPanel, ALinkWhereTheOldSaveGoesIsNotFollowed) {
    const std::string copy = GameWrittenCopy(5000);
    const Bytes oldSave = ReadAll(h.savePath());
    const std::string victim = copyDir.file("notes.txt");
    WriteAll(victim, Bytes{'m', 'i', 'n', 'e'});
    fs::create_symlink(victim, BeforeLoad());
    HandOver(copy);
    h.Press(op::kConfirmLoadCopy);
    h.Frames(2);

    EXPECT_EQ(ReadAll(victim), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::is_symlink(BeforeLoad()));
    EXPECT_EQ(ReadAll(BeforeLoad()), oldSave);
    EXPECT_EQ(ReadAll(h.savePath()), ReadAll(copy));
}

// A copy's values go through the same mends as any load: the save then holds the mended record.
TEST_F(CopiesPanel, ACopysOutOfRangeValuesAreMendedAsAnyLoadMendsThem) {
    std::string text = RecordToJson(h.record);
    const std::string from = "\"colorResult\":" + std::to_string(h.record.colorResult);
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"colorResult\":42");
    const std::string path = copyDir.file("odd.sav");
    WriteAll(path, EncodeStream(text));

    HandOver(path);
    ASSERT_TRUE(Shown("CopyAskPan"));
    h.Press(op::kConfirmLoadCopy);
    h.Frames(2);

    EXPECT_EQ(h.record.colorResult, kDefaultTheme);
    EXPECT_EQ(Stored().colorResult, kDefaultTheme);
}

// A copy handed over during a level waits on the shelf and is asked about at the menu.
TEST_F(CopiesPanel, ACopyHandedOverInALevelWaitsForTheMenu) {
    h.Press(op::kPlay);
    h.Frames(2);
    ASSERT_EQ(h.sceneName(), kMainScene);
    h.copies.Offer(ReadCopyFile(GameWrittenCopy(5000)));
    h.Frames(3);
    h.engine.LoadScene(kMenuScene);
    h.Frames(2);
    EXPECT_TRUE(Shown("CopyAskPan"));
}

}  // namespace
}  // namespace qr::test
