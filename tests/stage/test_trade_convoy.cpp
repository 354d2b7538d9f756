// The trade window between two units and the convoy window, driven frame by
// frame with the pad as the map scene and the preparation screens drive them:
// what moves where, the equipped weapon, the undo flag, the pages and the
// scroll of the convoy, and their trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/YusouChange.h"

#include "GameFixture.h"
#include "SceneSetup.h"
#include "Units.h"

namespace {

// A unit that may use every weapon of rank E, with its items.
class Hands {
public:
    explicit Hands(int chara)
    {
        unit.charaId = chara;
        unit.job = 1;
        unit.HP = unit.shownHP = unit.maxHP = 20;
        for (int& level : unit.weaponLevels) level = 1;
    }
    // An item of its own code; kind 0-5 a weapon of rank E.
    Item* Give(int code, const std::string& name, int kind) { return stagetest::GiveItem(&unit, code, name, kind); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Item* item : unit.items) names.push_back(item->name);
        return names;
    }
    Person unit;
};

using TradeConvoyTest = stagetest::PadTest;

// One trade: the left row, then the right row, each chosen with decide.
void Choose(ItemChangesList& trade, int leftRow, int rightRow)
{
    ClearInputLocks();
    gPadState = 0;
    trade.Move();
    trade.leftWindow->cursor = leftRow;
    ClearInputLocks();
    gPadState = PAD_DECIDE;
    trade.Move();
    trade.rightWindow->cursor = rightRow;
    ClearInputLocks();
    gPadState = PAD_DECIDE;
    trade.Move();
}

} // namespace

TEST_F(TradeConvoyTest, TradesAsOneTable)
{
    const std::string sword = "てつの剣"_sj, lance = "てつの槍"_sj, axe = "てつの斧"_sj;
    struct Case {
        const char* what;
        std::vector<std::string> left, right;
        int leftRow, rightRow;
        std::vector<std::string> leftAfter, rightAfter;
        std::vector<std::string> trace;
    };
    const std::vector<Case> cases = {
        {"an item and an empty row", {sword}, {lance}, 0, 1, {}, {lance, sword}, {"stage trade 1 -1"}},
        {"an empty row and an item", {sword}, {lance}, 1, 0, {sword, lance}, {}, {"stage trade -1 2"}},
        {"two empty rows", {sword}, {lance}, 3, 4, {sword}, {lance}, {}},
        {"two items", {sword, axe}, {lance}, 1, 0, {sword, lance}, {axe}, {"stage trade 2 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::TraceFile trace;
        Hands left(1), right(2);
        // Codes in the order the items are named above: left first.
        int code = 1;
        for (const std::string& name : c.left) left.Give(code++, name, 0);
        for (const std::string& name : c.right) right.Give(code++, name, 1);
        const std::vector<Item*> leftObjects = left.unit.items, rightObjects = right.unit.items;
        ItemChangesList trade(&left.unit, &right.unit);
        Choose(trade, c.leftRow, c.rightRow);
        EXPECT_EQ(left.Names(), c.leftAfter);
        EXPECT_EQ(right.Names(), c.rightAfter);
        EXPECT_EQ(trace.Lines("stage trade"), c.trace);
        const bool traded = !c.trace.empty();
        EXPECT_EQ(trade.untouched, traded ? 0 : 1);
        EXPECT_EQ(left.unit.undoAllowed, traded ? 0 : 1);
        // Either way the choice is gone and the rows show the lists again.
        EXPECT_EQ(trade.leftChoice, nullptr);
        EXPECT_EQ(trade.leftDecided + trade.rightDecided, 0);
        ASSERT_EQ(trade.leftWindow->EntryCount(), 5);
        EXPECT_EQ(trade.leftWindow->commands[0].text, c.leftAfter.empty() ? "" : c.leftAfter[0]);
        if (c.leftRow < 2 && c.rightRow < 1 && c.left.size() == 2) {
            // Two items change their contents; each list keeps its objects.
            EXPECT_EQ(left.unit.items, leftObjects);
            EXPECT_EQ(right.unit.items, rightObjects);
            EXPECT_EQ(left.unit.items[1]->code, 3);
        }
    }
}

// The equipped weapon traded away: its old owner equips its first usable
// item; the partner, whose weapon came in place of its own, too.
TEST_F(TradeConvoyTest, TheEquippedWeaponTradedAway)
{
    Hands left(1), right(2);
    Item* sword = left.Give(1, "てつの剣"_sj, 0);
    Item* axe = left.Give(2, "てつの斧"_sj, 2);
    Item* staffOnly = right.Give(3, "ライブ"_sj, 5);
    staffOnly->requiredLevel = 5; // not usable by the right unit
    left.unit.equipped = sword;
    ItemChangesList trade(&left.unit, &right.unit);
    Choose(trade, 0, 1);
    EXPECT_EQ(right.unit.items.back(), sword);
    EXPECT_EQ(left.unit.equipped, axe);
    EXPECT_EQ(right.unit.equipped, nullptr) << "receiving is not equipping";

    // Two items: the equipped object stays in its list with new contents, and
    // the owner equips again what it may use.
    right.unit.equipped = sword;
    Choose(trade, 0, 1);
    EXPECT_EQ(left.unit.items[0], axe);
    EXPECT_EQ(axe->name, "てつの剣"_sj);
    EXPECT_EQ(sword->name, "てつの斧"_sj);
    EXPECT_EQ(left.unit.equipped, axe);
    EXPECT_EQ(right.unit.equipped, sword);
}

// Cancel drops a choice first (false), and only then lets the owner leave.
// Directions: left and right carry the cursor row across; up and down wrap
// over five rows.
TEST_F(TradeConvoyTest, CancelAndTheCursor)
{
    Hands left(1), right(2);
    left.Give(1, "てつの剣"_sj, 0);
    ItemChangesList trade(&left.unit, &right.unit);
    EXPECT_EQ(trade.leftWindow->active, 1);
    EXPECT_EQ(trade.rightWindow->active, 0);
    Press(PAD_UP);
    trade.Move();
    EXPECT_EQ(trade.leftWindow->cursor, 4);
    Press(PAD_RIGHT);
    trade.Move();
    EXPECT_EQ(trade.activeSide, 1);
    EXPECT_EQ(trade.rightWindow->cursor, 4);
    Press(PAD_DOWN);
    trade.Move();
    EXPECT_EQ(trade.rightWindow->cursor, 0);
    Press(PAD_LEFT);
    trade.Move();
    EXPECT_EQ(trade.activeSide, 0);
    EXPECT_EQ(trade.leftWindow->cursor, 0);

    EXPECT_TRUE(trade.Cancel());
    Press(PAD_DECIDE);
    trade.Move();
    EXPECT_NE(trade.leftChoice, nullptr);
    EXPECT_EQ(trade.activeSide, 1);
    Press(PAD_LEFT);
    trade.Move();
    EXPECT_EQ(trade.activeSide, 1) << "the left side has chosen";
    EXPECT_FALSE(trade.Cancel());
    EXPECT_EQ(trade.leftChoice, nullptr);
    EXPECT_EQ(trade.activeSide, 0);
    EXPECT_TRUE(trade.Cancel());
    EXPECT_EQ(left.unit.items.size(), 1u);
}

// Deposit and take: the equipped item unequipped, a kind outside the lists
// to list 6, the pages turned both ways with wrap, the item taken back, and
// the trace of each step.
TEST_F(TradeConvoyTest, ConvoyDepositPagesAndTake)
{
    gametest::TraceFile trace;
    Hands hands(1);
    Item* sword = hands.Give(1, "てつの剣"_sj, 0);
    Item* stone = hands.Give(2, "火竜石"_sj, 7);
    hands.unit.equipped = sword;
    std::vector<std::vector<Item*>> convoy(7);
    {
        YusouChange window(&hands.unit, &convoy);
        EXPECT_EQ(window.commandWindow->commands[0].text, "預ける"_sj);
        EXPECT_EQ(window.convoyWindow->EntryCount(), 7);
        Press(PAD_DECIDE);
        window.Move();
        EXPECT_EQ(window.state, YusouChange::DEPOSIT);
        EXPECT_EQ(window.unitWindow->active, 1);
        Press(PAD_DECIDE);
        window.Move();
        EXPECT_EQ(hands.unit.equipped, nullptr);
        EXPECT_EQ(convoy[0], std::vector<Item*>{sword});
        EXPECT_EQ(hands.unit.undoAllowed, 0);
        EXPECT_EQ(window.unitWindow->commands[0].text, "火竜石"_sj) << "the windows show the lists again";
        Press(PAD_DECIDE);
        window.Move();
        EXPECT_EQ(convoy[6], std::vector<Item*>{stone});

        Press(PAD_CANCEL);
        window.Move();
        EXPECT_EQ(window.state, YusouChange::CHOOSE);
        EXPECT_EQ(window.done, 0);
        Press(PAD_DOWN);
        window.Move();
        Press(PAD_DECIDE);
        window.Move();
        EXPECT_EQ(window.state, YusouChange::TAKE);
        Press(PAD_LEFT);
        window.Move();
        EXPECT_EQ(window.page, 6u);
        EXPECT_EQ(window.convoyWindow->commands[0].text, "火竜石"_sj);
        Press(PAD_RIGHT);
        window.Move();
        EXPECT_EQ(window.page, 0u);
        Press(PAD_DECIDE);
        window.Move();
        EXPECT_EQ(hands.unit.items, std::vector<Item*>{sword});
        EXPECT_TRUE(convoy[0].empty());
        Press(PAD_CANCEL);
        window.Move();
        Press(PAD_CANCEL);
        window.Move();
        EXPECT_EQ(window.done, 1);
    }
    EXPECT_EQ(
        trace.Lines("stage"),
        (std::vector<std::string>{"stage yusou 0 0 0", "stage yusou 1 0 0", "stage deposit 1 0", "stage deposit 2 6",
                                  "stage yusou 0 0 0", "stage yusou 2 0 0", "stage yusou 2 6 0", "stage yusou 2 0 0",
                                  "stage take 1 0", "stage yusou 0 0 0"}));
    for (auto& list : convoy)
        for (Item* item : list) delete item;
}

// Five items in hand: nothing is taken, the undo flag is cleared all the
// same. A long page scrolls: past the seventh row the window refills from
// the new first row, and up from the first row goes to the page's end.
TEST_F(TradeConvoyTest, ConvoyFullHandsAndTheScroll)
{
    gametest::TraceFile trace;
    Hands hands(1);
    for (int i = 0; i < 5; ++i) hands.Give(1, "てつの剣"_sj, 0);
    std::vector<std::vector<Item*>> convoy(7);
    for (int i = 0; i < 9; ++i) convoy[1].push_back(new Item(10 + i, "lance" + std::to_string(i), 100, 1, 1, 10));
    YusouChange window(&hands.unit, &convoy);
    Press(PAD_DOWN);
    window.Move();
    Press(PAD_DECIDE);
    window.Move();
    Press(PAD_RIGHT);
    window.Move();
    ASSERT_EQ(window.page, 1u);
    Press(PAD_DECIDE);
    window.Move();
    EXPECT_EQ(hands.unit.items.size(), 5u);
    EXPECT_EQ(convoy[1].size(), 9u);
    EXPECT_EQ(hands.unit.undoAllowed, 0);

    for (int i = 0; i < 7; ++i) {
        Press(PAD_DOWN);
        window.Move();
    }
    EXPECT_EQ(window.convoyWindow->cursor, 6);
    EXPECT_EQ(window.scroll, 1);
    EXPECT_EQ(window.convoyWindow->commands[0].text, "lance1");
    Press(PAD_UP);
    window.Move();
    Press(PAD_UP);
    window.Move();
    EXPECT_EQ(window.convoyWindow->cursor, 4);
    EXPECT_EQ(window.scroll, 1);
    EXPECT_EQ(trace.Lines("stage yusou").back(), "stage yusou 2 1 1");
    for (auto& list : convoy)
        for (Item* item : list) delete item;
}

// The item rows' cursor passes over items without a name both ways and
// wraps at either end.
TEST_F(TradeConvoyTest, ItemCursorSkipsNamelessItems)
{
    Hands hands(1);
    hands.Give(1, "てつの剣"_sj, 0);
    hands.Give(999, "", 6); // an item the table does not know
    hands.Give(2, "てつの槍"_sj, 1);
    ItemCommandWaku window(100009, 300, 165, 1, 170, 240, false);
    SetWakuItem(&window, hands.unit.items, 0, 5);
    ASSERT_EQ(window.EntryCount(), 5);
    EXPECT_EQ(window.commands[1].text, "");
    window.CursorDownItem(true);
    EXPECT_EQ(window.cursor, 2);
    window.CursorUpItem(true);
    EXPECT_EQ(window.cursor, 0);
    window.CursorUpItem(true);
    EXPECT_EQ(window.cursor, 4) << "from the first row to the last";
    window.CursorUpItem(false);
    EXPECT_EQ(window.cursor, 3);
    // A window that has rows is left as it is.
    SetWakuItem(&window, {}, 0, 7);
    EXPECT_EQ(window.EntryCount(), 5);
}
