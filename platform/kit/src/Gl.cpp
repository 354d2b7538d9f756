// Loading the OpenGL 3.3 core entry points through SDL.
#include "Gl.h"

#include <SDL.h>

namespace kit::gl {

#define KIT_GL_DEFINE(type, name) type name = nullptr;
KIT_GL_FUNCTIONS(KIT_GL_DEFINE)
#undef KIT_GL_DEFINE

bool Load()
{
    bool ok = true;
#define KIT_GL_LOAD(type, name) \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
    if (!(name)) ok = false;
    KIT_GL_FUNCTIONS(KIT_GL_LOAD)
#undef KIT_GL_LOAD
    return ok;
}

} // namespace kit::gl
