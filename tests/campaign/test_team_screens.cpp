// The preparation screens on chapter 1's map with the real generic script:
// the lineup against the start cells, the unit grid's rows and columns, the
// map view's cancel, the shop with no customer, the item screens (the
// discard, the merge, the trade partner) and an empty army. Each screen is
// captured under TAVRIN_TEST_TMP/campaign-frames in both languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "campaign/PlayState.h"
#include "campaign/Team.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/StageState.h"
#include "stage/YusouChange.h"

#include "GameFixture.h"
#include "Pixels.h"

using gametest::GameFixture;
using gametest::GameOptions;

namespace fs = std::filesystem;

namespace {

void Press(Team& team, int pad, int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        ClearInputLocks();
        gPadState = pad;
        team.Move();
        gPadState = 0;
    }
}

// A press, then frames without a button (windows open and close meanwhile).
void Tap(Team& team, int pad, int idle = 1)
{
    Press(team, pad);
    Press(team, 0, idle);
}

class TeamScreensTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        play_ = std::make_unique<PlayState>();
        play_->chapter = 1;
    }
    void TearDown() override
    {
        team_.reset();
        play_.reset();
        ResetInputState();
        GameFixture::TearDown();
    }
    Person* Unit(const std::string& text)
    {
        Person* unit = play_->MakeCharaOnMap(text, true);
        EXPECT_NE(unit, nullptr) << text;
        unit->side = 0;
        unit->HP = unit->shownHP = unit->maxHP;
        return unit;
    }
    // Units of the army's characters on the map list, in order.
    std::vector<Person*> Army(int count)
    {
        const char* names[] = {"ラディス"_sj, "エリオット"_sj, "ドランテ"_sj, "ガルバス"_sj, "リシェル"_sj,
                               "ミルカ"_sj,   "フェンネル"_sj, "傭兵"_sj,     "戦士"_sj};
        std::vector<Person*> units;
        for (int i = 0; i < count && i < 9; ++i)
            units.push_back(Unit(std::string(names[i]) + " " + std::to_string(1 + i) + ",12"));
        return units;
    }
    Team& MakeTeam(unsigned chapter = 1)
    {
        PlayState& p = *play_;
        team_ = std::make_unique<Team>(chapter, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
        return *team_;
    }

    std::unique_ptr<PlayState> play_;
    std::unique_ptr<Team> team_;
};

} // namespace

TEST_F(TeamScreensTest, TheLineupAgainstTheStartCells)
{
    std::vector<Person*> units = Army(7);
    Team& team = MakeTeam();
    ASSERT_EQ(team.startCellCount, 5);
    ASSERT_EQ(team.CountLineup(), 5);
    Tap(team, PAD_DECIDE); // entry 0: unit selection
    ASSERT_EQ(team.screen, 1);

    // The sixth unit (row 1, column 1) is refused while five take part.
    team.gridRow = 1;
    team.gridColumn = 1;
    Press(team, PAD_DECIDE);
    EXPECT_EQ(units[5]->inLineup, 0);
    EXPECT_EQ(team.CountLineup(), 5);

    // Character 0 always takes part.
    team.gridRow = team.gridColumn = 0;
    Press(team, PAD_DECIDE);
    EXPECT_EQ(units[0]->inLineup, 1);

    // One leaves (its cell freed, the map list rebuilt), the sixth takes
    // that first free cell.
    team.gridColumn = 2;
    const double x = units[2]->mapX, y = units[2]->mapY;
    Press(team, PAD_DECIDE);
    EXPECT_EQ(units[2]->inLineup, 0);
    EXPECT_EQ(team.lineup->size(), 4u);
    EXPECT_EQ(std::count(play_->mapList.begin(), play_->mapList.end(), units[2]), 0);
    team.gridRow = 1;
    team.gridColumn = 1;
    Press(team, PAD_DECIDE);
    EXPECT_EQ(units[5]->inLineup, 1);
    EXPECT_EQ(units[5]->mapX, x);
    EXPECT_EQ(units[5]->mapY, y);
    EXPECT_EQ(play_->mapList.size(), 5u);

    // Back on the lineup of 5 (units 0, 1, 3, 4, 5); cancel to the top menu.
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.screen, 0);
}

TEST_F(TeamScreensTest, AChapterWithoutStartCellsPlacesNewcomersOffTheMap)
{
    std::vector<Person*> units = Army(3);
    Team& team = MakeTeam(2); // nine cells asked, none in the script
    team.screen = 1;
    team.gridColumn = 1;
    Press(team, PAD_DECIDE); // out
    Press(team, PAD_DECIDE); // in again: no free start cell
    EXPECT_EQ(units[1]->inLineup, 1);
    EXPECT_EQ(units[1]->mapX, -1.0);
    EXPECT_EQ(units[1]->mapY, -1.0);
}

TEST_F(TeamScreensTest, NineUnitsMakeThreeRowsAndTheLastHoldsOne)
{
    Army(9);
    Team& team = MakeTeam();
    team.screen = 1;
    const struct {
        int pad;
        int row, column;
    } steps[] = {
        {PAD_RIGHT, 0, 1}, {PAD_RIGHT, 0, 2}, {PAD_RIGHT, 0, 3},
        {PAD_DOWN, 1, 3},  {PAD_DOWN, 2, 0}, // the last row's only column
        {PAD_RIGHT, 2, 0},                   // wraps onto itself
        {PAD_DOWN, 0, 0},                    // rows wrap
        {PAD_UP, 2, 0},    {PAD_UP, 1, 0},    {PAD_LEFT, 1, 3},
    };
    for (const auto& s : steps) {
        Press(team, s.pad);
        EXPECT_EQ(team.gridRow, s.row) << s.pad;
        EXPECT_EQ(team.gridColumn, s.column) << s.pad;
        EXPECT_EQ(team.windowRefresh, 1);
    }
    EXPECT_EQ(team.UnitUnderCursor(), (*team.army)[7]);
}

TEST_F(TeamScreensTest, TheMapViewKeepsItsCancelWhileAUnitSlides)
{
    std::vector<Person*> units = Army(2);
    Team& team = MakeTeam();
    Press(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.screen, 2);
    StageState& stage = *play_->Stage();
    EXPECT_EQ(stage.Mode(), STAGE_ARRANGE);

    stage.EnterMode(stage.Mode(), units[0]);
    units[0]->target = units[1];
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.screen, 2) << "a unit with a partner keeps the view";
    units[0]->target = nullptr;
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.screen, 0);
    EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
}

TEST_F(TeamScreensTest, TheShopSellsToTheUnitPickedOnTheGrid)
{
    std::vector<Person*> units = Army(2);
    play_->money = 5000;
    Team& team = MakeTeam();
    team.shopSoldOut = 7;
    Press(team, PAD_DOWN, 1);
    Press(team, 0);
    Press(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.screen, 3);
    ASSERT_NE(team.shop, nullptr);
    EXPECT_EQ(team.shop->shopNumber, -1);
    EXPECT_EQ(team.shop->customer, nullptr);
    EXPECT_EQ(team.shopSoldOut, 0) << "a word of the team's own, zero for the visit";
    EXPECT_EQ(team.shop->soldOut, &team.shopSoldOut);

    Tap(team, PAD_DECIDE, 30); // "買う": waits for a customer
    ASSERT_EQ(team.shop->state, Shop::BUY_WAIT);
    // Meanwhile the shop stands aside: the unit grid shows as on the unit
    // selection screen.
    auto gridPixels = [&] {
        ClearDrawScreen();
        team.Draw();
        std::vector<std::uint8_t> rgba, grid;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        for (int y = 60; y < 380; ++y)
            grid.insert(grid.end(), rgba.begin() + (y * w + 290) * 4, rgba.begin() + (y * w + 630) * 4);
        return grid;
    };
    const std::vector<std::uint8_t> waiting = gridPixels();
    team.screen = 1;
    EXPECT_TRUE(waiting == gridPixels()) << "the grid that picks the customer is on the screen";
    team.screen = 3;
    // ... over the map: below the grid's help line the frame is the map's.
    auto lowerRows = [](const std::function<void()>& draw) {
        ClearDrawScreen();
        draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return std::vector<std::uint8_t>(rgba.begin() + 420 * w * 4, rgba.end());
    };
    const std::vector<std::uint8_t> map = lowerRows([&] { play_->Stage()->Draw(); });
    EXPECT_GT(testsupport::LitPixels(map, 640, 0, 0, 640, 60), 2000) << "the map's terrain window";
    EXPECT_TRUE(map == lowerRows([&] { team.Draw(); })) << "the map under the grid";
    Tap(team, PAD_RIGHT); // the grid's cursor on the second unit
    const std::size_t before = units[1]->items.size();
    Tap(team, PAD_DECIDE, 30);
    ASSERT_EQ(team.shop->customer, units[1]);
    ASSERT_EQ(team.shop->state, Shop::BUY_LIST);
    Tap(team, PAD_DECIDE, 5);
    Tap(team, PAD_DECIDE, 5); // "はい"
    EXPECT_EQ(team.shop->state, Shop::BOUGHT);
    EXPECT_EQ(team.windowRefresh, 1);
    EXPECT_LT(play_->money, 5000);
    EXPECT_EQ(units[1]->items.size(), before + 1);

    // Any button goes back to the list; cancel to the customer, to the menu,
    // out of the shop.
    Press(team, 0, 30);
    Tap(team, PAD_DECIDE, 30);
    EXPECT_EQ(team.shop->state, Shop::BUY_LIST);
    Tap(team, PAD_CANCEL, 10);
    EXPECT_EQ(team.shop->state, Shop::BUY_WAIT);
    EXPECT_EQ(team.shop->customer, nullptr);
    Tap(team, PAD_CANCEL, 10);
    EXPECT_EQ(team.shop->state, Shop::MENU);
    Tap(team, PAD_CANCEL, 40);
    EXPECT_EQ(team.shop, nullptr);
    EXPECT_EQ(team.screen, 0);
}

TEST_F(TeamScreensTest, TheItemsStepEquipsAndDiscards)
{
    std::vector<Person*> units = Army(1);
    Person* leader = units[0];
    for (Item* item : leader->items) delete item;
    leader->items.clear();
    leader->equipped = nullptr;
    Item* sword = new Item(1);
    Item* tonic = new Item(105); // cannot be equipped: one entry, the discard
    leader->AddItem(sword);
    leader->AddItem(tonic);
    Team& team = MakeTeam();
    team.screen = 4;
    Press(team, PAD_DECIDE); // the unit
    ASSERT_EQ(team.itemStep, 5);
    Tap(team, PAD_DECIDE); // "持ち物"
    ASSERT_EQ(team.itemStep, 1);
    ASSERT_EQ(team.itemWindowB->EntryCount(), 2);

    // The sword: entry 0 equips it, and again unequips it.
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenItem, sword);
    Tap(team, PAD_DECIDE);
    EXPECT_EQ(leader->equipped, sword);
    EXPECT_EQ(team.chosenItem, nullptr);
    Tap(team, PAD_DECIDE);
    Tap(team, PAD_DECIDE);
    EXPECT_EQ(leader->equipped, nullptr);

    // The tonic offers the discard alone: down stays on it, decide discards
    // and both windows drop it.
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenItem, tonic);
    Tap(team, PAD_DOWN);
    EXPECT_EQ(team.actionCursor, 0);
    Tap(team, PAD_DECIDE);
    EXPECT_EQ(leader->items, (std::vector<Item*>{sword}));
    EXPECT_EQ(team.itemWindowB->items, (std::vector<Item*>{sword}));
    EXPECT_EQ(team.itemWindowA->items, (std::vector<Item*>{sword}));
}

TEST_F(TeamScreensTest, AnEquippableItemOfKindSixIsDiscardedAndTheWindowsForgetIt)
{
    Person* unit = Unit("ラディス 1,12"_sj);
    unit->charaId = 35; // the one who may hold item 103
    Item* odd = new Item(103, "odd", 0, Item::kNoWeaponKind, 0, 1);
    unit->AddItem(odd);
    ASSERT_TRUE(unit->CanEquip(odd));
    Team& team = MakeTeam();
    team.screen = 4;
    Press(team, PAD_DECIDE);
    Tap(team, PAD_DECIDE);
    team.itemWindowB->cursor = static_cast<int>(unit->items.size()) - 1;
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenItem, odd);
    Tap(team, PAD_DECIDE); // entry 0 of two
    EXPECT_EQ(std::count(unit->items.begin(), unit->items.end(), odd), 0);
    EXPECT_EQ(std::count(team.itemWindowB->items.begin(), team.itemWindowB->items.end(), odd), 0);
    EXPECT_EQ(std::count(team.itemWindowA->items.begin(), team.itemWindowA->items.end(), odd), 0);
}

TEST_F(TeamScreensTest, MergingThreeAndNineOfTenGivesTenAndTheSlotListStaysInside)
{
    std::vector<Person*> units = Army(2);
    for (Person* unit : units) {
        for (Item* item : unit->items) delete item;
        unit->items.clear();
        unit->equipped = nullptr;
    }
    Item* mine = new Item(14); // 20 uses
    mine->uses = 10;
    mine->usesLeft = 3;
    units[0]->AddItem(mine);
    Item* theirs = new Item(14);
    theirs->usesLeft = 9;
    units[1]->AddItem(theirs);
    Item* stored = new Item(14);
    stored->usesLeft = 1;
    play_->convoy[stored->kind].push_back(stored);

    Team& team = MakeTeam();
    team.CollectSameItems(mine);
    ASSERT_EQ(team.itemSlots.size(), 2u);
    EXPECT_EQ(team.itemSlots[0].owner, nullptr) << "the convoy first";
    EXPECT_EQ(team.itemSlots[1].owner, units[1]);

    team.screen = 4;
    Press(team, PAD_DECIDE);
    Press(team, PAD_DOWN, 1);
    Press(team, 0);
    Press(team, PAD_DOWN);
    Press(team, 0);
    Press(team, PAD_DOWN);
    Tap(team, PAD_DECIDE); // "まとめる"
    ASSERT_EQ(team.itemStep, 4);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenItem, mine);
    Tap(team, PAD_DOWN); // the second slot, the other unit's
    ASSERT_EQ(team.slotCursor, 1);
    Tap(team, PAD_DECIDE);
    EXPECT_EQ(mine->usesLeft, 10);
    EXPECT_TRUE(units[1]->items.empty());
    EXPECT_EQ(team.chosenItem, nullptr);
    ASSERT_EQ(team.itemSlots.size(), 1u);
    EXPECT_EQ(team.slotCursor, 0) << "past the last slot: back to the top";

    // The convoy's own: removed from its list.
    Tap(team, PAD_DECIDE);
    Tap(team, PAD_DECIDE);
    EXPECT_TRUE(play_->convoy[mine->kind].empty());
    EXPECT_TRUE(team.itemSlots.empty());
}

TEST_F(TeamScreensTest, TheTradePartnerMayBeTheChosenUnitItselfAndTheConvoyOpensForIt)
{
    Army(2);
    Team& team = MakeTeam();
    team.screen = 4;
    Press(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenUnit, (*team.army)[0]);
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DECIDE); // "交換"
    ASSERT_EQ(team.itemStep, 3);
    Press(team, PAD_DECIDE);
    EXPECT_EQ(team.secondUnit, team.chosenUnit);
    Press(team, 0);
    ASSERT_NE(team.tradeWindow, nullptr);
    EXPECT_EQ(team.tradeWindow->leftUnit, team.chosenUnit);
    EXPECT_EQ(team.tradeWindow->rightUnit, team.chosenUnit) << "the same unit on both sides";
    EXPECT_EQ(team.tradeWindow->rightWindow->active, 0);
    team.Draw();
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.itemStep, 5);
    EXPECT_EQ(team.secondUnit, nullptr);
    EXPECT_EQ(team.tradeWindow, nullptr);

    // The convoy: its window for the chosen unit while the step runs.
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.itemStep, 2);
    Press(team, 0);
    ASSERT_NE(team.convoyWindow, nullptr);
    EXPECT_EQ(team.convoyWindow->unit, team.chosenUnit);
    team.Draw();
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.itemStep, 5);
    EXPECT_EQ(team.convoyWindow, nullptr);
}

TEST_F(TeamScreensTest, BackFromATradeOrTheConvoyTheStatusPanelListsTheItemsAsTheyAreNow)
{
    const std::vector<Person*> units = Army(2);
    units[1]->AddItem(new Item(105));
    Team& team = MakeTeam();
    team.screen = 4;
    Press(team, PAD_DECIDE);
    ASSERT_EQ(team.chosenUnit, units[0]);
    auto shownItems = [&] {
        team.Draw();
        return team.itemWindowA->items;
    };
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DECIDE); // "交換"
    Tap(team, PAD_RIGHT);  // the partner under the cursor: the panel shows its items
    shownItems();
    Press(team, PAD_DECIDE);
    Press(team, 0);
    ASSERT_EQ(team.secondUnit, units[1]);
    ASSERT_NE(team.tradeWindow, nullptr);
    // A trade in the window: the partner's last item goes to the chosen unit.
    // The panel under the window lists the partner's items as they are now.
    Item* traded = units[1]->items.back();
    team.tradeWindow->leftChoice = nullptr;
    team.tradeWindow->rightChoice = traded;
    team.tradeWindow->ExeExchange();
    ASSERT_EQ(units[0]->items.back(), traded);
    Press(team, 0, 20);
    EXPECT_EQ(shownItems(), units[1]->items) << "the partner's items after the trade, while trading";
    Press(team, PAD_CANCEL);
    ASSERT_EQ(team.itemStep, 5);
    Press(team, 0, 20);
    EXPECT_EQ(shownItems(), units[0]->items) << "the chosen unit's items after the trade";

    // The convoy takes the traded item: back on the menu the panel knows it.
    Tap(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.itemStep, 2);
    units[0]->RemoveItem(traded);
    play_->convoy[traded->kind].push_back(traded);
    Press(team, PAD_CANCEL);
    Press(team, 0, 20);
    EXPECT_EQ(shownItems(), units[0]->items);
}

TEST_F(TeamScreensTest, AnEmptyArmyLeavesTheGridAndThePanelsAlone)
{
    Team& team = MakeTeam();
    ASSERT_TRUE(team.army->empty());
    team.screen = 1;
    for (int pad : {PAD_RIGHT, PAD_DOWN, PAD_UP, PAD_LEFT, PAD_DECIDE, PAD_Y}) {
        Press(team, pad);
        EXPECT_EQ(team.gridRow, 0);
        EXPECT_EQ(team.gridColumn, 0);
        EXPECT_EQ(team.opening, 0);
    }
    team.Draw();
    team.screen = 4;
    team.Draw();
    Press(team, PAD_CANCEL);
    EXPECT_EQ(team.screen, 0);
}

TEST_F(TeamScreensTest, TheItemPopupClosesOnTheNextPressAndEatsIt)
{
    Army(2);
    Team& team = MakeTeam();
    team.screen = 1;
    Press(team, PAD_Y);
    ASSERT_EQ(team.opening, 1);
    Press(team, 0, 3);
    ASSERT_EQ(team.opening, 1);
    Press(team, PAD_RIGHT);
    EXPECT_EQ(team.opening, 0);
    EXPECT_EQ(team.gridColumn, 0) << "the press that closed it does nothing else";
}

namespace {

class TeamFramesTest : public TeamScreensTest, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override
    {
        GameOptions o;
        o.language = GetParam();
        return o;
    }
};

using testsupport::LitPixels;

} // namespace

TEST_P(TeamFramesTest, EachScreen)
{
    Army(7);
    Team& team = MakeTeam();
    const std::string suffix = GetParam() == 1 ? "-en" : "-ja";
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "campaign-frames";
    fs::create_directories(dir);
    auto capture = [&](const std::string& name) {
        Press(team, 0, 30); // windows open
        ClearDrawScreen();
        team.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        kit::test::ReadFrame(rgba, w, h);
        kit::test::WritePng((dir / ("team-" + name + suffix + ".png")).string(), rgba, w, h);
        EXPECT_GT(LitPixels(rgba), 20000) << name;
    };
    capture("menu");
    Tap(team, PAD_DECIDE);
    capture("units");
    Press(team, PAD_Y);
    capture("popup");
    Press(team, PAD_DOWN);
    Press(team, PAD_CANCEL);
    Press(team, PAD_DOWN, 1);
    Press(team, 0);
    Press(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    capture("shop");
    Tap(team, PAD_CANCEL, 40);
    ASSERT_EQ(team.screen, 0);
    Press(team, PAD_DOWN);
    Tap(team, PAD_DECIDE);
    ASSERT_EQ(team.screen, 4);
    Tap(team, PAD_DECIDE);
    capture("actions");
    Tap(team, PAD_DECIDE);
    capture("items");
    Tap(team, PAD_CANCEL);
    Tap(team, PAD_UP);
    Tap(team, PAD_DECIDE);
    Tap(team, PAD_DECIDE);
    capture("merge");
}

INSTANTIATE_TEST_SUITE_P(Languages, TeamFramesTest, ::testing::Values(0, 1));
