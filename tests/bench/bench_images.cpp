// The loader thread's preload: every map tile (3000-3332), every tile model
// (32995-33331) and the fifteen text sheets, from the real data libraries.
// Target: under 0.3 s for our content on one core.
//
//   SDL_VIDEODRIVER=offscreen ./bench_images
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

#include "core/Globals.h"
#include "core/ImgManager.h"

namespace {

// Runs once, before any benchmark, so that starting the library and opening the modules stay out
// of the timings. False means the library or one of the three modules failed, and main then exits
// with 1.
bool Start()
{
    // The last argument 0 keeps a value already set in the environment, so a caller can choose
    // another driver or thread count.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    kit::test::Reset();
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0) return false;
    std::string run = TAVRIN_RUN_DIR;
    gData3Module = LoadLibraryA((run + "/data3.dll").c_str());
    gData1Module = LoadLibraryA((run + "/data1.dll").c_str());
    gData2Module = LoadLibraryA((run + "/data2.dll").c_str());
    gTextImgBase = 21000;
    return gData3Module != nullptr && gData1Module != nullptr && gData2Module != nullptr;
}

void BM_PreloadMapTiles(benchmark::State& state)
{
    // The manager is built inside the loop so each pass loads into a new object; its destruction
    // is timed too.
    for (auto _ : state) {
        MapImgManager tiles;
        tiles.Load();
        benchmark::DoNotOptimize(tiles.UnitCount());
    }
}
BENCHMARK(BM_PreloadMapTiles)->Unit(benchmark::kMillisecond);

void BM_PreloadTextSheets(benchmark::State& state)
{
    for (auto _ : state) {
        // One iteration covers kinds 0, 1 and 2, each manager destroyed before the next is built.
        for (int kind = 0; kind < 3; ++kind) {
            TextImgManager sheets(kind);
            sheets.Load();
            benchmark::DoNotOptimize(sheets.UnitCount());
        }
    }
}
BENCHMARK(BM_PreloadTextSheets)->Unit(benchmark::kMillisecond);

void BM_PreloadModels(benchmark::State& state)
{
    for (auto _ : state) {
        ThreeDImgManager models;
        models.Load();
        benchmark::DoNotOptimize(models.UnitCount());
    }
}
BENCHMARK(BM_PreloadModels)->Unit(benchmark::kMillisecond);

// All of the loader's preload, as it runs at start-up.
void BM_PreloadAll(benchmark::State& state)
{
    // Here all five managers stay alive until the iteration ends, then are destroyed within the
    // timing.
    for (auto _ : state) {
        MapImgManager tiles;
        tiles.Load();
        ThreeDImgManager models;
        models.Load();
        TextImgManager a(0), b(1), c(2);
        a.Load();
        b.Load();
        c.Load();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreloadAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!Start()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The managers are local to the benchmark loops, so none outlives the library.
    DxLib_End();
    return 0;
}
