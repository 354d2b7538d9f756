// Doors, drawbridges and chests with their keys, and the staff steps that
// need more than a target unit: the staff window, the warp destination, the
// repair list, the rescue cell and the revive list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "rules/Item.h"
#include "rules/MapState.h"

#include "EventMapScript.h"
#include "SceneSetup.h"
#include "StageFixture.h"
#include "TitleTestSupport.h"
#include "Units.h"

using stagetest::StoryMembers;

namespace {

constexpr int kDoorKey = 120;
constexpr int kBridgeKey = 121;
constexpr int kMasterKey = 122;

Item* DoorKey(int uses = 1) { return new Item(kDoorKey, "扉のカギ"_sj, 100, 6, 0, uses); }
Item* BridgeKey() { return new Item(kBridgeKey, "跳ね橋のカギ"_sj, 150, 6, 0, 1); }
Item* MasterKey(int uses = 3) { return new Item(kMasterKey, "万能カギ"_sj, 1000, 6, 0, uses); }

using StageObjectTest = stagetest::PadTest;

// A map of plain ground of the test's own (12 x 10 unless given), as
// chapter `map`.
struct ObjectScene : stagetest::ScriptedScene {
    explicit ObjectScene(int map = 3, int width = 12, int height = 10)
        : ScriptedScene(stagetest::EventMapScript(width, height), map)
    {
    }
    StageState& Stage() { return story.stage ? *story.stage : story.MakeStage(); }
    MapState& Terrain() { return *story.terrain; }
    // A unit whose class is `job` on (x, y), acting now.
    Person* Actor(int chara, int x, int y, int job = 1)
    {
        Person* p = Placed(chara, x, y, job);
        p->move = 5;
        return p;
    }
};

std::vector<std::string> ItemNames(const Person* p)
{
    std::vector<std::string> names;
    for (const Item* item : p->items) names.push_back(item->name);
    return names;
}

TEST_F(StageObjectTest, KeysByWhatTheyOpen)
{
    using K = StageState::KeyUse;
    struct Case {
        const char* what;
        int job;
        int chara;
        bool doorKey;
        bool bridgeKey;
        int masterUses; // 0: none
        K use;
        int key;
        int left;
        std::vector<std::string> after;
    };
    const std::string door = "扉のカギ"_sj, bridge = "跳ね橋のカギ"_sj, master = "万能カギ"_sj;
    const Case cases[] = {
        {"a thief uses none", 25, 3, true, false, 2, K::Door, -1, -1, {door, master}},
        {"a thief at a chest", 25, 3, false, false, 0, K::Chest, -1, -1, {}},
        {"the door key first", 1, 3, true, false, 2, K::Door, kDoorKey, -1, {master}},
        {"the bridge key first", 1, 3, false, true, 2, K::Bridge, kBridgeKey, -1, {master}},
        {"no bridge key: the master key", 1, 3, true, false, 2, K::Bridge, kMasterKey, 1, {door, master}},
        {"the master key's last use", 1, 3, false, false, 1, K::Door, kMasterKey, -1, {}},
        {"a chest takes only the master key", 1, 3, true, false, 3, K::Chest, kMasterKey, 2, {door, master}},
        {"character 17 needs none at a chest", 1, 17, false, false, 3, K::Chest, -1, -1, {master}},
        {"character 17 uses a key at a door", 1, 17, false, false, 3, K::Door, kMasterKey, 2, {master}},
    };
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    for (const Case& c : cases) {
        Person* unit = story.Bare(c.chara, 1, 1, 20);
        unit->job = c.job;
        if (c.doorKey) unit->AddItem(DoorKey(5)); // several uses: still spent whole
        if (c.bridgeKey) unit->AddItem(BridgeKey());
        if (c.masterUses > 0) unit->AddItem(MasterKey(c.masterUses));
        int key = 0, left = 0;
        stage.UseKey(unit, c.use, key, left);
        EXPECT_EQ(key, c.key) << c.what;
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(ItemNames(unit), c.after) << c.what;
    }
    // A master key of three uses opens three things.
    Person* unit = story.Bare(3, 2, 2, 20);
    unit->AddItem(MasterKey(3));
    std::vector<int> lefts;
    for (K use : {K::Door, K::Bridge, K::Chest}) {
        int key = 0, left = 0;
        stage.UseKey(unit, use, key, left);
        lefts.push_back(left);
    }
    EXPECT_EQ(lefts, (std::vector<int>{2, 1, -1}));
    EXPECT_TRUE(unit->items.empty());
}

TEST_F(StageObjectTest, DoorsAndDrawbridgesOpenFromBeside)
{
    gametest::TraceFile trace;
    ObjectScene scene(17);
    MapState& terrain = scene.Terrain();
    terrain.SetMasIndex(2, 6, 6, 3042); // a door right of the unit
    terrain.SetMasIndex(2, 2, 4, 3325); // a drawbridge left of the other
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 10; ++y) terrain.SetMasIndex(5, x, y, 7);
    Person* opener = scene.Actor(3, 5, 6);
    opener->AddItem(DoorKey(3));
    Person* thief = scene.Actor(4, 3, 4, 25);
    thief->AddItem(BridgeKey());
    StageState& stage = scene.Stage();

    stage.EnterMode(STAGE_DOOR, opener);
    stage.DoorMove();
    EXPECT_EQ(terrain.GetMasIndex2(6, 6), 3000);
    EXPECT_TRUE(opener->items.empty());
    EXPECT_EQ(opener->acted, 1);
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(stage.CurrentPerson(), nullptr);
    // Map 17: the room above the door (x 2..10, y 2..5) comes into view.
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 10; ++y) {
            const bool room = x >= 2 && x <= 10 && y >= 2 && y <= 5;
            EXPECT_EQ(terrain.GetMasIndex5(x, y), room ? 0 : 7) << x << " " << y;
        }
    }

    stage.EnterMode(STAGE_DRAWBRIDGE, thief);
    stage.HanebashiMove();
    EXPECT_EQ(terrain.GetMasIndex2(2, 4), 3000);
    EXPECT_EQ(terrain.GetMasIndex1(2, 4), 3105 - 3000); // the script keeps what it is given
    EXPECT_EQ(ItemNames(thief), (std::vector<std::string>{"跳ね橋のカギ"_sj}));
    EXPECT_EQ(trace.Lines("stage open"),
              (std::vector<std::string>{"stage open door 6 6 120 -1", "stage open bridge 2 4 -1 -1"}));
}

TEST_F(StageObjectTest, ChestsGiveTheirItem)
{
    gametest::TraceFile trace;
    ObjectScene scene;
    MapState& terrain = scene.Terrain();
    const int cells[4][2] = {{1, 1}, {3, 1}, {5, 1}, {7, 1}};
    for (const auto& c : cells) {
        terrain.SetMasIndex(2, c[0], c[1], 3323);
        terrain.SetMasIndex(4, c[0], c[1], 105);
    }
    terrain.SetMasIndex(4, 7, 1, 2999); // a code the item table does not know
    Person* full = scene.Actor(3, 1, 1);
    for (int i = 0; i < 4; ++i) full->AddItem(new Item(105));
    full->AddItem(MasterKey(2));
    Person* seventeen = scene.Actor(17, 3, 1);
    Person* robber = scene.Actor(113, 5, 1, 25);
    robber->side = 1;
    Person* lucky = scene.Actor(17, 7, 1);
    StageState& stage = scene.Stage();

    // Five items and a sixth from the chest: the too-many-items step, no message.
    stage.EnterMode(STAGE_CHEST, full);
    stage.TakarabakoMove();
    EXPECT_EQ(stage.Mode(), STAGE_ITEM_OVER);
    EXPECT_EQ(full->items.size(), 6u);
    EXPECT_EQ(stage.MessageWindow(), nullptr);
    EXPECT_EQ(terrain.GetMasIndex2(1, 1), 3324);

    // A player unit: the message, then mode 32.
    stage.EnterMode(STAGE_CHEST, seventeen);
    stage.TakarabakoMove();
    EXPECT_EQ(stage.Mode(), STAGE_MESSAGE);
    ASSERT_NE(stage.MessageWindow(), nullptr);
    ASSERT_EQ(seventeen->items.size(), 1u);
    EXPECT_EQ(seventeen->items[0]->dropFlag, 0);
    EXPECT_EQ(seventeen->acted, 1);

    // A computer thief's loot drops when it is defeated.
    stage.EnterMode(STAGE_CHEST, robber);
    stage.TakarabakoMove();
    EXPECT_EQ(stage.Mode(), STAGE_MESSAGE);
    ASSERT_EQ(robber->items.size(), 1u);
    EXPECT_EQ(robber->items[0]->dropFlag, 1);
    EXPECT_TRUE(robber->HasFlaggedItem());

    // An unknown code gives nothing and one line in the trail.
    stage.EnterMode(STAGE_CHEST, lucky);
    stage.TakarabakoMove();
    EXPECT_TRUE(lucky->items.empty());
    EXPECT_EQ(stage.Mode(), STAGE_NORMAL);
    EXPECT_EQ(terrain.GetMasIndex2(7, 1), 3324);
    // The trail goes to the data folder, which is the scratch folder here.
    const std::string trail = gametest::ReadTrail() + titletest::ReadFile(scene.folder.Path() / "error" / "error.txt");
    EXPECT_NE(trail.find("2999"), std::string::npos);
    EXPECT_EQ(trail.find("2999"), trail.rfind("2999")) << trail;

    EXPECT_EQ(trace.Lines("stage open"),
              (std::vector<std::string>{"stage open chest 1 1 122 1 105", "stage open chest 3 1 -1 -1 105",
                                        "stage open chest 5 1 -1 -1 105", "stage open chest 7 1 -1 -1 -1"}));
}

TEST_F(StageObjectTest, TheStaffWindowListsStavesWithAFittingTarget)
{
    ObjectScene scene;
    Person* healer = scene.Actor(1, 4, 4);
    healer->weaponLevels[5] = 5;
    Person* hurt = scene.Actor(3, 5, 4);
    hurt->HP = 10;
    hurt->maxHP = 20;
    Person* rested = scene.Actor(4, 4, 6);
    rested->maxHP = 20;
    auto staff = [&](const char* name, int minRange, int maxRange) {
        Item* item = new Item(0, name, 0, 5, 1, 10);
        item->minRange = minRange;
        item->maxRange = maxRange;
        healer->AddItem(item);
        return item;
    };
    Item* live = staff("ライブ"_sj, 1, 1);    // heals: the hurt one beside
    staff("リライブ"_sj, 2, 2);               // heals, but the one at 2 is unhurt
    Item* again = staff("アゲイン"_sj, 2, 2); // needs one that has acted
    Item* warp = staff("ワープ"_sj, 1, 1);    // any target in range
    healer->AddItem(new Item(105));           // no staff
    healer->staffTargets = {hurt, rested};
    StageState& stage = scene.Stage();
    stage.EnterMode(STAGE_STAFF_WINDOW, healer);

    stage.TueChoiceMove();
    EXPECT_EQ(stage.StaffWindow()->items, (std::vector<Item*>{live, warp}));
    rested->acted = 1;
    stage.StaffWindow()->Reset(false);
    stage.TueChoiceMove();
    EXPECT_EQ(stage.StaffWindow()->items, (std::vector<Item*>{live, again, warp}));
    EXPECT_EQ(stage.StaffWindow()->TargetWidth(), 300);
    EXPECT_EQ(stage.StaffWindow()->centreY, 200);

    gPadState = PAD_UP; // wraps to the last row
    stage.TueChoiceMove();
    EXPECT_EQ(stage.StaffWindow()->cursor, 2);
    gCursorRepeatLock = 0;
    gPadState = PAD_DECIDE;
    stage.TueChoiceMove();
    EXPECT_EQ(healer->equipped, warp);
    EXPECT_EQ(stage.Mode(), STAGE_STAFF_CHOICE);
    EXPECT_EQ(stage.StaffWindow()->EntryCount(), 0);
}

TEST_F(StageObjectTest, RepairListsWornItemsOnly)
{
    ObjectScene scene;
    Person* smith = scene.Actor(1, 4, 4);
    Person* owner = scene.Actor(3, 5, 4);
    auto add = [&](const char* name, int kind, int uses, int left) {
        Item* item = new Item(0, name, 100, kind, 1, uses);
        item->usesLeft = left;
        owner->AddItem(item);
        return item;
    };
    add("てつの剣"_sj, 0, 40, 40); // full
    Item* worn = add("はがねの剣"_sj, 0, 30, 12);
    add("ハマーン"_sj, 5, 3, 1);   // the repair staff itself
    add("きずぐすり"_sj, 6, 3, 1); // kind 6
    Item* tome = add("ファイアー"_sj, 4, 40, 39);
    smith->target = owner;
    StageState& stage = scene.Stage();
    stage.Battle()->SetBattle(smith, owner, scene.story.units, nullptr, 3, true, false);
    stage.EnterMode(STAGE_REPAIR, smith);
    stage.RepairMove();
    EXPECT_EQ(stage.ItemWindow()->items, (std::vector<Item*>{worn, tome}));
    gPadState = PAD_DOWN;
    stage.RepairMove();
    gCursorRepeatLock = 0;
    gPadState = PAD_DECIDE;
    stage.RepairMove();
    EXPECT_EQ(stage.Battle()->repairTarget, tome);
    EXPECT_EQ(stage.Mode(), STAGE_BATTLE);

    // Nothing to repair: back to the unit menu.
    for (Item* item : owner->items) item->usesLeft = item->uses;
    stage.ItemWindow()->Reset(false);
    stage.EnterMode(STAGE_REPAIR, smith);
    ResetInputState();
    stage.RepairMove();
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
}

TEST_F(StageObjectTest, WarpRefusesOccupiedCellsAndMapSixsBlock)
{
    titletest::ScratchFolder folder({"stage.bin"});
    titletest::WriteFile("map.bin", stagetest::EventMapScript(32, 10));
    StoryMembers story(6);
    Person* caster = story.Bare(1, 2, 2, 20);
    Person* warped = story.Bare(3, 3, 2, 20);
    warped->job = 1;
    warped->move = 5;
    story.Bare(4, 5, 5, 20); // holds (5, 5)
    caster->target = warped;
    StageState& stage = story.MakeStage();
    stage.Battle()->SetBattle(caster, warped, story.units, nullptr, 6, true, false);
    stage.EnterMode(STAGE_WARP_CELL, caster);

    stage.WarpMasuChoiceMove();
    auto has = [&](int x, int y) {
        return std::any_of(warped->warpCells.begin(), warped->warpCells.end(),
                           [&](const Zahyou& z) { return z.x == x && z.y == y; });
    };
    EXPECT_EQ(warped->warpCells.size(), 32u * 10u - 3u - 12u * 7u);
    EXPECT_FALSE(has(5, 5));
    EXPECT_FALSE(has(18, 0));
    EXPECT_FALSE(has(29, 6));
    EXPECT_TRUE(has(29, 7));
    EXPECT_TRUE(has(30, 0));

    struct Try {
        int x, y;
        bool taken;
    };
    for (const Try& t : {Try{5, 5, false}, Try{20, 3, false}, Try{6, 5, true}}) {
        stage.EnterMode(STAGE_WARP_CELL, caster);
        story.cursorX = t.x;
        story.cursorY = t.y;
        gDecideLock = 0;
        gPadState = PAD_DECIDE;
        stage.WarpMasuChoiceMove();
        EXPECT_EQ(gDecideLock, 1);
        EXPECT_EQ(stage.Mode(), t.taken ? STAGE_BATTLE : STAGE_WARP_CELL) << t.x << " " << t.y;
        if (t.taken) {
            EXPECT_EQ(std::make_pair(stage.Battle()->destination.x, stage.Battle()->destination.y),
                      std::make_pair(6, 5));
        }
    }
}

// The revived unit is the fallen one chosen, not a living namesake; it comes
// back at 1 HP without items beside the reviver.
TEST_F(StageObjectTest, ReviveBringsBackTheFallenUnitChosen)
{
    ObjectScene scene;
    Person* priest = scene.Actor(1, 4, 4);
    Person* living = scene.Actor(105, 8, 8);
    living->name = "傭兵"_sj;
    StageState& stage = scene.Stage();

    // Nobody has fallen: back to the unit menu.
    stage.EnterMode(STAGE_REVIVE, priest);
    stage.ReviveMove();
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);

    std::vector<Person*> fallen;
    for (int i = 0; i < 9; ++i) {
        Person* p = scene.story.Bare(105, -1, -1, 0, false);
        p->name = i == 8 ? std::string("傭兵"_sj) : "兵"_sj + std::to_string(i);
        p->maxHP = 20;
        fallen.push_back(p);
    }
    fallen[8]->AddItem(new Item(105));
    fallen[8]->equipped = fallen[8]->items.front();
    scene.story.Bare(106, -1, -1, 0, false)->side = 1; // a fallen enemy is not listed
    stage.EnterMode(STAGE_REVIVE, priest);
    stage.ReviveMove();
    ASSERT_EQ(stage.ItemActionWindow()->EntryCount(), 7);
    EXPECT_EQ(stage.ItemActionWindow()->commands[0].text, "兵"_sj + std::string("0"));
    // Down past the seventh row scrolls; the ninth is the namesake.
    for (int i = 0; i < 8; ++i) {
        gCursorRepeatLock = 0;
        gPadState = PAD_DOWN;
        stage.ReviveMove();
    }
    EXPECT_EQ(stage.ItemActionWindow()->scroll, 2);
    EXPECT_EQ(stage.ItemActionWindow()->commands[stage.ItemActionWindow()->cursor].text, "傭兵"_sj);
    gPadState = PAD_DECIDE;
    stage.ReviveMove();
    Person* back = fallen[8];
    EXPECT_EQ(back->HP, 1u);
    EXPECT_EQ(back->shownHP, 1u);
    EXPECT_TRUE(back->items.empty());
    EXPECT_EQ(back->equipped, nullptr);
    EXPECT_EQ(living->HP, 20u);
    EXPECT_EQ(priest->target, back);
    EXPECT_EQ(std::count(scene.story.units.begin(), scene.story.units.end(), back), 1);
    EXPECT_EQ(stage.Mode(), STAGE_BATTLE);
    EXPECT_EQ(std::abs(stage.Battle()->destination.x - 4) + std::abs(stage.Battle()->destination.y - 4), 1);
}

TEST_F(StageObjectTest, ARescueWithNoFreeCellIsCancelled)
{
    ObjectScene scene(3, 2, 2); // every cell taken
    Person* rescuer = scene.Actor(1, 0, 0);
    Person* target = scene.Actor(3, 1, 1);
    rescuer->target = target;
    scene.Actor(4, 1, 0);
    scene.Actor(5, 0, 1);
    StageState& stage = scene.Stage();
    stage.Battle()->SetBattle(rescuer, target, scene.story.units, nullptr, 3, true, false);
    stage.EnterMode(STAGE_RESCUE, rescuer);
    stage.RescueMove();
    EXPECT_EQ(stage.Mode(), STAGE_PERSON_COMMAND);
    EXPECT_EQ(stage.CurrentPerson(), rescuer);
}

} // namespace

namespace {

using StageCheckFrameTest = stagetest::PadTest;

// The frame step turns the stage check into a hand-over once: the rout of
// map 0 into "STAGECLEAR", the leader's fall into "GAMEOVER"; while the story
// scene runs the label the check is not made.
TEST_F(StageCheckFrameTest, TheFrameStepHandsTheResultOverOnce)
{
    for (bool routed : {true, false}) {
        StoryMembers story(0);
        Person* leader = story.Bare(0, 1, 1, 20);
        Person* enemy = story.Bare(120, 8, 8, 20);
        enemy->side = 1;
        if (routed) enemy->HP = enemy->shownHP = 0;
        else leader->HP = leader->shownHP = 0;
        StageState& stage = story.MakeStage();
        stage.EnterMode(STAGE_NORMAL);
        stage.EnterPhase(1);
        stage.Move(0);
        EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
        EXPECT_EQ(stage.Label(), routed ? "STAGECLEAR" : "GAMEOVER");
        EXPECT_EQ(stage.SavedMode(), STAGE_NORMAL);
        stage.TakeLabel();
        stage.Move(0);
        EXPECT_TRUE(stage.Label().empty());
        EXPECT_EQ(stage.Mode(), STAGE_SCENARIO_LABEL);
    }
}

// A label handed over by the mode's own step (here the seize's stage clear)
// is not replaced by an event that would fire on the same frame.
TEST_F(StageCheckFrameTest, AnEventWaitsWhileTheModesOwnLabelIsHandedOver)
{
    StoryMembers story(0);
    story.chapter = 10;
    Person* leader = story.Bare(0, 4, 4, 20);
    story.Bare(30, 1, 1, 20);
    Person* general = story.Bare(115, 5, 4, 20); // within 6 of the leader: event 2
    general->side = 1;
    StageState& stage = story.MakeStage();
    stage.EnterPhase(1);
    stage.EnterMode(STAGE_CLEAR);
    stage.Move(0);
    EXPECT_EQ(stage.Label(), "STAGECLEAR");
    EXPECT_EQ(stage.SavedMode(), STAGE_CLEAR);
    EXPECT_EQ(stage.GetEventDone(10, 2), 0);
    EXPECT_EQ(leader->acted, 0);
    // Back on the map the event comes on the next frame.
    stage.EnterMode(STAGE_NORMAL);
    stage.TakeLabel();
    stage.Move(0);
    EXPECT_EQ(stage.Label(), "STAGE_2");
    EXPECT_EQ(stage.GetEventDone(10, 2), 1);
}

} // namespace
