// The map scene's queries: the running battle's fighters, move ranges, the
// army's items, support conversation labels, enterable cells and doors.
#include <gtest/gtest.h>

#include <string>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "rules/ClassFacts.h"

#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

class StageQueryTest : public GameFixture {};

TEST_F(StageQueryTest, BattleQueriesAskTheRunningBattlesTwoFighters)
{
    StoryMembers story(0);
    Person* attacker = story.Bare(3, 4, 4, 10);
    Person* defender = story.Bare(120, 5, 4, 10);
    attacker->name = "アタッカー"_sj;
    defender->name = "ボス"_sj;
    StageState& stage = story.MakeStage();
    stage.EnterMode(stage.Mode(), attacker);
    attacker->target = defender;

    // Outside mode 2 nothing is in a battle.
    for (int mode : {1, 10, 11, 56}) {
        stage.EnterMode(mode);
        defender->bossValue = 30;
        EXPECT_FALSE(stage.IsInBattle(3)) << mode;
        EXPECT_FALSE(stage.IsNamedInBattle("ボス"_sj)) << mode;
        EXPECT_FALSE(stage.IsBossBattle(201)) << mode;
    }

    stage.EnterMode(STAGE_BATTLE);
    struct Case {
        int bossValue;
        int id;
        bool inBattle;
        bool bossBattle;
    };
    const Case cases[] = {
        {30, 3, true, true},     // the attacker, against a boss
        {30, 120, true, true},   // the boss itself
        {20, 201, false, true},  // 201 stands for any character; 20 already makes a boss
        {19, 201, false, false}, // 19 does not
        {30, 7, false, false},   // someone else
        {0, 120, true, false},   // no boss in the battle
    };
    for (const Case& c : cases) {
        defender->bossValue = c.bossValue;
        EXPECT_EQ(stage.IsInBattle(c.id), c.inBattle) << c.id << " " << c.bossValue;
        EXPECT_EQ(stage.IsBossBattle(c.id), c.bossBattle) << c.id << " " << c.bossValue;
    }
    // A boss attacking counts too.
    defender->bossValue = 0;
    attacker->bossValue = 25;
    EXPECT_TRUE(stage.IsBossBattle(120));

    EXPECT_TRUE(stage.IsNamedInBattle("アタッカー"_sj));
    EXPECT_TRUE(stage.IsNamedInBattle("ボス"_sj));
    EXPECT_FALSE(stage.IsNamedInBattle("ボ"_sj));
    // Not when the one acting is character 120 or 121.
    for (int chara : {120, 121}) {
        attacker->charaId = chara;
        EXPECT_FALSE(stage.IsNamedInBattle("ボス"_sj)) << chara;
    }
    attacker->charaId = 3;
    attacker->bossValue = 0;

    // A boss at 0 shown HP is beaten only once the battle has reached its
    // item-drop phase (3); the current unit is asked first.
    struct DefeatCase {
        int phase;
        unsigned bossHP;
        int id;
        bool defeated;
    };
    const DefeatCase defeats[] = {
        {3, 0, 201, true},  {3, 0, 120, true},  {3, 0, 3, true},    {3, 0, 7, false},
        {3, 5, 201, false}, {0, 0, 201, false}, {1, 0, 201, false}, {2, 0, 201, false},
    };
    defender->bossValue = 30;
    for (const DefeatCase& c : defeats) {
        stage.Battle()->phase = c.phase;
        defender->shownHP = c.bossHP;
        EXPECT_EQ(stage.IsBossDefeated(c.id), c.defeated) << c.phase << " " << c.bossHP << " " << c.id;
    }
    // The fallen one must be the boss: a beaten attacker beside a living boss is not.
    stage.Battle()->phase = 3;
    defender->shownHP = 10;
    attacker->shownHP = 0;
    EXPECT_FALSE(stage.IsBossDefeated(201));
    attacker->bossValue = 20;
    EXPECT_TRUE(stage.IsBossDefeated(120));
    stage.EnterMode(STAGE_NORMAL);
    EXPECT_FALSE(stage.IsBossDefeated(201));
    stage.EnterMode(STAGE_BATTLE);
    attacker->bossValue = 0;
    attacker->shownHP = 10;
    defender->bossValue = 0;

    // Without a target only the current unit is asked.
    attacker->target = nullptr;
    EXPECT_TRUE(stage.IsInBattle(3));
    EXPECT_FALSE(stage.IsInBattle(120));
}

TEST_F(StageQueryTest, MoveRangeItemsAndSupportLabels)
{
    StoryMembers story(0);
    Person* unit = story.Place("ラディス"_sj, 1, 4, 4, 0);
    ASSERT_NE(unit, nullptr);
    Person* benched = story.Bare(9, 0, 0, 10, false); // in the army, not on the map
    benched->AddItem(new Item(900, "ひみつの鍵"_sj, 0, 6, 0, 1));
    story.convoy[6].push_back(new Item(901, "ふるい地図"_sj, 0, 6, 0, 1));
    StageState& stage = story.MakeStage();

    unit->moveCells = {{4, 4, 5, 0}, {5, 4, 4, 7}, {4, 6, 0, 0}};
    EXPECT_TRUE(stage.IsInMoveRange(unit, 5, 4)); // the values of a cell do not matter
    EXPECT_TRUE(stage.IsInMoveRange(unit, 4, 6));
    EXPECT_FALSE(stage.IsInMoveRange(unit, 6, 4));
    EXPECT_FALSE(stage.IsInMoveRange(unit, 4, 5));

    unit->AddItem(new Item(1));
    ASSERT_FALSE(unit->items[0]->name.empty());
    EXPECT_TRUE(stage.HasItemInArmy(unit->items[0]->name));
    EXPECT_TRUE(stage.HasItemInArmy("ひみつの鍵"_sj));
    EXPECT_TRUE(stage.HasItemInArmy("ふるい地図"_sj)); // only in the convoy
    EXPECT_FALSE(stage.HasItemInArmy("ふるい地"_sj));
    EXPECT_FALSE(stage.HasItemInArmy(""));

    // ";<name a>_<name b>_<level>" on a line of its own, in CR LF and LF texts.
    const std::string a = GetCharaName(static_cast<E_Chara>(0));
    const std::string b = GetCharaName(static_cast<E_Chara>(1));
    const std::string label = ";" + a + "_" + b + "_2";
    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {"x\r\n" + label + "\r\nhello\r\n", true},
        {"x\n" + label + "\nhello\n", true}, // an LF text keeps its last character
        {label, true},                       // the last line, without a line end
        {"x\r\n" + label + "\r\n", true},
        {label + "\r\n", true},
        {"x\n" + label + "9\n", false}, // level 29 is no level 2
        {"x\n" + label.substr(1) + "\n", false},
        {"x\n " + label + "\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(stage.HasShienkaiwaLabel(c.text, 0, 1, 2), c.found) << c.text;
    EXPECT_FALSE(stage.HasShienkaiwaLabel(cases[0].text, 1, 0, 2)); // the pair's order counts
    EXPECT_FALSE(stage.HasShienkaiwaLabel(cases[0].text, 0, 1, 3));
}

TEST_F(StageQueryTest, EnterableCellsAndDoorsOnMapOne)
{
    StoryMembers story(1);
    Person* unit = story.Place("ラディス"_sj, 1, 11, 3, 0); // below the keep's door at (11, 2)
    ASSERT_NE(unit, nullptr);
    StageState& stage = story.MakeStage();
    MapState& map = *story.terrain;

    // Outside the map nothing is enterable, whatever the tile.
    EXPECT_FALSE(stage.IsEnterableMasu(unit, 3001, -1, 0));
    EXPECT_FALSE(stage.IsEnterableMasu(nullptr, 3001, 0, map.Height()));
    EXPECT_FALSE(stage.IsEnterableMasu(unit, 3001, map.Width(), 0));

    // With a unit: the tile's cost for the class of its form against its move.
    const int move = unit->GetMove();
    for (int tile : {3001, 3002, 3009, 3010, 3054, 3282}) {
        const bool expected = MapState::GetMasMoveCost(unit->GetJob(), tile, unit) <= move;
        EXPECT_EQ(stage.IsEnterableMasu(unit, tile, 0, 0), expected) << tile;
    }
    unit->move = 1;
    ASSERT_GT(MapState::GetMasMoveCost(unit->GetJob(), 3002, unit), 1);
    EXPECT_TRUE(stage.IsEnterableMasu(unit, 3001, 0, 0));
    EXPECT_FALSE(stage.IsEnterableMasu(unit, 3002, 0, 0)); // a forest is beyond a move of 1

    // Without a unit: class 1's cost, at most 5.
    int five = 0, six = 0;
    for (int tile = 3000; tile <= 3332 && (five == 0 || six == 0); ++tile) {
        const int cost = MapState::GetMasMoveCost(1, tile, nullptr);
        if (cost == 5 && five == 0) five = tile;
        if (cost == 6 && six == 0) six = tile;
    }
    ASSERT_NE(five, 0);
    ASSERT_NE(six, 0);
    EXPECT_TRUE(stage.IsEnterableMasu(nullptr, five, 0, 0)) << five;
    EXPECT_FALSE(stage.IsEnterableMasu(nullptr, six, 0, 0)) << six;
    EXPECT_TRUE(stage.IsEnterableMasu(nullptr, 3001, 0, 0));
    EXPECT_FALSE(stage.IsEnterableMasu(nullptr, 3010, 0, 0)); // a cliff

    // A free cell: inside, nobody living on it, enterable by its tile in effect.
    unit->move = 6;
    Person* other = story.Bare(50, 4, 4, 10);
    EXPECT_FALSE(stage.IsFreeEnterableMasu(4, 4, unit));
    other->HP = 0;
    EXPECT_TRUE(stage.IsFreeEnterableMasu(4, 4, unit));
    EXPECT_FALSE(stage.IsFreeEnterableMasu(9, 8, unit)); // the cliff
    EXPECT_FALSE(stage.IsFreeEnterableMasu(-1, 4, unit));

    // Doors: right, left, below, above, in that order.
    int x = -5, y = -5;
    EXPECT_EQ(stage.FindDoorBeside(x, y), 0); // no current unit
    stage.EnterMode(stage.Mode(), unit);
    EXPECT_EQ(stage.FindDoorBeside(x, y), 1);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 2);
    map.SetMasIndex(2, 12, 3, 3325); // a drawbridge to the right wins
    map.SetMasIndex(2, 10, 3, 3042); // over a door to the left
    EXPECT_EQ(stage.FindDoorBeside(x, y), 2);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 3);
    map.SetMasIndex(2, 12, 3, 3000);
    EXPECT_EQ(stage.FindDoorBeside(x, y), 1);
    EXPECT_EQ(x, 10);
    map.SetMasIndex(2, 10, 3, 3000);
    map.SetMasIndex(2, 11, 4, 3325); // below comes before above
    EXPECT_EQ(stage.FindDoorBeside(x, y), 2);
    EXPECT_EQ(y, 4);
    unit->mapX = 11.4; // the unit's rounded cell counts
    unit->mapY = 5.5;
    EXPECT_EQ(stage.FindDoorBeside(x, y), 0);
    EXPECT_EQ(x, 11); // untouched when nothing is found
    EXPECT_EQ(y, 4);
}

} // namespace
