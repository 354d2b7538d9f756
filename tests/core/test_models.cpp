// Tile models by resource id: the manager, the texture callbacks, and a tile
// drawn on the offscreen renderer under the map's tilted camera.
#include "FreshTrail.h"
#include "ImagesTestSupport.h"
#include "Pixels.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "win32/Sjis.h"

using imagestest::ImagesDrawTest;
using imagestest::ImagesTest;

namespace {

std::string StoredModelBytes(HMODULE module, int storedId, const char* type)
{
    HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(storedId), type);
    if (r == nullptr) return {};
    const char* p = static_cast<const char*>(LockResource(LoadResource(module, r)));
    return std::string(p, SizeofResource(module, r));
}

// The map camera of the generic script ("MoveCamera"): above the middle of the
// screen, tilted, with screen positions (x, 0, y) on the ground, one pixel a
// unit under the middle at zoom 400 and angle 440.
void MapCamera(float zoom, float angle)
{
    const float back = 0.45f;
    const float scale =
        240.0f / std::tan(DX_PI_F / 6.0f) / std::hypot(400.0f, back * 440.0f) * std::pow(zoom / 400.0f, 0.25f);
    SetCameraNearFar(10.0f, 6000.0f);
    SetCameraPositionAndTargetAndUpVec(VGet(320.0f, -zoom * scale, 240.0f + back * angle * scale),
                                       VGet(320.0f, 0.0f, 240.0f), VGet(0.0f, -1.0f, 0.0f));
}

using testsupport::Rgb;

Rgb PixelAt(VECTOR world)
{
    const VECTOR s = ConvWorldPosToScreenPos(world);
    return testsupport::ScreenPixel(static_cast<int>(s.x), static_cast<int>(s.y));
}

bool Near(Rgb a, Rgb b, int tolerance = 12) { return testsupport::Within(a, b, tolerance); }

} // namespace

TEST_F(ImagesTest, ModelsAnswerOnlyTheirRangeAndKeepTheirSlots)
{
    ThreeDImgManager models;
    EXPECT_EQ(models.Get(33001, 0), nullptr) << "before the preload";
    models.Load();
    EXPECT_EQ(models.UnitCount(), 337u);
    for (int id : {32994, 33332, 3001, 0, -1, INT_MIN, INT_MAX}) EXPECT_EQ(models.Get(id, 0), nullptr) << id;
    for (int id : {32996, 32999, 33000, 33001, 33287, 33288, 33293, 33299, 33315, 33316, 33330}) {
        ASSERT_NE(models.Get(id, 0), nullptr) << id;
        EXPECT_GT(*models.Get(id, 0), 0) << id;
    }
    // A model that no library holds: handle 0, no message.
    ASSERT_NE(models.Get(33003, 0), nullptr);
    EXPECT_EQ(*models.Get(33003, 0), 0);
    EXPECT_FALSE(models.IsLoaded(33003));
    EXPECT_TRUE(boxes_.empty());

    // Released with the rest and loaded again into the same place.
    int* grass = models.Get(33001, 0);
    models.ReleaseAll();
    EXPECT_EQ(*grass, 0);
    EXPECT_EQ(MV1GetVisible(*grass), -1);
    EXPECT_EQ(models.Get(33001, 0), grass);
    EXPECT_GT(*grass, 0);
    models.ReloadAll();
    EXPECT_GT(*grass, 0);
    EXPECT_EQ(LoadModelFromResource(33003, "X"), 0);
    int loose = LoadModelFromResource(33001, "X");
    EXPECT_GT(loose, 0);
    MV1DeleteModel(loose);
}

TEST_F(ImagesTest, TilesAreSetUpFlat)
{
    ImgUnitFor3D tile(33054);
    ASSERT_GT(tile.Handle(), 0);
    VECTOR r = MV1GetRotationXYZ(tile.Handle());
    EXPECT_FLOAT_EQ(r.x, -1.5707964f);
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    VECTOR s = MV1GetScale(tile.Handle());
    EXPECT_FLOAT_EQ(s.x, 1280.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.y, 1280.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.z, 0.0f);
}

TEST_F(ImagesTest, TextureCallbackReadsTheTableThenSafeFiles)
{
    void* buffer = nullptr;
    int size = 0;
    ASSERT_EQ(LoadModelFileCallback("road.tga", &buffer, &size, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), size), StoredModelBytes(gData3Module, 133011 & 0xFFFF, "TGA"));
    EXPECT_EQ(FreeModelFileCallback(buffer, nullptr), 0);
    ASSERT_EQ(LoadModelFileCallback("表札_a.tga"_sj, &buffer, &size, nullptr), 0);
    EXPECT_EQ(size, 18 + 64 * 64 * 4);
    FreeModelFileCallback(buffer, nullptr);

    // Not in the table: a file of the game's folder (the working directory).
    std::filesystem::create_directories("images-test-textures");
    {
        std::ofstream("images-test-textures/loose.tga", std::ios::binary) << "TGA!";
        std::ofstream("images-test-loose.tga", std::ios::binary) << "";
    }
    ASSERT_EQ(LoadModelFileCallback("images-test-textures\\loose.tga", &buffer, &size, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), size), "TGA!");
    FreeModelFileCallback(buffer, nullptr);
    ASSERT_EQ(LoadModelFileCallback("images-test-loose.tga", &buffer, &size, nullptr), 0);
    EXPECT_EQ(size, 0);
    FreeModelFileCallback(buffer, nullptr);
    // ... never one outside it, even when it exists.
    std::string outside = "../" + std::filesystem::current_path().filename().string() + "/images-test-loose.tga";
    ASSERT_TRUE(std::filesystem::exists(outside));
    buffer = nullptr;
    EXPECT_EQ(LoadModelFileCallback(outside.c_str(), &buffer, &size, nullptr), -1);
    std::string absolute = (std::filesystem::current_path() / "images-test-loose.tga").string();
    EXPECT_EQ(LoadModelFileCallback(absolute.c_str(), &buffer, &size, nullptr), -1);
    EXPECT_EQ(LoadModelFileCallback("Road.tga", &buffer, &size, nullptr), -1); // not in the table, no such file
    EXPECT_EQ(buffer, nullptr);
    std::filesystem::remove_all("images-test-textures");
    std::filesystem::remove("images-test-loose.tga");
}

// A model the kit refuses, and a texture name that would leave the game's
// folder: each trail line names the model's id (and the name refused).
TEST_F(ImagesTest, RefusedModelsAndTexturesAreNamedInTheTrail)
{
    const gametest::FreshTrail trail;
    HMODULE fixture = LoadLibraryA(IMAGES_FIXTURE_LIBRARY);
    ASSERT_NE(fixture, nullptr);
    const HMODULE data3 = gData3Module;
    gData3Module = fixture;
    kit::SetDiagnosticHandler(TrailKitDiagnostic);
    EXPECT_EQ(LoadModelFromResource(33100, "X"), -1);
    const int escaping = LoadModelFromResource(33101, "X");
    if (escaping > 0) MV1DeleteModel(escaping);
    kit::SetDiagnosticHandler(nullptr);
    gData3Module = data3;
    FreeLibrary(fixture);

    const std::string lines = gametest::ReadTrail();
    EXPECT_NE(lines.find("kit: model 33100: model refused: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("LoadModelFromResource: model 33100 is refused and not drawn"), std::string::npos) << lines;
    EXPECT_NE(lines.find("LoadModelFromResource: model 33101: the texture name \"../../secret.tga\" is refused"),
              std::string::npos)
        << lines;
    EXPECT_EQ(ModelBeingLoaded(), 0);
}

TEST_F(ImagesDrawTest, TileDrawnUnderTheMapCameraShowsItsTextureUpright)
{
    ThreeDImgManager models;
    models.Load();
    MapCamera(400.0f, 440.0f);
    SetBackgroundColor(40, 40, 40);
    ClearDrawScreen();

    // A road tile in the middle, the north-west cursor corner one cell right.
    int road = models.GetHandle(33011);
    int corner = models.GetHandle(32996);
    ASSERT_GT(road, 0);
    ASSERT_GT(corner, 0);
    MV1SetPosition(road, VGet(320.0f, 0.0f, 240.0f));
    MV1DrawModel(road);
    MV1SetPosition(corner, VGet(384.0f, 0.0f, 240.0f));
    MV1DrawModel(corner);

    // The road's ground colour in its middle and near its top corners.
    const Rgb roadColour{190, 170, 120};
    EXPECT_TRUE(Near(PixelAt(VGet(320, 0, 240)), roadColour));
    EXPECT_TRUE(Near(PixelAt(VGet(292, 0, 214)), roadColour));
    EXPECT_TRUE(Near(PixelAt(VGet(348, 0, 214)), roadColour));
    // Nothing beyond its edge.
    const Rgb ground{40, 40, 40};
    EXPECT_TRUE(Near(PixelAt(VGet(320, 0, 280)), ground));

    // The corner piece is yellow at its top left and clear elsewhere: the
    // texture's top is away from the viewer, its left on the left.
    const Rgb yellow{255, 230, 60};
    EXPECT_TRUE(Near(PixelAt(VGet(384 - 28, 0, 240 - 28)), yellow, 30));
    EXPECT_TRUE(Near(PixelAt(VGet(384 + 28, 0, 240 + 28)), ground));
    EXPECT_TRUE(Near(PixelAt(VGet(384 + 28, 0, 240 - 28)), ground));
    EXPECT_TRUE(Near(PixelAt(VGet(384 - 28, 0, 240 + 28)), ground));
}

TEST_F(ImagesDrawTest, ShiftJisTextureNamesReachTheirTextures)
{
    ThreeDImgManager models;
    models.Load();
    MapCamera(400.0f, 440.0f);
    ClearDrawScreen();
    // Forest ("森.tga") and the signpost ("表札.tga", with a 0x5C byte).
    int forest = models.GetHandle(33002);
    int sign = models.GetHandle(33330);
    MV1SetPosition(forest, VGet(256.0f, 0.0f, 240.0f));
    MV1DrawModel(forest);
    MV1SetPosition(sign, VGet(384.0f, 0.0f, 240.0f));
    MV1DrawModel(sign);
    // Their ground colours near a top corner, where nothing is drawn on them.
    EXPECT_TRUE(Near(PixelAt(VGet(256 - 29, 0, 240 - 29)), {50, 120, 50}, 20));
    EXPECT_TRUE(Near(PixelAt(VGet(384 - 26, 0, 240 - 26)), {160, 130, 80}, 20));
}
