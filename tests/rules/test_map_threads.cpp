// Range workers asking the terrain for tiles, costs and cost tables while the main thread
// opens and shuts a door and runs the script again: every answer is one the
// map had, no worker ever calls the script, and no worker shows a box.
#include "TerrainTestSupport.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/LuaHost.h"
#include "rules/MapState.h"

using terraintest::Boxes;
using terraintest::MapFolder;

namespace {

std::thread::id gMainThread;

// For the script: whether it runs on the test's main thread.
int OnMainThread(lua_State* L)
{
    lua_pushboolean(L, std::this_thread::get_id() == gMainThread ? 1 : 0);
    return 1;
}

int CostAt(const MoveCostGrid& costs, int x, int y)
{
    return costs.cost[static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(costs.width + 2) +
                      static_cast<std::size_t>(x + 1)];
}

TEST(MapStateThreads, WorkersReadTilesAndCostsWhileTheMainThreadChangesThem)
{
    Boxes boxes;
    // The small script, counting the layer queries that come from another thread.
    MapFolder folder((std::string(terraintest::kSmallScript) + R"lua(
worker_calls = worker_calls or 0
local get1, get2 = GetMasIndex1, GetMasIndex2
local function count()
    if OnMainThread ~= nil and not OnMainThread() then worker_calls = worker_calls + 1 end
end
function GetMasIndex1(y, x) count() return get1(y, x) end
function GetMasIndex2(y, x) count() return get2(y, x) end
)lua")
                         .c_str());
    gMainThread = std::this_thread::get_id();
    MapState map(1);
    lua_State* L = map.Lua();
    lua_register(L, "OnMainThread", OnMainThread);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> workers;
    workers.reserve(4);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            const int job = w % 2 == 0 ? 1 : 15; // a walker and a flier
            while (!stop) {
                // The door cell: shut (3042, cost 99 or 69) or open (ground 33005, cost 1).
                const int tile = map.GetMasChikei(4, 1, true);
                const int cost = MapState::GetMasMoveCost(job, tile, nullptr);
                const bool shut = tile == 3042 && cost == (job == 1 ? 99 : 69);
                const bool open = tile == 33005 && cost == 1;
                if (!shut && !open) ++bad;
                // A quiet cell, the ring and beyond it never change.
                if (map.GetMasChikeiAt(2.2, 3.0, true) != 33003) ++bad;
                if (map.GetMasChikei(8, -1, true) != 0 || map.GetMasChikei(-7, 40, true) != 0) ++bad;
                // The shared cost table: the door shut or open, the quiet cell as ever.
                const auto costs = map.MoveCostTable(job);
                const int doorCost = CostAt(*costs, 4, 1);
                if (doorCost != 1 && doorCost != (job == 1 ? 99 : 69)) ++bad;
                if (CostAt(*costs, 2, 3) != MapState::GetMasMoveCost(job, 33003, nullptr)) ++bad;
                ++reads;
            }
        });
    }
    for (int i = 0; i < 400; ++i) {
        map.SetMasIndex(2, 4, 1, i % 2 == 0 ? 3000 : 3042);
        // A cost table asked for after a change shows it.
        const bool open = i % 2 == 0;
        if (CostAt(*map.MoveCostTable(1), 4, 1) != (open ? 1 : 99)) ++bad;
        if (i % 100 == 99) {
            map.LoadLuaLibs(); // "Init" shuts the door again
            if (CostAt(*map.MoveCostTable(1), 4, 1) != 99) ++bad;
        }
    }
    while (reads < 2000) std::this_thread::yield();
    stop = true;
    for (std::thread& t : workers) t.join();

    EXPECT_EQ(bad, 0);
    lua_getglobal(L, "worker_calls");
    EXPECT_EQ(lua_tonumber(L, -1), 0) << "a worker called the map script";
    lua_pop(L, 1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(map.MasChanges().size(), 400u);
}

} // namespace
