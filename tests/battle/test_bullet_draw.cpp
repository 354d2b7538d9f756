// What projectiles and spell animations draw, on the real kit: when they show,
// which cell, mirrored or not, with which blend; captured frames of the real
// sheets (written under the test folder's effects-frames/ to look at).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsFixture.h"
#include "battle/Bullet.h"
#include "battle/Effect.h"
#include "core/GameFunctions.h"
#include "rules/Item.h"
#include "win32/Sjis.h"

using namespace effectstest;

namespace {

std::uint32_t OpaquePx(int x, int y) { return kit::test::ReadPixel(x, y) | 0xFF; }

class BulletDrawTest : public EffectsTest {};

TEST_F(BulletDrawTest, ProjectileShowsFromItsStartFrameInsideThePicture)
{
    // The battle picture's width, and the height of the area a projectile shows in.
    const int picture = MakeScreen(1040, 480, TRUE);
    ASSERT_GT(picture, 0);
    SetDrawScreen(picture);
    const int dot = MakeGraphFrom(8, 8, [](int, int) { return Rgba(255, 255, 255); });
    struct Case {
        const char* label;
        double x, y;
        int frame;
        bool struck;
        bool shows;
    } cases[] = {
        {"in flight", 100, 100, 50, false, true},
        {"before its start", 100, 100, 49, false, false},
        {"struck", 100, 100, 60, true, false},
        {"at the right edge", 1040, 100, 60, false, true},
        {"past the right edge", 1040.5, 100, 60, false, false},
        {"above the picture", 100, -0.5, 60, false, false},
        {"at the foot of the area", 100, 480, 60, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClearDrawScreen();
        Bullet arrow(dot, 0.0, 24, 0, 3, "arrow", 50);
        arrow.SetTarget(c.x, c.y);
        if (c.struck) arrow.OnImpact();
        arrow.Draw(c.frame);
        const int lit = Cover().lit;
        if (!c.shows) EXPECT_EQ(lit, 0);
        else if (c.x < 1000 && c.y < 400) EXPECT_EQ(lit, 16 * 16); // scale 2
        else EXPECT_EQ(lit, 8 * 16);                               // half of it past the edge
    }
    SetDrawScreen(DX_SCREEN_BACK);
}

// A sheet of cells 20 x 10, each of its own colour.
class SheetTest : public EffectsTest {
protected:
    static std::uint32_t CellColour(int cell) { return Rgba(40 + cell * 20, 200 - cell * 20, 100); }
    int Strip(int cells)
    {
        return MakeGraphFrom(20 * cells, 10, [](int x, int) { return CellColour(x / 20); });
    }
};

TEST_F(SheetTest, SheetProjectileShowsItsCellGrowingWithTheFrame)
{
    BulletEffect fire(Strip(4), 0.0, 13.6, 0, 4, "fire", 30, 20, 10, 4, 0, 1);
    fire.SetTarget(200, 128); // drawn at y 200
    fire.cellIndex = 2;
    fire.Draw(60); // scale 1
    Coverage c = Cover();
    EXPECT_EQ(c.lit, 20 * 10);
    EXPECT_EQ(OpaquePx(200, 200), CellColour(2));
    ClearDrawScreen();
    fire.Draw(120); // scale 2
    EXPECT_EQ(Cover().lit, 40 * 20);
    ClearDrawScreen();
    fire.Draw(29);      // before its start
    fire.cellIndex = 4; // no such cell in the strip
    fire.Draw(60);
    EXPECT_EQ(Cover().lit, 0);

    // The worm draws at half that scale and even after striking.
    WormEffect worm(Strip(4), 0.0, 4, 0, 4, "ウォーム"_sj, 0, 20, 10, 4, 0, 1);
    worm.SetTarget(200, 128);
    worm.cellIndex = 1;
    worm.OnImpact();
    ClearDrawScreen();
    worm.Draw(120);
    EXPECT_EQ(Cover().lit, 20 * 10);
    EXPECT_EQ(OpaquePx(200, 200), CellColour(1));

    // The meteor shows the sheet's second cell whatever its index, added.
    MeteoEffect meteor(Strip(2), 0.0, 8, 0, 4, "メテオ"_sj, 0, 20, 10, 2, 0, 1);
    meteor.SetTarget(300, 128);
    meteor.cellIndex = 0;
    ClearDrawScreen();
    meteor.Draw(1);
    EXPECT_EQ(OpaquePx(300, 200), CellColour(1));
}

// Cells left red, right blue: a striker on the right draws beams and breaths
// flipped, explosions and bolts only shifted.
TEST_F(SheetTest, RightHandSheetsAreMirroredWhereTheirRectangleTurns)
{
    const int split = MakeGraphFrom(4 * 300, 2 * 100, [](int x, int) { return x % 300 < 150 ? kRed : kBlue; });
    BlessEffect left(split, 0.0, 0, 0, 4, "火のブレス"_sj, 0, 300, 100, 52, 20, 1);
    left.SetTarget(300, 128); // y 200; drawn over x 246 .. 696
    left.Draw(41);
    EXPECT_EQ(OpaquePx(250, 200), kRed);
    EXPECT_EQ(OpaquePx(630, 200), kBlue);
    ClearDrawScreen();
    BlessEffect right(split, pi, 0, 0, 4, "火のブレス"_sj, 0, 300, 100, 52, 20, 1);
    right.SetTarget(500, 128); // drawn over x 104 .. 554, flipped
    right.Draw(41);
    EXPECT_EQ(OpaquePx(110, 200), kBlue);
    EXPECT_EQ(OpaquePx(540, 200), kRed);
    int mode = -1, param = -1;
    GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, DX_BLENDMODE_NOBLEND);

    const int split5 = MakeGraphFrom(5 * 300, 250, [](int x, int) { return x % 300 < 150 ? kRed : kBlue; });
    ExplosionEffect blast(pi, -1, "gun");
    blast.image = split5; // a sheet of one row: cells 1 to 4 exist
    blast.imageWidth = 1500;
    blast.imageHeight = 250;
    blast.Move(300, 100, 61, 60, 0); // x 340, cell 1
    ClearDrawScreen();
    blast.Draw(61); // (x - 250, y + 25)-(x + 50, y + 200), not flipped
    EXPECT_EQ(OpaquePx(100, 200), kRed);
    EXPECT_EQ(OpaquePx(380, 200), kBlue);
    blast.cellIndex = 5; // the second row is not in this sheet
    ClearDrawScreen();
    blast.Draw(62);
    EXPECT_EQ(Cover().lit, 0);
}

// The real sheets, as a player sees them: an explosion added over a grey
// battle ground, the dark breath multiplied into it, a beam from the right.
TEST_F(SheetTest, RealSheetsBlendAsTheyShould)
{
    auto ground = [] { DrawBox(0, 0, 640, 480, GetColor(96, 96, 96), TRUE); };

    ground();
    ExplosionEffect blast(0.0, 100176, "gun");
    ASSERT_GT(blast.image, 0);
    for (int f = 1; f <= 73; ++f) blast.Move(260, 100, f, 60, 0); // cell 13
    blast.Draw(73);
    Capture("explosion-add");
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
    int brighter = 0, darker = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        brighter += rgba[i] > 100 || rgba[i + 1] > 100 || rgba[i + 2] > 100;
        darker += rgba[i] < 92 || rgba[i + 1] < 92 || rgba[i + 2] < 92;
    }
    EXPECT_GT(brighter, 1000);
    EXPECT_EQ(darker, 0); // adding never darkens

    ClearDrawScreen();
    ground();
    BlessEffect dark(Image(100161), 0.0, 0, 0, 4, "闇のブレス"_sj, 0, 300, 100, 52, 20, 1);
    dark.SetTarget(200, 128);
    for (int f = 1; f <= 70; ++f) dark.Move(500, 100, f, 60, 0);
    dark.Draw(70);
    Capture("breath-mula");
    ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
    brighter = darker = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        brighter += rgba[i] > 100 || rgba[i + 1] > 100 || rgba[i + 2] > 100;
        darker += rgba[i] < 92 && rgba[i + 1] < 92 && rgba[i + 2] < 92;
    }
    EXPECT_GT(darker, 1000);
    EXPECT_EQ(brighter, 0); // multiplying never brightens

    ClearDrawScreen();
    LumbraEffect beam(Image(100158), pi, 0, 0, 4, ITEM_LUMBRA, 0, 520, 165, 95, 65, 1);
    beam.SetTarget(560, 128);
    for (int f = 1; f <= 180; ++f) beam.Move(100, 100, f, 150, 0);
    beam.Draw(180);
    Capture("beam-mirrored");
    EXPECT_GT(Cover().lit, 10000);
}

// The ring on the map follows the cell it is given, read at every draw.
TEST_F(EffectsTest, MapRingFollowsAMovingCell)
{
    UseGenericScript();
    SetCamera();
    double cellX = 3, cellY = 3;
    EffectRingOnMap ring(Image(IDB_EFFECT_RING), &cellX, &cellY, 6, 20); // scale 1 at the peak
    ring.frameCounter = 10;
    ring.Draw();
    Capture("map-ring-at-3-3");
    const Coverage before = Cover();
    ASSERT_GT(before.lit, 100);
    cellX = 5; // the unit walks two cells right
    ClearDrawScreen();
    ring.Draw();
    Capture("map-ring-at-5-3");
    const Coverage after = Cover();
    EXPECT_GT(after.cx, before.cx + 40);
    EXPECT_NEAR(after.cy, before.cy, 20);
    EXPECT_EQ(ring.x, 3.0); // its own position stays where it was made
}

} // namespace
