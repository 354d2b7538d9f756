// The terrain model on its script: the layer queries in the script's (row,
// column) order, the tile in effect, the tile table following every change,
// the change records, sizes brought into range, a failing script, and the
// real "map.bin" with map 1.
#include "TerrainTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/LuaHost.h"
#include "rules/MapState.h"

namespace mapstatetest {

using terraintest::Boxes;
using terraintest::MapFolder;

namespace {

// A global number of the map script's state.
double ScriptNumber(MapState& map, const char* expression)
{
    lua_State* L = map.Lua();
    const int top = lua_gettop(L);
    luaL_dostring(L, (std::string("return ") + expression).c_str());
    const double v = lua_tonumber(L, -1);
    lua_settop(L, top);
    return v;
}

TEST(MapStateTest, TileInEffectFallsThroughToTheGround)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    ASSERT_EQ(map.Width(), 8);
    ASSERT_EQ(map.Height(), 9);
    struct Case {
        int x;
        int layer2;
        int inEffect;
    };
    // Row 1: layer 1 is 33001 + x.
    const Case cases[] = {{0, 3000, 33001}, {1, 3175, 33002}, {2, 3177, 33003}, {3, 3176, 3176}, {4, 3042, 3042}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.GetMasIndex2(c.x, 1), c.layer2) << c.x;
        EXPECT_EQ(map.GetMasChikei(c.x, 1, true), c.inEffect) << c.x;
        EXPECT_EQ(map.GetMasChikei(c.x, 1, false), 33001 + c.x) << c.x;
    }
    // The script takes the row first.
    EXPECT_EQ(map.GetMasIndex1(7, 0), 33008);
    EXPECT_EQ(map.GetMasIndex3(2, 5), 500);
    EXPECT_EQ(map.GetMasIndex4(7, 8), 40);
    EXPECT_EQ(map.GetMasIndex5(7, 8), 0);
    // Positions round half away from zero.
    EXPECT_EQ(map.GetMasChikeiAt(3.5, 0.6, true), map.GetMasChikei(4, 1, true));
    EXPECT_EQ(map.GetMasChikeiAt(3.49, 1.4, true), 3176);
    EXPECT_EQ(map.GetMasChikeiAt(-0.5, 1.0, false), 0) << "(-1, 1) lies outside";
}

TEST(MapStateTest, TableReadsWithoutTheScriptAndFollowsEveryChange)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    const double before = ScriptNumber(map, "queries");
    // Inside the map and on the ring just outside it.
    EXPECT_EQ(map.GetMasChikei(4, 1, true), 3042);
    EXPECT_EQ(map.GetMasChikei(8, 3, true), 0);
    EXPECT_EQ(map.GetMasChikei(-1, -1, true), 0);
    EXPECT_EQ(ScriptNumber(map, "queries"), before);
    // Beyond the ring the main thread asks the script.
    EXPECT_EQ(map.GetMasChikei(20, 3, true), 0);
    EXPECT_EQ(ScriptNumber(map, "queries"), before + 2);

    map.SetMasIndex(2, 4, 1, 3000); // the door opens
    EXPECT_EQ(map.GetMasChikei(4, 1, true), 33005);
    map.SetMasIndex(1, 4, 1, 3105);
    EXPECT_EQ(map.GetMasChikei(4, 1, true), 33105);
    map.SetMasIndex(2, 4, 1, 3325);
    EXPECT_EQ(map.GetMasChikei(4, 1, true), 3325);
    map.SetMasIndex(2, 30, 1, 3325); // outside: the script ignores it, the table has no slot
    EXPECT_EQ(map.GetMasChikei(30, 1, true), 0);
}

// Beyond the ring the map asks the script once per cell and keeps the
// answer while the script's map stays as it was: a change of a cell, the
// script run again (after a reload, after a failed call) and a failed read
// all make it ask again.
TEST(MapStateTest, LayersBeyondTheRingAreAskedOnceUntilTheScriptsMapChanges)
{
    // The ground beyond the edge goes on as the nearest edge cell has it.
    Boxes boxes;
    const std::string script = std::string(terraintest::kSmallScript) + R"lua(
function GetMasIndex1(y, x)
    queries = queries + 1
    if failOne then error("broken ground") end
    if layers == nil then return 7 end
    local ex, ey = math.min(math.max(x, 0), W - 1), math.min(math.max(y, 0), H - 1)
    return 33000 + layers[1][ey * W + ex]
end
function GetMasIndex3(y, x)
    if failThree then error("broken values") end
    return get(3, y, x)
end
)lua";
    MapFolder folder(script.c_str());
    MapState map(1);
    auto tiles = [&map](int x, int y) {
        int layer1 = -1, layer2 = -1;
        map.GetMasTiles(x, y, layer1, layer2);
        return std::pair{layer1, layer2};
    };
    auto asked = [&map, last = ScriptNumber(map, "queries")]() mutable {
        const double now = ScriptNumber(map, "queries");
        const double n = now - last;
        last = now;
        return n;
    };
    EXPECT_EQ(tiles(20, 3), std::pair(33008, 3000));
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(tiles(20, 3), std::pair(33008, 3000));
    EXPECT_EQ(tiles(-5, -9), std::pair(33001, 3000));
    EXPECT_EQ(tiles(20, 3), std::pair(33008, 3000));
    EXPECT_EQ(asked(), 2) << "each cell beyond the ring is asked once";

    map.SetMasIndex(1, 7, 3, 3100); // the edge cell next to (20, 3)
    asked();
    EXPECT_EQ(tiles(20, 3), std::pair(33100, 3000));
    EXPECT_EQ(asked(), 2);
    map.LoadLuaLibs(); // "Init" makes the map again
    EXPECT_EQ(tiles(20, 3), std::pair(33008, 3000));

    // A read that fails is not kept; the file ran again (its map is gone)
    // and is asked again.
    luaL_dostring(map.Lua(), "failOne = true");
    EXPECT_EQ(tiles(30, 3).second, 3000);
    luaL_dostring(map.Lua(), "failOne = false");
    EXPECT_EQ(tiles(30, 3), std::pair(7, 3000));
    // Any other call that fails runs the file again too.
    map.LoadLuaLibs();
    EXPECT_EQ(tiles(-5, -9), std::pair(33001, 3000));
    luaL_dostring(map.Lua(), "failThree = true");
    map.GetMasIndex3(1, 1);
    EXPECT_EQ(tiles(-5, -9), std::pair(7, 3000));
    EXPECT_GE(boxes.Shown().size(), 2u);
}

TEST(MapStateTest, ChangesReachTheScriptRowFirstAndAreRecorded)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    map.SetMasIndex(2, 4, 7, 3322);
    map.SetMasIndex(3, 1, 2, 2999); // below 3000: passed as it is
    map.SetMasIndex(4, 1, 2, 3000);
    map.ClearMasEvent(2.9, 5.99); // a visited village at (2, 5)

    struct Set {
        int layer, y, x, value;
    };
    const Set sets[] = {{2, 7, 4, 322}, {3, 2, 1, 2999}, {4, 2, 1, 0}, {3, 5, 2, 0}, {2, 5, 2, 322}};
    ASSERT_EQ(ScriptNumber(map, "#sets"), 5);
    for (int i = 0; i < 5; ++i) {
        const std::string s = "sets[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(ScriptNumber(map, (s + "[1]").c_str()), sets[i].layer) << i;
        EXPECT_EQ(ScriptNumber(map, (s + "[2]").c_str()), sets[i].y) << i;
        EXPECT_EQ(ScriptNumber(map, (s + "[3]").c_str()), sets[i].x) << i;
        EXPECT_EQ(ScriptNumber(map, (s + "[4]").c_str()), sets[i].value) << i;
    }
    const std::vector<MasChange>& changes = map.MasChanges();
    ASSERT_EQ(changes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(changes[i].x, sets[i].x) << i;
        EXPECT_EQ(changes[i].y, sets[i].y) << i;
        EXPECT_EQ(changes[i].layer, sets[i].layer) << i;
        EXPECT_EQ(changes[i].tile, sets[i].value) << i;
    }
    static_assert(sizeof(MasChange) == 20);
    EXPECT_EQ(map.GetMasChikei(4, 7, true), 3322);
    EXPECT_EQ(map.GetMasIndex3(2, 5), 0);
    EXPECT_EQ(map.GetMasChikei(2, 5, true), 3322);
}

// Cells as (x, y) pairs, for comparing lists.
std::vector<std::pair<int, int>> Cells(const std::vector<Zahyou>& list)
{
    std::vector<std::pair<int, int>> out;
    for (const Zahyou& z : list) {
        EXPECT_EQ(z.value, 0);
        EXPECT_EQ(z.kind, 0);
        out.emplace_back(z.x, z.y);
    }
    return out;
}

TEST(MapStateTest, VillagesAndChestsFollowTheirTiles)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    using Cells_ = std::vector<std::pair<int, int>>;
    // Row 5 holds village tiles with 499, 500, 1000 and 999 in layer 3.
    EXPECT_EQ(Cells(map.Villages()), (Cells_{{2, 5}, {4, 5}}));
    EXPECT_EQ(Cells(map.Chests()), (Cells_{{7, 8}}));

    map.ClearMasEvent(2, 5);
    EXPECT_EQ(Cells(map.Villages()), (Cells_{{4, 5}}));
    map.SetMasIndex(3, 1, 5, 500); // the village tile that held 499 now counts
    map.SetMasIndex(2, 0, 0, 3323);
    map.SetMasIndex(2, 7, 8, 3324); // opened
    EXPECT_EQ(Cells(map.Villages()), (Cells_{{1, 5}, {4, 5}}));
    EXPECT_EQ(Cells(map.Chests()), (Cells_{{0, 0}}));
}

TEST(MapStateTest, NearestVillageElseChest)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    struct Case {
        double x, y;
        int nearestX, nearestY;
    };
    // Villages (2, 5) and (4, 5), the chest (7, 8).
    const Case cases[] = {
        {3, 5, 2, 5},      // 1 and 1: the first
        {3.9, 9.8, 2, 5},  // (3, 9): 5 and 5
        {4.6, 5, 4, 5},    // truncated to (4, 5)
        {7, 8, 4, 5},      // a village before any chest
        {1200, 5, -1, -1}, // 999 cells or more away: neither villages nor the chest count
    };
    for (const Case& c : cases) {
        const Zahyou z = map.GetNearestPoint(c.x, c.y);
        EXPECT_EQ(z.x, c.nearestX) << c.x << " " << c.y;
        EXPECT_EQ(z.y, c.nearestY) << c.x << " " << c.y;
    }
    map.ClearMasEvent(2, 5);
    map.ClearMasEvent(4, 5);
    Zahyou z = map.GetNearestPoint(0, 0);
    EXPECT_EQ(z.x, 7);
    EXPECT_EQ(z.y, 8);
    map.SetMasIndex(2, 7, 8, 3324);
    z = map.GetNearestPoint(0, 0);
    EXPECT_EQ(z.x, -1);
    EXPECT_EQ(z.y, -1);
    EXPECT_EQ(z.value, 0);
}

TEST(MapStateTest, ExitCellOfTheMapsWithOneAndOnTheEdgeOfTheOthers)
{
    MapFolder folder(terraintest::kSmallScript);
    struct Listed {
        int map, x, y;
    };
    for (const Listed& l :
         {Listed{5, 0, 1}, {10, 0, 24}, {14, 0, 3}, {15, 0, 19}, {17, 0, 0}, {19, 17, 0}, {21, 0, 5}}) {
        MapState map(l.map);
        const Zahyou z = map.GetExitCell(3, 3);
        EXPECT_EQ(z.x, l.x) << l.map;
        EXPECT_EQ(z.y, l.y) << l.map;
        EXPECT_EQ(z.kind, 4) << l.map;
    }
    MapState map(1); // 8 x 9
    struct Case {
        double x, y;
        int exitX, exitY;
    };
    const Case cases[] = {
        {1, 4, 0, 4},     // left edge nearer
        {6, 4, 7, 4},     // right edge nearer
        {3, 1, 3, 0},     // top edge strictly nearer
        {3, 7, 3, 8},     // bottom edge strictly nearer
        {2, 2, 0, 2},     // as near: the side
        {6.9, 7.9, 7, 7}, // (6, 7)
        {0, 5, 0, 5},     // already on the edge
        {-3, 20, 0, 8},   // outside: from the nearest cell of the map
    };
    for (const Case& c : cases) {
        const Zahyou z = map.GetExitCell(c.x, c.y);
        EXPECT_EQ(z.x, c.exitX) << c.x << " " << c.y;
        EXPECT_EQ(z.y, c.exitY) << c.x << " " << c.y;
        EXPECT_EQ(z.kind, 4);
    }
    MapState empty(8);
    EXPECT_EQ(empty.GetExitCell(0, 0).x, -1);
}

TEST(MapStateTest, SizesFromInitAreBroughtIntoRange)
{
    MapFolder folder(terraintest::kSmallScript);
    struct Case {
        int map;
        int width, height;
        bool logged;
    };
    const Case cases[] = {
        {2, 100, 5, true}, {3, 0, 100, true}, {4, 0, 0, true}, {6, 0, 3, true}, {7, 12, 7, false}, {8, 0, 0, false},
    };
    for (const Case& c : cases) {
        const int lines = terraintest::TrailLinesWith("MapState::Init: map " + std::to_string(c.map) + " gave");
        MapState map(c.map);
        EXPECT_EQ(map.Width(), c.width) << c.map;
        EXPECT_EQ(map.Height(), c.height) << c.map;
        EXPECT_EQ(terraintest::TrailLinesWith("MapState::Init: map " + std::to_string(c.map) + " gave"),
                  lines + (c.logged ? 1 : 0))
            << c.map;
        // The whole of the largest map and its ring read without a fault.
        EXPECT_EQ(map.GetMasChikei(c.width, c.height, true), 0) << c.map;
    }
}

TEST(MapStateTest, FailingScriptShowsOneBoxAndLeavesAnEmptyMap)
{
    Boxes boxes;
    MapFolder folder(terraintest::kSmallScript);
    {
        MapState map(9); // "Init" fails: one box, no size
        EXPECT_EQ(map.Width(), 0);
        EXPECT_EQ(map.Height(), 0);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(terraintest::TrailLinesWith("MapState::Init: map 9"), 0);
    }
    // A layer query that fails on every call: the table stops at the first
    // box and the rest of the map reads as empty ground.
    folder.Write(std::string(terraintest::kSmallScript) + "\nfunction GetMasIndex1(y, x) error('broken layer') end\n");
    const std::size_t shown = boxes.Shown().size();
    MapState map(1);
    EXPECT_EQ(boxes.Shown().size(), shown + 1);
    EXPECT_EQ(terraintest::TrailLinesWith("could not be read"), 1);
    EXPECT_EQ(map.GetMasChikei(3, 3, true), 0);
    EXPECT_EQ(map.GetMasChikei(4, 1, false), 0);
    EXPECT_EQ(boxes.Shown().size(), shown + 1);
}

TEST(MapStateTest, ReloadingTheScriptHoldsTheMapLock)
{
    MapFolder folder(terraintest::kSmallScript);
    MapState map(1);
    map.SetMasIndex(2, 0, 0, 3042);
    ASSERT_EQ(map.GetMasChikei(0, 0, true), 3042);

    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::thread worker([&] {
        EnterCriticalSection(&map.MapLock());
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        LeaveCriticalSection(&map.MapLock());
    });
    while (!holding) std::this_thread::yield();
    map.LoadLuaLibs();
    EXPECT_TRUE(released) << "the script ran again while another thread held the map lock";
    worker.join();
    // "Init" ran again: the map is as the script makes it, and so is the table.
    EXPECT_EQ(map.GetMasIndex2(0, 0), 3000);
    EXPECT_EQ(map.GetMasChikei(0, 0, true), 33001);
}

TEST(MapStateTest, MapOneOfTheGame)
{
    MapFolder folder(nullptr);
    Boxes boxes;
    MapState map(1);
    EXPECT_EQ(map.Width(), 16);
    EXPECT_EQ(map.Height(), 12);
    // The keep's door on plain ground, the throne, the fort, the chest and its item, the village.
    EXPECT_EQ(map.GetMasIndex1(11, 2), 33001);
    EXPECT_EQ(map.GetMasIndex2(11, 2), 3042);
    EXPECT_EQ(map.GetMasChikei(11, 2, true), 3042);
    EXPECT_EQ(map.GetMasChikei(13, 2, true), 33292);
    EXPECT_EQ(map.GetMasIndex3(13, 2), 1000);
    const Zahyou seize = map.GetMasSeiatsu();
    EXPECT_EQ(seize.x, 13);
    EXPECT_EQ(seize.y, 2);
    ASSERT_EQ(map.Villages().size(), 1u);
    EXPECT_EQ(map.Villages()[0].x, 3);
    EXPECT_EQ(map.Villages()[0].y, 9);
    ASSERT_EQ(map.Chests().size(), 1u);
    EXPECT_EQ(map.Chests()[0].x, 14);
    EXPECT_EQ(map.GetMasChikei(4, 10, true), 33282);
    EXPECT_EQ(map.GetMasIndex2(14, 1), 3323);
    EXPECT_EQ(map.GetMasIndex4(14, 1), 106);
    EXPECT_EQ(map.GetMasIndex2(3, 9), 3291);
    const int village = map.GetMasIndex3(3, 9);
    EXPECT_TRUE(village >= 500 && village <= 999) << village;
    // Impassable ground and terrain of several kinds.
    EXPECT_EQ(map.GetMasChikei(9, 8, true), 33010);
    int kinds = 0;
    for (int tile : {33002, 33009, 33021, 33079, 33171, 33304}) {
        bool found = false;
        for (int y = 0; y < 12 && !found; ++y)
            for (int x = 0; x < 16 && !found; ++x) found = map.GetMasChikei(x, y, false) == tile;
        kinds += found ? 1 : 0;
    }
    EXPECT_EQ(kinds, 6);
    // Outside: ground, then 3000, 0, 0, 0. Next to an edge the ground goes
    // on as the edge has it (the lake, the road out of the top edge for three
    // cells, the walls as open ground); further out woods, hills, mountains.
    EXPECT_EQ(map.GetMasIndex1(-1, 9), 33054);
    EXPECT_EQ(map.GetMasIndex1(-2, 9), 33054);
    EXPECT_EQ(map.GetMasIndex1(-1, 11), 33171);
    for (int y : {-1, -2, -3}) EXPECT_EQ(map.GetMasIndex1(7, y), 33011) << y;
    const int beyondWall = map.GetMasIndex1(16, 0);
    EXPECT_TRUE(beyondWall == 33001 || beyondWall == 33002) << beyondWall;
    const std::vector<int> wild = {33001, 33002, 33021, 33079};
    for (auto [x, y] : {std::pair{-10, 5}, {30, -20}, {8, 40}, {100, 100}, {-5, -5}}) {
        EXPECT_NE(std::find(wild.begin(), wild.end(), map.GetMasIndex1(x, y)), wild.end()) << x << " " << y;
    }
    for (auto [x, y] : {std::pair{-1, 0}, {16, 3}, {2, 12}, {-5, -5}, {100, 100}}) {
        EXPECT_EQ(map.GetMasIndex2(x, y), 3000);
        EXPECT_EQ(map.GetMasIndex3(x, y), 0);
        EXPECT_EQ(map.GetMasIndex4(x, y), 0);
        EXPECT_EQ(map.GetMasIndex5(x, y), 0);
    }
    // Changes as the game makes them: an opened door, an opened chest, new ground.
    map.SetMasIndex(2, 11, 2, 3000);
    EXPECT_EQ(map.GetMasIndex2(11, 2), 3000);
    EXPECT_EQ(map.GetMasChikei(11, 2, true), 33001);
    map.SetMasIndex(2, 14, 1, 3324);
    EXPECT_EQ(map.GetMasIndex2(14, 1), 3324);
    map.SetMasIndex(1, 5, 5, 3105);
    EXPECT_EQ(map.GetMasIndex1(5, 5), 33105);
    EXPECT_TRUE(boxes.Shown().empty());

    MapState none(99);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
    EXPECT_EQ(none.GetMasIndex1(0, 0), 0) << "no map, no ground";
    EXPECT_EQ(none.GetMasIndex2(0, 0), 3000);
    EXPECT_EQ(none.GetMasSeiatsu().x, -1);
    EXPECT_EQ(none.GetMasSeiatsu().y, -1);
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace

} // namespace mapstatetest
