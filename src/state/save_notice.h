// SaveNotice: the line that tells the player their progress is not being saved, and why ("Quiet
// Room is open elsewhere: progress from now on is not saved", a read-only folder, a link put at
// the save). The save code decides (NotSavedNotice, save_file.h); this component shows it. The menu
// and the room scene each carry one on an object that is always shown, with the label as its
// child: the label shows, with the text, while the notice is set, and hides again when it clears.
// The window and the page draw it as they draw every other label.
//
// Who calls it: the engine, every frame of the scene it is in.
#pragma once

#include <string>

#include "engine/component.h"
#include "state/save_file.h"

namespace qr {

class GameObject;
class Text;

class SaveNotice : public Component {
public:
    explicit SaveNotice(const SaveFile& file) : save(file) {}

    const SaveFile& save;   // the run's save (the game context's)
    Text* label = nullptr;  // the notice's text, on a child object shown only while it is set

    void Start() override;
    void Update(float dt) override;

private:
    void Show();
};

}  // namespace qr
