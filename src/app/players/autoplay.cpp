/*
 * Drives the bot through a loaded game until the wanted number of levels is done or the game gets
 * stuck. Each pass of the loop looks at the current scene, lets the menu visitor or the level
 * player take one step, then runs one host frame. Both share one dice and one button index, which
 * is rebuilt whenever the scene generation changes and before either takes a step there. A level
 * is counted when its end is first seen, and its line is printed at once.
 */
#include "app/players/autoplay.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/players/bot_dice.h"
#include "app/players/level_player.h"
#include "app/players/memory_use.h"
#include "app/players/menu_visitor.h"
#include "app/players/screen_reading.h"
#include "engine/scene.h"
#include "engine/scene_query.h"
#include "game/names.h"

namespace qr {

namespace {

using players::BotDice;
using players::EndReason;
using players::LevelPlayer;
using players::MenuVisitor;

// Longer than any level or menu visit takes: past these the game is stuck (a bug to report).
constexpr double kLevelGameTimeLimit = 1800.0;
constexpr double kVisitRealTimeLimit = 600.0;

constexpr int kMemoryReportEvery = 50;

class AutoplayDriver {
public:
    AutoplayDriver(HeadlessHost& host, const SaveSystem& record, const AutoplayOptions& options, std::ostream& out,
                   std::ostream& err)
        : host_(host),
          engine_(host.engine()),
          record_(record),
          options_(options),
          out_(out),
          err_(err),
          dice_(options.seed),
          level_(engine_, buttons_, dice_, options.reactionSeconds, options.mistakeRate),
          menu_(engine_, buttons_, dice_) {}

    // The loop: look, maybe act, let a frame pass.
    int Run() {
        while (levelsDone_ < options_.levels) {
            if (!engine_.SceneLoadPending() && engine_.currentScene() != nullptr) {
                Scene& scene = *engine_.currentScene();
                // The scene the launch handed over counts as new too (nothing was seen yet).
                if (engine_.sceneGeneration() != seenGeneration_) {
                    // The generation, not the name, tells a new scene, so a second room scene in a
                    // row still resets the level player and both clocks.
                    seenGeneration_ = engine_.sceneGeneration();
                    Enter(scene);
                }
                if (scene.name() == kMenuScene) {
                    menu_.Step(scene);
                } else if (scene.name() == kMainScene) {
                    // A reason comes back just once per level; later steps work the end panel and
                    // return nothing, so no level is counted twice.
                    if (const std::optional<EndReason> reason = level_.Step()) {
                        ReportLevel(scene, *reason);
                    }
                }
                // Checked again here so the last level ends the run at once, with no further frame
                // and no stuck check.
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
        out_ << "total: " << levelsDone_ << " levels, coins " << totalCoins_ << ", best " << record_.bestScore << ", purse "
             << record_.coins << std::endl;
        return 0;
    }

private:
    [[nodiscard]] double RealNow() const { return engine_.time().realtimeSinceStartup; }
    [[nodiscard]] double GameNow() const { return engine_.time().time; }

    void Enter(const Scene& scene) {
        buttons_.Build(scene);
        enteredAt_ = RealNow();
        enteredGameAt_ = GameNow();
        if (scene.name() == kMenuScene) {
            menu_.Enter();
        } else if (scene.name() == kMainScene) {
            level_.Enter(scene);
        }
    }

    // Returns an empty string while the game is moving on. The game-time limit stops counting once
    // the level has ended; the real-time limit covers the end panel too.
    [[nodiscard]] std::string Stuck(const Scene& scene) const {
        if (scene.name() == kMainScene && !level_.ended() && GameNow() - enteredGameAt_ > kLevelGameTimeLimit) {
            return "the level has run " + std::to_string(static_cast<int>(kLevelGameTimeLimit)) + " s of game time";
        }
        // The menu gets 600 s of real time, the room 600 + 1800 = 2400 s.
        if (RealNow() - enteredAt_ > kVisitRealTimeLimit + (scene.name() == kMainScene ? kLevelGameTimeLimit : 0.0)) {
            return "no way on after " + std::to_string(static_cast<int>(RealNow() - enteredAt_)) + " s";
        }
        return {};
    }

    // One line per level, with the coins as the end panel shows them.
    void ReportLevel(const Scene& scene, EndReason reason) {
        // An unreadable label counts as 0 coins, and the level still counts.
        const int coins = players::LabelNumber(scene, objects::kEndCoins).value_or(0);
        ++levelsDone_;
        totalCoins_ += coins;
        out_ << "level " << levelsDone_ << ": coins " << coins << ", best " << record_.bestScore << ", ended by "
             << players::ReasonText(reason) << std::endl;
        // With 120 levels this reports after 50, 100 and 120; with 100 levels the last report
        // comes once, not twice.
        if (options_.reportMemory && (levelsDone_ % kMemoryReportEvery == 0 || levelsDone_ == options_.levels)) {
            const MemoryUse use = CurrentMemoryUse();
            out_ << "memory: level " << levelsDone_ << ", heap " << use.heapBytes << " bytes, rss " << use.rssKiB << " KiB, peak "
                 << use.peakRssKiB << " KiB" << std::endl;
        }
        // The host keeps the latest log lines for scripts; a long run has no use for them.
        host_.log().Clear();
    }

    HeadlessHost& host_;
    Engine& engine_;
    const SaveSystem& record_;
    AutoplayOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    BotDice dice_;
    ButtonIndex buttons_;
    // Must stay declared after the dice and the button index: members are built in this order, and
    // both players keep references to those two.
    LevelPlayer level_;
    MenuVisitor menu_;

    std::uint64_t seenGeneration_ = 0;
    double enteredAt_ = 0.0;
    double enteredGameAt_ = 0.0;
    int levelsDone_ = 0;
    // Wider than int because a million levels averaging over 2147 coins would overflow 32 bits.
    long long totalCoins_ = 0;
};

}  // namespace

int RunAutoplay(HeadlessHost& host, const SaveSystem& record, const AutoplayOptions& options, std::ostream& out,
                std::ostream& err) {
    AutoplayDriver driver(host, record, options, out, err);
    return driver.Run();
}

}  // namespace qr
