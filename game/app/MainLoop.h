// The main loop: input, scene move and switch, the bottom message line,
// drawing at the chosen frame rate, and the screen shake.
#pragma once

#include "core/Globals.h" // the pass counters and the shake the loop sets

extern int gFrameCount;
extern int gFpsTime;
extern int gShownFps;
extern bool gLoaderFailed;

// Runs until the scene becomes null, the kit reports a quit, or the loader fails.
void RunMainLoop();
// One pass of the loop; false when the loop ends.
bool MainLoopPass();
