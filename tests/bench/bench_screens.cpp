// The busiest frame of the screens of a campaign, each made as the main loop
// makes it (the scene's move, the clear, its drawing, then presented and
// finished; see FrameTiming.h for the counters), on chapter 0 of the game's
// own content, reached as a new game reaches it (the title card, then the
// chapter's start run with X held until the map battle begins):
//
//   BM_StoryFrame      the story scene over the map: three portraits, the
//                      message window and a line that fills its four rows
//   BM_MapHoverFrame   the map with the cursor on the leader (its ranges, the
//                      status panel, the terrain window) in the player's phase
//   BM_BattleFrame     a battle on the map with the busiest spell (twenty worms
//                      on the battle picture) over the enemy range overlay
//   BM_LevelUpFrame    the level-up screen over the battle picture
//   BM_UnitListFrame   the unit list over the map
//   BM_TeamShopFrame   the team screens' shop: the buy list for a unit of the
//                      grid, the map behind
//   BM_StaffRollFrame  the staff roll with its longest section on screen
//
// Target: each at most 8 ms of the whole process's CPU per frame on one core
// (taskset -c N) of an idle machine.
//
//   cd build/run && taskset -c 0 ../tests/bench/bench_screens
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "battle/LevelUp.h"
#include "campaign/PlayState.h"
#include "campaign/Team.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/Shop.h"
#include "stage/StageState.h"
#include "stage/UnitList.h"

#include "FrameTiming.h"
#include "GameFixture.h"

namespace {

namespace fs = std::filesystem;

void Pad(int bits) { gPadState = gPadBits = bits; }

// The game in this process, a new campaign, and chapter 0 run to its map
// battle (the player's phase about to start).
class Chapter0 {
public:
    Chapter0() : world_(Options())
    {
        fs::current_path(TAVRIN_RUN_DIR);
        folder_ = fs::path(TAVRIN_TEST_TMP) / ("bench-screens-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "savedata");
        gDataFolder = folder_.string() + "/";
        if (!world_.Ready()) return;
        InitLuaState(gLuaAttack, gAttackScriptName);
        gSoftResetHold = 0;
        ResetInputState();
        play_ = std::make_unique<PlayState>();
        PlayState& p = *play_;
        for (int i = 0; i < 300; ++i) Frame(0); // the title card
        for (int i = 0; i < 4000 && p.mode != PLAY_MAP_BATTLE; ++i) Frame(PAD_X);
        Pad(0);
        ready_ = p.mode == PLAY_MAP_BATTLE && p.Stage() != nullptr && world_.boxes.empty();
    }
    ~Chapter0()
    {
        play_.reset();
        if (gLuaAttack != nullptr) lua_close(gLuaAttack);
        gLuaAttack = nullptr;
        ResetInputState();
        std::error_code e;
        fs::remove_all(folder_, e);
    }
    Chapter0(const Chapter0&) = delete;
    Chapter0& operator=(const Chapter0&) = delete;

    bool Ready() const { return ready_; }
    PlayState& Play() { return *play_; }
    StageState& Stage() { return *play_->Stage(); }

    // One pass of the story scene with the pad's bits: its move, the clear
    // and its drawing.
    void Frame(int bits)
    {
        Pad(bits);
        play_->Move(0);
        ClearDrawScreen();
        play_->Draw();
    }

    // The map battle in the player's phase, free cursor, the enemy range
    // overlay on and computed.
    void PlayerPhase()
    {
        StageState& stage = Stage();
        stage.EnterPhase(1);
        stage.EnterMode(STAGE_NORMAL);
        stage.EnterOverlay(true, false);
        stage.StartRangesOnce();
        stage.WaitAllRangeThread();
    }

    // A unit placed on the map (the army owns it).
    Person* Place(Person* unit)
    {
        play_->army.push_back(unit);
        play_->mapList.push_back(unit);
        return unit;
    }

private:
    static gametest::GameOptions Options() { return {.models = true, .sounds = true}; }

    gametest::GameWorld world_;
    fs::path folder_;
    std::unique_ptr<PlayState> play_;
    bool ready_ = false;
};

#define REQUIRE_CHAPTER(c) \
    if (!(c).Ready()) { \
        state.SkipWithError("chapter 0 did not reach its map battle (runtime folder, scripts, texts)"); \
        return; \
    }

void BM_StoryFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    PlayState& p = c.Play();
    c.Stage().EnterMode(STAGE_SCENARIO_LABEL);
    p.showMap = true;
    p.background = nullptr;
    p.messageShown = true;
    const char* names[3] = {"ラディス"_sj, "リシェル"_sj, "オルグレン"_sj};
    for (int i = 0; i < 3; ++i) {
        p.portraits[i].name = names[i];
        p.portraits[i].alpha = 255;
        p.portraits[i].speaking = i == 0 ? 1.0 : 0.0;
    }
    // Four full rows of the window.
    p.currentLine =
        "東の谷にオルグレンの隊が陣を張ったと聞きました。城門の前では皆がお待ちです。父上の城を発つのは、これが初めてだな。黙って通してはくれまい。皆、剣を取れ！"_sj;
    p.mode = PLAY_MESSAGE;
    frametiming::TimeFrames(
        state, [&] { c.Frame(0); }, "screen-story");
}
BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapHoverFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    c.PlayerPhase();
    PlayState& p = c.Play();
    Person* leader = p.FindPersonFromName("ラディス"_sj, true);
    if (leader == nullptr) {
        state.SkipWithError("no leader");
        return;
    }
    p.glideX = leader->mapX;
    p.glideY = leader->mapY;
    frametiming::TimeFrames(
        state, [&] { c.Frame(0); }, "screen-map-hover");
}
BENCHMARK(BM_MapHoverFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Twenty worms cast by a mage at a unit two cells away, as bench_strike
// casts them, as the map scene's battle: the strike restarts (not timed)
// when the worms reach their impact.
class WormBattle {
public:
    explicit WormBattle(Chapter0& c)
    {
        mage_ = c.Place(new Person());
        foe_ = c.Place(new Person());
        for (Person* u : {mage_, foe_}) {
            u->battleWidth = 54;
            u->battleHeight = 72;
            u->maxHP = u->HP = u->shownHP = 40;
            u->mapY = 7;
        }
        mage_->charaId = 6;
        mage_->imageId = 10021;
        mage_->mapX = 2;
        mage_->side = 0;
        foe_->charaId = 104;
        foe_->imageId = 10015;
        foe_->mapX = 4;
        foe_->side = 1;
        tome_ = new Item(14, "ウォーム"_sj, 0, 4, 3, 40);
        mage_->AddItem(tome_);
        mage_->equipped = tome_;
        c.PlayerPhase();
        StageState& stage = c.Stage();
        battle_ = stage.Battle();
        battle_->SetBattle(mage_, foe_, c.Play().mapList, c.Play().supportTable, 0, false, false);
        battle_->frameCounter = 20; // the HP windows are up
        battle_->phase = 0;
        stage.EnterMode(STAGE_BATTLE, mage_);
        Start();
    }
    ~WormBattle()
    {
        for (AttackField* strike : battle_->strikes) delete strike;
        battle_->strikes.clear();
    }
    WormBattle(const WormBattle&) = delete;
    WormBattle& operator=(const WormBattle&) = delete;

    void Start()
    {
        for (AttackField* strike : battle_->strikes) delete strike;
        battle_->strikes.clear();
        tome_->usesLeft = 40;
        foe_->HP = 40;
        AttackState& b = *battle_;
        strike_ = new AttackField(&b.leftX, &b.leftY, &b.rightX, &b.rightY, mage_, foe_, 3, 100, 0, 1, 3001, 3001, 1,
                                  -1, -1, 0, 0, b.cursorX, b.cursorY, &b.battleViewX, false, false, false, false, 0);
        b.strikes.push_back(strike_);
        strike_->Move(0, 127);
    }
    // The strike's next frame (a new strike, not timed, at the impact).
    void Step(benchmark::State& state)
    {
        if (strike_->frameCounter >= strike_->impactFrame - 1) {
            state.PauseTiming();
            Start();
            state.ResumeTiming();
        }
        strike_->Move(0, 127);
    }
    std::size_t Worms() const { return tome_->bullets.size(); }
    AttackState& Battle() { return *battle_; }
    Person* Mage() { return mage_; }

private:
    Person* mage_ = nullptr;
    Person* foe_ = nullptr;
    Item* tome_ = nullptr; // the mage's
    AttackState* battle_ = nullptr;
    AttackField* strike_ = nullptr;
};

// The map scene's drawing as the story scene calls it in its map battle.
void DrawMap(Chapter0& c)
{
    ClearDrawScreen();
    c.Play().Draw();
}

void BM_BattleFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
    WormBattle battle(c);
    if (battle.Worms() != 20) {
        state.SkipWithError("not twenty worms");
        return;
    }
    frametiming::TimeFrames(
        state,
        [&] {
            battle.Step(state);
            DrawMap(c);
        },
        "screen-battle");
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelUpFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
    WormBattle battle(c);
    AttackState& b = battle.Battle();
    for (int i = 0; i < 30; ++i) battle.Step(state); // worms on the picture behind
    Person* mage = battle.Mage();
    mage->level = 5;
    mage->levelUpPending = 1;
    b.phase = 1;
    b.waitCounter = 60;
    b.levelUp = std::make_unique<LevelUp>(mage);
    b.levelUp->Decide();
    frametiming::TimeFrames(
        state,
        [&] {
            b.levelUp->Move();
            DrawMap(c);
        },
        "screen-level-up");
}
BENCHMARK(BM_LevelUpFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnitListFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    c.PlayerPhase();
    c.Stage().EnterMode(STAGE_UNIT_LIST);
    c.Frame(0);
    if (c.Stage().UnitListScene() == nullptr) {
        state.SkipWithError("the unit list did not open");
        return;
    }
    frametiming::TimeFrames(
        state, [&] { c.Frame(0); }, "screen-unit-list");
}
BENCHMARK(BM_UnitListFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TeamShopFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    PlayState& p = c.Play();
    p.money = 50000;
    Team team(1, &p.money, &p.mapList, &p.army, &p.convoy, p.Stage());
    auto pass = [&](int bits) {
        ClearInputLocks();
        Pad(bits);
        team.Move();
        Pad(0);
    };
    auto tap = [&](int bits, int idle) {
        pass(bits);
        for (int i = 0; i < idle; ++i) pass(0);
    };
    tap(PAD_DOWN, 1);
    tap(PAD_DOWN, 1);
    tap(PAD_DECIDE, 1);  // the shop
    tap(PAD_DECIDE, 30); // buy: a customer is asked for
    tap(PAD_DECIDE, 30); // the unit under the grid's cursor
    if (team.shop == nullptr || team.shop->state != Shop::BUY_LIST) {
        state.SkipWithError("the shop's buy list did not open");
        return;
    }
    frametiming::TimeFrames(
        state,
        [&] {
            pass(0);
            ClearDrawScreen();
            team.Draw();
        },
        "screen-team-shop");
}
BENCHMARK(BM_TeamShopFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaffRollFrame(benchmark::State& state)
{
    Chapter0 c;
    REQUIRE_CHAPTER(c);
    PlayState& p = c.Play();
    p.mode = PLAY_STAFF_ROLL;
    p.rollFade = 360;
    // The first section (the longest) with every entry on screen.
    frametiming::TimeFrames(
        state,
        [&] {
            p.staffSection = 0;
            p.staffCounter = 300;
            c.Frame(0);
        },
        "screen-staff-roll");
}
BENCHMARK(BM_StaffRollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    frametiming::Offscreen();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
