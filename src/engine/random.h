// Uniform random integers. Unseeded it starts from the system's entropy; hosts seed it (--seed)
// for reproducible runs.
#pragma once

#include <cstdint>
#include <random>

namespace qr {

class Random {
public:
    Random() : generator_(std::random_device{}()) {}
    explicit Random(std::uint64_t seed) : generator_(seed) {}

    void Seed(std::uint64_t seed) { generator_.seed(seed); }

    // A uniformly distributed integer in [minInclusive, maxExclusive); minInclusive when the
    // range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
        return dist(generator_);
    }

private:
    std::mt19937_64 generator_;
};

}  // namespace qr
