// The map scene's frame step on map 0: the cancel key by mode, the cursor's
// key repeat on a stepped clock, its glide, edges, corners and the L and R
// jumps, the confirmations and the farewell of a suspend, the battle's zoom
// on the map, the overview, and the camera's floor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/MapState.h"

#include "StageFixture.h"

using gametest::GameFixture;
using stagetest::StoryMembers;

namespace {

class StageMoveTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        ResetInputState();
        gCameraX = 0;
        gCameraY = 0;
        gCameraZoom = 400;
    }
    void TearDown() override
    {
        ResetInputState();
        GameFixture::TearDown();
    }

    // One frame: the pad as the main loop reads it at `ms`, then the step.
    static BaseState* Frame(StageState& stage, int bits, int ms)
    {
        UpdateInput(bits, ms);
        return stage.Move(0);
    }
    // A frame of the free cursor, whose pad input the player phase's step
    // hands to CursorMove after the frame step's key repeat.
    static void CursorFrame(StageState& stage, int bits, int ms)
    {
        Frame(stage, bits, ms);
        stage.CursorMove(gPadState);
    }
};

// A scene on map 0 in the player phase's free cursor. Its battle goes on:
// unless the test placed them, a leader (done for the phase) and an enemy
// stand off the map, so that the stage check neither loses nor wins it.
StageState& FreeCursor(StoryMembers& story)
{
    bool leader = false, enemy = false;
    for (const Person* p : story.units) {
        leader = leader || p->charaId == 0;
        enemy = enemy || p->side != 0;
    }
    if (!leader) story.Bare(0, -20, -20, 20)->acted = 1;
    if (!enemy) story.Bare(120, -22, -20, 20)->side = 1;
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    stage.EnterPhase(1);
    return stage;
}

TEST_F(StageMoveTest, CancelByMode)
{
    struct Row {
        int mode;
        int after;
        bool current; // the current unit is kept
        bool lock;    // gCancelLock set
    };
    const Row rows[] = {
        {STAGE_NORMAL, STAGE_NORMAL, false, true},
        {STAGE_PERSON_COMMAND, STAGE_NORMAL, true, true},
        {STAGE_TURN_COMMAND, STAGE_NORMAL, false, true},
        {STAGE_ATTACK_CHOICE, STAGE_PERSON_COMMAND, true, true},
        {STAGE_ITEM_CHOICE, STAGE_PERSON_COMMAND, true, true},
        {STAGE_STAFF_WINDOW, STAGE_PERSON_COMMAND, true, true},
        {STAGE_DANCE, STAGE_PERSON_COMMAND, true, true},
        {STAGE_TRADE_PARTNER, STAGE_PERSON_COMMAND, true, true},
        {STAGE_ITEM_SELECTED, STAGE_ITEM_CHOICE, true, true},
        {STAGE_STATUS, STAGE_ARRANGE, true, true},
        {STAGE_WARP_CELL, STAGE_STAFF_CHOICE, true, true},
        {STAGE_REPAIR, STAGE_PERSON_COMMAND, true, true},
        {STAGE_REVIVE, STAGE_PERSON_COMMAND, true, true},
        {STAGE_OVERVIEW, STAGE_OVERVIEW_RETURN, true, true},
        {STAGE_SUSPEND_CONFIRM, STAGE_TURN_COMMAND, true, true},
        {STAGE_SEIZE_CONFIRM, STAGE_PERSON_COMMAND, true, true},
        {STAGE_WALK, STAGE_WALK, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        StoryMembers story(0);
        Person* unit = story.Bare(0, 3, 3, 20);
        unit->moveStartX = 1;
        unit->moveStartY = 2;
        unit->mapX = 3;
        StageState& stage = FreeCursor(story);
        stage.EnterMode(row.mode, unit, STAGE_ARRANGE);
        if (row.mode == STAGE_SUSPEND_CONFIRM || row.mode == STAGE_SEIZE_CONFIRM)
            stage.EnterConfirm(new ConfirmWaku("a", "b", "c"));
        ClearInputLocks();
        stage.Cancel();
        EXPECT_EQ(stage.Mode(), row.after);
        EXPECT_EQ(stage.CurrentPerson() != nullptr, row.current);
        EXPECT_EQ(gCancelLock != 0, row.lock);
        EXPECT_EQ(stage.ConfirmWindow(), nullptr);
        if (row.mode == STAGE_PERSON_COMMAND) {
            EXPECT_EQ(unit->mapX, 1.0) << "back to where its move began";
            EXPECT_EQ(unit->facing, 4);
        }
    }
    // A unit that has traded or bought something stays on its new cell.
    StoryMembers story(0);
    Person* unit = story.Bare(0, 3, 3, 20);
    unit->undoAllowed = 0;
    StageState& stage = FreeCursor(story);
    stage.EnterMode(STAGE_PERSON_COMMAND, unit);
    stage.Cancel();
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    EXPECT_EQ(unit->mapX, 3.0);
    EXPECT_NE(gCancelLock, 0);
}

// Cancel held with another key is cancel alone; cancel in the computer phase
// does nothing.
TEST_F(StageMoveTest, CancelKeyOnlyInThePlayerPhase)
{
    StoryMembers story(0);
    Person* unit = story.Bare(0, 3, 3, 20);
    StageState& stage = FreeCursor(story);
    stage.EnterMode(STAGE_TURN_COMMAND);
    Frame(stage, PAD_CANCEL | PAD_RIGHT, 0);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);

    stage.EnterMode(STAGE_TURN_COMMAND, unit);
    stage.EnterPhase(0);
    Frame(stage, 0, 20);
    Frame(stage, PAD_CANCEL, 40);
    EXPECT_EQ(stage.Mode(), STAGE_TURN_COMMAND);
    EXPECT_EQ(stage.CurrentPerson(), unit);
}

// Y and X in the free step act when they are among the pass's buttons: both
// going down on one pass open the hovered unit's status and toggle the enemy
// range overlay (with a direction they move the camera instead).
TEST_F(StageMoveTest, YAndXTogetherInTheFreeStep)
{
    StoryMembers story(0);
    Person* foe = story.Bare(104, 4, 3, 20);
    foe->side = 1;
    StageState& stage = FreeCursor(story);
    story.cursorX = 4;
    story.cursorY = 3;
    Frame(stage, 0, 0);
    ASSERT_EQ(stage.HoveredPerson(), foe);
    const bool range = stage.EnemyRangeShown();
    Frame(stage, PAD_X | PAD_Y, 20);
    EXPECT_EQ(stage.Mode(), STAGE_STATUS);
    EXPECT_EQ(stage.StatusPerson(), foe);
    EXPECT_NE(stage.EnemyRangeShown(), range);
}

// Mode 40's counter carries over from one use to the next: the first use of
// a run starts it at 0 (three nudges of the cursor), every later one at 1
// (two), so the first glide differs from the later ones, which are alike.
TEST_F(StageMoveTest, TheCameraGlideOntoAUnitCarriesItsCounterBetweenUses)
{
    StoryMembers story(0);
    Person* unit = story.Bare(0, 6, 3, 20);
    StageState& stage = FreeCursor(story);
    SystemSettei settings; // game speed 0: the cursor eases onto the unit
    settings.SetValue(SystemSettei::GAME_SPEED, 0);
    gSystemSettei = &settings;
    // One use from the same cursor: the cursor's x on each frame until mode 1.
    auto use = [&] {
        story.cursorX = 4;
        story.cursorY = 3;
        unit->acted = 0;
        stage.EnterMode(STAGE_FOCUS_PERSON, unit);
        std::vector<double> xs;
        for (int i = 0; i < 200 && stage.Mode() == STAGE_FOCUS_PERSON; ++i) {
            stage.FocusPersonMove();
            xs.push_back(story.cursorX);
        }
        EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
        EXPECT_EQ(stage.CurrentPerson(), nullptr);
        EXPECT_EQ(unit->acted, 1);
        return xs;
    };
    const std::vector<double> first = use();
    const std::vector<double> second = use();
    const std::vector<double> third = use();
    ASSERT_GE(first.size(), 3u);
    ASSERT_GE(second.size(), 3u);
    gSystemSettei = nullptr;
    EXPECT_EQ(first[1], second[1]);
    EXPECT_NE(first[2], second[2]) << "the first use nudges the cursor a third time";
    EXPECT_EQ(second, third);
}

// Holding right: a step at once, again after 250 ms, then every 60 ms; the
// glide moves 0.3, 0.2 and 0.15 of a cell and the cursor then snaps.
TEST_F(StageMoveTest, CursorRepeatAndGlide)
{
    StoryMembers story(0);
    StageState& stage = FreeCursor(story);
    story.cursorX = 2;
    story.cursorY = 2;
    std::vector<double> xs;
    int ms = 0;
    for (; ms <= 330; ms += 10) {
        CursorFrame(stage, PAD_RIGHT, ms);
        xs.push_back(story.cursorX);
    }
    EXPECT_EQ(xs[0], 2.0) << "the glide starts";
    EXPECT_NEAR(xs[1], 2.3, 1e-9);
    EXPECT_NEAR(xs[2], 2.5, 1e-9);
    EXPECT_NEAR(xs[3], 2.65, 1e-9);
    EXPECT_EQ(xs[4], 3.0) << "snapped";
    EXPECT_EQ(xs[25], 3.0) << "nothing more until 250 ms";
    EXPECT_NEAR(xs[26], 3.3, 1e-9) << "the second step began at 250 ms";
    EXPECT_EQ(xs[31], 4.0) << "the third begins at 310 ms";
    EXPECT_NEAR(xs[32], 4.3, 1e-9);

    // A diagonal: 0.4, 0.2, 0.1333, 0.1, then the snap.
    for (int i = 0; i < 4; ++i) CursorFrame(stage, 0, ms += 10);
    const double x0 = story.cursorX, y0 = story.cursorY;
    CursorFrame(stage, PAD_DOWN | PAD_RIGHT, ms += 10);
    CursorFrame(stage, PAD_DOWN | PAD_RIGHT, ms += 10);
    EXPECT_NEAR(story.cursorX - x0, 0.4, 1e-9);
    EXPECT_NEAR(story.cursorY - y0, 0.4, 1e-9);
    for (int i = 0; i < 3; ++i) CursorFrame(stage, PAD_DOWN | PAD_RIGHT, ms += 10);
    EXPECT_NEAR(story.cursorX - x0, 0.4 + 0.2 + 0.4 / 3 + 0.1, 1e-9);
    CursorFrame(stage, 0, ms += 10);
    EXPECT_EQ(story.cursorX, x0 + 1);
    EXPECT_EQ(story.cursorY, y0 + 1);
}

// At the map's top-right corner up plus right does nothing; right alone at the
// right edge does nothing; down still moves.
TEST_F(StageMoveTest, EdgesAndCorners)
{
    StoryMembers story(0);
    StageState& stage = FreeCursor(story);
    const int right = story.terrain->Width() - 1;
    story.cursorX = right;
    story.cursorY = 0;
    int ms = 0;
    for (int bits : {PAD_UP | PAD_RIGHT, 0, PAD_RIGHT, 0, PAD_UP, 0}) {
        CursorFrame(stage, bits, ms += 100);
        EXPECT_EQ(story.cursorX, right) << bits;
        EXPECT_EQ(story.cursorY, 0.0) << bits;
    }
    CursorFrame(stage, PAD_DOWN, ms += 100);
    CursorFrame(stage, PAD_DOWN, ms += 10);
    EXPECT_GT(story.cursorY, 0.0);
}

// L and R jump to the previous and next unit that may still act, without a
// glide; the hovered unit gets a range worker.
TEST_F(StageMoveTest, LAndRJumpBetweenUnitsThatMayAct)
{
    StoryMembers story(0);
    Person* a = story.Bare(0, 1, 1, 20);
    Person* done = story.Bare(1, 2, 1, 20);
    done->acted = 1;
    Person* foe = story.Bare(2, 3, 1, 20);
    foe->side = 1;
    Person* c = story.Bare(3, 4, 2, 20);
    StageState& stage = FreeCursor(story);
    story.cursorX = 1;
    story.cursorY = 1;
    CursorFrame(stage, 0, 0);
    EXPECT_EQ(stage.HoveredPerson(), a);
    CursorFrame(stage, PAD_R, 20);
    EXPECT_EQ(story.cursorX, 4.0);
    EXPECT_EQ(story.cursorY, 2.0);
    EXPECT_EQ(stage.GlideFrames(), 0);
    CursorFrame(stage, 0, 40);
    EXPECT_EQ(stage.HoveredPerson(), c);
    CursorFrame(stage, PAD_L, 60);
    EXPECT_EQ(story.cursorX, 1.0);
    CursorFrame(stage, PAD_L, 80);
    EXPECT_EQ(story.cursorX, 1.0) << "held: the press is taken once";
    stage.WaitAllRangeThread();
    EXPECT_NE(a->rangesValid, 0) << "the hovered unit's worker ran";
}

// Mode 13 asks; yes goes to 35, whose farewell ends the game 181 frames after
// it is first shown.
// A new scene's windows stay shut through its frames; decide on an empty cell
// opens the turn menu, whose fourth entry asks to suspend.
TEST_F(StageMoveTest, ANewScenesTurnMenuOpensFromAnEmptyCellAndLeadsToTheSuspend)
{
    StoryMembers story(0);
    StageState& stage = FreeCursor(story);
    story.cursorX = 5;
    story.cursorY = 5;
    int ms = 0;
    for (int i = 0; i < 10; ++i) Frame(stage, 0, ms += 20);
    for (const CommandWaku* window :
         {static_cast<const CommandWaku*>(stage.CommandWindow()),
          static_cast<const CommandWaku*>(stage.ItemActionWindow()),
          static_cast<const CommandWaku*>(stage.ItemWindow()), static_cast<const CommandWaku*>(stage.StaffWindow())})
        EXPECT_TRUE(window->IsShut());
    Frame(stage, PAD_DECIDE, ms += 20);
    Frame(stage, 0, ms += 20);
    ASSERT_EQ(stage.Mode(), STAGE_TURN_COMMAND);
    Frame(stage, 0, ms += 20);
    ASSERT_EQ(stage.CommandWindow()->EntryCount(), 5);
    EXPECT_FALSE(stage.CommandWindow()->IsShut()) << "the menu grows open";
    EXPECT_EQ(stage.CommandWindow()->commands[3].text, "中断"_sj);
    for (int i = 0; i < 3; ++i) {
        Frame(stage, PAD_DOWN, ms += 20);
        Frame(stage, 0, ms += 20);
    }
    EXPECT_EQ(stage.CommandWindow()->cursor, 3);
    Frame(stage, PAD_DECIDE, ms += 20);
    Frame(stage, 0, ms += 20);
    EXPECT_EQ(stage.Mode(), STAGE_SUSPEND_CONFIRM);
}

TEST_F(StageMoveTest, SuspendAsksThenSaysFarewell)
{
    StoryMembers story(0);
    StageState& stage = FreeCursor(story);
    stage.EnterMode(STAGE_SUSPEND_CONFIRM);
    int ms = 0;
    Frame(stage, 0, ms += 20);
    ASSERT_NE(stage.ConfirmWindow(), nullptr);
    EXPECT_EQ(stage.ConfirmWindow()->message, "中断してゲームを終了します"_sj);
    Frame(stage, PAD_DECIDE, ms += 20);
    EXPECT_EQ(stage.Mode(), STAGE_SUSPENDED);
    EXPECT_EQ(stage.ConfirmWindow(), nullptr);
    int frames = 0;
    BaseState* next = &stage;
    while (next == &stage && frames < 400) {
        next = Frame(stage, 0, ms += 20);
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(stage.ConfirmWindow()->message, "お疲れ様でした"_sj);
        }
    }
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(frames, 181);

    // No: back to the turn menu, one cancel sound's worth of state.
    stage.EnterMode(STAGE_SUSPEND_CONFIRM);
    stage.EnterConfirm(nullptr);
    Frame(stage, 0, ms += 20);
    Frame(stage, PAD_CANCEL, ms += 20);
    EXPECT_EQ(stage.Mode(), STAGE_TURN_COMMAND);
    EXPECT_EQ(stage.ConfirmWindow(), nullptr);
}

// Without battle animation at game speed 0 the battle waits for the camera to
// settle on the cursor and the zoom to reach 200.
TEST_F(StageMoveTest, MapBattleWaitsForTheZoom)
{
    StoryMembers story(0);
    Person* attacker = story.Place("ラディス"_sj, 5, 3, 3, 0);
    Person* defender = story.Place("ラディス"_sj, 1, 4, 3, 1);
    ASSERT_TRUE(attacker != nullptr && defender != nullptr);
    StageState& stage = FreeCursor(story);
    story.cursorX = 3;
    story.cursorY = 3;
    stage.Battle()->SetBattle(attacker, defender, story.units, nullptr, 0, false, false);
    stage.Battle()->MakeAttackList();
    stage.EnterMode(STAGE_BATTLE);
    int frames = 0;
    while (!stage.BattleMayStep() && frames < 200) {
        Frame(stage, 0, frames * 16);
        if (!stage.BattleMayStep()) {
            EXPECT_EQ(stage.Battle()->startCounter + stage.Battle()->frameCounter, 0) << "stepped at frame " << frames;
        }
        ++frames;
    }
    EXPECT_EQ(gCameraZoom, 200);
    EXPECT_EQ(stage.SavedZoom(), 400.0);
    EXPECT_GT(frames, 10);
    // From then on the battle takes a step every frame.
    const int stepped = stage.Battle()->startCounter + stage.Battle()->frameCounter;
    EXPECT_EQ(stepped, 1);
    Frame(stage, 0, frames * 16);
    EXPECT_EQ(stage.Battle()->startCounter + stage.Battle()->frameCounter, 2);
}

// Stage clear hands "STAGECLEAR" to the story scene; on map 19 the computer's
// living characters 6 and 7 fall first, HP shown included.
TEST_F(StageMoveTest, StageClearHandsItsLabelOverAndMap19sTwoFall)
{
    for (int map : {19, 0}) {
        SCOPED_TRACE(map);
        StoryMembers story(0);
        Person* six = story.Bare(6, 1, 1, 20);
        Person* seven = story.Bare(7, 2, 1, 20);
        Person* ownSeven = story.Bare(7, 3, 1, 20);
        Person* eight = story.Bare(8, 4, 1, 20);
        six->side = seven->side = eight->side = 1;
        ownSeven->side = 0;
        ownSeven->acted = 1;
        StageState& stage = FreeCursor(story);
        story.chapter = map;
        stage.EnterMode(STAGE_CLEAR);
        Frame(stage, 0, 16);
        EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
        EXPECT_EQ(stage.Label(), "STAGECLEAR");
        EXPECT_EQ(ownSeven->acted, 0);
        const unsigned fallen = map == 19 ? 0 : 20;
        EXPECT_EQ(six->HP, fallen);
        EXPECT_EQ(six->shownHP, fallen);
        EXPECT_EQ(seven->HP, fallen);
        EXPECT_EQ(ownSeven->HP, 20u);
        EXPECT_EQ(eight->HP, 20u);
    }
}

// The overview zooms out to 1700 over the map's centre; any key brings it
// back to the saved zoom and mode 1.
TEST_F(StageMoveTest, OverviewAndBack)
{
    StoryMembers story(0);
    StageState& stage = FreeCursor(story);
    stage.EnterMode(STAGE_OVERVIEW);
    int ms = 0;
    for (int i = 0; i < 120; ++i) Frame(stage, 0, ms += 16);
    EXPECT_GE(gCameraZoom, 1690);
    EXPECT_LE(gCameraZoom, 1700);
    EXPECT_EQ(stage.SavedZoom(), 400.0);
    Frame(stage, PAD_RIGHT, ms += 16);
    EXPECT_EQ(stage.Mode(), STAGE_OVERVIEW_RETURN);
    for (int i = 0; i < 200 && stage.Mode() == STAGE_OVERVIEW_RETURN; ++i) Frame(stage, 0, ms += 16);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(gCameraZoom, 400);
    EXPECT_EQ(stage.SavedZoom(), -1.0);
}

TEST_F(StageMoveTest, ScrollCameraKeepsTheCellCentredAboveItsFloor)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    gCameraX = 0;
    gCameraY = 0;
    // (10, 10): 640 - 320 = 320 right, 640 - 224 = 416 down: an eighth, rounded up.
    EXPECT_FALSE(stage.ScrollCamera(10, 10));
    EXPECT_EQ(gCameraX, 40);
    EXPECT_EQ(gCameraY, 52);
    for (int i = 0; i < 200 && !stage.ScrollCamera(10, 10); ++i) {
    }
    EXPECT_EQ(gCameraX, 10 * 64 - 320);
    EXPECT_GE(10 * 64 - gCameraY, 192);
    EXPECT_LE(10 * 64 - gCameraY, 224);
    // Towards the corner: held at -128, which counts as settled.
    gCameraX = -100;
    gCameraY = -120;
    EXPECT_TRUE(stage.ScrollCamera(0, 0));
    EXPECT_EQ(gCameraX, -128);
    EXPECT_EQ(gCameraY, -128);
}

} // namespace
