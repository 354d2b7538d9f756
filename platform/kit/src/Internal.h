// Internals shared by the kit's sources. Not part of the public surface.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Gl.h"
#include "kit/Types.h"

struct SDL_Window;

namespace kit::detail {

// ---------------------------------------------------------------------------
// Pixels

struct PendingPng;

// A decoded picture: RGBA bytes, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool hasAlphaChannel = false; // the file carried alpha (else the trans colour applies)
    // A PNG whose pixels are decoded on first use (DecodeLater): rgba stays
    // empty until EnsureDecoded.
    std::shared_ptr<PendingPng> pending;
};

// Decodes a PNG or TGA file image. False on anything it cannot read.
bool DecodeImage(const void* data, std::size_t size, Pixels& out);
// A PNG file image read as far as its size and alpha, its chunks checked
// whole (lengths, checksums, IHDR first, image data, IEND last), and a copy of
// the file kept to decode the pixels when they are first needed. Other
// images are decoded at once (DecodeImage). False on anything it cannot read.
bool DecodeLater(const void* data, std::size_t size, Pixels& out);
// DecodeImage, except for a large PNG without interlacing (16 MiB or more
// decoded, Core::largePictureBytes), which is read as DecodeLater reads it.
bool DecodeLargeLater(const void* data, std::size_t size, Pixels& out);
// The pixels of a picture made by DecodeLater, decoded now if they are not
// yet (any thread; the decoding is done once). Pixels that turn out not to
// decode after all are left transparent black, with a diagnostic line.
void EnsureDecoded(const Pixels& pixels);
// Rows first .. first + count - 1 of a picture made by DecodeLater into `out`
// (RGBA, width * 4 bytes a row), read from the file as far as they need
// (any thread). Rows that do not decode come out transparent black, with a
// diagnostic line.
void DecodeRows(const Pixels& pixels, int first, int count, std::uint8_t* out);
bool EncodePng(const std::string& hostPath, const std::uint8_t* rgba, int width, int height);

// ---------------------------------------------------------------------------
// Pictures and graphs

// One texture of a picture. A picture wider or taller than the texture limit
// is covered by several; each texture holds its core region plus a border of
// one pixel copied from the neighbours so that filtering is seamless.
struct Tile {
    int coreX = 0, coreY = 0, coreW = 0, coreH = 0; // region of the picture this tile draws
    int texX = 0, texY = 0, texW = 0, texH = 0;     // region of the picture the texture holds
    GLuint texture = 0;
};

// The pixel store behind one or more graphs. CPU pixels (for decoded pictures)
// are immutable except through FillGraph and GetDrawScreenGraph; the GPU side
// is created lazily and touched only on the drawing thread. Once a decoded
// picture has its textures its CPU pixels are released: later writes go to the
// textures, and a rebuild of the tiles reads them back.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // empty for screens and once uploaded
    // A graph made from a rectangle of a soft image shares the soft image's
    // pixels (never written again) until its first upload, instead of holding
    // a copy in rgba: the rectangle at (sourceX, sourceY) of source.
    std::shared_ptr<const Pixels> source;
    int sourceX = 0, sourceY = 0;
    bool useAlpha = true; // the alpha channel counts when drawn with transparency
    // A large picture loaded from a file (source, pending decoding) that
    // rectangle draws upload band by band of rows as they first reach them;
    // every other use decodes and uploads it whole.
    bool banded = false;
    bool transApplies = false; // the trans colour still has to be applied to source pixels
    std::uint8_t trans[3] = {0, 0, 0};
    bool isScreen = false; // a render target (MakeScreen / MakeGraph)

    // Drawing thread only.
    std::vector<Tile> tiles;
    bool uploaded = false;
    // Every texel uploaded from the CPU's pixels has alpha 255 (false for
    // screens, bands and pixels written on the GPU): drawn with transparency,
    // such a picture covers what lies below as an opaque one does.
    bool opaqueTexels = false;
    // Where the uploaded pixels are opaque when not all of them are: the
    // blocks of 4 x 4 texels that hold a texel with alpha below 255, counted
    // from the top left corner (a summed-area table with rows of
    // opaqueBlocksW + 1 entries). Empty where nothing is known (screens,
    // bands, pixels written on the GPU, small and very large pictures).
    std::vector<std::uint32_t> clearBlocks;
    int opaqueBlocksW = 0;
    // The largest rectangle of those blocks whose texels all have alpha 0
    // ([holeX0, holeX1) x [holeY0, holeY1) in picture pixels; empty when
    // nothing is known): alpha blending leaves what lies below it as it is.
    int holeX0 = 0, holeY0 = 0, holeX1 = 0, holeY1 = 0;
    bool dirty = false; // CPU pixels changed since upload
    int uploadedLimit = 0;
    GLuint fbo = 0;
    GLuint depth = 0;
    bool depthCleared = false; // a screen's depth and stencil hold their cleared values
    int filter = -1;
    unsigned context = 0; // the context (counted by the kit) that made fbo and depth

    ~Picture();
};

struct GraphInfo {
    std::shared_ptr<Picture> picture;
    int x = 0, y = 0, w = 0, h = 0; // the rectangle of the picture this graph shows
};

// The GL depth test of a DX_CMP_ comparison; any other value is less-or-equal.
GLenum DepthFunc(int cmp);

// Handle table. Thread-safe.
int AddGraph(std::shared_ptr<Picture> picture, int x, int y, int w, int h);
bool GetGraph(int handle, GraphInfo& out);
bool RemoveGraph(int handle);
void RemoveAllGraphs();
int CountGraphs();

// Makes a picture from decoded pixels, applying the trans colour to pictures
// without an alpha channel, and the reverse flag.
std::shared_ptr<Picture> MakePicture(Pixels&& pixels, bool reverseX);
// A banded picture from pixels made by DecodeLater (else as MakePicture).
std::shared_ptr<Picture> MakeBandedPicture(Pixels&& pixels);

// GPU objects released by any thread are deleted on the drawing thread.
void QueueTextureDelete(GLuint texture);
void QueueFramebufferDelete(GLuint fbo, GLuint depthRenderbuffer);
void RunQueuedDeletes();

// Drawing thread: makes the textures of a picture (no-op when current).
bool EnsureUploaded(Picture& picture);
// Drawing thread: makes the textures of a banded picture that rows top ..
// bottom - 1 need (the picture whole when it is not banded).
bool EnsureUploadedRows(Picture& picture, int top, int bottom);
// Drawing thread: makes the framebuffer of a screen picture.
bool EnsureFramebuffer(Picture& picture);
// Whether every uploaded texel of the picture's rectangle [x0, x1) x [y0, y1)
// has alpha 255, as far as the picture knows (false when it cannot tell).
bool OpaqueIn(const Picture& picture, int x0, int y0, int x1, int y1);

// ---------------------------------------------------------------------------
// Core state

// Pictures of this many bytes or more decoded are loaded in bands (DecodeLargeLater).
constexpr std::uint64_t kLargePictureBytes = 16u << 20;

struct Core {
    // Settings (any time).
    int screenW = 640, screenH = 480, colorBits = 32, refreshRate = 60;
    bool windowed = true, resizable = false, showCursor = true, multiThread = false, alwaysRun = false;
    bool waitVSync = true;
    std::string titleCp932 = "DxLib";
    int backR = 0, backG = 0, backB = 0;
    void (*restoreCallback)(void*) = nullptr;
    void* restoreData = nullptr;
    void (*restoreCallbackPlain)() = nullptr;
    // Settings of the original graphics API: kept and reported, no other effect.
    int direct3DVersion = 0;
    int applicationLog = TRUE;
    int screenModeResetFlag = TRUE;
    int emulation320x240 = FALSE;
    int basicGraphDraw3DDeviceMethod = FALSE;
    RECT windowDrawRect{0, 0, 0, 0};
    std::atomic<void*> resourceModule{nullptr};

    // Life.
    bool initialised = false;
    std::thread::id glThread;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool vsyncActive = false;
    bool quitRequested = false;
    GLint maxTextureSize = 0;

    // Frame.
    int flipCount = 0;
    double nextFrameMs = 0;

    // Seams.
    bool stepClock = false;
    std::int64_t stepClockMs = 0;
    int injectedPad = -1;
    std::vector<std::pair<int, int>> inputScript; // frame, bits (sorted)
    bool inputScriptActive = false;
    std::string captureDir;
    std::vector<int> captureFrames;
    int quitAfterFrames = -1;
    int maxTextureOverride = 0;
    std::uint64_t largePictureBytes = kLargePictureBytes; // DecodeLargeLater's threshold
    bool flushEveryDraw = false;                          // every draw goes to GL on its own (batches of one)
    bool leaveOutClearHoles = true;                       // a blended draw leaves its picture's clear hole out
    std::uint64_t glDrawCalls = 0;                        // GL draws and blits of every target since the window opened
    // WatchDraws: false leaves a draw out (graph -1 for a string).
    std::function<bool(int graph, bool text, float left, float top, float right, float bottom)> drawWatcher;
    std::function<void(int)> flipHook; // kit::test::SetFlipHook
};

Core& GetCore();
bool OnGlThread();
int TextureLimit(); // the tile limit in force

// ---------------------------------------------------------------------------
// Renderer (drawing thread)

struct Vertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
    float opaque; // 1: ignore the texture's alpha
};

struct DrawState {
    int blendMode = DX_BLENDMODE_NOBLEND;
    int blendParam = 255;
    int drawMode = DX_DRAWMODE_NEAREST;
    int brightR = 255, brightG = 255, brightB = 255;
    int drawScreen = DX_SCREEN_BACK;
    RECT area{0, 0, 640, 480};
    int blendGraph = -1, blendBorder = 0, blendRange = 255, blendX = 0, blendY = 0;
    bool useZ = false, writeZ = false;
    int zCmp = DX_CMP_LESSEQUAL;
    int zBias = 0;
    bool useZ3D = false, writeZ3D = false;
    int zCmp3D = DX_CMP_LESSEQUAL;
    int zBias3D = 0;
    float drawZ = 0.2f;
    bool alphaTest = false;
    bool noBlendModeParam = false;
    bool useGraphAlphaChannel = false;
    int transR = 0, transG = 0, transB = 0;
    bool useTransColor = true;
    bool leftUpTrans = false;
    bool useAlphaChannelCreate = false;
    bool drawValidCreate = false;
    int maxAnisotropy = 0;
};

DrawState& State();

bool RendererInit();
void RendererShutdown();
// Sends the queued draws to GL: Flush both halves, Flush2D and Flush3D one.
// At most one half has draws queued at a time (queuing in one sends the other).
void Flush();
void Flush2D();
void Flush3D();
// A whole clear of the back buffer waits for what needs it (ClearTarget):
// GL draws onto the back buffer are preceded by BeforeDrawingOnTarget, and
// Flush sends it too.
void BeforeDrawingOnTarget();
void SendPendingClear();
void EndFrameStreams3D();
// Ends a frame for the stream buffers (ScreenFlip, after the last flush).
void EndFrameStreams();

// A vertex stream: one buffer object written front to back and reused from
// its start once full, so that no draw makes GL allocate a store. Fences
// placed at the end of every frame tell when GL has finished reading the part
// about to be written again. Drawing thread only.
class StreamRing {
public:
    bool Create(std::size_t capacity);
    void Destroy();
    // Copies bytes in and returns their offset, a multiple of `align`. Writes
    // through GL_COPY_WRITE_BUFFER, so no vertex array's bindings change.
    std::size_t Write(const void* data, std::size_t bytes, std::size_t align);
    // The end of a frame: a fence for what was written so far.
    void Mark();
    GLuint Buffer() const { return buffer_; }

private:
    struct Fence {
        GLsync sync;
        std::uint64_t lap;
        std::size_t head;
    };
    void WaitBefore(std::size_t end);
    void DropFences();
    GLuint buffer_ = 0;
    std::size_t capacity_ = 0, head_ = 0;
    std::uint64_t lap_ = 0;
    bool written_ = false; // since the last fence
    std::vector<Fence> fences_;
};

// The current draw target: its size and framebuffer (binds nothing).
void TargetSize(int& w, int& h);

// Z-buffer mask writes: none, write 0 (mask), write 1 (clear).
enum class ZWrite { None, Mask, Clear };

// Queues textured triangles with the current state. texture 0 draws untextured.
void PushTriangles(GLuint texture, const Vertex* v, int count, ZWrite zwrite = ZWrite::None, int filterOverride = -1);
// Queues a quad: corners q[0] to q[3] in order around it, drawn as (0, 1, 2) and (0, 2, 3).
void PushQuad(GLuint texture, const Vertex (&q)[4], ZWrite zwrite = ZWrite::None, int filterOverride = -1);

// Draws a rectangle (sx, sy, sw, sh) of a graph onto the quad p[0..3]
// (top left, top right, bottom right, bottom left of the source).
bool DrawGraphQuad(int handle, float sx, float sy, float sw, float sh, const float (&px)[4], const float (&py)[4],
                   bool trans, ZWrite zwrite = ZWrite::None);
// Source-space variant for arbitrary triangles: (u, v) in pixels of the graph.
bool DrawGraphTriangles(int handle, const Vertex* v, int count, bool trans);

// The current colour for shapes: colour × brightness, alpha from the blend parameter.
Vertex ShapeVertex(float x, float y, unsigned int color);
void PushShapeTriangles(const Vertex* v, int count, ZWrite zwrite = ZWrite::None);

// Drawing thread: the texture of a graph for use outside the 2D batches (a
// model's texture swapped for a graph, a MakeScreen image as a texture), with
// the graph's rectangle in texture coordinates. False for a bad handle or a
// picture split into tiles. The picture stays alive while `keep` is held.
bool GraphTexture(int handle, GLuint& texture, float& u0, float& v0, float& u1, float& v1, bool& useAlpha,
                  std::shared_ptr<Picture>& keep);

// Binds the current target's framebuffer and returns its GL name (0 when none).
GLuint BindTarget();
// The current target's depth is tested or written by a draw: its next clear
// clears it again.
void MarkTargetDepthUsed();
// The stencil's write mask for what comes next: clears (and copies with
// depth) write it whole; draws write none while covered draws run
// (BeginCoveredDraws), so that the renderer tests it before shading.
void StencilWrites(bool clearing);
bool ReadTarget(std::vector<std::uint8_t>& rgba, int& w, int& h);
// One pixel of the current draw screen (rows as ReadTarget gives them).
bool ReadTargetPixel(int x, int y, std::uint8_t rgba[4]);
GLuint BackFramebuffer();
GLuint BackTexture();
void ClearTarget(const RECT* rect);
// Draws go to this picture (a screen picture of the back buffer's size)
// instead of the draw screen's while it is set; null gives them back to the
// draw screen. Sends what is queued first. Kept pictures (DrawCache.cpp) only.
void SetTargetOverride(std::shared_ptr<Picture> picture);
// True when the draw screen is the back buffer and nothing has been drawn on
// it since it was last cleared whole (what is queued is sent first).
bool BackBufferClean();
// Copies a picture of the back buffer's size onto the back buffer whole:
// colour, and depth and stencil too when withDepth. False when it cannot.
bool CopyToBack(Picture& from, bool withDepth);

// Blending for a blend mode (glBlendFunc and friends); returns the full
// shader's mode for it (see Render.cpp).
int ApplyBlend(int mode, bool targetAlpha);
// A linked shader program, or 0 (the reason is printed to standard error).
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label);

// ---------------------------------------------------------------------------
// The 3D half (src/3d)

void Reset3DCamera();     // the default camera for the current draw screen
void Shutdown3D();        // deletes every model and the 3D pass's GL objects
void Reset3DSettings();   // lights, materials and model load settings back to their defaults
void DrawCacheShutdown(); // drops the kept pictures of cached draws (their GL names go with the context)

// ---------------------------------------------------------------------------
// Fonts and input

void FontsShutdownGpu();
void FontsReset();
void InputInit();
void InputShutdown();
void InputHandleEvent(const void* sdlEvent);

// Soft images.
void SoftImagesReset();

// One line to the diagnostic handler (kit::SetDiagnosticHandler).
void Diagnostic(const std::string& line);

} // namespace kit::detail
