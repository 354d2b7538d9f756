// The program-wide state that start-up sets and every scene reads.
#include "core/Globals.h"

#include <cmath>

// Defines the shared state with the values it holds until other code assigns it. The header's
// extern declaration gives the const pi external linkage.
const double pi = 2.0 * std::asin(1.0);

int gLanguage = 1;
std::string gDataFolder;
std::string gGenericScriptName = "generic.bin";
std::string gAttackScriptName = "attack.bin";
// Null means no script state yet; ConfirmWaku::Draw and CallMoveCamera return early then.
lua_State* gLuaGeneric = nullptr;
lua_State* gLuaAttack = nullptr;
HMODULE gData1Module = nullptr;
HMODULE gData2Module = nullptr;
HMODULE gData3Module = nullptr;
HMODULE gSoundModule = nullptr;
int gTextListBase = 10100;
int gTextImgBase = 21000;
std::string gOutOfMemoryText;
unsigned char gLowVram = 1;
int gMainFont = 0;
int gSubFont = 0;
int gLogoGraph = -1;
int gFps = 60;
BaseState* gScene = nullptr;
int gLoopCount = 0;
int gBlink = 0;
int gShakeX = 0;
int gShakeY = 0;
