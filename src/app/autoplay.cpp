#include "app/autoplay.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/names.h"
#include "scenes/game.h"

namespace qr {

namespace {

// ---- How this player behaves. Chances are per occasion; times are seconds.

constexpr double kReactionJitter = 0.25;      // a reaction is the mean time, give or take a quarter
constexpr double kTooSlowChance = 0.06;       // per disturbance: looks away and misses it
constexpr double kTooSlowMin = 3.2;           // a miss comes this long after the button shows ...
constexpr double kTooSlowMax = 4.0;           // ... or up to this long
constexpr double kTapGap = 0.15;              // one finger: at least this between two taps
constexpr double kPauseChance = 0.15;         // per level: pauses once, somewhere in the level
constexpr double kPauseLatest = 20.0;         // the pause comes within this much game time
constexpr double kFinishFromPauseChance = 0.35;
constexpr double kShopChance = 0.6;           // per menu visit
constexpr double kSettingsChance = 0.15;
constexpr double kUnaffordableChance = 0.15;  // per shop action: taps a good it cannot pay for
constexpr double kWatchAdChance = 0.3;
constexpr double kRestartChance = 0.3;        // plays again from the end panel instead of the menu
constexpr double kRateNowChance = 0.2;
constexpr double kAdPatience = 5.0;           // waits this long for the tripled coins to show

// Longer than any level or menu visit takes: past these the game is stuck (a bug to report).
constexpr double kLevelGameTimeLimit = 1800.0;
constexpr double kVisitRealTimeLimit = 600.0;

constexpr int kMemoryReportEvery = 50;

[[nodiscard]] std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// A label's number as it is on the screen, or nothing when the label is not there or not a number.
[[nodiscard]] std::optional<int> LabelNumber(const Scene& scene, const std::string& objectName) {
    const GameObject* object = scene.Find(objectName);
    if (object == nullptr) {
        return std::nullopt;
    }
    const Text* text = object->GetComponent<Text>();
    return text != nullptr ? ParseInt(text->text) : std::nullopt;
}

// The buttons of one scene by what they are bound to, in scene order, gathered once when the bot
// enters the scene: looking every frame through every component of the scene would cost more than
// the frame itself.
class ButtonIndex {
public:
    void Build(const Scene& scene) {
        byBinding_.clear();
        for (Button* button : scene.FindComponents<Button>()) {
            byBinding_[button->binding.ToString()].push_back(button);
        }
    }
    // What a tap on that binding reaches, like FindButton: the topmost one that is pressable.
    [[nodiscard]] Button* Pressable(const std::string& operation, const std::string& argument = "") const {
        const auto it = byBinding_.find(ButtonBinding{operation, argument}.ToString());
        if (it == byBinding_.end()) {
            return nullptr;
        }
        for (auto b = it->second.rbegin(); b != it->second.rend(); ++b) {
            if ((*b)->IsPressable()) {
                return *b;
            }
        }
        return nullptr;
    }

private:
    std::map<std::string, std::vector<Button*>> byBinding_;
};

// A good in the shop as a player sees it: a button with a price tag on it (a child showing a plain
// number). The tag is shown while the good is not bought; the tick while it is in use.
struct Good {
    Button* button = nullptr;
    int price = 0;
    bool priceShown = false;
    bool tickShown = false;
};

[[nodiscard]] std::optional<Good> AsGood(Button* button) {
    Good good;
    good.button = button;
    bool hasTag = false;
    for (const GameObject* child : button->gameObject().children()) {
        if (const Text* text = child->GetComponent<Text>()) {
            if (const std::optional<int> price = ParseInt(text->text)) {
                hasTag = true;
                good.price = *price;
                good.priceShown = child->activeInHierarchy();
            }
        } else if (const Image* image = child->GetComponent<Image>(); image != nullptr && image->sprite == sprites::kTick) {
            good.tickShown = child->activeInHierarchy();
        }
    }
    return hasTag ? std::optional<Good>(good) : std::nullopt;
}

[[nodiscard]] bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

enum class EndReason { Timeout, Decoys, Finish };

[[nodiscard]] const char* ReasonText(EndReason reason) {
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

class Bot {
public:
    Bot(HeadlessHost& host, const SaveSystem& record, const AutoplayOptions& options, std::ostream& out, std::ostream& err)
        : host_(host), engine_(host.engine()), record_(record), options_(options), out_(out), err_(err),
          rng_(options.seed ^ 0x51ed2701a2b3c4d5ULL) {}

    int Run() { return Play(); }

private:
    // ---- The loop: look, maybe act, let a frame pass.
    int Play() {
        while (levelsDone_ < options_.levels) {
            if (!engine_.SceneLoadPending() && engine_.currentScene() != nullptr) {
                Scene& scene = *engine_.currentScene();
                // The scene the launch handed over counts as new too (nothing was seen yet).
                if (engine_.sceneGeneration() != seenGeneration_) {
                    seenGeneration_ = engine_.sceneGeneration();
                    Enter(scene);
                }
                if (scene.name() == kMenuScene) {
                    MenuStep(scene);
                } else if (scene.name() == kMainScene) {
                    LevelStep(scene);
                }
                if (levelsDone_ >= options_.levels) {
                    break;
                }
                if (const std::string stuck = Stuck(scene); !stuck.empty()) {
                    err_ << "quietroom: autoplay stuck in \"" << scene.name() << "\": " << stuck << "\n";
                    return 1;
                }
            }
            host_.Frame();
        }
        out_ << "total: " << levelsDone_ << " levels, coins " << totalCoins_ << ", best " << record_.bestScore
             << ", purse " << record_.coins << std::endl;
        return 0;
    }

    [[nodiscard]] double RealNow() const { return engine_.time().realtimeSinceStartup; }
    [[nodiscard]] double GameNow() const { return engine_.time().time; }
    [[nodiscard]] bool Chance(double p) { return rng_.Chance(p); }
    [[nodiscard]] double Uniform(double lo, double hi) { return rng_.Uniform(lo, hi); }
    template <typename T>
    [[nodiscard]] T& Pick(std::vector<T>& from) {
        return from[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(from.size())))];
    }
    // The pause of a player between two taps on a menu.
    [[nodiscard]] double MenuPause() { return Uniform(0.25, 0.9); }

    void Enter(const Scene& scene) {
        buttons_.Build(scene);
        enteredAt_ = RealNow();
        enteredGameAt_ = GameNow();
        if (scene.name() == kMenuScene) {
            menu_ = MenuVisit{};
            menu_.nextActionAt = RealNow() + MenuPause();
            menu_.wantShop = Chance(kShopChance);
            menu_.wantSettings = Chance(kSettingsChance);
            menu_.shopActionsLeft = rng_.Range(1, 5);
        } else if (scene.name() == kMainScene) {
            level_ = LevelRun{};
            for (Button* button : scene.FindComponents<Button>()) {
                if (button->style == ButtonStyle::Round) {
                    level_.responses.push_back(button);
                } else if (button->style == ButtonStyle::Invisible) {
                    level_.decoys.push_back(button);
                }
            }
            if (Chance(kPauseChance)) {
                level_.pauseAt = GameNow() + Uniform(1.0, kPauseLatest);
            }
        }
    }

    [[nodiscard]] std::string Stuck(const Scene& scene) const {
        if (scene.name() == kMainScene && !level_.ended && GameNow() - enteredGameAt_ > kLevelGameTimeLimit) {
            return "the level has run " + std::to_string(static_cast<int>(kLevelGameTimeLimit)) + " s of game time";
        }
        if (RealNow() - enteredAt_ > kVisitRealTimeLimit + (scene.name() == kMainScene ? kLevelGameTimeLimit : 0.0)) {
            return "no way on after " + std::to_string(static_cast<int>(RealNow() - enteredAt_)) + " s";
        }
        return {};
    }

    // ---- A level

    struct Reaction {
        double due = 0.0;  // game time of the tap
    };

    struct LevelRun {
        std::vector<Button*> responses;  // the round buttons over the room objects
        std::vector<Button*> decoys;     // the invisible tap areas over them
        std::map<Button*, Reaction> seen;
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

    [[nodiscard]] double ReactionDelay() {
        if (Chance(kTooSlowChance)) {
            return Uniform(kTooSlowMin, kTooSlowMax);
        }
        const double mean = options_.reactionSeconds;
        return std::max(0.05, mean * Uniform(1.0 - kReactionJitter, 1.0 + kReactionJitter));
    }

    // A decoy over an object that is quiet: no response button is up where it is.
    [[nodiscard]] Button* QuietDecoy() {
        std::vector<Button*> quiet;
        for (Button* decoy : level_.decoys) {
            if (!decoy->IsPressable()) {
                continue;
            }
            const Vec2 at = decoy->gameObject().rect.center;
            const bool covered = std::any_of(level_.responses.begin(), level_.responses.end(), [at](const Button* r) {
                return r->gameObject().activeInHierarchy() && r->gameObject().rect.Contains(at);
            });
            if (!covered) {
                quiet.push_back(decoy);
            }
        }
        return quiet.empty() ? nullptr : Pick(quiet);
    }

    void Tap(Button& button) {
        button.Press();
        level_.lastTap = GameNow();
    }

    void LevelStep(const Scene& scene) {
        if (level_.ended) {
            EndPanelStep();
            return;
        }
        if (buttons_.Pressable(op::kRestartLevel) != nullptr || buttons_.Pressable(op::kGoToMenu) != nullptr) {
            LevelEnded(scene);
            return;
        }
        if (level_.paused) {
            if (RealNow() >= level_.pauseEndsAt) {
                Button* finish = level_.finishFromPause ? buttons_.Pressable(op::kFinishLevel) : nullptr;
                if (finish != nullptr) {
                    level_.finishPressed = true;
                    finish->Press();
                } else if (Button* resume = buttons_.Pressable(op::kPauseGame, arg::kFalse)) {
                    resume->Press();
                }
                level_.paused = false;
            }
            return;
        }

        // Look: a response button that has come up gets a reaction, and maybe a slip of the finger.
        for (Button* response : level_.responses) {
            const bool up = response->IsPressable();
            const auto it = level_.seen.find(response);
            if (up && it == level_.seen.end()) {
                level_.seen[response] = Reaction{GameNow() + ReactionDelay()};
                if (Chance(options_.mistakeRate)) {
                    level_.decoyTapsDue.push_back(GameNow() + Uniform(0.2, 1.0) * options_.reactionSeconds);
                }
            } else if (!up && it != level_.seen.end()) {
                level_.seen.erase(it);
            }
        }

        // Act: one tap at a time.
        const double now = GameNow();
        if (now - level_.lastTap < kTapGap) {
            return;
        }
        auto next = level_.seen.end();
        for (auto it = level_.seen.begin(); it != level_.seen.end(); ++it) {
            if (it->second.due <= now && (next == level_.seen.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next != level_.seen.end()) {
            Button* response = next->first;
            level_.seen.erase(next);
            Tap(*response);
            return;
        }
        const auto slip = std::find_if(level_.decoyTapsDue.begin(), level_.decoyTapsDue.end(),
                                       [now](double due) { return due <= now; });
        if (slip != level_.decoyTapsDue.end()) {
            level_.decoyTapsDue.erase(slip);
            if (Button* decoy = QuietDecoy()) {
                ++level_.costlyDecoys;
                Tap(*decoy);
            }
            return;
        }
        if (level_.pauseAt && now >= *level_.pauseAt) {
            level_.pauseAt.reset();
            if (Button* pause = buttons_.Pressable(op::kPauseGame, arg::kTrue)) {
                pause->Press();
                level_.paused = true;
                level_.pauseEndsAt = RealNow() + Uniform(0.5, 2.5);
                level_.finishFromPause = Chance(kFinishFromPauseChance);
            }
        }
    }

    void LevelEnded(const Scene& scene) {
        level_.ended = true;
        const EndReason reason = level_.finishPressed ? EndReason::Finish
                                 : level_.costlyDecoys >= 3 ? EndReason::Decoys
                                                            : EndReason::Timeout;
        const int coins = LabelNumber(scene, "CoinsText").value_or(0);
        ++levelsDone_;
        totalCoins_ += coins;
        out_ << "level " << levelsDone_ << ": coins " << coins << ", best " << record_.bestScore << ", ended by "
             << ReasonText(reason) << std::endl;
        if (options_.reportMemory && (levelsDone_ % kMemoryReportEvery == 0 || levelsDone_ == options_.levels)) {
            const MemoryUse use = CurrentMemoryUse();
            out_ << "memory: level " << levelsDone_ << ", heap " << use.heapBytes << " bytes, rss " << use.rssKiB
                 << " KiB, peak " << use.peakRssKiB << " KiB" << std::endl;
        }
        // The host keeps the latest log lines for scripts; a long run has no use for them.
        host_.log().Clear();
        level_.endActionAt = RealNow() + Uniform(0.5, 1.5);
        level_.watchAd = Chance(kWatchAdChance);
    }

    void EndPanelStep() {
        if (RealNow() < level_.endActionAt) {
            return;
        }
        level_.endActionAt = RealNow() + MenuPause();
        if (Button* close = buttons_.Pressable(op::kCloseYouEarnedX3)) {
            close->Press();
            level_.adPressed = false;
            level_.watchAd = false;
            return;
        }
        if (level_.watchAd && !level_.adPressed) {
            level_.watchAd = false;
            if (Button* ad = buttons_.Pressable(op::kViewX3Ad)) {
                ad->Press();
                level_.adPressed = true;
                level_.adGiveUpAt = RealNow() + kAdPatience;
                return;
            }
        }
        if (level_.adPressed && RealNow() < level_.adGiveUpAt) {
            return;  // the video is on; the tripled coins come after it
        }
        Button* restart = buttons_.Pressable(op::kRestartLevel);
        Button* menu = buttons_.Pressable(op::kGoToMenu);
        Button* choice = (restart != nullptr && (menu == nullptr || Chance(kRestartChance))) ? restart : menu;
        if (choice != nullptr) {
            choice->Press();
        }
    }

    // ---- The menu

    struct MenuVisit {
        double nextActionAt = 0.0;
        bool wantShop = false;
        bool shopVisited = false;
        int shopActionsLeft = 0;
        bool shopPressed = false;      // the shop's own coin label is up to date after a press
        Button* pressAgain = nullptr;  // a good just bought, to switch on or select
        bool pickCustomColour = false;
        bool wantSettings = false;
        bool settingsVisited = false;
        int settingsActionsLeft = 0;
    };

    void MenuStep(const Scene& scene) {
        if (RealNow() < menu_.nextActionAt) {
            return;
        }
        menu_.nextActionAt = RealNow() + MenuPause();

        // Whatever notice is up comes first, as it would for a player.
        if (Button* rate = buttons_.Pressable(op::kRateIt)) {
            Button* later = buttons_.Pressable(op::kRateLater);
            (later == nullptr || Chance(kRateNowChance) ? rate : later)->Press();
            return;
        }
        for (const char* dismiss : {op::kCloseInternetTab, op::kExitRulesPan, op::kCancelReset}) {
            if (Button* button = buttons_.Pressable(dismiss)) {
                button->Press();
                return;
            }
        }
        if (Button* close = buttons_.Pressable(op::kCloseShop)) {
            ShopStep(scene, *close);
            return;
        }
        if (Button* close = buttons_.Pressable(op::kCloseSettings)) {
            SettingsStep(scene, *close);
            return;
        }
        if (menu_.wantShop && !menu_.shopVisited) {
            menu_.shopVisited = true;
            if (Button* shop = buttons_.Pressable(op::kShop)) {
                shop->Press();
                return;
            }
        }
        if (menu_.wantSettings && !menu_.settingsVisited) {
            menu_.settingsVisited = true;
            menu_.settingsActionsLeft = 2;
            if (Button* settings = buttons_.Pressable(op::kSettings)) {
                settings->Press();
                return;
            }
        }
        if (Button* play = buttons_.Pressable(op::kPlay)) {
            play->Press();
        }
    }

    [[nodiscard]] int Purse(const Scene& scene) const {
        // The shop's label is refreshed by every press in the shop; until then the menu's is right.
        return LabelNumber(scene, menu_.shopPressed ? "ShopCoins" : "Coins").value_or(0);
    }

    void ShopPress(Button& button) {
        button.Press();
        menu_.shopPressed = true;
    }

    void ShopStep(const Scene& scene, Button& close) {
        if (menu_.pickCustomColour) {
            menu_.pickCustomColour = false;
            for (ColorPicker* picker : scene.FindComponents<ColorPicker>()) {
                if (picker->gameObject().activeInHierarchy()) {
                    picker->Pick(Color{static_cast<float>(Uniform(0.0, 1.0)), static_cast<float>(Uniform(0.0, 1.0)),
                                       static_cast<float>(Uniform(0.0, 1.0)), 1.0f});
                    return;
                }
            }
        }
        if (menu_.pressAgain != nullptr) {
            Button* good = menu_.pressAgain;
            menu_.pressAgain = nullptr;
            if (good->IsPressable()) {
                ShopPress(*good);
                menu_.pickCustomColour = Chance(0.5);  // a picker that came up is worth a try
                return;
            }
        }
        if (menu_.shopActionsLeft <= 0) {
            close.Press();
            return;
        }
        --menu_.shopActionsLeft;

        const GameObject* panel = close.gameObject().parent();
        std::vector<Good> affordable;
        std::vector<Good> unaffordable;
        std::vector<Good> owned;
        const int purse = Purse(scene);
        for (Button* button : scene.FindComponents<Button>()) {
            if (!button->IsPressable() || (panel != nullptr && !IsUnder(button->gameObject(), *panel))) {
                continue;
            }
            if (const std::optional<Good> good = AsGood(button)) {
                if (!good->priceShown) {
                    owned.push_back(*good);
                } else if (good->price <= purse) {
                    affordable.push_back(*good);
                } else {
                    unaffordable.push_back(*good);
                }
            }
        }
        if (!unaffordable.empty() && Chance(kUnaffordableChance)) {
            ShopPress(*Pick(unaffordable).button);  // the refusal notice, as a player finds it
            return;
        }
        if (!affordable.empty()) {
            Good& good = Pick(affordable);
            ShopPress(*good.button);
            menu_.pressAgain = good.button;  // bought: the next tap switches it on or selects it
            return;
        }
        if (!owned.empty()) {
            ShopPress(*Pick(owned).button);  // change the room with what it has
            return;
        }
        close.Press();
    }

    void SettingsStep(const Scene& scene, Button& close) {
        if (menu_.settingsActionsLeft <= 0) {
            close.Press();
            return;
        }
        --menu_.settingsActionsLeft;
        const GameObject* panel = close.gameObject().parent();
        if (menu_.settingsActionsLeft == 1) {
            std::vector<Button*> themes;
            for (Button* button : scene.FindComponents<Button>()) {
                if (button != &close && button->IsPressable() && panel != nullptr && IsUnder(button->gameObject(), *panel)) {
                    themes.push_back(button);
                }
            }
            if (!themes.empty()) {
                Pick(themes)->Press();
            }
            return;
        }
        std::vector<Slider*> sliders;
        for (Slider* slider : scene.FindComponents<Slider>()) {
            if (slider->gameObject().activeInHierarchy()) {
                sliders.push_back(slider);
            }
        }
        if (!sliders.empty()) {
            Slider* slider = Pick(sliders);
            slider->SetValue(static_cast<float>(Uniform(slider->minValue, slider->maxValue)));
        }
    }

    HeadlessHost& host_;
    Engine& engine_;
    const SaveSystem& record_;
    AutoplayOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    Random rng_;  // the engine's mapping, so a seed plays the same bot on every host

    std::uint64_t seenGeneration_ = 0;
    double enteredAt_ = 0.0;
    double enteredGameAt_ = 0.0;
    int levelsDone_ = 0;
    long long totalCoins_ = 0;
    ButtonIndex buttons_;
    LevelRun level_;
    MenuVisit menu_;
};

[[nodiscard]] long long StatusKiB(const std::string& status, std::string_view key) {
    const auto at = status.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    std::size_t i = at + key.size();
    while (i < status.size() && (status[i] == ' ' || status[i] == '\t')) {
        ++i;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(status.data() + i, status.data() + status.size(), value);
    return ec == std::errc{} ? value : -1;
}

}  // namespace

MemoryUse CurrentMemoryUse() {
    MemoryUse use;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    use.heapBytes = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
    std::ifstream in("/proc/self/status");
    const std::string status{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    use.rssKiB = StatusKiB(status, "VmRSS:");
    use.peakRssKiB = StatusKiB(status, "VmHWM:");
    return use;
}

int RunAutoplay(HeadlessHost& host, const SaveSystem& record, const AutoplayOptions& options, std::ostream& out,
                std::ostream& err) {
    Bot bot(host, record, options, out, err);
    return bot.Run();
}

}  // namespace qr
