// The 3D pass's shader program: its uniforms and its variants, each built on first use.
#pragma once

#include "Internal3D.h"

namespace kit::detail3d {

struct Uniforms {
    GLint world, viewProj, normal, shift, useVertDif, useVertSpc, matDif, matAmb, matSpc, matEmi, power, globalAmb, eye,
        specular, lightCount, lightType, lightDif, lightSpc, lightAmb, lightPos, lightDir, lightAtten, lightCone, uv,
        tex, rect;
};

// One variant of the program, made on first use.
struct Program3D {
    GLuint id = 0;
    bool failed = false;
    Uniforms u{};
};

// Variants: textured, whole texture, wrap (2 bits), texture alpha, lit, mode (2 bits), specular, kill.
constexpr int kVariants = 1 << 10;

// Builds the variant into p: its defines after the sources' #version line,
// its uniforms looked up and its texture unit set. False (and p marked
// failed) when it cannot be built.
bool BuildProgram3D(Program3D& p, bool textured, bool whole, int wrap, bool texAlpha, bool lit, int mode, bool spec,
                    bool kill);

} // namespace kit::detail3d
