// Set-up, the window, the frame, the clock and the resource module.
//
// Settings made before DxLib_Init take effect when the window opens; the
// window is SDL's, drawing is OpenGL 3.3 core on the thread that called
// DxLib_Init. Every function returns 0 on success and -1 on failure unless
// said otherwise.
#pragma once

#include "kit/Types.h"

// --- before DxLib_Init -----------------------------------------------------
int ChangeWindowMode(int windowed); // TRUE: a window (full screen is not offered)
int SetGraphMode(int sizeX, int sizeY, int colorBitDepth, int refreshRate = 60);
int SetWindowSizeChangeEnableFlag(int flag, int fitScreen = TRUE); // resizable, picture scaled to the window
int SetMainWindowText(const char* cp932Title);
int SetMouseDispFlag(int show);
int SetMultiThreadFlag(int flag);
int SetUseCharCodeFormat(int charCodeFormat); // DX_CHARCODEFORMAT_SHIFTJIS (the only one)
int SetUseDirect3DVersion(int version);       // recorded; drawing is OpenGL
int SetOutApplicationLogValidFlag(int flag);
int GetOutApplicationLogValidFlag();
int GetUseDirect3DVersion();
int GetChangeScreenModeGraphicsSystemResetFlag();
int SetAlwaysRunFlag(int flag);
int SetChangeScreenModeGraphicsSystemResetFlag(int flag);
int SetWaitVSyncFlag(int flag); // TRUE (default): ScreenFlip paces to the display
int GetWaitVSyncFlag();

// --- life ------------------------------------------------------------------
int DxLib_Init();
int DxLib_End();
int DxLib_IsInit();

// Pumps the window's events. 0 while running, -1 once the window was closed or
// a quit was requested (also TAVRIN_KIT_FRAMES, see kit/TestSeams.h).
int ProcessMessage();

// --- frame -----------------------------------------------------------------
int ClearDrawScreen(const RECT* clearRect = nullptr);
int SetDrawScreen(int drawScreen); // DX_SCREEN_BACK or a MakeScreen image
int GetDrawScreen();
int ScreenFlip();
int SetBackgroundColor(int red, int green, int blue);

// --- clock and machine -----------------------------------------------------
int GetNowCount(int useRDTSCFlag = FALSE); // milliseconds
int GetColorBitDepth();                    // 32
int GetScreenState(int* sizeX, int* sizeY, int* colorBitDepth);
// Video memory in bytes: total and free (the driver's own figure when it gives one).
int GetVideoMemorySize(int* allSize, int* freeSize);
int GetFreeVideoMemorySize();

// --- lost graphics ---------------------------------------------------------
// Called after the graphics were restored; kit::test::TriggerGraphicsRestore
// calls it on demand. Pass null to unregister.
int SetGraphicsDeviceRestoreCallbackFunction(void (*callback)(void* data), void* callbackData);
int SetRestoreGraphCallback(void (*callback)());

// --- resources -------------------------------------------------------------
// The data library that LoadGraphToResource and friends read. Null: none.
int SetResourceModule(HMODULE module);
HMODULE GetResourceModule();

namespace kit {

// Where the kit reports a load it refused (a model that fails its pre-scan):
// one line each, from whichever thread loaded it. Without a handler the lines
// go to standard error. Safe from any thread.
void SetDiagnosticHandler(void (*handler)(const char* line));

} // namespace kit
