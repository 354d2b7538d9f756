// Pixel checks of the drawing families, blend modes and drawing state.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "KitFixture.h"

using namespace kittest;

namespace {
constexpr double kHalfPi = 1.57079632679489661923;
}

TEST_F(KitTest, ShapesCoverTheirPixels)
{
    EXPECT_EQ(Px(0, 0), kBlack);
    EXPECT_EQ(DrawBox(2, 3, 6, 8, GetColor(255, 0, 0), TRUE), 0);
    EXPECT_EQ(Px(2, 3), kRed);
    EXPECT_EQ(Px(5, 7), kRed);
    EXPECT_EQ(Px(6, 7), kBlack); // right and bottom edges are exclusive
    EXPECT_EQ(Px(5, 8), kBlack);

    DrawBox(10, 10, 20, 20, GetColor(0, 255, 0), FALSE); // frame only
    EXPECT_EQ(Px(10, 15), kGreen);
    EXPECT_EQ(Px(19, 15), kGreen);
    EXPECT_EQ(Px(15, 10), kGreen);
    EXPECT_EQ(Px(15, 19), kGreen);
    EXPECT_EQ(Px(15, 15), kBlack);

    DrawLine(30, 2, 40, 2, GetColor(0, 0, 255));
    EXPECT_EQ(Px(30, 2), kBlue);
    EXPECT_EQ(Px(39, 2), kBlue);
    EXPECT_EQ(Px(40, 2), kBlack); // the end point is not drawn
    EXPECT_EQ(Px(35, 1), kBlack);
    EXPECT_EQ(Px(35, 3), kBlack);

    DrawLine(30, 6, 40, 6, GetColor(0, 0, 255), 3); // thickness 3: rows 5-7
    EXPECT_EQ(Px(35, 5), kBlue);
    EXPECT_EQ(Px(35, 7), kBlue);
    EXPECT_EQ(Px(35, 8), kBlack);

    DrawCircle(50, 30, 5, GetColor(255, 255, 255), TRUE);
    EXPECT_EQ(Px(50, 30), kWhite);
    EXPECT_EQ(Px(45, 30), kWhite);
    EXPECT_EQ(Px(55, 30), kWhite);
    EXPECT_EQ(Px(50, 37), kBlack);
    EXPECT_EQ(Px(47, 27), kWhite);
    EXPECT_EQ(Px(45, 25), kBlack); // outside the corner

    ClearDrawScreen();
    DrawCircle(30, 30, 8, GetColor(255, 255, 255), FALSE);
    EXPECT_EQ(Px(30, 30), kBlack);
    EXPECT_EQ(Px(22, 30), kWhite);
    EXPECT_EQ(Px(30, 38), kWhite);

    ClearDrawScreen();
    DrawPixel(3, 4, GetColor(255, 0, 0));
    EXPECT_EQ(Px(3, 4), kRed);
    EXPECT_EQ(Px(4, 4), kBlack);
    POINTDATA points[2] = {{5, 5, GetColor(0, 255, 0), 0}, {6, 7, GetColor(0, 0, 255), 0}};
    DrawPixelSet(points, 2);
    EXPECT_EQ(Px(5, 5), kGreen);
    EXPECT_EQ(Px(6, 7), kBlue);
    DrawTriangle(10, 10, 30, 10, 10, 30, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(12, 12), kRed);
    EXPECT_EQ(Px(28, 28), kBlack);
    DrawQuadrangle(40, 10, 50, 10, 50, 20, 40, 20, GetColor(0, 255, 0), TRUE);
    EXPECT_EQ(Px(45, 15), kGreen);
    EXPECT_EQ(Px(51, 15), kBlack);
}

TEST_F(KitTest, PictureFamiliesPlaceAndMirror)
{
    int g = MakeSplitGraph(8, 4); // left 4 columns red, right 4 blue
    ASSERT_GT(g, 0);

    EXPECT_EQ(DrawGraph(2, 2, g, FALSE), 0);
    EXPECT_EQ(Px(2, 2), kRed);
    EXPECT_EQ(Px(9, 5), kBlue);
    EXPECT_EQ(Px(10, 2), kBlack);

    ClearDrawScreen();
    DrawTurnGraph(2, 2, g, FALSE);
    EXPECT_EQ(Px(2, 2), kBlue);
    EXPECT_EQ(Px(9, 2), kRed);

    // Stretched: 8x4 into 16x8, then mirrored by a right edge left of the left edge.
    ClearDrawScreen();
    DrawExtendGraph(0, 0, 16, 8, g, FALSE);
    EXPECT_EQ(Px(7, 7), kRed);
    EXPECT_EQ(Px(8, 0), kBlue);
    EXPECT_EQ(Px(16, 0), kBlack);
    ClearDrawScreen();
    DrawExtendGraph(16, 0, 0, 8, g, FALSE);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(15, 7), kRed);

    // Rotated by 90 degrees clockwise about its centre: the red left half goes on top.
    ClearDrawScreen();
    DrawRotaGraph(20, 20, 1.0, kHalfPi, g, FALSE);
    // Turned picture covers x 18..21, y 16..23.
    EXPECT_EQ(Px(19, 17), kRed);
    EXPECT_EQ(Px(19, 22), kBlue);
    EXPECT_EQ(Px(17, 20), kBlack);
    EXPECT_EQ(Px(22, 20), kBlack);

    // The reverse flag mirrors before the turn.
    ClearDrawScreen();
    DrawRotaGraph(20, 20, 1.0, 0.0, g, FALSE, TRUE);
    EXPECT_EQ(Px(16, 18), kBlue);
    EXPECT_EQ(Px(23, 18), kRed);

    // DrawRotaGraph2: the picture's (0, 0) lands on (x, y); scaled by 2.
    ClearDrawScreen();
    DrawRotaGraph2(30, 30, 0, 0, 2.0, 0.0, g, FALSE);
    EXPECT_EQ(Px(30, 30), kRed);
    EXPECT_EQ(Px(45, 37), kBlue);
    EXPECT_EQ(Px(46, 30), kBlack);

    // Four corners: a quad drawn as the plain rectangle, and turned upside down.
    ClearDrawScreen();
    DrawModiGraph(0, 0, 8, 0, 8, 4, 0, 4, g, FALSE);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(7, 3), kBlue);
    ClearDrawScreen();
    DrawModiGraph(8, 4, 0, 4, 0, 0, 8, 0, g, FALSE);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(7, 3), kRed);

    // Float positions land on the same pixels.
    ClearDrawScreen();
    DrawGraphF(2.0f, 2.0f, g, FALSE);
    EXPECT_EQ(Px(2, 2), kRed);
    EXPECT_EQ(Px(9, 2), kBlue);
}

TEST_F(KitTest, RectangleSourcesStayInsideThePicture)
{
    int g = MakeSplitGraph(8, 4);
    // The blue half only.
    EXPECT_EQ(DrawRectGraph(0, 0, 4, 0, 4, 4, g, FALSE, FALSE), 0);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(3, 3), kBlue);
    EXPECT_EQ(Px(4, 0), kBlack);

    // Mirrored rectangle: red and blue swap within the rectangle.
    ClearDrawScreen();
    DrawRectGraph(0, 0, 2, 0, 4, 4, g, FALSE, TRUE);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(3, 0), kRed);

    ClearDrawScreen();
    EXPECT_EQ(DrawRectExtendGraph(0, 0, 8, 8, 0, 0, 4, 4, g, FALSE), 0);
    EXPECT_EQ(Px(7, 7), kRed);
    EXPECT_EQ(Px(8, 0), kBlack);

    ClearDrawScreen();
    DrawRectRotaGraph(10, 10, 4, 0, 4, 4, 1.0, 0.0, g, FALSE, FALSE);
    EXPECT_EQ(Px(8, 8), kBlue);

    // Rectangles reaching outside the picture draw nothing, in every family.
    ClearDrawScreen();
    struct Case {
        int sx, sy, w, h;
    } cases[] = {{6, 0, 4, 4}, {0, 2, 4, 4}, {-1, 0, 4, 4}, {0, -1, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -2}, {9, 9, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " " << c.w << "x" << c.h);
        EXPECT_EQ(DrawRectGraph(20, 20, c.sx, c.sy, c.w, c.h, g, FALSE, FALSE), -1);
        EXPECT_EQ(DrawRectExtendGraph(20, 20, 40, 40, c.sx, c.sy, c.w, c.h, g, FALSE), -1);
        EXPECT_EQ(DrawRectRotaGraph(30, 30, c.sx, c.sy, c.w, c.h, 1.0, 0.5, g, FALSE, FALSE), -1);
        EXPECT_EQ(DerivationGraph(c.sx, c.sy, c.w, c.h, g), -1);
    }
    std::vector<std::uint8_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(kit::test::ReadFrame(frame, w, h));
    for (std::size_t i = 0; i < frame.size(); i += 4) ASSERT_EQ(frame[i] | frame[i + 1] | frame[i + 2], 0);
}

TEST_F(KitTest, DerivedGraphsShowTheirRectangle)
{
    int g = MakeSplitGraph(8, 4);
    int right = DerivationGraph(4, 0, 4, 4, g);
    ASSERT_GT(right, 0);
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphSize(right, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // The derived graph outlives the one it came from.
    EXPECT_EQ(DeleteGraph(g), 0);
    EXPECT_EQ(DrawGraph(0, 0, g, FALSE), -1);
    EXPECT_EQ(DrawGraph(0, 0, right, FALSE), 0);
    EXPECT_EQ(Px(0, 0), kBlue);
    EXPECT_EQ(Px(4, 0), kBlack);
    EXPECT_EQ(DeleteGraph(right), 0);
    EXPECT_EQ(DeleteGraph(right), -1);
}

TEST_F(KitTest, PlainCopiesKeepTheirPlaceAmongOtherDraws)
{
    // An opaque picture placed pixel for pixel is copied rather than drawn:
    // what was drawn before lies below it, what is drawn after lies above,
    // and the draw area still cuts it.
    auto colour = [](int x, int y) { return Rgba(x * 16, y * 16, 200); };
    int part = DerivationGraph(3, 2, 5, 4, MakeGraphFrom(10, 8, colour));
    DrawBox(0, 0, 64, 48, GetColor(255, 255, 255), TRUE);
    EXPECT_EQ(DrawGraph(4, 6, part, FALSE), 0);
    DrawBox(6, 7, 8, 9, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(4, 6), colour(3, 2));
    EXPECT_EQ(Px(8, 9), colour(7, 5));
    EXPECT_EQ(Px(7, 8), kRed);
    EXPECT_EQ(Px(3, 6), kWhite);
    EXPECT_EQ(Px(9, 6), kWhite);
    EXPECT_EQ(Px(4, 10), kWhite);

    ClearDrawScreen();
    SetDrawArea(0, 0, 6, 48);
    DrawGraph(4, 6, part, FALSE);
    SetDrawArea(0, 0, 64, 48);
    EXPECT_EQ(Px(5, 6), colour(4, 2));
    EXPECT_EQ(Px(6, 6), kBlack);
    // Cut on its left and top, and by the screen's own edges: the part that
    // shows is the picture's own, from where the cut falls.
    ClearDrawScreen();
    SetDrawArea(6, 8, 64, 48);
    DrawGraph(4, 6, part, FALSE);
    SetDrawArea(0, 0, 64, 48);
    EXPECT_EQ(Px(6, 8), colour(5, 4));
    EXPECT_EQ(Px(8, 9), colour(7, 5));
    EXPECT_EQ(Px(5, 8), kBlack);
    EXPECT_EQ(Px(6, 7), kBlack);
    DrawGraph(-2, -1, part, FALSE);
    DrawGraph(61, 46, part, FALSE);
    EXPECT_EQ(Px(0, 0), colour(5, 3));
    EXPECT_EQ(Px(2, 2), colour(7, 5));
    EXPECT_EQ(Px(3, 0), kBlack);
    EXPECT_EQ(Px(61, 46), colour(3, 2));
    EXPECT_EQ(Px(63, 47), colour(5, 3));

    // Alpha blending at full opacity is the same copy; below it, a blend.
    DrawBox(0, 0, 64, 48, GetColor(255, 255, 255), TRUE);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255);
    DrawGraph(4, 6, part, FALSE);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawGraph(20, 6, part, FALSE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    EXPECT_EQ(Px(4, 6), colour(3, 2));
    EXPECT_EQ(Px(8, 9), colour(7, 5));
    EXPECT_EQ(Px(3, 6), kWhite);
    EXPECT_NE(Px(20, 6), colour(3, 2));
    EXPECT_NE(Px(20, 6), kWhite);
}

TEST_F(KitTest, AClearHoldsUntilSomethingNeedsIt)
{
    // The back buffer's clear waits for the first draw, read or copy: what
    // is read is always the cleared screen with what was drawn over it.
    const int w = width_, h = height_;
    auto colour = [](int x, int y) { return Rgba(x % 256, y % 256, 90); };
    const int whole = MakeGraphFrom(w, h, colour);
    const int part = MakeGraphFrom(8, 8, colour);
    DrawBox(0, 0, w, h, GetColor(255, 255, 255), TRUE);
    SetBackgroundColor(0, 0, 255);
    ClearDrawScreen();
    EXPECT_EQ(Px(3, 3), kBlue) << "read";
    DrawBox(0, 0, w, h, GetColor(255, 255, 255), TRUE);
    ClearDrawScreen();
    DrawGraph(10, 10, part, FALSE);
    EXPECT_EQ(Px(9, 9), kBlue) << "around a copy of a part";
    EXPECT_EQ(Px(10, 10), colour(0, 0));
    ClearDrawScreen();
    DrawGraph(0, 0, whole, FALSE);
    EXPECT_EQ(Px(w - 1, h - 1), colour(w - 1, h - 1)) << "a copy of the whole screen";
    ClearDrawScreen();
    DrawBox(2, 2, 4, 4, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(2, 2), kRed) << "a draw";
    EXPECT_EQ(Px(5, 5), kBlue);
    ClearDrawScreen();
    ScreenFlip();
    EXPECT_EQ(Px(w / 2, h / 2), kBlue) << "a frame presented with nothing drawn";
    SetBackgroundColor(0, 0, 0);
}

TEST_F(KitTest, TransparencyAndTheTransColour)
{
    // A picture with alpha: left half opaque red, right half fully transparent.
    int g = MakeGraphFrom(8, 4, [](int x, int) { return x < 4 ? kRed : Rgba(0, 0, 255, 0); });
    DrawBox(0, 0, 64, 48, GetColor(0, 255, 0), TRUE);
    DrawGraph(0, 0, g, TRUE);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(5, 0), kGreen);
    DrawGraph(0, 10, g, FALSE); // without transparency the hidden colour shows
    EXPECT_EQ(Px(5, 10), kBlue);
}

TEST_F(KitTest, OpaquePixelsCoverUntilTheyAreMadeTransparent)
{
    // A picture whose pixels are all opaque, drawn with transparency, covers
    // what lies below. Once its pixels on the GPU are filled transparent, or
    // a screen with alpha is copied into them, the green shows through again.
    int g = MakeGraphFrom(8, 4, [](int x, int) { return x < 4 ? kRed : kBlue; });
    DrawBox(0, 0, 64, 48, GetColor(0, 255, 0), TRUE);
    DrawGraph(0, 0, g, TRUE);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(5, 0), kBlue);
    ASSERT_EQ(FillGraph(g, 255, 0, 0, 0), 0);
    DrawGraph(0, 10, g, TRUE);
    EXPECT_EQ(Px(0, 10), kGreen) << "filled transparent";

    int h = MakeGraphFrom(8, 4, [](int, int) { return kRed; });
    DrawGraph(0, 20, h, TRUE);
    EXPECT_EQ(Px(0, 20), kRed);
    int screen = MakeScreen(8, 4, TRUE); // starts cleared, alpha 0
    SetDrawScreen(screen);
    ASSERT_EQ(GetDrawScreenGraph(0, 0, 8, 4, h), 0);
    SetDrawScreen(DX_SCREEN_BACK);
    DrawGraph(0, 30, h, TRUE);
    EXPECT_EQ(Px(0, 30), kGreen) << "a transparent screen copied in";
}

// A back buffer large enough for the pieces of a picture that are drawn as
// opaque by their pixels alone (64 x 64 drawn pixels and more).
class LargeKitTest : public KitTest {
protected:
    void SetUp() override
    {
        width_ = 160;
        height_ = 128;
        KitTest::SetUp();
    }
};

TEST_F(LargeKitTest, APieceCoversOnlyWhereEveryTexelItSamplesIsOpaque)
{
    // A window's frame: opaque red, with a translucent white line four texels
    // in, as a window's border is. A piece drawn with transparency covers what
    // lies below only where every texel it can sample is opaque: stretched
    // twice, a linear filter at the inside's first pixels reads the line too.
    int frame = MakeGraphFrom(64, 64, [](int x, int y) {
        const bool line = (x == 3 || x == 60 || y == 3 || y == 60) && x >= 3 && x <= 60 && y >= 3 && y <= 60;
        return line ? Rgba(255, 255, 255, 128) : kRed;
    });
    struct Case {
        const char* what;
        int mode, srcX, srcW;
        bool edgeShowsBelow; // the piece's left edge shows what lies below
    };
    const Case cases[] = {
        {"the inside, nearest", DX_DRAWMODE_NEAREST, 4, 52, false},
        {"the inside, linear", DX_DRAWMODE_BILINEAR, 4, 52, true},
        {"the inside and the line, nearest", DX_DRAWMODE_NEAREST, 3, 58, true},
        {"the frame whole, nearest", DX_DRAWMODE_NEAREST, 0, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t edge[2] = {}, middle[2] = {};
        const unsigned below[2] = {GetColor(0, 255, 0), GetColor(0, 0, 255)};
        for (int i = 0; i < 2; ++i) {
            SetDrawMode(DX_DRAWMODE_NEAREST);
            DrawBox(0, 0, width_, height_, below[i], TRUE);
            SetDrawMode(c.mode);
            ASSERT_EQ(DrawRectExtendGraph(0, 0, c.srcW * 2, c.srcW * 2, c.srcX, c.srcX, c.srcW, c.srcW, frame, TRUE),
                      0);
            edge[i] = Px(0, c.srcW);
            middle[i] = Px(c.srcW, c.srcW);
        }
        SetDrawMode(DX_DRAWMODE_NEAREST);
        EXPECT_EQ(middle[0], kRed);
        EXPECT_EQ(middle[1], kRed);
        EXPECT_EQ(edge[0] != edge[1], c.edgeShowsBelow);
    }
}

// A back buffer with room for a picture's clear hole of more than 128 x 128
// drawn pixels.
class HoleKitTest : public KitTest {
protected:
    void SetUp() override
    {
        width_ = 320;
        height_ = 240;
        KitTest::SetUp();
    }
    // The back buffer over a pattern, after draw().
    std::vector<std::uint8_t> Drawn(const std::function<void()>& draw)
    {
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawMode(DX_DRAWMODE_NEAREST);
        SetDrawArea(0, 0, width_, height_);
        for (int y = 0; y < height_; y += 8)
            for (int x = 0; x < width_; x += 8)
                DrawBox(x, y, x + 8, y + 8, GetColor(x & 255, y & 255, (x + y) & 255), TRUE);
        draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return rgba;
    }
};

TEST_F(HoleKitTest, AClearHoleLeftOutOfABlendedDrawKeepsEveryPixel)
{
    // A frame: translucent and opaque texels around a middle of alpha 0
    // whose colour must never show.
    const int frame = MakeGraphFrom(80, 64, [](int x, int y) {
        const bool middle = x >= 9 && x < 71 && y >= 7 && y < 57;
        return middle ? Rgba(255, 0, 255, 0) : Rgba(40 + x, 200 - y, 90, (x + y) % 3 == 0 ? 255 : 140);
    });
    struct Case {
        const char* what;
        int mode, blend, param;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"stretched, linear", DX_DRAWMODE_BILINEAR, DX_BLENDMODE_NOBLEND, 0,
         [&] { DrawExtendGraph(-7, 5, 313, 237, frame, TRUE); }},
        {"stretched, nearest", DX_DRAWMODE_NEAREST, DX_BLENDMODE_NOBLEND, 0,
         [&] { DrawExtendGraph(3, 2, 300, 230, frame, TRUE); }},
        {"between pixels, half blended", DX_DRAWMODE_BILINEAR, DX_BLENDMODE_ALPHA, 128,
         [&] { DrawExtendGraphF(10.5f, 7.25f, 300.75f, 229.5f, frame, TRUE); }},
        {"a rectangle of the picture", DX_DRAWMODE_BILINEAR, DX_BLENDMODE_ALPHA, 255,
         [&] { DrawRectExtendGraph(0, 0, 320, 240, 5, 3, 70, 58, frame, TRUE); }},
        {"cut by the draw area", DX_DRAWMODE_BILINEAR, DX_BLENDMODE_NOBLEND, 0,
         [&] {
             SetDrawArea(20, 30, 200, 150);
             DrawExtendGraph(0, 0, 320, 240, frame, TRUE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = [&] {
            SetDrawMode(c.mode);
            SetDrawBlendMode(c.blend, c.param);
            c.draw();
        };
        std::vector<std::uint8_t> pictures[2];
        int draws[2] = {};
        for (const bool leaveOut : {false, true}) {
            kit::test::SetLeaveOutClearHoles(leaveOut);
            const int before = kit::test::GlDrawCalls();
            pictures[leaveOut] = Drawn(scene);
            draws[leaveOut] = kit::test::GlDrawCalls() - before;
        }
        EXPECT_GT(draws[1], draws[0]) << "drawn around the hole, in pieces";
        const auto& whole = pictures[0];
        const auto& around = pictures[1];
        ASSERT_EQ(whole.size(), around.size());
        const auto differs = std::mismatch(whole.begin(), whole.end(), around.begin());
        EXPECT_TRUE(differs.first == whole.end()) << "pixel (" << (differs.first - whole.begin()) / 4 % width_ << ", "
                                                  << (differs.first - whole.begin()) / 4 / width_ << ")";
    }

    // Filled, the hole is a hole no longer.
    ASSERT_EQ(FillGraph(frame, 0, 0, 255, 255), 0);
    Drawn([&] { DrawExtendGraph(0, 0, 320, 240, frame, TRUE); });
    EXPECT_EQ(Px(160, 120), Rgba(0, 0, 255));
}

TEST_F(KitTest, BlendModesCombineWithTheScreen)
{
    int white = MakeGraphFrom(4, 4, [](int, int) { return Rgba(200, 100, 50); });
    struct Case {
        int mode, param;
        std::uint32_t expected; // onto (100, 100, 100)
    } cases[] = {
        {DX_BLENDMODE_NOBLEND, 0, Rgba(200, 100, 50)},
        {DX_BLENDMODE_ALPHA, 128, Rgba(150, 100, 75)},
        {DX_BLENDMODE_ADD, 255, Rgba(255, 200, 150)},
        {DX_BLENDMODE_ADD, 128, Rgba(200, 150, 125)},
        {DX_BLENDMODE_SUB, 255, Rgba(0, 0, 50)},
        {DX_BLENDMODE_MUL, 255, Rgba(78, 39, 20)},
        {DX_BLENDMODE_MULA, 255, Rgba(78, 39, 20)},
        {DX_BLENDMODE_MULA, 128, Rgba(89, 70, 60)}, // towards white by half
        {DX_BLENDMODE_INVSRC, 255, Rgba(55, 155, 205)},
        {DX_BLENDMODE_ALPHA_X4, 255, Rgba(255, 255, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " param " << c.param);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        DrawBox(0, 0, 8, 8, GetColor(100, 100, 100), TRUE);
        SetDrawBlendMode(c.mode, c.param);
        DrawGraph(0, 0, white, TRUE);
        std::uint32_t p = Px(1, 1);
        for (int shift : {24, 16, 8}) EXPECT_NEAR(int((p >> shift) & 255), int((c.expected >> shift) & 255), 2);
    }
    int mode = -1, param = -1;
    GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, DX_BLENDMODE_ALPHA_X4);
    EXPECT_EQ(param, 255);
}

TEST_F(KitTest, BrightnessAreaAndDrawMode)
{
    SetDrawBright(128, 255, 0);
    DrawBox(0, 0, 4, 4, GetColor(255, 255, 255), TRUE);
    std::uint32_t p = Px(1, 1);
    EXPECT_NEAR(int(p >> 24), 128, 1);
    EXPECT_EQ((p >> 16) & 255, 255u);
    EXPECT_EQ((p >> 8) & 255, 0u);
    int r, g, b;
    GetDrawBright(&r, &g, &b);
    EXPECT_EQ(r, 128);
    SetDrawBright(255, 255, 255);

    // The draw area clips every family.
    SetDrawArea(10, 10, 20, 20);
    RECT area;
    GetDrawArea(&area);
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.bottom, 20);
    DrawBox(0, 0, 64, 48, GetColor(255, 0, 0), TRUE);
    int pic = MakeSplitGraph(8, 4);
    DrawExtendGraph(0, 0, 64, 48, pic, FALSE);
    EXPECT_EQ(Px(9, 15), kBlack);
    EXPECT_EQ(Px(20, 15), kBlack);
    EXPECT_EQ(Px(15, 9), kBlack);
    EXPECT_EQ(Px(15, 20), kBlack);
    EXPECT_EQ(Px(10, 10), kRed);
    SetDrawArea(0, 0, 64, 48);

    // Nearest keeps hard edges when stretching; bilinear mixes the two halves.
    ClearDrawScreen();
    SetDrawMode(DX_DRAWMODE_NEAREST);
    DrawExtendGraph(0, 0, 32, 4, pic, FALSE);
    EXPECT_EQ(Px(15, 1), kRed);
    SetDrawMode(DX_DRAWMODE_BILINEAR);
    DrawExtendGraph(0, 10, 32, 14, pic, FALSE);
    std::uint32_t mid = Px(16, 11);
    EXPECT_GT(mid >> 24, 40u);
    EXPECT_GT((mid >> 8) & 255, 40u);
    EXPECT_EQ(GetDrawMode(), DX_DRAWMODE_BILINEAR);
}

TEST_F(KitTest, ScreensAreTargetsAndSources)
{
    int screen = MakeScreen(16, 16, FALSE);
    ASSERT_GT(screen, 0);
    EXPECT_EQ(SetDrawScreen(screen), 0);
    EXPECT_EQ(GetActiveGraph(), screen);
    ClearDrawScreen();
    DrawBox(0, 0, 8, 16, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(0, 0), kRed); // reads the current target
    EXPECT_EQ(Px(8, 0), kBlack);
    EXPECT_EQ(SetDrawScreen(DX_SCREEN_BACK), 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    DrawGraph(10, 10, screen, FALSE);
    EXPECT_EQ(Px(10, 10), kRed);
    EXPECT_EQ(Px(18, 10), kBlack);
    EXPECT_EQ(Px(25, 25), kBlack);

    // Copying the screen into an image and drawing it back shifted (the shake).
    int copy = MakeGraph(64, 48);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 64, 48, copy), 0);
    ClearDrawScreen();
    DrawGraph(2, 0, copy, FALSE);
    EXPECT_EQ(Px(12, 10), kRed);
    EXPECT_EQ(Px(11, 10), kBlack);

    EXPECT_EQ(SetDrawScreen(12345), -1); // not a graph
    int plain = MakeSplitGraph(4, 4);
    EXPECT_EQ(SetDrawScreen(plain), -1); // not a screen
    EXPECT_EQ(FillGraph(screen, 0, 0, 255), 0);
    DrawGraph(30, 30, screen, FALSE);
    EXPECT_EQ(Px(30, 30), kBlue);
}

// A frame that makes, fills, draws and deletes a screen of one size (as a
// battle frame composes its picture) makes its GL target once; each new
// screen still starts cleared, and a screen that another handle still shows
// keeps its pixels.
TEST_F(KitTest, ScreensOfADeletedSizeReuseItsTarget)
{
    auto frame = [this](std::uint32_t expectedBefore, int colour) {
        int screen = MakeScreen(40, 20, FALSE);
        EXPECT_EQ(SetDrawScreen(screen), 0);
        EXPECT_EQ(Px(5, 5), expectedBefore);
        DrawBox(0, 0, 20, 20, colour, TRUE);
        SetDrawScreen(DX_SCREEN_BACK);
        DrawGraph(0, 0, screen, FALSE);
        EXPECT_EQ(DeleteGraph(screen), 0);
        ScreenFlip();
    };
    frame(kBlack, GetColor(255, 0, 0));
    int made = kit::test::ScreenTargetsMade();
    for (int i = 0; i < 5; ++i) frame(kBlack, GetColor(0, 255, 0));
    EXPECT_EQ(kit::test::ScreenTargetsMade(), made);
    EXPECT_EQ(Px(5, 5), kGreen);

    // Another size makes its own target.
    int other = MakeScreen(24, 20, FALSE);
    SetDrawScreen(other);
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(kit::test::ScreenTargetsMade(), made + 1);
    // So does a screen with alpha of the kept size: the kept target has none.
    int withAlpha = MakeScreen(40, 20, TRUE);
    SetDrawScreen(withAlpha);
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(kit::test::ScreenTargetsMade(), made + 2);
    EXPECT_EQ(DeleteGraph(withAlpha), 0);

    // Deleting one of two handles of a screen leaves the target to the other.
    int shown = MakeScreen(40, 20, FALSE);
    int part = DerivationGraph(0, 0, 20, 20, shown);
    SetDrawScreen(shown);
    DrawBox(0, 0, 40, 20, GetColor(0, 0, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    EXPECT_EQ(DeleteGraph(shown), 0);
    frame(kBlack, GetColor(255, 0, 0)); // a screen of that size made meanwhile
    ClearDrawScreen();
    DrawGraph(0, 0, part, FALSE);
    EXPECT_EQ(Px(5, 5), kBlue);
    EXPECT_EQ(DeleteGraph(shown), -1);
}

TEST_F(KitTest, CircleGaugeShowsItsShare)
{
    int g = MakeGraphFrom(20, 20, [](int, int) { return kWhite; });
    // A quarter, clockwise from twelve o'clock: the top right quadrant.
    EXPECT_EQ(DrawCircleGauge(30, 24, 25.0, g), 0);
    EXPECT_EQ(Px(35, 18), kWhite);
    EXPECT_EQ(Px(25, 18), kBlack);
    EXPECT_EQ(Px(35, 30), kBlack);
    ClearDrawScreen();
    DrawCircleGauge(30, 24, 100.0, g, 50.0); // the left half
    EXPECT_EQ(Px(25, 18), kWhite);
    EXPECT_EQ(Px(25, 30), kWhite);
    EXPECT_EQ(Px(35, 18), kBlack);
}

TEST_F(KitTest, ZBufferMasksHideLaterDraws)
{
    int mask = MakeGraphFrom(8, 8, [](int, int) { return kWhite; });
    EXPECT_EQ(DrawGraphToZBuffer(0, 0, mask, DX_ZWRITE_MASK), 0);
    EXPECT_EQ(Px(0, 0), kBlack); // masks draw no colour
    SetUseZBufferFlag(TRUE);
    DrawBox(0, 0, 16, 16, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(4, 4), kBlack);
    EXPECT_EQ(Px(12, 12), kRed);
    DrawBoxToZBuffer(0, 0, 4, 4, TRUE, DX_ZWRITE_CLEAR);
    DrawBox(0, 0, 16, 16, GetColor(0, 255, 0), TRUE);
    EXPECT_EQ(Px(1, 1), kGreen);
    EXPECT_EQ(Px(6, 6), kBlack);
    SetUseZBufferFlag(FALSE);
    DrawBox(0, 0, 16, 16, GetColor(0, 0, 255), TRUE);
    EXPECT_EQ(Px(6, 6), kBlue);

    // A clear of part of the screen clears the depth there only; a clear of
    // the whole screen clears the mask everywhere, however many clears of
    // plain 2D drawing come before the next masked one.
    const RECT left{0, 0, 6, 16};
    ClearDrawScreen(&left);
    SetUseZBufferFlag(TRUE);
    DrawBox(0, 0, 16, 16, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(Px(4, 4), kRed);
    EXPECT_EQ(Px(6, 6), kBlue);
    SetUseZBufferFlag(FALSE);
    ClearDrawScreen();
    ClearDrawScreen();
    DrawGraphToZBuffer(0, 0, mask, DX_ZWRITE_MASK);
    ClearDrawScreen();
    SetUseZBufferFlag(TRUE);
    DrawBox(0, 0, 16, 16, GetColor(0, 255, 0), TRUE);
    EXPECT_EQ(Px(6, 6), kGreen);
    SetUseZBufferFlag(FALSE);
}

TEST_F(KitTest, BlendGraphRevealsByBorder)
{
    // Blend picture: left half dark (0), right half bright (255).
    int blend = MakeGraphFrom(8, 8, [](int x, int) { return x < 4 ? Rgba(0, 0, 0) : Rgba(255, 255, 255); });
    int pic = MakeGraphFrom(8, 8, [](int, int) { return kRed; });
    EXPECT_EQ(DrawBlendGraph(0, 0, pic, FALSE, blend, 128, 1), 0);
    EXPECT_EQ(Px(1, 1), kRed);
    EXPECT_EQ(Px(6, 1), kBlack);
    DrawBlendGraph(10, 0, pic, FALSE, blend, 255, 1);
    EXPECT_EQ(Px(16, 1), kRed);
    DrawBlendGraph(20, 0, pic, FALSE, blend, 0, 1);
    EXPECT_EQ(Px(21, 1), kBlack);
}

TEST_F(KitTest, PolygonsAndPrimitives)
{
    VERTEX quad[6] = {};
    const float xs[6] = {0, 10, 10, 0, 10, 0}, ys[6] = {0, 0, 10, 0, 10, 10};
    for (int i = 0; i < 6; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].r = 255;
        quad[i].a = 255;
    }
    EXPECT_EQ(DrawPolygon(quad, 2, -1, FALSE), 0);
    EXPECT_EQ(Px(5, 5), kRed);
    VERTEX2D strip[4] = {};
    const float sx[4] = {20, 30, 20, 30}, sy[4] = {0, 0, 10, 10};
    for (int i = 0; i < 4; ++i) {
        strip[i].pos = VECTOR{sx[i], sy[i], 0};
        strip[i].dif = COLOR_U8{255, 0, 0, 255}; // blue
        strip[i].rhw = 1;
    }
    EXPECT_EQ(DrawPrimitive2D(strip, 4, DX_PRIMTYPE_TRIANGLESTRIP, -1, FALSE), 0);
    EXPECT_EQ(Px(25, 5), kBlue);
    unsigned short bad[3] = {0, 1, 9};
    EXPECT_EQ(DrawPrimitiveIndexed2D(strip, 4, bad, 3, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), -1);
    const int negative[3] = {0, -1, 2}, good[3] = {0, 1, 2};
    EXPECT_EQ(DrawPrimitiveIndexed2D(strip, 4, negative, 3, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), -1);
    EXPECT_EQ(DrawPrimitiveIndexed2D(strip, 4, good, 3, DX_PRIMTYPE_TRIANGLELIST, -1, FALSE), 0);
    EXPECT_EQ(DrawPolygonBase(quad, 6, 99, -1, FALSE), -1);
}

TEST_F(KitTest, TilesRepeatFromTheirOriginInsideTheArea)
{
    int g = MakeSplitGraph(8, 4); // period 8 across: 4 red, 4 blue
    EXPECT_EQ(DrawTile(10, 10, 40, 30, 2, 0, 1.0, 0.0, g, FALSE), 0);
    // Columns from the origin x = 2: 2-5 red, 6-9 blue, 10-13 red ...
    EXPECT_EQ(Px(10, 12), kRed);
    EXPECT_EQ(Px(14, 12), kBlue);
    EXPECT_EQ(Px(18, 29), kRed);
    EXPECT_EQ(Px(39, 20), kBlue);
    EXPECT_EQ(Px(9, 12), kBlack); // outside the area
    EXPECT_EQ(Px(40, 12), kBlack);
    EXPECT_EQ(Px(20, 30), kBlack);
    // The area is restored afterwards.
    RECT area;
    GetDrawArea(&area);
    EXPECT_EQ(area.right, 64);
    // Scaled by 2 the period is 16.
    ClearDrawScreen();
    DrawTile(0, 0, 64, 8, 0, 0, 2.0, 0.0, g, FALSE);
    EXPECT_EQ(Px(7, 0), kRed);
    EXPECT_EQ(Px(8, 0), kBlue);
    EXPECT_EQ(Px(16, 0), kRed);
}

// The screen image drawn on last is let go with its GL context: let go later,
// in the next run of the kit, it deleted textures of that run, whose GL names
// start again from the same numbers.
TEST_F(KitTest, ScreenDrawnOnBeforeARestartLeavesTheNextRunsPicturesAlone)
{
    int old = MakeScreen(16, 16, TRUE);
    SetDrawScreen(old);
    DrawBox(0, 0, 16, 16, GetColor(255, 255, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    TearDown();
    SetUp();
    const std::uint32_t colours[4] = {kRed, kGreen, kBlue, Rgba(255, 255, 0)};
    int graphs[4];
    for (int i = 0; i < 4; ++i) {
        graphs[i] = MakeGraphFrom(8, 8, [&](int, int) { return colours[i]; });
        DrawGraph(i * 8, 0, graphs[i], FALSE); // the textures are made here
    }
    SetDrawScreen(MakeScreen(16, 16, TRUE)); // another screen is drawn on
    SetDrawScreen(DX_SCREEN_BACK);
    ScreenFlip(); // deletes what was let go
    ClearDrawScreen();
    for (int i = 0; i < 4; ++i) DrawGraph(i * 8, 0, graphs[i], FALSE);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(i * 8 + 4, 4), colours[i]) << "picture " << i;
}
