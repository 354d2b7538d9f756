// Runs of covered draws (BeginCoveredDraws / EndCoveredDraws): draws in the
// run leave the covered rectangles alone, and nothing else; once an opaque
// draw fills them the frame is the frame drawn without the run, to the byte.
#include "Kit3DFixture.h"

namespace kit3dtest {
namespace {

class CoveredDrawsTest : public Kit3DTest {
protected:
    void SetUp() override
    {
        Kit3DTest::SetUp();
        // Half of it see-through: its draws take the shaders that drop such texels.
        files_.files["half.tga"] = Tga(8, 8, [](int x, int) { return x < 4 ? 0x20A0F000u : 0xF0E020FFu; });
        tile_ = files_.Load(TileX("tile.tga"));
        half_ = files_.Load(TileX("half.tga"));
        ASSERT_GT(tile_, 0);
        ASSERT_GT(half_, 0);
        SetUpFlatTile(tile_);
        SetUpFlatTile(half_);
        picture_ = MakeScreen(64, 64, TRUE);
        ASSERT_GT(picture_, 0);
        SetDrawScreen(picture_);
        DrawBox(0, 0, 64, 64, GetColor(40, 90, 200), TRUE);
        DrawBox(0, 0, 32, 64, GetColor(250, 250, 0), TRUE);
        SetDrawScreen(DX_SCREEN_BACK);
        SetBackgroundColor(10, 20, 30);
    }

    // The map of a frame: a ground of models, see-through ones among them,
    // a blended picture and boxes, a billboard, and a screen drawn on and
    // shown.
    void Map()
    {
        MapCamera();
        // The ground as a kept picture: made in the first frame, copied after.
        if (BeginCachedDraws(0, 1) == FALSE) {
            for (int y = -64; y < 640; y += 64)
                for (int x = -64; x < 800; x += 64) {
                    const int model = ((x + y) / 64) % 3 == 0 ? half_ : tile_;
                    MV1SetPosition(model, VGet(static_cast<float>(x), 0.0f, static_cast<float>(y)));
                    MV1DrawModel(model);
                }
            EndCachedDraws();
        }
        DrawBillboard3D(VGet(320.0f, 0.0f, 240.0f), 0.5f, 0.5f, 128.0f, 0.0f, picture_, TRUE);
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 160);
        DrawExtendGraph(50, 50, 590, 430, picture_, TRUE);
        SetDrawBlendMode(DX_BLENDMODE_ADD, 90);
        DrawBox(0, 100, 640, 300, GetColor(200, 40, 40), TRUE);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        // A screen made and drawn on in the run is drawn whole.
        const int screen = MakeScreen(100, 100, FALSE);
        SetDrawScreen(screen);
        ClearDrawScreen();
        DrawBox(10, 10, 90, 90, GetColor(0, 220, 90), TRUE);
        SetDrawScreen(DX_SCREEN_BACK);
        DrawGraph(400, 340, screen, FALSE);
        DeleteGraph(screen);
    }

    // The opaque draws that come later and fill `covers`, then one across
    // them all, blended.
    static void Covers(const std::vector<RECT>& covers)
    {
        for (const RECT& c : covers) DrawBox(c.left, c.top, c.right, c.bottom, GetColor(70, 70, 140), TRUE);
        SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100);
        DrawBox(0, 200, 640, 260, GetColor(255, 255, 255), TRUE);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    }

    // A frame: the map, in a covered run of `covers` when `run` is set (-1
    // from its beginning fails the test), then the covering draws.
    std::vector<std::uint8_t> Frame(const std::vector<RECT>& covers, bool run, bool cover = true)
    {
        ClearDrawScreen();
        if (run) {
            EXPECT_EQ(BeginCoveredDraws(covers.data(), static_cast<int>(covers.size())), 0);
        }
        Map();
        if (run) {
            EXPECT_EQ(EndCoveredDraws(), 0);
        }
        if (cover) Covers(covers);
        Read();
        return frame_;
    }

    int tile_ = -1, half_ = -1, picture_ = -1;
};

TEST_F(CoveredDrawsTest, ACoveredFrameIsTheFrameDrawnWhole)
{
    const std::vector<std::vector<RECT>> cases = {
        {{0, 75, 640, 405}},                       // a band across the screen
        {{21, 68, 164, 432}, {166, 68, 614, 432}}, // two windows side by side
        {{-20, -20, 700, 500}},                    // beyond the screen
        {{300, 200, 301, 201}},                    // one pixel
    };
    for (const auto& covers : cases) {
        const std::vector<std::uint8_t> whole = Frame(covers, false);
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(Frame(covers, true) == whole) << covers.front().left;
    }
}

TEST_F(CoveredDrawsTest, TheRunLeavesTheCoveredPixelsAsTheyWereAndNoOthers)
{
    const std::vector<RECT> covers = {{0, 75, 640, 405}, {10, 420, 30, 440}};
    const std::vector<std::uint8_t> whole = Frame(covers, false, false);
    // The pixels before the frame: the copy of the kept ground, which shows
    // wherever nothing covers, replaces the clear, and no draw reaches them.
    DrawBox(0, 0, 640, 480, GetColor(1, 2, 3), TRUE);
    const std::vector<std::uint8_t> run = Frame(covers, true, false);
    const Rgb background{1, 2, 3};
    int covered = 0, drawn = 0;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            bool inside = false;
            for (const RECT& c : covers) inside = inside || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
            if (inside) {
                covered += Pixel(run, w_, x, y) == background ? 1 : 0;
                drawn += Pixel(whole, w_, x, y) == background ? 0 : 1;
            } else if (!(Pixel(run, w_, x, y) == Pixel(whole, w_, x, y))) {
                ADD_FAILURE() << "outside the covers at " << x << "," << y;
                return;
            }
        }
    EXPECT_EQ(covered, 640 * 330 + 20 * 20);
    EXPECT_GT(drawn, 640 * 300); // the map does draw there without the run
    // After the run every pixel is drawn again.
    DrawBox(0, 0, 640, 480, GetColor(4, 5, 6), TRUE);
    Read();
    EXPECT_TRUE(At(5, 100) == (Rgb{4, 5, 6}));
    EXPECT_TRUE(At(20, 430) == (Rgb{4, 5, 6}));
}

TEST_F(CoveredDrawsTest, EachRunLeavesOutOnlyItsOwnRectangles)
{
    // Runs one after another, without a clear of the stencil between them,
    // past the stencil's 255 values: pixels that an earlier run left out are
    // drawn by a later one that does not.
    const RECT left{0, 0, 320, 480}, right{320, 0, 640, 480};
    for (int i = 0; i < 300; ++i) {
        ClearDrawScreen();
        const bool odd = i % 2 != 0;
        ASSERT_EQ(BeginCoveredDraws(odd ? &left : &right, 1), 0);
        DrawBox(0, 0, 640, 480, GetColor(200, 0, 0), TRUE);
        ASSERT_EQ(EndCoveredDraws(), 0);
        ASSERT_EQ(kit::test::ReadPixel(odd ? 100 : 500, 100) >> 8, 0x0A141Eu) << i;
        ASSERT_EQ(kit::test::ReadPixel(odd ? 500 : 100, 100) >> 8, 0xC80000u) << i;
    }
}

TEST_F(CoveredDrawsTest, ARunIsRefusedWhereItCannotBe)
{
    const RECT band{0, 75, 640, 405};
    EXPECT_EQ(EndCoveredDraws(), -1);
    EXPECT_EQ(BeginCoveredDraws(&band, 0), -1);
    EXPECT_EQ(BeginCoveredDraws(nullptr, 1), -1);
    const RECT outside{700, 0, 800, 100};
    EXPECT_EQ(BeginCoveredDraws(&outside, 1), -1);
    // Only on the back buffer.
    SetDrawScreen(picture_);
    EXPECT_EQ(BeginCoveredDraws(&band, 1), -1);
    SetDrawScreen(DX_SCREEN_BACK);
    // Not nested: the outer run goes on.
    ASSERT_EQ(BeginCoveredDraws(&band, 1), 0);
    EXPECT_EQ(BeginCoveredDraws(&band, 1), -1);
    DrawBox(0, 0, 640, 480, GetColor(200, 0, 0), TRUE);
    EXPECT_EQ(EndCoveredDraws(), 0);
    EXPECT_EQ(EndCoveredDraws(), -1);
    Read();
    EXPECT_TRUE(At(5, 5) == (Rgb{200, 0, 0}));
    EXPECT_FALSE(At(5, 100) == (Rgb{200, 0, 0}));
}

} // namespace
} // namespace kit3dtest
