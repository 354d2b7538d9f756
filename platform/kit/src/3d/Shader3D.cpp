// The 3D pass's shader sources and the building of their variants.
#include "Shader3D.h"

#include <cstdio>
#include <string>

namespace kit::detail3d {

using namespace kit::gl;

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNorm;
layout(location = 2) in vec4 aDif;
layout(location = 3) in vec4 aSpc;
layout(location = 4) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uViewProj;
uniform mat3 uNormal;
uniform vec2 uShift;
uniform int uUseVertDif;
uniform int uUseVertSpc;
uniform vec4 uMatDif;
uniform vec4 uMatAmb;
uniform vec4 uMatSpc;
uniform vec4 uMatEmi;
uniform float uPower;
uniform vec4 uGlobalAmb;
uniform vec3 uEye;
uniform int uSpecular;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDif[8];
uniform vec4 uLightSpc[8];
uniform vec4 uLightAmb[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightAtten[8];
uniform vec2 uLightCone[8];
uniform mat3 uUV;
layout(location = 5) in vec4 aScale;
out vec4 vColor;
out vec3 vSpec;
out vec2 vUV;
void main() {
    vec4 world = uWorld * vec4(aPos, 1.0);
    vec4 clip = uViewProj * world;
    // Direct3D clip space to this target: screen centre shift, row 0 at the top, depth -w..w.
    gl_Position = vec4(clip.x + uShift.x * clip.w, -clip.y + uShift.y * clip.w, 2.0 * clip.z - clip.w, clip.w);
    vUV = (uUV * vec3(aUV, 1.0)).xy;
    vec4 dif = uUseVertDif == 1 ? aDif : uMatDif;
    vec3 spec = vec3(0.0);
    vec4 color = dif;
#if LIT
    vec3 n = uNormal * aNorm;
    float len = length(n);
    n = len > 1e-20 ? n / len : vec3(0.0);
    vec3 p = world.xyz / world.w;
    vec3 toEye = uEye - p;
    vec3 v = length(toEye) > 0.0 ? normalize(toEye) : vec3(0.0, 0.0, -1.0);
    vec3 ambSum = uGlobalAmb.rgb;
    vec3 difSum = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = 1.0;
        if (uLightType[i] == 3) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - p;
            float dist = length(d);
            l = dist > 0.0 ? d / dist : vec3(0.0);
            if (dist > uLightAtten[i].x) {
                att = 0.0;
            } else {
                float den = uLightAtten[i].y + uLightAtten[i].z * dist + uLightAtten[i].w * dist * dist;
                att = den > 0.0 ? 1.0 / den : 1.0;
            }
            if (uLightType[i] == 2) {
                float c = dot(-l, uLightDir[i]);
                float s = c >= uLightCone[i].y ? 1.0
                        : c <= uLightCone[i].x ? 0.0
                        : (c - uLightCone[i].x) / max(uLightCone[i].y - uLightCone[i].x, 1e-6);
                att *= s;
            }
        }
        ambSum += uLightAmb[i].rgb * att;
        float nl = max(dot(n, l), 0.0);
        difSum += uLightDif[i].rgb * nl * att;
        if (uSpecular == 1 && uPower > 0.0 && nl > 0.0) {
            vec3 h = l + v;
            h = length(h) > 0.0 ? normalize(h) : n;
            spec += uLightSpc[i].rgb * pow(max(dot(n, h), 0.0), uPower) * att;
        }
    }
    vec3 amb = uUseVertDif == 1 ? uMatAmb.rgb * aDif.rgb : uMatAmb.rgb;
    color = vec4(uMatEmi.rgb + amb * ambSum + dif.rgb * difSum, dif.a);
    spec *= (uUseVertSpc == 1 ? aSpc.rgb : uMatSpc.rgb);
#endif
    vColor = clamp(color, 0.0, 1.0) * aScale;
    vSpec = clamp(spec, 0.0, 1.0) * aScale.rgb;
}
)";

// Compiled per variant (see ProgramFor): TEXTURED, WHOLE (the texture's
// rectangle is all of it), WRAP (0 clamped into the rectangle, 1 repeated,
// 2 repeated inside the rectangle), TEXALPHA, LIT, MODE (1 multiply towards
// white by alpha, 2 inverted source, 3 source x4, 0 none), SPEC (specular
// light may be added) and KILL (a fragment of alpha 0 must not reach the
// target). The last two only leave out work that cannot change a pixel:
// without specular light the sum adds zero to colours that never exceed 1,
// and where the depth is not written and the blending leaves the target as
// it was for alpha 0, discarding such a fragment changes nothing.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec3 vSpec;
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uRect;
out vec4 fragColor;
void main() {
#if TEXTURED
    vec2 uv = vUV;
#if WRAP == 0
    uv = clamp(uv, 0.0, 1.0);
#elif WRAP == 2
    uv = fract(uv);
#endif
#if WHOLE
    vec4 t = texture(uTex, uv);
#else
    vec4 t = texture(uTex, uRect.xy + uv * uRect.zw);
#endif
#if !TEXALPHA
    t.a = 1.0;
#endif
    vec4 c = t * vColor;
#else
    vec4 c = vColor;
#endif
#if SPEC
    c.rgb = min(c.rgb + vSpec, vec3(1.0));
#endif
#if KILL
    if (c.a <= 0.0) discard;
#endif
#if MODE == 1
    c.rgb = mix(vec3(1.0), c.rgb, c.a);
#elif MODE == 2
    c.rgb = vec3(1.0) - c.rgb;
#elif MODE == 3
    c.rgb = min(c.rgb * 4.0, vec3(1.0));
#endif
    fragColor = c;
}
)";

} // namespace

bool BuildProgram3D(Program3D& p, bool textured, bool whole, int wrap, bool texAlpha, bool lit, int mode, bool spec,
                    bool kill)
{
    char defines[192];
    std::snprintf(defines, sizeof defines,
                  "#define TEXTURED %d\n#define WHOLE %d\n#define WRAP %d\n#define TEXALPHA %d\n#define LIT %d\n"
                  "#define MODE %d\n#define SPEC %d\n#define KILL %d\n",
                  textured ? 1 : 0, whole ? 1 : 0, wrap, texAlpha ? 1 : 0, lit ? 1 : 0, mode, spec ? 1 : 0,
                  kill ? 1 : 0);
    // The defines go after the #version line.
    auto variant = [&](const char* source) {
        std::string text(source);
        std::size_t line = text.find('\n') + 1;
        return text.insert(line, defines);
    };
    const std::string vertex = variant(kVertexShader), fragment = variant(kFragmentShader);
    p.id = kit::detail::BuildProgram(vertex.c_str(), fragment.c_str(), "3D");
    if (p.id == 0) {
        p.failed = true;
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    Uniforms& u = p.u;
    u.world = at("uWorld");
    u.viewProj = at("uViewProj");
    u.normal = at("uNormal");
    u.shift = at("uShift");
    u.useVertDif = at("uUseVertDif");
    u.useVertSpc = at("uUseVertSpc");
    u.matDif = at("uMatDif");
    u.matAmb = at("uMatAmb");
    u.matSpc = at("uMatSpc");
    u.matEmi = at("uMatEmi");
    u.power = at("uPower");
    u.globalAmb = at("uGlobalAmb");
    u.eye = at("uEye");
    u.specular = at("uSpecular");
    u.lightCount = at("uLightCount");
    u.lightType = at("uLightType");
    u.lightDif = at("uLightDif");
    u.lightSpc = at("uLightSpc");
    u.lightAmb = at("uLightAmb");
    u.lightPos = at("uLightPos");
    u.lightDir = at("uLightDir");
    u.lightAtten = at("uLightAtten");
    u.lightCone = at("uLightCone");
    u.uv = at("uUV");
    u.tex = at("uTex");
    u.rect = at("uRect");
    glUseProgram(p.id);
    glUniform1i(u.tex, 0);
    return true;
}

} // namespace kit::detail3d
