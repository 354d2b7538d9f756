// The map scene's item steps on small maps of the tests' own: the action
// menu by item, the use table, discard, the trade and convoy modes entered
// and left through the frame step, and the visits of houses and villages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exlorn.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "stage/ItemChangesList.h"
#include "stage/YusouChange.h"

#include "SceneSetup.h"
#include "StageFixture.h"
#include "Units.h"

using stagetest::Values;

namespace {

// A map script from rows of cells; layer 3 by letter: 'h' a house (300),
// 'v' a village (500), 'w' a village (600); everything else plain.
std::string ItemMapScript(const std::vector<std::string>& rows)
{
    return stagetest::RowsMapScript(rows, "{}", "{ h = 300, v = 500, w = 600 }", "3");
}

class ItemScene : public stagetest::ScriptedScene {
public:
    explicit ItemScene(const std::vector<std::string>& rows, int map = 1) : ScriptedScene(ItemMapScript(rows), map) {}
    // A unit of class 1 that may use every weapon of rank E.
    Person* Unit(int chara, int x, int y)
    {
        Person* p = Placed(chara, x, y, 1);
        for (int& level : p->weaponLevels) level = 1;
        return p;
    }
    static Item* Give(Person* p, int code, const std::string& name, int kind, int uses = 10)
    {
        return stagetest::GiveItem(p, code, name, kind, uses);
    }
    // The scene with the current unit in `mode`, its windows shut.
    StageState& Stage(Person* current, int mode)
    {
        if (!story.stage) story.MakeStage();
        StageState& stage = *story.stage;
        stage.EnterPhase(1);
        stage.EnterMode(mode, current);
        for (CommandWaku* w :
             {stage.CommandWindow(), stage.ItemActionWindow(), static_cast<CommandWaku*>(stage.ItemWindow())}) {
            w->Reset();
            while (!w->IsShut()) w->Move();
        }
        return stage;
    }
};

using StageItemTest = stagetest::PadTest;

} // namespace

// The actions offered for an item: equip or use (by kind and whether the
// unit may), unequip for the equipped one, trade with a neighbour, the
// convoy, and discard always.
TEST_F(StageItemTest, ActionMenuByItemKindAndEquippedState)
{
    struct Case {
        const char* what;
        const char* name;
        int kind, requiredLevel;
        bool equipped, wounded, neighbour, convoy;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"a weapon it may use", "てつの剣"_sj, 0, 1, false, false, false, false, {20, 59}},
        {"the equipped weapon", "てつの剣"_sj, 0, 1, true, false, false, false, {21, 59}},
        {"a weapon above its rank", "ぎんの剣"_sj, 0, 4, false, false, false, false, {59}},
        {"a herb while wounded", "きずぐすり"_sj, 6, 0, false, true, false, false, {39, 59}},
        {"a herb at full HP", "きずぐすり"_sj, 6, 0, false, false, false, false, {59}},
        {"a dragon stone (kind 7)", "火竜石"_sj, 7, 7, false, false, false, false, {59}},
        {"beside a partner, at the convoy", "てつの槍"_sj, 1, 1, false, false, true, true, {20, 14, 17, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemScene scene({"...."});
        Person* unit = scene.Unit(1, 1, 0);
        Item* item = ItemScene::Give(unit, 1, std::string(c.name), c.kind);
        item->requiredLevel = c.requiredLevel;
        if (c.equipped) unit->equipped = item;
        if (c.wounded) unit->HP = 5;
        Person* partner = scene.Unit(2, 2, 0);
        if (c.neighbour) unit->neighbours.push_back(partner);
        unit->convoyReachable = c.convoy ? 1 : 0;
        StageState& stage = scene.Stage(unit, STAGE_ITEM_SELECTED);
        EXPECT_EQ(Values(stage.ItemMenuEntries(unit, item)), c.values);
    }
}

// From the unit menu's item list to the action menu and back; equip,
// unequip and discard return to the list, which refills or, with nothing
// left, gives the unit menu back.
TEST_F(StageItemTest, ItemListActionsAndDiscard)
{
    gametest::TraceFile trace;
    ItemScene scene({"...."});
    Person* unit = scene.Unit(1, 1, 0);
    Item* sword = ItemScene::Give(unit, 1, "てつの剣"_sj, 0);
    StageState& stage = scene.Stage(unit, STAGE_ITEM_CHOICE);
    Press(0);
    stage.ItemChoiceMove();
    ASSERT_EQ(stage.ItemWindow()->EntryCount(), 1);
    EXPECT_EQ(stage.ItemWindow()->TargetWidth(), 300);
    Press(PAD_DECIDE);
    stage.ItemChoiceMove();
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_SELECTED);
    Press(0);
    stage.ItemSelectedMove();
    EXPECT_EQ(trace.Lines("stage menu item"), std::vector<std::string>{"stage menu item 20 59"});
    Press(PAD_DECIDE);
    stage.ItemSelectedMove();
    EXPECT_EQ(stage.Mode(), STAGE_EQUIP);
    stage.EquipItemMove();
    EXPECT_EQ(unit->equipped, sword);
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_CHOICE);

    // Equipped now: unequip.
    Press(PAD_DECIDE);
    stage.ItemChoiceMove();
    Press(0);
    stage.ItemSelectedMove();
    Press(PAD_DECIDE);
    stage.ItemSelectedMove();
    ASSERT_EQ(stage.Mode(), STAGE_UNEQUIP);
    stage.RemoveEquipMove();
    EXPECT_EQ(unit->equipped, nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_CHOICE);

    // Discard: the last item goes, and with none left the unit menu returns.
    unit->equipped = sword;
    stage.EnterMode(STAGE_DISCARD);
    stage.ItemDisposeMove();
    EXPECT_TRUE(unit->items.empty());
    EXPECT_EQ(unit->equipped, nullptr);
    EXPECT_EQ(stage.ItemWindow()->EntryCount(), 0);
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_CHOICE);
    Press(0);
    stage.ItemChoiceMove();
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    EXPECT_EQ(trace.Lines("stage menu item").size(), 2u);
}

// The use table, one row per name: each spends a use first; the statistics
// are the unit's own; the holy water sets the bonus; the herb queues a heal;
// the proof leads to the class change without ending the action; the last
// use removes the item; a name the table does not know changes nothing.
TEST_F(StageItemTest, UseTableOneRowPerName)
{
    struct Case {
        const char* name;
        int next;
        std::vector<int> changes; // HP max, str, mag, skl, spd, lck, def, res, move, bonus
        const char* message;
    };
    const std::vector<Case> cases = {
        {"きずぐすり"_sj, STAGE_HEAL_QUEUE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"聖水"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, "魔法防御が一時的に上がった"_sj},
        {"パワーリング"_sj, STAGE_MESSAGE, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, "力が２上がった"_sj},
        {"スピードリング"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, "速さが２上がった"_sj},
        {"竜の盾"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, "守備が２上がった"_sj},
        {"ブーツ"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, "移動力が２上がった"_sj},
        {"魔除け"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 0, 0, 0, 2, 0, 0}, "魔法防御力が２上がった"_sj},
        {"秘伝書"_sj, STAGE_MESSAGE, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, "技が２上がった"_sj},
        {"星織りの衣"_sj, STAGE_MESSAGE, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "最大ＨＰが７上がった"_sj},
        {"精霊の粉"_sj, STAGE_MESSAGE, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, "魔力が２上がった"_sj},
        {"女神像"_sj, STAGE_MESSAGE, {0, 0, 0, 0, 0, 2, 0, 0, 0, 0}, "幸運が２上がった"_sj},
        {"モルヴァの霊酒"_sj,
         STAGE_MESSAGE,
         {0, 1, 0, 1, 1, 1, 1, 1, 0, 0},
         "力、技、速さ、幸運、守備、魔防が１上がった"_sj},
        {"マスタープルフ"_sj, STAGE_CLASS_CHANGE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    };
    auto values = [](const Person& p) {
        return std::vector<int>{static_cast<int>(p.maxHP),
                                static_cast<int>(p.strength),
                                static_cast<int>(p.magic),
                                static_cast<int>(p.skill),
                                static_cast<int>(p.speed),
                                static_cast<int>(p.luck),
                                static_cast<int>(p.defence),
                                static_cast<int>(p.resistance),
                                p.move,
                                p.resistanceBonus};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gametest::TraceFile trace;
        ItemScene scene({"...."});
        Person* unit = scene.Unit(0, 1, 0);
        unit->HP = 5;
        unit->resistanceBonus = 3; // the holy water sets 6, it does not add
        // A form it has taken does not receive the statistics.
        Person* form = scene.Unit(5, 3, 0);
        unit->transformLink = form;
        Item* item = ItemScene::Give(unit, 105, std::string(c.name), 6, 2);
        const std::vector<int> before = values(*unit), formBefore = values(*form);
        StageState& stage = scene.Stage(unit, STAGE_ITEM_USE);
        stage.ItemUseMove();
        std::vector<int> changed = values(*unit);
        for (std::size_t i = 0; i < changed.size(); ++i) changed[i] -= before[i];
        EXPECT_EQ(changed, c.changes);
        EXPECT_EQ(values(*form), formBefore);
        EXPECT_EQ(item->usesLeft, 1);
        EXPECT_EQ(stage.Mode(), c.next);
        EXPECT_EQ(trace.Lines("stage use"), std::vector<std::string>{"stage use 105"});
        const bool acts = c.next != STAGE_CLASS_CHANGE;
        EXPECT_EQ(unit->acted, acts ? 1 : 0);
        EXPECT_EQ(stage.CurrentPerson() == nullptr, acts);
        if (c.next == STAGE_HEAL_QUEUE) {
            ASSERT_EQ(stage.HealQueue().size(), 1u);
            EXPECT_EQ(stage.HealQueue()[0].unit, unit);
            EXPECT_EQ(stage.HealQueue()[0].amount, 10);
        }
        if (c.message != nullptr) {
            ASSERT_NE(stage.MessageWindow(), nullptr);
            EXPECT_EQ(stage.MessageWindow()->currentText, std::string(c.message));
        }
        unit->transformLink = nullptr;
    }

    // The last use removes the item; an unknown name changes nothing and
    // goes back to the list.
    ItemScene scene({"...."});
    Person* unit = scene.Unit(1, 1, 0);
    ItemScene::Give(unit, 107, "パワーリング"_sj, 6, 1);
    StageState& stage = scene.Stage(unit, STAGE_ITEM_USE);
    stage.ItemUseMove();
    EXPECT_TRUE(unit->items.empty());
    EXPECT_EQ(unit->strength, 2u);

    Person* other = scene.Unit(2, 2, 0);
    Item* unknown = new Item(9999); // not in the item table: no name, kind 6
    other->AddItem(unknown);
    EXPECT_EQ(unknown->name, "");
    StageState& again = scene.Stage(other, STAGE_ITEM_USE);
    again.ItemUseMove();
    EXPECT_EQ(unknown->usesLeft, unknown->uses);
    EXPECT_EQ(other->acted, 0);
    EXPECT_EQ(again.Mode(), STAGE_ITEM_CHOICE);
}

// The use waits for the menus and the item window to close.
TEST_F(StageItemTest, UseWaitsForTheWindowsToClose)
{
    ItemScene scene({"...."});
    Person* unit = scene.Unit(1, 1, 0);
    ItemScene::Give(unit, 107, "パワーリング"_sj, 6, 3);
    StageState& stage = scene.Stage(unit, STAGE_ITEM_USE);
    stage.ItemWindow()->AddItemCommand(unit->items[0]);
    stage.ItemWindow()->SetTargetSize(300, 25);
    for (int i = 0; i < 3; ++i) stage.ItemWindow()->Move();
    stage.ItemUseMove();
    EXPECT_EQ(unit->strength, 0u);
    stage.ItemWindow()->Reset(false);
    stage.ItemWindow()->Move();
    stage.ItemUseMove();
    EXPECT_EQ(unit->strength, 0u) << "still shrinking";
    while (!stage.ItemWindow()->IsShut()) stage.ItemWindow()->Move();
    stage.ItemUseMove();
    EXPECT_EQ(unit->strength, 2u);
}

// A target index or item cursor outside its list fails the mode's step: the
// guard of the mode's method names it in the trail ("Unhandled exception."),
// then each guard that the failure passes on its way out of the frame step.
TEST_F(StageItemTest, AnIndexOutsideItsListIsAFailureOfTheModesGuard)
{
    struct Case {
        int mode;
        std::vector<std::string> trail; // the lines the failure leaves, in order
    };
    const Case cases[] = {
        {STAGE_ATTACK_CHOICE, {"Unhandled exception.StageState::AttackChoiceMove", "StageState::Move"}},
        {STAGE_STAFF_CHOICE, {"Unhandled exception.StageState::AttackChoiceMove", "StageState::Move"}},
        {STAGE_ITEM_SELECTED, {"Unhandled exception.StageState::ItemSelectedMove", "StageState::Move"}},
        {STAGE_DISCARD, {"Unhandled exception.StageState::ItemDisposeMove", "StageState::Move"}},
        {STAGE_ITEM_USE, {"Unhandled exception.StageState::Move"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ItemScene scene({"...."});
        Person* unit = scene.Unit(1, 1, 0);
        ItemScene::Give(unit, 107, "パワーリング"_sj, 6, 3);
        StageState& stage = scene.Stage(unit, c.mode);
        stage.ItemWindow()->cursor = 3; // one item: rows 1 to 4 lie outside
        unit->targetIndex = 2;          // no enemies, no staff targets
        const std::string before = Trail();
        CExlorn* failure = nullptr;
        try {
            stage.Move(0);
        } catch (CExlorn* e) {
            failure = e;
        }
        ASSERT_NE(failure, nullptr);
        delete failure;
        const std::string added = Trail().substr(before.size());
        std::size_t at = 0;
        for (const std::string& line : c.trail) {
            at = added.find(line + "\r\n", at);
            ASSERT_NE(at, std::string::npos) << line << " in\n" << added;
            ++at;
        }
        EXPECT_EQ(added.find("Unhandled exception.", added.find(c.trail.front()) + 1), std::string::npos)
            << "one new failure only:\n"
            << added;
    }
}

// Trade through the frame step: the partner chosen (mode 14), the window on
// the next frame (mode 23), the undo flag once a trade is made, and cancel
// dropping a choice before it leaves for the partner choice.
TEST_F(StageItemTest, TradeModeThroughTheFrameStep)
{
    ItemScene scene({"....", "...."});
    Person* unit = scene.Unit(0, 1, 0);
    Person* partner = scene.Unit(2, 2, 0);
    ItemScene::Give(unit, 1, "てつの剣"_sj, 0);
    unit->neighbours.push_back(partner);
    StageState& stage = scene.Stage(unit, STAGE_TRADE_PARTNER);
    Press(PAD_DECIDE);
    stage.Move(0);
    EXPECT_EQ(stage.Mode(), STAGE_TRADE);
    EXPECT_EQ(unit->target, partner);
    Press(0);
    stage.Move(0);
    ASSERT_NE(stage.TradeWindow(), nullptr);
    EXPECT_EQ(stage.TradeWindow()->leftUnit, unit);
    EXPECT_EQ(stage.TradeWindow()->rightUnit, partner);

    Press(PAD_DECIDE); // the sword
    stage.Move(0);
    Press(PAD_CANCEL);
    stage.Move(0);
    EXPECT_EQ(stage.Mode(), STAGE_TRADE) << "the choice is dropped first";
    EXPECT_EQ(stage.TradeWindow()->leftChoice, nullptr);
    EXPECT_EQ(unit->undoAllowed, 1);

    Press(PAD_DECIDE);
    stage.Move(0);
    stage.TradeWindow()->rightWindow->cursor = 0;
    Press(PAD_DECIDE);
    stage.Move(0);
    EXPECT_EQ(partner->items.size(), 1u);
    EXPECT_EQ(unit->undoAllowed, 0);

    Press(PAD_CANCEL);
    stage.Move(0);
    EXPECT_EQ(stage.Mode(), STAGE_TRADE_PARTNER);
    EXPECT_EQ(stage.TradeWindow(), nullptr);
    EXPECT_EQ(stage.CurrentPerson(), unit);
}

// The convoy mode: the window made on the first frame with the item window
// closed; leaving it deletes it before the cancel step, which then gives the
// unit menu back.
TEST_F(StageItemTest, ConvoyModeLeavesThroughTheCancelStep)
{
    ItemScene scene({"...."});
    Person* unit = scene.Unit(0, 1, 0);
    ItemScene::Give(unit, 1, "てつの剣"_sj, 0);
    StageState& stage = scene.Stage(unit, STAGE_CONVOY);
    Press(0);
    stage.Move(0);
    ASSERT_NE(stage.ConvoyWindow(), nullptr);
    EXPECT_EQ(stage.ConvoyWindow()->unit, unit);
    Press(PAD_CANCEL);
    stage.Move(0);
    EXPECT_EQ(stage.ConvoyWindow(), nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    EXPECT_EQ(stage.CurrentPerson(), unit);
}

// Visits: a house (below 500) runs its event every time; a village (500 to
// 999) once, its layer 3 cleared. On map 20 the leader leaves 500 as 501 and
// other values as they are; character 17 runs event 3 with the old crest,
// event 4 without.
TEST_F(StageItemTest, VisitsOnceOrEveryTime)
{
    struct Visit {
        int map, chara;
        bool crest;
        int x;
        const char* label;
        int layerAfter;
    };
    const std::vector<Visit> visits = {
        {1, 1, false, 0, "STAGE_300", 300},  {1, 1, false, 1, "STAGE_500", 0},    {1, 1, false, 2, "STAGE_600", 0},
        {20, 0, false, 1, "STAGE_500", 501}, {20, 0, false, 2, "STAGE_600", 600}, {20, 17, true, 2, "STAGE_3", 0},
        {20, 17, false, 0, "STAGE_4", 300},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(std::to_string(v.map) + " " + std::to_string(v.chara) + " " + v.label);
        gametest::TraceFile trace;
        ItemScene scene({"hvw."}, v.map);
        Person* unit = scene.Unit(v.chara, v.x, 0);
        if (v.crest) ItemScene::Give(unit, 1, ITEM_MAP20_VISIT, 6);
        StageState& stage = scene.Stage(unit, STAGE_VISIT);
        const int before = scene.story.terrain->GetMasIndex3(v.x, 0);
        stage.Move(0);
        EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
        EXPECT_EQ(stage.Label(), v.label);
        EXPECT_EQ(unit->acted, 1);
        EXPECT_EQ(scene.story.terrain->GetMasIndex3(v.x, 0), v.layerAfter);
        EXPECT_EQ(trace.Lines("stage visit"),
                  std::vector<std::string>{"stage visit " + std::to_string(v.x) + " 0 " + std::to_string(before)});
    }
}
