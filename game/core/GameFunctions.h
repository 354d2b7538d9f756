// Game functions offered to the scripts and used by every floor: images by id,
// distances, the one random source, easing steps, sounds and music, the map
// camera and overlap tests. Class facts and names are in rules/ClassFacts.h.
#pragma once

#include <string>
#include <vector>

// ---- images ----
int GetZakoTatie(const char* name);
int GetImageNum(int id);
int GetMapDataHandle(int id);
int Lua_LoadGraphToResource(unsigned int id, const char* type);
void ReleaseImagesIfLowVram(int bytes);
int GetColumnWidth(const std::string& text, int base, const std::string& context);

// ---- positions ----
int GetKyori(int x1, int y1, int x2, int y2);
int GetLangFromLua();
bool IsCursorRight(double x);
void JoypadUpDownMove(unsigned int& value, int count, bool flag = true);

// ---- the one random source ----
// Every random draw of the game (the strike rolls, the screen shake, default
// items, projectiles, level-ups, the arena) takes the next number from here: a
// number from 0 to kGameRandMax. Start-up seeds it once. Safe from any thread.
inline constexpr int kGameRandMax = 32767;
int GetGameRand();
// Restarts the generator from `seed` and drops any numbers fed to it.
void SeedGameRand(unsigned seed);
// The seed the generator last started from.
unsigned GetGameRandSeed();
// Tests: these numbers (each taken as it is) are drawn first, in order; then
// the generator goes on where it was.
void FeedGameRand(const std::vector<int>& draws);

// ---- easing ----
double MoveToOneTarget(double target, double value, int frames);
bool MoveToTarget(int target, int& value, int step);
bool MoveToTarget(double target, double& value, double step);
bool MoveToTarget(int tx, int ty, int& x, int& y, int step);
bool MoveToTarget(double tx, double ty, double& x, double& y, double step);
bool MoveToTargetEase(int tx, int ty, int& x, int& y, int divisor);
bool MoveToTargetEaseF(double tx, double ty, double& x, double& y, double divisor);

// ---- sounds and music ----
void PlaySe(int id, bool restart);
void PlaySound(int id, const char* type, int notUsed, bool keepPrevious);
void PlayPreviousSound();
void StopSoundForLua();

// ---- camera of the battle map ----
extern int gCameraZoom;    // 400 at start
extern int gCameraAngle;   // 440 at start
extern double gCameraLift; // 18.0 at start
extern int gCameraX;       // the map camera's offset in pixels: a cell's screen x is x * 64 - gCameraX
extern int gCameraY;       // the same for rows: a cell's screen y is y * 64 - gCameraY
void SetCamera();
bool CameraMoveAndSet();

// ---- overlap tests (1 or 0) ----
int IsShoutotsuWithInBox2(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                          double by2);
int IsShoutotsuWithInBox(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4,
                         double bx1, double by1, double bx2, double by2, double bx3, double by3, double bx4,
                         double by4);
