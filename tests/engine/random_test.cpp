// The random generator: seeded runs repeat; ranges hold; and a seed maps to the same draws on
// every host, which the tables below pin (worked out apart from the game's code, from the
// generator's and the mapping's definitions).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/random.h"

namespace qr::test {
namespace {

std::vector<int> Draw(Random& random, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(random.Range(0, 9));
    }
    return values;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a(42);
    Random b;
    b.Seed(42);
    EXPECT_EQ(Draw(a, 200), Draw(b, 200));

    // Seeding again starts the sequence over.
    Random c(7);
    const std::vector<int> first = Draw(c, 50);
    c.Seed(7);
    EXPECT_EQ(Draw(c, 50), first);

    Random d(8);
    EXPECT_NE(Draw(d, 50), first);
}

TEST(Random, RangeStaysInsideAndReachesBothEnds) {
    Random random(1);
    std::vector<int> seen(9, 0);
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 9);
        ++seen[static_cast<std::size_t>(v)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }
}

TEST(Random, EmptyRangeGivesItsLowerEnd) {
    Random random(1);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
}

// The generator is the standard's mt19937_64, which the standard fixes bit for bit: its 10000th
// draw from the default seed is given there.
TEST(RandomMapping, GeneratorIsTheStandardMersenneTwister) {
    Random random(5489);
    for (int i = 0; i < 9999; ++i) {
        (void)random.Bits();
    }
    EXPECT_EQ(random.Bits(), 9981545732273789042ULL);
}

struct SeedDraws {
    std::uint64_t seed;
    std::vector<int> firstPicks;  // Range(0, 9), the scheduler's room objects
};

class RandomMapping : public ::testing::TestWithParam<SeedDraws> {};

TEST_P(RandomMapping, SeedGivesTheSameFirstPicksEverywhere) {
    Random random(GetParam().seed);
    EXPECT_EQ(Draw(random, 12), GetParam().firstPicks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMapping,
                         ::testing::Values(SeedDraws{0, {1, 8, 0, 5, 4, 0, 5, 3, 7, 8, 3, 5}},
                                           SeedDraws{1, {1, 1, 4, 0, 3, 8, 4, 0, 5, 5, 0, 5}},
                                           SeedDraws{4, {7, 4, 5, 0, 4, 0, 7, 0, 6, 6, 6, 4}},
                                           SeedDraws{7, {6, 8, 1, 8, 1, 0, 7, 8, 2, 6, 6, 5}},
                                           SeedDraws{42, {6, 5, 6, 1, 8, 0, 5, 3, 2, 3, 0, 4}},
                                           SeedDraws{UINT64_MAX, {0, 6, 0, 4, 8, 4, 2, 3, 0, 2, 7, 6}}),
                         [](const auto& testCase) { return "seed_" + std::to_string(testCase.param.seed); });

TEST(RandomMapping, NegativeAndWideRangesMapTheSameEverywhere) {
    Random random(3);
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) {
        got.push_back(random.Range(-5, 5));
    }
    for (int i = 0; i < 3; ++i) {
        got.push_back(random.Range(INT_MIN, INT_MAX));
    }
    for (int i = 0; i < 4; ++i) {
        got.push_back(random.Range(1, 5));
    }
    for (int i = 0; i < 2; ++i) {
        got.push_back(random.Range(0, INT_MAX));
    }
    EXPECT_EQ(got, (std::vector<int>{0, -4, 0, -2, 256820302, -595700413, 1018955572, 2, 3, 1, 1, 1269798958, 1220029914}));
}

TEST(RandomMapping, UnitIntervalDrawsAreExactAndChanceTakesOneDraw) {
    Random random(11);
    EXPECT_EQ(random.Unit(), 0x1.536165793c6e2p-3);
    EXPECT_EQ(random.Unit(), 0x1.8bfe794c1ea10p-1);
    EXPECT_EQ(random.Uniform(2.0, 6.0), 2.0 + 4.0 * 0x1.831909afac7cap-2);
    EXPECT_TRUE(random.Chance(0.7)) << "the fourth draw is 0.6986...";

    Random again(11);
    EXPECT_FALSE(again.Chance(0.16)) << "the first draw is 0.1657...";
    EXPECT_TRUE(again.Chance(0.78)) << "the second draw is 0.7734...";
    EXPECT_FALSE(again.Chance(0.0));
    EXPECT_TRUE(again.Chance(1.0));
}

}  // namespace
}  // namespace qr::test
