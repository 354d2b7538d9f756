// Projectiles in motion: the scripted flight through a recording "MoveBullet",
// bad script results, striking, and the timing and sounds of the spell
// animations on the real sound bank. No image is loaded here (every handle is
// -1): timing, sounds and flight go on without one.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "battle/Bullet.h"
#include "core/Globals.h"
#include "core/LuaHost.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

using windowstest::SoundBank;

namespace {

// A generic state whose "MoveBullet" records its arguments and answers with
// the global function `reply` (by default: speed and angle unchanged).
class FlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitLuaState(gLuaGeneric, nullptr);
        Lua(R"(
            calls = {}
            reply = function(angle, parameter, tx, ty, x, y, speed, name, frame) return speed, angle end
            function MoveBullet(...)
                calls[#calls + 1] = { ... }
                return reply(...)
            end)");
    }
    void TearDown() override
    {
        win32::SetMessageBoxHook({});
        lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
    }
    static void Lua(const char* chunk) { ASSERT_EQ(luaL_dostring(gLuaGeneric, chunk), 0) << chunk; }
    static int Calls()
    {
        lua_getglobal(gLuaGeneric, "calls");
        const int n = lua_istable(gLuaGeneric, -1) ? static_cast<int>(lua_objlen(gLuaGeneric, -1)) : -1;
        lua_pop(gLuaGeneric, 1);
        return n;
    }
    // Argument j (1-based) of call i (1-based), as its string form.
    static std::string Arg(int i, int j)
    {
        lua_getglobal(gLuaGeneric, "calls");
        lua_rawgeti(gLuaGeneric, -1, i);
        lua_rawgeti(gLuaGeneric, -1, j);
        std::string s = lua_isstring(gLuaGeneric, -1) ? lua_tostring(gLuaGeneric, -1) : "?";
        lua_pop(gLuaGeneric, 3);
        return s;
    }
    static double Num(int i, int j) { return std::stod(Arg(i, j)); }
};

TEST_F(FlightTest, ScriptGetsNineValuesAndGivesSpeedAndAngle)
{
    Bullet b(-1, 0.5, 7.0, 0.8, 3, "arrow", 10);
    b.SetTarget(100, 200);
    b.Move(400, 250, 9, 60, 0); // before its start frame: no call, no motion
    EXPECT_EQ(Calls(), 0);
    EXPECT_EQ(b.x, 100.0);

    Lua("reply = function() return 5, 0 end");
    b.Move(400, 250, 10, 60, 1);
    ASSERT_EQ(Calls(), 1);
    const double expected[] = {0.5, 0.8, 400, 250, 100, 200, 7};
    for (int j = 0; j < 7; ++j) EXPECT_DOUBLE_EQ(Num(1, j + 1), expected[j]) << "argument " << j + 1;
    EXPECT_EQ(Arg(1, 8), "arrow");
    EXPECT_EQ(Num(1, 9), 10);
    EXPECT_EQ(b.speed, 5.0);
    EXPECT_EQ(b.angle, 0.0);
    EXPECT_DOUBLE_EQ(b.x, 105.0);
    EXPECT_DOUBLE_EQ(b.y, 200.0);
    EXPECT_EQ(b.initialSpeed, 7.0);
    EXPECT_EQ(b.initialAngle, 0.5);

    // A sheet projectile starts 72 pixels below its point and flies the same way.
    Lua("reply = function(angle, parameter, tx, ty, x, y, speed) return speed, angle end");
    BulletEffect fire(-1, pi, 13.6, 0, 4, "fire", 0, 160, 120, 49, 20, 1);
    fire.SetTarget(300, 10);
    EXPECT_EQ(fire.y, 82.0);
    fire.Move(0, 0, 1, 60, 0);
    EXPECT_DOUBLE_EQ(fire.x, 300 - 13.6);
    EXPECT_NEAR(fire.y, 82.0, 1e-9);
}

TEST_F(FlightTest, HandAxeKeepsItsFirstAngleAndSlows)
{
    Lua("reply = function(angle, parameter, tx, ty, x, y, speed) return speed, angle + 1 end");
    Bullet axe(-1, 0.0, 24.0, 0, 2, "手斧"_sj, 40);
    axe.SetTarget(100, 100);
    axe.Move(500, 100, 40, 60, 0);
    EXPECT_DOUBLE_EQ(axe.speed, 23.25);
    EXPECT_DOUBLE_EQ(axe.angle, 1.0);
    EXPECT_DOUBLE_EQ(axe.x, 123.25); // along angle 0, not the script's angle
    EXPECT_DOUBLE_EQ(axe.y, 100.0);
    axe.Move(500, 100, 41, 60, 0);
    EXPECT_DOUBLE_EQ(Num(2, 7), 23.25); // the reduced speed is what the script gets next
    EXPECT_DOUBLE_EQ(axe.x, 123.25 + 22.5);

    // Striking does not end it: it flies on (and, slowing, comes back).
    EXPECT_TRUE(axe.OnImpact());
    EXPECT_FALSE(axe.IsEnd());
    for (int f = 42; f < 120; ++f) axe.Move(500, 100, f, 60, 0);
    EXPECT_LT(axe.x, 100.0);
}

TEST_F(FlightTest, StrikingEndsAllButTheAxeAndTheWorms)
{
    struct Case {
        std::string name;
        bool goesOn;
    } cases[] = {{"手斧"_sj, true}, {"ウォーム"_sj, true}, {"鉄の弓"_sj, false}, {"手斧 "_sj, false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bullet b(-1, 0, 10, 0, 3, c.name, 0);
        EXPECT_EQ(b.OnImpact(), c.goesOn);
        EXPECT_EQ(b.IsEnd(), !c.goesOn);
        EXPECT_FALSE(b.HitTest(0, 0, 100, 100));
    }

    // A struck arrow neither moves nor calls the script again.
    Bullet arrow(-1, 0, 10, 0, 3, "arrow", 0);
    arrow.OnImpact();
    arrow.Move(500, 0, 5, 60, 0);
    EXPECT_EQ(Calls(), 0);
    EXPECT_EQ(arrow.x, 0.0);

    // A struck meteor stops flying but animates on.
    MeteoEffect meteor(-1, 0, 8, 0, 4, "メテオ"_sj, 0, 150, 150, 50, 0, 1);
    meteor.OnImpact();
    EXPECT_FALSE(meteor.IsEnd());
    meteor.Move(500, 0, 1, 60, 0);
    EXPECT_EQ(Calls(), 0);
    EXPECT_EQ(meteor.cellIndex, 1);
}

// Results that are not two finite numbers, and a failing call, leave the
// projectile as it was; it moves again on the next frame.
TEST_F(FlightTest, BadResultsLeaveTheProjectileAsItWas)
{
    int boxes = 0;
    win32::SetMessageBoxHook([&](const std::string&, const std::string&, UINT) {
        ++boxes;
        return IDOK;
    });
    const char* replies[] = {
        "return 'fast', 1", "return 1",      "return",       "return 0/0, 1",   "return 1, 1/0",
        "return -1/0, 0",   "return nil, 0", "return {}, 0", "return 1e308, 0", "error('boom')",
    };
    for (const char* body : replies) {
        SCOPED_TRACE(body);
        Lua((std::string("reply = function() ") + body + " end").c_str());
        boxes = 0;
        Bullet b(-1, 0.25, 6.0, 0, 3, "arrow", 0);
        b.SetTarget(1.7e308, 40); // so that a step of 1e308 would overflow
        b.Move(500, 0, 1, 60, 0);
        EXPECT_EQ(b.x, 1.7e308);
        EXPECT_EQ(b.y, 40.0);
        EXPECT_EQ(b.speed, 6.0);
        EXPECT_EQ(b.angle, 0.25);
        EXPECT_EQ(boxes, std::string(body).rfind("error", 0) == 0 ? 1 : 0);
    }
    // The failed call ran the script file again ("generic.bin" of the runtime
    // folder): its own "MoveBullet" now answers.
    Bullet b(-1, 0.0, 6.0, 0, 0, "鉄の剣"_sj, 0);
    b.Move(500, 0, 1, 60, 0);
    EXPECT_DOUBLE_EQ(b.x, 6.0);

    // Without a generic state nothing moves either.
    lua_State* saved = gLuaGeneric;
    gLuaGeneric = nullptr;
    b.Move(500, 0, 2, 60, 0);
    gLuaGeneric = saved;
    EXPECT_DOUBLE_EQ(b.x, 6.0);
}

TEST_F(FlightTest, SheetCellsStepAndWrapFromTheFirstFrame)
{
    BulletEffect fire(-1, 0, 13.6, 0, 4, "fire", 40, 160, 120, 49, 20, 1);
    std::vector<int> cells;
    for (int f = 1; f <= 50; ++f) {
        fire.Move(0, 0, f, 60, 0);
        cells.push_back(fire.cellIndex);
    }
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[47], 48);
    EXPECT_EQ(cells[48], 20); // the 49th step reaches the count: the loop cell
    EXPECT_EQ(cells[49], 21);

    BulletEffect slow(-1, 0, 1, 0, 4, "fire", 0, 10, 10, 3, 1, 2);
    std::vector<int> slowCells;
    for (int f = 1; f <= 8; ++f) {
        slow.Move(0, 0, f, 60, 0);
        slowCells.push_back(slow.cellIndex);
    }
    EXPECT_EQ(slowCells, (std::vector<int>{0, 1, 1, 2, 2, 1, 1, 2}));

    BulletEffect still(-1, 0, 1, 0, 4, "fire", 0, 10, 10, 3, 1, 0); // no frames per cell: no step
    still.Move(0, 0, 4, 60, 0);
    EXPECT_EQ(still.cellIndex, 0);
}

// Timing and sounds of the spell animations, by frame, on the sound bank.
class SpellTimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bank_ = std::make_unique<SoundBank>();
        if (!bank_->Loaded()) GTEST_SKIP() << "no sound library";
    }
    void TearDown() override { bank_.reset(); }

    // Runs frames 1..last; records the cell index after each frame and the
    // frames on which `sound` started.
    void Run(Bullet& b, int last, int impact, int sound, std::vector<int>& cells, std::vector<int>& played,
             double tx = 600, double ty = 100)
    {
        auto* sheet = dynamic_cast<BulletEffect*>(&b);
        for (int f = 1; f <= last; ++f) {
            SoundBank::StopAll();
            b.Move(tx, ty, f, impact, 0);
            cells.push_back(sheet != nullptr ? sheet->cellIndex : -1);
            if (SoundBank::Playing(sound)) played.push_back(f);
        }
    }
    std::unique_ptr<SoundBank> bank_;
};

TEST_F(SpellTimingTest, ExplosionFollowsTheTargetAfterImpact)
{
    ExplosionEffect blast(0.0, 100176, "gun");
    EXPECT_EQ(blast.image, -1); // no image manager: nothing to draw, all else goes on
    std::vector<int> cells, played;
    Run(blast, 100, 60, 70027, cells, played, 500, 120);
    EXPECT_EQ(blast.x, 540.0);
    EXPECT_EQ(blast.y, 120.0);
    EXPECT_EQ(played, std::vector<int>{55});
    EXPECT_EQ(cells[59], 0);  // frame 60: the impact
    EXPECT_EQ(cells[60], 1);  // frame 61: the first cell shown
    EXPECT_EQ(cells[84], 25); // frame 85: the last
    EXPECT_EQ(cells[85], 26); // one past the count, drawing nothing, and there it stays
    EXPECT_EQ(cells[99], 26);
}

TEST_F(SpellTimingTest, ThunderBoltSlidesDownFromTenFramesBeforeImpact)
{
    ToronEffect bolt(-1, 0, 0, 0, 4, "トロン"_sj, 0, 60, 480, 25, 0, 1);
    std::vector<int> cells, played;
    Run(bolt, 100, 60, 70047, cells, played);
    EXPECT_EQ(played, std::vector<int>{50});
    EXPECT_EQ(cells[49], 0); // frame 50
    EXPECT_EQ(cells[50], 1); // frame 51 > 60 - 10
    EXPECT_EQ(cells[75], 26);
    EXPECT_EQ(cells[99], 26);
}

TEST_F(SpellTimingTest, BeamChargesThenSteps)
{
    LumbraEffect beam(-1, 0, 0, 0, 4, ITEM_LUMBRA, 0, 520, 165, 95, 65, 1);
    std::vector<int> cells, charge, shot;
    Run(beam, 300, 200, 70031, cells, charge);
    EXPECT_EQ(charge, std::vector<int>{50});
    EXPECT_EQ(cells[119], 0);  // frame 120
    EXPECT_EQ(cells[120], 1);  // frame 121
    EXPECT_EQ(cells[164], 45); // frame 165: the first cell shown
    EXPECT_EQ(cells[213], 94);
    EXPECT_EQ(cells[214], 65); // wraps to the loop cell

    LumbraEffect again(-1, 0, 0, 0, 4, ITEM_LUMBRA, 0, 520, 165, 95, 65, 1);
    std::vector<int> unused;
    Run(again, 200, 200, 70032, unused, shot);
    EXPECT_EQ(shot, std::vector<int>{165});
}

TEST_F(SpellTimingTest, DragonStoneSoundsAndSteps)
{
    SolvaneEffect stone(-1, 0, 0, 0, 4, ITEM_SOLVANE_STONE, 0, 150, 150, 120, 116, 1);
    std::vector<int> cells, start, blasts;
    Run(stone, 200, 100, 70033, cells, start);
    EXPECT_EQ(start, std::vector<int>{40});
    EXPECT_EQ(cells[39], 0); // frame 40: the sound and nothing else
    EXPECT_EQ(cells[40], 1);
    EXPECT_EQ(cells[158], 119);
    EXPECT_EQ(cells[159], 116); // frame 160 wraps to the loop cell
    SolvaneEffect again(-1, 0, 0, 0, 4, ITEM_SOLVANE_STONE, 0, 150, 150, 120, 116, 1);
    std::vector<int> unused;
    Run(again, 200, 100, 70027, unused, blasts);
    EXPECT_EQ(blasts, (std::vector<int>{176, 177, 178, 179}));
}

TEST_F(SpellTimingTest, BreathSoundsAtImpact)
{
    BlessEffect breath(-1, 0, 0, 0, 4, "火のブレス"_sj, 0, 300, 100, 52, 20, 1);
    std::vector<int> cells, played;
    Run(breath, 100, 60, 70034, cells, played);
    EXPECT_EQ(played, std::vector<int>{60});
    // Without an image there is no sheet: the index stays at its first cell
    // (no cell past the sheet is ever computed).
    EXPECT_EQ(cells[99], 0);
}

// Twenty worms (through the real "MoveBullet") squeak on every fourth frame:
// their cells run 1, 2, 3, 0.
TEST_F(SpellTimingTest, TwentyWormsSqueakEveryFourthFrame)
{
    windowstest::GenericScript generic;
    Item tome(14, "ウォーム"_sj, 0, 4, 3, 10);
    Person unit;
    unit.equipped = &tome;
    tome.MakeBullet(&unit, true, 2, 0);
    unit.equipped = nullptr;
    ASSERT_EQ(tome.GetBullets()->size(), 20u);
    for (Bullet* worm : *tome.GetBullets()) worm->SetTarget(200, 100);
    std::vector<int> played, cells;
    for (int f = 1; f <= 16; ++f) {
        SoundBank::StopAll();
        for (Bullet* worm : *tome.GetBullets()) worm->Move(800, 100, f, 60, 0);
        cells.push_back(static_cast<BulletEffect*>(tome.GetBullets()->front())->cellIndex);
        if (SoundBank::Playing(70046)) played.push_back(f);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 5, 9, 13}));
    EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + 4), (std::vector<int>{1, 2, 3, 0}));
}

} // namespace
