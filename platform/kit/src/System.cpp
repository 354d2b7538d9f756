// Set-up, the window and GL context, the frame, the clock and the test seams.
#include "kit/System.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Internal.h"
#include "kit/Graph.h"
#include "kit/TestSeams.h"
#include "win32/System.h"
#include "win32/Text.h"

#if __has_include("kit/Sound.h")
#include "kit/Sound.h"
#define KIT_HAS_SOUND 1
#endif

namespace kit::detail {

Core& GetCore()
{
    static Core core;
    return core;
}

bool OnGlThread() { return GetCore().initialised && std::this_thread::get_id() == GetCore().glThread; }

namespace {

double RealMs()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A quit request sent from outside a black-box run (TAVRIN_KIT_QUIT_SIGNAL):
// the next message pass reports it as if the window had been closed.
std::atomic<bool> gQuitSignal{false};

void OnQuitSignal(int) { gQuitSignal.store(true); }

// The exit code of a run whose frame captures cannot be written.
constexpr int kCaptureFailed = 2;

void ParseEnvironment(Core& c)
{
    std::string clock = win32::GetEnv("TAVRIN_KIT_CLOCK");
    if (clock == "step") c.stepClock = true;
    std::string input = win32::GetEnv("TAVRIN_KIT_INPUT");
    if (!input.empty() && !kit::test::LoadInputScript(input))
        std::fprintf(stderr, "[kit] TAVRIN_KIT_INPUT: cannot read %s\n", input.c_str());
    std::string capture = win32::GetEnv("TAVRIN_KIT_CAPTURE");
    if (!capture.empty()) {
        // A run asked to capture that cannot must not end as if it had.
        auto colon = capture.rfind(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "[kit] TAVRIN_KIT_CAPTURE: expected DIR:F1,F2,...\n");
            std::exit(kCaptureFailed);
        }
        std::vector<int> frames;
        std::stringstream list(capture.substr(colon + 1));
        std::string item;
        while (std::getline(list, item, ','))
            if (!item.empty()) frames.push_back(std::atoi(item.c_str()));
        if (!kit::test::SetCapture(capture.substr(0, colon), frames)) std::exit(kCaptureFailed);
    }
    std::string frames = win32::GetEnv("TAVRIN_KIT_FRAMES");
    if (!frames.empty()) c.quitAfterFrames = std::max(0, std::atoi(frames.c_str()));
    if (win32::GetEnv("TAVRIN_KIT_QUIT_SIGNAL") == "1") std::signal(SIGUSR1, OnQuitSignal);
}

bool Offscreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
}

void Capture(Core& c)
{
    if (c.captureDir.empty()) return;
    if (std::find(c.captureFrames.begin(), c.captureFrames.end(), c.flipCount) == c.captureFrames.end()) return;
    int saved = State().drawScreen;
    State().drawScreen = DX_SCREEN_BACK;
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (ReadTarget(rgba, w, h)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", c.flipCount);
        if (!EncodePng(c.captureDir + name, rgba.data(), w, h)) {
            std::fprintf(stderr, "[kit] capture: cannot write %s%s\n", c.captureDir.c_str(), name);
            std::fflush(stderr);
            std::_Exit(kCaptureFailed);
        }
    }
    State().drawScreen = saved;
    BindTarget();
}

// Copies the back buffer to the window, scaled to fit with bars.
void Present(Core& c)
{
    using namespace kit::gl;
    // The offscreen and dummy drivers show nothing: the back buffer is the
    // only picture there is (captures and tests read it directly). The frame
    // is still handed to the driver as a swap would, so that a software
    // renderer draws it now and frees what it held for it.
    if (Offscreen()) {
        glFlush();
        return;
    }
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(c.window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return;
    double scale = std::min(static_cast<double>(ww) / c.screenW, static_cast<double>(wh) / c.screenH);
    int dw = std::max(1, static_cast<int>(c.screenW * scale)), dh = std::max(1, static_cast<int>(c.screenH * scale));
    int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, BackFramebuffer());
    // Row 0 of the back buffer is the top of the picture; the window's is the bottom.
    glBlitFramebuffer(0, 0, c.screenW, c.screenH, dx, dy + dh, dx + dw, dy, GL_COLOR_BUFFER_BIT,
                      dw == c.screenW && dh == c.screenH ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(c.window);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    BindTarget();
}

// A sleeping 60 Hz pace where the display does not pace us: a flip returns
// no earlier than its due time, and the next one is due a period later. A
// flip that comes later than a period after its due time (the caller draws
// less often, or was held up) starts the schedule afresh from now instead of
// catching up, and it never waits for a schedule it has fallen behind.
void Pace(Core& c)
{
    if (!c.waitVSync || c.stepClock || c.vsyncActive) return;
    const double period = 1000.0 / 60.0;
    double now = RealMs();
    const double due = c.nextFrameMs;
    if (due > 0 && now < due) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - now));
        now = std::max(RealMs(), due);
    }
    c.nextFrameMs = due > 0 && now - due < period ? due + period : now + period;
}

} // namespace

} // namespace kit::detail

using namespace kit::detail;

// --- settings -------------------------------------------------------------------

int ChangeWindowMode(int windowed)
{
    GetCore().windowed = windowed != 0;
    return 0;
}

int SetGraphMode(int sizeX, int sizeY, int colorBitDepth, int refreshRate)
{
    Core& c = GetCore();
    if (sizeX <= 0 || sizeY <= 0) return -1;
    if (c.initialised) return -1; // the picture size is fixed once the window exists
    c.screenW = sizeX;
    c.screenH = sizeY;
    c.colorBits = colorBitDepth == 16 ? 16 : 32;
    c.refreshRate = refreshRate;
    State().area = RECT{0, 0, sizeX, sizeY};
    return 0;
}

int SetWindowSizeChangeEnableFlag(int flag, int)
{
    Core& c = GetCore();
    c.resizable = flag != 0;
    if (c.window) SDL_SetWindowResizable(c.window, c.resizable ? SDL_TRUE : SDL_FALSE);
    return 0;
}

int SetMainWindowText(const char* cp932Title)
{
    Core& c = GetCore();
    c.titleCp932 = cp932Title ? cp932Title : "";
    if (c.window) SDL_SetWindowTitle(c.window, win32::Cp932ToUtf8(c.titleCp932).c_str());
    return 0;
}

int SetMouseDispFlag(int show)
{
    Core& c = GetCore();
    c.showCursor = show != 0;
    if (c.initialised) SDL_ShowCursor(c.showCursor ? SDL_ENABLE : SDL_DISABLE);
    return 0;
}

int SetMultiThreadFlag(int flag)
{
    GetCore().multiThread = flag != 0;
    return 0;
}

int SetUseCharCodeFormat(int charCodeFormat) { return charCodeFormat == DX_CHARCODEFORMAT_SHIFTJIS ? 0 : -1; }
// Settings of the original graphics API: kept and reported, no other effect.
int SetUseDirect3DVersion(int version)
{
    GetCore().direct3DVersion = version;
    return 0;
}
int GetUseDirect3DVersion() { return GetCore().direct3DVersion; }
int SetOutApplicationLogValidFlag(int flag)
{
    GetCore().applicationLog = flag;
    return 0;
}
int GetOutApplicationLogValidFlag() { return GetCore().applicationLog; }

int SetAlwaysRunFlag(int flag)
{
    GetCore().alwaysRun = flag != 0;
    return 0;
}

int SetChangeScreenModeGraphicsSystemResetFlag(int flag)
{
    GetCore().screenModeResetFlag = flag;
    return 0;
}
int GetChangeScreenModeGraphicsSystemResetFlag() { return GetCore().screenModeResetFlag; }

int SetWaitVSyncFlag(int flag)
{
    Core& c = GetCore();
    c.waitVSync = flag != 0;
    if (c.initialised) c.vsyncActive = SDL_GL_SetSwapInterval(c.waitVSync ? 1 : 0) == 0 && c.waitVSync && !Offscreen();
    return 0;
}

int GetWaitVSyncFlag() { return GetCore().waitVSync ? TRUE : FALSE; }

// --- life -------------------------------------------------------------------------

namespace {

// glibc gives the top of its heap back to the system once more than its trim
// threshold lies free there, and takes it again on the next allocation as
// fresh pages that fault in one by one. The software renderer (llvmpipe)
// allocates its scene memory for every flush, some 32 KB for each change of
// texture or blend mode between two draws, and frees it once it has
// rasterized: at glibc's default threshold each such change cost about nine
// fresh pages, 210-490 us of CPU. Thresholds set here keep a frame's worth in
// the heap (3-10 us a change); blocks of 4 MB and more (decoded pictures) still
// come from the system and go back to it when freed. Tunables the user set
// (GLIBC_TUNABLES) win.
void KeepFrameMemory()
{
#if defined(__GLIBC__)
    const std::string tunables = win32::GetEnv("GLIBC_TUNABLES");
    if (tunables.find("mmap_threshold") == std::string::npos) mallopt(M_MMAP_THRESHOLD, 4 << 20);
    if (tunables.find("trim_threshold") == std::string::npos) mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

} // namespace

int DxLib_Init()
{
    Core& c = GetCore();
    if (c.initialised) return 0;
    ParseEnvironment(c);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Mesa's software renderer (llvmpipe) rasterizes on the thread that
    // flushes, not on threads of its own. Its rasterizer threads race with the
    // caller over a fence's life (Mesa 22.3): the thread that finishes a scene
    // counts the fence as signalled before it broadcasts and unlocks the
    // fence's mutex, and the caller, which reads that count without the mutex,
    // may free the fence in between. The rasterizer then writes into freed
    // memory (its condition variable's and mutex's words), which by then
    // belongs to someone else: a Lua table's size, a heap chunk's links. It
    // takes the rasterizer being preempted inside that window, so it showed
    // only on a loaded machine, as heap corruption found much later or as a
    // rasterizer stuck in the broadcast for ever. A 640 x 480 picture gains
    // nothing from the threads anyway: a 2D frame took 20-20.5 ms with none
    // and 20-24 ms with one, a 3D map frame 4.5-5.2 ms against 5.8-6.1 ms, and
    // the process spent less CPU on each. The user's own LP_NUM_THREADS wins;
    // other GL drivers do not read it.
    ::setenv("LP_NUM_THREADS", "0", 0);
    KeepFrameMemory();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "[kit] SDL video: %s\n", SDL_GetError());
        return -1;
    }
    // Without a display SDL falls back on a driver that shows nothing: a game
    // started so (over SSH, on a server) would run unseen and never end. Only
    // a driver named on purpose runs without a window.
    if (win32::GetEnv("SDL_VIDEODRIVER").empty() && Offscreen()) {
        std::fprintf(stderr,
                     "[kit] no display to open the window on; to run without one, set SDL_VIDEODRIVER=offscreen\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (c.resizable ? SDL_WINDOW_RESIZABLE : 0);
    c.window = SDL_CreateWindow(win32::Cp932ToUtf8(c.titleCp932).c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, c.screenW, c.screenH, flags);
    if (!c.window) {
        std::fprintf(stderr, "[kit] window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    c.context = SDL_GL_CreateContext(c.window);
    if (!c.context || SDL_GL_MakeCurrent(c.window, c.context) != 0 || !kit::gl::Load()) {
        std::fprintf(stderr, "[kit] OpenGL 3.3 core: %s\n", SDL_GetError());
        if (c.context) SDL_GL_DeleteContext(c.context);
        SDL_DestroyWindow(c.window);
        c.window = nullptr;
        c.context = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    c.glThread = std::this_thread::get_id();
    c.initialised = true;
    kit::gl::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c.maxTextureSize);
    c.vsyncActive = c.waitVSync && !Offscreen() && SDL_GL_SetSwapInterval(1) == 0;
    if (!c.waitVSync) SDL_GL_SetSwapInterval(0);
    if (!RendererInit()) {
        std::fprintf(stderr, "[kit] renderer could not start\n");
        DxLib_End();
        return -1;
    }
    Reset3DCamera();
    SDL_ShowCursor(c.showCursor ? SDL_ENABLE : SDL_DISABLE);
    InputInit();
    c.flipCount = 0;
    c.glDrawCalls = 0;
    c.quitRequested = false;
    c.nextFrameMs = 0;
    ClearDrawScreen();
    kit::test::Trace("window " + std::to_string(kit::test::ProcessMilliseconds()));
    return 0;
}

int DxLib_End()
{
    Core& c = GetCore();
#ifdef KIT_HAS_SOUND
    kit::audio::Shutdown();
#endif
    if (!c.initialised) return 0;
    Flush();
    Shutdown3D();
    InitGraph();
    FontsShutdownGpu();
    SoftImagesReset();
    RendererShutdown();
    InputShutdown();
    RunQueuedDeletes();
    c.initialised = false; // from here on, queued GL objects are dropped with the context
    SDL_GL_DeleteContext(c.context);
    SDL_DestroyWindow(c.window);
    c.context = nullptr;
    c.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    RunQueuedDeletes();
    return 0;
}

int DxLib_IsInit() { return GetCore().initialised ? TRUE : FALSE; }

int ProcessMessage()
{
    Core& c = GetCore();
    if (!c.initialised) return -1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) c.quitRequested = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) c.quitRequested = true;
        InputHandleEvent(&e);
    }
    if (c.quitAfterFrames >= 0 && c.flipCount >= c.quitAfterFrames) c.quitRequested = true;
    if (gQuitSignal.exchange(false)) c.quitRequested = true;
    return c.quitRequested ? -1 : 0;
}

int ScreenFlip()
{
    Core& c = GetCore();
    if (!c.initialised || !OnGlThread()) return -1;
    Flush();
    EndFrameStreams();
    Capture(c);
    Present(c);
    RunQueuedDeletes();
    Pace(c);
    ++c.flipCount;
    if (c.stepClock) c.stepClockMs += 16;
    if (c.flipHook) c.flipHook(c.flipCount);
    return 0;
}

int GetNowCount(int)
{
    Core& c = GetCore();
    if (c.stepClock) return static_cast<int>(c.stepClockMs & 0x7FFFFFFF);
    return static_cast<int>(static_cast<std::int64_t>(RealMs()) & 0x7FFFFFFF);
}

int GetColorBitDepth() { return GetCore().colorBits; }

int GetScreenState(int* sizeX, int* sizeY, int* colorBitDepth)
{
    const Core& c = GetCore();
    if (sizeX) *sizeX = c.screenW;
    if (sizeY) *sizeY = c.screenH;
    if (colorBitDepth) *colorBitDepth = c.colorBits;
    return 0;
}

int GetVideoMemorySize(int* allSize, int* freeSize)
{
    // GL has no portable query; answer from the driver's extension when present
    // (GL_NVX_gpu_memory_info, GL_ATI_meminfo), else a fixed 256 MiB, which is
    // what a software renderer can take from system memory.
    constexpr int kDefault = 256 * 1024 * 1024;
    int total = kDefault, available = kDefault;
    if (GetCore().initialised && OnGlThread()) {
        using namespace kit::gl;
        while (glGetError() != GL_NO_ERROR) {
        }
        GLint kb = 0;
        glGetIntegerv(0x9048 /* GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &kb);
        if (glGetError() == GL_NO_ERROR && kb > 0) {
            total = static_cast<int>(std::min<long long>(static_cast<long long>(kb) * 1024, 0x7FFFFFFF));
            GLint freeKb = 0;
            glGetIntegerv(0x9049 /* GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX */, &freeKb);
            available = glGetError() == GL_NO_ERROR && freeKb > 0
                            ? static_cast<int>(std::min<long long>(static_cast<long long>(freeKb) * 1024, 0x7FFFFFFF))
                            : total;
        }
    }
    if (allSize) *allSize = total;
    if (freeSize) *freeSize = available;
    return 0;
}

int GetFreeVideoMemorySize()
{
    int freeSize = 0;
    GetVideoMemorySize(nullptr, &freeSize);
    return freeSize;
}

int SetGraphicsDeviceRestoreCallbackFunction(void (*callback)(void*), void* callbackData)
{
    Core& c = GetCore();
    c.restoreCallback = callback;
    c.restoreData = callbackData;
    return 0;
}

int SetRestoreGraphCallback(void (*callback)())
{
    GetCore().restoreCallbackPlain = callback;
    return 0;
}

int SetResourceModule(HMODULE module)
{
    GetCore().resourceModule.store(module);
    return 0;
}

HMODULE GetResourceModule() { return static_cast<HMODULE>(GetCore().resourceModule.load()); }

// --- test seams ---------------------------------------------------------------------

namespace kit::test {

bool ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) { return ReadTarget(rgba, width, height); }

std::uint32_t ReadPixel(int x, int y)
{
    // One pixel read alone: tests scan thousands of them, and a whole frame per
    // pixel is slow, above all under the address sanitizer's allocator.
    std::uint8_t p[4] = {};
    if (!ReadTargetPixel(x, y, p)) return 0;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void SetClockMode(ClockMode mode) { GetCore().stepClock = mode == ClockMode::Step; }

ClockMode GetClockMode() { return GetCore().stepClock ? ClockMode::Step : ClockMode::Real; }

void InjectPad(int bits) { GetCore().injectedPad = bits; }

bool LoadInputScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return false;
    std::vector<std::pair<int, int>> script;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long long frame = 0, bits = 0;
        if (!(fields >> frame >> bits) || frame < 0) {
            std::fprintf(stderr, "[kit] %s:%d: expected \"FRAME BITS\"\n", path.c_str(), lineNo);
            continue;
        }
        script.emplace_back(static_cast<int>(frame), static_cast<int>(bits));
    }
    std::stable_sort(script.begin(), script.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Core& c = GetCore();
    c.inputScript = std::move(script);
    c.inputScriptActive = true;
    return true;
}

bool SetCapture(const std::string& directory, const std::vector<int>& frames)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "[kit] capture: cannot make the folder %s%s%s\n", directory.c_str(), error ? ": " : "",
                     error ? error.message().c_str() : "");
        return false;
    }
    Core& c = GetCore();
    c.captureDir = directory;
    c.captureFrames = frames;
    return true;
}

void SetQuitAfterFrames(int frames) { GetCore().quitAfterFrames = frames; }

int FlipCount() { return GetCore().flipCount; }

void TriggerGraphicsRestore()
{
    Core& c = GetCore();
    if (c.restoreCallback) c.restoreCallback(c.restoreData);
    if (c.restoreCallbackPlain) c.restoreCallbackPlain();
}

void RequestQuit() { GetCore().quitRequested = true; }

void SetMaxTextureSize(int size) { GetCore().maxTextureOverride = std::max(0, size); }

int GetMaxTextureSize() { return TextureLimit(); }

void SetLargePictureBytes(std::uint64_t bytes) { GetCore().largePictureBytes = bytes > 0 ? bytes : kLargePictureBytes; }

void SetFlushEveryDraw(bool flag)
{
    if (GetCore().initialised && OnGlThread()) Flush();
    GetCore().flushEveryDraw = flag;
}

void SetLeaveOutClearHoles(bool flag) { GetCore().leaveOutClearHoles = flag; }

int GlDrawCalls() { return static_cast<int>(GetCore().glDrawCalls); }

void Reset()
{
    DxLib_End();
    InitGraph();
    FontsReset();
    SoftImagesReset();
    Shutdown3D();
    Core& c = GetCore();
    c.~Core();
    new (&c) Core();
    State() = DrawState{};
    Reset3DSettings();
}

void WatchDraws(std::function<bool(const DrawnThing&)> watcher)
{
    if (!watcher) {
        GetCore().drawWatcher = nullptr;
        return;
    }
    GetCore().drawWatcher = [watcher](int graph, bool text, float left, float top, float right, float bottom) {
        return watcher(DrawnThing{graph, text, left, top, right, bottom});
    };
}
void SetFlipHook(std::function<void(int flips)> hook) { GetCore().flipHook = std::move(hook); }

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
    if (rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    return EncodePng(path, rgba.data(), width, height);
}

} // namespace kit::test
