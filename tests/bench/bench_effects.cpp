// One frame of the busiest projectile spell: twenty worms, each moved through
// the generic script's "MoveBullet" and stepped through its cells (drawing
// excluded). Target: under 100 us of CPU per frame.
//
//   ./bench_effects
#include <benchmark/benchmark.h>

#include <string>

#include "battle/Bullet.h"
#include "core/Globals.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

void BM_TwentyWormsOneFrame(benchmark::State& state)
{
    InitLuaState(gLuaGeneric, std::string(TAVRIN_RUN_DIR) + "/generic.bin");
    {
        Item tome(14, "ウォーム"_sj, 0, 4, 3, 10);
        Person unit;
        unit.equipped = &tome;
        tome.MakeBullet(&unit, true, 2, 0);
        unit.equipped = nullptr;
        int i = 0;
        for (Bullet* worm : *tome.GetBullets()) {
            worm->SetTarget(250 + (i * 37) % 144 - 54, 100 + (i * 53) % 144 - 72);
            ++i;
        }
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (Bullet* worm : *tome.GetBullets())
                if (!worm->IsEnd()) worm->Move(760, 100, frame, 60, 0);
        }
        if (tome.GetBullets()->size() != 20) state.SkipWithError("not twenty worms");
    }
    lua_close(gLuaGeneric);
    gLuaGeneric = nullptr;
}
BENCHMARK(BM_TwentyWormsOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
