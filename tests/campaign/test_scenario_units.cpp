// The scenario commands that walk units, move the camera, change units and
// items, and choose the ending; in-process on the real data libraries, map 1
// and the generic script.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Exlorn.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/Effect.h"
#include "campaign/PlayState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/StageState.h"

#include "GameFixture.h"
#include "Units.h"

using gametest::GameFixture;
using gametest::TraceFile;

namespace {

// Runs scenario commands against a real PlayState and checks what they leave behind in units,
// items, camera, portraits and mode. Each test starts in chapter 1 in run mode with no buttons
// held. Run executes one command at once, past the script's line counter, while RunText followed
// by Move or MoveRunAndMessageWait lets the scene take its lines frame by frame. Camera values are
// globals that outlive the scene, so the tests that move the camera set them again at their end.
class ScenarioUnitsTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        gPadState = gPadBits = 0;
        gDecideLock = 0;
        play_ = std::make_unique<PlayState>();
        play_->chapter = 1;
        play_->mode = PLAY_RUN;
        play_->SetFadeA(-1);
        play_->SetFadeB(-1);
    }
    void TearDown() override
    {
        play_.reset();
        gPadState = gPadBits = 0;
        GameFixture::TearDown();
    }
    PlayState& P() { return *play_; }
    // The text holds the name, the cell and optional further words. The side is set after the unit
    // is made: 0 is the player's, 1 the enemy's. EXPECT stands here because ASSERT cannot be used
    // in a function that returns a value.
    Person* Unit(const std::string& text, int side = 0)
    {
        Person* unit = play_->MakeCharaOnMap(text, true);
        EXPECT_NE(unit, nullptr) << text;
        if (unit != nullptr) unit->side = static_cast<unsigned char>(side);
        return unit;
    }
    void Run(const std::string& line) { play_->ExeCommand(line); }
    // Frames of the scene until it leaves mode 7 (at most `most`); the frames taken.
    int WalkFrames(int most = 2000)
    {
        // The bound stops a walk that never arrives, which then shows as a count of `most`. The
        // count is 0 when the scene is not walking at the call.
        int n = 0;
        for (; n < most && play_->mode == PLAY_WALK; ++n) play_->Move(0);
        return n;
    }

    std::unique_ptr<PlayState> play_;
};

TEST_F(ScenarioUnitsTest, WalkTextsGiveTheCellAndTheSpeedOrTheirDefault)
{
    struct Case {
        const char* text;
        double tx, ty, speed;
    };
    const std::vector<Case> cases = {
        {"ラディス 6,11"_sj, 6, 11, 0.15},    {"ラディス 6,11 0.5"_sj, 6, 11, 0.5},
        {"ラディス 7,7"_sj, 7, 7, 0.15},      {"ラディス 6"_sj, 6, 6, 0.15},       // no comma: both from the whole rest
        {"ラディス 6 1.5"_sj, 6, 6, 1.5},     {"ラディス 6,10 0"_sj, 6, 10, 0.15}, // 0 and below would never arrive
        {"ラディス 6,10 -1"_sj, 6, 10, 0.15}, {"ラディス 3,10"_sj, 4, 10, 0.15},   // the fort's cell is taken: the
                                                                                   // nearest free one
    };
    Person* leader = Unit("ラディス 1,1"_sj);
    Unit("エリオット 3,10"_sj);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows share one unit and one scene, so the walk and the mode left by the row before
        // are cleared; otherwise the checks below could pass without a new walk.
        leader->walking = 0;
        P().mode = PLAY_RUN;
        // The second argument asks the scene to wait for the walk. Only the row at speed 0.5
        // passes false, so only there the mode stays PLAY_RUN.
        P().MovePerson(std::string(c.text), c.speed != 0.5);
        EXPECT_EQ(leader->walking, 1);
        EXPECT_EQ(leader->walkTargetX, c.tx);
        EXPECT_EQ(leader->walkTargetY, c.ty);
        EXPECT_DOUBLE_EQ(leader->walkSpeed, c.speed);
        EXPECT_EQ(P().mode, c.speed != 0.5 ? PLAY_WALK : PLAY_RUN);
    }
    EXPECT_TRUE(Boxes().empty());
}

// A unit whose level data the unit data library lacks cannot be made: the box
// names it, the trail says why, and the command makes nothing.
TEST_F(ScenarioUnitsTest, AUnitThatCannotBeMadeIsNamedInItsBox)
{
    const HMODULE units = gData3Module;
    gData3Module = gData1Module; // a real library without the level data
    // The trail grows as the test runs, so its length is kept and only what is added after this
    // point is searched.
    const std::string trailBefore = Trail();
    Person* made = P().MakeCharaOnMap("勇者 3,3"_sj, true);
    // Put back before the first check, so that an ASSERT that leaves the test early cannot leave
    // the wrong library in place.
    gData3Module = units;
    EXPECT_EQ(made, nullptr);
    EXPECT_TRUE(P().army.empty());
    EXPECT_TRUE(P().mapList.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "NO FOUND CHARACTOR ERROR");
    EXPECT_EQ(Boxes()[0].text, "勇者"_sj);
    EXPECT_NE(Trail().substr(trailBefore.size()).find("no unit is made"), std::string::npos);
}

TEST_F(ScenarioUnitsTest, AnUnknownWalkerOrNoFreeCellShowsItsBoxAndTheScriptGoesOn)
{
    Person* boss = Unit("オルグレン 9,4 5"_sj, 1);
    Unit("戦士 10,8"_sj, 1);
    Run("*BOS オルグレン"_sj); // move 0: no cell it can enter
    P().RunText("*MOV 誰でもない 3,3\r\n*MV4 戦士 オルグレン\r\n*MV2 オルグレン 4,4\r\n*MV4 戦士\r\nnext"_sj, "");
    // Each call takes one line: the four calls run the four commands, and the fifth one below
    // reaches the message.
    P().mode = PLAY_RUN;
    for (int i = 0; i < 4; ++i) P().MoveRunAndMessageWait();
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0].caption, "NOT FOUND ERROR");
    EXPECT_EQ(Boxes()[0].text, "誰でもない"_sj);
    EXPECT_EQ(Boxes()[1].caption, "NO SPACE FOUND ERROR");
    EXPECT_EQ(Boxes()[1].text, "オルグレン"_sj);
    EXPECT_EQ(Boxes()[2].caption, "NO SPACE FOUND ERROR");
    EXPECT_EQ(boss->walking, 0);
    // A walk that could not start must not leave the scene in PLAY_WALK, where it would wait for
    // nobody.
    EXPECT_EQ(P().mode, PLAY_RUN);
    P().MoveRunAndMessageWait();
    EXPECT_EQ(P().currentLine, "next");
}

TEST_F(ScenarioUnitsTest, WalksArriveInModeSevenAndMv2LetsTheScriptRunOn)
{
    TraceFile trace;
    Person* leader = Unit("ラディス 2,11"_sj);
    Person* archer = Unit("エリオット 1,8"_sj);
    Person* soldier = Unit("ソルジャー 12,9"_sj, 1);
    // A portrait and a shown message, there so that the first walk command can be seen clearing
    // both.
    P().portraits[PlayState::CENTRE].name = "C";
    P().messageShown = true;
    P().RunText("*MV2 ソルジャー 12,6\r\n*MOV ラディス 6,11\r\nafter\r\n*MV4 エリオット ラディス\r\n*WLK\r\nend"_sj,
                "");
    P().mode = PLAY_RUN;
    P().Move(0);
    EXPECT_EQ(soldier->walking, 1);
    EXPECT_EQ(P().mode, PLAY_RUN) << "MV2 does not wait";
    EXPECT_TRUE(P().portraits[PlayState::CENTRE].name.empty());
    EXPECT_FALSE(P().messageShown);
    P().Move(0);
    EXPECT_EQ(P().mode, PLAY_WALK);
    // 4 cells at 0.15: 27 steps; the soldier, 3 cells, arrives first.
    EXPECT_EQ(WalkFrames(), 28);
    // 4 / 0.15 is 26.67, so 27 steps, and the 28th frame counted is the one that ends the wait.
    // Steps of 0.15 would add up to 6.05; the exact 6.0 means that arriving puts the unit on its
    // target cell.
    EXPECT_EQ(leader->mapX, 6.0);
    // Facing follows the walk: 2 is right, along the row from x 2 to 6, and the soldier's 3 is up,
    // from y 9 to 6.
    EXPECT_EQ(leader->facing, 2);
    EXPECT_EQ(soldier->mapY, 6.0);
    EXPECT_EQ(soldier->facing, 3);
    P().Move(0);
    EXPECT_EQ(P().currentLine, "after");
    // MV4 walks beside the target at 2 cells a frame.
    P().typed = 0;
    P().lineIndex = 3;
    P().mode = PLAY_RUN;
    P().Move(0);
    EXPECT_EQ(P().mode, PLAY_WALK);
    EXPECT_DOUBLE_EQ(archer->walkSpeed, 2.0);
    // The leader now stands on 6,11, so the archer is sent to the free cell beside him, not to the
    // leader's own.
    EXPECT_EQ(archer->walkTargetX, 7.0);
    EXPECT_EQ(archer->walkTargetY, 11.0);
    WalkFrames();
    // One line for each walk in the order they began: the unit's number, then its target cell. WLK
    // appears among the commands but begins no walk of its own.
    EXPECT_EQ(trace.Lines("play walk"),
              (std::vector<std::string>{"play walk 118 12 6", "play walk 0 6 11", "play walk 5 7 11"}));
    EXPECT_EQ(trace.Lines("play cmd"),
              (std::vector<std::string>{"play cmd MV2", "play cmd MOV", "play cmd MV4", "play cmd WLK"}));
}

TEST_F(ScenarioUnitsTest, ACloseUpZoomsBackWhenTheScriptEndsBeforeTheBattle)
{
    Unit("オルグレン 9,4"_sj, 1);
    gCameraX = gCameraY = 0;
    // The zoom and its target start out equal, so no zooming is under way until MV3 asks for it.
    gCameraZoom = P().zoomTarget = 600;
    struct Case {
        const char* line;
        int x, y;
    };
    // Without a comma both numbers come from the whole argument.
    for (const Case& c : {Case{"*MVG 2", 128, 128}, Case{"*MVG 1,3", 64, 192}}) {
        SCOPED_TRACE(c.line);
        P().RunText(std::string(c.line) + "\r\nmessage", "");
        P().mode = PLAY_RUN;
        P().Move(0);
        // The target is the cell times 64: "2" gives 2 * 64 = 128 on both axes, "1,3" gives 64 and
        // 192.
        EXPECT_EQ(P().cameraTargetX, c.x);
        EXPECT_EQ(P().cameraTargetY, c.y);
        WalkFrames();
        EXPECT_EQ(gCameraX, c.x);
        EXPECT_EQ(gCameraY, c.y);
    }
    P().RunText("*MV3 オルグレン"_sj, "");
    P().mode = PLAY_RUN;
    P().Move(0);
    // MV3 remembers the zoom it found, 600, as the one to go back to, and sets 400 as the new
    // target.
    EXPECT_EQ(P().pendingZoom, 600);
    EXPECT_EQ(P().zoomTarget, 400);
    // The camera aims five cells left of and above the unit at 9,4: 9 - 5 = 4 and 4 - 5 = -1. The
    // target may be negative and is not held at the map's edge.
    EXPECT_EQ(P().cameraTargetX, 4 * 64);
    EXPECT_EQ(P().cameraTargetY, -1 * 64);
    // The script ends closed up: the zoom goes back before the map battle.
    int closest = gCameraZoom;
    // MV3 is the script's only line, so the script ends while the view is closing in. The smallest
    // zoom seen is kept, because by the end of the loop the zoom has already gone back.
    for (int i = 0; i < 2000 && P().mode != PLAY_MAP_BATTLE; ++i) {
        P().Move(0);
        closest = std::min(closest, gCameraZoom);
    }
    // The close-up is reached in full before the way back begins; a return that started too early
    // would leave this above 400.
    EXPECT_EQ(closest, 400);
    EXPECT_EQ(gCameraX, 256);
    EXPECT_EQ(P().pendingZoom, 0);
    EXPECT_EQ(gCameraZoom, 600);
    EXPECT_EQ(P().mode, PLAY_MAP_BATTLE);
    gCameraZoom = 400;
    gCameraX = gCameraY = 0;
}

TEST_F(ScenarioUnitsTest, FacingWordsTurnOneUnitOrEveryUnitOfTheCharacter)
{
    Person* first = Unit("戦士 10,8"_sj, 1);
    Person* second = Unit("戦士 11,8"_sj, 1);
    Person* fallen = Unit("戦士 12,8"_sj, 1);
    // The fallen unit stays in the list behind the two living ones, so a search for the last of
    // the name has to pass over it.
    fallen->HP = 0;
    const std::vector<std::pair<const char*, int>> single = {
        {"上"_sj, 3}, {"下"_sj, 0}, {"右"_sj, 2}, {"左"_sj, 1}, {"正面"_sj, 4},
    };
    for (const auto& [word, facing] : single) {
        // 9 is none of the facings a word can give, so a unit that was not turned still shows it.
        second->facing = first->facing = 9;
        Run("*MKI 戦士 "_sj + std::string(word));
        EXPECT_EQ(second->facing, facing) << "the last living one";
        EXPECT_EQ(first->facing, 9);
    }
    const std::vector<std::pair<const char*, int>> every = {
        {"上全部"_sj, 3}, {"下全部"_sj, 0}, {"右全部"_sj, 2}, {"左全部"_sj, 1}, {"正面全部"_sj, 4},
    };
    for (const auto& [word, facing] : every) {
        // With the "all" words the fallen unit is turned too, unlike with the single words above.
        first->facing = second->facing = fallen->facing = 9;
        Run("*MKI 戦士 "_sj + std::string(word));
        EXPECT_EQ(first->facing, facing);
        EXPECT_EQ(second->facing, facing);
        EXPECT_EQ(fallen->facing, facing);
    }
    first->facing = second->facing = 9;
    // A word that is no direction leaves the facing as it was and raises nothing.
    Run("*MKI 戦士 斜め"_sj);
    EXPECT_EQ(second->facing, 9);
}

TEST_F(ScenarioUnitsTest, UnitCommandsChangeSidesBehaviourLifeAndPlace)
{
    Person* leader = Unit("ラディス 1,1"_sj);
    Person* archer = Unit("エリオット 1,2"_sj);
    // The last word of the text is what CP3 goes by: two of the three soldiers share it and the
    // third has another, so CP3 must leave the third alone.
    Person* a = Unit("戦士 10,8 0 2 山賊"_sj, 1);
    Person* b = Unit("戦士 11,8 0 2 山賊"_sj, 1);
    Person* c = Unit("戦士 12,8 0 2 賊頭"_sj, 1);
    Person* boss = Unit("オルグレン 9,4 5"_sj, 1);

    Run("*CP2 戦士 3"_sj);
    // Three units at 3 each make 9, so CP2 reached every unit of the name.
    EXPECT_EQ(a->cpuType + b->cpuType + c->cpuType, 9);
    Run("*CP3 山賊 6"_sj);
    EXPECT_EQ(a->cpuType, 6);
    EXPECT_EQ(b->cpuType, 6);
    EXPECT_EQ(c->cpuType, 3);
    Run("*CPU 戦士 1"_sj);
    EXPECT_EQ(c->cpuType, 1) << "the last of the name";
    Run("*BOS オルグレン"_sj);
    EXPECT_EQ(boss->move, 0);
    Run("*NBS オルグレン"_sj);
    EXPECT_EQ(boss->bossValue, 0);
    EXPECT_EQ(boss->cpuType, 0);
    // BOS has overwritten the move with 0, so NBS takes it from the class's default, not from the
    // value the unit had before.
    EXPECT_EQ(boss->move, GetDefaultMove(static_cast<E_Job>(boss->job)));
    Run("*TYI エリオット"_sj);
    EXPECT_EQ(archer->bonusExp, 20);
    Run("*TKI エリオット"_sj);
    EXPECT_EQ(archer->side, 1);
    Run("*MKT エリオット"_sj);
    EXPECT_EQ(archer->side, 0);

    Run("*DD2 ラディス"_sj);
    EXPECT_GT(leader->HP, 0u) << "DD2 spares the player's units";
    Run("*DD2 戦士"_sj);
    EXPECT_EQ(c->HP, 0u);
    EXPECT_EQ(c->shownHP, 0u) << "at once";
    Run("*DED ラディス"_sj);
    EXPECT_EQ(leader->HP, 0u);
    EXPECT_GT(leader->shownHP, 0u) << "the shown HP follows";
    Run("*LIV ラディス"_sj);
    EXPECT_EQ(leader->HP, leader->GetMaxHP());
    EXPECT_EQ(leader->shownHP, leader->HP);
    // LIV fills the HP again but does not put the unit back on the map: its column stays outside
    // it.
    EXPECT_EQ(leader->mapX, -101.0);

    Run("*RTK");
    // RTK takes the enemies off the map by their column alone, the fallen one included, and leaves
    // the player's archer where he stands.
    for (Person* u : {a, b, c, boss}) EXPECT_EQ(u->mapX, -100.0);
    EXPECT_EQ(archer->mapX, 1.0);
    // Still alive: DD2 above felled only the last soldier of the name, and RTK moves units without
    // harming them.
    EXPECT_GT(a->HP, 0u);
    Run("*RT2");
    // RT2 also fells those that RTK had already taken off the map.
    for (Person* u : {a, b, boss}) EXPECT_EQ(u->HP, 0u);
    Run("*MV5");
    EXPECT_EQ(archer->mapX, -100.0);
}

TEST_F(ScenarioUnitsTest, SideChangesAndRetreatsGoThroughTheMapScenesRanges)
{
    P().MakeMapScene();
    StageState& stage = *P().stage;
    Person* archer = Unit("エリオット 3,3"_sj, 1);
    Person* near = Unit("ラディス 4,4"_sj);
    Person* far = Unit("ミルカ 16,14"_sj);
    Person* enemy = Unit("戦士 5,3 0 2 山賊"_sj, 1);
    // The start cell is made to match the cell each unit stands on, and it is used further down to
    // bring the enemy back.
    for (Person* u : {archer, near, far, enemy}) {
        u->moveStartX = u->mapX;
        u->moveStartY = u->mapY;
    }
    const auto Valid = [](const Person* u) { return static_cast<int>(u->rangesValid); };
    // Stands in for finished ranges: each unit gets the valid mark, one cell and one route step,
    // so that a command that drops them can be told from one that keeps them.
    const auto computed = [&] {
        stage.EnterOverlay(false, true);
        for (Person* u : {archer, near, far, enemy}) {
            u->rangesValid = 1;
            u->moveCells.assign(1, Zahyou{static_cast<std::int32_t>(u->mapX), static_cast<std::int32_t>(u->mapY)});
            u->route.assign(1, Zahyou{});
        }
    };

    computed();
    Run("*MKT エリオット"_sj);
    EXPECT_EQ(archer->side, 0);
    EXPECT_TRUE(archer->moveCells.empty()) << "its ranges emptied";
    EXPECT_TRUE(archer->route.empty());
    EXPECT_EQ(Valid(archer), 0);
    // "Near" at 4,4 is two cells from the archer at 3,3, while "far" at 16,14 is 24 away, so only
    // the first can be affected by the change of side.
    EXPECT_EQ(Valid(near), 0) << "a unit in reach computes again";
    EXPECT_EQ(Valid(far), 1) << "a unit out of reach keeps its ranges";
    EXPECT_FALSE(far->moveCells.empty());
    EXPECT_FALSE(stage.RangesStarted());

    computed();
    Run("*RTK");
    EXPECT_EQ(enemy->mapX, -100.0);
    // The enemy left 5,3, which is two cells from both "near" and the archer; both must compute
    // again, since that cell is now free.
    EXPECT_EQ(Valid(near), 0) << "the cell the enemy left is in reach";
    EXPECT_EQ(Valid(archer), 0);
    EXPECT_EQ(Valid(far), 1);
    EXPECT_FALSE(stage.RangesStarted());

    computed();
    // RTK changed only the column, so the start cell brings the enemy back to 5,3 before RT2 takes
    // him off again.
    enemy->mapX = enemy->moveStartX;
    Run("*RT2");
    EXPECT_EQ(enemy->HP, 0u);
    EXPECT_EQ(Valid(near), 0);
    EXPECT_EQ(Valid(far), 1);
    EXPECT_FALSE(stage.RangesStarted());
}

TEST_F(ScenarioUnitsTest, RmpTakesTheUnitOutOfTheArmyAndTheMapIntoTheDeparted)
{
    Person* onMap = Unit("エリオット 1,2"_sj);
    Person* reserve = Unit("ドランテ 1,3"_sj);
    // Taken off the map but left in the army, which makes him a unit in reserve.
    RemovePerson(P().mapList, reserve);
    reserve->inLineup = 0;
    Run("*RMP エリオット"_sj);
    Run("*RMP ドランテ"_sj);
    Run("*RMP 誰でもない"_sj);
    EXPECT_TRUE(P().army.empty());
    EXPECT_TRUE(P().mapList.empty());
    // The units are handed over, not deleted: the same pointers stand in the departed list, in the
    // order they left, and are still read below.
    EXPECT_EQ(P().departed, (std::vector<Person*>{onMap, reserve}));
    // Only the unit that stood on the map is marked as having acted; the one in reserve keeps his
    // 0.
    EXPECT_EQ(onMap->acted, 1);
    EXPECT_EQ(onMap->undoAllowed, 0);
    EXPECT_EQ(reserve->acted, 0);
}

TEST_F(ScenarioUnitsTest, ItemCommandsGiveEquipTakeAndFillTheConvoy)
{
    Person* leader = Unit("ラディス 1,1"_sj);
    Person* enemy = Unit("戦士 10,8"_sj, 1);
    // The unit owns its items, so they are deleted before the list is emptied, and the equipped
    // pointer is cleared because it would otherwise point at a deleted item.
    for (Item* item : leader->items) delete item;
    leader->items.clear();
    leader->equipped = nullptr;

    Run("*HV2 ラディス 1"_sj);
    EXPECT_EQ(leader->items.back()->dropFlag, 0) << "no drop flag on the player's side";
    Run("*HV2 戦士 てつの斧"_sj);
    EXPECT_EQ(enemy->items.back()->code, 11);
    EXPECT_EQ(enemy->items.back()->dropFlag, 1);

    Run("*EQP ラディス てつの弓"_sj); // a bow the lord may not use: given, not equipped
    EXPECT_EQ(leader->items.back()->code, 4);
    EXPECT_NE(leader->equipped, leader->items.back());
    // The lord holds code 1, then the bow, code 4. EQP finds code 1 among them and equips it
    // without adding another.
    Run("*EQP ラディス 1"_sj); // held: the first of that code equipped
    EXPECT_EQ(leader->equipped, leader->items.front());
    Run("*EQ2 ラディス 2"_sj);
    EXPECT_EQ(leader->equipped->code, 2);
    // EQ2 adds a new item even when one of that code is held: the codes are now 1, 4, 2, 1, and
    // the last is equipped.
    Run("*EQ2 ラディス 1"_sj);
    EXPECT_EQ(leader->equipped, leader->items.back());
    Run("*EQ2 ラディス 2"_sj);
    Item* fifth = leader->items.back();
    // The list stands full at 1, 4, 2, 1, 2. A sixth is refused, and the refusal must not change
    // what is equipped either.
    Run("*EQ2 ラディス 1"_sj); // five items: nothing
    EXPECT_EQ(leader->items.size(), 5u);
    EXPECT_EQ(leader->equipped, fifth);

    Run("*RMI ラディス"_sj); // one word: nothing
    EXPECT_EQ(leader->items.size(), 5u);
    Run("*RMI ラディス てつの弓"_sj);
    EXPECT_EQ(leader->items.size(), 4u);
    EXPECT_FALSE(leader->HasItem("てつの弓"_sj));

    Run("*ITM きずぐすり"_sj);
    Run("*ITM 15");
    Run("*ITM 7");
    // ITM takes a name or a code, and the item itself decides which convoy list it joins: these
    // three go to three different lists.
    EXPECT_EQ(P().convoy[6].back()->code, 105);
    EXPECT_EQ(P().convoy[5].back()->code, 15);
    EXPECT_EQ(P().convoy[1].back()->code, 7);

    // Without a battle (the scene's battle has no fighters yet) HV3 gives nothing.
    ASSERT_EQ(P().Stage()->Battle()->attacker, nullptr);
    // HV3 finds its receiver through the fighters of the battle; with none, the four items stay
    // four.
    Run("*HV3 ラディス 1"_sj);
    EXPECT_EQ(leader->items.size(), 4u);
}

TEST_F(ScenarioUnitsTest, ScenarioFaultsRaiseInsteadOfCrashing)
{
    // An item the data put in no convoy list, and commands without an argument.
    ASSERT_EQ(
        luaL_dostring(
            gLuaGeneric,
            "local get = GetItem\n"
            "function GetItem(c) if c == 999 then return 'x', 0, 9, 0, 1, 0, 0, 0, 0, 0, 0, 0, '' end return get(c) end"),
        0);
    // The replaced GetItem answers for code 999 itself and passes every other code on, so only
    // that item is out of place. The other three lines lack the argument their command reads.
    for (const char* line : {"*ITM 999", "*MOV", "*CPU", "*HAV"}) {
        SCOPED_TRACE(line);
        EXPECT_ANY_THROW(Run(line));
    }
    EXPECT_TRUE(P().convoy[6].empty());
}

TEST_F(ScenarioUnitsTest, TheBattlesSpeakerStandsOnTheDefendersSide)
{
    Person* leader = Unit("ラディス 1,1"_sj);
    Person* boss = Unit("オルグレン 2,1"_sj, 1);
    Run("*AHT オルグレン"_sj); // no battle: as RHT
    EXPECT_EQ(P().portraits[PlayState::RIGHT].name, "オルグレン"_sj);

    AttackState* battle = P().Stage()->Battle();
    ASSERT_NE(battle, nullptr);
    // The fighters are set by hand, without starting a battle, because the command looks only at
    // who they are and which side the attacker has.
    battle->attacker = leader;
    battle->defender = boss;
    struct Case {
        const char* name;
        int attackerOnLeft;
        int position;
    };
    // Only the attacker's name goes to the attacker's side. The third name is neither fighter's
    // unit name and still gets the defender's places: left when the attacker is on the right,
    // right when he is on the left.
    const std::vector<Case> cases = {
        {"オルグレン"_sj, 0, PlayState::LEFT}, {"オルグレン"_sj, 1, PlayState::RIGHT},
        {"ラディス"_sj, 0, PlayState::RIGHT},  {"ラディス"_sj, 1, PlayState::LEFT},
        {"黒鎧の将"_sj, 0, PlayState::LEFT},   {"黒鎧の将"_sj, 1, PlayState::RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, or a name left by the row before could satisfy the check.
        for (auto& p : P().portraits) p.name.clear();
        battle->attackerOnLeft = static_cast<unsigned char>(c.attackerOnLeft);
        Run("*AHT "_sj + std::string(c.name));
        EXPECT_EQ(P().portraits[c.position].name, std::string(c.name));
        EXPECT_EQ(P().portraits[c.position].speaking, 1.0);
    }
    // HV3: to the defender when the name is the attacker's display name.
    const std::size_t held = boss->items.size();
    Run("*HV3 ラディス 1"_sj);
    // The attacker's name was given, yet the item goes to the defender.
    EXPECT_EQ(boss->items.size(), held + 1);
    // Back to no fighters, as the battle was before the test.
    battle->attacker = battle->defender = nullptr;
}

TEST_F(ScenarioUnitsTest, CommandsOfTheCast)
{
    Person* d1 = Unit("魔竜 10,8"_sj, 1);
    Person* d2 = Unit("魔竜 11,8"_sj, 1);
    P().GiveItem(d2, 94, false);
    d2->SetEquipItem(d2->items.back(), false);
    P().GiveItem(d2, 72, false);
    // The fixed draw of 1 picks the dragon at index 1, counted from 0, so the outcome does not
    // hang on chance.
    FeedGameRand({1}); // the second dragon
    Run("*RMA");
    EXPECT_FALSE(d2->HasItem("影の吐息"_sj));
    // The size is unsigned, so with fewer than two items the index size - 2 below would wrap
    // around; ASSERT stops the test first.
    ASSERT_GE(d2->items.size(), 2u);
    EXPECT_EQ(d2->items[d2->items.size() - 2]->code, 95);
    EXPECT_EQ(d2->items.back()->code, 100);
    EXPECT_EQ(d2->items.back()->dropFlag, 1);
    EXPECT_FALSE(d1->HasItem("真影の宝珠"_sj));
    Run("*RMD");
    EXPECT_EQ(d1->HP + d2->HP, 0u);

    // DWN: the luck of a stronger form in effect leaves the unit's own at 0.
    Person* caster = Unit("フェンネル 1,1"_sj);
    Person* form = Unit("ミルカ 1,2"_sj);
    // The form's luck is set above the caster's own, so that the amount to be taken exceeds what
    // he has; his luck must end at 0 and not below.
    form->luck = caster->luck + 7;
    caster->transformLink = form;
    Run("*DWN");
    EXPECT_EQ(caster->luck, 0u);
    caster->transformLink = nullptr;
    // The same command without a form: the unit's own 6 goes to 0.
    caster->luck = 6;
    Run("*DWN");
    EXPECT_EQ(caster->luck, 0u);

    const unsigned maxHP = form->maxHP, str = form->strength;
    Run("*HNA");
    EXPECT_EQ(form->maxHP, maxHP + 10);
    EXPECT_EQ(form->strength, str + 5);
    // The HP is filled to the raised maximum, not left at the old one.
    EXPECT_EQ(form->HP, form->maxHP);
    Run("*INI");
    EXPECT_EQ(form->strength, str);
}

TEST_F(ScenarioUnitsTest, ARingGoesOverTheUnitOnTheScreen)
{
    Person* leader = Unit("ラディス 3,2"_sj);
    gCameraX = 64;
    gCameraY = 0;
    // A name nobody bears and a kind that is not RING add no effect and raise nothing.
    Run("*EFT 100108 誰でもない RING"_sj);
    Run("*EFT 100108 ラディス STAR"_sj);
    EXPECT_TRUE(P().effects.empty());
    Run("*EFT 100108 ラディス RING"_sj);
    Run("*EFT 100108 ラディス RING 9"_sj);
    ASSERT_EQ(P().effects.size(), 2u);
    const auto* ring = dynamic_cast<EffectRing*>(P().effects[0]);
    ASSERT_NE(ring, nullptr);
    // The place on the screen is the cell times 64 less the camera: 3 * 64 - 64 = 128 across and 2
    // * 64 - 0 = 128 down.
    EXPECT_EQ(ring->x, leader->mapX * 64 - 64);
    EXPECT_EQ(ring->y, 128.0);
    // 5 is the size when the command gives none; the second ring takes the 9 from its last word.
    EXPECT_EQ(ring->size, 5.0);
    EXPECT_EQ(dynamic_cast<EffectRing*>(P().effects[1])->size, 9.0);
    gCameraX = 0;
}

// YKR over small armies: one row of its table each.
TEST_F(ScenarioUnitsTest, TheEndingFollowsTheArmyTheStaffAndTheChaptersFlags)
{
    TraceFile trace;
    PlayState& p = P();
    // The army holds plain pointers, so these owners keep the units alive. The lambda empties the
    // army before the owners, and no pointer to a deleted unit is left in it.
    std::vector<std::unique_ptr<Person>> owned;
    auto army = [&](int players, bool fallen, bool staff, bool weakHealer) {
        p.army.clear();
        owned.clear();
        for (int i = 0; i < players; ++i) {
            owned.push_back(gametest::MakeUnit("ソルジャー"_sj, 1));
            owned.back()->side = 0;
            owned.back()->HP = 10;
            p.army.push_back(owned.back().get());
        }
        // The first unit falls and the last one is the healer, so one condition does not disturb
        // the other.
        if (fallen) p.army.front()->HP = 0;
        Person* healer = p.army.back();
        healer->charaId = 20;
        // Level 5 is enough for the first ending and 4 is just short of it.
        healer->weaponLevels[5] = weakHealer ? 4 : 5;
        for (Item* item : p.convoy[5]) delete item;
        p.convoy[5].clear();
        if (staff) p.convoy[5].push_back(new Item(52));
    };
    struct Case {
        int players;
        bool fallen, staff, weakHealer, flags;
        const char* label;
    };
    // Each row changes one condition of the first. A fallen unit among 56 and an army of 55 both
    // leave 55 living, and so lead to the same ending.
    const std::vector<Case> cases = {
        {56, false, true, false, true, "ENDING_1"},  {56, false, true, true, true, "ENDING_2"},
        {56, true, true, false, true, "ENDING_3"},   {55, false, true, false, true, "ENDING_3"},
        {56, false, false, false, true, "ENDING_4"}, {56, false, true, false, false, "ENDING_5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        army(c.players, c.fallen, c.staff, c.weakHealer);
        // Clearing the first of the two flags is enough to lose the ending; the second stays set
        // in every row.
        p.Stage()->SetMapStateValue(1, 0, c.flags ? 1 : 0);
        p.Stage()->SetMapStateValue(1, 1, 1);
        // Started from another mode, so that PLAY_RUN afterwards is the command's own doing.
        p.mode = PLAY_WALK;
        p.ExeCommand("*YKR");
        EXPECT_EQ(p.mode, PLAY_RUN);
        ASSERT_FALSE(p.lines.empty());
        EXPECT_EQ(p.lines.front(), std::string(";") + c.label);
    }
    // From chapter 30 on the map state grid has no row: no flags.
    army(56, false, true, false);
    // The army alone would earn the first ending, so ENDING_5 comes from the chapter: a missing
    // row counts as flags not set and is not read past the grid's end.
    p.chapter = 30;
    EXPECT_EQ(p.EndingLabel(), "ENDING_5");
    p.chapter = 1;
    // The units die with `owned` when the test returns, before the scene does, so the army must
    // not keep pointers to them.
    p.army.clear();
    // EndingLabel was asked once more than YKR was run, yet the count equals the rows: the trace
    // line comes from the command, not from the choice itself.
    EXPECT_EQ(trace.Lines("play ending").size(), cases.size());
    EXPECT_EQ(trace.Lines("play ending").front(), "play ending ENDING_1");
}

} // namespace
