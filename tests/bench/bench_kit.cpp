// The kit's 2D frame: 2,000 alpha-blended 32x32 sprites from one sheet plus 40
// strings on a 640x480 back buffer, presented offscreen. Target: 250 frames
// per second or more on one core with Mesa's software GL.
//
//   SDL_VIDEODRIVER=offscreen ./bench_kit
//
// llvmpipe rasterizes on one thread of its own (LP_NUM_THREADS=1) unless the
// environment says otherwise: its inline mode (0) is several times slower.
// For one core, pin the whole process: taskset -c 0 ./bench_kit
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "DxLib.h"
#include "kit/TestSeams.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kStrings = 40;

struct Scene {
    int cells[64] = {};
    int font = -1;
};

bool Start(Scene& s)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    kit::test::Reset();
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0) return false;
    // A 256x256 sheet of 8x8 cells, each a soft disc of its own colour.
    int soft = MakeARGB8ColorSoftImage(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int cx = x % 32 - 16, cy = y % 32 - 16, cell = (y / 32) * 8 + x / 32;
            int a = 255 - (cx * cx + cy * cy) * 255 / 256;
            DrawPixelSoftImage(soft, x, y, (cell * 37) & 255, (cell * 91) & 255, (cell * 53) & 255, a < 0 ? 0 : a);
        }
    int sheet = CreateGraphFromSoftImage(soft);
    DeleteSoftImage(soft);
    for (int i = 0; i < 64; ++i) s.cells[i] = DerivationGraph((i % 8) * 32, (i / 8) * 32, 32, 32, sheet);
    std::string font = std::string(TAVRIN_RUN_DIR) + "/alead.data";
    AddFontResourceExA(font.c_str(), FR_PRIVATE, nullptr);
    s.font = CreateFontToHandle("azuki_font", 20, 4, DX_FONTTYPE_ANTIALIASING);
    return s.cells[63] > 0 && s.font > 0;
}

void DrawFrame(const Scene& s, int frame)
{
    ClearDrawScreen();
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
    for (int i = 0; i < kSprites; ++i) {
        int x = (i * 97 + frame * 3) % 640 - 16, y = (i * 61 + frame) % 480 - 16;
        DrawGraph(x, y, s.cells[i % 64], TRUE);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    for (int i = 0; i < kStrings; ++i)
        DrawStringToHandle((i % 4) * 160, (i / 4) * 46, "Level 12  HP 34/40", GetColor(255, 255, 255), s.font);
    ScreenFlip();
}

void BM_KitFrame(benchmark::State& state)
{
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    int frame = 0;
    DrawFrame(s, frame++); // glyphs and textures made before timing
    for (auto _ : state) DrawFrame(s, frame++);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    kit::test::Reset();
}
BENCHMARK(BM_KitFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
