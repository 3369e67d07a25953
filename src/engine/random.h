// Uniform random numbers. Unseeded it starts from the system's entropy; hosts seed it (--seed)
// for reproducible runs.
//
// A seed must play the same game on every host and compiler, so the mapping from the generator's
// bits to a range is ours: the standard distributions are free to differ between standard
// libraries (libstdc++ and libc++ do), while mt19937_64 itself is fixed bit for bit by the
// standard. tests/engine/random_test.cpp pins the first draws of a few seeds.
#pragma once

#include <cstdint>
#include <random>

namespace qr {

class Random {
public:
    Random() : generator_(std::random_device{}()) {}
    explicit Random(std::uint64_t seed) : generator_(seed) {}

    void Seed(std::uint64_t seed) { generator_.seed(seed); }

    // The generator's next 64 bits, as they come.
    [[nodiscard]] std::uint64_t Bits() { return generator_(); }

    // A uniformly distributed integer in [minInclusive, maxExclusive); minInclusive when the
    // range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) {
            return minInclusive;
        }
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(Below(span)));
    }

    // A uniformly distributed double in [0, 1): one draw scaled by 2^-64 (rounded to the nearest
    // double on the way, so a draw just under 2^64 is held below 1).
    [[nodiscard]] double Unit() {
        const double u = static_cast<double>(Bits()) * 0x1.0p-64;
        return u < 1.0 ? u : 0x1.fffffffffffffp-1;
    }

    // A uniformly distributed double in [lo, hi). Two statements, so that no compiler fuses the
    // multiply and the add into one rounding on one host and not on another.
    [[nodiscard]] double Uniform(double lo, double hi) {
        const double scaled = Unit() * (hi - lo);
        return scaled + lo;
    }

    // True with probability p (never for p <= 0, always for p >= 1). One draw either way.
    [[nodiscard]] bool Chance(double p) { return Unit() < p; }

private:
    // An integer in [0, bound), bound > 0, without bias: Lemire's multiply-shift (the high half of
    // draw * bound), drawing again for the few low halves that would favour some results. These
    // are the same choices libstdc++ makes, so the native build's seeds kept their games when the
    // mapping became ours.
    [[nodiscard]] std::uint64_t Below(std::uint64_t bound) {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        Multiply(Bits(), bound, high, low);
        if (low < bound) {
            const std::uint64_t threshold = (0 - bound) % bound;  // 2^64 mod bound
            while (low < threshold) {
                Multiply(Bits(), bound, high, low);
            }
        }
        return high;
    }

    // The 128-bit product of a and b in two halves, without a 128-bit type (wasm32 and -Wpedantic).
    static void Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
        constexpr std::uint64_t kLow32 = 0xffffffffULL;
        const std::uint64_t aLow = a & kLow32;
        const std::uint64_t aHigh = a >> 32;
        const std::uint64_t bLow = b & kLow32;
        const std::uint64_t bHigh = b >> 32;
        const std::uint64_t ll = aLow * bLow;
        const std::uint64_t lh = aLow * bHigh;
        const std::uint64_t hl = aHigh * bLow;
        const std::uint64_t hh = aHigh * bHigh;
        const std::uint64_t middle = (ll >> 32) + (lh & kLow32) + (hl & kLow32);
        low = (middle << 32) | (ll & kLow32);
        high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    }

    std::mt19937_64 generator_;
};

}  // namespace qr
