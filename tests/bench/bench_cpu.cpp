// The computer player's decision (target: at most 1 ms of CPU each), with the
// game in-process on the offscreen driver and a 32 x 32 map of the bench's own:
// - BM_CpuDecision/attack: one Cpu::Thinking past its wait for a type-A unit
//   of move 7 (its 113 movable cells) with 10 foes around it;
// - BM_CpuDecision/loot: one thief's decision: its loot search over 3
//   villages (one of them walled off) and 2 chests, by the route search.
//
//   ./bench_cpu
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "CpuUnits.h"
#include "GameFixture.h"
#include "StageFixture.h"

#include "battle/Cpu.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "win32/Sjis.h"

namespace {

constexpr int kMap = 40;

// A plain map with a walled village in the north-east, two more villages and
// two chests.
const char* kMapChunk = R"lua(
local rows = {}
for y = 0, 31 do
    local row = ""
    for x = 0, 31 do
        local wall = (y == 3 and x >= 25) or (x == 25 and y <= 3)
        row = row .. (wall and "c" or ".")
    end
    rows[#rows + 1] = row
end
MAPS[40] = { ground = rows, cells = {
    { 29, 1, 2, 291 }, { 29, 1, 3, 600 },
    { 3, 28, 2, 291 }, { 3, 28, 3, 601 },
    { 28, 27, 2, 291 }, { 28, 27, 3, 602 },
    { 2, 2, 2, 323 }, { 30, 16, 2, 323 },
} }
)lua";

// A unit of level 8 (24 HP, move 7) with an equipped sword and a bow.
Person* Soldier(stagetest::StoryMembers& story, int side, int x, int y, int job)
{
    stagetest::Stats stats;
    stats.level = 8;
    stats.strength = 9;
    stats.skill = 9;
    stats.speed = 8;
    stats.defence = 4;
    stats.move = 7;
    Person* p = stagetest::StatUnit(story, side, x, y, 24, job, stats);
    stagetest::GiveArms(p, {BUKI_KEN, 5, 1, 1, "てつの剣"_sj, 90, 40, 1});
    stagetest::GiveArms(p, {BUKI_YUMI, 6, 2, 2, "てつの弓"_sj, 0, 40, 4}, false);
    return p;
}

// The cells within 7 steps of (cx, cy), in the order of a cell set.
void Diamond(Person* unit, int cx, int cy, int reach)
{
    unit->moveCells.clear();
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            if ((x != cx || y != cy) && std::abs(x - cx) + std::abs(y - cy) <= reach)
                unit->moveCells.push_back(Zahyou{x, y, 0, 0});
        }
    }
}

struct Scene {
    Scene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("TAVRIN_HEADLESS", "1", 0);
        std::filesystem::current_path(TAVRIN_RUN_DIR);
        world = std::make_unique<gametest::GameWorld>();
        settings = std::make_unique<SystemSettei>();
        settings->SetValue(SystemSettei::GAME_SPEED, 2);
        gSystemSettei = settings.get();
        story = std::make_unique<stagetest::StoryMembers>(kMap);
        luaL_dostring(story->terrain->Lua(), kMapChunk);
        story->terrain->Init();

        attacker = Soldier(*story, 1, 16, 16, JOB_YOUHEI);
        const int foes[10][2] = {{12, 14}, {20, 18}, {16, 10}, {9, 16},  {22, 15},
                                 {15, 23}, {18, 12}, {11, 20}, {24, 20}, {14, 9}};
        for (const auto& f : foes) Soldier(*story, 0, f[0], f[1], JOB_KENSHI);
        thief = Soldier(*story, 1, 16, 4, JOB_TOUZOKU);
        thief->cpuType = CPU_TYPE_Z;
        story->MakeStage();
        Diamond(attacker, 16, 16, 7);
        Diamond(thief, 16, 4, 7);
        Cpu& cpu = *story->stage->Computer();
        for (Person* p : story->units) (p->side == 0 ? cpu.foes : cpu.allies).push_back(p);
    }
    ~Scene()
    {
        story.reset();
        gSystemSettei = nullptr;
        settings.reset();
        world.reset();
    }

    std::unique_ptr<gametest::GameWorld> world;
    std::unique_ptr<SystemSettei> settings;
    std::unique_ptr<stagetest::StoryMembers> story;
    Person* attacker = nullptr;
    Person* thief = nullptr;
};

void Decide(benchmark::State& state, bool loot)
{
    Scene scene;
    StageState& stage = *scene.story->stage;
    Person* unit = loot ? scene.thief : scene.attacker;
    Item* equipped = unit->equipped;
    long long attacks = 0;
    for (auto _ : state) {
        int x = -1, y = -1;
        Person* target = nullptr;
        unit->equipped = equipped;
        const E_CpuResult r = stage.Computer()->Thinking(unit, x, y, target, 1, &stage);
        attacks += r == CPU_ATTACK;
        benchmark::DoNotOptimize(r);
    }
    state.counters["candidates"] = static_cast<double>(stage.Computer()->attackKouho.size());
    state.counters["attacks"] = static_cast<double>(attacks);
}

void BM_CpuDecision(benchmark::State& state) { Decide(state, state.range(0) == 1); }
BENCHMARK(BM_CpuDecision)->Arg(0)->Arg(1)->ArgNames({"loot"})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
