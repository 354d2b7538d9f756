// The game's one random source: seeded runs repeat, fed numbers come first,
// and draws stay in range from any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/GameFunctions.h"

namespace {

std::vector<int> Draw(int count)
{
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(GetGameRand());
    return draws;
}

TEST(GameRandom, ASeedRepeatsItsSequenceAndDropsFedNumbers)
{
    SeedGameRand(99);
    const std::vector<int> first = Draw(200);
    FeedGameRand({1, 2, 3});
    SeedGameRand(99);
    EXPECT_EQ(GetGameRandSeed(), 99u);
    EXPECT_EQ(Draw(200), first);
    SeedGameRand(100);
    EXPECT_NE(Draw(200), first);

    int low = kGameRandMax, high = 0;
    for (int draw : first) {
        low = std::min(low, draw);
        high = std::max(high, draw);
    }
    EXPECT_GE(low, 0);
    EXPECT_LE(high, kGameRandMax);
    EXPECT_GT(high - low, kGameRandMax / 2); // spread over the range, not stuck
}

TEST(GameRandom, FedNumbersComeFirstThenTheGeneratorGoesOn)
{
    SeedGameRand(7);
    const std::vector<int> seeded = Draw(4);
    SeedGameRand(7);
    (void)GetGameRand();
    FeedGameRand({-1, 123456});
    FeedGameRand({0});
    EXPECT_EQ(Draw(3), (std::vector<int>{-1, 123456, 0}));
    EXPECT_EQ(Draw(3), std::vector<int>(seeded.begin() + 1, seeded.end()));
}

TEST(GameRandom, ThreadsShareOneSequence)
{
    SeedGameRand(5);
    const std::vector<int> all = Draw(4000);
    SeedGameRand(5);
    std::vector<int> a, b;
    std::thread ta([&] { a = Draw(2000); });
    std::thread tb([&] { b = Draw(2000); });
    ta.join();
    tb.join();
    // Together the two threads took the same 4000 numbers, none twice.
    std::vector<int> merged = a;
    merged.insert(merged.end(), b.begin(), b.end());
    std::sort(merged.begin(), merged.end());
    std::vector<int> expected = all;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(merged, expected);
}

} // namespace
