// Kept pictures of runs of draws (BeginCachedDraws / EndCachedDraws): a frame
// answered from the kept picture must be the frame the draws make, to the
// byte, and anything the run's picture depends on must make it draw again.
#include <functional>

#include "Kit3DFixture.h"

namespace kit3dtest {
namespace {

class DrawCacheTest : public Kit3DTest {
protected:
    void SetUp() override
    {
        Kit3DTest::SetUp();
        files_.files["other.tga"] = Tga(8, 8, [](int x, int) { return x < 4 ? 0x20A0F080u : 0xF0E020FFu; });
        tile_ = files_.Load(TileX("tile.tga"));
        // Lit: its colour shows the lights.
        other_ = files_.Load(TileX("other.tga", "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n"));
        ASSERT_GT(tile_, 0);
        ASSERT_GT(other_, 0);
        SetUpFlatTile(tile_);
        SetUpFlatTile(other_);
        SetBackgroundColor(10, 20, 30);
    }

    // A ground of tiles in rows, the second kind see-through in part.
    void Ground(int shift = 0)
    {
        for (int y = -64; y < 640; y += 64)
            for (int x = -64 + shift; x < 800; x += 64) {
                const int model = ((x + y) / 64) % 3 == 0 ? other_ : tile_;
                MV1SetPosition(model, VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)));
                MV1DrawModel(model);
            }
    }

    // One frame: a clear, the map camera, `prepare`, the ground as a cached
    // run (or drawn straight when `cached` is false), then a box on top.
    // Returns whether the kept picture answered.
    bool Frame(std::vector<std::uint8_t>& out, bool cached, unsigned long long key = 1,
               const std::function<void()>& prepare = {})
    {
        ClearDrawScreen();
        MapCamera();
        if (prepare) prepare();
        const int hitsBefore = kit::test::CachedDrawHits();
        if (!cached) {
            Ground();
        } else if (BeginCachedDraws(0, key) == FALSE) {
            Ground();
            EXPECT_EQ(EndCachedDraws(), 0);
        }
        BoxAndRead(out);
        return kit::test::CachedDrawHits() > hitsBefore;
    }

    // The see-through box over the ground, then the frame read.
    static void BoxAndRead(std::vector<std::uint8_t>& out)
    {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
        DrawBox(100, 100, 300, 200, GetColor(200, 40, 40), TRUE);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(out, w, h));
    }

    int tile_ = -1, other_ = -1;
};

TEST_F(DrawCacheTest, AKeptPictureIsTheFrameTheDrawsMake)
{
    std::vector<std::uint8_t> straight, first, second, third;
    EXPECT_FALSE(Frame(straight, false));
    EXPECT_FALSE(Frame(first, true)); // drawn into the kept picture, then copied
    EXPECT_TRUE(Frame(second, true)); // answered from it
    EXPECT_TRUE(Frame(third, true));
    ASSERT_EQ(straight.size(), first.size());
    EXPECT_TRUE(straight == first);
    EXPECT_TRUE(straight == second);
    EXPECT_TRUE(straight == third);
}

// Each row changes one thing the run's picture depends on before the run;
// the frame must draw again and come out as the straight drawing does.
TEST_F(DrawCacheTest, WhatThePictureDependsOnDrawsItAgain)
{
    struct Case {
        const char* what;
        unsigned long long key;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"the caller's key", 2, [] {}},
        {"the camera", 1, [] { MapCamera(420.0f); }},
        {"the brightness", 1, [] { SetDrawBright(200, 255, 255); }},
        {"the blend mode", 1, [] { SetDrawBlendMode(DX_BLENDMODE_ALPHA, 200); }},
        {"a light", 1,
         [] {
             SetLightDifColor(COLOR_F{1.0f, 0.5f, 0.5f, 1.0f});
         }},
        {"the draw area", 1, [] { SetDrawArea(0, 0, 320, 240); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> kept, changed, straight;
        Frame(kept, true);
        ASSERT_TRUE(Frame(kept, true)) << c.what << ": the set-up frame was not kept";
        EXPECT_FALSE(Frame(changed, true, c.key, c.prepare)) << c.what << ": answered from a stale picture";
        Frame(straight, false, c.key, c.prepare);
        EXPECT_TRUE(straight == changed) << c.what << ": the redrawn frame differs from the straight one";
        if (c.key == 1) {
            EXPECT_FALSE(straight == kept) << c.what << ": the change shows nothing";
        }
        SetDrawBright(255, 255, 255);
        SetLightDifColor(COLOR_F{1, 1, 1, 1});
        SetDrawArea(0, 0, 640, 480);
    }
    // The background colour, set before the clear.
    std::vector<std::uint8_t> kept, changed, straight;
    Frame(kept, true);
    ASSERT_TRUE(Frame(kept, true));
    SetBackgroundColor(0, 0, 0);
    EXPECT_FALSE(Frame(changed, true));
    Frame(straight, false);
    EXPECT_TRUE(straight == changed);
}

TEST_F(DrawCacheTest, OnlyARunOnAFreshlyClearedBackBufferIsKept)
{
    std::vector<std::uint8_t> out;
    // Something drawn before the run: it goes straight to the back buffer.
    for (int i = 0; i < 3; ++i) {
        ClearDrawScreen();
        MapCamera();
        DrawBox(0, 0, 10, 10, GetColor(255, 255, 255), TRUE);
        EXPECT_EQ(BeginCachedDraws(0, 7), FALSE);
        Ground();
        EXPECT_EQ(EndCachedDraws(), 0);
    }
    EXPECT_EQ(kit::test::CachedDrawHits(), 0);
    // A part cleared since the whole: not fresh either.
    ClearDrawScreen();
    const RECT part{0, 0, 20, 20};
    ClearDrawScreen(&part);
    EXPECT_EQ(BeginCachedDraws(0, 7), FALSE);
    EndCachedDraws();
    // Drawing into a screen: no picture is kept.
    const int screen = MakeScreen(640, 480, FALSE);
    SetDrawScreen(screen);
    ClearDrawScreen();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(BeginCachedDraws(1, 7), FALSE);
        EndCachedDraws();
    }
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(kit::test::CachedDrawHits(), 0);
    // An end without a beginning, and a run inside a run (drawn straight on).
    EXPECT_EQ(EndCachedDraws(), -1);
    std::vector<std::uint8_t> straight, nested;
    Frame(straight, false);
    ClearDrawScreen();
    MapCamera();
    ASSERT_EQ(BeginCachedDraws(0, 9), FALSE);
    EXPECT_EQ(BeginCachedDraws(5, 1), FALSE);
    Ground();
    EXPECT_EQ(EndCachedDraws(), 0);
    EXPECT_EQ(EndCachedDraws(), 0);
    BoxAndRead(nested);
    EXPECT_TRUE(straight == nested);
}

TEST_F(DrawCacheTest, ARunThatWritesDepthIsCopiedWithItsDepthButNotKept)
{
    // A box written to depth in the run, then a tile behind it drawn with
    // the depth test: the box must hide it as it does when drawn straight.
    const auto run = [] {
        SetUseZBuffer3D(TRUE);
        SetWriteZBuffer3D(TRUE);
        DrawTriangle3D(VGet(200, -50, 200), VGet(440, -50, 200), VGet(320, -50, 330), GetColor(0, 200, 0), TRUE);
        SetUseZBuffer3D(FALSE);
        SetWriteZBuffer3D(FALSE);
    };
    const auto after = [] {
        SetUseZBuffer3D(TRUE);
        DrawTriangle3D(VGet(150, 0, 150), VGet(490, 0, 150), VGet(320, 0, 380), GetColor(0, 0, 220), TRUE);
        SetUseZBuffer3D(FALSE);
    };
    std::vector<std::uint8_t> straight, cached;
    int w = 0, h = 0;
    for (int i = 0; i < 3; ++i) {
        ClearDrawScreen();
        MapCamera();
        if (BeginCachedDraws(0, 3) == FALSE) {
            run();
            EndCachedDraws();
        }
        after();
        ASSERT_TRUE(kit::test::ReadFrame(cached, w, h));
        ClearDrawScreen();
        MapCamera();
        run();
        after();
        ASSERT_TRUE(kit::test::ReadFrame(straight, w, h));
        EXPECT_TRUE(straight == cached) << "frame " << i;
    }
    EXPECT_EQ(kit::test::CachedDrawHits(), 0);
}

} // namespace
} // namespace kit3dtest
