// The kit's 2D frame: 2,000 alpha-blended 32x32 sprites from one sheet plus 40
// strings on a 640x480 back buffer, presented offscreen, measured against the
// same frame written directly against OpenGL 3.3 core (BM_RawGLFrame), and
// the calling thread's cost of one sprite draw (BM_KitDrawGraph) beside the
// same sprites in raw GL (BM_RawGLDrawSprites).
//
//   SDL_VIDEODRIVER=offscreen ./bench_kit
//
// Every timed frame ends with glFinish after presenting, so rasterization
// counts. llvmpipe rasterizes on the drawing thread (LP_NUM_THREADS=0), as
// the kit runs it in the game, unless the environment says otherwise. For one
// core, pin the whole process: taskset -c 0 ./bench_kit
// The kit's frame reports how many pixels change when every draw is sent to
// GL on its own (0: batching draws exactly what one call at a time draws);
// the raw frame, run after it, reports kit/raw (the ratio of the two real
// times per frame) and how many of its pixels differ from the kit's (see
// Baseline.h).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "Baseline.h"

namespace {

constexpr int kSprites = 2000;
constexpr int kStrings = 40;
constexpr int kSheet = 256;
constexpr int kFontSize = 20;
const char* kText = "Level 12  HP 34/40";

// A 256x256 sheet of 8x8 cells, each a soft disc of its own colour.
std::vector<std::uint8_t> SheetPixels()
{
    std::vector<std::uint8_t> rgba(kSheet * kSheet * 4);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            int cx = x % 32 - 16, cy = y % 32 - 16, cell = (y / 32) * 8 + x / 32;
            int a = 255 - (cx * cx + cy * cy) * 255 / 256;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSheet + x) * 4];
            p[0] = static_cast<std::uint8_t>((cell * 37) & 255);
            p[1] = static_cast<std::uint8_t>((cell * 91) & 255);
            p[2] = static_cast<std::uint8_t>((cell * 53) & 255);
            p[3] = static_cast<std::uint8_t>(a < 0 ? 0 : a);
        }
    return rgba;
}

int SpriteX(int i, int frame) { return (i * 97 + frame * 3) % 640 - 16; }
int SpriteY(int i, int frame) { return (i * 61 + frame) % 480 - 16; }
int TextX(int i) { return (i % 4) * 160; }
int TextY(int i) { return (i / 4) * 46; }

std::string FontPath() { return std::string(TAVRIN_RUN_DIR) + "/alead.data"; }

void Environment()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
}

// --- the kit ----------------------------------------------------------------

struct Scene {
    int cells[64] = {};
    int font = -1;
};

bool Start(Scene& s)
{
    Environment();
    kit::test::Reset();
    SetGraphMode(640, 480, 32);
    SetWaitVSyncFlag(FALSE);
    if (DxLib_Init() != 0 || !rawgl::Load()) return false;
    std::vector<std::uint8_t> sheetPixels = SheetPixels();
    int soft = MakeARGB8ColorSoftImage(kSheet, kSheet);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            const std::uint8_t* p = &sheetPixels[(static_cast<std::size_t>(y) * kSheet + x) * 4];
            DrawPixelSoftImage(soft, x, y, p[0], p[1], p[2], p[3]);
        }
    int sheet = CreateGraphFromSoftImage(soft);
    DeleteSoftImage(soft);
    for (int i = 0; i < 64; ++i) s.cells[i] = DerivationGraph((i % 8) * 32, (i / 8) * 32, 32, 32, sheet);
    AddFontResourceExA(FontPath().c_str(), FR_PRIVATE, nullptr);
    s.font = CreateFontToHandle("azuki_font", kFontSize, 4, DX_FONTTYPE_ANTIALIASING);
    return s.cells[63] > 0 && s.font > 0;
}

void DrawSprites(const Scene& s, int frame)
{
    for (int i = 0; i < kSprites; ++i) DrawGraph(SpriteX(i, frame), SpriteY(i, frame), s.cells[i % 64], TRUE);
}

void DrawFrame(const Scene& s, int frame)
{
    ClearDrawScreen();
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
    DrawSprites(s, frame);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    for (int i = 0; i < kStrings; ++i) DrawStringToHandle(TextX(i), TextY(i), kText, GetColor(255, 255, 255), s.font);
    ScreenFlip();
    rawgl::glFinish();
}

void BM_KitFrame(benchmark::State& state)
{
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    // Frame 0 (glyphs and textures are made) is not timed.
    baseline::KitFrames(state, "sprites", [&](int frame) { DrawFrame(s, frame); });
    kit::test::Reset();
}
BENCHMARK(BM_KitFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Calling-thread CPU of one DrawGraph of a 32x32 sprite: 10,000 draws, no
// presenting (the kit sends its batch to GL when its stream buffer fills),
// llvmpipe rasterizing on a thread of its own (RasterizerOffTheCallingThread):
// the call, the kit's queueing and llvmpipe's vertex work and binning on the
// calling thread; BM_RawGLDrawSprites gives what the same sprites cost there
// without the kit.
constexpr int kDrawsPerRound = 10000;
double gKitSecondsPerSprite = 0;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_KitDrawGraph(benchmark::State& state)
{
    baseline::RasterizerOffTheCallingThread rasterizer;
    Scene s;
    if (!Start(s)) {
        state.SkipWithError("the kit did not start");
        return;
    }
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 192);
    DrawSprites(s, 0);
    int frame = 0;
    double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerRound / kSprites; ++i) DrawSprites(s, frame++);
    }
    if (state.iterations() > 0)
        gKitSecondsPerSprite =
            (ThreadCpuSeconds() - cpuStart) / (static_cast<double>(state.iterations()) * kDrawsPerRound);
    state.counters["us_per_draw"] = baseline::MicrosecondsPerDraw(kDrawsPerRound);
    kit::test::Reset();
}
BENCHMARK(BM_KitDrawGraph)->Unit(benchmark::kMillisecond);

// --- the same frame, written directly against OpenGL ------------------------

// One vertex: pixel position, texture position (texels of the atlas), colour.
struct RawVertex {
    float x, y;
    float u, v;
    std::uint8_t r, g, b, a;
};

constexpr int kAtlas = 512; // the sheet at the top left, the glyphs below it

const char* kRawVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kRawFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0, ax = 0, ay = 0;
};

struct RawScene {
    GLuint program = 0, texture = 0, vao = 0, ibo = 0;
    rawgl::Ring ring;
    std::vector<RawVertex> text; // the 40 strings' glyph quads, made once
    std::vector<RawVertex> vertices;
};

// The strings' glyphs rendered as the kit renders them (FreeType, 8-bit
// coverage, white with coverage as alpha) into the atlas below the sheet.
bool Glyphs(std::vector<std::uint8_t>& atlas, std::vector<RawVertex>& quads)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    if (FT_New_Face(library, FontPath().c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kFontSize);
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    std::map<char, Glyph> glyphs;
    int penX = 0, penY = kSheet;
    for (const char* c = kText; *c; ++c) {
        if (glyphs.count(*c)) continue;
        Glyph g;
        if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
            g.left = face->glyph->bitmap_left;
            g.top = ascender - face->glyph->bitmap_top;
            g.w = static_cast<int>(bm.width);
            g.h = static_cast<int>(bm.rows);
            g.ax = penX;
            g.ay = penY;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    std::uint8_t* p = &atlas[(static_cast<std::size_t>(penY + y) * kAtlas + penX + x) * 4];
                    p[0] = p[1] = p[2] = 255;
                    p[3] = bm.buffer[y * bm.pitch + x];
                }
            penX += g.w + 1;
        }
        glyphs[*c] = g;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    for (int i = 0; i < kStrings; ++i) {
        int pen = 0;
        for (const char* c = kText; *c; ++c) {
            const Glyph& g = glyphs[*c];
            if (g.w > 0 && g.h > 0) {
                float x0 = static_cast<float>(TextX(i) + pen + g.left), y0 = static_cast<float>(TextY(i) + g.top);
                float x1 = x0 + g.w, y1 = y0 + g.h;
                float u0 = static_cast<float>(g.ax) / kAtlas, v0 = static_cast<float>(g.ay) / kAtlas;
                float u1 = static_cast<float>(g.ax + g.w) / kAtlas, v1 = static_cast<float>(g.ay + g.h) / kAtlas;
                quads.push_back({x0, y0, u0, v0, 255, 255, 255, 255});
                quads.push_back({x1, y0, u1, v0, 255, 255, 255, 255});
                quads.push_back({x1, y1, u1, v1, 255, 255, 255, 255});
                quads.push_back({x0, y1, u0, v1, 255, 255, 255, 255});
            }
            pen += g.advance;
        }
    }
    return true;
}

bool RawStart(RawScene& s)
{
    using namespace rawgl;
    std::vector<std::uint8_t> atlas(kAtlas * kAtlas * 4, 0);
    std::vector<std::uint8_t> sheet = SheetPixels();
    for (int y = 0; y < kSheet; ++y)
        std::copy(sheet.begin() + y * kSheet * 4, sheet.begin() + (y + 1) * kSheet * 4, atlas.begin() + y * kAtlas * 4);
    if (!Glyphs(atlas, s.text)) return false;
    s.program = Program(kRawVertex, kRawFragment);
    if (!s.program) return false;
    glUseProgram(s.program);
    glUniform2f(glGetUniformLocation(s.program, "uScreen"), 640.0f, 480.0f);
    glUniform1i(glGetUniformLocation(s.program, "uTex"), 0);
    s.texture = Texture(kAtlas, kAtlas, atlas.data(), GL_NEAREST, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    // Quads share one static index list; the vertices stream through a ring.
    const int quads = kSprites + static_cast<int>(s.text.size()) / 4;
    std::vector<GLuint> indices;
    for (int q = 0; q < quads; ++q)
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<GLuint>(q * 4 + k));
    glGenBuffers(1, &s.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    s.ring.Create(static_cast<std::size_t>(quads) * 4 * sizeof(RawVertex) * 8);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    s.vertices.reserve(static_cast<std::size_t>(quads) * 4);
    return true;
}

// Sprite i of a frame: the sheet's cell i % 64 at 192 of 255.
void SpriteQuad(std::vector<RawVertex>& out, int i, int frame)
{
    int cell = i % 64;
    float x0 = static_cast<float>(SpriteX(i, frame)), y0 = static_cast<float>(SpriteY(i, frame));
    float u0 = (cell % 8) * 32.0f / kAtlas, v0 = (cell / 8) * 32.0f / kAtlas, d = 32.0f / kAtlas;
    out.push_back({x0, y0, u0, v0, 255, 255, 255, 192});
    out.push_back({x0 + 32, y0, u0 + d, v0, 255, 255, 255, 192});
    out.push_back({x0 + 32, y0 + 32, u0 + d, v0 + d, 255, 255, 255, 192});
    out.push_back({x0, y0 + 32, u0, v0 + d, 255, 255, 255, 192});
}

void RawFrame(RawScene& s, rawgl::Context& gl, int frame)
{
    using namespace rawgl;
    glClear(GL_COLOR_BUFFER_BIT);
    s.vertices.clear();
    for (int i = 0; i < kSprites; ++i) SpriteQuad(s.vertices, i, frame);
    s.vertices.insert(s.vertices.end(), s.text.begin(), s.text.end());
    const char* base =
        reinterpret_cast<const char*>(s.ring.Write(s.vertices.data(), s.vertices.size() * sizeof(RawVertex)));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base + 8);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), base + 16);
    // One draw call per blend state: the sprites at 192, the glyphs opaque.
    glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_INT, nullptr);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.text.size() / 4 * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::size_t>(kSprites) * 6 * sizeof(GLuint)));
    gl.Swap();
    glFinish();
}

void BM_RawGLFrame(benchmark::State& state)
{
    Environment();
    rawgl::Context gl(640, 480);
    RawScene s;
    if (!gl.Ok() || !RawStart(s)) {
        state.SkipWithError("raw GL did not start");
        return;
    }
    baseline::RawFrames(state, "sprites", [&](int frame) { RawFrame(s, gl, frame); });
    s.ring.Destroy();
    rawgl::glDeleteBuffers(1, &s.ibo);
    rawgl::glDeleteVertexArrays(1, &s.vao);
    rawgl::glDeleteTextures(1, &s.texture);
    rawgl::glDeleteProgram(s.program);
}
BENCHMARK(BM_RawGLFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// BM_KitDrawGraph's 10,000 sprites in raw GL, one draw call per 2,000, no
// presenting, rasterized on llvmpipe's own thread: the calling thread's CPU
// per sprite, and kit/raw. Each round
// waits for GL and writes its vertices from the start of the same store (a
// fresh store, which Mesa clears page by page, would cost more than the
// sprites), so this is the least that llvmpipe spends on the calling thread.
void BM_RawGLDrawSprites(benchmark::State& state)
{
    using namespace rawgl;
    Environment();
    baseline::RasterizerOffTheCallingThread rasterizer;
    rawgl::Context gl(640, 480);
    RawScene s;
    if (!gl.Ok() || !RawStart(s)) {
        state.SkipWithError("raw GL did not start");
        return;
    }
    auto round = [&](int frame) {
        glFinish();
        s.ring.Rewind();
        for (int i = 0; i < kDrawsPerRound / kSprites; ++i, ++frame) {
            s.vertices.clear();
            for (int k = 0; k < kSprites; ++k) SpriteQuad(s.vertices, k, frame);
            const char* base =
                reinterpret_cast<const char*>(s.ring.Write(s.vertices.data(), s.vertices.size() * sizeof(RawVertex)));
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), base + 8);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex), base + 16);
            glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_INT, nullptr);
        }
    };
    round(0);
    int frame = 0;
    double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        round(frame);
        frame += kDrawsPerRound / kSprites;
    }
    double perSprite = state.iterations() > 0 ? (ThreadCpuSeconds() - cpuStart) /
                                                    (static_cast<double>(state.iterations()) * kDrawsPerRound)
                                              : 0;
    state.counters["us_per_draw"] = baseline::MicrosecondsPerDraw(kDrawsPerRound);
    if (gKitSecondsPerSprite > 0 && perSprite > 0) state.counters["kit_over_raw"] = gKitSecondsPerSprite / perSprite;
    glFinish();
    s.ring.Destroy();
    rawgl::glDeleteBuffers(1, &s.ibo);
    rawgl::glDeleteVertexArrays(1, &s.vao);
    rawgl::glDeleteTextures(1, &s.texture);
    rawgl::glDeleteProgram(s.program);
}
BENCHMARK(BM_RawGLDrawSprites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
