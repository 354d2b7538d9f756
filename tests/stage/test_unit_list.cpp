// The unit list of the map scene: the player's units (fallen ones too), the
// sort by a header column with its alternation per page and column over the
// whole list, the input step's cases and its no-ops, the row's place on its
// screen of eight, the keys of units without a weapon or with a staff, and
// mode 12 hosting it. Its four pages are captured under
// TAVRIN_TEST_TMP/stage-frames in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "core/Input.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/UnitList.h"

#include "GameFixture.h"
#include "Pixels.h"
#include "StageFixture.h"
#include "Units.h"

using gametest::GameFixture;
using gametest::GameOptions;
using stagetest::StoryMembers;

namespace fs = std::filesystem;

namespace {

void Press(UnitList& list, int pad)
{
    ClearInputLocks();
    gPadState = pad;
    list.Move();
    gPadState = 0;
}

std::vector<int> Ids(const UnitList& list)
{
    std::vector<int> ids;
    for (const Person* unit : list.units) ids.push_back(unit->charaId);
    return ids;
}

// Moves the header cursor of the current page to a column.
void ToColumn(UnitList& list, int column)
{
    while (list.row != 0) Press(list, PAD_UP);
    while (list.column != column) Press(list, PAD_RIGHT);
}

class UnitListTest : public GameFixture {
protected:
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
};

} // namespace

TEST_F(UnitListTest, ListsThePlayersUnitsFallenOnesIncludedInListOrder)
{
    StoryMembers story(1);
    story.Bare(3, 1, 1, 20);
    story.Bare(50, 2, 1, 20)->side = 1;
    story.Bare(5, 3, 1, 0); // fallen
    story.Bare(7, 4, 1, 20);
    UnitList list(&story.cursorX, &story.cursorY, &story.units);
    EXPECT_EQ(Ids(list), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(list.page, 0);
    EXPECT_EQ(list.row, 0u);
    EXPECT_EQ(list.fingerPeriod, 40);
}

TEST_F(UnitListTest, EachColumnAlternatesOnItsOwnOverTheWholeListAndTracesTheOrder)
{
    StoryMembers story(1);
    // Ten units: the sort reaches the two beyond the first screen of eight.
    const int levels[] = {4, 9, 1, 7, 9, 3, 12, 5, 2, 15};
    for (int i = 0; i < 10; ++i) {
        Person* unit = story.Bare(10 + i, i, 0, 20);
        unit->level = levels[i];
        unit->experience = static_cast<unsigned>(i);
    }
    gametest::TraceFile trace;
    UnitList list(&story.cursorX, &story.cursorY, &story.units);
    ToColumn(list, 2); // "ＬＶ"
    Press(list, PAD_DECIDE);
    // Largest first; the two level-9 units keep their list order.
    EXPECT_EQ(Ids(list), (std::vector<int>{19, 16, 11, 14, 13, 17, 10, 15, 18, 12}));
    Press(list, PAD_DECIDE);
    EXPECT_EQ(Ids(list), (std::vector<int>{12, 18, 15, 10, 17, 13, 11, 14, 16, 19}));
    Press(list, PAD_DECIDE);
    EXPECT_EQ(list.units.front()->charaId, 19);

    // "ＥＸ" has a flag of its own: largest first on its first choice...
    Press(list, PAD_RIGHT);
    Press(list, PAD_DECIDE);
    EXPECT_EQ(list.units.front()->experience, 9u);
    // ... and "ＬＶ" goes on with its own: smallest first now.
    Press(list, PAD_LEFT);
    Press(list, PAD_DECIDE);
    EXPECT_EQ(list.units.front()->charaId, 12);

    const std::vector<std::string> sorts = trace.Lines("stage sort ");
    ASSERT_EQ(sorts.size(), 5u);
    EXPECT_EQ(sorts[0], "stage sort 0 2 19,16,11,14,13,17,10,15,18,12");
    EXPECT_EQ(sorts[1], "stage sort 0 2 12,18,15,10,17,13,11,14,16,19");
    EXPECT_EQ(sorts[3].rfind("stage sort 0 3 19,", 0), 0u);
}

TEST_F(UnitListTest, InputCasesAndTheirNoOps)
{
    StoryMembers story(1);
    Person* fallen = story.Bare(1, 2, 2, 0);
    Person* living = story.Bare(2, 5.4, 6.5, 20);
    UnitList list(&story.cursorX, &story.cursorY, &story.units);

    // Up on the header row and down on the last unit do nothing.
    Press(list, PAD_UP);
    EXPECT_EQ(list.row, 0u);
    Press(list, PAD_DOWN);
    Press(list, PAD_DOWN);
    Press(list, PAD_DOWN);
    EXPECT_EQ(list.row, 2u);

    // Right on a unit row turns the page (3 wraps to 0) and resets the column.
    list.column = 2;
    for (int i = 0; i < 3; ++i) Press(list, PAD_RIGHT);
    EXPECT_EQ(list.page, 3);
    EXPECT_EQ(list.column, 0);
    Press(list, PAD_RIGHT);
    EXPECT_EQ(list.page, 0);
    Press(list, PAD_LEFT);
    EXPECT_EQ(list.page, 3);
    // X and Y turn pages from any row; Y wraps.
    Press(list, PAD_Y);
    EXPECT_EQ(list.page, 0);
    Press(list, PAD_X);
    EXPECT_EQ(list.page, 3);
    EXPECT_EQ(list.row, 2u) << "paging keeps the row";

    // The header's column wraps over the page's columns: 8 on page 1.
    Press(list, PAD_Y);
    Press(list, PAD_Y);
    ASSERT_EQ(list.page, 1);
    while (list.row != 0) Press(list, PAD_UP);
    Press(list, PAD_LEFT);
    EXPECT_EQ(list.column, 7);
    Press(list, PAD_RIGHT);
    EXPECT_EQ(list.column, 0);

    // Decide on the fallen unit keeps the list open; on a living one the
    // cursor goes to its cell, rounded, and the list is done.
    Press(list, PAD_DOWN);
    ASSERT_EQ(list.units[list.row - 1], fallen);
    Press(list, PAD_DECIDE);
    EXPECT_EQ(list.done, 0);
    Press(list, PAD_DOWN);
    ASSERT_EQ(list.units[list.row - 1], living);
    Press(list, PAD_DECIDE);
    EXPECT_EQ(list.done, 1);
    EXPECT_EQ(story.cursorX, 5.0);
    EXPECT_EQ(story.cursorY, 7.0);

    // Two buttons at once are no case; cancel alone closes.
    UnitList other(&story.cursorX, &story.cursorY, &story.units);
    Press(other, PAD_DOWN | PAD_RIGHT);
    EXPECT_EQ(other.row, 0u);
    EXPECT_EQ(other.page, 0);
    Press(other, PAD_CANCEL);
    EXPECT_EQ(other.done, 1);
    EXPECT_EQ(gCancelLock, 1);
}

TEST_F(UnitListTest, KeysOfAUnitWithoutAWeaponAndOfAStaff)
{
    StoryMembers story(1);
    Person* bare = story.Bare(1, 0, 0, 20);
    Person* healer = story.Bare(2, 1, 0, 20);
    healer->skill = 9;
    healer->luck = 5;
    Item* staff = new Item(15); // a staff
    ASSERT_EQ(staff->kind, 5);
    healer->AddItem(staff);
    healer->equipped = staff;
    Person* fighter = story.Bare(3, 2, 0, 20);
    fighter->strength = 6;
    fighter->skill = 44; // a half above 20 loses 10
    fighter->luck = 7;
    fighter->speed = 8;
    Item* sword = new Item(1);
    fighter->AddItem(sword);
    fighter->equipped = sword;

    using Key = UnitList::SortKey;
    // Page 3: no weapon is the empty name, first in ascending order.
    const Key none = UnitList::KeyOf(bare, 3, 1);
    EXPECT_TRUE(none.text);
    EXPECT_EQ(none.bytes, "");
    EXPECT_TRUE(none < UnitList::KeyOf(fighter, 3, 1));
    EXPECT_EQ(UnitList::KeyOf(bare, 3, 2).number, 0);
    EXPECT_EQ(UnitList::KeyOf(fighter, 3, 3).number, sword->usesLeft);
    // Page 2: a staff has no might, but a critical and a hit value.
    EXPECT_EQ(UnitList::KeyOf(healer, 2, 1).number, 0);
    EXPECT_EQ(UnitList::KeyOf(healer, 2, 2).number, 4 + staff->critical);
    EXPECT_EQ(UnitList::KeyOf(healer, 2, 3).number, 2 + 9 + staff->hit);
    EXPECT_EQ(UnitList::KeyOf(bare, 2, 2).number, 0);
    EXPECT_EQ(UnitList::KeyOf(fighter, 2, 1).number, sword->might + 6);
    EXPECT_EQ(UnitList::KeyOf(fighter, 2, 2).number, 22 - 10 + sword->critical);
    EXPECT_EQ(UnitList::KeyOf(fighter, 2, 4).number, 3 + 8);
}

TEST_F(UnitListTest, RowsEightAndNineAndTheMapScenesModeTwelve)
{
    StoryMembers story(1);
    // The leader and a foe keep the map's stage check quiet.
    story.Bare(0, 3, 8, 20);
    story.Bare(50, 14, 2, 20)->side = 1;
    for (int i = 0; i < 11; ++i) story.Bare(20 + i, i % 10, 4 + i / 10, 20);
    StageState& stage = story.MakeStage();
    stage.EnterPhase(1);
    stage.EnterMode(STAGE_UNIT_LIST);
    ClearInputLocks();
    gPadState = 0;
    stage.Move(0);
    ASSERT_NE(stage.UnitListScene(), nullptr) << "made on the mode's first frame";
    UnitList& list = *stage.UnitListScene();
    EXPECT_EQ(list.units.size(), 12u);

    const struct {
        unsigned row;
        int highlight, screen;
    } rows[] = {{0, 0, 0}, {1, 1, 0}, {8, 8, 0}, {9, 1, 1}, {12, 4, 1}};
    for (const auto& r : rows) {
        list.row = r.row;
        stage.Draw();
        EXPECT_EQ(list.highlight, r.highlight) << r.row;
        EXPECT_EQ(list.screen, r.screen) << r.row;
    }

    ClearInputLocks();
    gPadState = PAD_CANCEL;
    stage.Move(0);
    gPadState = 0;
    EXPECT_EQ(stage.UnitListScene(), nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
}

namespace {

class UnitListFramesTest : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override
    {
        GameOptions o;
        o.language = GetParam();
        return o;
    }
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
};

using testsupport::LitPixels;

} // namespace

TEST_P(UnitListFramesTest, EachPage)
{
    StoryMembers story(1);
    const char* names[] = {"ラディス"_sj, "エリオット"_sj, "ドランテ"_sj, "ガルバス"_sj, "リシェル"_sj};
    for (int i = 0; i < 5; ++i) {
        Person* unit = story.Place(names[i], 3 + i, i, 2, 0);
        ASSERT_NE(unit, nullptr) << i;
        unit->HP = unit->shownHP = i == 4 ? 0 : unit->maxHP;
        if (!unit->items.empty()) unit->equipped = unit->items.front();
    }
    story.units[1]->acted = 1;
    UnitList list(&story.cursorX, &story.cursorY, &story.units);
    list.row = 2;
    const std::string suffix = GetParam() == 1 ? "-en" : "-ja";
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "stage-frames";
    fs::create_directories(dir);
    for (int page = 0; page < UnitList::kPages; ++page) {
        list.page = list.pageTarget = page;
        ClearDrawScreen();
        list.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        kit::test::ReadFrame(rgba, w, h);
        kit::test::WritePng((dir / ("unit-list-" + std::to_string(page) + suffix + ".png")).string(), rgba, w, h);
        EXPECT_GT(LitPixels(rgba, w, 160, 70, 620, 400), 3000) << "the page's columns, page " << page;
        EXPECT_GT(LitPixels(rgba, w, 20, 70, 160, 290), 1500) << "names and pictures, page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UnitListFramesTest, ::testing::Values(0, 1));
