// The terrain model of map 1 (the runtime folder's "map.bin"):
// - BM_TerrainTableQuery: one tile in effect (GetMasChikei with the check)
//   and one movement cost, as a range worker asks them for a neighbour cell;
// - BM_TerrainPassQueries: the map-script queries of the map scene's two
//   terrain passes at zoom 400 (layers 1 and 2 of every cell they visit);
// - BM_TerrainPasses: the two passes drawn (queries and draw submission) and
//   the frame presented, on the offscreen renderer.
//
//   SDL_VIDEODRIVER=offscreen ./bench_terrain
//
// llvmpipe is kept on the calling thread (LP_NUM_THREADS=0) unless the
// environment says otherwise.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchKit.h"
#include "DxLib.h"
#include "TerrainPasses.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "rules/MapState.h"

namespace {

// The game's state as far as the terrain passes need it.
class Game {
public:
    Game()
    {
        ok_ = benchkit::Open("0");
        if (!ok_) return;
        gMapImgManager = new MapImgManager();
        gMapImgManager->Load();
        gThreeDImgManager = new ThreeDImgManager();
        gThreeDImgManager->Load();
        InitLuaState(gLuaGeneric, "generic.bin");
        map_ = new MapState(1);
        // Map 1's middle under the screen centre at zoom 400.
        gCameraZoom = 400;
        gCameraAngle = 440;
        gCameraX = 8 * 64 - 320;
        gCameraY = 6 * 64 - 240;
        SetCamera();
    }
    ~Game()
    {
        delete map_;
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        delete gThreeDImgManager;
        delete gMapImgManager;
        gThreeDImgManager = nullptr;
        gMapImgManager = nullptr;
        benchkit::Close();
    }
    bool Ok() const { return ok_ && map_ != nullptr && map_->Width() > 0; }
    MapState& Map() { return *map_; }

private:
    bool ok_ = false;
    MapState* map_ = nullptr;
};

void BM_TerrainTableQuery(benchmark::State& state)
{
    Game game;
    if (!game.Ok()) {
        state.SkipWithError("the game's data did not load");
        return;
    }
    MapState& map = game.Map();
    const int width = map.Width(), height = map.Height();
    int x = 0, y = 0, job = 0;
    for (auto _ : state) {
        const int tile = map.GetMasChikei(x, y, true);
        benchmark::DoNotOptimize(MapState::GetMasMoveCost(job, tile, nullptr));
        if (++x == width) {
            x = 0;
            if (++y == height) y = 0;
            job = (job + 1) % 36;
        }
    }
}

void BM_TerrainPassQueries(benchmark::State& state)
{
    Game game;
    if (!game.Ok()) {
        state.SkipWithError("the game's data did not load");
        return;
    }
    MapState& map = game.Map();
    int cells = 0;
    for (auto _ : state) {
        cells = 0;
        terraintest::ForEachPassCell([&](int, int, int cx, int cy) {
            benchmark::DoNotOptimize(map.GetMasIndex1(cx, cy));
            ++cells;
        });
        terraintest::ForEachPassCell(
            [&](int, int, int cx, int cy) { benchmark::DoNotOptimize(map.GetMasIndex2(cx, cy)); });
    }
    state.counters["cells"] = cells;
}

void BM_TerrainPasses(benchmark::State& state)
{
    Game game;
    if (!game.Ok()) {
        state.SkipWithError("the game's data did not load");
        return;
    }
    MapState& map = game.Map();
    auto frame = [&] {
        ClearDrawScreen();
        terraintest::DrawGroundPass(map);
        terraintest::DrawTilePass(map);
        ScreenFlip();
    };
    frame(); // textures uploaded before timing
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_TerrainTableQuery);
BENCHMARK(BM_TerrainPassQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainPasses)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
