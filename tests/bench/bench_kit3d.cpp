// A battle-map frame of the kit's 3D half: 17 x 21 flat tile models (each a
// textured quad drawn as the map scene draws its terrain), 60 unit-sized
// billboards and 20 grid lines under the map's tilted camera, on a 640x480
// back buffer presented offscreen. The count of draw calls, not the pixels,
// is what this measures: every model and billboard is a draw of its own.
//
//   SDL_VIDEODRIVER=offscreen ./bench_kit3d
//
// llvmpipe is kept on the calling thread (LP_NUM_THREADS=0) unless the
// environment says otherwise, so the CPU time is that of one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DxLib.h"
#include "kit/TestSeams.h"

namespace {

const char* kTile =
    "xof 0303txt 0032\n"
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
std::string Texture()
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
    static const std::string tga = Texture();
    char* bytes = new char[tga.size()];
    std::memcpy(bytes, tga.data(), tga.size());
    *buffer = bytes;
    *size = static_cast<int>(tga.size());
    return 0;
}

int ReleaseTexture(void* buffer, void*)
{
    delete[] static_cast<char*>(buffer);
    return 0;
}

struct Scene {
    int tile = -1;
    int unit = -1;
};

bool Start(Scene& s)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    kit::test::Reset();
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0) return false;
    s.tile = MV1LoadModelFromMem(kTile, static_cast<int>(std::strlen(kTile)), ReadTexture, ReleaseTexture, nullptr);
    if (s.tile <= 0) return false;
    MV1SetRotationXYZ(s.tile, VGet(-DX_PI_F / 2, 0, 0));
    MV1SetScale(s.tile, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f));
    MV1SetUseZBuffer(s.tile, FALSE);
    MV1SetWriteZBuffer(s.tile, FALSE);
    s.unit = MakeScreen(54, 72, TRUE);
    SetDrawScreen(s.unit);
    DrawBox(8, 4, 46, 70, GetColor(200, 60, 60), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    return s.unit > 0;
}

void DrawFrame(const Scene& s, int frame)
{
    ClearDrawScreen();
    SetCameraNearFar(10.0f, 6000.0f);
    // The map camera at zoom 400, angle 440 (the generic script's "MoveCamera").
    SetCameraPositionAndTargetAndUpVec(VGet(320, -372.54f, 424.41f), VGet(320, 0, 240), VGet(0, -1, 0));
    const int shift = frame % 64;
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 21; ++col) {
            MV1SetPosition(s.tile, VGet(col * 64.0f - 320 - shift, 0, row * 64.0f - 320));
            MV1DrawModel(s.tile);
        }
    for (int i = 0; i < 20; ++i)
        DrawLine3D(VGet(i * 64.0f - 32, 0, -352), VGet(i * 64.0f - 32, 0, 688), GetColor(0, 0, 0));
    for (int i = 0; i < 60; ++i)
        DrawBillboard3D(VGet((i * 97) % 640 * 1.0f, 0, (i * 61) % 480 * 1.0f), 0.5f, 0.5f, 54, 0, s.unit, TRUE);
    ScreenFlip();
}

void BM_Kit3DMapFrame(benchmark::State& state)
{
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    int frame = 0;
    DrawFrame(s, frame++); // buffers and textures made before timing
    for (auto _ : state) DrawFrame(s, frame++);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    kit::test::Reset();
}

} // namespace

BENCHMARK(BM_Kit3DMapFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
