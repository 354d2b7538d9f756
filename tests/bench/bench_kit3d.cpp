// A battle-map frame of the kit's 3D half: 17 x 21 flat tile models (each a
// textured quad drawn as the map scene draws its terrain), 60 unit-sized
// billboards and 20 grid lines under the map's tilted camera, on a 640x480
// back buffer presented offscreen, measured against the same frame written
// directly against OpenGL 3.3 core (BM_RawGL3DMapFrame), and the calling
// thread's cost of one tile model draw (BM_KitDrawModel).
//
//   SDL_VIDEODRIVER=offscreen ./bench_kit3d
//
// Every timed frame ends with glFinish after presenting, so rasterization
// counts. llvmpipe rasterizes on the drawing thread (LP_NUM_THREADS=0), as
// the kit runs it in the game, unless the environment says otherwise; for one
// core, pin the whole process: taskset -c 0 ./bench_kit3d. The kit's frame
// reports how many pixels change when every draw is sent to GL on its own
// (0: batching draws exactly what one call at a time draws); the raw frame,
// run after it, reports kit/raw (the ratio of the two real times per frame)
// and how many of its pixels differ from the kit's (see Baseline.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Baseline.h"

namespace {

const char* kTile = "xof 0303txt 0032\n"
                    "Frame Tile {\n"
                    " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
                    " Mesh TileMesh {\n"
                    "  4;\n  -0.075;0.075;0.0;,\n  0.075;0.075;0.0;,\n  0.075;-0.075;0.0;,\n  -0.075;-0.075;0.0;;\n"
                    "  2;\n  3;0,2,1;,\n  3;0,3,2;;\n"
                    "  MeshNormals {\n   1;\n   0.0;0.0;1.0;;\n   2;\n   3;0,0,0;,\n   3;0,0,0;;\n  }\n"
                    "  MeshTextureCoords {\n   4;\n   0.0;0.0;,\n   1.0;0.0;,\n   1.0;1.0;,\n   0.0;1.0;;\n  }\n"
                    "  MeshMaterialList {\n   1;\n   2;\n   0,\n   0;\n"
                    "   Material {\n    1.0;1.0;1.0;1.0;;\n    0.0;\n    0.0;0.0;0.0;;\n    1.0;1.0;1.0;;\n"
                    "    TextureFilename { \"tile.tga\"; }\n   }\n  }\n }\n}\n";

// A 64x64 TGA in two shades of green.
std::string TileTga()
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = 64;
    out[14] = 64;
    out[16] = 32;
    out[17] = 0x28;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool light = ((x / 8) + (y / 8)) % 2 == 0;
            out += static_cast<char>(40);
            out += static_cast<char>(light ? 180 : 140);
            out += static_cast<char>(60);
            out += static_cast<char>(255);
        }
    return out;
}

int ReadTexture(const char*, void** buffer, int* size, void*)
{
    static const std::string tga = TileTga();
    char* bytes = new char[tga.size()];
    std::copy(tga.begin(), tga.end(), bytes);
    *buffer = bytes;
    *size = static_cast<int>(tga.size());
    return 0;
}

int ReleaseTexture(void* buffer, void*)
{
    delete[] static_cast<char*>(buffer);
    return 0;
}

constexpr int kRows = 17, kCols = 21, kLines = 20, kBillboards = 60;
constexpr int kUnitW = 54, kUnitH = 72;

void Environment()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
}

// The map scene's camera and the tile models' placement.
void MapCamera()
{
    SetCameraNearFar(10.0f, 6000.0f);
    // The map camera at zoom 400, angle 440 (the generic script's "MoveCamera").
    SetCameraPositionAndTargetAndUpVec(VGet(320, -372.54f, 424.41f), VGet(320, 0, 240), VGet(0, -1, 0));
}

VECTOR TilePosition(int row, int col, int frame) { return VGet(col * 64.0f - 320 - frame % 64, 0, row * 64.0f - 320); }
const VECTOR kTileRotation = VGet(-DX_PI_F / 2, 0, 0);
const VECTOR kTileScale = VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f);

VECTOR LineStart(int i) { return VGet(i * 64.0f - 32, 0, -352); }
VECTOR LineEnd(int i) { return VGet(i * 64.0f - 32, 0, 688); }
VECTOR BillboardPosition(int i) { return VGet((i * 97) % 640 * 1.0f, 0, (i * 61) % 480 * 1.0f); }

// --- the kit ----------------------------------------------------------------

struct Scene {
    int tile = -1;
    int unit = -1;
};

bool Start(Scene& s)
{
    Environment();
    kit::test::Reset();
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0 || !rawgl::Load()) return false;
    s.tile = MV1LoadModelFromMem(kTile, static_cast<int>(std::strlen(kTile)), ReadTexture, ReleaseTexture, nullptr);
    if (s.tile <= 0) return false;
    MV1SetRotationXYZ(s.tile, kTileRotation);
    MV1SetScale(s.tile, kTileScale);
    MV1SetUseZBuffer(s.tile, FALSE);
    MV1SetWriteZBuffer(s.tile, FALSE);
    s.unit = MakeScreen(kUnitW, kUnitH, TRUE);
    SetDrawScreen(s.unit);
    DrawBox(8, 4, 46, 70, GetColor(200, 60, 60), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    return s.unit > 0;
}

void DrawFrame(const Scene& s, int frame)
{
    ClearDrawScreen();
    MapCamera();
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            MV1SetPosition(s.tile, TilePosition(row, col, frame));
            MV1DrawModel(s.tile);
        }
    for (int i = 0; i < kLines; ++i) DrawLine3D(LineStart(i), LineEnd(i), GetColor(0, 0, 0));
    for (int i = 0; i < kBillboards; ++i)
        DrawBillboard3D(BillboardPosition(i), 0.5f, 0.5f, static_cast<float>(kUnitW), 0, s.unit, TRUE);
    ScreenFlip();
    rawgl::glFinish();
}

void BM_Kit3DMapFrame(benchmark::State& state)
{
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    // Frame 0 (buffers and textures are made) is not timed.
    baseline::KitFrames(state, "map", [&](int frame) { DrawFrame(s, frame); });
    kit::test::Reset();
}
BENCHMARK(BM_Kit3DMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Calling-thread CPU of placing and drawing one tile model: 10,000 draws, no
// presenting (the kit sends its batch to GL when it fills), llvmpipe
// rasterizing on a thread of its own: the call, not the rasterizing.
void BM_KitDrawModel(benchmark::State& state)
{
    baseline::RasterizerOffTheCallingThread rasterizer;
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    MapCamera();
    constexpr int kDraws = 10000;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            MV1SetPosition(s.tile, TilePosition(i / kCols % kRows, i % kCols, frame));
            MV1DrawModel(s.tile);
        }
        ++frame;
    }
    state.counters["us_per_draw"] = baseline::MicrosecondsPerDraw(kDraws);
    kit::test::Reset();
}
BENCHMARK(BM_KitDrawModel)->Unit(benchmark::kMillisecond);

// Reading a model of 32,000 faces on one point (each corner's normal the sum
// of the faces there): the reader's time grows with the faces, not with
// their square.
void BM_ModelFacesOnOnePoint(benchmark::State& state)
{
    const int faces = static_cast<int>(state.range(0));
    std::string file = "xof 0302txt 0032\nMesh{1;0;0;0;;" + std::to_string(faces) + ";";
    for (int f = 0; f < faces; ++f) file += f + 1 < faces ? "3;0,0,0;," : "3;0,0,0;;";
    file += "}";
    for (auto _ : state) {
        const int model = MV1LoadModelFromMem(file.data(), static_cast<int>(file.size()), nullptr, nullptr, nullptr);
        if (model <= 0) state.SkipWithError("the model did not load");
        MV1DeleteModel(model);
    }
}
BENCHMARK(BM_ModelFacesOnOnePoint)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// --- the same frame, written directly against OpenGL ------------------------

struct RawVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
};

const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    vec4 c = uViewProj * vec4(aPos, 1.0);
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w); // depth 0..1 of the camera's projection
}
)";

const char* kRawFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

struct RawScene {
    GLuint program = 0, tile = 0, unit = 0, white = 0, vao = 0;
    rawgl::Ring ring;
    MATRIX viewProj{};
    std::vector<RawVertex> fixed; // lines and billboards: they do not move
    std::vector<RawVertex> vertices;
};

// A world point as the kit places it: (x, y, z, 1) times the world matrix.
void Place(const MATRIX& m, float x, float y, float z, RawVertex& out)
{
    out.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    out.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    out.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
}

bool RawStart(RawScene& s)
{
    using namespace rawgl;
    // The camera's matrices: plain arithmetic of the kit's camera functions.
    MapCamera();
    MATRIX view = GetCameraViewMatrix();
    s.viewProj = MMult(view, GetCameraProjectionMatrix());
    s.program = Program(kRawVertex, kRawFragment);
    if (!s.program) return false;
    glUseProgram(s.program);
    glUniformMatrix4fv(glGetUniformLocation(s.program, "uViewProj"), 1, GL_FALSE, &s.viewProj.m[0][0]);
    glUniform1i(glGetUniformLocation(s.program, "uTex"), 0);

    const std::string tga = TileTga();
    std::vector<std::uint8_t> tile(64 * 64 * 4);
    for (std::size_t i = 0; i < 64 * 64; ++i) {
        tile[i * 4 + 0] = static_cast<std::uint8_t>(tga[18 + i * 4 + 2]);
        tile[i * 4 + 1] = static_cast<std::uint8_t>(tga[18 + i * 4 + 1]);
        tile[i * 4 + 2] = static_cast<std::uint8_t>(tga[18 + i * 4 + 0]);
        tile[i * 4 + 3] = static_cast<std::uint8_t>(tga[18 + i * 4 + 3]);
    }
    s.tile = Texture(64, 64, tile.data(), GL_LINEAR, GL_REPEAT);
    std::vector<std::uint8_t> unit(kUnitW * kUnitH * 4, 0);
    for (int y = 4; y < 70; ++y)
        for (int x = 8; x < 46; ++x) {
            std::uint8_t* p = &unit[(static_cast<std::size_t>(y) * kUnitW + x) * 4];
            p[0] = 200;
            p[1] = 60;
            p[2] = 60;
            p[3] = 255;
        }
    s.unit = Texture(kUnitW, kUnitH, unit.data(), GL_NEAREST, GL_CLAMP_TO_EDGE);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    s.white = Texture(1, 1, white, GL_NEAREST, GL_CLAMP_TO_EDGE);

    for (int i = 0; i < kLines; ++i) {
        VECTOR a = LineStart(i), b = LineEnd(i);
        s.fixed.push_back({a.x, a.y, a.z, 0, 0, 0, 0, 0, 255});
        s.fixed.push_back({b.x, b.y, b.z, 0, 0, 0, 0, 0, 255});
    }
    // Billboards: the camera's right and up axes, the picture's centre at the point.
    VECTOR right = VNorm(VGet(view.m[0][0], view.m[1][0], view.m[2][0]));
    VECTOR up = VNorm(VGet(view.m[0][1], view.m[1][1], view.m[2][1]));
    const float w = kUnitW, h = kUnitW * static_cast<float>(kUnitH) / kUnitW;
    const float xs[4] = {-0.5f * w, 0.5f * w, 0.5f * w, -0.5f * w}, ys[4] = {0.5f * h, 0.5f * h, -0.5f * h, -0.5f * h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < kBillboards; ++i) {
        RawVertex q[4];
        for (int k = 0; k < 4; ++k) {
            VECTOR p = VAdd(BillboardPosition(i), VAdd(VScale(right, xs[k]), VScale(up, ys[k])));
            q[k] = {p.x, p.y, p.z, us[k], vs[k], 255, 255, 255, 255};
        }
        for (int k : {0, 1, 2, 0, 2, 3}) s.fixed.push_back(q[k]);
    }

    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    s.ring.Create((static_cast<std::size_t>(kRows) * kCols * 6 + s.fixed.size()) * sizeof(RawVertex) * 8);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void RawFrame(RawScene& s, rawgl::Context& gl, int frame)
{
    using namespace rawgl;
    glClear(GL_COLOR_BUFFER_BIT);
    s.vertices.clear();
    // The tiles, placed as the kit places a model: scale, turn, move.
    const float corner[4][5] = {
        {-0.075f, 0.075f, 0, 0, 0}, {0.075f, 0.075f, 0, 1, 0}, {0.075f, -0.075f, 0, 1, 1}, {-0.075f, -0.075f, 0, 0, 1}};
    const MATRIX scaledTurn =
        MMult(MGetScale(kTileScale), MMult(MMult(MGetRotX(kTileRotation.x), MGetRotY(0)), MGetRotZ(0)));
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            MATRIX world = MMult(scaledTurn, MGetTranslate(TilePosition(row, col, frame)));
            for (int k : {0, 2, 1, 0, 3, 2}) {
                RawVertex v{0, 0, 0, corner[k][3], corner[k][4], 255, 255, 255, 255};
                Place(world, corner[k][0], corner[k][1], corner[k][2], v);
                s.vertices.push_back(v);
            }
        }
    const std::size_t tiles = s.vertices.size();
    s.vertices.insert(s.vertices.end(), s.fixed.begin(), s.fixed.end());
    const char* base =
        reinterpret_cast<const char*>(s.ring.Write(s.vertices.data(), s.vertices.size() * sizeof(RawVertex)));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base + 12);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), base + 20);
    // In the kit's order: tiles, grid lines, billboards.
    glBindTexture(GL_TEXTURE_2D, s.tile);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tiles));
    glBindTexture(GL_TEXTURE_2D, s.white);
    glDrawArrays(GL_LINES, static_cast<GLint>(tiles), kLines * 2);
    glBindTexture(GL_TEXTURE_2D, s.unit);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(tiles) + kLines * 2, kBillboards * 6);
    gl.Swap();
    glFinish();
}

void BM_RawGL3DMapFrame(benchmark::State& state)
{
    Environment();
    rawgl::Context gl(640, 480);
    RawScene s;
    if (!gl.Ok() || !RawStart(s)) {
        state.SkipWithError("raw GL did not start");
        return;
    }
    baseline::RawFrames(state, "map", [&](int frame) { RawFrame(s, gl, frame); });
    s.ring.Destroy();
    rawgl::glDeleteVertexArrays(1, &s.vao);
    GLuint textures[3] = {s.tile, s.unit, s.white};
    rawgl::glDeleteTextures(3, textures);
    rawgl::glDeleteProgram(s.program);
}
BENCHMARK(BM_RawGL3DMapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
