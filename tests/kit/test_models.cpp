// Models: loading through the texture callbacks, the flat-tile set-up under
// the map's tilted camera, duplicates with swapped textures, opacity, depth,
// placement, texture address transforms and the failure paths.
#include <thread>

#include "Kit3DFixture.h"
#include "win32/Sjis.h"
#include "win32/System.h"

namespace kit3dtest {

namespace {

// Tile corners on the ground: the texture's top left shows toward the top of
// the screen under the map camera.
const VECTOR kCentre{320, 0, 240};
VECTOR Ground(float dx, float dz) { return VGet(320.0f + dx, 0.0f, 240.0f + dz); }

} // namespace

TEST_F(Kit3DTest, FlatTileUnderTheMapCameraShowsItsTextureUpright)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    EXPECT_EQ(files_.asked, std::vector<std::string>{"tile.tga"});
    EXPECT_EQ(files_.reads, 1);
    EXPECT_EQ(files_.releases, 1); // every buffer the loader took is given back

    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    EXPECT_EQ(MV1DrawModel(model), 0);
    Read();

    VECTOR centre = ConvWorldPosToScreenPos(kCentre);
    EXPECT_NEAR(centre.x, 320.0f, 0.5f);
    EXPECT_NEAR(centre.y, 240.0f, 0.5f);
    // Ground x to the right, ground z down the screen: the texture upright.
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kRed) << "top left";
    EXPECT_EQ(AtWorld(Ground(16, -16)), kGreen) << "top right";
    EXPECT_EQ(AtWorld(Ground(-16, 16)), kBlue) << "bottom left";
    EXPECT_EQ(AtWorld(Ground(16, 16)), kYellow) << "bottom right";
    // Tilted: the far (upper) edge is narrower than the near one.
    VECTOR farLeft = ConvWorldPosToScreenPos(Ground(-32, -32)), farRight = ConvWorldPosToScreenPos(Ground(32, -32));
    VECTOR nearLeft = ConvWorldPosToScreenPos(Ground(-32, 32)), nearRight = ConvWorldPosToScreenPos(Ground(32, 32));
    EXPECT_LT(farRight.x - farLeft.x, nearRight.x - nearLeft.x);
    EXPECT_LT(farLeft.y, nearLeft.y);
    // Outside the 64-pixel tile: the background.
    EXPECT_EQ(AtWorld(Ground(0, -40)), kBlack);
    EXPECT_EQ(AtWorld(Ground(40, 0)), kBlack);
    EXPECT_EQ(At(320, 40), kBlack);
    EXPECT_EQ(At(10, 470), kBlack);
}

TEST_F(Kit3DTest, FlattenedTileIsLitWithoutBreakingItsNormal)
{
    // No emissive colour: what shows is lighting alone, from a normal that
    // went through a zero z scale.
    int model = files_.Load(TileX("tile.tga", "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n"));
    ASSERT_GT(model, 0);
    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    ChangeLightTypeDir(VGet(0.0f, -1.0f, 0.0f)); // shining onto the face the normal names (+y)
    SetLightAmbColor(GetColorF(0, 0, 0, 0));
    MV1DrawModel(model);
    Read();
    EXPECT_TRUE(Near(AtWorld(Ground(-16, -16)), kRed)) << AtWorld(Ground(-16, -16));

    ClearDrawScreen();
    ChangeLightTypeDir(VGet(0.0f, 1.0f, 0.0f)); // from behind: only the ambient part, none here
    MV1DrawModel(model);
    Read();
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kBlack);
}

TEST_F(Kit3DTest, NormalsAreMadeFromTheWindingWhenMissingOrAskedFor)
{
    // The file's normal (+z, the side it is seen from) is what the winding
    // gives too: clockwise seen from +z in a left-handed world.
    const std::string unlitByEmission = "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n";
    const std::string wrongNormal = [&] {
        std::string x = TileX("tile.tga", unlitByEmission);
        x.replace(x.find("0.0;0.0;1.0;;"), 13, "0.0;0.0;-1.0;;");
        return x;
    }();
    struct Case {
        const char* what;
        std::string model;
        bool remake;
        bool lit;
    };
    const Case cases[] = {
        {"no normals in the file", TileX("tile.tga", unlitByEmission, false), false, true},
        {"the file's wrong normal", wrongNormal, false, false},
        {"the wrong normal made again", wrongNormal, true, true},
    };
    for (const Case& c : cases) {
        Restart();
        MV1SetLoadModelReMakeNormal(c.remake ? TRUE : FALSE);
        int model = files_.Load(c.model);
        ASSERT_GT(model, 0) << c.what;
        MV1SetScale(model, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 1.0f));
        MV1SetPosition(model, VGet(320, 240, 0));
        SetLightAmbColor(GetColorF(0, 0, 0, 0));
        ChangeLightTypeDir(VGet(0, 0, -1)); // shining onto the +z side
        MV1DrawModel(model);
        Read();
        // The texture's top right shows right of and above the middle.
        EXPECT_EQ(At(336, 224), c.lit ? kGreen : kBlack) << c.what;
    }
    EXPECT_EQ(MV1SetLoadModelReMakeNormalSmoothingAngle(), 0);
    EXPECT_EQ(MV1SetLoadModelReMakeNormalSmoothingAngle(-1.0f), -1);
    EXPECT_EQ(MV1SetLoadModelPositionOptimize(TRUE), 0);
    EXPECT_GT(files_.Load(TileX("tile.tga")), 0);
}

TEST_F(Kit3DTest, DuplicateSharesMeshesAndTakesAScreenImageAsTexture)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    int copy = MV1DuplicateModel(model);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, model);
    EXPECT_EQ(files_.reads, 1); // the copy reads nothing again

    // A screen image drawn into with 2D calls, as the animated tiles are made.
    int screen = MakeScreen(64, 64, FALSE);
    ASSERT_GT(screen, 0);
    SetDrawScreen(screen);
    DrawBox(0, 0, 64, 64, GetColor(255, 0, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);

    SetUpFlatTile(model);
    SetUpFlatTile(copy);
    EXPECT_EQ(MV1SetTextureGraphHandle(copy, 0, screen, FALSE), 0);
    MV1SetPosition(model, Ground(-100, 0));
    MV1SetPosition(copy, Ground(100, 0));
    MapCamera();
    MV1DrawModel(model);
    MV1DrawModel(copy);
    Read();
    EXPECT_EQ(AtWorld(Ground(-116, -16)), kRed); // the original keeps its own texture
    EXPECT_EQ(AtWorld(Ground(84, -16)), (Rgb{255, 0, 255}));
    EXPECT_EQ(AtWorld(Ground(116, 16)), (Rgb{255, 0, 255}));
    EXPECT_EQ(MV1GetPosition(model).x, 220.0f); // placement is each model's own

    // Drawn into later: the copy shows the new contents.
    SetDrawScreen(screen);
    DrawBox(0, 0, 64, 64, GetColor(0, 255, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    ClearDrawScreen();
    MapCamera();
    MV1DrawModel(copy);
    Read();
    EXPECT_EQ(AtWorld(Ground(100, 0)), (Rgb{0, 255, 255}));

    // The mesh data outlives the model it was loaded for; a deleted screen
    // image gives the copy its own texture back.
    EXPECT_EQ(MV1DeleteModel(model), 0);
    DeleteGraph(screen);
    ClearDrawScreen();
    EXPECT_EQ(MV1DrawModel(copy), 0);
    Read();
    EXPECT_EQ(AtWorld(Ground(84, -16)), kRed);
    EXPECT_EQ(MV1DrawModel(model), -1);

    // A copy starts from the defaults, not from its source's state.
    int again = MV1DuplicateModel(copy);
    EXPECT_EQ(MV1GetScale(again).x, 1.0f);
    EXPECT_EQ(MV1SetTextureGraphHandle(again, 1, screen, FALSE), -1); // one texture only
    EXPECT_EQ(MV1DuplicateModel(model), -1);
}

TEST_F(Kit3DTest, OpacityBlendsOverTheBackground)
{
    SetBackgroundColor(0, 0, 255);
    ClearDrawScreen();
    files_.files["red.tga"] = Tga(4, 4, [](int, int) { return 0xFF0000FFu; });
    int model = files_.Load(TileX("red.tga"));
    ASSERT_GT(model, 0);
    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    EXPECT_EQ(MV1GetSemiTransState(model), FALSE);
    const struct {
        float rate;
        Rgb expected;
    } cases[] = {{1.0f, {255, 0, 0}}, {0.5f, {128, 0, 127}}, {0.0f, {0, 0, 255}}, {-3.0f, {0, 0, 255}}};
    for (const auto& c : cases) {
        ClearDrawScreen();
        EXPECT_EQ(MV1SetOpacityRate(model, c.rate), 0);
        MV1DrawModel(model);
        Read();
        EXPECT_TRUE(Near(At(320, 240), c.expected, 2)) << c.rate << ": " << At(320, 240);
    }
    EXPECT_EQ(MV1GetOpacityRate(model), 0.0f); // clamped
    EXPECT_EQ(MV1GetSemiTransState(model), TRUE);
    MV1SetOpacityRate(model, 1.0f);
    MV1SetDifColorScale(model, GetColorF(1, 1, 1, 0.5f));
    EXPECT_EQ(MV1GetSemiTransState(model), TRUE);
}

TEST_F(Kit3DTest, DepthDecidesWhichModelShows)
{
    files_.files["red.tga"] = Tga(4, 4, [](int, int) { return 0xFF0000FFu; });
    files_.files["green.tga"] = Tga(4, 4, [](int, int) { return 0x00FF00FFu; });
    int nearModel = files_.Load(TileX("red.tga"));
    int farModel = files_.Load(TileX("green.tga"));
    ASSERT_GT(nearModel, 0);
    ASSERT_GT(farModel, 0);
    // Facing the default camera, one behind the other.
    for (int m : {nearModel, farModel}) MV1SetScale(m, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 1.0f));
    MV1SetPosition(nearModel, VGet(320, 240, 0));
    MV1SetPosition(farModel, VGet(320, 240, 200));

    MV1DrawModel(nearModel);
    MV1DrawModel(farModel); // depth on (the default): hidden behind
    Read();
    EXPECT_EQ(At(320, 240), kRed);

    ClearDrawScreen();
    MV1SetUseZBuffer(farModel, FALSE);
    MV1DrawModel(nearModel);
    MV1DrawModel(farModel); // no test: drawn over
    Read();
    EXPECT_EQ(At(320, 240), kGreen);

    ClearDrawScreen();
    MV1SetUseZBuffer(farModel, TRUE);
    MV1SetWriteZBuffer(nearModel, FALSE);
    MV1DrawModel(nearModel);
    MV1DrawModel(farModel); // nothing written: drawn over
    Read();
    EXPECT_EQ(At(320, 240), kGreen);

    ClearDrawScreen();
    MV1SetWriteZBuffer(nearModel, TRUE);
    MV1SetZBufferCmpType(farModel, DX_CMP_GREATER);
    MV1DrawModel(nearModel);
    MV1DrawModel(farModel);
    Read();
    EXPECT_EQ(At(320, 240), kGreen);
    EXPECT_EQ(MV1SetZBufferCmpType(farModel, 99), -1);
}

TEST_F(Kit3DTest, PlacementComposesScaleRotationAndPosition)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    const VECTOR rot{0.3f, -0.7f, 1.1f};
    MV1SetRotationXYZ(model, rot);
    MV1SetScale(model, VGet(2, 3, 0));
    MV1SetPosition(model, VGet(5, 6, 7));
    MATRIX expectRot = MMult(MMult(MGetRotX(rot.x), MGetRotY(rot.y)), MGetRotZ(rot.z));
    MATRIX expect = MMult(MMult(MGetScale(VGet(2, 3, 0)), expectRot), MGetTranslate(VGet(5, 6, 7)));
    MATRIX r = MV1GetRotationMatrix(model), m = MV1GetMatrix(model), lw = MV1GetLocalWorldMatrix(model);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(r.m[i][j], expectRot.m[i][j], 1e-6f);
            EXPECT_NEAR(m.m[i][j], expect.m[i][j], 1e-5f);
            EXPECT_NEAR(lw.m[i][j], expect.m[i][j], 1e-5f);
        }
    // X then Y then Z: a point on x turned a quarter about Y lands on -z... then about Z nothing.
    MV1SetScale(model, VGet(1, 1, 1));
    MV1SetPosition(model, VGet(0, 0, 0));
    MV1SetRotationXYZ(model, VGet(DX_PI_F / 2, DX_PI_F / 2, 0));
    VECTOR p = VTransform(VGet(0, 1, 0), MV1GetMatrix(model)); // y -> z by X, then z -> x by Y
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    // A matrix set outright replaces the three until one of them is set again.
    MV1SetMatrix(model, MGetTranslate(VGet(1, 2, 3)));
    EXPECT_EQ(MV1GetMatrix(model).m[3][2], 3.0f);
    MV1SetPosition(model, VGet(9, 9, 9));
    EXPECT_EQ(MV1GetMatrix(model).m[3][0], 9.0f);

    // The Z-Y axis form: the model's z along the first vector, y toward the second.
    MV1SetRotationZYAxis(model, VGet(1, 0, 0), VGet(0, 1, 0), 0.0f);
    VECTOR z = VTransformSR(VGet(0, 0, 1), MV1GetRotationMatrix(model));
    EXPECT_NEAR(z.x, 1.0f, 1e-6f);
    EXPECT_EQ(MV1SetRotationZYAxis(model, VGet(0, 1, 0), VGet(0, 1, 0), 0.0f), -1); // no plane
}

TEST_F(Kit3DTest, GettersReturnCopies)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    MV1SetPosition(model, VGet(1, 2, 3));
    VECTOR p = MV1GetPosition(model);
    p.x = 100;
    EXPECT_NE(MV1GetPosition(model).x, p.x);
    COLOR_F c = MV1GetDifColorScale(model);
    c.r = 0;
    EXPECT_NE(MV1GetDifColorScale(model).r, c.r);
    MATRIX m = MV1GetMatrix(model);
    m.m[3][0] = 50;
    EXPECT_NE(MV1GetMatrix(model).m[3][0], m.m[3][0]);
    COLOR_F light = GetLightDifColor();
    light.g = 0;
    EXPECT_NE(GetLightDifColor().g, light.g);
    // Bad handles answer without touching anything.
    EXPECT_EQ(MV1GetPosition(12345).x, 0.0f);
    EXPECT_EQ(MV1GetVisible(-1), -1);
    EXPECT_EQ(MV1GetOpacityRate(0), -1.0f);
}

TEST_F(Kit3DTest, TextureAddressTransformMovesTheTexture)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    // Half a texture across: the right half shows on the left.
    EXPECT_EQ(MV1SetFrameTextureAddressTransform(model, 0, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f), 0);
    MV1DrawModel(model);
    Read();
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kGreen);
    EXPECT_EQ(AtWorld(Ground(16, 16)), kBlue);

    ClearDrawScreen();
    EXPECT_EQ(MV1ResetFrameTextureAddressTransform(model, 0), 0);
    MV1DrawModel(model);
    Read();
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kRed);
    EXPECT_EQ(MV1SetFrameTextureAddressTransform(model, 7, 0, 0, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(MV1ResetFrameTextureAddressTransform(model, -1), -1);
}

TEST_F(Kit3DTest, TextureNamesReachTheCallbackAsWritten)
{
    // A Shift-JIS name whose second byte is a backslash (表 is 0x95 0x5C).
    const std::string name = "表の床.tga"_sj;
    files_.files[name] = QuadrantTga();
    int model = files_.Load(TileX(name));
    ASSERT_GT(model, 0);
    ASSERT_EQ(files_.asked.size(), 1u);
    EXPECT_EQ(files_.asked[0], name);
    EXPECT_EQ(files_.reads, 1);
}

TEST_F(Kit3DTest, BadModelsFailAndMissingTexturesLeaveModelsDrawable)
{
    const std::string good = TileX("tile.tga");
    const std::string cases[] = {
        "",
        "not a model at all",
        "xof 0303txt 0032\nFrame Tile { Mesh M { 4; 1;2;",
        good.substr(0, good.size() / 2),
        "xof 0303txt 0032\n",
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(files_.Load(bytes), -1) << bytes.size();
    }
    EXPECT_EQ(MV1LoadModelFromMem(nullptr, 10, Files::Read, Files::Release, &files_), -1);
    EXPECT_EQ(MV1LoadModelFromMem(good.data(), 0, Files::Read, Files::Release, &files_), -1);

    // A texture that cannot be read, one that is no picture, and no callback:
    // the material's colours show (white diffuse and emissive here).
    files_.files["junk.tga"] = "JUNK";
    for (const char* texture : {"missing.tga", "junk.tga"}) {
        files_.asked.clear();
        int model = files_.Load(TileX(texture));
        ASSERT_GT(model, 0) << texture;
        EXPECT_EQ(files_.asked, std::vector<std::string>{texture});
        SetUpFlatTile(model);
        MV1SetPosition(model, kCentre);
        MapCamera();
        ClearDrawScreen();
        EXPECT_EQ(MV1DrawModel(model), 0);
        Read();
        EXPECT_EQ(At(320, 240), (Rgb{255, 255, 255})) << texture;
    }
    EXPECT_EQ(files_.reads, files_.releases);
    int bare = MV1LoadModelFromMem(good.data(), static_cast<int>(good.size()), nullptr, nullptr, nullptr);
    EXPECT_GT(bare, 0);
    EXPECT_EQ(MV1GetTextureNum(bare), 1);
}

TEST_F(Kit3DTest, LoadsFromAFileWithTexturesBesideIt)
{
    const std::string folder = std::string(TAVRIN_TEST_TMP) + "/kit3d_models/";
    ASSERT_TRUE(MakeSureDirectoryPathExists(folder.c_str()));
    std::FILE* f = win32::OpenFile(folder + "tile.x", "wb");
    ASSERT_NE(f, nullptr);
    const std::string model = TileX("tile.tga");
    std::fwrite(model.data(), 1, model.size(), f);
    std::fclose(f);
    f = win32::OpenFile(folder + "tile.tga", "wb");
    ASSERT_NE(f, nullptr);
    const std::string tga = QuadrantTga();
    std::fwrite(tga.data(), 1, tga.size(), f);
    std::fclose(f);

    int handle = MV1LoadModel((folder + "tile.x").c_str());
    ASSERT_GT(handle, 0);
    SetUpFlatTile(handle);
    MV1SetPosition(handle, kCentre);
    MapCamera();
    MV1DrawModel(handle);
    Read();
    EXPECT_EQ(AtWorld(Ground(16, 16)), kYellow);
    EXPECT_EQ(MV1LoadModel((folder + "none.x").c_str()), -1);
    EXPECT_EQ(MV1LoadModel(""), -1);
}

TEST_F(Kit3DTest, ModelsLoadOnAnotherThreadAndHandlesStayStale)
{
    int model = -1;
    std::thread loader([&] { model = files_.Load(TileX("tile.tga")); });
    loader.join();
    ASSERT_GT(model, 0);
    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    EXPECT_EQ(MV1DrawModel(model), 0);
    Read();
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kRed);

    // Drawing belongs to the drawing thread.
    int result = 0;
    std::thread other([&] { result = MV1DrawModel(model); });
    other.join();
    EXPECT_EQ(result, -1);

    // A deleted handle never reaches the model that reuses its slot.
    EXPECT_EQ(MV1DeleteModel(model), 0);
    int next = files_.Load(TileX("tile.tga"));
    ASSERT_GT(next, 0);
    EXPECT_NE(next, model);
    EXPECT_EQ(MV1SetPosition(model, VGet(0, 0, 0)), -1);
    EXPECT_EQ(MV1DeleteModel(model), -1);

    // Ending the kit deletes every model.
    DxLib_End();
    EXPECT_EQ(MV1DeleteModel(next), -1);
}

TEST_F(Kit3DTest, VisibilityWireFrameAndPartsDraw)
{
    int model = files_.Load(TileX("tile.tga"));
    ASSERT_GT(model, 0);
    SetUpFlatTile(model);
    MV1SetPosition(model, kCentre);
    MapCamera();
    MV1SetVisible(model, FALSE);
    EXPECT_EQ(MV1GetVisible(model), FALSE);
    MV1DrawModel(model);
    Read();
    EXPECT_EQ(At(300, 230), kBlack);

    MV1SetVisible(model, TRUE);
    EXPECT_EQ(MV1GetFrameNum(model), 1);
    EXPECT_EQ(MV1GetMeshNum(model), 1);
    EXPECT_EQ(MV1DrawFrame(model, 0), 0);
    EXPECT_EQ(MV1DrawFrame(model, 1), -1);
    EXPECT_EQ(MV1DrawMesh(model, 0), 0);
    EXPECT_EQ(MV1DrawMesh(model, 1), -1);
    Read();
    EXPECT_EQ(AtWorld(Ground(-16, -16)), kRed);

    // Wire frame: edges only, the middle of a triangle stays clear.
    ClearDrawScreen();
    MV1SetWireFrameDrawFlag(model, TRUE);
    MV1DrawModel(model);
    Read();
    EXPECT_EQ(AtWorld(Ground(-20, 10)), kBlack);
    EXPECT_EQ(MV1DrawModelDebug(model, GetColor(255, 255, 255), TRUE, 10.0f, TRUE, TRUE), 0);
}

} // namespace kit3dtest
