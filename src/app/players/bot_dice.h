// The bot's own chances: every choice the bot makes (how long it takes to react, whether it
// shops, which good it buys) is drawn here, from one generator seeded by --seed, kept apart from
// the game's. The same seed plays the same game as long as the players draw in the same order.
//
// Who uses it: the autoplay driver owns one (players/autoplay.cpp) and lends it to the level
// player and the menu visitor, which draw from it between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/random.h"

namespace qr::players {

class BotDice {
public:
    explicit BotDice(std::uint64_t seed) : rng_(seed ^ 0x51ed2701a2b3c4d5ULL) {}

    [[nodiscard]] bool Chance(double p) { return rng_.Chance(p); }
    [[nodiscard]] double Uniform(double lo, double hi) { return rng_.Uniform(lo, hi); }
    // From lo to hi, both included.
    [[nodiscard]] int Between(int lo, int hi) { return rng_.Range(lo, hi + 1); }
    template <typename T>
    [[nodiscard]] T& Pick(std::vector<T>& from) {
        return from[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(from.size())))];
    }
    // The pause of a player between two taps on a menu.
    [[nodiscard]] double MenuPause() { return Uniform(0.25, 0.9); }

private:
    Random rng_;  // the engine's mapping, so a seed plays the same bot on every host
};

}  // namespace qr::players
