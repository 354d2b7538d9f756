// Program-wide state set up at start-up and read everywhere.
#pragma once

#include <string>

#include "win32/Types.h"

struct lua_State;
class BaseState;

extern int gLanguage;                  // 1 English, 0 Japanese
extern std::string gDataFolder;        // prefix of the game's own files: ".\" after start-up
extern std::string gGenericScriptName; // "generic.bin"
extern std::string gAttackScriptName;  // "attack.bin"
extern lua_State* gLuaGeneric;
extern lua_State* gLuaAttack;
extern HMODULE gData1Module; // images, models, textures (second place)
extern HMODULE gData2Module; // texts
extern HMODULE gData3Module; // images, models, textures, music, unit data (first place)
extern HMODULE gSoundModule; // "data1_3.dll", else "data1_2.dll"
extern int gTextListBase;    // 10100, English 12100
extern int gTextImgBase;     // 21000, English 26000
extern std::string gOutOfMemoryText;
extern unsigned char gLowVram; // 1 from the start; start-up can only set it
extern int gMainFont;          // "azuki_font" 25
extern int gSubFont;           // "YOzFontM97" 20
extern int gLogoGraph;         // -1 when none
extern int gFps;               // 60, 30 or 15
extern BaseState* gScene;      // the current scene
// Set by the main loop each pass and read by whatever blinks or shakes.
extern int gLoopCount; // passes of the main loop
extern int gBlink;     // rises for 50 passes, then falls for 50
extern int gShakeX;    // frames of screen shake left, across
extern int gShakeY;    // and down

extern const double pi; // twice the arcsine of 1
