// Copies: the settings panel's "Save a copy" and "Load a copy", a copy of the room the player
// keeps outside the game (state/save_copy.h says what a copy is and how it is checked).
//
// Lives on the menu controller object beside Settings. Save a copy puts the save on the host's
// shelf (engine/copy_shelf.h) and says where it went. Load a copy asks the host for one (the page
// opens its file chooser; the window says how to hand one over); whenever a copy arrives, the
// next frame of the menu checks it: a copy that fails the check is refused with a note and
// changes nothing; a good one brings up the question "Replace this room's progress with the
// copy?". Yes writes it as the save (the old save kept beside it) and starts the menu again, so
// the scene's start reloads the record and puts the copy's colours on the room, as any menu start
// does; No drops it. A copy that arrives during a level waits on the shelf for the menu.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "state/save_file.h"
#include "state/save_system.h"

namespace qr {

struct OfferedCopy;

class Copies : public Component {
public:
    static constexpr std::size_t kNoteLines = 4;

    // ---- Set by the scene.
    SaveSystem* saveData = nullptr;
    SaveFile* save = nullptr;  // the run's save (the game context's)
    std::string folder{kSaveFileName};
    GameObject* AskPan = nullptr;      // the question, with its yes and no
    Text* AskDetail = nullptr;         // what the copy holds, under the question
    GameObject* NotePan = nullptr;     // a note: where a copy went, why one was refused
    Text* NoteText = nullptr;

    // Checks a copy that has arrived on the shelf since the last frame.
    void Update(float dt) override;

    void SaveACopy();
    void LoadACopy();
    // The question's yes and no.
    void ConfirmLoadCopy();
    void CancelLoadCopy();
    // The note's OK.
    void CloseCopyNote();

    // Checks `copy` and asks, or refuses it with a note (what Update does with an arrival).
    void Consider(const OfferedCopy& copy);

    [[nodiscard]] bool asking() const { return pending_.has_value(); }

private:
    [[nodiscard]] std::string Path() const;
    void Note(const std::string& text);

    std::optional<SaveSystem> pending_;  // the checked copy the question is about
    std::string pendingName_;
};

// Breaks a text for the note's label: the label wraps at spaces, so a long path is given breaks
// after its slashes to fit `width` characters a line.
[[nodiscard]] std::string BreakLongWords(const std::string& text, std::size_t width);

}  // namespace qr
