// The 3D pass: one shader program with per-vertex lighting (up to eight
// lights), a streaming vertex buffer for primitives and static buffers for
// model meshes. Every draw flushes the 2D batch first and sets all the GL
// state it uses; the next 2D flush sets its own again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Internal3D.h"

namespace kit::detail3d {

using namespace kit::gl;
using kit::detail::State;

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
uniform int uLit;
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
uniform vec4 uColorScale;
uniform mat3 uUV;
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
    if (uLit == 1) {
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
    }
    vColor = clamp(color, 0.0, 1.0) * uColorScale;
    vSpec = clamp(spec, 0.0, 1.0) * uColorScale.rgb;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec3 vSpec;
in vec2 vUV;
uniform sampler2D uTex;
uniform int uTextured;
uniform int uTexAlpha;
uniform int uWrap;
uniform vec4 uRect;
uniform int uMode;
out vec4 fragColor;
void main() {
    vec4 t = vec4(1.0);
    if (uTextured == 1) {
        vec2 uv = vUV;
        if (uWrap == 0) uv = clamp(uv, 0.0, 1.0);
        else if (uWrap == 2) uv = fract(uv);
        t = texture(uTex, uRect.xy + uv * uRect.zw);
        if (uTexAlpha == 0) t.a = 1.0;
    }
    vec4 c = t * vColor;
    c.rgb = min(c.rgb + vSpec, vec3(1.0));
    if (c.a <= 0.0) discard;
    if (uMode == 1) c.rgb = mix(vec3(1.0), c.rgb, c.a);
    else if (uMode == 2) c.rgb = vec3(1.0) - c.rgb;
    else if (uMode == 3) c.rgb = min(c.rgb * 4.0, vec3(1.0));
    fragColor = c;
}
)";

struct Uniforms {
    GLint world, viewProj, normal, shift, lit, useVertDif, useVertSpc, matDif, matAmb, matSpc, matEmi, power,
        globalAmb, eye, specular, lightCount, lightType, lightDif, lightSpc, lightAmb, lightPos, lightDir, lightAtten,
        lightCone, colorScale, uv, tex, textured, texAlpha, wrap, rect, mode;
};

struct Renderer3D {
    bool ready = false;
    bool failed = false;
    GLuint program = 0, vao = 0, stream = 0, sampler = 0;
    Uniforms u{};
    bool anisotropic = false;
};

Renderer3D& R3()
{
    static Renderer3D r;
    return r;
}

struct BufferDeletes {
    std::mutex mutex;
    std::vector<GLuint> buffers;
};

BufferDeletes& PendingBuffers()
{
    static BufferDeletes d;
    return d;
}

void RunBufferDeletes()
{
    std::vector<GLuint> buffers;
    {
        std::lock_guard lock(PendingBuffers().mutex);
        buffers.swap(PendingBuffers().buffers);
    }
    if (buffers.empty() || !kit::detail::GetCore().initialised || !kit::detail::OnGlThread()) return;
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
}

bool Init()
{
    Renderer3D& r = R3();
    if (r.ready) return true;
    if (r.failed) return false;
    r.program = kit::detail::BuildProgram(kVertexShader, kFragmentShader, "3D");
    if (r.program == 0) {
        r.failed = true;
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(r.program, name); };
    Uniforms& u = r.u;
    u.world = at("uWorld");
    u.viewProj = at("uViewProj");
    u.normal = at("uNormal");
    u.shift = at("uShift");
    u.lit = at("uLit");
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
    u.colorScale = at("uColorScale");
    u.uv = at("uUV");
    u.tex = at("uTex");
    u.textured = at("uTextured");
    u.texAlpha = at("uTexAlpha");
    u.wrap = at("uWrap");
    u.rect = at("uRect");
    u.mode = at("uMode");
    glUseProgram(r.program);
    glUniform1i(u.tex, 0);

    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.stream);
    glGenSamplers(1, &r.sampler);

    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
                  std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0))
            r.anisotropic = true;
    }
    r.ready = true;
    return true;
}

void Attribs()
{
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), reinterpret_cast<void*>(offsetof(Vertex3, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3), reinterpret_cast<void*>(offsetof(Vertex3, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex3), reinterpret_cast<void*>(offsetof(Vertex3, dr)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex3), reinterpret_cast<void*>(offsetof(Vertex3, sr)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3), reinterpret_cast<void*>(offsetof(Vertex3, u)));
}

GLenum DepthFunc(int cmp)
{
    switch (cmp) {
    case DX_CMP_NEVER: return GL_NEVER;
    case DX_CMP_LESS: return GL_LESS;
    case DX_CMP_EQUAL: return GL_EQUAL;
    case DX_CMP_GREATER: return GL_GREATER;
    case DX_CMP_NOTEQUAL: return GL_NOTEQUAL;
    case DX_CMP_GREATEREQUAL: return GL_GEQUAL;
    case DX_CMP_ALWAYS: return GL_ALWAYS;
    default: return GL_LEQUAL;
    }
}

void Vec4(GLint at, const COLOR_F& c) { glUniform4f(at, c.r, c.g, c.b, c.a); }

// The cofactor matrix of the world's 3x3 part: it carries normals through any
// scale, a zero one included (a flattened model keeps the normal of its plane).
void NormalMatrix(const MATRIX& m, float out[9])
{
    VECTOR a0{m.m[0][0], m.m[0][1], m.m[0][2]};
    VECTOR a1{m.m[1][0], m.m[1][1], m.m[1][2]};
    VECTOR a2{m.m[2][0], m.m[2][1], m.m[2][2]};
    VECTOR c0 = VCross(a1, a2), c1 = VCross(a2, a0), c2 = VCross(a0, a1);
    float det = VDot(a0, c0);
    float sign = det < 0.0f ? -1.0f : 1.0f; // a mirrored world keeps its normals outward
    const VECTOR cols[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        out[i * 3 + 0] = cols[i].x * sign;
        out[i * 3 + 1] = cols[i].y * sign;
        out[i * 3 + 2] = cols[i].z * sign;
    }
}

// Sets every piece of state of one 3D draw; false when nothing can be drawn.
bool Begin(const Draw3D& d)
{
    if (!CanDraw() || !Init()) return false;
    kit::detail::Flush();
    RunBufferDeletes();
    if (!kit::detail::BindTarget()) return false;
    Renderer3D& r = R3();
    const kit::detail::DrawState& s = State();
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);

    int x1 = std::clamp<int>(s.area.left, 0, w), y1 = std::clamp<int>(s.area.top, 0, h);
    int x2 = std::clamp<int>(s.area.right, 0, w), y2 = std::clamp<int>(s.area.bottom, 0, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (d.depthTest || d.depthWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(d.depthTest ? DepthFunc(d.zCmp) : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    if (d.zBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, static_cast<float>(d.zBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (d.cullBack) {
        // Direct3D's front faces turn clockwise on the screen; with row 0 at
        // the top, that is counter-clockwise in GL's window coordinates.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, d.wire ? GL_LINE : GL_FILL);
    int shaderMode = kit::detail::ApplyBlend(s.blendMode, false);

    glUseProgram(r.program);
    const Uniforms& u = r.u;
    Camera cam = CameraSnapshot();
    MATRIX viewProj = MMult(cam.view, ProjectionFor(cam, w, h));
    glUniformMatrix4fv(u.world, 1, GL_FALSE, &d.world.m[0][0]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glUniform2f(u.shift, w > 0 ? (cam.centerX - w / 2.0f) * 2.0f / w : 0.0f,
                h > 0 ? (cam.centerY - h / 2.0f) * 2.0f / h : 0.0f);

    Lighting lighting = d.lit ? LightingSnapshot() : Lighting{};
    bool lit = d.lit && lighting.useLighting;
    glUniform1i(u.lit, lit ? 1 : 0);
    glUniform1i(u.useVertDif, d.useVertDif ? 1 : 0);
    glUniform1i(u.useVertSpc, d.useVertSpc ? 1 : 0);
    Vec4(u.matDif, d.dif);
    if (lit) {
        float normal[9];
        NormalMatrix(d.world, normal);
        glUniformMatrix3fv(u.normal, 1, GL_FALSE, normal);
        Vec4(u.matAmb, d.amb);
        Vec4(u.matSpc, d.spc);
        Vec4(u.matEmi, d.emi);
        glUniform1f(u.power, d.power);
        Vec4(u.globalAmb, lighting.globalAmbient);
        glUniform3f(u.eye, cam.eye.x, cam.eye.y, cam.eye.z);
        glUniform1i(u.specular, lighting.useSpecular ? 1 : 0);
        int n = lighting.activeCount;
        GLint types[kMaxActiveLights];
        float dif[kMaxActiveLights * 4], spc[kMaxActiveLights * 4], amb[kMaxActiveLights * 4];
        float pos[kMaxActiveLights * 3], dir[kMaxActiveLights * 3], att[kMaxActiveLights * 4], cone[kMaxActiveLights * 2];
        for (int i = 0; i < n; ++i) {
            const Light& l = lighting.active[i];
            types[i] = l.type;
            std::memcpy(dif + i * 4, &l.dif, sizeof(float) * 4);
            std::memcpy(spc + i * 4, &l.spc, sizeof(float) * 4);
            std::memcpy(amb + i * 4, &l.amb, sizeof(float) * 4);
            std::memcpy(pos + i * 3, &l.position, sizeof(float) * 3);
            std::memcpy(dir + i * 3, &l.direction, sizeof(float) * 3);
            att[i * 4 + 0] = l.range;
            att[i * 4 + 1] = l.atten0;
            att[i * 4 + 2] = l.atten1;
            att[i * 4 + 3] = l.atten2;
            cone[i * 2 + 0] = std::cos(l.outAngle / 2.0f);
            cone[i * 2 + 1] = std::cos(l.inAngle / 2.0f);
        }
        glUniform1i(u.lightCount, n);
        if (n > 0) {
            glUniform1iv(u.lightType, n, types);
            glUniform4fv(u.lightDif, n, dif);
            glUniform4fv(u.lightSpc, n, spc);
            glUniform4fv(u.lightAmb, n, amb);
            glUniform3fv(u.lightPos, n, pos);
            glUniform3fv(u.lightDir, n, dir);
            glUniform4fv(u.lightAtten, n, att);
            glUniform2fv(u.lightCone, n, cone);
        }
    }

    // Brightness, and the blend parameter as alpha where the blend mode takes one.
    bool param = s.blendMode != DX_BLENDMODE_NOBLEND && s.blendMode != DX_BLENDMODE_XOR && !s.noBlendModeParam;
    float alpha = (param ? std::clamp(s.blendParam, 0, 255) / 255.0f : 1.0f) * std::clamp(d.opacity, 0.0f, 1.0f);
    glUniform4f(u.colorScale, s.brightR / 255.0f, s.brightG / 255.0f, s.brightB / 255.0f, alpha);

    float uv[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (d.uvTransform) {
        const MATRIX& m = d.uvMatrix; // (u, v, 0, 1) * m
        uv[0] = m.m[0][0];
        uv[1] = m.m[0][1];
        uv[3] = m.m[1][0];
        uv[4] = m.m[1][1];
        uv[6] = m.m[3][0];
        uv[7] = m.m[3][1];
    }
    glUniformMatrix3fv(u.uv, 1, GL_FALSE, uv);
    glUniform1i(u.mode, shaderMode);

    glActiveTexture(GL_TEXTURE0);
    glUniform1i(u.textured, d.texture ? 1 : 0);
    if (d.texture) {
        glBindTexture(GL_TEXTURE_2D, d.texture);
        glUniform1i(u.texAlpha, d.textureAlpha ? 1 : 0);
        glUniform1i(u.wrap, d.wrap == Wrap::ClampToRect ? 0 : d.wrap == Wrap::Repeat ? 1 : 2);
        glUniform4f(u.rect, d.rect[0], d.rect[1], d.rect[2], d.rect[3]);
        GLint filter = d.filter == DX_DRAWMODE_NEAREST ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(r.sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(r.sampler, GL_TEXTURE_MAG_FILTER, filter);
        GLint wrap = d.wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(r.sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(r.sampler, GL_TEXTURE_WRAP_T, wrap);
        if (r.anisotropic) {
            float level = d.filter == DX_DRAWMODE_ANISOTROPIC ? static_cast<float>(std::max(1, d.anisotropy)) : 1.0f;
            glSamplerParameterf(r.sampler, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, level);
        }
        glBindSampler(0, r.sampler);
    }
    glBindVertexArray(r.vao);
    return true;
}

// Leaves the state the 2D side does not set itself as it expects it.
void End()
{
    glBindSampler(0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

bool CanDraw() { return kit::detail::GetCore().initialised && kit::detail::OnGlThread(); }

void UseStateDepth(Draw3D& d)
{
    const kit::detail::DrawState& s = State();
    d.depthTest = s.useZ3D;
    d.depthWrite = s.writeZ3D;
    d.zCmp = s.zCmp3D;
    d.zBias = s.zBias3D;
}

bool UseGraphTexture(Draw3D& d, int grHandle, bool trans, std::shared_ptr<kit::detail::Picture>& keep)
{
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool useAlpha = true;
    if (!kit::detail::GraphTexture(grHandle, texture, u0, v0, u1, v1, useAlpha, keep)) return false;
    d.texture = texture;
    d.rect[0] = u0;
    d.rect[1] = v0;
    d.rect[2] = u1 - u0;
    d.rect[3] = v1 - v0;
    d.textureAlpha = trans && useAlpha;
    d.filter = State().drawMode;
    return true;
}

bool DrawVertices(const Draw3D& d, const Vertex3* v, int count, GLenum mode)
{
    if (count <= 0 || !v) return false;
    if (!Begin(d)) return false;
    Renderer3D& r = R3();
    std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Vertex3);
    glBindBuffer(GL_ARRAY_BUFFER, r.stream);
    // A fresh store of the exact size: small draws stay cheap for the driver.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), v, GL_STREAM_DRAW);
    Attribs();
    glDrawArrays(mode, 0, count);
    End();
    return true;
}

bool DrawBuffers(const Draw3D& d, GLuint vbo, GLuint ibo, int indexCount)
{
    if (!vbo || !ibo || indexCount <= 0) return false;
    if (!Begin(d)) return false;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    Attribs();
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    End();
    return true;
}

bool MakeBuffers(const std::vector<Vertex3>& v, const std::vector<std::uint32_t>& idx, GLuint& vbo, GLuint& ibo)
{
    if (vbo && ibo) return true;
    if (!CanDraw() || v.empty() || idx.empty()) return false;
    kit::detail::Flush();
    glBindVertexArray(0);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex3)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void QueueBufferDelete(GLuint buffer)
{
    if (!buffer) return;
    std::lock_guard lock(PendingBuffers().mutex);
    PendingBuffers().buffers.push_back(buffer);
}

void RendererShutdown3D()
{
    Renderer3D& r = R3();
    RunBufferDeletes();
    if (r.ready && CanDraw()) {
        glBindSampler(0, 0);
        glDeleteSamplers(1, &r.sampler);
        glDeleteBuffers(1, &r.stream);
        glDeleteVertexArrays(1, &r.vao);
        glDeleteProgram(r.program);
    }
    {
        // Objects of a context that is gone went with it.
        std::lock_guard lock(PendingBuffers().mutex);
        PendingBuffers().buffers.clear();
    }
    r = Renderer3D{};
}

} // namespace kit::detail3d

namespace kit::detail {

void Reset3DCamera()
{
    int w = 0, h = 0;
    TargetSize(w, h);
    kit::detail3d::ResetCamera(w, h);
}

void Shutdown3D()
{
    kit::detail3d::ModelsShutdown();
    kit::detail3d::RendererShutdown3D();
}

} // namespace kit::detail
