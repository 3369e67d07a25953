// The bot in a level and on its end panel. In a level it taps each response button after a human
// delay (the reaction time with some jitter; now and then too slow, so the level times out), taps
// a quiet object's decoy by mistake at the given rate per disturbance, and now and then pauses,
// then resumes or finishes the level from the pause panel. On the end panel it sometimes watches
// the tripled-coins video, then plays again or goes back to the menu. Why a level ended it knows
// from what it did itself: it pressed the finish button, or its third costly decoy tap, or else
// the time ran out.
//
// Who calls it: the autoplay driver (players/autoplay.cpp): Enter() when the room scene has
// started, Step() once between every two frames while it is the scene.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "app/players/bot_dice.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "engine/ui.h"

namespace qr::players {

enum class EndReason { Timeout, Decoys, Finish };

// "timeout", "decoys", "finish": as the bot's level lines print it.
[[nodiscard]] const char* ReasonText(EndReason reason);

class LevelPlayer {
public:
    // `reactionSeconds`: the mean delay from a response button showing to the tap;
    // `mistakeRate`: the chance per disturbance of also tapping a quiet object's decoy.
    LevelPlayer(const Engine& engine, const ButtonIndex& buttons, BotDice& dice, float reactionSeconds, float mistakeRate);

    // A new level: forget the last one.
    void Enter(const Scene& scene);

    // Look and maybe tap. Returns why the level ended on the step that first sees its end panel.
    [[nodiscard]] std::optional<EndReason> Step();

    [[nodiscard]] bool ended() const { return run_.ended; }

private:
    struct Run {
        std::vector<Button*> responses;    // the round buttons over the room objects
        std::vector<Button*> decoys;       // the invisible tap areas over them
        std::map<Button*, double> tapDue;  // game time of the tap, per response button up
        std::vector<double> decoyTapsDue;
        double lastTap = -1.0e9;
        int costlyDecoys = 0;
        std::optional<double> pauseAt;
        bool paused = false;
        double pauseEndsAt = 0.0;
        bool finishFromPause = false;
        bool finishPressed = false;
        bool ended = false;
        // The end panel.
        double endActionAt = 0.0;
        bool watchAd = false;
        bool adPressed = false;
        double adGiveUpAt = 0.0;
    };

    [[nodiscard]] double RealNow() const { return engine_.time().realtimeSinceStartup; }
    [[nodiscard]] double GameNow() const { return engine_.time().time; }
    [[nodiscard]] double ReactionDelay();
    [[nodiscard]] Button* QuietDecoy();
    void Tap(Button& button);
    void PauseStep();
    void Look();
    void Act();
    EndReason LevelEnded();
    void EndPanelStep();

    const Engine& engine_;
    const ButtonIndex& buttons_;
    BotDice& dice_;
    float reactionSeconds_;
    float mistakeRate_;
    Run run_;
};

}  // namespace qr::players
