// endLevel: the end panel's own component. It turns a finished reward into the tripled-coins
// panel: once the reward has changed coinsAfterAd, the next frame shows greatPan with the new
// count (and saves, so a watched reward is never lost).
//
// Who calls it, and when: it sits on the end panel, which is hidden until the level ends, so the
// engine runs Start() in the first frame after the level end (it then reads the level's coins as
// the level end left them) and Update() every frame while the panel is shown. AdMobRewarded writes
// coinsAfterAd; Main::CloseYouEarnedX3 sets coinsBeforeAd back in step with it.
#pragma once

#include "engine/component.h"

namespace qr {

class GameObject;
class Main;
class Text;

class endLevel : public Component {
public:
    Main* mainScript = nullptr;
    int coinsBeforeAd = 0;           // the level's coins as last shown
    int coinsAfterAd = 0;            // the level's coins after a reward
    GameObject* greatPan = nullptr;  // the tripled-coins panel
    Text* coinsText = nullptr;       // the tripled count on greatPan

    void Start() override;
    void Update(float dt) override;
};

}  // namespace qr
