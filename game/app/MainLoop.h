// The main loop: input, scene move and switch, the bottom message line,
// drawing at the chosen frame rate, and the screen shake.
#pragma once

extern int gLoopCount;
extern int gBlink;
extern int gFrameCount;
extern int gFpsTime;
extern int gShownFps;
extern int gShakeX;
extern int gShakeY;
extern bool gLoaderFailed;

// Runs until the scene becomes null, the kit reports a quit, or the loader fails.
void RunMainLoop();
// One pass of the loop; false when the loop ends.
bool MainLoopPass();
