// The computer player's decisions on small maps of the test's own: the
// thinking wait, candidates and their cells, the choice among them, the
// weapon it equips, and the behaviour types; the route search it walks by.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/Cpu.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"

#include "CpuUnits.h"
#include "StageFixture.h"
#include "Units.h"

using gametest::GameFixture;
using stagetest::Arms;
using stagetest::StoryMembers;

namespace {

// An open map of `rows` (the map script's ground letters) with the given
// {column, row, layer, value} cells, made the terrain's map.
void LoadMap(MapState* terrain, const std::vector<std::string>& rows, const std::string& cells = "")
{
    std::string chunk = "MAPS[" + std::to_string(terrain->MapId()) + "] = { ground = {";
    for (const std::string& row : rows) chunk += "\"" + row + "\",";
    chunk += "}, cells = {" + cells + "} }";
    ASSERT_EQ(luaL_dostring(terrain->Lua(), chunk.c_str()), 0) << lua_tostring(terrain->Lua(), -1);
    terrain->Init();
}

std::vector<std::string> Plain(int width, int height)
{
    return std::vector<std::string>(static_cast<std::size_t>(height),
                                    std::string(static_cast<std::size_t>(width), '.'));
}

class CpuTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        settings_ = std::make_unique<SystemSettei>();
        settings_->SetValue(SystemSettei::GAME_SPEED, 2);
        gSystemSettei = settings_.get();
    }
    void TearDown() override
    {
        gSystemSettei = nullptr;
        settings_.reset();
        GameFixture::TearDown();
    }

    // A unit of plain statistics that may use every weapon kind.
    static Person* Unit(StoryMembers& story, int side, double x, double y, unsigned hp = 20, int job = JOB_YOUHEI)
    {
        return stagetest::StatUnit(story, side, x, y, hp, job);
    }
    static Item* Give(Person* unit, const Arms& a, bool equip = true) { return stagetest::GiveArms(unit, a, equip); }
    static void MoveCells(Person* unit, std::initializer_list<std::pair<int, int>> cells)
    {
        unit->moveCells.clear();
        for (const auto& c : cells) unit->moveCells.push_back(Zahyou{c.first, c.second, 0, 0});
    }
    static void Sides(Cpu& cpu, const std::vector<Person*>& units)
    {
        cpu.allies.clear();
        cpu.foes.clear();
        for (Person* p : units) {
            if (p->HP == 0) continue;
            (p->side == 0 ? cpu.foes : cpu.allies).push_back(p);
        }
    }

    struct Decision {
        E_CpuResult result = CPU_WAIT;
        int x = -1;
        int y = -1;
        Person* target = nullptr;
    };
    static Decision Decide(StoryMembers& story, Person* unit)
    {
        StageState& stage = *story.stage;
        Sides(*stage.Computer(), story.units);
        Decision d;
        d.result = stage.Computer()->Thinking(unit, d.x, d.y, d.target, 1, &stage);
        return d;
    }

    std::unique_ptr<SystemSettei> settings_;
};

TEST_F(CpuTest, TheUnitThinksForTwoMinusTheGameSpeedTimesTheDelay)
{
    StoryMembers story(40);
    LoadMap(story.terrain, Plain(8, 8));
    Person* unit = Unit(story, 1, 2, 2);
    StageState& stage = story.MakeStage();
    for (int speed : {0, 1, 2}) {
        settings_->SetValue(SystemSettei::GAME_SPEED, speed);
        int frames = 0;
        Decision d;
        while ((d = Decide(story, unit)).result == CPU_WAIT) ++frames;
        EXPECT_EQ(frames, (2 - speed) * 14) << speed;
        EXPECT_EQ(d.result, CPU_NONE) << speed; // type A with nothing to do
        EXPECT_EQ(stage.Computer()->waitCounter, 0);
    }
}

TEST_F(CpuTest, CandidatesSkipTakenCellsAndCountTheUnitsOwnCell)
{
    StoryMembers story(40);
    LoadMap(story.terrain, Plain(8, 8));
    Person* unit = Unit(story, 1, 2, 5);
    Give(unit, {});
    Person* foe = Unit(story, 0, 3, 5);
    Give(foe, {});
    Unit(story, 1, 4, 5);                   // an ally on (4, 5)
    Unit(story, 0, 3, 6, 20)->HP = 0;       // a fallen unit does not hold (3, 6)
    Person* between = Unit(story, 0, 3, 4); // on a cell, not exactly on it
    between->mapX = 3.4;
    StageState& stage = story.MakeStage();
    MoveCells(unit, {{4, 5}, {3, 6}, {3, 4}});
    Decide(story, unit);
    std::vector<std::pair<int, int>> cells;
    for (const CpuKouho& k : stage.Computer()->attackKouho) {
        if (k.target == foe) cells.emplace_back(k.x, k.y);
    }
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{3, 6}, {3, 4}, {2, 5}}));
    for (const CpuKouho& k : stage.Computer()->attackKouho) {
        EXPECT_EQ(k.distance, std::abs(k.x - k.target->GetMasX()) + std::abs(k.y - k.target->GetMasY()));
    }
}

TEST_F(CpuTest, ACounterFreeTargetWinsAndTheResultNamesItsFirstListedCell)
{
    StoryMembers story(40);
    LoadMap(story.terrain, Plain(12, 10));
    Person* unit = Unit(story, 1, 2, 5);
    Item* sword = Give(unit, {BUKI_KEN, 5, 1, 1, "てつの剣"_sj});
    Item* bow = Give(unit, {BUKI_YUMI, 6, 2, 2, "てつの弓"_sj}, false);
    unit->equipped = sword;
    // F1 strikes back at 1 and takes more damage; F2's bow reaches only 2.
    Person* f1 = Unit(story, 0, 5, 5);
    f1->defence = 0;
    Give(f1, {BUKI_KEN, 9, 1, 1});
    Person* f2 = Unit(story, 0, 8, 5);
    f2->defence = 6;
    Give(f2, {BUKI_YUMI, 5, 2, 2, "てつの弓"_sj});
    story.MakeStage();
    MoveCells(unit, {{4, 5}, {8, 3}, {8, 4}});
    const Decision d = Decide(story, unit);
    ASSERT_EQ(d.result, CPU_ATTACK);
    EXPECT_EQ(d.target, f2);
    // The counter-free candidate is (8, 4); the result is F2's first cell.
    EXPECT_EQ(d.x, 8);
    EXPECT_EQ(d.y, 3);
    // The weapon for distance 2 is equipped.
    EXPECT_EQ(unit->equipped, bow);
}

TEST_F(CpuTest, ChoiceFilters)
{
    // Candidates by hand: target HP, counter, dealt, received; the index chosen.
    struct Case {
        const char* what;
        std::vector<std::tuple<unsigned, int, int, int>> kouho;
        int chosen;
    };
    const Case cases[] = {
        {"counter-free first", {{30, 1, 20, 0}, {30, 0, 5, 9}}, 1},
        {"every one counters: the defeating blow", {{30, 1, 20, 0}, {10, 1, 10, 5}}, 1},
        {"no damage received", {{30, 0, 9, 2}, {30, 0, 4, 0}}, 1},
        {"best trade", {{30, 0, 4, 3}, {30, 0, 9, 5}, {30, 0, 8, 3}}, 2},
        {"ties and nothing above 0 take the first", {{30, 0, 2, 3}, {30, 0, 1, 2}}, 0},
        {"differences -5 and -1: the first", {{30, 0, 1, 6}, {30, 0, 2, 3}}, 0},
        {"differences -3 and 0: the first", {{30, 0, 0, 3}, {30, 0, 2, 2}}, 0},
        {"differences -3 and 1: the gain", {{30, 0, 0, 3}, {30, 0, 3, 2}}, 1},
    };
    StoryMembers story(40);
    LoadMap(story.terrain, Plain(4, 4));
    StageState& stage = story.MakeStage();
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Person>> targets;
        stage.Computer()->attackKouho.clear();
        int cell = 0;
        for (const auto& [hp, counter, dealt, received] : c.kouho) {
            targets.push_back(std::make_unique<Person>());
            targets.back()->HP = hp;
            CpuKouho k;
            k.target = targets.back().get();
            k.x = cell++;
            k.counter = static_cast<unsigned char>(counter);
            k.damageDealt = dealt;
            k.damageReceived = received;
            stage.Computer()->attackKouho.push_back(k);
        }
        const CpuKouho* chosen = stage.Computer()->ChooseAttackKouho();
        ASSERT_NE(chosen, nullptr) << c.what;
        EXPECT_EQ(chosen->x, c.chosen) << c.what;
    }
    stage.Computer()->attackKouho.clear();
    EXPECT_EQ(stage.Computer()->ChooseAttackKouho(), nullptr);
}

TEST_F(CpuTest, EveryWeaponDealingNothingLeavesTheLastTriedEquipped)
{
    StoryMembers story(40);
    LoadMap(story.terrain, Plain(8, 8));
    Person* unit = Unit(story, 1, 2, 2);
    Item* first = Give(unit, {BUKI_KEN, 1, 1, 1});
    Give(unit, {BUKI_YUMI, 1, 2, 2, "てつの弓"_sj}, false); // not for distance 1
    Item* last = Give(unit, {BUKI_ONO, 1, 1, 1, "てつの斧"_sj}, false);
    unit->equipped = first;
    Person* foe = Unit(story, 0, 3, 2);
    foe->defence = 30;
    story.MakeStage();
    MoveCells(unit, {});
    const Decision d = Decide(story, unit);
    ASSERT_EQ(d.result, CPU_ATTACK);
    EXPECT_EQ(unit->equipped, last);
}

TEST_F(CpuTest, HealersAndTheBehaviourTypes)
{
    // A class-2 healer builds no attack candidates; as A it heals.
    {
        StoryMembers story(40);
        LoadMap(story.terrain, Plain(8, 8));
        Person* healer = Unit(story, 1, 2, 2, 20, JOB_SOURYO);
        Give(healer, {});
        Give(healer, {BUKI_TUE, 0, 1, 1, "ライブ"_sj}, false);
        Person* wounded = Unit(story, 1, 5, 2);
        wounded->HP = 5;
        Unit(story, 1, 6, 6); // at full HP: no candidate
        Unit(story, 0, 3, 2); // a foe beside it
        StageState& stage = story.MakeStage();
        MoveCells(healer, {{4, 2}, {6, 5}});
        const Decision d = Decide(story, healer);
        EXPECT_TRUE(stage.Computer()->attackKouho.empty());
        ASSERT_EQ(stage.Computer()->healKouho.size(), 1u);
        EXPECT_EQ(d.result, CPU_HEAL);
        EXPECT_EQ(d.target, wounded);
        EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(4, 2));
        // G heals as well; C and an unknown type do nothing.
        healer->cpuType = CPU_TYPE_G;
        EXPECT_EQ(Decide(story, healer).result, CPU_HEAL);
        for (int type : {static_cast<int>(CPU_TYPE_C), 3, 4, 8}) {
            healer->cpuType = type;
            EXPECT_EQ(Decide(story, healer).result, CPU_NONE) << type;
        }
    }
    // C attacks only from its own cell; B walks toward the nearest foe.
    {
        StoryMembers story(40);
        LoadMap(story.terrain, Plain(12, 12));
        Person* unit = Unit(story, 1, 2, 2);
        Give(unit, {});
        Person* near = Unit(story, 0, 4, 2);
        Person* far = Unit(story, 0, 9, 9);
        story.MakeStage();
        MoveCells(unit, {{3, 2}});
        unit->cpuType = CPU_TYPE_C;
        EXPECT_EQ(Decide(story, unit).result, CPU_NONE); // (3, 2) reaches, (2, 2) does not
        near->mapX = 2;
        near->mapY = 3;
        Decision d = Decide(story, unit);
        EXPECT_EQ(d.result, CPU_ATTACK);
        EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(2, 2));

        unit->cpuType = CPU_TYPE_B;
        MoveCells(unit, {});
        near->mapX = 6.4; // truncated to 6, 7
        near->mapY = 7.6;
        d = Decide(story, unit);
        EXPECT_EQ(d.result, CPU_WALK);
        EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(6, 7));
        EXPECT_EQ(d.target, nullptr);
        near->HP = far->HP = 0; // no foe left at the phase's start
        EXPECT_EQ(Decide(story, unit).result, CPU_NONE);
    }
}

TEST_F(CpuTest, MapRulesOfTypeF)
{
    // Map 5: characters 25, 28 and 29 hold still even with a foe beside them.
    {
        StoryMembers story(5);
        LoadMap(story.terrain, Plain(8, 8));
        Person* unit = Unit(story, 1, 2, 2);
        unit->cpuType = CPU_TYPE_F;
        Give(unit, {});
        Unit(story, 0, 3, 2);
        story.MakeStage();
        MoveCells(unit, {});
        for (int chara : {25, 28, 29}) {
            unit->charaId = chara;
            EXPECT_EQ(Decide(story, unit).result, CPU_NONE) << chara;
        }
        unit->charaId = 26;
        EXPECT_EQ(Decide(story, unit).result, CPU_ATTACK);
    }
    // Map 8: 47 and 48 go for 19, then 31.
    {
        StoryMembers story(8);
        LoadMap(story.terrain, Plain(12, 12));
        Person* unit = Unit(story, 1, 2, 2);
        unit->cpuType = CPU_TYPE_F;
        unit->charaId = 47;
        Give(unit, {});
        Person* other = Unit(story, 0, 3, 2);
        other->defence = 0; // the easier target
        Person* c31 = Unit(story, 0, 2, 3);
        c31->charaId = 31;
        Person* c19 = Unit(story, 0, 9, 9);
        c19->charaId = 19;
        story.MakeStage();
        MoveCells(unit, {});
        Decision d = Decide(story, unit);
        EXPECT_EQ(d.result, CPU_ATTACK);
        EXPECT_EQ(d.target, c31); // 19 is out of reach
        c31->mapX = 10;           // now neither is in reach: walk toward 19
        c19->mapX = 8.7;
        d = Decide(story, unit);
        EXPECT_EQ(d.result, CPU_WALK);
        EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(8, 9));
        c19->HP = 0; // then 31
        d = Decide(story, unit);
        EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(10, 3));
        unit->charaId = 46; // anyone else as A
        d = Decide(story, unit);
        EXPECT_EQ(d.result, CPU_ATTACK);
        EXPECT_EQ(d.target, other);
    }
}

TEST_F(CpuTest, TheThief)
{
    // Map 5 (exit cell (0, 1)): a village at (7, 2), a chest at (2, 7), a wall
    // across row 4 from column 1.
    StoryMembers story(5);
    std::vector<std::string> rows = Plain(10, 10);
    rows[4] = ".ccccccccc";
    LoadMap(story.terrain, rows, "{7, 2, 2, 291}, {7, 2, 3, 700}, {2, 7, 2, 323}");
    Person* thief = Unit(story, 1, 7, 6, 20, JOB_TOUZOKU);
    thief->cpuType = CPU_TYPE_Z;
    thief->move = 6;
    Give(thief, {});
    StageState& stage = story.MakeStage();
    MoveCells(thief, {{2, 7}, {6, 6}});

    // The village is reached around the wall's west end: 18 steps from (7, 6).
    std::vector<Zahyou> route;
    ASSERT_TRUE(stage.SearchRoute(thief, route, 7, 2, true));
    ASSERT_EQ(route.size(), 19u);
    Decision d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_WALK);
    // Six steps along the route from the thief.
    EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(route[18 - 6].x, route[18 - 6].y));
    thief->move = 18;
    d = Decide(story, thief);
    EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(7, 2));

    // No village: the chest among its move cells is taken at once.
    story.terrain->SetMasIndex(2, 7, 2, 3322);
    d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_WALK);
    EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(2, 7));
    // A player unit on it is fought as by a B unit (out of reach: walk to it).
    Person* guard = Unit(story, 0, 2, 7);
    d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_WALK);
    EXPECT_EQ(d.target, nullptr);
    MoveCells(thief, {{2, 6}});
    d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_ATTACK);
    EXPECT_EQ(d.target, guard);
    guard->HP = 0;

    // Nothing left to loot: a walk with no cell.
    story.terrain->SetMasIndex(2, 2, 7, 3324);
    d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_WALK);
    EXPECT_EQ(d.x, -1);

    // Loot in hand: the exit cell, and off the map from the edge only.
    Give(thief, {Item::kNoWeaponKind, 0, 0, 0, "きずぐすり"_sj}, false)->dropFlag = 1;
    d = Decide(story, thief);
    EXPECT_EQ(d.result, CPU_WALK);
    EXPECT_EQ(std::make_pair(d.x, d.y), std::make_pair(0, 1));
    for (auto [x, y] : {std::pair{0, 5}, {9, 5}, {5, 0}, {5, 9}}) {
        thief->mapX = x;
        thief->mapY = y;
        EXPECT_EQ(Decide(story, thief).result, CPU_LEAVE) << x << "," << y;
    }
}

TEST_F(CpuTest, RouteSearchOrderAndEndFirstRoute)
{
    StoryMembers story(40);
    std::vector<std::string> rows = Plain(8, 6);
    rows[0][5] = 'f'; // a forest costs 2
    LoadMap(story.terrain, rows);
    Person* unit = Unit(story, 1, 2, 2);
    unit->move = 2; // the search is not limited by the move
    Give(unit, {});
    StageState& stage = story.MakeStage();

    auto cells = [](const std::vector<Zahyou>& route) {
        std::vector<std::tuple<int, int, int, int>> out;
        for (const Zahyou& z : route) out.emplace_back(z.x, z.y, z.value, z.kind);
        return out;
    };
    using Cells = std::vector<std::tuple<int, int, int, int>>;
    std::vector<Zahyou> route;
    // Right before down: (3, 3) through (3, 2).
    ASSERT_TRUE(stage.SearchRoute(unit, route, 3, 3, true));
    EXPECT_EQ(cells(route), (Cells{{3, 3, 2, 0}, {3, 2, 1, 2}, {2, 2, 0, -1}}));
    // Left before up; the forest's cost counts.
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 5, 0, true));
    EXPECT_EQ(std::make_tuple(route.front().x, route.front().y, route.front().value), std::make_tuple(5, 0, 6));
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 1, 1, true));
    EXPECT_EQ(cells(route), (Cells{{1, 1, 2, 3}, {1, 2, 1, 1}, {2, 2, 0, -1}}));
    // Appended to what the route holds.
    ASSERT_TRUE(stage.SearchRoute(unit, route, 2, 3, true));
    EXPECT_EQ(route.size(), 5u);

    // A unit of the other side blocks; one of its own does not; the target
    // cell itself is always entered with `exact`.
    Person* foe = Unit(story, 0, 3, 2);
    Unit(story, 1, 2, 3);
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 4, 2, true));
    EXPECT_EQ(route.size(), 5u); // around the foe
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 3, 2, true));
    EXPECT_EQ(route.size(), 2u);

    // Without `exact`: the first cell from which a weapon reaches.
    foe->HP = 0;
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 7, 2, false));
    EXPECT_EQ(std::make_pair(route.front().x, route.front().y), std::make_pair(6, 2));
    Give(unit, {BUKI_YUMI, 5, 2, 3, "てつの弓"_sj}, false);
    route.clear();
    ASSERT_TRUE(stage.SearchRoute(unit, route, 7, 2, false));
    EXPECT_EQ(std::make_pair(route.front().x, route.front().y), std::make_pair(4, 2));
    // No usable weapon: no route; an unreachable cell: none either.
    for (Item* item : unit->items) item->kind = BUKI_TUE;
    route.clear();
    EXPECT_FALSE(stage.SearchRoute(unit, route, 7, 2, false));
    EXPECT_TRUE(route.empty());
    EXPECT_FALSE(stage.SearchRoute(unit, route, 20, 2, true));
}

TEST_F(CpuTest, TheComputersUnitsActOneByOneInListOrder)
{
    gametest::TraceFile trace;
    StoryMembers story(3);
    LoadMap(story.terrain, Plain(8, 8));
    Person* foe = Unit(story, 0, 6, 1);
    Person* fallen = Unit(story, 1, 3, 3, 0);
    Person* idle = Unit(story, 1, 1, 1); // type C with no foe beside it
    idle->cpuType = CPU_TYPE_C;
    Give(idle, {});
    Person* striker = Unit(story, 1, 5, 1); // type A beside the foe
    Give(striker, {});
    Person* thief = Unit(story, 1, 1, 6, 20, JOB_TOUZOKU); // nothing to loot on this map
    thief->cpuType = CPU_TYPE_Z;
    StageState& stage = story.MakeStage();
    (void)fallen;
    stage.EnterPhase(0);
    stage.EnterMode(STAGE_NORMAL);
    Sides(*stage.Computer(), story.units);

    // The first living unit is picked; its decision (made at once at game
    // speed 2) brings the cursor to it; nothing to do ends its turn.
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.CurrentPerson(), idle);
    EXPECT_EQ(stage.CpuDecision(), 8);
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.CpuDecision(), CPU_NONE);
    EXPECT_EQ(std::make_pair(story.cursorX, story.cursorY), std::make_pair(1.0, 1.0));
    stage.EnemyNormalMove();
    EXPECT_EQ(idle->acted, 1);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);

    // The striker attacks from its own cell: the walk starts, the cursor on the foe.
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.CurrentPerson(), striker);
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.CpuDecision(), CPU_ATTACK);
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.Mode(), STAGE_WALK);
    EXPECT_EQ(striker->target, foe);
    EXPECT_EQ(stage.CpuTargetCell(), std::make_pair(6, 1));
    EXPECT_EQ(std::make_pair(story.cursorX, story.cursorY), std::make_pair(6.0, 1.0));
    striker->acted = 1;
    stage.EnterMode(STAGE_NORMAL, nullptr);

    // A thief with nothing to loot walks nowhere: its turn ends, and the
    // striker's cell is not taken for it.
    stage.EnemyNormalMove();
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.CurrentPerson(), thief);
    EXPECT_EQ(stage.CpuDecision(), CPU_NONE);
    EXPECT_EQ(stage.CpuMoveCell(), std::make_pair(-1, -1));
    stage.EnemyNormalMove();
    EXPECT_EQ(thief->acted, 1);
    EXPECT_EQ(std::make_pair(thief->mapX, thief->mapY), std::make_pair(1.0, 6.0));

    // Nobody left: the player's phase starts.
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.Mode(), STAGE_PLAYER_TURN_START);
    EXPECT_EQ(trace.Lines("stage think"),
              (std::vector<std::string>{"stage think 1 1 7 -1 -1 -1 -1", "stage think 5 1 1 5 1 6 1",
                                        "stage think 1 6 7 -1 -1 -1 -1"}));

    // Every computer unit dead: mode 3 on the first call.
    for (Person* p : story.units) {
        p->acted = 0;
        if (p->side == 1) p->HP = 0;
    }
    stage.EnterMode(STAGE_NORMAL);
    stage.EnemyNormalMove();
    EXPECT_EQ(stage.Mode(), STAGE_PLAYER_TURN_START);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
}

TEST_F(CpuTest, AComputerUnitWalksItsRouteAndFightsAtItsEnd)
{
    StoryMembers story(3);
    LoadMap(story.terrain, Plain(8, 8));
    Person* foe = Unit(story, 0, 6, 1);
    Person* walker = Unit(story, 1, 1, 1);
    Give(walker, {});
    StageState& stage = story.MakeStage();
    stage.EnterPhase(0);
    stage.EnterMode(STAGE_NORMAL);
    Sides(*stage.Computer(), story.units);

    stage.EnemyNormalMove(); // picked
    stage.EnemyNormalMove(); // decided: attack from a cell beside the foe
    ASSERT_EQ(stage.CpuDecision(), CPU_ATTACK);
    stage.EnemyNormalMove(); // the route to that cell, the walk
    ASSERT_EQ(stage.Mode(), STAGE_WALK);
    ASSERT_FALSE(walker->route.empty());
    EXPECT_EQ(std::make_pair(walker->route.front().x, walker->route.front().y), stage.CpuMoveCell());
    for (int frame = 0; frame < 60 && stage.Mode() == STAGE_WALK; ++frame) stage.WalkMove();
    EXPECT_EQ(stage.Mode(), STAGE_BATTLE);
    EXPECT_EQ(std::make_pair(walker->mapX, walker->mapY), std::make_pair(5.0, 1.0));
    EXPECT_EQ(stage.Battle()->attacker, walker);
    EXPECT_EQ(stage.Battle()->defender, foe);
}

TEST_F(CpuTest, DestinationsOfComputerUnits)
{
    StoryMembers story(3);
    LoadMap(story.terrain, Plain(8, 8));
    Person* unit = Unit(story, 1, 1, 1);
    Give(unit, {});
    Unit(story, 0, 6, 1);
    Person* ally = Unit(story, 1, 7, 7);
    StageState& stage = story.MakeStage();
    stage.EnterMode(stage.Mode(), unit);
    MoveCells(unit, {{2, 1}, {3, 1}, {3, 2}, {1, 2}});
    const std::vector<Zahyou> cells = unit->moveCells;

    struct Case {
        const char* what;
        int tx, ty;
        bool toward;
        std::pair<int, int> allyAt;
        int cpuType, job;
        std::pair<int, int> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"a free cell it reaches", 3, 2, true, {7, 7}, CPU_TYPE_A, JOB_YOUHEI, {3, 2}},
             {"the farthest reachable cell toward the foe", 6, 1, true, {7, 7}, CPU_TYPE_A, JOB_YOUHEI, {3, 1}},
             {"a free cell beside an ally on the route", 6, 1, true, {3, 1}, CPU_TYPE_A, JOB_YOUHEI, {3, 2}},
             {"the nearest free cell", 6, 6, false, {7, 7}, CPU_TYPE_A, JOB_YOUHEI, {3, 2}},
             {"no route: the nearest free cell", 40, 1, true, {7, 7}, CPU_TYPE_A, JOB_YOUHEI, {3, 1}},
             {"no route for a fleeing thief: its own cell", 40, 1, true, {7, 7}, CPU_TYPE_Z, JOB_TOUZOKU, {1, 1}},
         }) {
        SCOPED_TRACE(c.what);
        ally->mapX = c.allyAt.first;
        ally->mapY = c.allyAt.second;
        unit->cpuType = c.cpuType;
        unit->job = c.job;
        const Zahyou to = stage.GetNPCDestination(unit, cells, c.tx, c.ty, c.toward);
        EXPECT_EQ(std::make_pair(to.x, to.y), c.expected);
    }
}

TEST_F(CpuTest, ThePlayersFreeStep)
{
    StoryMembers story(3);
    LoadMap(story.terrain, Plain(8, 8));
    Person* ours = Unit(story, 0, 2, 2);
    Person* foe = Unit(story, 1, 5, 5);
    StageState& stage = story.MakeStage();
    stage.EnterPhase(1);
    auto press = [&](int pad, double x, double y, Person* hovered) {
        gPadState = pad;
        gDecideLock = gXLock = gYLock = 0;
        story.cursorX = x;
        story.cursorY = y;
        stage.EnterHover(hovered);
        stage.EnterMode(STAGE_NORMAL);
        stage.NormalMove();
        gPadState = 0;
    };

    press(PAD_DECIDE, 0, 0, nullptr); // an empty cell: the turn menu
    EXPECT_EQ(stage.Mode(), STAGE_TURN_COMMAND);
    EXPECT_EQ(gDecideLock, 1);
    press(PAD_DECIDE, 5, 5, foe); // a foe: its status
    EXPECT_EQ(stage.Mode(), STAGE_STATUS);
    EXPECT_EQ(stage.StatusPerson(), foe);
    EXPECT_EQ(stage.SavedMode(), STAGE_NORMAL);
    ours->acted = 1; // a unit that has acted: the turn menu
    press(PAD_DECIDE, 2, 2, ours);
    EXPECT_EQ(stage.Mode(), STAGE_TURN_COMMAND);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    ours->acted = 0;
    press(PAD_DECIDE, 2, 2, ours); // chosen
    EXPECT_EQ(stage.CurrentPerson(), ours);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    ours->moveStartX = ours->moveStartY = -1;
    press(PAD_DECIDE, 2, 2, ours); // its own cell: the walk ends at once
    EXPECT_EQ(stage.Mode(), STAGE_WALK);
    EXPECT_EQ(std::make_pair(ours->moveStartX, ours->moveStartY), std::make_pair(2.0, 2.0));

    // Another cell: the route is built toward it and the walk starts at once;
    // a cell held by a unit or outside the move cells builds none.
    stage.CalcRange(ours, false);
    ours->route.clear();
    press(PAD_DECIDE, 5, 5, nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_TRUE(ours->route.empty());
    press(PAD_DECIDE, 7, 7, nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_TRUE(ours->route.empty());
    press(PAD_DECIDE, 4, 3, nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_WALK);
    ASSERT_EQ(ours->route.size(), 3u);
    EXPECT_EQ(std::make_pair(ours->route.front().x, ours->route.front().y), std::make_pair(4, 3));
    EXPECT_EQ(std::make_pair(ours->route.back().x, ours->route.back().y), std::make_pair(3, 2)); // right first
    // A second cell replaces the route rather than adding to it.
    press(PAD_DECIDE, 2, 4, nullptr);
    ASSERT_EQ(ours->route.size(), 2u);
    EXPECT_EQ(std::make_pair(ours->route.front().x, ours->route.front().y), std::make_pair(2, 4));
    ours->route.clear();

    press(PAD_Y, 5, 5, foe);
    EXPECT_EQ(stage.Mode(), STAGE_STATUS);
    EXPECT_EQ(gYLock, 1);
    press(PAD_X, 5, 5, nullptr);
    EXPECT_TRUE(stage.EnemyRangeShown());
    press(PAD_X, 5, 5, nullptr);
    EXPECT_FALSE(stage.EnemyRangeShown());
    stage.EnterMode(stage.Mode(), nullptr);
    gDecideLock = gXLock = gYLock = 0;
}

} // namespace
