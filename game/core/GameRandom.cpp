// The game's one random source: a Mersenne twister behind a lock, with a queue
// of fixed numbers in front of it for tests.
#include <deque>
#include <mutex>
#include <random>

#include "core/GameFunctions.h"

namespace {

struct GameRandom {
    std::mutex mutex;
    std::mt19937 engine{5489u};
    unsigned seed = 5489u;
    std::deque<int> fed;
};

GameRandom& Source()
{
    static GameRandom source;
    return source;
}

} // namespace

int GetGameRand()
{
    GameRandom& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    if (!source.fed.empty()) {
        const int draw = source.fed.front();
        source.fed.pop_front();
        return draw;
    }
    // The top 15 bits: the generator's best ones.
    return static_cast<int>(source.engine() >> 17);
}

void SeedGameRand(unsigned seed)
{
    GameRandom& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.engine.seed(seed);
    source.seed = seed;
    source.fed.clear();
}

unsigned GetGameRandSeed()
{
    GameRandom& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    return source.seed;
}

void FeedGameRand(const std::vector<int>& draws)
{
    GameRandom& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.fed.insert(source.fed.end(), draws.begin(), draws.end());
}
