// The map scene's shops and arena on map 1: the shop made on the mode's first
// frame with the unit's cell and the map's sold-out word, the undo flag after
// a trade, back to the unit menu; the arena's two endings.
#include <gtest/gtest.h>

#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "stage/Shop.h"
#include "stage/Tougijou.h"

#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

// Runs the scene for a number of frames with one pad state. Locks are cleared before every frame,
// so the same button can be given in consecutive calls, as the two decides of a purchase are. The
// pad goes back to 0 after each frame, so no press leaks into code that runs later.
void Step(StageState& stage, int pad, int frames = 1)
{
    for (int i = 0; i < frames; ++i) {
        ClearInputLocks();
        gPadState = pad;
        stage.Move(0);
        gPadState = 0;
    }
}

class StageShopTest : public GameFixture {
protected:
    // Pad state is global and outlives the scene, so it is reset here before the base fixture
    // tears down.
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }
};

} // namespace

TEST_F(StageShopTest, AMembersShopOnMap1TradesAndReturnsToTheUnitMenu)
{
    StoryMembers story(1);
    Person* unit = story.Place("傭兵"_sj, 5, 2, 6, 0); // on the members' shop (shop 90)
    ASSERT_NE(unit, nullptr);
    story.money = 5000;
    StageState& stage = story.MakeStage();
    stage.EnterPhase(1);
    // Passing the present mode back in makes the unit current without changing mode; the shop then
    // takes its customer from it.
    stage.EnterMode(stage.Mode(), unit);
    // Set beforehand, so the 0 expected at the end has to come from the trade.
    unit->undoAllowed = 1;
    stage.EnterMode(STAGE_SHOP2);
    Step(stage, 0);
    ASSERT_NE(stage.ShopScene(), nullptr);
    EXPECT_EQ(stage.ShopScene()->shopNumber, 90);
    EXPECT_EQ(stage.ShopScene()->customer, unit);
    // Its sold-out word is the map's last event-done value.
    ASSERT_NE(stage.ShopScene()->soldOut, nullptr);
    *stage.ShopScene()->soldOut = 5;
    // A write through the shop's pointer shows in the stage's getter, so both use one word. It is
    // cleared next because 5 already has bit 0 set, and buying row 0 would then change nothing.
    EXPECT_EQ(stage.GetEventDone(1, 19), 5);
    *stage.ShopScene()->soldOut = 0;
    // The shop covers the map while it is open.
    ASSERT_EQ(luaL_dostring(stage.ShopScene()->Lua(), "drawn = nil function DrawShopBack(m, n, g, s) "
                                                      "drawn = m .. ' ' .. n .. ' ' .. g .. ' ' .. s end"),
              0);
    stage.Draw();
    lua_getglobal(stage.ShopScene()->Lua(), "drawn");
    EXPECT_STREQ(lua_tostring(stage.ShopScene()->Lua(), -1), "1 90 5000 1");
    // Popped only after the comparison: Lua guarantees the string's pointer only while the value
    // is on the stack.
    lua_pop(stage.ShopScene()->Lua(), 1);

    // Row 0 bought: the bit of row 0 in the map's word.
    Step(stage, PAD_DECIDE);
    // The list opens over several frames, so idle frames pass before its state is checked.
    Step(stage, 0, 40);
    ASSERT_EQ(stage.ShopScene()->state, Shop::BUY_LIST);
    Step(stage, PAD_DECIDE);
    Step(stage, PAD_DECIDE);
    EXPECT_EQ(stage.ShopScene()->state, Shop::BOUGHT);
    // Row 0 is bit 0, so a word of 0 becomes 1.
    EXPECT_EQ(stage.GetEventDone(1, 19), 1);
    EXPECT_EQ(story.money, 5000 - 1500);
    Step(stage, 0, 40);
    // After a purchase three cancels lead out, with idle frames between them; the last closes the
    // shop within its own frame.
    Step(stage, PAD_CANCEL);
    Step(stage, 0, 40);
    Step(stage, PAD_CANCEL);
    Step(stage, 0, 40);
    Step(stage, PAD_CANCEL);
    EXPECT_EQ(stage.ShopScene(), nullptr);
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    EXPECT_EQ(unit->undoAllowed, 0) << "it traded";
    EXPECT_EQ(unit->acted, 0);
}

TEST_F(StageShopTest, LeavingWithoutTradeKeepsTheUndoAndMapsOutsideTheGridSellAgain)
{
    // Only the chapter number becomes 30. The terrain is still map 1's, so the vendor's cell gives
    // shop 11 in both passes.
    for (int map : {1, 30}) {
        StoryMembers story(1);
        story.chapter = map;
        Person* unit = story.Place("傭兵"_sj, 5, 7, 10, 0); // the vendor (shop 11)
        StageState& stage = story.MakeStage();
        stage.EnterPhase(1);
        stage.EnterMode(stage.Mode(), unit);
        unit->undoAllowed = 1;
        stage.EnterMode(STAGE_SHOP);
        Step(stage, 0);
        ASSERT_NE(stage.ShopScene(), nullptr);
        EXPECT_EQ(stage.ShopScene()->shopNumber, 11);
        if (map == 30) {
            EXPECT_EQ(stage.ShopScene()->soldOut, nullptr) << "no row in the grid";
        }
        // With nothing bought and no list opened, a single cancel leaves.
        Step(stage, PAD_CANCEL);
        EXPECT_EQ(stage.ShopScene(), nullptr);
        EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
        EXPECT_EQ(unit->undoAllowed, 1);
    }
}

TEST_F(StageShopTest, TheArenaEndsInTheUnitMenuOrWithTheUnitsActionSpent)
{
    for (bool fight : {false, true}) {
        StoryMembers story(1);
        Person* unit = story.Place("傭兵"_sj, 10, 8, 10, 0); // the arena cell
        unit->maxHP = unit->HP = unit->shownHP = 90;
        story.money = 5000;
        StageState& stage = story.MakeStage();
        stage.EnterPhase(1);
        stage.EnterMode(STAGE_ARENA, unit);
        Step(stage, 0);
        ASSERT_NE(stage.ArenaScene(), nullptr);
        // The opponent exists only once the arena's first frame has run, so his HP cannot be set
        // earlier.
        stage.ArenaScene()->opponent->maxHP = stage.ArenaScene()->opponent->HP = stage.ArenaScene()->opponent->shownHP =
            90;
        // The state is tested before each press, so the loop stops at the confirm window without
        // answering it. The cap of 200 turns a stuck scene into a failed assertion instead of a
        // hang.
        for (int i = 0; i < 200 && stage.ArenaScene()->state != Tougijou::CONFIRM; ++i) Step(stage, PAD_DECIDE);
        ASSERT_EQ(stage.ArenaScene()->state, Tougijou::CONFIRM);
        // Row 0 accepts the fight, row 1 declines it.
        stage.ArenaScene()->confirmWindow->cursor = fight ? 0 : 1;
        Step(stage, PAD_DECIDE);
        if (fight) {
            for (int i = 0; i < 200 && stage.ArenaScene()->state != Tougijou::FIGHT; ++i) Step(stage, PAD_DECIDE);
            Step(stage, PAD_CANCEL); // withdraw at the round's end
            // Decide is pressed on every eighth frame (i = 7, 15, 23) and the pad is idle
            // otherwise. The null test comes first because the scene may be gone after a step.
            for (int i = 0; i < 20000 && stage.ArenaScene() != nullptr && stage.ArenaScene()->state == Tougijou::FIGHT;
                 ++i)
                Step(stage, i % 8 == 7 ? PAD_DECIDE : 0);
        }
        for (int i = 0; i < 200 && stage.ArenaScene() != nullptr; ++i) Step(stage, PAD_DECIDE);
        EXPECT_EQ(stage.ArenaScene(), nullptr);
        if (fight) {
            EXPECT_EQ(unit->acted, 1);
            EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
            EXPECT_LT(story.money, 5000);
        } else {
            EXPECT_EQ(unit->acted, 0);
            EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
            EXPECT_EQ(story.money, 5000);
        }
    }
}
