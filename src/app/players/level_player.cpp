#include "app/players/level_player.h"

#include <algorithm>

#include "engine/game_object.h"
#include "game/names.h"

namespace qr::players {

namespace {

// ---- How this player behaves in a level. Chances are per occasion; times are seconds.
constexpr double kReactionJitter = 0.25;  // a reaction is the mean time, give or take a quarter
constexpr double kTooSlowChance = 0.06;   // per disturbance: looks away and misses it
constexpr double kTooSlowMin = 3.2;       // a miss comes this long after the button shows ...
constexpr double kTooSlowMax = 4.0;       // ... or up to this long
constexpr double kTapGap = 0.15;          // one finger: at least this between two taps
constexpr double kPauseChance = 0.15;     // per level: pauses once, somewhere in the level
constexpr double kPauseLatest = 20.0;     // the pause comes within this much game time
constexpr double kFinishFromPauseChance = 0.35;
constexpr double kWatchAdChance = 0.3;
constexpr double kRestartChance = 0.3;  // plays again from the end panel instead of the menu
constexpr double kAdPatience = 5.0;     // waits this long for the tripled coins to show

}  // namespace

const char* ReasonText(EndReason reason) {
    switch (reason) {
    case EndReason::Timeout:
        return "timeout";
    case EndReason::Decoys:
        return "decoys";
    case EndReason::Finish:
        return "finish";
    }
    return "";
}

LevelPlayer::LevelPlayer(const Engine& engine, const ButtonIndex& buttons, BotDice& dice, float reactionSeconds,
                         float mistakeRate)
    : engine_(engine), buttons_(buttons), dice_(dice), reactionSeconds_(reactionSeconds), mistakeRate_(mistakeRate) {}

void LevelPlayer::Enter(const Scene& scene) {
    run_ = Run{};
    for (Button* button : scene.FindComponents<Button>()) {
        if (button->style == ButtonStyle::Round) {
            run_.responses.push_back(button);
        } else if (button->style == ButtonStyle::Invisible) {
            run_.decoys.push_back(button);
        }
    }
    if (dice_.Chance(kPauseChance)) {
        run_.pauseAt = GameNow() + dice_.Uniform(1.0, kPauseLatest);
    }
}

double LevelPlayer::ReactionDelay() {
    if (dice_.Chance(kTooSlowChance)) {
        return dice_.Uniform(kTooSlowMin, kTooSlowMax);
    }
    return std::max(0.05, reactionSeconds_ * dice_.Uniform(1.0 - kReactionJitter, 1.0 + kReactionJitter));
}

// A decoy over an object that is quiet: no response button is up where it is.
Button* LevelPlayer::QuietDecoy() {
    std::vector<Button*> quiet;
    for (Button* decoy : run_.decoys) {
        if (!decoy->IsPressable()) {
            continue;
        }
        const Vec2 at = decoy->gameObject().rect.center;
        const bool covered = std::any_of(run_.responses.begin(), run_.responses.end(), [at](const Button* r) {
            return r->gameObject().activeInHierarchy() && r->gameObject().rect.Contains(at);
        });
        if (!covered) {
            quiet.push_back(decoy);
        }
    }
    return quiet.empty() ? nullptr : dice_.Pick(quiet);
}

void LevelPlayer::Tap(Button& button) {
    button.Press();
    run_.lastTap = GameNow();
}

std::optional<EndReason> LevelPlayer::Step() {
    if (run_.ended) {
        EndPanelStep();
        return std::nullopt;
    }
    if (buttons_.Pressable(op::kRestartLevel) != nullptr || buttons_.Pressable(op::kGoToMenu) != nullptr) {
        return LevelEnded();
    }
    if (run_.paused) {
        PauseStep();
        return std::nullopt;
    }
    Look();
    Act();
    return std::nullopt;
}

// On the pause panel until the pause is over: then finish the level or resume it.
void LevelPlayer::PauseStep() {
    if (RealNow() < run_.pauseEndsAt) {
        return;
    }
    Button* finish = run_.finishFromPause ? buttons_.Pressable(op::kFinishLevel) : nullptr;
    if (finish != nullptr) {
        run_.finishPressed = true;
        finish->Press();
    } else if (Button* resume = buttons_.Pressable(op::kPauseGame, arg::kFalse)) {
        resume->Press();
    }
    run_.paused = false;
}

// A response button that has come up gets a reaction, and maybe a slip of the finger.
void LevelPlayer::Look() {
    for (Button* response : run_.responses) {
        const bool up = response->IsPressable();
        const auto it = run_.tapDue.find(response);
        if (up && it == run_.tapDue.end()) {
            run_.tapDue[response] = GameNow() + ReactionDelay();
            if (dice_.Chance(mistakeRate_)) {
                run_.decoyTapsDue.push_back(GameNow() + dice_.Uniform(0.2, 1.0) * reactionSeconds_);
            }
        } else if (!up && it != run_.tapDue.end()) {
            run_.tapDue.erase(it);
        }
    }
}

// One tap at a time: the response that is due first, else a slip, else the pause when its time
// has come.
void LevelPlayer::Act() {
    const double now = GameNow();
    if (now - run_.lastTap < kTapGap) {
        return;
    }
    auto next = run_.tapDue.end();
    for (auto it = run_.tapDue.begin(); it != run_.tapDue.end(); ++it) {
        if (it->second <= now && (next == run_.tapDue.end() || it->second < next->second)) {
            next = it;
        }
    }
    if (next != run_.tapDue.end()) {
        Button* response = next->first;
        run_.tapDue.erase(next);
        Tap(*response);
        return;
    }
    const auto slip = std::find_if(run_.decoyTapsDue.begin(), run_.decoyTapsDue.end(), [now](double due) { return due <= now; });
    if (slip != run_.decoyTapsDue.end()) {
        run_.decoyTapsDue.erase(slip);
        if (Button* decoy = QuietDecoy()) {
            ++run_.costlyDecoys;
            Tap(*decoy);
        }
        return;
    }
    if (run_.pauseAt && now >= *run_.pauseAt) {
        run_.pauseAt.reset();
        if (Button* pause = buttons_.Pressable(op::kPauseGame, arg::kTrue)) {
            pause->Press();
            run_.paused = true;
            run_.pauseEndsAt = RealNow() + dice_.Uniform(0.5, 2.5);
            run_.finishFromPause = dice_.Chance(kFinishFromPauseChance);
        }
    }
}

EndReason LevelPlayer::LevelEnded() {
    run_.ended = true;
    run_.endActionAt = RealNow() + dice_.Uniform(0.5, 1.5);
    run_.watchAd = dice_.Chance(kWatchAdChance);
    return run_.finishPressed ? EndReason::Finish : run_.costlyDecoys >= 3 ? EndReason::Decoys : EndReason::Timeout;
}

void LevelPlayer::EndPanelStep() {
    if (RealNow() < run_.endActionAt) {
        return;
    }
    run_.endActionAt = RealNow() + dice_.MenuPause();
    if (Button* close = buttons_.Pressable(op::kCloseYouEarnedX3)) {
        close->Press();
        run_.adPressed = false;
        run_.watchAd = false;
        return;
    }
    if (run_.watchAd && !run_.adPressed) {
        run_.watchAd = false;
        if (Button* ad = buttons_.Pressable(op::kViewX3Ad)) {
            ad->Press();
            run_.adPressed = true;
            run_.adGiveUpAt = RealNow() + kAdPatience;
            return;
        }
    }
    if (run_.adPressed && RealNow() < run_.adGiveUpAt) {
        return;  // the video is on; the tripled coins come after it
    }
    Button* restart = buttons_.Pressable(op::kRestartLevel);
    Button* menu = buttons_.Pressable(op::kGoToMenu);
    Button* choice = (restart != nullptr && (menu == nullptr || dice_.Chance(kRestartChance))) ? restart : menu;
    if (choice != nullptr) {
        choice->Press();
    }
}

}  // namespace qr::players
