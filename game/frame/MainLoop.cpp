/*
 * Defines the main loop's shared counters and flags, all starting cleared.
 */
#include "frame/MainLoop.h"

int gLoopCount = 0;
int gBlink = 0;
int gFrameCount = 0;
int gFpsTime = 0;
int gShownFps = 0;
int gShakeX = 0;
int gShakeY = 0;
bool gLoaderFailed = false;
