// The busiest strike frame: a spell of twenty worms at distance 2, both units
// on their battle sheets, on the composed 1040 x 330 battle picture.
// - BM_StrikeStep: one frame of the strike's step (AttackField::Move with the
//   two "MoveAttack" calls and twenty "MoveBullet" calls), frames 2 to the
//   impact. Target: under 0.5 ms of CPU per frame.
// - BM_StrikeFrame: the whole frame: the step, the picture composed (backdrop,
//   cut-in-free units, worms, effects), its window and the frame drawn,
//   presented and finished, llvmpipe as the game runs it (FrameTiming.h's
//   counters: the whole process's CPU beside the main thread's). The battle
//   as the map scene shows it, over the map, is bench_screens' BM_BattleFrame.
//
//   ./bench_strike
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchKit.h"
#include "DxLib.h"
#include "FrameTiming.h"
#include "kit/TestSeams.h"

#include "battle/AttackField.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// The game's state as far as a strike on the battle picture needs it.
class Game {
public:
    Game()
    {
        ok_ = benchkit::Open("0");
        if (!ok_) return;
        gImgManager = new ImgManager();
        gPersonImgManager = new PersonImgManager();
        gSystemSettei = new SystemSettei();
        gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
        InitLuaState(gLuaGeneric, "generic.bin");
    }
    ~Game()
    {
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        delete gSystemSettei;
        delete gPersonImgManager;
        delete gImgManager;
        gSystemSettei = nullptr;
        gPersonImgManager = nullptr;
        gImgManager = nullptr;
        benchkit::Close();
    }
    bool Ok() const { return ok_ && gLuaGeneric != nullptr; }

private:
    bool ok_ = false;
};

// A mage casting twenty worms at a unit two cells away.
class WormStrike {
public:
    WormStrike()
    {
        for (Person* u : {&mage_, &foe_}) {
            u->battleWidth = 54;
            u->battleHeight = 72;
            u->maxHP = u->HP = u->shownHP = 40;
            u->mapY = 5;
        }
        mage_.charaId = 6;
        mage_.imageId = 10021;
        mage_.mapX = 3;
        foe_.charaId = 104;
        foe_.imageId = 10015;
        foe_.mapX = 5;
        tome_ = new Item(14, "ウォーム"_sj, 0, 4, 3, 40);
        mage_.AddItem(tome_);
        mage_.equipped = tome_;
    }
    // A new strike, stepped through its first frame (the worms are made).
    void Start()
    {
        tome_->usesLeft = 40;
        foe_.HP = 40;
        field_ = std::make_unique<AttackField>(&lx_, &ly_, &rx_, &ry_, &mage_, &foe_, 3, 100, 0, 1, 3001, 3001, 1, -1,
                                               -1, 0, 0, &cx_, &cy_, &view_, false, false, false, false, 0);
        field_->Move(0, 127);
    }
    AttackField& Field() { return *field_; }
    // The next frame of flying worms: a new strike (not timed) once they
    // reach the impact.
    void Next(benchmark::State& state)
    {
        if (field_->frameCounter >= field_->impactFrame - 1) {
            state.PauseTiming();
            Start();
            state.ResumeTiming();
        }
        field_->Move(0, 127);
    }
    std::size_t Worms() const { return tome_->bullets.size(); }

private:
    Person mage_, foe_;
    Item* tome_ = nullptr; // owned by the mage
    double lx_ = 0, ly_ = 0, rx_ = 0, ry_ = 0, cx_ = 0, cy_ = 0, view_ = 400;
    std::unique_ptr<AttackField> field_;
};

void BM_StrikeStep(benchmark::State& state)
{
    Game game;
    if (!game.Ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    WormStrike strike;
    strike.Start();
    if (strike.Worms() != 20) state.SkipWithError("not twenty worms");
    for (auto _ : state) {
        strike.Next(state);
    }
}
BENCHMARK(BM_StrikeStep)->Unit(benchmark::kMicrosecond);

void BM_StrikeFrame(benchmark::State& state)
{
    Game game;
    if (!game.Ok()) {
        state.SkipWithError("the game did not start");
        return;
    }
    WormStrike strike;
    strike.Start();
    // The first frames make the composed picture's target (not timed).
    frametiming::TimeFrames(
        state,
        [&] {
            strike.Next(state);
            ClearDrawScreen();
            strike.Field().Draw(0, 127);
        },
        "strike");
}
BENCHMARK(BM_StrikeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
