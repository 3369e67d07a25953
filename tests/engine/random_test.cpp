// The random generator: seeded runs repeat; ranges hold.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qr::test
