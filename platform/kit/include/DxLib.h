// The game kit: our own stand-in for the Windows game kit the game was written
// for, on SDL2 and OpenGL 3.3 core. Functions keep the kit's names because the
// game and its scripts call them by those names.
#pragma once

#include "win32/Types.h"

#include "kit/Draw.h"
#include "kit/Font.h"
#include "kit/Graph.h"
#include "kit/Input.h"
#include "kit/System.h"
#include "kit/Types.h"

#if __has_include("kit/Sound.h")
#include "kit/Sound.h"
#endif
#if __has_include("kit/Model.h")
#include "kit/Model.h"
#endif
