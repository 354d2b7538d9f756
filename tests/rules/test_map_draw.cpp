// Map 1 of the real "map.bin" drawn as the map scene's terrain passes draw it,
// under the generic script's map camera, on the offscreen renderer with the
// real data libraries; the overview of a 32 x 32 map; the battle backdrops as
// handles of the general images.
#include "Pixels.h"
#include "TerrainPasses.h"
#include "TerrainTestSupport.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"

#include "battle/AttackField.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "rules/MapState.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Rgb;

Rgb Pixel(int x, int y) { return testsupport::ScreenPixel(x, y); }
bool Near(Rgb a, Rgb b, int tolerance = 14) { return testsupport::Within(a, b, tolerance); }

// Ground colours of the generated tiles.
constexpr Rgb kPlain{110, 180, 80};
constexpr Rgb kVillage{200, 120, 60};
constexpr Rgb kFortInside{105, 98, 84}; // the building's darker body
constexpr Rgb kBackground{255, 0, 255};

// The kit, the data libraries, the image managers and the generic script, as
// the game has them after loading.
class MapDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        const fs::path run = TAVRIN_RUN_DIR;
        gData3Module = LoadLibraryA((run / "data3.dll").string().c_str());
        gData1Module = LoadLibraryA((run / "data1.dll").string().c_str());
        gData2Module = LoadLibraryA((run / "data2.dll").string().c_str());
        ASSERT_NE(gData3Module, nullptr);
        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        gImgManager = new ImgManager();
        gMapImgManager = new MapImgManager();
        gMapImgManager->Load();
        gThreeDImgManager = new ThreeDImgManager();
        gThreeDImgManager->Load();
        InitLuaState(gLuaGeneric, (run / "generic.bin").string());
        saved_ = {gCameraX, gCameraY, gCameraZoom, gCameraAngle};
        SetBackgroundColor(kBackground.r, kBackground.g, kBackground.b);
    }

    void TearDown() override
    {
        gCameraX = saved_[0];
        gCameraY = saved_[1];
        gCameraZoom = saved_[2];
        gCameraAngle = saved_[3];
        if (gLuaGeneric != nullptr) lua_close(gLuaGeneric);
        gLuaGeneric = nullptr;
        delete gThreeDImgManager;
        delete gMapImgManager;
        delete gImgManager;
        gThreeDImgManager = nullptr;
        gMapImgManager = nullptr;
        gImgManager = nullptr;
        kit::test::Reset();
        for (HMODULE* m : {&gData3Module, &gData1Module, &gData2Module}) {
            if (*m != nullptr) FreeLibrary(*m);
            *m = nullptr;
        }
    }

    // The camera with the cell (cx, cy) under the middle of the screen.
    static void Look(int zoom, int cx, int cy)
    {
        gCameraZoom = zoom;
        gCameraAngle = 440;
        gCameraX = cx * 64 - 320;
        gCameraY = cy * 64 - 240;
        SetCamera();
    }

    static VECTOR Screen(double cellX, double cellY)
    {
        return ConvWorldPosToScreenPos(
            VGet(static_cast<float>(cellX * 64 - gCameraX), 0.0f, static_cast<float>(cellY * 64 - gCameraY)));
    }

    std::array<int, 4> saved_{};
};

TEST_F(MapDrawTest, MapOneUnderTheCameraAtZoom400)
{
    terraintest::MapFolder folder(nullptr);
    MapState map(1);
    ASSERT_EQ(map.GetMasIndex2(3, 9), 3291);
    Look(400, 3, 9); // the village's cell in the middle
    ClearDrawScreen();
    terraintest::DrawGroundPass(map);

    // The plain cell under the village, 64 pixels wide on the middle row, between water and road.
    // Its border pixels are the first that are not plain on either side.
    int first = 320, last = 320;
    while (first > 0 && Near(Pixel(first, 240), kPlain)) --first;
    while (last < 639 && Near(Pixel(last, 240), kPlain)) ++last;
    EXPECT_NEAR(first, 288, 1);
    EXPECT_NEAR(last, 351, 1);
    EXPECT_NEAR(last - first + 1, 64, 1);
    // Its 2D position (64 x column - camera x) lies on it along the middle row.
    for (int column : {1, 2, 4, 5, 6}) {
        const VECTOR s = Screen(column, 9);
        EXPECT_NEAR(s.x, column * 64 - gCameraX, 1.0) << column;
        EXPECT_NEAR(s.y, 240, 1.0) << column;
    }
    // Right is +x and down is +z: the fort (4, 10) is drawn right of and
    // below the village.
    const VECTOR fort = Screen(4, 10);
    EXPECT_GT(fort.x, 352);
    EXPECT_GT(fort.y, 272);
    EXPECT_TRUE(Near(Pixel(static_cast<int>(fort.x), static_cast<int>(fort.y)), kFortInside));
    // Nothing left of the map; the ground the map script gives goes on past
    // its bottom edge.
    for (auto [cx, cy, ground] :
         {std::tuple{-1.0, 9.0, false}, {-1.0, 11.0, false}, {3.0, 12.0, true}, {5.0, 12.0, true}}) {
        const VECTOR s = Screen(cx, cy);
        ASSERT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << cx << " " << cy;
        EXPECT_EQ(Near(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), kBackground, 0), !ground)
            << cx << " " << cy;
    }
    // The last row and column of the map are drawn.
    for (auto [cx, cy] : {std::pair{0.0, 11.0}, {5.0, 11.0}, {0.0, 9.0}}) {
        const VECTOR s = Screen(cx, cy);
        EXPECT_FALSE(Near(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), kBackground, 0)) << cx << " " << cy;
    }

    // The village billboard, 96 pixels wide, stands on its cell: its ground
    // shows at both of its sides, its house in the middle, and the cells on
    // either side beyond it.
    terraintest::DrawTilePass(map);
    EXPECT_TRUE(Near(Pixel(276, 240), kVillage));
    EXPECT_TRUE(Near(Pixel(363, 240), kVillage));
    EXPECT_FALSE(Near(Pixel(320, 240), kVillage));
    EXPECT_FALSE(Near(Pixel(268, 240), kVillage));
    EXPECT_FALSE(Near(Pixel(372, 240), kVillage));
    EXPECT_TRUE(Near(Pixel(320, 240 - 44), kVillage)) << "the picture's top row";
    EXPECT_FALSE(Near(Pixel(320, 240 - 52), kVillage));
}

TEST_F(MapDrawTest, OverviewShowsEveryCornerOfALargeMap)
{
    // 32 x 32 cells of plain ground, a road tile in each corner.
    terraintest::MapFolder folder(R"lua(
function Init(id) return 32, 32 end
local function inside(y, x) return x >= 0 and y >= 0 and x < 32 and y < 32 end
function GetMasIndex1(y, x)
    if not inside(y, x) then return 0 end
    if (x == 0 or x == 31) and (y == 0 or y == 31) then return 33011 end
    return 33001
end
function GetMasIndex2(y, x) return 3000 end
function GetMasIndex3(y, x) return 0 end
function GetMasIndex4(y, x) return 0 end
function GetMasIndex5(y, x) return 0 end
function GetMasSeiatsu() return -1, -1 end
function SetMasIndex() end
function Close() return 0 end
)lua");
    MapState map(1);
    // The overview scrolls to the middle cell ((32 - 1) / 2).
    Look(1700, 15, 15);
    ClearDrawScreen();
    terraintest::DrawGroundPass(map);
    terraintest::DrawTilePass(map);
    const Rgb road{190, 170, 120};
    for (auto [cx, cy] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        // The whole corner cell lies in the window, and it is drawn.
        for (double dx : {-0.5, 0.5})
            for (double dy : {-0.5, 0.5}) {
                const VECTOR s = Screen(cx + dx, cy + dy);
                EXPECT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << cx << " " << cy;
            }
        const VECTOR s = Screen(cx, cy);
        EXPECT_TRUE(Near(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), road, 24)) << cx << " " << cy;
    }
}

TEST_F(MapDrawTest, BattleBackdropsAreGeneralImages)
{
    terraintest::Boxes boxes;
    const int plain = AttackField::GetBattleBackImg(33001, 1);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(plain, gImgManager->GetHandle(100118));
    EXPECT_EQ(AttackField::GetBattleBackImg(3079, 1), gImgManager->GetHandle(100119));
    int w = 0, h = 0;
    for (int id : {100118, 100119, 100125, 100171, 100173}) {
        GetGraphSize(gImgManager->GetHandle(id), &w, &h);
        EXPECT_EQ(w, 1040) << id;
        EXPECT_EQ(h, 330) << id;
    }
    // A map without a backdrop: no picture, no lookup, nothing released.
    EXPECT_EQ(AttackField::GetBattleBackImg(3001, 50), 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(gImgManager->IsLoaded(100118));
    EXPECT_EQ(gImgManager->GetHandle(100118), plain);
    // Overlays for the fort and the gate only.
    EXPECT_EQ(AttackField::GetBattleBackOverlay(3282), gImgManager->GetHandle(100130));
    EXPECT_EQ(AttackField::GetBattleBackOverlay(3283), gImgManager->GetHandle(100131));
    EXPECT_GT(AttackField::GetBattleBackOverlay(3283), 0);
    EXPECT_EQ(AttackField::GetBattleBackOverlay(3001), 0);
    EXPECT_EQ(AttackField::GetBattleBackOverlay(33282), 0);
}

} // namespace
