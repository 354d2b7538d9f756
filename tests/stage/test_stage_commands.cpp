// The map scene's commands on small maps of the tests' own: the unit menu by
// cell and unit, the turn menu, too many items, the attack choice, the end of
// a battle, the player's route, the walk and a computer thief's arrival.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/Sjis.h"
#include "win32/Text.h"

#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/ShienkaiwaTable.h"

#include "SceneSetup.h"
#include "SettingsGuard.h"
#include "StageFixture.h"
#include "Units.h"

using stagetest::Values;

namespace {

// A map script from rows of cells, layer 2 and layer 3 by letter:
//   '.' plain, 'f' forest (cost 2), '#' wall, 'D' door, 'B' drawbridge,
//   'v' vendor (layer 3 15), 'w' armory (55), 'm' members' shop (95),
//   'V' village (tile 3291, 600), 'h' house (200), 's' seize (1000),
//   'A' arena (3284), 'C' chest (3323).
// SetMasIndex writes over the rows, so a cleared village reads back.
std::string CommandMapScript(const std::vector<std::string>& rows)
{
    return stagetest::RowsMapScript(rows,
                                    R"({ f = 3002, ["#"] = 3042, D = 3042, B = 3325, V = 3291, A = 3284, C = 3323 })",
                                    "{ v = 15, w = 55, m = 95, V = 600, h = 200, s = 1000 }", "2, 3");
}

class CommandScene : public stagetest::ScriptedScene {
public:
    explicit CommandScene(const std::vector<std::string>& rows, int map = 1)
        : ScriptedScene(CommandMapScript(rows), map)
    {
    }
    // A walker of class `job` (move 5) on a cell.
    Person* Unit(int chara, int x, int y, int side, int job = 1)
    {
        Person* p = Placed(chara, x, y, job);
        p->move = 5;
        p->side = static_cast<unsigned char>(side);
        for (int& level : p->weaponLevels) level = 1;
        p->name = "unit" + std::to_string(chara);
        return p;
    }
    // An item of code 1, equipped when it is a weapon and none is.
    static Item* Give(Person* p, const std::string& name, int kind, int minRange = 1, int maxRange = 1, int uses = 10)
    {
        Item* item = stagetest::GiveItem(p, 1, name, kind, uses, minRange, maxRange);
        if (p->equipped == nullptr && kind <= 5) p->equipped = item;
        return item;
    }
    StageState& Stage()
    {
        if (!story.stage) story.MakeStage();
        return *story.stage;
    }
};

// With system settings of its own.
class StageCommandTest : public stagetest::PadTest {
protected:
    void SetUp() override
    {
        PadTest::SetUp();
        settings_.emplace(testsupport::SettingsGuard::Own::Always);
    }
    void TearDown() override
    {
        settings_.reset();
        PadTest::TearDown();
    }
    std::optional<testsupport::SettingsGuard> settings_;
};

} // namespace

// The unit command menu: its entries, in the table's order, by cell and unit.
TEST_F(StageCommandTest, UnitMenuByCellAndUnit)
{
    const std::vector<std::string> rows = {
        "............",
        ".v.w.D.m.h..",
        "....B.......",
        ".V.s.A.C....",
    };
    struct Case {
        const char* what;
        int x, y, job, chara;
        std::vector<std::string> items;
        bool canUndo;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"plain cell: wait only", 0, 0, 1, 100, {}, true, {18}},
        {"door right, drawbridge below: the door only, for a thief", 4, 1, 25, 100, {}, true, {47, 18}},
        {"the same cell without a key", 4, 1, 1, 100, {}, true, {18}},
        {"drawbridge key: the door comes first, nothing", 4, 1, 1, 100, {"跳ね橋のカギ"_sj}, true, {16, 18}},
        {"vendor", 1, 1, 1, 100, {}, true, {24, 18}},
        {"armory", 3, 1, 1, 100, {}, true, {25, 18}},
        {"members' shop without the card", 7, 1, 1, 100, {}, true, {18}},
        {"members' shop with the card", 7, 1, 1, 100, {"メンバーズカード"_sj}, true, {25, 16, 18}},
        {"house for any class", 9, 1, 7, 100, {}, true, {27, 18}},
        {"village for own class 23", 1, 3, 23, 100, {}, true, {27, 18}},
        {"village for another class", 1, 3, 7, 100, {}, true, {18}},
        {"seize for class 23", 3, 3, 23, 100, {}, true, {33, 18}},
        {"arena for class 1", 5, 3, 1, 100, {}, true, {45, 18}},
        {"arena not for class 2", 5, 3, 2, 100, {}, true, {18}},
        {"chest for a thief", 7, 3, 25, 100, {}, true, {46, 18}},
        {"chest for character 17", 7, 3, 1, 17, {}, true, {46, 18}},
        {"chest with the master key", 7, 3, 1, 100, {"万能カギ"_sj}, true, {46, 16, 18}},
        {"chest for anyone else", 7, 3, 1, 100, {}, true, {18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene scene(rows);
        Person* unit = scene.Unit(c.chara, c.x, c.y, 0, c.job);
        for (const std::string& name : c.items) CommandScene::Give(unit, name, 6);
        unit->undoAllowed = c.canUndo ? 1 : 0;
        StageState& stage = scene.Stage();
        stage.EnterMode(stage.Mode(), unit);
        EXPECT_EQ(Values(stage.UnitMenuEntries(unit)), c.values);
    }

    // The command lists: talk, dance, staff, attack, items, trade and convoy.
    CommandScene scene(rows);
    Person* dancer = scene.Unit(5, 0, 0, 0, 24);
    Person* other = scene.Unit(6, 1, 0, 0);
    CommandScene::Give(dancer, "てつの剣"_sj, 0);
    dancer->talkList.push_back(TalkEntry{5, 6, 1});
    dancer->danceTargets.push_back(other);
    dancer->staffTargets.push_back(other);
    dancer->enemies.push_back(other);
    dancer->neighbours.push_back(other);
    dancer->convoyReachable = 1;
    StageState& stage = scene.Stage();
    stage.EnterMode(stage.Mode(), dancer);
    EXPECT_EQ(Values(stage.UnitMenuEntries(dancer)), (std::vector<int>{28, 50, 42, 10, 16, 14, 17, 18}));
    const auto entries = stage.UnitMenuEntries(dancer);
    EXPECT_EQ(entries.back().kind, 2) << "wait";
    EXPECT_EQ(entries.front().kind, 1);
    dancer->undoAllowed = 0;
    EXPECT_EQ(Values(stage.UnitMenuEntries(dancer)), (std::vector<int>{28, 50, 42, 10, 16, 18}))
        << "no trade or convoy once the move cannot be undone";
    dancer->job = 29;
    EXPECT_EQ(Values(stage.UnitMenuEntries(dancer)), (std::vector<int>{28, 51, 42, 10, 16, 18}));
    dancer->copiedCharaId = 3;
    EXPECT_EQ(Values(stage.UnitMenuEntries(dancer)), (std::vector<int>{28, 42, 10, 16, 18})) << "already transformed";
}

// Both menus open once, with their trace; "待機" ends the unit's turn.
TEST_F(StageCommandTest, MenusOpenTracedAndWaitEndsTheTurn)
{
    gametest::TraceFile trace;
    CommandScene scene({"....", "...."});
    Person* unit = scene.Unit(1, 1, 1, 0);
    CommandScene::Give(unit, "てつの剣"_sj, 0);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_TURN_COMMAND);
    Press(0);
    stage.TurnCommandMove();
    stage.TurnCommandMove();
    EXPECT_EQ(stage.CommandWindow()->EntryCount(), 5);
    EXPECT_EQ(stage.CommandWindow()->commands[4].text, "ターン終了"_sj);
    stage.CommandWindow()->cursor = 4;
    Press(PAD_DECIDE);
    stage.TurnCommandMove();
    EXPECT_EQ(stage.Mode(), STAGE_ENEMY_TURN_START);

    // The window has shrunk shut before the unit menu fills it again.
    while (!stage.CommandWindow()->IsShut()) stage.CommandWindow()->Move();
    stage.EnterMode(STAGE_PERSON_COMMAND, unit);
    Press(0);
    stage.PersonCommandMove();
    stage.CommandWindow()->cursor = 1;
    Press(PAD_DECIDE);
    stage.PersonCommandMove();
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    EXPECT_EQ(unit->acted, 1);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"stage menu turn 12 57 9 13 4", "stage menu unit 16 18",
                                                       "stage arrive 1 1 1"}));
}

// Six items: the unit sends one away before its turn ends; cancel without a
// question counts as no; a kind below 0 goes to the last convoy list.
TEST_F(StageCommandTest, TooManyItems)
{
    CommandScene scene({"....", "...."});
    Person* unit = scene.Unit(1, 1, 1, 0);
    for (int i = 0; i < 5; ++i) CommandScene::Give(unit, "てつの剣"_sj, 0);
    Item* odd = CommandScene::Give(unit, "なにか"_sj, -1);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_ITEM_OVER, unit);
    Press(0);
    stage.ItemOverMove();
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_OVER) << "the window growing on its first frame is open";
    EXPECT_EQ(stage.ItemWindow()->EntryCount(), 6);
    Press(PAD_CANCEL);
    stage.ItemOverMove();
    EXPECT_EQ(unit->items.size(), 6u) << "cancel is no";
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_OVER);
    Press(PAD_UP);
    stage.ItemOverMove();
    EXPECT_EQ(stage.ItemWindow()->cursor, 5) << "up from the first wraps to the last";
    Press(PAD_DECIDE);
    stage.ItemOverMove();
    ASSERT_NE(stage.ConfirmWindow(), nullptr);
    EXPECT_EQ(stage.ItemWindow()->active, 0);
    stage.ConfirmWindow()->done = 1;
    stage.ConfirmWindow()->result = 1;
    Press(0);
    stage.ItemOverMove();
    EXPECT_EQ(stage.ConfirmWindow(), nullptr);
    EXPECT_EQ(unit->items.size(), 5u);
    ASSERT_EQ(scene.story.convoy[6].size(), 1u);
    EXPECT_EQ(scene.story.convoy[6][0], odd);
    for (int i = 0; i < 40 && stage.Mode() == STAGE_ITEM_OVER; ++i) {
        stage.ItemWindow()->Move();
        stage.ItemOverMove();
    }
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(unit->acted, 1);
}

// The attack choice: the first target, steps through the list (the latch set
// only by a step), and the next mode by the equipped item's name.
TEST_F(StageCommandTest, AttackChoiceStepsAndDecides)
{
    {
        CommandScene scene({"......", "......", "......"});
        Person* unit = scene.Unit(1, 2, 1, 0);
        CommandScene::Give(unit, "てつの剣"_sj, 0);
        Person* left = scene.Unit(120, 1, 1, 1);
        Person* right = scene.Unit(121, 3, 1, 1);
        unit->enemies = {left, right};
        StageState& stage = scene.Stage();
        stage.EnterMode(STAGE_ATTACK_CHOICE, unit);
        Press(0);
        stage.AttackChoiceMove(false);
        EXPECT_EQ(unit->target, left);
        EXPECT_EQ(scene.story.cursorX, 1.0);
        EXPECT_EQ(stage.Battle()->defender, left);
        EXPECT_EQ(gCursorRepeatLock, 0) << "no step, no latch";
        Press(PAD_RIGHT);
        stage.AttackChoiceMove(false);
        EXPECT_EQ(unit->target, right);
        EXPECT_EQ(stage.Battle()->defender, right);
        EXPECT_EQ(scene.story.cursorX, 3.0);
        EXPECT_NE(gCursorRepeatLock, 0);
        Press(PAD_DECIDE);
        stage.AttackChoiceMove(false);
        EXPECT_EQ(stage.Mode(), STAGE_BATTLE);
        EXPECT_EQ(gDecideLock, 0) << "the battle start leaves the latch";
    }

    // One target never steps; staves by name.
    struct Row {
        const char* staff;
        int warpX;
        int mode;
    };
    const Row rows[] = {
        {"ワープ"_sj, -1, STAGE_WARP_CELL},  {"ワープ"_sj, 2, STAGE_BATTLE},       {"ハマーン"_sj, -1, STAGE_REPAIR},
        {"レスキュー"_sj, -1, STAGE_RESCUE}, {"リザーブ"_sj, -1, STAGE_MASS_HEAL}, {"ライブ"_sj, -1, STAGE_BATTLE},
        {"オーム"_sj, -1, STAGE_REVIVE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.staff);
        CommandScene s({"......", "......"});
        Person* healer = s.Unit(2, 2, 1, 0);
        healer->weaponLevels[5] = 5;
        CommandScene::Give(healer, row.staff, 5);
        Person* friendUnit = s.Unit(3, 3, 1, 0);
        friendUnit->HP = 5;
        healer->staffTargets = {friendUnit};
        StageState& st = s.Stage();
        st.EnterMode(STAGE_STAFF_CHOICE, healer);
        st.Battle()->destination.x = row.warpX;
        Press(PAD_DOWN);
        st.AttackChoiceMove(true);
        if (row.mode != STAGE_REVIVE) {
            EXPECT_EQ(gCursorRepeatLock, 0) << "a one-entry list never steps";
            Press(PAD_DECIDE);
            st.AttackChoiceMove(true);
        }
        EXPECT_EQ(st.Mode(), row.mode);
        EXPECT_EQ(gDecideLock != 0, row.mode != STAGE_BATTLE);
    }
}

// The end of a battle: weapon experience, a broken weapon, the dropped item
// by phase, six items leading to mode 31 without a message.
TEST_F(StageCommandTest, AfterTheBattle)
{
    struct Case {
        const char* what;
        int phase;
        bool staff;
        int attackerJob;
        int defenderSide;
        int defenderRange;
        int items;       // the receiver's items before the drop
        int mode;        // after
        int attackerExp; // sword experience afterwards
        int defenderExp;
        bool brokenSword;
    };
    const Case cases[] = {
        {"a plain attack", 1, false, 1, 1, 1, 1, STAGE_NORMAL, 2, 0, false},
        {"the defender strikes back on the player side", 1, false, 1, 0, 1, 1, STAGE_NORMAL, 2, 2, false},
        {"the defender cannot reach", 1, false, 1, 0, 2, 1, STAGE_NORMAL, 2, 0, false},
        {"a staff action by a dancer", 1, true, 24, 0, 1, 1, STAGE_NORMAL, 0, 0, false},
        {"a staff action by a healer", 1, true, 1, 0, 1, 1, STAGE_NORMAL, 2, 0, false},
        {"the drop to the attacker", 1, false, 1, 1, 1, 1, STAGE_MESSAGE, 2, 0, false},
        {"the drop makes six", 1, false, 1, 1, 1, 5, STAGE_ITEM_OVER, 2, 0, false},
        {"the drop in the computer phase to the defender", 0, false, 1, 0, 1, 1, STAGE_MESSAGE, 0, 2, false},
        {"a broken sword", 1, false, 1, 1, 1, 1, STAGE_MESSAGE, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandScene scene({"......", "......"});
        Person* a = scene.Unit(1, 1, 1, c.phase == 1 ? 0 : 1, c.attackerJob);
        Person* d = scene.Unit(2, 2, 1, c.defenderSide);
        Item* sword = CommandScene::Give(a, "てつの剣"_sj, c.staff ? 5 : 0);
        Item* spare = CommandScene::Give(a, "はがねの剣"_sj, 0);
        CommandScene::Give(d, "てつの槍"_sj, 1, c.defenderRange, c.defenderRange);
        Person* receiver = c.phase == 1 ? a : d;
        while (static_cast<int>(receiver->items.size()) < c.items) CommandScene::Give(receiver, "きず薬"_sj, 6);
        if (c.brokenSword) sword->usesLeft = 0;
        a->target = d;
        StageState& stage = scene.Stage();
        stage.EnterPhase(c.phase);
        stage.EnterMode(STAGE_BATTLE, a);
        stage.Battle()->attacker = a;
        stage.Battle()->defender = d;
        stage.Battle()->staffUse = c.staff ? 1 : 0;
        std::string what = c.what;
        const bool drop = what.find("drop") != std::string::npos;
        if (drop) stage.Battle()->droppedItem = new Item(2, "ドロップ"_sj, 10, 6, 0, 1);
        if (c.brokenSword) {
            // The strike's record of a weapon that ran out.
            stage.Battle()->MakeAttackList();
            if (!stage.Battle()->strikes.empty()) stage.Battle()->strikes.front()->brokenWeaponName = sword->name;
        }
        stage.AfterBattleMove();
        EXPECT_EQ(stage.Mode(), c.mode);
        EXPECT_EQ(a->weaponExp[c.staff ? 5 : 0], c.attackerExp);
        EXPECT_EQ(d->weaponExp[1], c.defenderExp);
        EXPECT_EQ(stage.Battle()->attacker, nullptr);
        EXPECT_EQ(a->acted, 1);
        if (c.mode == STAGE_ITEM_OVER) {
            EXPECT_TRUE(stage.MessageQueue().empty());
            EXPECT_EQ(stage.CurrentPerson(), receiver);
            EXPECT_EQ(receiver->items.size(), 6u);
        } else {
            EXPECT_EQ(stage.CurrentPerson(), nullptr);
        }
        if (drop) {
            EXPECT_EQ(receiver->items.back()->name, "ドロップ"_sj);
        }
        if (c.brokenSword) {
            EXPECT_EQ(a->equipped, spare) << "the first usable item";
            EXPECT_EQ(a->items.size(), 1u);
            ASSERT_FALSE(stage.MessageQueue().empty());
        }
    }
}

// The player's route: a cheapest one, tried right, left, down, up; units of
// the other side block by phase.
TEST_F(StageCommandTest, RouteSearch)
{
    CommandScene scene({"......", ".f....", "......", "......"});
    Person* unit = scene.Unit(1, 0, 0, 0);
    StageState& stage = scene.Stage();
    stage.EnterMode(stage.Mode(), unit);
    std::deque<Zahyou> path;
    // To (2, 1) with 5 move: cheapest cost 3, right first: right, right, down.
    ASSERT_TRUE(stage.SearchPath(2, 1, 0, 0, path, 2, 5));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0].x, 1);
    EXPECT_EQ(path[0].kind, 2);
    EXPECT_EQ(path[1].x, 2);
    EXPECT_EQ(path[2].y, 1);
    EXPECT_EQ(path[2].kind, 0);
    EXPECT_EQ(stage.GetMoveCost(unit, path), 3);

    // A computer unit on (1, 0) blocks in the player phase: down first then.
    Person* foe = scene.Unit(120, 1, 0, 1);
    path.clear();
    ASSERT_TRUE(stage.SearchPath(2, 0, 0, 0, path, 0, 5));
    EXPECT_EQ(path[0].kind, 0) << "down";
    EXPECT_EQ(path.size(), 4u) << "around the foe through the forest, not the longer plain way";
    EXPECT_EQ(stage.GetMoveCost(unit, path), 5);
    // In the computer phase it is the player's units that block (the walker
    // is a computer unit now).
    stage.EnterPhase(0);
    unit->side = 1;
    path.clear();
    ASSERT_TRUE(stage.SearchPath(2, 0, 0, 0, path, 3, 5));
    EXPECT_EQ(path[0].kind, 2) << "right, through the computer's own";
    foe->side = 0;
    path.clear();
    EXPECT_FALSE(stage.SearchPath(2, 0, 0, 0, path, 3, 5));
}

// The walk: two frames a cell at game speed 2, the unit menu at the end in
// the player phase; arrival where it started keeps the others' ranges.
TEST_F(StageCommandTest, WalkToTheMenu)
{
    CommandScene scene({"......", "......"});
    Person* unit = scene.Unit(1, 0, 0, 0);
    unit->moveCells = {Zahyou{0, 0, 5, 0}, Zahyou{1, 0, 4, 0}, Zahyou{2, 0, 3, 0}};
    StageState& stage = scene.Stage();
    gSystemSettei->SetValue(SystemSettei::GAME_SPEED, 2);
    stage.PersonNormalMove(unit, 2, 0);
    ASSERT_EQ(unit->route.size(), 2u);
    EXPECT_EQ(unit->route.front().x, 2) << "the destination first";
    stage.EnterMode(STAGE_WALK, unit);
    Press(0);
    int frames = 0;
    while (stage.Mode() == STAGE_WALK && frames < 20) {
        stage.WalkMove();
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "two frames per cell, then the arrival";
    EXPECT_EQ(unit->mapX, 2.0);
    EXPECT_EQ(unit->facing, 2);
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    gSystemSettei->SetValue(SystemSettei::GAME_SPEED, 0);

    // An occupied or unknown cell gives no route.
    Person* other = scene.Unit(2, 1, 1, 0);
    unit->route.clear();
    unit->moveCells.push_back(Zahyou{1, 1, 3, 0});
    stage.PersonNormalMove(unit, 1, 1);
    stage.PersonNormalMove(unit, 5, 1);
    EXPECT_TRUE(unit->route.empty());
    (void)other;
}

// A computer thief arriving on an intact village destroys it; on a chest it
// takes the chest instead of ending its turn.
TEST_F(StageCommandTest, ComputerThiefArrives)
{
    CommandScene scene({"V.C...", "......"});
    Person* thief = scene.Unit(120, 0, 0, 1, 25);
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_NORMAL);
    stage.ArriveMasu(thief);
    EXPECT_EQ(stage.Terrain()->GetMasIndex3(0, 0), 0);
    EXPECT_EQ(stage.Terrain()->GetMasIndex2(0, 0), 322);
    EXPECT_EQ(thief->acted, 1);
    thief->acted = 0;
    thief->mapX = 2;
    stage.ArriveMasu(thief);
    EXPECT_EQ(stage.Mode(), STAGE_CHEST);
    EXPECT_EQ(thief->acted, 0) << "the chest comes first";
}

// Talk: a support talk hands its label to the story scene and marks the level
// done for both; a story talk runs its stage event and marks the map's row.
TEST_F(StageCommandTest, TalkSupportAndStory)
{
    CommandScene scene({"......", "......"});
    Person* speaker = scene.Unit(5, 1, 1, 0);
    Person* first = scene.Unit(6, 2, 1, 0);
    Person* second = scene.Unit(7, 1, 0, 0);
    speaker->talkList = {TalkEntry{5, 6, 2}, TalkEntry{5, 7, 1503}};
    ShienkaiwaTable table;
    scene.story.supportTable = &table;
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_TALK, speaker);
    Press(0);
    stage.TalkMove();
    EXPECT_EQ(speaker->target, first);
    EXPECT_EQ(scene.story.cursorX, 2.0);
    Press(PAD_DECIDE);
    stage.TalkMove();
    EXPECT_EQ(stage.Mode(), STAGE_EVENT_LABEL);
    EXPECT_EQ(stage.Label(), "unit5_unit6_2");
    EXPECT_EQ(table.Done(5, 6, 1), 1);
    EXPECT_EQ(table.Done(6, 5, 1), 1);
    EXPECT_EQ(speaker->acted, 1);

    // The second entry: a story talk of the map.
    speaker->acted = 0;
    speaker->target = nullptr;
    stage.EnterMode(STAGE_TALK, speaker);
    Press(PAD_DOWN);
    stage.TalkMove();
    EXPECT_EQ(speaker->target, second);
    Press(PAD_DECIDE);
    stage.TalkMove();
    EXPECT_EQ(stage.GetMapStateValue(1, 3), 1);
    EXPECT_EQ(stage.Label(), "STAGE_1503");
}
