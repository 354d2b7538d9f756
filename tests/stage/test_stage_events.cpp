// The stage check of every frame: defeat, the rout of the first map, the
// numbered events of each map with the rules that exclude one another or only
// act, and the hand-over of an event's label to the story scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "rules/Item.h"
#include "stage/StageEventNames.h"

#include "EventMapScript.h"
#include "StageFixture.h"
#include "TitleTestSupport.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

constexpr int kNothing = StageState::kNoStageEvent;

class StageEventTest : public GameFixture {};

// A scene on map `map` with the leader standing and one enemy left.
struct EventScene {
    explicit EventScene(int map) : story(0)
    {
        story.chapter = map;
        leader = story.Bare(0, 1, 1, 20);
        enemy = story.Bare(120, 8, 8, 20);
        enemy->side = 1;
    }
    StageState& Stage()
    {
        StageState& stage = story.stage ? *story.stage : story.MakeStage();
        return stage;
    }
    StoryMembers story;
    Person* leader;
    Person* enemy;
};

// A battle in mode 2 between the current unit and its target.
void Fight(StageState& stage, Person* attacker, Person* defender)
{
    stage.EnterMode(STAGE_BATTLE, attacker);
    attacker->target = defender;
}

TEST_F(StageEventTest, DefeatAndTheRoutOfTheFirstMap)
{
    struct Case {
        const char* what;
        int map;
        int mode;
        bool leader; // a unit with character id 0 on the map
        unsigned leaderShown;
        bool enemyLeft;
        unsigned turn;
        int extraChara; // -1 none
        unsigned extraShown;
        int result;
    };
    const Case cases[] = {
        {"no leader", 3, 1, false, 0, true, 1, -1, 0, -2},
        {"no leader, no enemy", 0, 1, false, 0, false, 1, -1, 0, -2},
        {"leader shown at 0", 3, 1, true, 0, true, 1, -1, 0, -2},
        {"no leader outside mode 1", 3, 6, false, 0, true, 1, -1, 0, kNothing},
        {"map 0 routed", 0, 1, true, 10, false, 1, -1, 0, -1},
        {"map 0 routed, still in the battle", 0, 2, true, 10, false, 1, -1, 0, kNothing},
        {"map 0 with an enemy", 0, 1, true, 10, true, 1, -1, 0, kNothing},
        {"map 6 without its unit 26", 6, 1, true, 10, true, 1, -1, 0, -2},
        {"map 6 with 26 standing", 6, 1, true, 10, true, 1, kMap6RescueChara, 5, kNothing},
        {"map 6 with 26 fallen", 6, 1, true, 10, true, 1, kMap6RescueChara, 0, -2},
        {"map 10, turn 21", 10, 1, true, 10, true, 21, 30, 5, -2},
        {"map 10, turn 20", 10, 1, true, 10, true, 20, 30, 5, kNothing},
        {"map 10 without 30", 10, 1, true, 10, true, 20, -1, 0, -2},
        {"map 13 without 17", 13, 1, true, 10, true, 1, -1, 0, kNothing},
        {"map 14 with 17 fallen", 14, 1, true, 10, true, 1, 17, 0, -2},
        {"map 3 routed: no clear", 3, 1, true, 10, false, 1, -1, 0, kNothing},
    };
    for (const Case& c : cases) {
        StoryMembers story(0);
        story.chapter = c.map;
        if (c.leader) story.Bare(0, 1, 1, 20)->shownHP = c.leaderShown;
        else story.Bare(3, 1, 1, 20);
        if (c.enemyLeft) story.Bare(120, 8, 8, 20)->side = 1;
        else story.Bare(121, 8, 9, 0)->side = 1; // a fallen enemy counts for nothing
        if (c.extraChara >= 0) story.Bare(c.extraChara, 2, 2, 20)->shownHP = c.extraShown;
        StageState& stage = story.MakeStage();
        stage.EnterMode(c.mode);
        stage.EnterPhase(stage.Phase(), c.turn);
        EXPECT_EQ(stage.CheckStageEvent(), c.result) << c.what;
    }
}

TEST_F(StageEventTest, NoEnemyLeftSwitchesThePhaseMusic)
{
    EventScene scene(3);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_NORMAL);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);
    EXPECT_NE(stage.PlayerMusic(), 60013);
    scene.enemy->shownHP = 0;
    for (unsigned char phase : {1, 0}) {
        stage.EnterPhase(phase);
        stage.SetPhaseMusic();
        EXPECT_EQ(stage.CheckStageEvent(), kNothing);
        EXPECT_EQ(stage.PlayerMusic(), 60013);
        EXPECT_EQ(stage.EnemyMusic(), 60013);
    }
}

// A boss's first battle fires event 0 on its first frame of mode 2; the
// story scene runs "STAGE_0" and the battle goes on with the same unit; its
// defeat fires event 1 once the battle reaches its drop phase.
TEST_F(StageEventTest, ABossBattleHandsOverItsEventOnceAndPlaysOn)
{
    EventScene scene(3);
    Person* hero = scene.story.Bare(5, 7, 8, 20);
    scene.enemy->bossValue = 25;
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_NORMAL);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);

    Fight(stage, hero, scene.enemy);
    const int n = stage.CheckStageEvent();
    ASSERT_EQ(n, 0);
    stage.ExeStageEvent(n);
    EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
    EXPECT_EQ(stage.Label(), "STAGE_0");
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    EXPECT_EQ(stage.GetEventDone(3, 0), 1);
    // The story scene's return at the end of the label.
    stage.EndLabel();
    EXPECT_EQ(stage.Mode(), STAGE_BATTLE);
    EXPECT_EQ(stage.CurrentPerson(), hero);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);

    scene.enemy->HP = scene.enemy->shownHP = 0;
    EXPECT_EQ(stage.CheckStageEvent(), kNothing); // the strikes are still on screen
    stage.Battle()->phase = 3;
    EXPECT_EQ(stage.CheckStageEvent(), 1);
    stage.ExeStageEvent(1);
    EXPECT_EQ(stage.GetEventDone(3, 1), 1);

    // Map 2 has rules of its own: 53 fighting a boss first, then any boss.
    EventScene two(2);
    Person* fighter = two.story.Bare(53, 7, 8, 20);
    two.enemy->bossValue = 25;
    StageState& second = two.Stage();
    Fight(second, two.leader, two.enemy);
    EXPECT_EQ(second.CheckStageEvent(), 1);
    second.EnterMode(second.Mode(), fighter);
    fighter->target = two.enemy;
    EXPECT_EQ(second.CheckStageEvent(), 0);
    second.SetEventDone(2, 0, 1);
    second.SetEventDone(2, 1, 1);
    two.enemy->HP = two.enemy->shownHP = 0;
    second.Battle()->phase = 3;
    EXPECT_EQ(second.CheckStageEvent(), 2);
}

TEST_F(StageEventTest, EventsAboveNineteenAreHandedOverWithoutADoneFlag)
{
    EventScene scene(3);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_NORMAL);
    stage.ExeStageEvent(1502);
    EXPECT_EQ(stage.Label(), "STAGE_1502");
    EXPECT_EQ(stage.SavedMode(), STAGE_NORMAL);
    for (int n = 0; n < StageState::kGridValues; ++n) EXPECT_EQ(stage.GetEventDone(3, n), 0) << n;
}

// Map 5: the computer phase of turn 2 and the fall of 25, 28 or 29 exclude
// one another; a missing unit sought with the default true counts as fallen.
TEST_F(StageEventTest, MapFivesTwoEventsExcludeEachOther)
{
    for (bool turnFirst : {true, false}) {
        EventScene scene(5);
        Person* guards[3] = {scene.story.Bare(25, 2, 2, 20), scene.story.Bare(28, 3, 2, 20),
                             scene.story.Bare(29, 4, 2, 20)};
        StageState& stage = scene.Stage();
        stage.EnterMode(STAGE_NORMAL);
        stage.EnterPhase(1, 2);
        EXPECT_EQ(stage.CheckStageEvent(), kNothing);
        if (turnFirst) {
            stage.EnterPhase(0);
            ASSERT_EQ(stage.CheckStageEvent(), 2);
            stage.ExeStageEvent(2);
            stage.EnterMode(STAGE_NORMAL);
            guards[1]->shownHP = 0;
        } else {
            guards[2]->shownHP = 0;
            ASSERT_EQ(stage.CheckStageEvent(), 3);
            stage.ExeStageEvent(3);
            stage.EnterMode(STAGE_NORMAL);
            stage.EnterPhase(0);
        }
        EXPECT_EQ(stage.CheckStageEvent(), kNothing) << turnFirst;
        EXPECT_EQ(stage.GetEventDone(5, 2), 1);
        EXPECT_EQ(stage.GetEventDone(5, 3), 1);
    }
    EventScene missing(5);
    StageState& stage = missing.Stage();
    stage.EnterMode(STAGE_NORMAL);
    EXPECT_EQ(stage.CheckStageEvent(), 3);
}

// Map 16: each brother's state (values 0 and 1) goes from 2 to 0 while he
// holds the bell and back from 0 to 2 without it; nothing is handed over.
TEST_F(StageEventTest, MapSixteensBellTogglesTheBrothersState)
{
    EventScene scene(16);
    Person* first = scene.story.Bare(42, 2, 2, 20);
    Person* second = scene.story.Bare(43, 3, 2, 20);
    first->AddItem(new Item(119, kWardingBell, 0, 6, 0, 1));
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_NORMAL);
    stage.SetMapStateValue(16, 0, 2);
    stage.SetMapStateValue(16, 1, 2);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);
    EXPECT_EQ(stage.GetMapStateValue(16, 0), 0); // holds the bell
    EXPECT_EQ(stage.GetMapStateValue(16, 1), 2); // 2 stays without it
    EXPECT_EQ(stage.GetEventDone(16, 10), 0);
    Item* bell = first->items.front();
    first->RemoveItem(bell);
    second->AddItem(bell);
    stage.CheckStageEvent();
    EXPECT_EQ(stage.GetMapStateValue(16, 0), 2);
    EXPECT_EQ(stage.GetMapStateValue(16, 1), 0);
    // Event 2: character 45 on the computer's side in a battle.
    Person* rival = scene.story.Bare(45, 5, 5, 20);
    rival->side = 1;
    Fight(stage, scene.leader, rival);
    EXPECT_EQ(stage.CheckStageEvent(), 2);
    rival->side = 0;
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);
}

// Maps 14, 17 and 18 read the terrain: a tile in effect, the switches of
// map 17 and the two gates of map 18 that close each other's event.
TEST_F(StageEventTest, TerrainEventsOfMapsFourteenSeventeenAndEighteen)
{
    titletest::ScratchFolder folder({"stage.bin"});
    titletest::WriteFile("map.bin", stagetest::EventMapScript(30, 45));
    for (int map : {14, 17, 18}) {
        EventScene scene(map);
        delete scene.story.terrain;
        scene.story.terrain = new MapState(map);
        MapState& terrain = *scene.story.terrain;
        StageState& stage = scene.Stage();
        stage.EnterMode(STAGE_NORMAL);
        if (map == 14) {
            EXPECT_EQ(stage.CheckStageEvent(), kNothing);
            terrain.SetMasIndex(1, 19, 17, 0);
            EXPECT_EQ(stage.CheckStageEvent(), 2);
        } else if (map == 17) {
            const int cells[9][2] = {{6, 40},  {6, 34},  {6, 28},  {6, 22}, {18, 40},
                                     {18, 34}, {18, 28}, {18, 22}, {12, 16}};
            for (const auto& c : cells) terrain.SetMasIndex(2, c[0], c[1], 3042);
            EXPECT_EQ(stage.CheckStageEvent(), kNothing);
            for (int n = 3; n <= 11; ++n) terrain.SetMasIndex(2, cells[n - 3][0], cells[n - 3][1], 3000);
            for (int n = 3; n <= 11; ++n) {
                ASSERT_EQ(stage.CheckStageEvent(), n);
                stage.ExeStageEvent(n);
                stage.EnterMode(STAGE_NORMAL);
            }
            stage.EnterMode(STAGE_BATTLE);
            terrain.SetMasIndex(2, 6, 40, 3000);
            EXPECT_EQ(stage.CheckStageEvent(), kNothing);
        } else {
            terrain.SetMasIndex(3, 3, 12, 5);
            terrain.SetMasIndex(3, 3, 31, 5);
            EXPECT_EQ(stage.CheckStageEvent(), kNothing);
            terrain.SetMasIndex(3, 3, 31, 0);
            EXPECT_EQ(stage.CheckStageEvent(), 2);
            EXPECT_EQ(terrain.GetMasIndex3(3, 12), 0); // the other gate follows
            EXPECT_EQ(stage.GetEventDone(18, 3), 1);
            // A troop rider in a battle closes event 2 as well.
            EventScene other(18);
            Person* rider = other.story.Bare(111, 5, 5, 20);
            rider->side = 1;
            rider->name = kMap18Troop;
            StageState& second = other.Stage();
            Fight(second, other.leader, rider);
            EXPECT_EQ(second.CheckStageEvent(), 4);
            EXPECT_EQ(second.GetEventDone(18, 2), 1);
        }
    }
}

// Map 19: character 7 turns once a troop rider has fallen (values 0 and 1,
// no result), and the boss rules split on the same fall.
TEST_F(StageEventTest, MapNineteenFollowsTheFallOfATroopRider)
{
    EventScene scene(19);
    Person* seven = scene.story.Bare(7, 4, 4, 20);
    seven->side = 1;
    Person* rider = scene.story.Bare(110, 6, 6, 20);
    rider->side = 1;
    rider->name = kMap19Troop;
    Person* six = scene.story.Bare(6, 5, 4, 20);
    scene.enemy->bossValue = 30;
    StageState& stage = scene.Stage();
    Fight(stage, six, scene.enemy);
    EXPECT_EQ(stage.CheckStageEvent(), 0);
    rider->HP = 0;
    EXPECT_EQ(stage.CheckStageEvent(), 1);
    stage.SetEventDone(19, 0, 1);
    stage.SetEventDone(19, 1, 1);
    EXPECT_EQ(stage.CheckStageEvent(), 6);

    stage.EnterMode(STAGE_NORMAL, nullptr);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);
    EXPECT_EQ(stage.GetMapStateValue(19, 0), 1);
    EXPECT_EQ(stage.GetMapStateValue(19, 1), 0);
    EXPECT_EQ(stage.GetEventDone(19, 3), 1);
    seven->side = 0;
    EXPECT_EQ(stage.CheckStageEvent(), 2);
    EXPECT_EQ(stage.GetMapStateValue(19, 1), 1);
}

// Map 21: the shadow dragon's forms by what they held when they fell, and
// the two spells that answer it.
TEST_F(StageEventTest, MapTwentyOnesDragonForms)
{
    EventScene scene(21);
    Person* dragonA = scene.story.Bare(199, 6, 6, 30);
    Person* dragonB = scene.story.Bare(199, 7, 6, 30);
    dragonA->side = dragonB->side = 1;
    for (Person* d : {dragonA, dragonB}) {
        d->AddItem(new Item(kShadowBreathCode, "影の吐息"_sj, 0, 4, 5, 99));
        d->equipped = d->items.front();
    }
    Person* mage = scene.story.Bare(17, 5, 6, 20);
    mage->AddItem(new Item(26, kMap21SpellA, 0, 4, 4, 20));
    mage->equipped = nullptr;
    StageState& stage = scene.Stage();
    for (int n : {2, 3, 4, 5, 6, 7}) stage.SetEventDone(21, n, n == 2 ? 1 : 0);
    Fight(stage, mage, dragonA);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing); // no spell equipped
    mage->equipped = mage->items.front();
    EXPECT_EQ(stage.CheckStageEvent(), 4);
    stage.SetEventDone(21, 4, 1);
    dragonA->HP = 0;
    EXPECT_EQ(stage.CheckStageEvent(), 5);
    stage.SetEventDone(21, 5, 1);
    EXPECT_EQ(stage.CheckStageEvent(), kNothing);
    dragonB->HP = 0;
    EXPECT_EQ(stage.CheckStageEvent(), 6);
    // The true form's fall closes 5 and 6.
    stage.SetEventDone(21, 5, 0);
    stage.SetEventDone(21, 6, 0);
    dragonB->equipped->code = kTrueShadowOrbCode;
    EXPECT_EQ(stage.CheckStageEvent(), 3);
    EXPECT_EQ(stage.GetEventDone(21, 5), 1);
    EXPECT_EQ(stage.GetEventDone(21, 6), 1);
}

// Map 24 queues two dragons at the first frame of each computer phase banner
// of turns 3, 5, 7..., for the next turn; nothing is marked.
TEST_F(StageEventTest, MapTwentyFoursReinforcementsOnOddTurns)
{
    EventScene scene(24);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_ENEMY_TURN_START);
    for (unsigned turn = 1; turn <= 7; ++turn) {
        stage.EnterPhase(stage.Phase(), turn);
        for (int counter : {0, 1, 2}) {
            stage.EnterPhase(stage.Phase(), stage.Turn(), counter);
            EXPECT_EQ(stage.CheckStageEvent(), kNothing);
        }
    }
    ASSERT_EQ(scene.story.engun.size(), 6u);
    const int turns[3] = {4, 6, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.story.engun[2 * i].text, "火竜 4,5 1 20"_sj);
        EXPECT_EQ(scene.story.engun[2 * i + 1].text, "氷竜 9,7 1 20"_sj);
        for (int j : {0, 1}) {
            const Engun& e = scene.story.engun[2 * i + j];
            EXPECT_EQ(e.turn, turns[i]);
            EXPECT_EQ(e.done, 0);
            EXPECT_EQ(e.x, -1);
            EXPECT_EQ(e.y, -1);
        }
    }
    EXPECT_EQ(stage.GetEventDone(24, 10), 0);
    // Events 2-7: character 2 fighting beside 0, 1, 11, 3, 4, 5.
    Person* two = scene.story.Bare(2, 3, 3, 20);
    const int partners[6] = {0, 1, 11, 3, 4, 5};
    for (int n = 2; n <= 7; ++n) {
        Person* partner = partners[n - 2] == 0 ? scene.leader : scene.story.Bare(partners[n - 2], 3, 4, 20);
        Fight(stage, two, partner);
        EXPECT_EQ(stage.CheckStageEvent(), n);
        stage.SetEventDone(24, n, 1);
    }
}

TEST_F(StageEventTest, WhoIsAliveAndOutOfRangeMaps)
{
    EventScene scene(3);
    Person* named = scene.story.Bare(112, 5, 5, 0);
    named->side = 1;
    named->name = "ならず者"_sj;
    StageState& stage = scene.Stage();
    // 200: any unit not on the player's side by its shown HP.
    EXPECT_TRUE(stage.IsCharaAlive(200, false));
    scene.enemy->shownHP = 0;
    EXPECT_FALSE(stage.IsCharaAlive(200, true));
    // A missing unit: the default negated.
    EXPECT_FALSE(stage.IsCharaAlive(77, true));
    EXPECT_TRUE(stage.IsCharaAlive(77, false));
    EXPECT_TRUE(stage.IsCharaAlive(0, false));
    EXPECT_FALSE(stage.IsNamedEnemyAlive("ならず者"_sj, true));
    EXPECT_TRUE(stage.IsNamedEnemyAlive("ならず者"_sj, false));
    EXPECT_TRUE(stage.IsNamedEnemyAlive("ならず"_sj, true));
    named->side = 0;
    EXPECT_TRUE(stage.IsNamedEnemyAlive("ならず者"_sj, true));

    // A map id without grid rows: defeat still counts, no event fires.
    EventScene far(30);
    far.enemy->bossValue = 30;
    StageState& farStage = far.Stage();
    Fight(farStage, far.leader, far.enemy);
    EXPECT_EQ(farStage.CheckStageEvent(), kNothing);
    farStage.EnterMode(STAGE_NORMAL);
    far.leader->shownHP = 0;
    EXPECT_EQ(farStage.CheckStageEvent(), -2);
}

} // namespace
