#include "settings/copies.h"

#include <algorithm>

#include "engine/copy_shelf.h"
#include "engine/engine.h"
#include "game/names.h"
#include "state/save_copy.h"
#include "state/save_path.h"

namespace qr {

namespace {

// What the note's label holds on one line at its size.
constexpr std::size_t kNoteWidth = 36;

}  // namespace

std::string BreakLongWords(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
        const std::string word = text.substr(i, end - i);
        if (word.size() <= width) {
            out += word;
        } else {
            // Pieces that end after a slash, gathered into lines of at most `width`; a piece
            // longer than a line is cut.
            std::string line;
            std::size_t at = 0;
            while (at < word.size()) {
                const std::size_t slash = word.find('/', at);
                std::size_t pieceEnd = slash == std::string::npos ? word.size() : slash + 1;
                pieceEnd = std::min(pieceEnd, at + width);
                const std::string piece = word.substr(at, pieceEnd - at);
                if (!line.empty() && line.size() + piece.size() > width) {
                    out += line + "\n";
                    line.clear();
                }
                line += piece;
                at = pieceEnd;
            }
            out += line;
        }
        if (end < text.size()) {
            out += text[end];
        }
        i = end + 1;
    }
    return out;
}

std::string Copies::Path() const { return SavePath(engine().platform(), folder); }

void Copies::Note(const std::string& text) {
    if (NoteText != nullptr) {
        NoteText->text = BreakLongWords(text, kNoteWidth);
    }
    if (NotePan != nullptr) {
        NotePan->SetActive(true);
    }
}

void Copies::Update(float /*dt*/) {
    CopyShelf* shelf = engine().platform().copies;
    if (shelf == nullptr) {
        return;
    }
    if (std::optional<OfferedCopy> arrived = shelf->TakeOffered()) {
        Consider(*arrived);
    }
}

void Copies::Consider(const OfferedCopy& copy) {
    const CheckedCopy checked = CheckCopy(*saveData, copy);
    const LogFn log = engine().LogLines();
    if (!checked.ok) {
        log("copy refused: " + copy.name + ": " + checked.refusal);
        pending_.reset();
        if (AskPan != nullptr) {
            AskPan->SetActive(false);
        }
        Note("This copy was not loaded: " + checked.refusal + ". Nothing was changed.");
        return;
    }
    for (const std::string& mend : checked.mends) {
        log(mend);
    }
    pending_ = checked.record;
    pendingName_ = copy.name;
    if (AskDetail != nullptr) {
        AskDetail->text = copy.name + " holds " + std::to_string(checked.record.coins) + " coins and a best score of " +
                          std::to_string(checked.record.bestScore) + ".";
    }
    if (NotePan != nullptr) {
        NotePan->SetActive(false);
    }
    if (AskPan != nullptr) {
        AskPan->SetActive(true);
    }
}

void Copies::SaveACopy() {
    CopyShelf* shelf = engine().platform().copies;
    if (shelf == nullptr) {
        Note("Copies cannot be kept here.");
        return;
    }
    const std::string name = CopyFileName(shelf->Today());
    const KeptCopy kept = shelf->Keep(name, BytesForCopy(*saveData, *save));
    if (!kept.ok) {
        engine().Log("copy not saved: " + kept.error);
        Note("The copy was not saved: " + kept.error + ".");
        return;
    }
    engine().Log("copy saved: " + kept.where);
    Note("Copy saved: " + kept.where);
}

void Copies::LoadACopy() {
    CopyShelf* shelf = engine().platform().copies;
    if (shelf == nullptr) {
        Note("Copies cannot be loaded here.");
        return;
    }
    const std::string how = shelf->Choose();
    if (!how.empty()) {
        Note(how + ".");
    }
}

void Copies::ConfirmLoadCopy() {
    if (!pending_) {
        return;
    }
    const SaveSystem copy = *pending_;
    pending_.reset();
    if (AskPan != nullptr) {
        AskPan->SetActive(false);
    }
    const CopyLoad load = ReplaceWithCopy(*saveData, copy, *save, engine().LogLines());
    if (!load.ok) {
        Note("The copy was not loaded: " + load.error + ". Nothing was changed.");
        return;
    }
    // The menu's start reloads the record from the save just written and puts its colours, its
    // furniture and its volumes on the room and the panels, as after any return to the menu.
    engine().LoadScene(kMenuScene);
}

void Copies::CancelLoadCopy() {
    if (pending_) {
        engine().Log("copy not loaded: " + pendingName_ + " was put back");
    }
    pending_.reset();
    if (AskPan != nullptr) {
        AskPan->SetActive(false);
    }
}

void Copies::CloseCopyNote() {
    if (NotePan != nullptr) {
        NotePan->SetActive(false);
    }
}

}  // namespace qr
