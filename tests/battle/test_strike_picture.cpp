// Strikes on the battle picture, in-process on the real kit (SDL's offscreen
// driver), data libraries, unit sheets and generic script: what the strike
// hands the four script functions and takes back, the backdrop, the window
// into the picture, the miss sign on the map, and captured frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "StrikeSupport.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Sound.h"
#include "rules/ClassFacts.h"
#include "win32/Sjis.h"

namespace striketest {

namespace {

// Records every call of the strike's script functions: RECORD is a list of
// {name, argument count, arguments...}; RESULTS[name] (a list) is what the
// recorded function returns.
constexpr const char* kRecorder = R"(
RECORD = {}
RESULTS = {}
local function Recorder(name)
    return function(...)
        local args = { name, select("#", ...), ... }
        table.insert(RECORD, args)
        local r = RESULTS[name]
        if r == nil then return end
        return unpack(r, 1, r.n or #r)
    end
end
for _, name in ipairs({ "MoveAttack", "DrawAttack", "MoveXYType0FromGeneral", "DrawMiss" }) do
    _G[name] = Recorder(name)
end
)";

// One recorded call of a script function. Arguments are kept as text so that numbers, booleans and
// strings compare in the same way.
struct Call {
    std::string name;
    std::vector<std::string> args; // each as Lua's tostring gives it
};

class StrikePicture : public gametest::WithSounds<> {
protected:
    // Runs a chunk in the generic script's global state, so what it defines stays for later calls.
    // A failure ends this helper, not the test that called it.
    void Lua(const char* chunk) { ASSERT_EQ(luaL_dostring(gLuaGeneric, chunk), 0) << chunk; }

    // Takes the recorded calls out of Lua and empties RECORD, so each use gives what was called
    // since the last one. Every value pushed is popped again, because the state is shared with the
    // game's own script calls.
    std::vector<Call> Recorded()
    {
        std::vector<Call> out;
        lua_State* L = gLuaGeneric;
        lua_getglobal(L, "RECORD");
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            Call c;
            lua_rawgeti(L, -1, 1);
            c.name = lua_tostring(L, -1);
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 2);
            // The count was stored by the recorder because an argument may be nil, and a Lua table
            // with holes has no dependable length.
            const int count = static_cast<int>(lua_tonumber(L, -1));
            lua_pop(L, 1);
            for (int k = 0; k < count; ++k) {
                lua_getglobal(L, "tostring");
                // With tostring on top of the stack the call's table is at -2. The arguments start
                // at slot 3, after the name and the count.
                lua_rawgeti(L, -2, 3 + k);
                lua_call(L, 1, 1);
                // The text is copied into the vector before the pop, since Lua may free its own
                // string afterwards.
                c.args.emplace_back(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            out.push_back(c);
        }
        lua_pop(L, 1);
        Lua("RECORD = {}");
        return out;
    }

    // Two units on cast sheets (54 x 72 cells): the striker on 10012, the
    // target on 10015 (character 2 on its own, 10009).
    struct SheetDuel : Duel {
        explicit SheetDuel(double strikerX = 4, double targetX = 5, int targetChara = 104) : Duel(targetX, targetChara)
        {
            striker->mapX = strikerX;
            striker->imageId = 10012;
            target->imageId = targetChara == 2 ? 10009 : 10015;
        }
    };

    // Formats an expected number as the script side does, so that a whole double such as 5.0
    // becomes "5" and not "5.000000".
    static std::string Num(double v)
    {
        // Lua 5.1's tostring of a number ("%.14g").
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14g", v);
        return buf;
    }

    // The colour of a picture pixel, read from a screen it is drawn on.
    static std::uint32_t PicturePixel(int handle, int x, int y)
    {
        int w = 0, h = 0;
        GetGraphSize(handle, &w, &h);
        const int screen = MakeScreen(w, h, FALSE);
        SetDrawScreen(screen);
        DrawGraph(0, 0, handle, FALSE);
        const std::uint32_t px = kit::test::ReadPixel(x, y);
        SetDrawScreen(DX_SCREEN_BACK);
        DeleteGraph(screen);
        return px;
    }

    static std::uint32_t ScreenPixel(int screen, int x, int y)
    {
        // Reading works on the current draw screen, so it is switched for the one read and then
        // set back.
        SetDrawScreen(screen);
        const std::uint32_t px = kit::test::ReadPixel(x, y);
        SetDrawScreen(DX_SCREEN_BACK);
        return px;
    }

    // Saves the current frame as a PNG for looking at. The picture is not compared with a stored
    // one; a failure here means that the frame could not be read or written.
    static void SaveFrame(const std::string& name)
    {
        const auto dir = std::filesystem::path(TAVRIN_TEST_TMP) / "strike-frames";
        std::filesystem::create_directories(dir);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
        ASSERT_TRUE(kit::test::WritePng((dir / (name + ".png")).string(), rgba, w, h));
    }
};

} // namespace

TEST_F(StrikePicture, ScriptCallsTakeTheirArgumentsInOrder)
{
    Settings settings(true, 0);
    // Replaces the real script functions with recorders. Until RESULTS has an entry for a
    // function, its recorder returns nothing.
    Lua(kRecorder);
    SheetDuel d;
    Person* striker = d.striker.get();
    Person* target = d.target.get();
    // The values that go into the script calls are mostly distinct (2 and 6, 17 shown HP for the
    // target), so an argument in the wrong place shows up.
    striker->battleAnimA = 2;
    striker->battleAnimB = 6;
    striker->attackMotion = 1;
    target->shownHP = 17;
    Equip(*striker, "てつの剣"_sj, 0, 30);
    Spec s = d.Blow();
    s.followed = true;
    // The first draw decides the hit, the second the critical: 0 hits and 99 is no critical.
    FeedGameRand({0, 99});
    auto f = d.Make(s);
    Stage& stage = d.stage;
    // The explicit n tells the recorder how many values to return. Both units' calls get the same
    // results, and the checks below look at the left one.
    Lua("RESULTS.MoveAttack = { 11, 22, 33, 44, n = 4 } RESULTS.DrawAttack = { 55, 66, n = 2 }");

    f->Move(3, 127);
    auto calls = Recorded();
    ASSERT_EQ(calls.size(), 2u);
    const std::string sheet = Num(striker->GetBattleImg());
    // Both functions take 23 arguments with the same 19 in the middle. MoveAttack has the unit's
    // two animation values in front and battleAnimA and battleAnimB at the end; DrawAttack has x,
    // y and the two animation values in front and nothing after the weapon's name.
    const std::vector<std::string> left = {"0",
                                           "0",
                                           "true",
                                           "true",
                                           sheet,
                                           "1",
                                           "50",
                                           "54",
                                           "72",
                                           "1",
                                           GetCharaName(static_cast<E_Chara>(3)),
                                           "false",
                                           "true",
                                           "1",
                                           "30",
                                           "3",
                                           "127",
                                           "1",
                                           "false",
                                           "true",
                                           "てつの剣"_sj,
                                           "2",
                                           "6"};
    EXPECT_EQ(calls[0].name, "MoveAttack");
    EXPECT_EQ(calls[0].args, left);
    // The left unit is called first. Argument 2 says which side the call is for, and argument 14
    // is the shown HP, 30 for the striker and the 17 set above for the target.
    EXPECT_EQ(calls[1].args[2], "false") << "then the right unit";
    EXPECT_EQ(calls[1].args[3], "false");
    EXPECT_EQ(calls[1].args[14], "17");
    EXPECT_EQ(calls[1].args[19], "false") << "the continuation flags are the striker's";
    EXPECT_EQ(calls[1].args[20], "");
    // Results: new y, new x, value 2, value 1.
    EXPECT_EQ(stage.leftY, 11);
    EXPECT_EQ(stage.leftX, 22);
    EXPECT_EQ(f->leftAnim2, 33);
    EXPECT_EQ(f->leftAnim1, 44);

    f->Draw(3, 127);
    calls = Recorded();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "DrawAttack");
    ASSERT_EQ(calls[0].args.size(), 23u);
    const std::vector<std::string> head = {"22",
                                           "11",
                                           "44",
                                           "33",
                                           "true",
                                           "true",
                                           sheet,
                                           "1",
                                           "50",
                                           "54",
                                           "72",
                                           "1",
                                           GetCharaName(static_cast<E_Chara>(3)),
                                           "false",
                                           "true",
                                           "1",
                                           "30",
                                           "3",
                                           "127",
                                           "1",
                                           "false",
                                           "true",
                                           "てつの剣"_sj};
    EXPECT_EQ(calls[0].args, head);
    // DrawAttack may move the unit as well, again with y first.
    EXPECT_EQ(stage.leftY, 55);
    EXPECT_EQ(stage.leftX, 66);

    // Without animation the map shows the sign of a miss from impact to end.
    Settings off(false, 2);
    // A single value is enough: the hit draw fails, and a miss draws nothing for a critical.
    FeedGameRand({99});
    Spec miss = s;
    miss.hitRate = 0;
    auto m = d.Make(miss);
    int signs = 0;
    // Runs two frames past the end so that a sign lasting too long would be recorded. Every
    // recorded call must be DrawMiss, which also shows that the two battle functions are not
    // called on the map.
    while (m->frameCounter <= m->endFrame + 2) {
        m->Move(0, 1);
        m->Draw(0, 1);
        for (const Call& c : Recorded()) {
            ASSERT_EQ(c.name, "DrawMiss");
            ASSERT_EQ(c.args.size(), 4u);
            EXPECT_EQ(c.args[0], Num(gImgManager->GetHandle(100040, 0)));
            // The target stands in column 5, so the sign's x is that cell's left edge less the
            // camera.
            EXPECT_EQ(c.args[1], Num(5 * 64 - gCameraX));
            EXPECT_EQ(c.args[3], Num(m->frameCounter));
            EXPECT_GE(m->frameCounter, m->impactFrame);
            EXPECT_LE(m->frameCounter, m->endFrame);
            ++signs;
        }
    }
    // The sign shows on both the impact frame and the end frame, hence the added 1.
    EXPECT_EQ(signs, m->endFrame - m->impactFrame + 1);
}

TEST_F(StrikePicture, BadScriptResultsLeaveTheUnitAsItWas)
{
    Settings settings(true, 0);
    Lua(kRecorder);
    SheetDuel d;
    auto f = d.Make();
    Stage& stage = d.stage;
    // Values that no result below contains, so even a partly applied result would be noticed.
    stage.leftX = 300;
    stage.leftY = 200;
    f->leftAnim1 = 4;
    f->leftAnim2 = 9;
    // Each entry breaks one condition: no results, too few, a string that is no number, NaN,
    // infinity, a table, a boolean. Several have good values ahead of the bad one, and those must
    // not be applied either: the four results are taken together or not at all.
    const char* bad[] = {
        "RESULTS.MoveAttack = { n = 0 }",
        "RESULTS.MoveAttack = { 1, 2, 3, n = 3 }",
        "RESULTS.MoveAttack = { 1, 'two', 3, 4, n = 4 }",
        "RESULTS.MoveAttack = { 0/0, 2, 3, 4, n = 4 }",
        "RESULTS.MoveAttack = { 1, 1/0, 3, 4, n = 4 }",
        "RESULTS.MoveAttack = { {}, 2, 3, 4, n = 4 }",
        "RESULTS.MoveAttack = { 1, 2, 3, true, n = 4 }",
    };
    for (const char* chunk : bad) {
        Lua(chunk);
        f->Move(0, 127);
        EXPECT_EQ(stage.leftX, 300) << chunk;
        EXPECT_EQ(stage.leftY, 200) << chunk;
        EXPECT_EQ(f->leftAnim1, 4) << chunk;
        EXPECT_EQ(f->leftAnim2, 9) << chunk;
    }
    // Here y is NaN and x a good 5. The x must stay at 300 all the same.
    Lua("RESULTS.DrawAttack = { 0/0, 5, n = 2 }");
    f->Draw(0, 127);
    EXPECT_EQ(stage.leftX, 300);
    // A script error: one box, nothing moved.
    Lua("MoveAttack = function() error('broken') end");
    // Emptied first, so that the count below belongs to the script error alone.
    Boxes().clear();
    f->Move(0, 127);
    // A Move handles two units, yet the broken function must bring up one box, not one for each.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(stage.leftX, 300);
    EXPECT_TRUE(std::isfinite(stage.rightX));
}

TEST_F(StrikePicture, UnitsStayInsideThePicture)
{
    Settings settings(true, 0);
    // tx is the target's column. The striker stands in column 4, so 5 is a neighbour and 7 or 9 is
    // at range.
    struct Case {
        const char* what;
        int image, cw, ch, motion;
        double tx;
        bool miss;
    };
    // The small sheets have 54 x 72 cells and the dragons 136 x 136. The wide cells are the harder
    // test of the picture's edges.
    const Case cases[] = {
        {"close", 10012, 54, 72, 0, 5, false},
        {"close, aerial", 10009, 54, 72, 3, 5, true},
        {"at range", 10012, 54, 72, 0, 7, false},
        {"dragons", 10240, 136, 136, 0, 5, true},
        {"dragons at range", 10240, 136, 136, 3, 9, false},
    };
    for (const Case& c : cases) {
        SheetDuel d(4, c.tx);
        for (Person* u : {d.striker.get(), d.target.get()}) {
            u->imageId = c.image;
            u->battleWidth = c.cw;
            u->battleHeight = c.ch;
        }
        d.striker->attackMotion = c.motion;
        Spec s = d.Blow();
        s.hitRate = c.miss ? 0 : 100;
        // A miss uses the first value alone; a hit uses the second as well, and 99 keeps it from
        // being critical.
        FeedGameRand({c.miss ? 99 : 0, 99});
        auto f = d.Make(s);
        Stage& stage = d.stage;
        double home = 0, furthest = 0, evade = 0;
        while (f->frameCounter <= f->endFrame) {
            f->Move(0, 127);
            for (double x : {stage.leftX, stage.rightX}) {
                EXPECT_GE(x, 0) << c.what << " frame " << f->frameCounter;
                // The picture is 1040 x 330 and x is the cell's left edge: a 54-wide cell may go
                // up to 986, a 136-wide one up to 904.
                EXPECT_LE(x + c.cw, 1040) << c.what << " frame " << f->frameCounter;
            }
            EXPECT_LE(stage.leftY + c.ch, 330) << c.what;
            // The view's x marks a place 200 into the 640-wide window, so 200 shows the picture
            // from its left end and 600 shows it from 400 to its right end at 1040.
            EXPECT_GE(*f->viewX, 200);
            EXPECT_LE(*f->viewX, 600);
            // The home places are read after the first Move, because Move is what puts the units
            // in their places.
            if (f->frameCounter == 1) home = stage.leftX, evade = stage.rightX;
            furthest = std::max(furthest, stage.leftX);
            if (c.miss) evade = std::max(evade, stage.rightX);
        }
        if (c.tx == 5) {
            EXPECT_GT(furthest, home) << c.what << ": the striker lunges";
        } else {
            EXPECT_EQ(furthest, home) << c.what << ": no lunge at range";
        }
        if (c.miss) {
            // The final place must be behind the furthest one, so the target has to step away and
            // also come back.
            EXPECT_GT(evade, stage.rightX) << c.what << ": the target steps back from a miss";
        }
        EXPECT_EQ(stage.leftX, home) << c.what << ": back home at the end";
    }
}

TEST_F(StrikePicture, BackdropHalvesAboveDistanceThree)
{
    Settings settings(true, 0);
    const int near = gImgManager->GetHandle(100171, 0), far = gImgManager->GetHandle(100173, 0);
    // The striker stands in column 2, so the targets in columns 6 and 5 lie on either side of the
    // limit: 6 - 2 = 4 splits the backdrop, 5 - 2 = 3 does not.
    SheetDuel d(2);
    Spec s = d.Blow();
    s.mapId = 22;
    s.attackerTile = 3329; // 100171
    s.defenderTile = 3001; // 100173
    for (double tx : {6.0, 5.0}) {
        d.target->mapX = tx;
        auto f = d.Make(s);
        ASSERT_GT(f->backgroundScreen, 0);
        if (tx == 6.0) {
            // Distance 4: the attacker's terrain on the striker's half, the
            // defender's on the other, each 1040-wide picture drawn whole from the half's x.
            EXPECT_EQ(ScreenPixel(f->backgroundScreen, 100, 20), PicturePixel(near, 100, 20));
            // The right half starts at 520, so picture x 700 shows column 700 - 520 = 180 of the
            // defender's terrain.
            EXPECT_EQ(ScreenPixel(f->backgroundScreen, 700, 20), PicturePixel(far, 180, 20));
        } else {
            // Distance 3: the defender's terrain across the picture.
            EXPECT_EQ(ScreenPixel(f->backgroundScreen, 100, 20), PicturePixel(far, 100, 20));
            // Undivided, the terrain is drawn from x 0, so the same point now shows column 700
            // itself.
            EXPECT_EQ(ScreenPixel(f->backgroundScreen, 700, 20), PicturePixel(far, 700, 20));
        }
    }
    // A 640 x 480 backdrop (map 6) gives its band from y 75, stretched.
    s.mapId = 6;
    d.target->mapX = 3;
    auto f = d.Make(s);
    const int hall = gImgManager->GetHandle(100128, 0);
    int w = 0, h = 0;
    GetGraphSize(hall, &w, &h);
    ASSERT_EQ(w, 640);
    for (int y : {10, 160, 300}) {
        // 640 columns are stretched to 1040, so x 1030 comes from 1030 * 640 / 1040, about 634.
        // Rows are not stretched, just moved down by 75.
        const std::uint32_t got = ScreenPixel(f->backgroundScreen, 1030, y);
        const std::uint32_t want = PicturePixel(hall, 634, 75 + y);
        // Stretching may blend neighbouring columns, so each colour channel may be off by 3. The
        // shifts pick red, green and blue and leave out alpha.
        for (int shift : {24, 16, 8}) EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), 3) << y;
    }
}

TEST_F(StrikePicture, WindowSourceStaysInsideThePicture)
{
    Settings settings(true, 0);
    SheetDuel d(2, 6);
    Stage& stage = d.stage;
    Spec s = d.Blow();
    s.mapId = 22;
    s.attackerTile = 3329; // left half 100171
    s.defenderTile = 3001; // right half 100173
    auto f = d.Make(s);
    // One Move before drawing gives the units their places. The view it sets is overwritten in
    // each case below.
    f->Move(0, 127);
    // Screen (300, 90) shows picture (source x + 300, 15): the left half up to
    // a source x of 219, the right half beyond.
    const std::uint32_t leftColour = ScreenPixel(f->backgroundScreen, 300, 15);
    const std::uint32_t rightColour = ScreenPixel(f->backgroundScreen, 700, 15);
    // If the two halves had the same colour at these points, the cases below would pass whatever
    // was shown.
    ASSERT_NE(leftColour, rightColour);
    struct Case {
        double view;
        std::uint32_t shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A view of 200 puts picture x 300 under the point, in the left half; 600 puts 700 there, in
    // the right half. Values far outside end at the nearest edge. NaN fails every comparison, so a
    // plain minimum and maximum need not catch it; it must show the left end.
    for (const Case& c : {Case{200, leftColour}, Case{600, rightColour}, Case{1e9, rightColour}, Case{-1e9, leftColour},
                          Case{nan, leftColour}}) {
        stage.viewX = c.view;
        ClearDrawScreen();
        f->Draw(0, 127);
        // The window into the picture begins at screen row 75, so this is the picture's row 15.
        EXPECT_EQ(kit::test::ReadPixel(300, 75 + 15), c.shown) << c.view;
    }
}

TEST_F(StrikePicture, APictureKeptFromFrameToFrameShowsOnlyItsOwnFrame)
{
    // The battle picture is made again on the same screen every frame: a
    // frame after another view shows what the first frame of its view showed.
    Settings settings(true, 0);
    SheetDuel d(2, 6);
    Spec s = d.Blow();
    s.mapId = 22;
    s.attackerTile = 3329;
    s.defenderTile = 3001;
    auto f = d.Make(s);
    f->Move(0, 127);
    // No Move happens between the frames and the arguments of Draw stay the same, so the view is
    // what changes from one call to the next.
    auto frameAt = [&](double view) {
        d.stage.viewX = view;
        ClearDrawScreen();
        f->Draw(0, 127);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return rgba;
    };
    const auto first = frameAt(200);
    // The middle frame has to differ, otherwise the last comparison would say nothing. The third
    // must match the first byte for byte, with no trace left of the other view.
    EXPECT_NE(frameAt(600), first);
    EXPECT_EQ(frameAt(200), first);
}

TEST_F(StrikePicture, ASteadyStrikeFrameMakesNoGpuTarget)
{
    Settings settings(true, 0);
    SheetDuel d;
    auto f = d.Make();
    // One complete frame, flip included, goes ahead of the count, so that screens made on first
    // use are not counted.
    f->Move(0, 127);
    f->Draw(0, 127);
    ScreenFlip();
    const int made = kit::test::ScreenTargetsMade();
    for (int i = 0; i < 5; ++i) {
        f->Move(0, 127);
        f->Draw(0, 127);
        ScreenFlip();
    }
    // Making a screen in each frame would raise the counter by at least five here.
    EXPECT_EQ(kit::test::ScreenTargetsMade(), made);
}

TEST_F(StrikePicture, CharacterTwoIntroTakesItsFormAndShowsOnce)
{
    Settings settings(true, 0);
    Lua(kRecorder);
    // Character 2 is the target, so the intro belongs to the unit on the right.
    SheetDuel d(4, 5, 2);
    Person* two = d.target.get();
    // RESULTS is empty, so the recorders return nothing and the script side leaves the units'
    // places alone.
    auto f = d.Make();
    ASSERT_EQ(f->introLength, 50);
    const std::string introSheet = Num(gPersonImgManager->GetHandle(10271, 0));
    std::vector<int> formAt;
    // As many frames as the intro is long, so the checks after the loop see it just finished, with
    // the strike's own counter still at 0.
    for (int frame = 0; frame < 50; ++frame) {
        f->Move(0, 127);
        EXPECT_LE(f->frameCounter, 3) << "the intro holds the strike's frames";
        f->Draw(0, 127);
        for (const Call& c : Recorded()) {
            if (c.name == "MoveXYType0FromGeneral") {
                ASSERT_EQ(c.args.size(), 7u);
                EXPECT_EQ(c.args[6], "false");
            }
            // Picks the right unit's draws from the intro sheet: argument 4 is the side and
            // argument 6 the sheet. Argument 9 is the cell width, which must be this sheet's 272
            // and not the unit's usual 54.
            if (c.name == "DrawAttack" && c.args[4] == "false" && c.args[6] == introSheet) {
                EXPECT_EQ(c.args[9], "272");
                formAt.push_back(f->introCounter);
            }
        }
    }
    EXPECT_EQ(f->introCounter, 50);
    EXPECT_EQ(f->frameCounter, 0);
    EXPECT_EQ(two->battleAppearance, 1) << "set at intro frame 40";
    ASSERT_FALSE(formAt.empty());
    // The form is first drawn at 18, well before battleAppearance is set at 40, so the early draws
    // come from the intro itself and not from that flag.
    EXPECT_EQ(formAt.front(), 18) << "flashes in from intro frame 18";
    EXPECT_EQ(formAt.back(), 50) << "and stays once shown";
}

// Character 2's cut-in has no repeat: its cell runs on with the intro and the
// strike, and cells past the sheet's 125 draw nothing.
TEST_F(StrikePicture, CutInCellsBeyondTheSheetDrawNothing)
{
    Settings settings(true, 0);
    SheetDuel d(4, 5, 2);
    Stage& stage = d.stage;
    FeedGameRand({0, 99});
    auto f = d.Make();
    // Picture (x, y) shows at screen (x, 75 + y) with the view at its left end.
    auto changed = [&] {
        stage.viewX = 200;
        ClearDrawScreen();
        f->Draw(0, 127);
        int n = 0;
        for (int y = 2; y < 40; y += 2)
            for (int x = 2; x < 120; x += 2)
                n += kit::test::ReadPixel(x, 75 + y) != ScreenPixel(f->backgroundScreen, x, y) ? 1 : 0;
        return n;
    };
    while (f->introCounter + f->frameCounter < 30) f->Move(0, 127);
    // The intro is 50 frames long, so cell 30 falls within it. The sum reaches 130 long after the
    // intro, during the strike.
    EXPECT_GT(changed(), 0) << "cell 30 streaks the top left quarter";
    while (f->introCounter + f->frameCounter < 130) f->Move(0, 127);
    EXPECT_EQ(changed(), 0) << "cell 130 is past the sheet";
}

// The sounds of a strike: the impact by its outcome, the heal, the staff
// action at frame 10, and the intro sounds at intro frames 10 and 20.
TEST_F(StrikePicture, SoundsOfTheImpactTheStaffAndTheIntros)
{
    Settings settings(false, 2);
    auto playing = [](int id) { return gSounds->At(id)->IsPlaying(); };
    // A sound left playing by an earlier case would pass for the one expected, so all are stopped
    // before each case.
    auto stopAll = [] {
        for (int id = Sounds::kFirstId; id <= Sounds::kLastId; ++id) gSounds->At(id)->Stop();
    };
    struct Case {
        int damage, hitRate, criticalRate;
        std::vector<int> draws;
        int sound;
    };
    // The draws choose the outcome: 0 then 99 is a plain hit, 0 then 0 at a critical rate of 50 a
    // critical hit, and a lone 99 at hit rate 0 a miss. The third case hits but does no damage,
    // which has a sound of its own.
    for (const Case& c : {Case{5, 100, 0, {0, 99}, 70007}, Case{5, 100, 50, {0, 0}, 70008},
                          Case{0, 100, 0, {0, 99}, 70010}, Case{5, 0, 0, {99}, 70009}}) {
        stopAll();
        SheetDuel d;
        Equip(*d.striker, "てつの剣"_sj, 0, 30);
        Spec s = d.Blow();
        s.damage = c.damage;
        s.hitRate = c.hitRate;
        s.criticalRate = c.criticalRate;
        FeedGameRand(c.draws);
        auto f = d.Make(s);
        while (f->frameCounter < f->impactFrame - 1) f->Move(0, 1);
        // Silent on the frame before the impact, so the sound has to start with the very next
        // Move.
        EXPECT_FALSE(playing(c.sound)) << c.sound;
        f->Move(0, 1);
        EXPECT_TRUE(playing(c.sound)) << c.sound;
    }
    {
        stopAll();
        SheetDuel d;
        Equip(*d.striker, "ワープ"_sj, 5, 5, 41);
        Spec s = d.Blow();
        s.staff = true;
        s.damage = s.hitRate = s.effectiveness = 0;
        auto f = d.Make(s);
        while (f->frameCounter < 9) f->Move(0, 1);
        // Frame 9 is still silent; the Move that brings the counter to 10 starts the sound.
        EXPECT_FALSE(playing(70026));
        f->Move(0, 1);
        EXPECT_TRUE(playing(70026)) << "the staff's action at frame 10";
        // The action sound of the first staff may still be playing, and the last check of this
        // block would then fail for the wrong reason.
        stopAll();
        Equip(*d.striker, "ライブ"_sj, 5, 5, 15);
        d.target->HP = 10;
        f = d.Make(s);
        while (f->frameCounter < f->impactFrame) f->Move(0, 1);
        EXPECT_TRUE(playing(70011)) << "the heal";
        EXPECT_FALSE(playing(70026)) << "no action for a healing staff";
    }
    Settings animated(true, 0);
    for (bool special : {false, true}) {
        stopAll();
        // The two intros come from different sides. Character 2 as the target has its own; the
        // other needs a striker of character 0 who holds the personal sword.
        SheetDuel d(4, 5, special ? 104 : 2);
        if (special) {
            d.striker->charaId = 0;
            Equip(*d.striker, ITEM_PERSONAL_SWORD, 0, 30);
        }
        auto f = d.Make();
        const int id = special ? 70036 : 70037, at = special ? 20 : 10;
        while (f->introCounter < at) f->Move(0, 127);
        // The counter already stands at the sound's frame, but the sound starts in the Move that
        // leaves this frame. The staff's sound is different: it starts in the Move that arrives at
        // its frame.
        EXPECT_FALSE(playing(id)) << id;
        f->Move(0, 127);
        EXPECT_TRUE(playing(id)) << id;
    }
}

TEST_F(StrikePicture, CapturedFrames)
{
    Settings settings(true, 0);
    struct Case {
        const char* name;
        int strikerChara, strikerImage;
        const char* item;
        int kind, requiredLevel, code;
        double tx;
    };
    // Character 2 (the cut-in) breathing fire (additive) and darkness
    // (multiplied) at a unit drawn mirrored on the right.
    const Case cases[] = {
        {"fire-breath-cut-in", 2, 10009, "火のブレス"_sj, 4, 7, 96, 6},
        {"dark-breath-cut-in", 2, 10009, "闇のブレス"_sj, 4, 7, 97, 6},
        {"sword-blow", 3, 10012, "てつの剣"_sj, 0, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SheetDuel d(4, c.tx);
        Person* striker = d.striker.get();
        striker->charaId = c.strikerChara;
        striker->imageId = c.strikerImage;
        // With the appearance already set, character 2 goes straight into the strike and the frame
        // counter runs from the start.
        striker->battleAppearance = 1; // no intro
        striker->attackMotion = 4;
        Equip(*striker, c.item, c.kind, 30, c.code, c.requiredLevel);
        Spec s = d.Blow();
        s.damage = 12;
        s.mapId = 22;
        FeedGameRand({0, 99});
        auto f = d.Make(s);
        while (f->frameCounter < f->impactFrame + 3) f->Move(0, 127);
        ClearDrawScreen();
        f->Draw(0, 127);
        SaveFrame(c.name);
        // The picture fills the window; the frame covers the rest.
        EXPECT_NE(kit::test::ReadPixel(320, 240), kit::test::ReadPixel(320, 10));
    }

    // On the map, a miss shows its sign over the target's cell.
    Settings off(false, 0);
    SheetDuel d;
    // The camera is global, so its place is kept and given back at the end. At (0, 0) a cell's
    // screen position is simply its column and row times 64.
    const int cameraX = gCameraX, cameraY = gCameraY;
    gCameraX = 0;
    gCameraY = 0;
    Spec s = d.Blow();
    s.hitRate = 0;
    FeedGameRand({99});
    auto f = d.Make(s);
    while (f->frameCounter < f->impactFrame) f->Move(0, 1);
    ClearDrawScreen();
    f->Draw(0, 1);
    SaveFrame("map-miss-sign");
    int lit = 0;
    // The target's cell begins at 5 * 64 = 320 in both directions. The box reaches from 40 pixels
    // above its top edge to 10 below it, and 20 pixels beyond either side.
    for (int y = 5 * 64 - 40; y < 5 * 64 + 10; ++y)
        for (int x = 5 * 64 - 20; x < 5 * 64 + 84; ++x) lit += kit::test::ReadPixel(x, y) != 0x000000FFu ? 1 : 0;
    EXPECT_GT(lit, 50) << "the sign above the cell";
    // 0x000000FF is opaque black. A point far from the target must keep it, so the lit pixels
    // counted above belong to the sign and not to a drawn background.
    EXPECT_EQ(kit::test::ReadPixel(100, 100), 0x000000FFu);
    gCameraX = cameraX;
    gCameraY = cameraY;
}

} // namespace striketest
