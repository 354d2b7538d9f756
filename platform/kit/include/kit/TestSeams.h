// Seams for tests and black-box runs.
//
// Environment (read by DxLib_Init):
//   SDL_VIDEODRIVER=offscreen        real pixels with Mesa's software GL, no display
//   TAVRIN_KIT_CLOCK=step            GetNowCount advances 16 ms at every ScreenFlip and
//                                    not otherwise; ScreenFlip does not wait for real time
//   TAVRIN_KIT_INPUT=FILE            pad bits per frame: lines "FRAME BITS", each holding
//                                    until the next line; frames are counted by flips
//   TAVRIN_KIT_CAPTURE=DIR:F1,F2,... write the back buffer as DIR/frame-NNNNNN.png just
//                                    before flips number F1, F2, ... (the first flip is 0);
//                                    DIR is made when missing; a run that cannot make it or
//                                    write a capture ends with exit code 2
//   TAVRIN_KIT_FRAMES=N              ProcessMessage reports a quit after N flips
//   TAVRIN_KIT_TRACE=FILE            events worth checking from outside (music started,
//                                    logo cells, the title's first frame, ...) appended
//                                    one line each to FILE
//   TAVRIN_KIT_QUIT_SIGNAL=1         SIGUSR1 is a quit request, as closing the window: a
//                                    run can be asked to quit at any moment from outside
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::test {

enum class ClockMode { Real, Step };

// The current draw screen (back buffer or screen image) as RGBA rows, top row
// first. False before DxLib_Init.
bool ReadFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
// One pixel of the current draw screen as 0xRRGGBBAA.
std::uint32_t ReadPixel(int x, int y);

void SetClockMode(ClockMode mode);
ClockMode GetClockMode();

// Pad bits that GetJoypadInputState(DX_INPUT_KEY_PAD1) returns instead of the
// devices; -1 gives the devices back.
void InjectPad(int bits);
// Recorded input as TAVRIN_KIT_INPUT reads it: frame -> bits, holding.
bool LoadInputScript(const std::string& path);

// Write the back buffer as a PNG before these flips (as TAVRIN_KIT_CAPTURE),
// into the folder, which is made when missing; false (with a message) when it
// cannot be. A capture that cannot be written ends the process with exit
// code 2, as does a TAVRIN_KIT_CAPTURE whose folder cannot be made.
bool SetCapture(const std::string& directory, const std::vector<int>& frames);
// Quit after this many flips (as TAVRIN_KIT_FRAMES); -1: never.
void SetQuitAfterFrames(int frames);

// Number of flips since DxLib_Init.
int FlipCount();
// Called on the drawing thread at the end of every ScreenFlip (the frame
// presented and paced) with the number of flips so far; an empty function
// takes it away. For measuring a run from inside its process.
void SetFlipHook(std::function<void(int flips)> hook);

// Calls the registered graphics-restore callback (as after a lost device).
void TriggerGraphicsRestore();

// Requests a quit, as closing the window does.
void RequestQuit();

// Tiles: the largest texture edge the kit uses (the GPU's limit by default).
// Lowering it splits smaller images into tiles; 0 restores the default.
void SetMaxTextureSize(int size);
int GetMaxTextureSize();

// Pictures loaded from PNG files that are this many bytes or more decoded
// (16 MiB by default) are uploaded in bands of rows as they are drawn;
// 0 restores the default.
void SetLargePictureBytes(std::uint64_t bytes);

// Batching: true sends every draw to GL on its own, as if no two draws could
// share a GL draw call (pictures must come out the same either way).
void SetFlushEveryDraw(bool flag);
// True (the default) leaves the large clear hole of a picture (its texels of
// alpha 0) out of a draw blended by the texels' alpha; false draws it whole
// (pictures must come out the same either way).
void SetLeaveOutClearHoles(bool flag);
// GL draw calls issued since DxLib_Init (a batch of many draws counts once).
int GlDrawCalls();
// Runs of cached draws (BeginCachedDraws) answered with their kept picture
// since DxLib_Init.
int CachedDrawHits();
// Screen targets (a texture with its framebuffer) made since the process
// started; a screen made at the size of one deleted before reuses its target.
int ScreenTargetsMade();

// A 2D draw about to be made: of a picture (its graph handle) or of a string
// (graph -1, text true), with the rectangle it covers on the screen.
struct DrawnThing {
    int graph;
    bool text;
    float left, top, right, bottom;
};
// Every 2D picture and string draw is first shown to the watcher (on the
// drawing thread); one it answers false for is left out, and reported as
// drawn. An empty function removes the watcher. Lets a test tell the parts of
// a picture apart: the same draws made again without their texts.
void WatchDraws(std::function<bool(const DrawnThing&)> watcher);

// Ends the kit if running and forgets every setting, handle, font and seam.
void Reset();

// One line of the event trace (TAVRIN_KIT_TRACE); nothing when it is not set.
// Safe from any thread.
void Trace(const std::string& line);
// Names the trace file in place of TAVRIN_KIT_TRACE (empty: the environment
// again). Tests use it: changing the environment while threads of the kit,
// the sound device or the game read it is a race that can crash the process.
void SetTraceFile(const std::string& path);

// Milliseconds since the process started (from the system's record of its
// start, so time spent before main counts); -1 when unknown.
int ProcessMilliseconds();

// Font files the kit has opened since the process started (registration,
// the installed-font scan and reading a face's file all count).
int FontFileOpens();

// Writes RGBA pixels as a PNG (CP932-free host path). False on failure.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace kit::test
