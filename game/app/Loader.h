// The loader thread, the loading screen, the restore callback and the making of the animated tiles.
#pragma once

#include "win32/Types.h"

extern int gLoadingPhase;      // 1 while the logo runs, 3 afterwards
extern int gLoadingFrameCount; // loading frames drawn
extern HANDLE gLoaderThread;   // null when none

DWORD ResourceLoadingThread(LPVOID unused);
bool StartLoaderThread(); // false when the thread cannot be started
void DrawLoadingScreen();
DWORD JoinLoaderThread();
int RestoreGraphCallback();
void Make3DTextures();
void MakeAnimTileFrame(int frame, int kind, int sheet); // one frame from a sheet made by Make3DTextures
void ReleaseAnimTiles();
