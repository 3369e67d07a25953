// The bot's own chances: every choice the bot makes (how long it takes to react, whether it
// shops, which good it buys) is drawn here, from one generator seeded by --seed, kept apart from
// the game's. The same seed plays the same game as long as the players draw in the same order.
//
// Who uses it: the autoplay driver owns one (players/autoplay.cpp) and lends it to the level
// player and the menu visitor, which draw from it between frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qr::players {

class BotDice {
public:
    explicit BotDice(std::uint64_t seed) : rng_(seed ^ 0x51ed2701a2b3c4d5ULL) {}

    [[nodiscard]] bool Chance(double p) { return std::bernoulli_distribution(std::clamp(p, 0.0, 1.0))(rng_); }
    [[nodiscard]] double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    [[nodiscard]] int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <typename T>
    [[nodiscard]] T& Pick(std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }
    // The pause of a player between two taps on a menu.
    [[nodiscard]] double MenuPause() { return Uniform(0.25, 0.9); }

private:
    std::mt19937_64 rng_;
};

}  // namespace qr::players
