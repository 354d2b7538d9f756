// The main loop: loading frames while the loader runs, then per pass the
// input, the scene's move and switch, the bottom message line, and a frame
// drawn at the chosen rate with the screen shake.
#include "app/MainLoop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "DxLib.h"
#include "app/Loader.h"
#include "core/BaseState.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "kit/TestSeams.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"
#include "win32/System.h"
#include "win32/Thread.h"

int gFrameCount = 0;
int gFpsTime = 0;
int gShownFps = 0;
bool gLoaderFailed = false;

namespace {

constexpr int kLoadingSleepMs = 30;
constexpr int kMinPassMs = 16;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The frame rate the loop works with: a value that is not a divisor of 60
// (0, negative, 7, 120, ...) would make the draw test divide by zero or never
// draw, so it counts as 60.
int EffectiveFps()
{
    if (gFps <= 0 || 60 % gFps != 0) return 60;
    return gFps;
}

void RestoreThunk(void*) { RestoreGraphCallback(); }

// A random offset of a shake of amplitude n: ((r1 mod n) - (r2 mod n)) x 2.
int ShakeOffset(int amplitude)
{
    const int r1 = GetGameRand();
    const int r2 = GetGameRand();
    if (amplitude <= 0) return 0;
    return ((r1 % amplitude) - (r2 % amplitude)) * 2;
}

// Moves the whole frame by a random offset within the amplitudes, then
// shortens them by one. A negative amplitude is no shake.
void ApplyScreenShake()
{
    if (gShakeX < 0) gShakeX = 0;
    if (gShakeY < 0) gShakeY = 0;
    if (gShakeX == 0 && gShakeY == 0) return;
    const int dx = ShakeOffset(gShakeX);
    const int dy = ShakeOffset(gShakeY);
    const int copy = MakeGraph(kScreenWidth, kScreenHeight);
    if (copy != -1) {
        GetDrawScreenGraph(0, 0, kScreenWidth, kScreenHeight, copy);
        DrawGraph(dx, dy, copy, FALSE);
        DeleteGraph(copy);
    }
    if (gShakeX > 0) --gShakeX;
    if (gShakeY > 0) --gShakeY;
}

// The schedule of the passes below 60 frames per second: pass ends one
// sixtieth of a second apart, so that drawing every second or fourth pass
// presents 30 or 15 frames a second however the sleeps round.
double gPassDueMs = 0;

// Below 60 frames per second a pass lasts at least 16 ms, and ends no earlier
// than its place on the schedule. A pass that overran its place by more than
// a period starts the schedule afresh rather than hurrying the next ones. The
// wait sleeps instead of spinning; a clock that stands still while nothing is
// presented ends it after one sleep. The kit's stepped test clock moves only
// when a frame is presented, so under it the passes follow one another without
// sleeping: a sleep would only add real time that the clock never counts.
void WaitForPassEnd(int passStart)
{
    if (kit::test::GetClockMode() == kit::test::ClockMode::Step) return;
    constexpr double kPeriodMs = 1000.0 / 60.0;
    const int now = GetNowCount();
    // Behind the schedule by more than a period, or ahead of it (a clock that
    // stood still): the schedule starts again at this pass.
    const double lag = now - gPassDueMs;
    if (gPassDueMs <= 0 || lag > kPeriodMs || lag < -kPeriodMs) gPassDueMs = passStart;
    gPassDueMs += kPeriodMs;
    const int end = std::max(passStart + kMinPassMs, static_cast<int>(std::ceil(gPassDueMs)));
    int waited = now;
    while (waited - passStart >= 0 && waited < end) {
        Sleep(static_cast<DWORD>(end - waited));
        const int later = GetNowCount();
        if (later == waited) break;
        waited = later;
    }
}

// Set when loading has ended and the animated tiles are still to be built.
bool gAnimTilesDue = false;

// After a frame has been presented: the first one of the first scene (the
// title) gives the trace line "title MS", MS the milliseconds since the
// process started; then the animated tiles are built, so that the title
// appears as soon as the loader is done and the tiles are ready long before
// any map scene asks for them.
void AfterFramePresented()
{
    static bool traced = false;
    if (!traced) {
        traced = true;
        trace::Line("title " + std::to_string(kit::test::ProcessMilliseconds()));
    }
    if (gAnimTilesDue) {
        gAnimTilesDue = false;
        Make3DTextures();
    }
}

// Waits for the loader thread to end, keeping the window answering; a quit
// request ends the wait early (the loop sees it and the shutdown joins).
void WaitForLoaderOrQuit()
{
    while (WaitForSingleObject(gLoaderThread, 10) == WAIT_TIMEOUT) {
        if (ProcessMessage() != 0) return;
    }
}

// The first pass that finds the loader ended; false when it failed.
bool FinishLoading()
{
    const DWORD code = JoinLoaderThread();
    SetMultiThreadFlag(FALSE);
    if (code != 0) {
        MessageBoxA(nullptr,
                    gLanguage == 1 ? "An error occurred while loading images."
                                   : "画像ロード時にエラーが発生いたしました。"_sj,
                    "ERROR", MB_OK);
        gLoaderFailed = true;
        return false;
    }
    gLoopCount = 0;
    SetGraphicsDeviceRestoreCallbackFunction(RestoreThunk, nullptr);
    if (gLogoGraph != -1) DeleteGraph(gLogoGraph);
    gLogoGraph = -1;
    gAnimTilesDue = true;
    return true;
}

} // namespace

bool MainLoopPass()
{
    const int passStart = GetNowCount();
    ++gLoopCount;
    gBlink += (gLoopCount % 100 < 50) ? 1 : -1;

    if (gLoaderThread != nullptr) {
        // A stepped clock counts frames, not time: it shows one loading frame
        // and then waits for the loader, so that a recorded run meets the
        // title on the same frame however fast the loader got through.
        const bool stepped = kit::test::GetClockMode() == kit::test::ClockMode::Step;
        if (stepped) {
            if (gLoadingFrameCount == 0) DrawLoadingScreen();
            WaitForLoaderOrQuit();
        }
        if (WaitForSingleObject(gLoaderThread, 0) != WAIT_OBJECT_0) {
            if (stepped) return true; // a quit came first
            Sleep(kLoadingSleepMs);
            DrawLoadingScreen();
            return true;
        }
        if (!FinishLoading()) return false;
    }

    const int fps = EffectiveFps();
    if (gScene != nullptr) {
        UpdateInput(GetMappedPadState(), GetNowCount());

        BaseState* next = gScene->Move(0);
        if (next != gScene) {
            delete gScene;
            gScene = next;
            if (gScene != nullptr) trace::Line("scene " + std::to_string(gScene->OwnState()));
        }
        if (gScene == nullptr) return false;

        MoveBelowText();
        ClearDrawScreen();
        if (fps == 60 || gFrameCount % (60 / fps) == 0) {
            gScene->Draw();
            DrawBelowText();
            ApplyScreenShake();
            ScreenFlip();
            AfterFramePresented();
        }

        ++gFrameCount;
        const int now = GetNowCount();
        if (now - gFpsTime > 1000) {
            gShownFps = gFrameCount;
            gFrameCount = 0;
            gFpsTime = now;
        }
    }

    if (fps != 60) WaitForPassEnd(passStart);
    return true;
}

void RunMainLoop()
{
    while (!gLoaderFailed && ProcessMessage() == 0) {
        if (!MainLoopPass()) break;
    }
}
