// Batching: consecutive draws that share their GL state go to GL as one draw
// call. Every scene here is drawn twice, once with each kit draw sent to GL
// on its own and once batched, and the two pictures must be the same to the
// byte; the batched run must also have needed fewer GL draw calls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Kit3DFixture.h"

namespace kit3dtest {
namespace {

// A graph of one colour (0xRRGGBBAA) with a transparent border of one pixel.
int SolidGraph(int w, int h, std::uint32_t rgba)
{
    int soft = MakeARGB8ColorSoftImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            DrawPixelSoftImage(soft, x, y, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, edge ? 0 : rgba & 255);
        }
    int g = CreateGraphFromSoftImage(soft);
    DeleteSoftImage(soft);
    return g;
}

// Material of a tile that shows its lighting (no emissive colour).
const char* kLitMaterial = "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";

class BatchingTest : public Kit3DTest {
protected:
    void SetUp() override
    {
        Kit3DTest::SetUp();
        files_.files["other.tga"] = Tga(8, 8, [](int x, int) { return x < 4 ? 0x20A0F0FFu : 0xF0E020FFu; });
        red_ = SolidGraph(32, 32, 0xE03020FFu);
        green_ = SolidGraph(32, 32, 0x30D040C0u);
        blue_ = SolidGraph(40, 24, 0x2040E0FFu);
        paint_ = SolidGraph(24, 24, 0xFFFFFFFFu);
        font_ = CreateFontToHandle(nullptr, 16, 4, DX_FONTTYPE_ANTIALIASING);
        tile_ = files_.Load(TileX("tile.tga"));
        lit_ = files_.Load(TileX("tile.tga", kLitMaterial));
        other_ = files_.Load(TileX("other.tga"));
        for (int m : {tile_, lit_, other_}) SetUpFlatTile(m);
        screen_ = MakeScreen(64, 64, TRUE);
        ASSERT_GT(red_, 0);
        ASSERT_GT(font_, 0);
        ASSERT_GT(tile_, 0);
        ASSERT_GT(lit_, 0);
        ASSERT_GT(other_, 0);
        ASSERT_GT(screen_, 0);
    }

    // The state every run of a scene starts from.
    void Fresh()
    {
        SetDrawScreen(screen_);
        ClearDrawScreen();
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawBright(255, 255, 255);
        SetDrawMode(DX_DRAWMODE_NEAREST);
        MapCamera();
        for (int m : {tile_, lit_, other_}) {
            MV1SetOpacityRate(m, 1.0f);
            MV1SetDifColorScale(m, COLOR_F{1, 1, 1, 1});
            MV1SetTextureGraphHandle(m, 0, -1, FALSE);
        }
        SetLightDifColor(COLOR_F{1, 1, 1, 1});
        SetLightDirection(VGet(0.57735027f, -0.57735027f, 0.57735027f));
    }

    // Runs the scene one draw call at a time and batched; false when the
    // pictures differ (the first differing pixel is reported).
    void Compare(const char* what, const std::function<void()>& scene)
    {
        std::vector<std::uint8_t> single, batched;
        int w = 0, h = 0;
        kit::test::SetFlushEveryDraw(true);
        Fresh();
        int before = kit::test::GlDrawCalls();
        scene();
        ASSERT_TRUE(kit::test::ReadFrame(single, w, h));
        int singleCalls = kit::test::GlDrawCalls() - before;
        kit::test::SetFlushEveryDraw(false);
        Fresh();
        before = kit::test::GlDrawCalls();
        scene();
        ASSERT_TRUE(kit::test::ReadFrame(batched, w, h));
        int batchedCalls = kit::test::GlDrawCalls() - before;

        EXPECT_LT(batchedCalls, singleCalls) << what << ": nothing was batched";
        int lit = 0;
        for (std::size_t i = 0; i < batched.size(); i += 4) lit += batched[i] || batched[i + 1] || batched[i + 2];
        EXPECT_GT(lit, 100) << what << ": the scene drew nothing";
        ASSERT_EQ(single.size(), batched.size());
        for (std::size_t i = 0; i < single.size(); ++i)
            if (single[i] != batched[i]) {
                int p = static_cast<int>(i / 4);
                ADD_FAILURE() << what << ": pixel (" << p % w << ", " << p / w << ") batched "
                              << Pixel(batched, w, p % w, p / w) << ", one call at a time "
                              << Pixel(single, w, p % w, p / w);
                return;
            }
    }

    void Tile(int model, float x, float z)
    {
        MV1SetPosition(model, VGet(x, 0.0f, z));
        MV1DrawModel(model);
    }

    int red_ = -1, green_ = -1, blue_ = -1, paint_ = -1, font_ = -1, tile_ = -1, lit_ = -1, other_ = -1, screen_ = -1;
};

TEST_F(BatchingTest, MixedScenesDrawWhatOneCallAtATimeDraws)
{
    struct Case {
        const char* what;
        std::function<void()> scene;
    };
    const std::vector<Case> cases = {
        {"sprites of several sheets with text between them",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 200);
             for (int i = 0; i < 12; ++i) DrawGraph(i * 20, 10 + i * 6, i % 3 == 2 ? blue_ : red_, TRUE);
             DrawStringToHandle(30, 40, "Level 12 HP 34/40", GetColor(255, 255, 0), font_);
             for (int i = 0; i < 12; ++i) DrawGraph(300 - i * 15, 30 + i * 5, green_, TRUE);
             DrawStringToHandle(60, 60, "batch", GetColor(0, 255, 255), font_);
             DrawGraph(50, 45, red_, TRUE);
         }},
        {"interleaved blend modes and parameters",
         [&] {
             const int modes[] = {DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD,    DX_BLENDMODE_SUB, DX_BLENDMODE_ALPHA,
                                  DX_BLENDMODE_MUL,   DX_BLENDMODE_INVSRC, DX_BLENDMODE_ADD, DX_BLENDMODE_ALPHA};
             DrawBox(0, 0, 640, 240, GetColor(90, 90, 90), TRUE);
             for (int i = 0; i < 8; ++i) {
                 SetDrawBlendMode(modes[i], 200);
                 DrawGraph(300 + i * 12, 100, red_, TRUE);
             }
             for (int i = 0; i < 8; ++i) {
                 SetDrawBlendMode(modes[i], 60 + i * 25);
                 DrawGraph(20 + i * 24, 20 + i * 8, red_, TRUE);
                 SetDrawBlendMode(modes[i], 250 - i * 20); // the parameter alone changes
                 DrawGraph(28 + i * 24, 36 + i * 8, red_, TRUE);
                 DrawGraph(28 + i * 24, 52 + i * 8, green_, TRUE);
                 DrawBillboard3D(VGet(300.0f + i * 20, 0.0f, 200.0f), 0.5f, 0.5f, 40.0f, 0.0f, blue_, TRUE);
             }
         }},
        {"a texture change between two draws of one batch",
         [&] {
             for (int i = 0; i < 6; ++i) DrawGraph(10 + i * 10, 10 + i * 10, i % 3 ? red_ : blue_, TRUE);
             for (int i = 0; i < 6; ++i) {
                 MV1SetTextureGraphHandle(tile_, 0, i % 2 ? green_ : -1, FALSE);
                 Tile(tile_, 200.0f + i * 64, 240.0f);
                 Tile(tile_, 200.0f + i * 64, 304.0f);
                 Tile(other_, 200.0f + i * 64, 368.0f);
                 DrawBillboard3D(VGet(220.0f + i * 64, 0.0f, 200.0f), 0.5f, 0.5f, 40.0f, 0.0f, i % 2 ? red_ : blue_,
                                 TRUE);
             }
         }},
        {"3D draws between 2D draws",
         [&] {
             for (int i = 0; i < 5; ++i) {
                 DrawGraph(280 + i * 8, 200 + i * 8, red_, TRUE);
                 Tile(tile_, 320.0f + i * 12, 240.0f);
                 Tile(tile_, 300.0f + i * 12, 270.0f);
                 DrawBox(300 + i * 8, 210, 330 + i * 8, 240 + i * 4, GetColor(0, 0, 255 - i * 40), TRUE);
                 DrawLine3D(VGet(250.0f, 0.0f, 200.0f + i * 10), VGet(420.0f, 0.0f, 260.0f), GetColor(255, 255, 0));
             }
         }},
        {"drawing into a screen image and then drawing that image",
         [&] {
             for (int round = 0; round < 3; ++round) {
                 SetDrawScreen(screen_);
                 DrawGraph(round * 10, round * 12, round == 1 ? blue_ : red_, TRUE);
                 DrawGraph(round * 10 + 20, round * 12 + 4, round == 1 ? blue_ : red_, TRUE);
                 DrawCircle(32, 32, 6 + round * 4, GetColor(0, 255, round * 100), TRUE);
                 SetDrawScreen(DX_SCREEN_BACK);
                 MapCamera();
                 DrawGraph(20 + round * 70, 20, screen_, TRUE);
                 DrawBillboard3D(VGet(260.0f + round * 70, 0.0f, 240.0f), 0.5f, 0.5f, 64.0f, 0.0f, screen_, TRUE);
                 DrawGraph(40 + round * 70, 40, screen_, TRUE);
             }
         }},
        {"SetDrawBright and SetDrawArea changing mid-batch",
         [&] {
             for (int i = 0; i < 6; ++i) {
                 SetDrawBright(255 - i * 40, 128 + i * 20, 255);
                 DrawGraph(20 + i * 30, 20, red_, TRUE);
                 SetDrawBright(255, 255 - i * 40, 128);
                 DrawGraph(30 + i * 30, 26, red_, TRUE);
                 Tile(tile_, 192.0f + i * 64, 240.0f);
                 if (i == 2) SetDrawArea(60, 0, 400, 300);
                 DrawGraph(20 + i * 30, 40, green_, TRUE);
                 Tile(other_, 192.0f + i * 64, 304.0f);
             }
             SetDrawArea(0, 0, 640, 480);
             DrawGraph(0, 100, blue_, TRUE);
         }},
        {"a model drawn many times with changing place, opacity and colour scale",
         [&] {
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255);
             for (int i = 0; i < 24; ++i) {
                 MV1SetOpacityRate(tile_, 0.2f + (i % 5) * 0.2f);
                 if (i == 12) MV1SetDifColorScale(tile_, COLOR_F{1.0f, 0.5f, 0.5f, 0.8f});
                 Tile(tile_, 96.0f + (i % 8) * 64 + i, 176.0f + (i / 8) * 60);
             }
         }},
        {"lit models under lights and a camera that change between draws",
         [&] {
             for (int i = 0; i < 8; ++i) {
                 if (i == 3) SetLightDifColor(COLOR_F{1.0f, 0.3f, 0.3f, 1.0f});
                 if (i == 5) SetLightDirection(VGet(0.0f, 1.0f, 0.3f));
                 if (i == 6) MapCamera(500.0f, 400.0f);
                 Tile(lit_, 128.0f + i * 64, 240.0f);
                 Tile(lit_, 128.0f + i * 64, 304.0f);
             }
         }},
        {"a picture filled again between draws of it",
         [&] {
             for (int round = 0; round < 3; ++round) {
                 FillGraph(paint_, 200 - round * 70, 40 + round * 60, 90, 255);
                 DrawGraph(20 + round * 40, 20, paint_, TRUE);
                 DrawGraph(30 + round * 40, 30, paint_, TRUE);
                 DrawBillboard3D(VGet(200.0f + round * 60, 0.0f, 240.0f), 0.5f, 0.5f, 48.0f, 0.0f, paint_, TRUE);
                 DrawBillboard3D(VGet(220.0f + round * 60, 0.0f, 260.0f), 0.5f, 0.5f, 48.0f, 0.0f, paint_, TRUE);
             }
         }},
        {"labels in several inks, some overlapping, with blend modes between them",
         [&] {
             // As text from ink sheets: a shadow, a ground, then colour added;
             // rows 2 and 3 overlap, and a box crosses rows 5 and 6.
             const int rows[8] = {10, 40, 70, 80, 120, 150, 180, 210};
             for (int i = 0; i < 8; ++i) {
                 const int x = 20 + (i % 3) * 6, y = rows[i];
                 DrawGraph(x + 1, y + 1, blue_, TRUE);
                 DrawGraph(x, y, red_, TRUE);
                 SetDrawBlendMode(DX_BLENDMODE_ADD, 40 * i);
                 DrawGraph(x, y, green_, TRUE);
                 SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
                 DrawGraph(x + 40, y, paint_, TRUE);
                 if (i == 5) DrawBox(10, 140, 120, 200, GetColor(200, 0, 200), TRUE);
             }
         }},
        {"billboards with alpha over 2D, under 2D",
         [&] {
             DrawBox(100, 100, 540, 380, GetColor(40, 80, 160), TRUE);
             SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160);
             for (int i = 0; i < 10; ++i)
                 DrawBillboard3D(VGet(200.0f + i * 25, 0.0f, 180.0f + i * 12), 0.5f, 0.5f, 48.0f, 0.3f * i, green_,
                                 TRUE);
             SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
             for (int i = 0; i < 10; ++i) DrawGraph(180 + i * 22, 200, red_, TRUE);
             for (int i = 0; i < 10; ++i)
                 DrawBillboard3D(VGet(200.0f + i * 25, 0.0f, 300.0f), 0.5f, 0.5f, 32.0f, 0.0f, blue_, TRUE);
         }},
    };
    for (const Case& c : cases) Compare(c.what, c.scene);
}

TEST_F(BatchingTest, DrawsSharingTheirStateBecomeOneGlDraw)
{
    // 2D: a run of sprites from one sheet, then a string, then the sheet again.
    Fresh();
    int before = kit::test::GlDrawCalls();
    for (int i = 0; i < 50; ++i) DrawGraph(i * 4, i * 3, red_, TRUE);
    ScreenFlip();
    EXPECT_EQ(kit::test::GlDrawCalls() - before, 1);

    Fresh();
    before = kit::test::GlDrawCalls();
    for (int i = 0; i < 20; ++i) DrawGraph(i * 4, i * 3, red_, TRUE);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100); // a mode change ends the batch
    for (int i = 0; i < 20; ++i) {
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100 + i); // the parameter alone does not
        DrawGraph(i * 4, 50, red_, TRUE);
    }
    ScreenFlip();
    EXPECT_EQ(kit::test::GlDrawCalls() - before, 2);

    // Rows of labels, each a shadow from one sheet and a face from another: a
    // draw joins an earlier batch of its state when it touches no pixel of
    // the draws queued since, so the rows take one GL draw per sheet. Rows
    // that overlap keep their order and cost more.
    auto labels = [&](int rowStep) {
        Fresh();
        const int start = kit::test::GlDrawCalls();
        for (int i = 0; i < 10; ++i) {
            DrawGraph(11, 11 + i * rowStep, blue_, TRUE);
            DrawGraph(10, 10 + i * rowStep, red_, TRUE);
        }
        ScreenFlip();
        return kit::test::GlDrawCalls() - start;
    };
    EXPECT_EQ(labels(40), 2);
    EXPECT_EQ(labels(20), 20);

    // 3D: a map of tiles and billboards of one picture, each kind one GL draw;
    // opacity and brightness changes do not end a batch.
    Fresh();
    before = kit::test::GlDrawCalls();
    for (int i = 0; i < 40; ++i) {
        MV1SetOpacityRate(tile_, i % 2 ? 0.5f : 1.0f);
        SetDrawBright(255, 255 - i, 255);
        Tile(tile_, (i % 8) * 64.0f, (i / 8) * 64.0f);
    }
    for (int i = 0; i < 40; ++i) DrawBillboard3D(VGet(i * 10.0f, 0.0f, 240.0f), 0.5f, 0.5f, 32.0f, 0.0f, red_, TRUE);
    ScreenFlip();
    EXPECT_EQ(kit::test::GlDrawCalls() - before, 2);
}

// Model draws wholly outside the view are not sent: interleaved with the
// visible ones they neither show nor split the visible ones' GL draw, while
// tiles across the screen's edges still draw their part.
TEST_F(BatchingTest, ModelsOutsideTheViewAreNotSent)
{
    // A row of tiles wider than the screen: the outer ones lie across its
    // left and right edges, or beyond them.
    const auto visible = [&] {
        for (int i = 0; i < 30; ++i) Tile(tile_, -640.0f + i * 64.0f, 240.0f);
    };
    std::vector<std::uint8_t> alone, mixed;
    int w = 0, h = 0;
    Fresh();
    visible();
    ASSERT_TRUE(kit::test::ReadFrame(alone, w, h));

    Fresh();
    const int before = kit::test::GlDrawCalls();
    for (int i = 0; i < 12; ++i) {
        // Far beyond each side, behind the camera and past the far plane.
        Tile(other_, -5000.0f, 240.0f);
        Tile(other_, 320.0f + 9000.0f * (i % 2 ? 1 : -1), 240.0f + 4000.0f);
        MV1SetPosition(other_, VGet(320.0f, -2000.0f, 900.0f));
        MV1DrawModel(other_);
        Tile(other_, 320.0f, 60000.0f);
        Tile(tile_, -640.0f + i * 64.0f, 240.0f);
    }
    for (int i = 12; i < 30; ++i) Tile(tile_, -640.0f + i * 64.0f, 240.0f);
    ASSERT_TRUE(kit::test::ReadFrame(mixed, w, h));
    EXPECT_EQ(kit::test::GlDrawCalls() - before, 1);
    EXPECT_TRUE(alone == mixed);
    // The tiles across the edges show their part there.
    const int row = static_cast<int>(ConvWorldPosToScreenPos(VGet(320.0f, 0.0f, 240.0f)).y);
    EXPECT_FALSE(Pixel(alone, w, 0, row) == (Rgb{0, 0, 0}));
    EXPECT_FALSE(Pixel(alone, w, w - 1, row) == (Rgb{0, 0, 0}));
}

// The same test for a box, as game code asks it before drawing.
// A model drawn at many places in one call draws what placing and drawing it
// at each place in turn draws, to the byte, and what its whole matrix given
// for each place draws: overlapping translucent places keep their order, a
// scale and rotation set anew between calls are taken, a place that is not
// finite keeps the last one, and the model is left at the last place.
TEST_F(BatchingTest, AModelAtManyPlacesDrawsWhatOneAtATimeDraws)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<VECTOR> places{VGet(64.0f, 0.0f, 128.0f),   VGet(96.0f, 0.0f, 160.0f),
                                     VGet(96.0f, 0.0f, 160.0f),   VGet(inf, 0.0f, 0.0f),
                                     VGet(400.0f, 0.0f, 300.0f),  VGet(-30.0f, 0.0f, 470.0f),
                                     VGet(5000.0f, 0.0f, 240.0f), VGet(320.0f, 0.0f, 240.0f)};
    const float flat = static_cast<float>(-DX_PI / 2.0);
    struct Case {
        const char* what;
        float opacity;
        VECTOR scale, rotation;
    };
    const Case cases[] = {
        {"as set up", 1.0f, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f), VGet(flat, 0.0f, 0.0f)},
        {"translucent", 0.45f, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f), VGet(flat, 0.0f, 0.0f)},
        {"scaled and turned", 0.7f, VGet(300.0f, 350.0f, 0.0f), VGet(flat, 0.3f, 0.1f)},
    };
    enum Run { kOneByOne, kTogether, kByMatrix };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pictures[3];
        VECTOR left[2]{};
        int w = 0, h = 0;
        for (int run : {kOneByOne, kTogether, kByMatrix}) {
            Fresh();
            MV1SetPosition(tile_, VGet(200.0f, 0.0f, 200.0f));
            // Two passes, the model set up as the map does in between, so that
            // each pass sets its scale and rotation anew.
            for (int pass = 0; pass < 2; ++pass) {
                MV1SetOpacityRate(tile_, c.opacity);
                MV1SetScale(tile_, c.scale);
                MV1SetRotationXYZ(tile_, c.rotation);
                if (run == kTogether) {
                    EXPECT_EQ(MV1DrawModelAt(tile_, places.data(), static_cast<int>(places.size())), 0);
                } else {
                    VECTOR at = VGet(200.0f, 0.0f, 200.0f);
                    for (const VECTOR& p : places) {
                        if (run == kOneByOne) {
                            MV1SetPosition(tile_, p);
                        } else {
                            if (std::isfinite(p.x)) at = p;
                            const MATRIX turn =
                                MMult(MMult(MGetRotX(c.rotation.x), MGetRotY(c.rotation.y)), MGetRotZ(c.rotation.z));
                            MV1SetMatrix(tile_, MMult(MMult(MGetScale(c.scale), turn), MGetTranslate(at)));
                        }
                        MV1DrawModel(tile_);
                    }
                }
                SetUpFlatTile(tile_);
            }
            ASSERT_TRUE(kit::test::ReadFrame(pictures[run], w, h));
            if (run != kByMatrix) left[run] = MV1GetPosition(tile_);
        }
        EXPECT_TRUE(pictures[kTogether] == pictures[kOneByOne]) << c.what;
        EXPECT_TRUE(pictures[kTogether] == pictures[kByMatrix]) << c.what;
        EXPECT_EQ(left[kTogether].x, left[kOneByOne].x) << c.what;
        EXPECT_EQ(left[kTogether].z, 240.0f) << c.what;
    }

    // No places, a bad handle, no list; a hidden model is still placed.
    EXPECT_EQ(MV1DrawModelAt(tile_, places.data(), 0), 0);
    EXPECT_EQ(MV1DrawModelAt(-1, places.data(), 1), -1);
    EXPECT_EQ(MV1DrawModelAt(tile_, nullptr, 1), -1);
    MV1SetVisible(tile_, FALSE);
    EXPECT_EQ(MV1DrawModelAt(tile_, places.data(), 2), 0);
    EXPECT_EQ(MV1GetPosition(tile_).z, 160.0f);
    MV1SetVisible(tile_, TRUE);
}

TEST_F(BatchingTest, ABoxIsClippedOnlyWhenWhollyOutsideTheView)
{
    Fresh();
    const VECTOR centre = VGet(320.0f, 0.0f, 240.0f);
    auto box = [&](float x, float y, float z, float half) {
        return CheckCameraViewClip_Box(VGet(x - half, y - half, z - half), VGet(x + half, y + half, z + half));
    };
    EXPECT_EQ(box(centre.x, centre.y, centre.z, 32.0f), FALSE) << "in the middle of the view";
    EXPECT_EQ(box(-5000.0f, 0.0f, 240.0f, 32.0f), TRUE) << "far to the left";
    EXPECT_EQ(box(320.0f, -2000.0f, 900.0f, 32.0f), TRUE) << "below the ground, behind the camera";
    EXPECT_EQ(box(320.0f, 0.0f, 60000.0f, 32.0f), TRUE) << "past the far plane";
    // Across the screen's left edge: a point of it shows.
    float edge = 320.0f;
    while (ConvWorldPosToScreenPos(VGet(edge, 0.0f, 240.0f)).x > 0.0f) edge -= 8.0f;
    EXPECT_EQ(box(edge, 0.0f, 240.0f, 16.0f), FALSE) << "across the left edge";
    EXPECT_EQ(box(edge - 200.0f, 0.0f, 240.0f, 16.0f), TRUE) << "just beyond it";
}

TEST_F(BatchingTest, FramesLargerThanABatchOrTheStreamBuffersKeepEveryDraw)
{
    // 640 x 64 single pixels a frame are more vertices than 16-bit indices
    // reach and many times the stream buffers' size: the first frame runs
    // over them with nothing yet finished, the second after a flip has marked
    // what GL is done with. Every pixel must show its own draw.
    Fresh();
    for (int frame = 0; frame < 2; ++frame) {
        ClearDrawScreen();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 640; ++x) DrawPixel(x, y, GetColor(x % 256, y, 80 + frame * 100 + x / 256));
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] != x % 256 || p[1] != y || p[2] != 80 + frame * 100 + x / 256) {
                    if (wrong++ == 0)
                        ADD_FAILURE() << "frame " << frame << ": pixel (" << x << ", " << y << ") is "
                                      << Pixel(rgba, w, x, y);
                }
            }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
        ScreenFlip();
    }
    // The same for the 3D queue: a map drawn after more tiles out of sight
    // than one batch holds looks as the map drawn alone.
    std::vector<std::uint8_t> alone, after;
    int w = 0, h = 0;
    auto map = [&] {
        for (int i = 0; i < 17 * 21; ++i) Tile(tile_, (i % 21) * 64.0f, (i / 21) * 64.0f);
    };
    Fresh();
    map();
    ASSERT_TRUE(kit::test::ReadFrame(alone, w, h));
    ASSERT_NE(std::count(alone.begin(), alone.end(), 0), static_cast<std::ptrdiff_t>(alone.size()) * 3 / 4)
        << "the map drew nothing";
    Fresh();
    for (int i = 0; i < 17000; ++i) Tile(tile_, -100000.0f - i, 0.0f);
    map();
    ASSERT_TRUE(kit::test::ReadFrame(after, w, h));
    EXPECT_TRUE(alone == after) << "the map drawn after 17,000 tiles out of sight differs";
}

} // namespace
} // namespace kit3dtest
