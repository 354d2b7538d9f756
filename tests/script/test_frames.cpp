// Frames that a script draws through the binding table: 2D shapes, images,
// strings, a lit 3D model and a billboard, on the offscreen renderer. The
// frames are written to TAVRIN_TEST_TMP/bindings-frames for a look.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <tolua++.h>

#include "BindingsFixture.h"

namespace fs = std::filesystem;

namespace {

// A cube of side 2 around the origin, one material, a normal per face.
std::string CubeModel(bool withNormals = true)
{
    // The outward normals of the six faces. Index 5 is the last one, and the checks for f == 5
    // below close the lists after it.
    const float faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    std::ostringstream pos, nor, idx, nidx;
    for (int f = 0; f < 6; ++f) {
        const float* n = faces[f];
        // Two axes across the face.
        float u[3] = {n[1] != 0 ? 1.f : 0.f, 0.f, 0.f};
        // The first axis in the face is y, or x for the top and bottom faces, where y is the
        // normal itself.
        if (n[1] == 0) u[1] = 1.f;
        // The cross product of n and u, so it is at right angles to both and of length 1. For n =
        // (0, 0, 1), u is (0, 1, 0) and v is (-1, 0, 0).
        float v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        // The corners go round the square in order, so 0, 1, 2 and 0, 2, 3 are its two halves,
        // both turning the same way.
        const int corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c) {
            pos << "  " << n[0] + corner[c][0] * u[0] + corner[c][1] * v[0] << ";"
                << n[1] + corner[c][0] * u[1] + corner[c][1] * v[1] << ";"
                << n[2] + corner[c][0] * u[2] + corner[c][1] * v[2] << ";" << (f == 5 && c == 3 ? ";\n" : ",\n");
        }
        nor << "   " << n[0] << ";" << n[1] << ";" << n[2] << ";" << (f == 5 ? ";\n" : ",\n");
        // Faces share no vertices, which makes 24 in all; face 5 uses 20 to 23.
        const int b = 4 * f;
        idx << "  3;" << b << "," << b + 1 << "," << b + 2 << ";,\n  3;" << b << "," << b + 2 << "," << b + 3
            << (f == 5 ? ";;\n" : ";,\n");
        // All three corners of both triangles name the normal of their face, which keeps each face
        // flat when lit.
        nidx << "   3;" << f << "," << f << "," << f << ";,\n   3;" << f << "," << f << "," << f
             << (f == 5 ? ";;\n" : ";,\n");
    }
    std::ostringstream x;
    // The counts written here must match the lists: 6 faces of 4 vertices, and 2 triangles each.
    x << "xof 0303txt 0032\nMesh Cube {\n  24;\n" << pos.str() << "  12;\n" << idx.str();
    if (withNormals) x << "  MeshNormals {\n   6;\n" << nor.str() << "   12;\n" << nidx.str() << "  }\n";
    x << "  MeshMaterialList {\n   1;\n   12;\n   0,0,0,0,0,0,0,0,0,0,0,0;\n"
      << "   Material {\n    0.9;0.6;0.2;1.0;;\n    10.0;\n    0.3;0.3;0.3;;\n    0.0;0.0;0.0;;\n   }\n  }\n}\n";
    return x.str();
}

int MakeVector(lua_State* L)
{
    auto* v = new VECTOR{static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2)),
                         static_cast<float>(luaL_checknumber(L, 3))};
    // Lua owns the vector from here on and frees it when it is collected, so it must not be
    // deleted in C++.
    tolua_pushusertype_and_takeownership(L, v, "VECTOR");
    return 1;
}

TEST_F(ScriptTable, AScriptDrawsShapesImagesStringsALitModelAndABillboard)
{
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "bindings-frames";
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the model is loaded from it.
    std::ofstream(dir / "cube.x") << CubeModel();

    // A magenta square with a white middle and a border 8 pixels wide, so later checks can tell
    // the edge of the image from its centre.
    int image = MakeScreen(32, 32, TRUE);
    ASSERT_GT(image, 0);
    SetDrawScreen(image);
    ClearDrawScreen();
    DrawBox(0, 0, 32, 32, GetColor(255, 0, 255), TRUE);
    DrawBox(8, 8, 24, 24, GetColor(255, 255, 255), TRUE);
    // Drawing has to go back to the back screen, or the frames would be drawn into the image
    // itself.
    SetDrawScreen(DX_SCREEN_BACK);

    lua_pushcfunction(L_, MakeVector);
    lua_setglobal(L_, "V");
    lua_pushnumber(L_, image);
    lua_setglobal(L_, "image");
    Run("model = MV1LoadModel('" + (dir / "cube.x").string() + "')");
    ASSERT_GT(Number("model"), 0);
    const std::string script = std::string(TAVRIN_BINDINGS_TEST_DIR) + "/frame.lua";
    ASSERT_EQ(luaL_dofile(L_, script.c_str()), 0) << lua_tostring(L_, -1);

    for (int frame = 0; frame < 2; ++frame) {
        ClearDrawScreen();
        Run("DrawFrame(" + std::to_string(frame * 0.7) + ")");
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
        kit::test::WritePng((dir / ("frame-" + std::to_string(frame) + ".png")).string(), rgba, w, h);

        EXPECT_EQ(Rgb(70, 50), 0xFF0000u) << "box";
        EXPECT_EQ(Rgb(180, 50), 0x00FF00u) << "circle";
        EXPECT_EQ(Rgb(290, 70), 0x0000FFu) << "triangle";
        EXPECT_EQ(Rgb(100, 100), 0xFFFF00u) << "line";
        EXPECT_EQ(Rgb(22, 132), 0xFF00FFu) << "image";
        EXPECT_EQ(Rgb(36, 146), 0xFFFFFFu) << "image centre";
        // Only exact white is counted, so blended edge pixels of the letters do not add to the
        // sum.
        int text = 0;
        for (int y = 220; y < 240; ++y)
            for (int x = 20; x < 160; ++x) text += Rgb(x, y) == 0xFFFFFFu;
        EXPECT_GT(text, 30) << "string";

        // The model: lit faces in the material's orange, in more than one shade.
        std::set<unsigned> shades;
        for (int y = 280; y < 360; y += 4)
            for (int x = 360; x < 440; x += 4) {
                unsigned c = Rgb(x, y);
                unsigned r = c >> 16, g = (c >> 8) & 255, b = c & 255;
                // The material has more red than green and more green than blue, and lighting
                // should keep that order; the lower limit on red leaves out nearly black pixels.
                if (r > g && g > b && r > 40) shades.insert(c);
            }
        EXPECT_GE(shades.size(), 2u) << "lit model";
        // The billboard: its magenta frame and white middle around (560, 320).
        int magenta = 0, white = 0;
        for (int y = 270; y < 370; ++y)
            for (int x = 510; x < 610; ++x) {
                magenta += Rgb(x, y) == 0xFF00FFu;
                white += Rgb(x, y) == 0xFFFFFFu;
            }
        EXPECT_GT(magenta, 500) << "billboard";
        EXPECT_GT(white, 200) << "billboard centre";
        ScreenFlip();
    }
    Run("MV1DeleteModel(model)");
}

// MV1SetLoadModelReMakeNormalSmoothingAngle without its value passes
// 1.562069: a cube loaded with remade normals then looks as with that angle
// given (flat faces, the edges are 90 degrees), and unlike a wide angle that
// smooths across the edges.
TEST_F(ScriptTable, TheSmoothingAngleDefaultReachesTheModelLoader)
{
    // The cube is written without normals, so its shading depends on the ones made while loading.
    const fs::path file = fs::path(TAVRIN_TEST_TMP) / "bindings-cube-no-normals.x";
    std::ofstream(file) << CubeModel(false);
    lua_pushcfunction(L_, MakeVector);
    lua_setglobal(L_, "V");
    // The angle acts when a model is loaded, so each call sets it first, then loads, draws and
    // deletes its own model in the same pose.
    auto draw = [&](const std::string& angleCall) {
        Run("MV1SetLoadModelReMakeNormal(1) " + angleCall + " m = MV1LoadModel('" + file.string() + "')");
        EXPECT_GT(Number("m"), 0);
        ClearDrawScreen();
        Run("SetUseLighting(1) SetUseZBuffer3D(1) SetWriteZBuffer3D(1) MV1SetPosition(m, V(320, 240, 0)) "
            "MV1SetScale(m, V(100, 100, 100)) MV1SetRotationXYZ(m, V(0.6, 0.7, 0)) MV1DrawModel(m) "
            "MV1DeleteModel(m) MV1SetLoadModelReMakeNormal(0)");
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return rgba;
    };
    // Drawn first, so the angle cannot be left over from the call that gives it explicitly.
    const auto byDefault = draw("MV1SetLoadModelReMakeNormalSmoothingAngle()");
    const auto given = draw("MV1SetLoadModelReMakeNormalSmoothingAngle(1.562069)");
    const auto wide = draw("MV1SetLoadModelReMakeNormalSmoothingAngle(3.0)");
    EXPECT_EQ(byDefault, given);
    // Shows that the angle matters at all; otherwise the equality above would prove nothing.
    // 1.562069 is about 89.5 degrees, just below the cube's 90, while 3.0 is about 172.
    EXPECT_NE(byDefault, wide);
}

} // namespace
