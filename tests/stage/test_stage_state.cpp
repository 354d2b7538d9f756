// The map scene as the story scene builds it: its state after construction,
// the phase music and talk lists by map, the per-map grids, and the unit
// look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/Cpu.h"
#include "battle/ItemWaku.h"
#include "battle/LevelUp.h"
#include "core/Actor.h"
#include "core/CommandWaku.h"
#include "core/LuaHost.h"

#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

class StageStateTest : public GameFixture {};

TEST_F(StageStateTest, ANewSceneWaitsForTheStoryWithItsWindowsAndComputerPlayer)
{
    for (int map : {-1, 0, 1, 6}) {
        SCOPED_TRACE(map);
        StoryMembers story(map);
        Person* unit = story.Place("ラディス"_sj, 1, 4, 4, 0);
        ASSERT_NE(unit, nullptr);
        StageState& stage = story.MakeStage();

        EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
        EXPECT_EQ(stage.SavedMode(), 0);
        EXPECT_TRUE(stage.Label().empty());
        EXPECT_EQ(stage.Phase(), 1);
        EXPECT_EQ(stage.Turn(), 0u);
        EXPECT_EQ(stage.CpuDecision(), 8);
        EXPECT_EQ(stage.SavedZoom(), -1.0);
        EXPECT_EQ(stage.OwnState(), STATE_PLAY);
        EXPECT_EQ(stage.NextState(), STATE_PLAY);
        EXPECT_FALSE(stage.SwitchingEnabled());
        EXPECT_EQ(stage.ScriptName(), "stage.bin");
        for (int m = 0; m < StageState::kGridMaps; ++m)
            for (int v = 0; v < StageState::kGridValues; ++v) {
                EXPECT_EQ(stage.GetMapStateValue(m, v), 0);
                EXPECT_EQ(stage.GetEventDone(m, v), 0);
            }
        for (unsigned char cell : stage.ReachGrid()) ASSERT_EQ(cell, 0);
        EXPECT_EQ(stage.TalkLists().size(), 35u);

        // The story scene's members are the scene's, not copies.
        EXPECT_EQ(stage.Terrain(), story.terrain);
        EXPECT_EQ(stage.Units(), &story.units);
        EXPECT_EQ(stage.ArmyList(), &story.army);
        EXPECT_EQ(stage.CursorX(), &story.cursorX);
        EXPECT_EQ(stage.EngunList(), &story.engun);
        EXPECT_EQ(stage.Convoy(), &story.convoy);

        // The computer player of the stage, with the first lock.
        ASSERT_NE(stage.Computer(), nullptr);
        EXPECT_EQ(stage.Computer()->mapId, map);
        EXPECT_EQ(stage.Computer()->units, &story.units);
        EXPECT_EQ(stage.Computer()->terrain, story.terrain);
        EXPECT_EQ(stage.Computer()->thinkDelay, 14);
        EXPECT_EQ(stage.Computer()->lock, stage.CpuLock());
        EXPECT_EQ(stage.Computer()->cursorY, &story.cursorY);

        // The scene's one battle, on its terrain and cursor.
        ASSERT_NE(stage.Battle(), nullptr);
        EXPECT_EQ(stage.Battle()->terrain, story.terrain);
        EXPECT_EQ(stage.Battle()->cursorX, &story.cursorX);
        EXPECT_EQ(stage.Battle()->cursorY, &story.cursorY);

        // Cursor and windows.
        ASSERT_NE(stage.Cursor(), nullptr);
        EXPECT_EQ(stage.Cursor()->ImageId(), 100006);
        EXPECT_EQ(stage.Cursor()->framesPerCell, 90);
        // The windows are made with their sizes but no rows: they stay shut
        // until a menu fills one.
        ASSERT_NE(stage.CommandWindow(), nullptr);
        EXPECT_EQ(stage.CommandWindow()->TargetWidth(), 200);
        EXPECT_EQ(stage.CommandWindow()->TargetHeight(), 100);
        EXPECT_TRUE(stage.CommandWindow()->IsShut());
        EXPECT_EQ(stage.CommandWindow()->framesPerCell, 40);
        ASSERT_NE(stage.ItemActionWindow(), nullptr);
        EXPECT_EQ(stage.ItemActionWindow()->TargetWidth(), 60);
        EXPECT_EQ(stage.ItemActionWindow()->TargetHeight(), 40);
        EXPECT_EQ(stage.ItemActionWindow()->centreX, 550);
        ASSERT_NE(stage.ItemWindow(), nullptr);
        ASSERT_NE(stage.StaffWindow(), nullptr);
        EXPECT_EQ(stage.StaffWindow()->priceShown, 0);
        EXPECT_EQ(stage.ConfirmWindow(), nullptr);
        EXPECT_EQ(stage.MessageWindow(), nullptr);
        EXPECT_EQ(stage.ClassChange(), nullptr);

        const std::string expected = map == 0   ? "敵軍の全滅"_sj
                                     : map == 6 ? "リシェルの救出"_sj
                                     : map >= 1 ? "敵陣の制圧"_sj
                                                : "";
        EXPECT_EQ(stage.VictoryText(), expected);
    }
    EXPECT_TRUE(Boxes().empty());
}

// Music by map id; map 16 switches both phases to 60037 once character 42
// (the first of the list) and a character 43 on the map both show 0 HP.
TEST_F(StageStateTest, PhaseMusicByMap)
{
    struct Row {
        int map;
        int player;
        int enemy;
    };
    const Row rows[] = {
        {0, 60001, 60002},  {1, 60003, 60002},  {2, 60003, 60002},  {3, 60003, 60002},  {4, 60003, 60002},
        {5, 60001, 60002},  {6, 60003, 60002},  {7, 60003, 60002},  {8, 60018, 60004},  {9, 60018, 60004},
        {10, 60001, 60004}, {11, 60018, 60004}, {12, 60018, 60004}, {13, 60018, 60004}, {14, 60018, 60004},
        {15, 60001, 60004}, {16, 60020, 60004}, {17, 60001, 60031}, {18, 60020, 60032}, {19, 60021, 60031},
        {20, 60020, 60032}, {21, 60021, 60030}, {22, 60020, 60031}, {23, 60021, 60030}, {24, 60034, 60033},
        {25, 60020, 60019},
    };
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    for (const Row& row : rows) {
        story.chapter = row.map;
        stage.SetPhaseMusic();
        EXPECT_EQ(stage.PlayerMusic(), row.player) << row.map;
        EXPECT_EQ(stage.EnemyMusic(), row.enemy) << row.map;
    }

    // Map 16's rule.
    story.chapter = 16;
    Person* first42 = story.Bare(42, 1, 1, 10);
    Person* second42 = story.Bare(42, 2, 1, 0);
    Person* brother = story.Bare(43, 3, 1, 10);
    struct Case {
        unsigned first42Shown;
        unsigned brotherShown;
        bool brotherOnMap;
        int music;
    };
    const Case cases[] = {
        {0, 0, true, 60037},  // both down
        {5, 0, true, 60004},  // the first 42 still stands (a fallen second one does not count)
        {0, 3, true, 60004},  // 43 stands
        {0, 0, false, 60004}, // no 43 on the map
    };
    for (const Case& c : cases) {
        first42->shownHP = c.first42Shown;
        second42->shownHP = 0;
        brother->shownHP = c.brotherShown;
        if (!c.brotherOnMap) RemovePerson(story.units, brother);
        stage.SetPhaseMusic();
        EXPECT_EQ(stage.EnemyMusic(), c.music) << c.first42Shown << " " << c.brotherShown << " " << c.brotherOnMap;
        EXPECT_EQ(stage.PlayerMusic(), c.music == 60037 ? 60037 : 60020);
    }
}

TEST_F(StageStateTest, TalkListsHoldTheCurrentMapsStoryPairs)
{
    struct Expect {
        int map;
        std::vector<TalkEntry> entries;
    };
    const Expect cases[] = {
        {2, {{0, 22, 1500}, {22, 53, 1501}, {0, 53, 1502}}},
        {16, {{42, 45, 1500}, {43, 45, 1501}, {8, 9, 1502}, {42, 45, 1503}, {43, 45, 1504}}},
        {3, {}},
        {29, {{3, 54, 1500}, {54, 44, 1501}}},
    };
    for (const Expect& e : cases) {
        StoryMembers story(e.map);
        StageState& stage = story.MakeStage();
        ASSERT_EQ(stage.TalkLists().size(), 35u);
        const std::vector<TalkEntry>& list = stage.TalkList(e.map);
        ASSERT_EQ(list.size(), e.entries.size()) << e.map;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].speaker, e.entries[i].speaker) << e.map << " " << i;
            EXPECT_EQ(list[i].listener, e.entries[i].listener) << e.map << " " << i;
            EXPECT_EQ(list[i].event, e.entries[i].event) << e.map << " " << i;
        }
        // Only the current map's list is filled.
        std::size_t total = 0;
        for (const auto& l : stage.TalkLists()) total += l.size();
        EXPECT_EQ(total, e.entries.size());
    }
}

// A chapter number from a save may be anything: ids outside the grids and
// talk lists read 0 or nothing and take no writes.
TEST_F(StageStateTest, MapIdsOutsideTheGridsNeitherReadNorWriteBeyondThem)
{
    for (int map : {30, 35, -1, 1000}) {
        SCOPED_TRACE(map);
        StoryMembers story(map);
        StageState& stage = story.MakeStage();
        EXPECT_EQ(stage.VictoryText(), map >= 1 ? "敵陣の制圧"_sj : "");
        stage.SetMapStateValue(map, 0, 7);
        stage.SetEventDone(map, 19, 1);
        stage.SetMapStateValue(0, 20, 7);
        stage.SetEventDone(0, -1, 1);
        EXPECT_EQ(stage.GetMapStateValue(map, 0), 0);
        EXPECT_EQ(stage.GetEventDone(map, 19), 0);
        EXPECT_EQ(stage.GetMapStateValue(0, 20), 0);
        for (int m = 0; m < StageState::kGridMaps; ++m)
            for (int v = 0; v < StageState::kGridValues; ++v) {
                ASSERT_EQ(stage.GetMapStateValue(m, v), 0);
                ASSERT_EQ(stage.GetEventDone(m, v), 0);
            }
        EXPECT_TRUE(stage.TalkList(map).empty());
        stage.TalkList(map).push_back({1, 2, 3});
        if (map >= 35 || map < 0) {
            EXPECT_TRUE(stage.TalkList(map).empty()); // it landed in a scratch list
            for (const auto& list : stage.TalkLists()) EXPECT_TRUE(list.empty());
        } else {
            EXPECT_EQ(stage.TalkLists()[map].size(), 1u); // maps 30..34 have talk lists
        }
    }
    StoryMembers story(29);
    StageState& stage = story.MakeStage();
    stage.SetMapStateValue(29, 19, 5);
    stage.SetEventDone(29, 19, 1);
    EXPECT_EQ(stage.GetMapStateValue(29, 19), 5);
    EXPECT_EQ(stage.GetEventDone(29, 19), 1);
}

// The story scene may end the map while a class change is still on screen:
// the scene deletes it with itself.
TEST_F(StageStateTest, AClassChangeStillOpenGoesWithTheScene)
{
    struct WatchedClassUp : ClassUp {
        WatchedClassUp(Person* unitArg, bool* deletedArg) : ClassUp(unitArg), deleted(deletedArg) {}
        ~WatchedClassUp() override { *deleted = true; }
        bool* deleted;
    };
    bool deleted = false;
    {
        StoryMembers story(30);
        Person* unit = story.Place("ラディス"_sj, 10, 4, 4, 0);
        ASSERT_NE(unit, nullptr);
        StageState& stage = story.MakeStage();
        stage.EnterMode(STAGE_CLASS_CHANGE);
        stage.EnterClassChange(new WatchedClassUp(unit, &deleted));
    }
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageStateTest, LookUpsFindLivingUnitsOnCellsAndAnyUnitById)
{
    StoryMembers story(0);
    Person* fallen = story.Bare(5, 2, 4, 0);
    Person* first = story.Bare(5, 2, 4, 10);
    Person* second = story.Bare(6, 2, 4, 10);
    Person* edge = story.Bare(7, -1, 0, 10);
    Person* walking = story.Bare(8, 3.5, 4, 10); // between cells: rounds to 4
    second->side = 1;
    StageState& stage = story.MakeStage();

    // Rounded cells, first living unit in list order.
    EXPECT_EQ(stage.GetPersonOnMasu(2.4, 3.6), first);
    EXPECT_EQ(stage.GetPersonOnMasu(2, 4), first);
    EXPECT_EQ(stage.GetPersonOnMasu2(1.6, 4.4), first);
    EXPECT_EQ(stage.GetPersonOnMasu(-0.5, 0), edge); // looks for cell (-1, 0)
    EXPECT_EQ(stage.GetPersonOnMasu(4.4, 4), walking);
    EXPECT_EQ(stage.GetPersonOnMasu(5, 5), nullptr);
    first->HP = 0;
    second->HP = 0;
    EXPECT_EQ(stage.GetPersonOnMasu(2, 4), nullptr); // fallen units are never found on a cell
    first->HP = second->HP = 10;

    // By side, exact positions only.
    EXPECT_EQ(stage.GetSidePersonOnMasu(2, 4, 1), second);
    EXPECT_EQ(stage.GetSidePersonOnMasu(2, 4, 0), first);
    EXPECT_EQ(stage.GetSidePersonOnMasu(2.4, 4, 0), nullptr);
    EXPECT_EQ(stage.GetSidePersonOnMasu(3.5, 4, 0), walking);

    // By id, living or not.
    EXPECT_EQ(stage.GetPersonFromId(5), fallen);
    EXPECT_EQ(stage.GetPersonFromId(99), nullptr);
    std::vector<Person*> found{edge};
    stage.GetPersonsFromId(5, found);
    EXPECT_EQ(found, (std::vector<Person*>{edge, fallen, first}));

    // The cursor onto a unit, rounded half away from zero.
    stage.SetCursorToPerson(walking);
    EXPECT_EQ(story.cursorX, 4.0);
    EXPECT_EQ(story.cursorY, 4.0);
    walking->mapX = -2.5;
    stage.SetCursorToPerson(walking);
    EXPECT_EQ(story.cursorX, -3.0);

    for (Person* p : story.units) p->facing = 1;
    stage.ResetFacing();
    for (Person* p : story.units) EXPECT_EQ(p->facing, 4);
}

// The unit operations the queries use: the move of the form in effect and the
// rounded cell.
TEST(StagePersonTest, MoveOfTheFormAndRoundedCell)
{
    Person unit, form;
    unit.move = 5;
    form.move = 8;
    EXPECT_EQ(unit.GetMove(), 5);
    unit.transformLink = &form;
    EXPECT_EQ(unit.GetMove(), 8);
    const struct {
        double x, y;
        int cx, cy;
    } cases[] = {{2.5, 3.49, 3, 3}, {-0.5, -1.5, -1, -2}, {4.0, 0.0, 4, 0}, {6.51, 2.5, 7, 3}};
    for (const auto& c : cases) {
        unit.mapX = c.x;
        unit.mapY = c.y;
        EXPECT_EQ(unit.GetMasX(), c.cx) << c.x;
        EXPECT_EQ(unit.GetMasY(), c.cy) << c.y;
    }
}

// Move runs every unit's step, then the stage script's "Move", and keeps the scene.
TEST_F(StageStateTest, MoveStepsTheUnitsAndStaysTheScene)
{
    StoryMembers story(0);
    Person* unit = story.Bare(0, 4, 4, 10);
    unit->shownHP = 10;
    unit->HP = 4;
    StageState& stage = story.MakeStage();
    for (int i = 0; i < 60; ++i) EXPECT_EQ(stage.Move(0), &stage);
    EXPECT_LT(unit->shownHP, 10u); // the shown HP follows the HP
    EXPECT_EQ(stage.NextState(), STATE_PLAY);
    EXPECT_TRUE(Boxes().empty());
}

// Waiting for range workers: none running returns at once; finished ones are
// closed and dropped.
DWORD Finish(LPVOID arg)
{
    *static_cast<int*>(arg) = 1;
    return 0;
}

TEST_F(StageStateTest, ReapingClosesFinishedWorkers)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    stage.WaitAllRangeThread();
    EXPECT_EQ(stage.RangeThreadCount(), 0u);
    int done[3] = {};
    for (int& d : done) stage.AdoptRangeThread(CreateThread(nullptr, 0, Finish, &d, 0, nullptr));
    stage.WaitAllRangeThread();
    EXPECT_EQ(stage.RangeThreadCount(), 0u);
    for (int d : done) EXPECT_EQ(d, 1);
}

} // namespace
