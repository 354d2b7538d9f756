// Map 0 and the map scene's frame drawn on it: the terrain, the cursor, the
// victory condition and the modes that hide it, the phase banners. Frames are
// captured under TAVRIN_TEST_TMP/stage-frames for a look.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/LevelUp.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"

#include "Pixels.h"
#include "StageFixture.h"
#include "StageFrames.h"

using gametest::GameFixture;
using gametest::GameOptions;
using stagetest::DrawFrame;
using stagetest::Frame;
using stagetest::Look;
using stagetest::StoryMembers;

namespace fs = std::filesystem;

namespace {

using testsupport::Rgb;

Rgb Pixel(int x, int y) { return testsupport::ScreenPixel(x, y); }
bool Near(Rgb a, Rgb b, int tolerance = 14) { return testsupport::Within(a, b, tolerance); }

class Map0Test : public GameFixture {
protected:
    GameOptions Options() const override { return {.models = true}; }
};

TEST_F(Map0Test, ThePrologueBattlefield)
{
    MapState map(0);
    EXPECT_GE(map.Width(), 16);
    EXPECT_GE(map.Height(), 12);
    const Zahyou seize = map.GetMasSeiatsu();
    EXPECT_EQ(seize.x, -1);
    EXPECT_EQ(seize.y, -1);

    int forest = 0, forts = 0, water = 0;
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const int l1 = map.GetMasIndex1(x, y), l2 = map.GetMasIndex2(x, y);
            if (x >= 2 && x <= 7 && y >= 2 && y <= 6) {
                EXPECT_EQ(l1, 33001) << x << "," << y;
                EXPECT_EQ(l2, 3000) << x << "," << y;
                EXPECT_EQ(map.GetMasIndex3(x, y), 0);
                EXPECT_EQ(map.GetMasIndex4(x, y), 0);
                EXPECT_EQ(map.GetMasIndex5(x, y), 0);
            }
            forest += l1 == 33002;
            forts += l1 == 33282 || l2 == 3282;
            water += l1 == 33054 || l1 == 33010;
            // Every ground tile is one the model manager holds.
            EXPECT_NE(gThreeDImgManager->Get(l1, 1), nullptr) << l1;
        }
    EXPECT_GT(forest, 0);
    EXPECT_GE(forts, 2);
    EXPECT_GT(water, 0);
    ASSERT_EQ(map.Villages().size(), 2u);
    const Zahyou village = map.Villages()[0];
    EXPECT_EQ(map.GetMasIndex2(village.x, village.y), 3291);
    EXPECT_GE(map.GetMasIndex3(village.x, village.y), 500);
    EXPECT_LE(map.GetMasIndex3(village.x, village.y), 999);

    // What the scene draws on it exists: images, the seize marker, the phase music.
    for (int id : {100006, 100009, 100011, 100012, 100070, 100077}) {
        const int* handle = gImgManager->Get(id, 1);
        EXPECT_TRUE(handle != nullptr && *handle > 0) << id;
    }
    EXPECT_NE(gThreeDImgManager->Get(33289, 1), nullptr);
    for (int id : {60001, 60002})
        EXPECT_NE(FindResourceA(gData3Module, MAKEINTRESOURCEA(id % 65536), "SND"), nullptr) << id;
    EXPECT_TRUE(Boxes().empty());
}

class StageDrawTest : public GameFixture {
protected:
    GameOptions Options() const override { return {.language = language_, .models = true, .sounds = true}; }
    int language_ = 0;
};

class StageDrawEnglishTest : public StageDrawTest {
protected:
    StageDrawEnglishTest() { language_ = 1; }
};

// The victory box lies in the top band, on the side away from the cursor.
constexpr int kBoxTop = 10, kBoxBottom = 58;
constexpr int kLeftBox = 70, kRightBox = 450, kBoxWidth = 170;

TEST_F(StageDrawTest, VictoryConditionAndCursorFollowTheModeAndTheCursorsSide)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 3; // screen x 3 * 64 - 0 = 192: left half
    story.cursorY = 4;

    const Frame waiting = DrawFrame(stage, "mode11-ja"); // mode 11: neither
    stage.EnterMode(STAGE_NORMAL);
    const Frame normal = DrawFrame(stage, "mode1-left-ja");
    // The box on the right, the cursor at its cell.
    EXPECT_GT(normal.Differences(waiting, kRightBox, kBoxTop, kRightBox + kBoxWidth, kBoxBottom), 2000);
    EXPECT_EQ(normal.Differences(waiting, kLeftBox, kBoxTop, kLeftBox + kBoxWidth, kBoxBottom), 0);
    EXPECT_GT(normal.Differences(waiting, 192 - 40, 256 - 40, 192 + 40, 256 + 40), 100);

    story.cursorX = 7; // screen x 448: right half
    const Frame right = DrawFrame(stage, "mode1-right-ja");
    EXPECT_GT(right.Differences(waiting, kLeftBox, kBoxTop, kLeftBox + kBoxWidth, kBoxBottom), 2000);
    EXPECT_EQ(right.Differences(waiting, kRightBox, kBoxTop, kRightBox + kBoxWidth, kBoxBottom), 0);

    // Hidden while a status is shown, and in modes 40 and 12; shown during a
    // battle on the map in Japanese.
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 0);
    for (int mode : {30, 40, 12}) {
        stage.EnterMode(mode);
        const Frame f = DrawFrame(stage, "mode" + std::to_string(mode) + "-ja");
        EXPECT_EQ(f.Differences(waiting, kLeftBox, kBoxTop, kLeftBox + kBoxWidth, kBoxBottom), 0) << mode;
    }
    stage.EnterMode(STAGE_BATTLE);
    const Frame battle = DrawFrame(stage, "mode2-ja");
    EXPECT_GT(battle.Differences(waiting, kLeftBox, kBoxTop, kLeftBox + kBoxWidth, kBoxBottom), 2000);

    // With the battle animation on, a battle covers the whole interface.
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
    const Frame animated = DrawFrame(stage, "mode2-animated-ja");
    EXPECT_EQ(animated.Differences(waiting, 0, 0, 640, 480), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageDrawEnglishTest, EnglishHidesTheVictoryConditionDuringABattleOnTheMap)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 3;
    story.cursorY = 4;
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 0);
    const Frame waiting = DrawFrame(stage, "mode11-en");
    stage.EnterMode(STAGE_NORMAL);
    const Frame normal = DrawFrame(stage, "mode1-left-en");
    EXPECT_GT(normal.Differences(waiting, kRightBox, kBoxTop, kRightBox + kBoxWidth, kBoxBottom), 2000);
    EXPECT_TRUE(HasTranslation(stage.VictoryText()));
    stage.EnterMode(STAGE_BATTLE);
    const Frame battle = DrawFrame(stage, "mode2-en");
    EXPECT_EQ(battle.Differences(waiting, kRightBox, kBoxTop, kRightBox + kBoxWidth, kBoxBottom), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageDrawTest, PhaseBannersSlideWithTheirCounter)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 3;
    story.cursorY = 4;
    stage.EnterMode(STAGE_NORMAL);
    const Frame plain = DrawFrame(stage, "banner-none");

    struct Case {
        int mode;
        int counter;
        Rgb colour;
        bool fullyIn;
    };
    const Case cases[] = {
        {STAGE_PLAYER_TURN_START, 30, {30, 60, 150}, true},
        {STAGE_ENEMY_TURN_START, 30, {140, 30, 30}, true},
        {STAGE_PLAYER_TURN_START, 8, {30, 60, 150}, false}, // half way in from the left
    };
    for (const Case& c : cases) {
        stage.EnterMode(c.mode);
        stage.EnterPhase(stage.Phase(), stage.Turn(), c.counter);
        const Frame f = DrawFrame(stage, "banner-" + std::to_string(c.mode) + "-" + std::to_string(c.counter));
        // The banner's picture is translucent over the map: its tint dominates.
        const Rgb right = Pixel(600, 215);
        const Rgb left = Pixel(60, 215); // clear of the emblem in the middle of the banner
        EXPECT_EQ(f.Differences(plain, 600, 205, 610, 225) > 150, c.fullyIn) << c.mode << " " << c.counter;
        EXPECT_GT(f.Differences(plain, 10, 205, 20, 225), 150) << c.mode << " " << c.counter;
        EXPECT_TRUE(Near(left, c.colour, 60)) << c.mode << " " << left.r << " " << left.g << " " << left.b;
        if (c.fullyIn) {
            EXPECT_TRUE(Near(right, c.colour, 60)) << c.mode;
        }
    }
    // Done sliding: gone.
    stage.EnterPhase(stage.Phase(), stage.Turn(), 200);
    const Frame after = DrawFrame(stage, "banner-after");
    EXPECT_EQ(after.Differences(plain, 240, 200, 640, 280), 0); // (the cursor bobs at the left)
    EXPECT_TRUE(Boxes().empty());
}

long long Brightness(const Frame& f, int left, int top, int right, int bottom)
{
    long long sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * f.w + x) * 4;
            sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
        }
    return sum;
}

// Units stand on their cells over the terrain: dimmed once they have acted,
// with their HP gauge when the setting is on; a unit whose fade has ended is
// not drawn at all.
TEST_F(StageDrawTest, UnitsOnMapZero)
{
    StoryMembers story(0);
    Person* ours = story.Place("ラディス"_sj, 1, 4, 4, 0);
    Person* theirs = story.Place("ラディス"_sj, 3, 6, 4, 1);
    Person* gone = story.Place("ラディス"_sj, 1, 5, 6, 1);
    ASSERT_TRUE(ours != nullptr && theirs != nullptr && gone != nullptr);
    gone->HP = gone->shownHP = 0;
    gone->gone = 1;
    theirs->shownHP = theirs->HP / 2;
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    Look(5, 4);
    story.cursorX = 2;
    story.cursorY = 2;
    gSystemSettei->SetValue(SystemSettei::HP_GAUGE, 0);

    const std::vector<Person*> all = story.units;
    story.units.clear();
    const Frame empty = DrawFrame(stage, "units-none");
    story.units = all;
    const Frame plain = DrawFrame(stage, "units");
    // Cells (4, 4) and (6, 4) lie at screen (256, 240) and (384, 240); (5, 6) at (320, 368).
    EXPECT_GT(plain.Differences(empty, 226, 200, 286, 260), 400);
    EXPECT_GT(plain.Differences(empty, 354, 200, 414, 260), 400);
    EXPECT_EQ(plain.Differences(empty, 290, 330, 350, 400), 0);

    ours->acted = 1;
    const Frame acted = DrawFrame(stage, "units-acted");
    EXPECT_LT(Brightness(acted, 236, 210, 276, 250), Brightness(plain, 236, 210, 276, 250) * 4 / 5);
    EXPECT_EQ(acted.Differences(plain, 354, 190, 414, 270), 0);
    ours->acted = 0;

    gSystemSettei->SetValue(SystemSettei::HP_GAUGE, 1);
    const Frame gauges = DrawFrame(stage, "units-gauge");
    EXPECT_GT(gauges.Differences(plain, 226, 240, 286, 290), 20);
    EXPECT_GT(gauges.Differences(plain, 354, 240, 414, 290), 20);
    EXPECT_TRUE(Boxes().empty());
}

// A class change shows its screen over the map in mode 49 only.
TEST_F(StageDrawTest, TheClassChangeScreenInItsMode)
{
    StoryMembers story(0);
    Person* unit = story.Place("ラディス"_sj, 10, 4, 4, 0);
    ASSERT_NE(unit, nullptr);
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 4;
    story.cursorY = 4;
    stage.EnterMode(STAGE_CLASS_CHANGE);
    const Frame map = DrawFrame(stage, "classup-none");
    stage.EnterClassChange(new ClassUp(unit));
    const Frame screen = DrawFrame(stage, "classup");
    EXPECT_GT(screen.Differences(map, 0, 0, 640, 480), 20000);
    // In another mode the map alone (above the cursor, which bobs).
    stage.EnterMode(STAGE_STATUS);
    const Frame status = DrawFrame(stage, "classup-mode30");
    stage.EnterClassChange(nullptr);
    EXPECT_EQ(DrawFrame(stage, "classup-mode30-none").Differences(status, 0, 0, 640, 180), 0);
    EXPECT_TRUE(Boxes().empty());
}

// The battle: with animation it covers the interface, and at 30 or 15 frames
// a second the map too unless it is a staff use; without animation it is
// drawn on the map among the interface, in mode 2 only.
TEST_F(StageDrawTest, TheBattleOverOrOnTheMap)
{
    StoryMembers story(0);
    Person* attacker = story.Place("ラディス"_sj, 5, 4, 4, 0);
    Person* defender = story.Place("ラディス"_sj, 1, 5, 4, 1);
    ASSERT_TRUE(attacker != nullptr && defender != nullptr);
    attacker->AddItem(new Item(1));
    attacker->EquipItemForKyori(1, false);
    // Acted: mode 1 shows no ranges of it, so its frames differ only by the battle.
    attacker->acted = 1;
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 5;
    story.cursorY = 4;
    stage.EnterMode(stage.Mode(), attacker);
    attacker->target = defender;
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
    stage.Battle()->SetBattle(attacker, defender, story.units, nullptr, 0, false, false);
    stage.Battle()->MakeAttackList();
    for (int frame = 0; frame < 45; ++frame) stage.Battle()->Move(); // past the start and the HP windows' delay

    struct Case {
        int mode, savedMode, animation, fps, staff;
        bool mapDrawn, battleDrawn;
    };
    const Case cases[] = {
        {STAGE_BATTLE, 0, 1, 1, 0, false, true},
        {STAGE_BATTLE, 0, 1, 2, 0, false, true},
        {STAGE_MESSAGE, STAGE_BATTLE, 1, 1, 0, false, true}, // a nested step of the battle
        {STAGE_BATTLE, 0, 1, 0, 0, true, true},              // 60 frames a second
        {STAGE_BATTLE, 0, 1, 1, 1, true, true},              // a staff use
        {STAGE_BATTLE, 0, 0, 1, 0, true, true},              // on the map
        {STAGE_MESSAGE, STAGE_BATTLE, 0, 1, 0, true, false}, // on the map in mode 2 only
        {STAGE_NORMAL, 0, 1, 1, 0, true, false},             // no battle
    };
    for (const Case& c : cases) {
        stage.EnterMode(c.mode, stage.CurrentPerson(), c.savedMode);
        gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, c.animation);
        gSystemSettei->SetValue(SystemSettei::FPS, c.fps);
        stage.Battle()->staffUse = static_cast<unsigned char>(c.staff);
        const std::string name = "battle-" + std::to_string(c.mode) + "-" + std::to_string(c.savedMode) + "-" +
                                 std::to_string(c.animation) + std::to_string(c.fps) + std::to_string(c.staff);
        const Frame f = DrawFrame(stage, name);
        // Plain ground at cell (3, 6), below the battle's windows.
        EXPECT_EQ(Near(Pixel(192, 440), {110, 180, 80}), c.mapDrawn) << name;
        // The same frame without the battle's fighters draws no battle.
        stage.Battle()->attacker = nullptr;
        const Frame without = DrawFrame(stage, name + "-none");
        stage.Battle()->attacker = attacker;
        EXPECT_EQ(f.Differences(without, 0, 0, 640, 480) > 2000, c.battleDrawn) << name;
    }
    gSystemSettei->SetValue(SystemSettei::FPS, 0);
    EXPECT_TRUE(Boxes().empty());
}

// A damaged map script may give layer ids no manager holds: those cells draw
// nothing, the rest of the map draws.
TEST_F(StageDrawTest, UnknownLayerIdsDrawNothing)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    Look(4, 4);
    story.cursorX = 0;
    story.cursorY = 0;
    const Frame before = DrawFrame(stage, "layers-before");
    const Rgb plain = Pixel(320, 240);
    EXPECT_TRUE(Near(plain, {110, 180, 80})) << plain.r << " " << plain.g << " " << plain.b;
    story.terrain->SetMasIndex(1, 4, 4, 99999);
    story.terrain->SetMasIndex(2, 4, 4, 5000);
    story.terrain->SetMasIndex(5, 4, 4, 70000);
    story.chapter = 17; // reads layer 5 too
    const Frame after = DrawFrame(stage, "layers-unknown");
    EXPECT_FALSE(Near(Pixel(320, 240), plain));
    EXPECT_EQ(after.Differences(before, 0, 0, 200, 480), 0); // the cells around are unchanged
    EXPECT_TRUE(Boxes().empty());
}

// The ground of a frame drawn on a freshly cleared screen is kept and copied
// while nothing it shows changes: such a frame must be the one drawn straight
// (on a screen not cleared whole, where nothing is kept), after a tile
// changes and after the camera moves too.
TEST_F(StageDrawTest, TheKeptGroundIsTheGroundDrawnAgain)
{
    StoryMembers story(0);
    StageState& stage = story.MakeStage();
    story.cursorX = 0;
    story.cursorY = 0;
    const auto straight = [&] {
        const RECT all{0, 0, 640, 480};
        ClearDrawScreen(&all);
        stage.Draw();
        Frame f;
        kit::test::ReadFrame(f.rgba, f.w, f.h);
        return f;
    };
    Look(4, 4);
    const int hits = kit::test::CachedDrawHits();
    const Frame first = DrawFrame(stage, "kept-first");
    const Frame again = DrawFrame(stage, "kept-again");
    EXPECT_EQ(kit::test::CachedDrawHits(), hits + 1);
    EXPECT_TRUE(first.rgba == again.rgba);
    EXPECT_TRUE(straight().rgba == again.rgba);

    story.terrain->SetMasIndex(1, 4, 4, 3002); // a forest (ground 33002) where the plain was
    const Frame changed = DrawFrame(stage, "kept-tile");
    EXPECT_EQ(kit::test::CachedDrawHits(), hits + 1);
    EXPECT_GT(changed.Differences(again, 0, 0, 640, 480), 100);
    EXPECT_TRUE(straight().rgba == changed.rgba);

    Look(5, 4);
    const Frame moved = DrawFrame(stage, "kept-moved");
    EXPECT_GT(moved.Differences(changed, 0, 0, 640, 480), 100);
    EXPECT_TRUE(straight().rgba == moved.rgba);
    EXPECT_TRUE(DrawFrame(stage, "kept-moved-again").rgba == moved.rgba);
    EXPECT_EQ(kit::test::CachedDrawHits(), hits + 2);
    EXPECT_TRUE(Boxes().empty());
}

// What lies out of view is not sent to the kit: a cell left out of the
// window projects wholly off the screen under near and far cameras, and
// units and overlay cells far away change no pixel of the frame.
TEST_F(StageDrawTest, CellsOutOfViewAreLeftOut)
{
    StoryMembers story(0);
    story.Place("ラディス"_sj, 1, 5, 4, 0);
    StageState& stage = story.MakeStage();
    stage.EnterMode(STAGE_NORMAL);
    stage.EnterPhase(1);
    std::set<ReachCell> reach;
    for (int x = 2; x < 9; ++x) reach.insert(ReachCell{x, 6, 0});
    stage.EnterOverlay(true, false, reach);

    // Every corner of a cell's panel, and a point a unit's sprite reaches
    // above it, of cells outside the window lie off the screen.
    struct Camera {
        int cx, cy, zoom, angle;
    };
    for (const Camera& c :
         {Camera{5, 4, 400, 440}, Camera{40, 30, 400, 440}, Camera{20, 20, 1200, 440}, Camera{0, 0, 650, 300}}) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.cx << "," << c.cy << " zoom " << c.zoom);
        Look(c.cx, c.cy);
        gCameraZoom = c.zoom;
        gCameraAngle = c.angle;
        SetCamera();
        const StageState::CellWindow view = stage.VisibleCells();
        EXPECT_TRUE(view.Holds(c.cx, c.cy)) << "the cell at the screen's centre";
        int outside = 0;
        for (int y = -20; y < 120; ++y)
            for (int x = -20; x < 120; ++x) {
                if (view.Holds(x, y)) continue;
                ++outside;
                const float px = static_cast<float>(x * 64 - gCameraX), pz = static_cast<float>(y * 64 - gCameraY);
                for (const VECTOR& at : {VGet(px - 32, 0, pz - 32), VGet(px + 32, 0, pz - 32),
                                         VGet(px - 32, 0, pz + 32), VGet(px + 32, 0, pz + 32), VGet(px, 64, pz)}) {
                    const VECTOR s = ConvWorldPosToScreenPos(at);
                    ASSERT_FALSE(s.z >= 0 && s.z <= 1 && s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480)
                        << "cell " << x << "," << y << " shows at " << s.x << "," << s.y;
                }
            }
        EXPECT_GT(outside, 10000) << "most of a large map is out of view";
    }

    // The cursor, which moves as it is drawn, out of view too.
    Look(5, 4);
    story.cursorX = 90;
    story.cursorY = 90;
    const Frame plain = DrawFrame(stage, "out-of-view-none");
    for (int i = 0; i < 60; ++i) {
        story.Place("ラディス"_sj, 1, 30 + i % 20, 25 + i / 20, i % 2);
        reach.insert(ReachCell{40 + i % 30, 40 + i / 30, 15});
    }
    stage.EnterOverlay(true, false, reach);
    EXPECT_TRUE(DrawFrame(stage, "out-of-view-many").rgba == plain.rgba);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace

// The forecast panel while a target is chosen: on the side away from the
// cursor, only in modes 10 and 37, only with a living unit on the cursor's
// cell and a battle set up; a current unit holding nothing is equipped.
TEST_F(StageDrawTest, TheBattleForecastBesideTheTarget)
{
    StoryMembers story(0);
    Person* attacker = story.Bare(0, 4, 4, 20);
    Person* beside = story.Bare(101, 5, 4, 18);
    Person* away = story.Bare(102, 6, 5, 18);
    beside->side = away->side = 1;
    attacker->weaponLevels[BUKI_KEN] = 1;
    beside->weaponLevels[BUKI_YARI] = 1;
    auto weapon = [](Person* unit, const char* name, int kind) {
        Item* item = new Item(1, name, 100, kind, 1, 30);
        item->minRange = item->maxRange = 1;
        item->might = 5;
        item->hit = 80;
        unit->AddItem(item);
        return item;
    };
    Item* sword = weapon(attacker, "てつの剣"_sj, BUKI_KEN);
    beside->equipped = weapon(beside, "てつの槍"_sj, BUKI_YARI);
    // Acted: no ranges of it, so the frames differ only by the forecast.
    attacker->acted = 1;
    StageState& stage = story.MakeStage();
    Look(5, 4);
    stage.EnterMode(stage.Mode(), attacker);

    constexpr int kTop = 100, kBottom = 330, kWidth = 210, kLeft = 5, kRight = 425;
    // The map in mode 1 and the frame of `mode` with the battle on `target`.
    auto frames = [&](Person* target, int mode, const std::string& name) {
        attacker->target = target;
        story.cursorX = target->mapX;
        story.cursorY = target->mapY;
        stage.Battle()->SetBattle(attacker, target, story.units, nullptr, 0, false, false);
        // The walk's frame: neither the forecast nor the status panel.
        stage.EnterMode(STAGE_WALK);
        Frame plain = DrawFrame(stage, name + "-map");
        stage.EnterMode(mode);
        return std::make_pair(plain, DrawFrame(stage, name));
    };

    // Cell (5, 4) lies at screen x 320, not right of the middle: the panel on the right.
    auto [map, right] = frames(beside, STAGE_ATTACK_CHOICE, "forecast-right-ja");
    EXPECT_GT(right.Differences(map, kRight, kTop, kRight + kWidth, kBottom), 20000);
    EXPECT_EQ(right.Differences(map, kLeft, kTop, kLeft + kWidth, kBottom), 0);
    EXPECT_EQ(attacker->equipped, sword) << "the forecast equips a unit holding nothing";
    EXPECT_GT(frames(beside, STAGE_STAFF_CHOICE, "forecast-mode37")
                  .second.Differences(map, kRight, kTop, kRight + kWidth, kBottom),
              20000);
    // A staff on the unit: its name and both units' hit points, but neither
    // the battle's rows, the other unit's weapon nor the weapons' advantage
    // (a staff is no strike).
    auto drawsBelowTheHitPoints = [&](bool staff) {
        stage.Battle()->SetBattle(attacker, beside, story.units, nullptr, 0, staff, false);
        stage.EnterMode(STAGE_STAFF_CHOICE);
        int count = 0;
        kit::test::WatchDraws([&](const kit::test::DrawnThing& d) {
            const bool below = d.left >= kRight && d.left < kRight + kWidth && d.top >= 192 && d.top < kBottom &&
                               !(d.top >= 265 && d.top < 295); // the other unit's name row
            count += below;
            return true;
        });
        DrawFrame(stage, staff ? "forecast-staff" : "forecast-weapon");
        kit::test::WatchDraws({});
        return count;
    };
    EXPECT_GT(drawsBelowTheHitPoints(false), 10);
    EXPECT_EQ(drawsBelowTheHitPoints(true), 0);
    for (int mode : {STAGE_PERSON_COMMAND, STAGE_BATTLE, STAGE_WARP_CELL}) {
        auto [plain, other] = frames(beside, mode, "forecast-mode" + std::to_string(mode));
        EXPECT_EQ(other.Differences(plain, kRight, kTop + 40, kRight + kWidth, kBottom), 0) << mode;
    }

    // Cell (6, 5) lies right of the middle; it cannot strike back.
    auto [map2, left] = frames(away, STAGE_ATTACK_CHOICE, "forecast-left-ja");
    EXPECT_GT(left.Differences(map2, kLeft, kTop, kLeft + kWidth, kBottom), 20000);
    EXPECT_EQ(left.Differences(map2, kRight, kTop, kRight + kWidth, kBottom), 0);

    // No living unit on the cursor's cell, or no battle set up: no panel.
    away->HP = 0;
    EXPECT_EQ(DrawFrame(stage, "forecast-defeated").Differences(map2, kLeft, kTop, kLeft + kWidth, kBottom), 0);
    away->HP = 18;
    stage.Battle()->defender = nullptr;
    EXPECT_EQ(DrawFrame(stage, "forecast-no-battle").Differences(map2, kLeft, kTop, kLeft + kWidth, kBottom), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageDrawEnglishTest, TheBattleForecastInEnglish)
{
    StoryMembers story(0);
    Person* attacker = story.Bare(0, 4, 4, 20);
    Person* foe = story.Bare(101, 5, 4, 18);
    foe->side = 1;
    attacker->weaponLevels[BUKI_KEN] = 1;
    Item* sword = new Item(1, "てつの剣"_sj, 100, BUKI_KEN, 1, 30);
    sword->minRange = sword->maxRange = 1;
    attacker->AddItem(sword);
    attacker->equipped = sword;
    StageState& stage = story.MakeStage();
    Look(5, 4);
    story.cursorX = 5;
    story.cursorY = 4;
    stage.EnterMode(stage.Mode(), attacker);
    attacker->target = foe;
    stage.Battle()->SetBattle(attacker, foe, story.units, nullptr, 0, false, false);
    stage.EnterMode(STAGE_ATTACK_CHOICE);
    DrawFrame(stage, "forecast-right-en");
    EXPECT_TRUE(HasTranslation("無し"_sj));
    EXPECT_TRUE(Boxes().empty());
}

namespace {

// The unit menu of a unit beside a foe, grown open, and the forecast with
// the arrows of a unit holding two weapons for the distance.
void DrawMenuAndArrows(const std::string& suffix)
{
    StoryMembers story(0);
    Person* attacker = story.Bare(0, 4, 4, 20);
    Person* foe = story.Bare(101, 5, 4, 18);
    foe->side = 1;
    attacker->weaponLevels[BUKI_KEN] = 1;
    for (int i = 0; i < 2; ++i) {
        Item* sword = new Item(1, "てつの剣"_sj, 100, BUKI_KEN, 1, 30);
        sword->minRange = sword->maxRange = 1;
        attacker->AddItem(sword);
    }
    attacker->equipped = attacker->items.front();
    attacker->enemies.push_back(foe);
    StageState& stage = story.MakeStage();
    Look(4, 4);
    story.cursorX = 4;
    story.cursorY = 4;
    stage.EnterMode(STAGE_PERSON_COMMAND, attacker);
    stage.PersonCommandMove();
    for (int i = 0; i < 20; ++i) stage.CommandWindow()->Move();
    const Frame menu = DrawFrame(stage, "unit-menu-" + suffix);
    EXPECT_EQ(stage.CommandWindow()->commands.front().value, STAGE_ATTACK_CHOICE) << "the attack first";
    // The menu's window covers the middle of the screen.
    const Frame empty = [&] {
        stage.CommandWindow()->Reset();
        for (int i = 0; i < 20; ++i) stage.CommandWindow()->Move();
        return DrawFrame(stage, "unit-menu-shut-" + suffix);
    }();
    EXPECT_GT(menu.Differences(empty, 220, 180, 420, 300), 2000);

    attacker->target = foe;
    story.cursorX = 5;
    stage.Battle()->SetBattle(attacker, foe, story.units, nullptr, 0, false, false);
    stage.EnterMode(STAGE_ATTACK_CHOICE);
    const Frame arrows = DrawFrame(stage, "forecast-arrows-" + suffix);
    Item* second = attacker->items.back();
    attacker->RemoveItem(second);
    delete second;
    const Frame single = DrawFrame(stage, "forecast-single-" + suffix);
    EXPECT_GT(arrows.Differences(single, 0, 100, 640, 140), 100) << "the two arrows";
}

} // namespace

TEST_F(StageDrawTest, UnitMenuAndForecastArrows)
{
    DrawMenuAndArrows("ja");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StageDrawEnglishTest, UnitMenuAndForecastArrows)
{
    DrawMenuAndArrows("en");
    EXPECT_TRUE(Boxes().empty());
}
