// BM_StageFrame: one frame of the map scene as the main loop makes it
// (StageState::Move, the clear, StageState::Draw, presented and finished;
// FrameTiming.h's counters) at zoom 400, with a unit selected and its ranges
// shown, the enemy range overlay, the grid lines, the status panel and the
// terrain window. Its target is at most 1.5 times bench_kit3d's
// BM_Kit3DMapFrame (the kit's bare map frame) measured in the same run, and
// 8 ms of the whole process's CPU on one core. BM_StageBareTiles draws this
// map's ground models at the same cells and nothing else, for the in-process
// ratio stage_over_bare. Arguments: the map's side and its units.
// BM_StageFrame/32/20 is the map of 32 x 32 cells with 20 units around the
// camera; BM_StageFrame/128/300 the same 20 in the middle of a map of
// 128 x 128 with 280 more units of both sides all over it, whose overlay
// reaches most of the map: beyond the cells on screen it should cost nothing.
// Further counters: the map script's calls per frame (the terrain passes read
// the terrain's tile table, not the script), the frames whose ground was
// copied from its kept picture (kept_ground_share, 1 when every frame after
// the first) and the tiles of a frame. TAVRIN_BENCH_PICTURES=DIR writes the
// stage frame's first picture there (stage_frame.png), to compare two builds.
//
//   ./bench_stage
//   ./bench_kit3d --benchmark_filter=BM_Kit3DMapFrame
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DxLib.h"
#include "FrameTiming.h"
#include "GameFixture.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

namespace {

namespace fs = std::filesystem;

// A square map of plains, forests and hills that counts its calls.
std::string MapScript(int side)
{
    std::string rows = "ROWS = {\n";
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x) {
            const int k = (x * 7 + y * 13) % 23;
            row += k < 3 ? 'f' : k == 5 ? 'h' : '.';
        }
        rows += "  \"" + row + "\",\n";
    }
    return rows + R"lua(}
CALLS = 0
local W, H = #ROWS[1], #ROWS
local GROUND = { ["."] = 33001, f = 33002, h = 33021 }
local function at(y, x)
    if x < 0 or y < 0 or x >= W or y >= H then return "." end
    return ROWS[y + 1]:sub(x + 1, x + 1)
end
function Init(id) return W, H end
function GetMasIndex1(y, x) CALLS = CALLS + 1 return GROUND[at(y, x)] end
function GetMasIndex2(y, x) CALLS = CALLS + 1 return 3000 end
function GetMasIndex3(y, x) CALLS = CALLS + 1 return 0 end
function GetMasIndex4(y, x) CALLS = CALLS + 1 return 0 end
function GetMasIndex5(y, x) CALLS = CALLS + 1 return 0 end
function GetMasSeiatsu() CALLS = CALLS + 1 return -1, -1 end
function SetMasIndex(layer, y, x, v) end
function Close() return 0 end
)lua";
}

long long ScriptCalls(MapState* terrain)
{
    lua_State* L = terrain->Lua();
    lua_getglobal(L, "CALLS");
    const long long n = static_cast<long long>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return n;
}

// What both benchmarks share: the game, the map, the units, the camera.
struct World {
    World(int sideArg = 32, int unitCountArg = 20) : side(sideArg), unitCount(unitCountArg), game(Options()) {}
    static gametest::GameOptions Options() { return {.models = true, .sounds = true}; }
    bool Start()
    {
        if (!game.Ready()) return false;
        dir = fs::path(TAVRIN_TEST_TMP) / ("bench-stage-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::copy_file(fs::path(TAVRIN_RUN_DIR) / "stage.bin", dir / "stage.bin", fs::copy_options::overwrite_existing);
        std::ofstream(dir / "map.bin", std::ios::binary) << MapScript(side);
        fs::current_path(dir);
        terrain = new MapState(1);
        // The first 20 around the centre, as on the small map; the others
        // spread over the rest of a large map.
        const int centre = side / 2, offset = centre - 16;
        for (int i = 0; i < unitCount; ++i) {
            auto* p = new Person();
            p->charaId = i == 0 ? 0 : 100 + i % 100;
            p->job = 1;
            p->move = 5 + i % 3;
            p->side = static_cast<unsigned char>(i < 8 || (i >= 20 && i % 3 == 0) ? 0 : 1);
            p->HP = p->shownHP = p->maxHP = 20;
            if (i < 20) {
                p->mapX = offset + 8 + (i * 5) % 16;
                p->mapY = offset + 8 + (i * 3) % 16;
            } else {
                p->mapX = (i * 37) % side;
                p->mapY = (i * 53 / 7) % side;
            }
            for (int& level : p->weaponLevels) level = 5;
            auto* weapon = new Item(1);
            p->AddItem(weapon);
            p->equipped = weapon;
            army.push_back(p);
            units.push_back(p);
        }
        units[0]->mapX = centre;
        units[0]->mapY = centre;
        cursorX = cursorY = centre;
        stage = new StageState(terrain, &money, &chapter, &army, &units, &cursorX, &cursorY, &convoy, nullptr,
                               &playTime, &engun);
        gSystemSettei->SetValue(SystemSettei::GRID_LINE, 12);
        gCameraZoom = 400;
        gCameraAngle = 440;
        gCameraX = centre * 64 - 320;
        gCameraY = centre * 64 - 224;
        SetCamera();
        return true;
    }
    ~World()
    {
        if (stage != nullptr) stage->WaitAllRangeThread();
        delete stage;
        for (Person* p : army) delete p;
        delete terrain;
        fs::current_path(TAVRIN_RUN_DIR);
        if (!dir.empty()) fs::remove_all(dir);
    }

    int side = 32, unitCount = 20;
    gametest::GameWorld game;
    fs::path dir;
    MapState* terrain = nullptr;
    StageState* stage = nullptr;
    int money = 0, chapter = 1, playTime = 0;
    double cursorX = 16, cursorY = 16;
    std::vector<Person*> army, units;
    std::vector<std::vector<Item*>> convoy{7};
    std::vector<Engun> engun;
};

void Environment()
{
    frametiming::Offscreen();
    fs::current_path(TAVRIN_RUN_DIR);
}

// The bare frame's CPU, for the ratio of the stage frame that follows.
double gBareCpu = 0;

// The ground models of the cells the terrain's first pass visits, and nothing else.
int DrawBareTiles(MapState* terrain)
{
    int tiles = 0;
    for (int y = (-gCameraY) % 64 - 64 * 5; y < 480 * 1.5; y += 64)
        for (int x = (-gCameraX) % 64 - 64 * 5; x <= 640 * 1.5; x += 64) {
            const int cx = (x + gCameraX) / 64, cy = (y + gCameraY) / 64;
            if (cx < 0 || cy < 0) continue;
            int layer1 = 0, layer2 = 0;
            terrain->GetMasTiles(cx, cy, layer1, layer2);
            const int* model = gThreeDImgManager->Get(layer1, 1);
            if (model == nullptr || *model <= 0) continue;
            MV1SetPosition(*model, VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)));
            MV1DrawModel(*model);
            ++tiles;
        }
    return tiles;
}

void BM_StageBareTiles(benchmark::State& state)
{
    Environment();
    World w;
    if (!w.Start()) {
        state.SkipWithError("the runtime folder's libraries, scripts and models");
        return;
    }
    int tiles = 0;
    const frametiming::Figures f = frametiming::TimeFrames(state, [&] {
        ClearDrawScreen();
        tiles = DrawBareTiles(w.terrain);
    });
    gBareCpu = f.processCpu;
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_StageBareTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StageFrame(benchmark::State& state)
{
    Environment();
    World w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!w.Start()) {
        state.SkipWithError("the runtime folder's libraries, scripts and models");
        return;
    }
    StageState& stage = *w.stage;
    stage.EnterPhase(1);
    stage.EnterMode(STAGE_NORMAL);
    stage.EnterOverlay(true, false);
    stage.StartRangesOnce();
    stage.WaitAllRangeThread();
    stage.CalcRange(w.units[0], false);
    stage.EnterMode(stage.Mode(), w.units[0]);
    auto pass = [&] {
        stage.Move(0);
        ClearDrawScreen();
        stage.Draw();
    };
    // The first frames make buffers, textures and images (not timed).
    for (int i = 0; i < 3; ++i) {
        pass();
        if (i == 2) frametiming::WritePicture(state.range(0) == 32 ? "stage_frame" : "stage_frame_large");
        frametiming::PresentAndFinish();
    }
    const long long callsBefore = ScriptCalls(w.terrain);
    const int keptBefore = kit::test::CachedDrawHits();
    const frametiming::Figures f = frametiming::TimeFrames(state, pass, nullptr, 0);
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0) {
        state.counters["map_script_calls_per_frame"] =
            static_cast<double>(ScriptCalls(w.terrain) - callsBefore) / frames;
        state.counters["kept_ground_share"] = static_cast<double>(kit::test::CachedDrawHits() - keptBefore) / frames;
        if (gBareCpu > 0) state.counters["stage_over_bare"] = f.processCpu / gBareCpu;
    }
    state.counters["reach_cells"] = static_cast<double>(stage.ReachSet().size());
}
BENCHMARK(BM_StageFrame)->Args({32, 20})->Args({128, 300})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
