// BM_RangesAllUnits: StageState::CalcRange for 30 units (moves 5-8, weapon
// reaches 1-2, every third unit with a staff as well, both sides) on a
// 32 x 32 map of plains, forests, hills and walls, on the calling thread.
// The target: at most 0.5 ms of CPU for all 30.
//
//   SDL_VIDEODRIVER=offscreen ./bench_ranges
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "stage/RangeMapScript.h"
#include "win32/Sjis.h"

#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 32;

// Rows of the map: a repeating pattern of forests, hills and wall stubs.
std::string MapScript()
{
    std::vector<std::string> rows;
    for (int y = 0; y < kSide; ++y) {
        std::string row;
        for (int x = 0; x < kSide; ++x) {
            const int k = (x * 7 + y * 13) % 23;
            // k runs from 0 to 22, and a wall needs k == 11 on a row whose y is no multiple of 4.
            // Cell (3, 1) gives 34 % 23 = 11 and becomes '#', while (18, 0) also gives 11 but
            // stays '.', which leaves gaps in the walls.
            row += k < 3 ? 'f' : k == 5 ? 'h' : (k == 11 && y % 4 != 0) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return stagetest::RangeMapScript(rows);
}

void BM_RangesAllUnits(benchmark::State& state)
{
    // The last argument 0 keeps a value the caller has already set, so the defaults can be
    // overridden from the shell.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("TAVRIN_HEADLESS", "1", 0);
    fs::current_path(TAVRIN_RUN_DIR);
    gametest::GameWorld world;
    if (!world.Ready()) {
        state.SkipWithError("the runtime folder's libraries and generic.bin");
        return;
    }
    // The process id keeps two runs at once out of each other's folder.
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / ("bench-ranges-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(TAVRIN_RUN_DIR) / "stage.bin", dir / "stage.bin", fs::copy_options::overwrite_existing);
    // The temporary stream closes at the end of this statement, so the whole map is on disk before
    // the terrain is made.
    std::ofstream(dir / "map.bin", std::ios::binary) << MapScript();
    fs::current_path(dir);

    MapState* terrain = new MapState(1);
    int money = 0, chapter = 1, playTime = 0;
    double cursorX = 0, cursorY = 0;
    std::vector<Person*> army, units;
    std::vector<std::vector<Item*>> convoy(7);
    std::vector<Engun> engun;
    for (int i = 0; i < 30; ++i) {
        auto* p = new Person();
        p->charaId = 100 + i;
        p->job = 1;
        p->move = 5 + i % 4;
        p->side = static_cast<unsigned char>(i % 2);
        p->HP = p->shownHP = p->maxHP = 20;
        // 11 and 32 share no factor, so the 30 units stand in 30 different columns and no two
        // share a cell. Unit 29 lands on x = 319 % 32 = 31.
        p->mapX = (i * 11) % kSide;
        p->mapY = (i * 17 + i / 3) % kSide;
        for (int& level : p->weaponLevels) level = 5;
        auto* weapon = new Item(1, "てつの剣"_sj, 100, i % 3 == 1 ? 3 : 0, 1, 10);
        weapon->minRange = 1;
        weapon->maxRange = 1 + i % 2;
        p->AddItem(weapon);
        p->equipped = weapon;
        if (i % 3 == 0) {
            auto* staff = new Item(2, "ライブ"_sj, 100, 5, 1, 10);
            staff->minRange = 1;
            staff->maxRange = 1 + i % 2;
            p->AddItem(staff);
        }
        army.push_back(p);
        // Both lists hold the same pointers; the cleanup deletes through army alone.
        units.push_back(p);
    }
    {
        // This block ends the stage's life before the units and the terrain it was given pointers
        // to are deleted.
        StageState stage(terrain, &money, &chapter, &army, &units, &cursorX, &cursorY, &convoy, nullptr, &playTime,
                         &engun);
        std::size_t cells = 0;
        for (auto _ : state) {
            // One iteration covers all 30 units, so the reported time compares directly with the
            // target, 500 in the microseconds shown.
            for (Person* p : units) stage.CalcRange(p, false);
            cells += units[0]->moveCells.size();
        }
        benchmark::DoNotOptimize(cells);
        state.counters["units"] = 30;
    }
    for (Person* p : army) delete p;
    delete terrain;
    // Step out of the scratch folder before it is removed.
    fs::current_path(TAVRIN_RUN_DIR);
    fs::remove_all(dir);
}
BENCHMARK(BM_RangesAllUnits)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
