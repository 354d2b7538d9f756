// The 3D pass: draws with per-vertex lighting (up to eight lights), each with
// the program variant that leaves out what it does not use (Shader3D.cpp).
// Draws are batched: primitives, billboards and the meshes of small
// models are put into world space on the CPU and queued in one stream while
// their settings (texture, material, depth, blending, camera, lights, ...)
// stay the same; the colour scale of each draw (brightness, opacity, blend
// parameter) travels with its vertices. A change of settings, a 2D draw or
// anything that reads or changes what GL holds sends the queue first, so the
// pictures are those of one draw call at a time. Large meshes are drawn from
// static buffers, each on its own. Every GL draw sets all the state it uses;
// the next 2D flush sets its own again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Internal3D.h"
#include "Shader3D.h"

namespace kit::detail3d {

using namespace kit::gl;
using kit::detail::State;

namespace {

// One vertex of the stream: a vertex in world space and the colour scale of its draw.
struct StreamVertex {
    StreamVertex() {} // left unset: the queue grows by vertices about to be written
    Vertex3 v;
    float scale[4];
};

// Everything of a draw that is GL state or a uniform: draws with equal keys
// go to GL as one.
struct Key {
    GLenum mode = GL_TRIANGLES;
    int blendMode = DX_BLENDMODE_NOBLEND;
    bool lit = false, useVertDif = true, useVertSpc = false;
    float dif[4] = {}, amb[4] = {}, spc[4] = {}, emi[4] = {};
    float power = 0.0f;
    GLuint texture = 0;
    float rect[4] = {};
    bool textureAlpha = false;
    Wrap wrap = Wrap::ClampToRect;
    int filter = 0, anisotropy = 0;
    float uv[9] = {};
    bool depthTest = false, depthWrite = false;
    int zCmp = 0, zBias = 0;
    bool cullBack = false, wire = false;
    std::uint64_t camera = 0, lighting = 0; // generations of the camera and of the lights (lit draws)

    bool operator==(const Key&) const = default;
};

// The camera and lights a batch was queued under.
struct Scene {
    MATRIX viewProj{};
    float shift[2] = {0, 0};
    VECTOR eye{};
    Lighting lighting;
};

struct Renderer3D {
    bool ready = false;
    bool failed = false;
    GLuint vao = 0, streamVao = 0, sampler = 0;
    Program3D programs[kVariants];
    bool anisotropic = false;
    kit::detail::StreamRing stream, indexStream;

    // The batch.
    std::vector<StreamVertex> queued;
    std::vector<std::uint16_t> indices; // into the batch's vertices
    Key key;
    Scene scene;
    std::shared_ptr<kit::detail::Picture> keep; // the batch's texture stays alive until it is drawn

    // The camera and lights last asked for, by generation.
    std::uint64_t cameraGeneration = ~0ull, lightingGeneration = ~0ull;
    // The view the last culled draw was tested against: its camera and target.
    std::uint64_t viewGeneration = ~0ull;
    int viewW = -1, viewH = -1;
    MATRIX viewProj{};
    float viewShift[2] = {0, 0};
    Camera camera;
    Lighting lighting;
};

// Room for several frames of the 3D streams before they are reused.
constexpr std::size_t kStreamBytes = 2u << 20, kIndexStreamBytes = 256u << 10;
// Meshes up to this many indices (and twice as many vertices) are put into
// world space on the CPU and queued; larger ones draw from static buffers.
constexpr std::size_t kMaxQueuedIndices = 384;
// A batch holds at most this many vertices (its indices are 16 bits).
constexpr std::size_t kMaxQueuedVertices = 1u << 16;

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

// Attribute pointers of Vertex3 records from the bound array buffer.
void Attribs(GLsizei stride)
{
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex3, dr)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex3, sr)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex3, u)));
}

// The program variant for a draw, made on first use; null when it cannot be made.
// Whether a fragment of alpha 0 drawn in this blend mode would change the
// target: it does where it writes depth, where the source's colour counts
// without its alpha (multiplying, the destination's colour as a factor,
// subtracting the destination, a logic op) and in any mode not known here.
bool AlphaZeroChangesTarget(const Key& k)
{
    if (k.depthWrite) return true;
    switch (k.blendMode) {
    case DX_BLENDMODE_NOBLEND:
    case DX_BLENDMODE_ALPHA:
    case DX_BLENDMODE_ADD:
    case DX_BLENDMODE_ADD_X4:
    case DX_BLENDMODE_SUB:
    case DX_BLENDMODE_MULA:
    case DX_BLENDMODE_INVSRC:
    case DX_BLENDMODE_ALPHA_X4: return false;
    default: return true;
    }
}

const Program3D* ProgramFor(const Key& k, bool lit, bool specular, int shaderMode)
{
    const bool textured = k.texture != 0;
    const bool whole = textured && k.rect[0] == 0.0f && k.rect[1] == 0.0f && k.rect[2] == 1.0f && k.rect[3] == 1.0f;
    const int wrap = !textured ? 0 : k.wrap == Wrap::ClampToRect ? 0 : k.wrap == Wrap::Repeat ? 1 : 2;
    const bool texAlpha = textured && k.textureAlpha;
    const int mode = shaderMode >= 1 && shaderMode <= 3 ? shaderMode : 0;
    const bool spec = lit && specular;
    const bool kill = AlphaZeroChangesTarget(k);
    const int index = (textured ? 1 : 0) | (whole ? 2 : 0) | (wrap << 2) | (texAlpha ? 16 : 0) | (lit ? 32 : 0) |
                      (mode << 6) | (spec ? 256 : 0) | (kill ? 512 : 0);
    Program3D& p = R3().programs[index];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    if (!BuildProgram3D(p, textured, whole, wrap, texAlpha, lit, mode, spec, kill)) return nullptr;
    return &p;
}

bool Init()
{
    Renderer3D& r = R3();
    if (r.ready) return true;
    if (r.failed) return false;
    glGenVertexArrays(1, &r.vao);
    glGenSamplers(1, &r.sampler);
    // The stream's attributes are fixed: its buffer keeps its name when it grows.
    glGenVertexArrays(1, &r.streamVao);
    glBindVertexArray(r.streamVao);
    if (!r.stream.Create(kStreamBytes) || !r.indexStream.Create(kIndexStreamBytes)) {
        r.failed = true;
        return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, r.stream.Buffer());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexStream.Buffer());
    Attribs(sizeof(StreamVertex));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          reinterpret_cast<void*>(offsetof(StreamVertex, scale)));
    glBindVertexArray(0);

    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
                  std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0))
            r.anisotropic = true;
    }
    r.queued.reserve(1 << 12);
    r.indices.reserve(1 << 12);
    r.ready = true;
    return true;
}

void Vec4(GLint at, const float* c) { glUniform4f(at, c[0], c[1], c[2], c[3]); }
void Copy4(float* to, const COLOR_F& c)
{
    to[0] = c.r;
    to[1] = c.g;
    to[2] = c.b;
    to[3] = c.a;
}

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

bool IsIdentity(const MATRIX& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

// A world that keeps w = 1, so that its points can be given to GL in world space.
bool IsAffine(const MATRIX& m)
{
    return m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f;
}

// The camera and lights for a draw now: fetched again only when they changed.
const Camera& CurrentCamera(std::uint64_t& generation)
{
    Renderer3D& r = R3();
    generation = CameraGeneration();
    if (generation != r.cameraGeneration) {
        r.camera = CameraSnapshot();
        r.cameraGeneration = generation;
    }
    return r.camera;
}

Key KeyOf(const Draw3D& d, GLenum mode)
{
    Key k;
    k.mode = mode;
    k.blendMode = State().blendMode;
    k.lit = d.lit;
    k.useVertDif = d.useVertDif;
    k.useVertSpc = d.useVertSpc;
    Copy4(k.dif, d.dif);
    Copy4(k.amb, d.amb);
    Copy4(k.spc, d.spc);
    Copy4(k.emi, d.emi);
    k.power = d.power;
    k.texture = d.texture;
    if (d.texture) {
        std::copy(d.rect, d.rect + 4, k.rect);
        k.textureAlpha = d.textureAlpha;
        k.wrap = d.wrap;
        k.filter = d.filter;
        k.anisotropy = d.anisotropy;
    }
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, k.uv);
    if (d.uvTransform) {
        const MATRIX& m = d.uvMatrix; // (u, v, 0, 1) * m
        k.uv[0] = m.m[0][0];
        k.uv[1] = m.m[0][1];
        k.uv[3] = m.m[1][0];
        k.uv[4] = m.m[1][1];
        k.uv[6] = m.m[3][0];
        k.uv[7] = m.m[3][1];
    }
    k.depthTest = d.depthTest;
    k.depthWrite = d.depthWrite;
    k.zCmp = d.zCmp;
    k.zBias = d.zBias;
    k.cullBack = d.cullBack;
    k.wire = d.wire;
    CurrentCamera(k.camera);
    if (d.lit) {
        k.lighting = LightingGeneration();
    }
    return k;
}

// The camera's view and projection for a target of w x h pixels, and the
// shift of the screen's centre in clip space.
void ViewOf(const Camera& cam, int w, int h, MATRIX& viewProj, float shift[2])
{
    viewProj = MMult(cam.view, ProjectionFor(cam, w, h));
    shift[0] = w > 0 ? (cam.centerX - w / 2.0f) * 2.0f / w : 0.0f;
    shift[1] = h > 0 ? (cam.centerY - h / 2.0f) * 2.0f / h : 0.0f;
}

// The camera and lights of a key's generations (just fetched by KeyOf).
Scene SceneFor(const Key& k, int w, int h)
{
    Renderer3D& r = R3();
    Scene scene;
    std::uint64_t generation = 0;
    const Camera& cam = CurrentCamera(generation);
    ViewOf(cam, w, h, scene.viewProj, scene.shift);
    scene.eye = cam.eye;
    if (k.lit) {
        if (k.lighting != r.lightingGeneration) {
            r.lighting = LightingSnapshot();
            r.lightingGeneration = k.lighting;
        }
        scene.lighting = r.lighting;
    }
    return scene;
}

// Whether triangles whose corners lie at these points (in the model's space,
// placed by `world`) are all beyond one plane of the view: GL would draw no
// pixel of them, so they need not be sent. Clip space as the vertex shader
// makes it; a margin keeps any triangle that rounding could bring to an edge.
bool OutsideView(const Vertex3* v, std::size_t count, const MATRIX& world)
{
    Renderer3D& r = R3();
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);
    std::uint64_t generation = 0;
    const Camera& cam = CurrentCamera(generation);
    if (generation != r.viewGeneration || w != r.viewW || h != r.viewH) {
        ViewOf(cam, w, h, r.viewProj, r.viewShift);
        r.viewGeneration = generation;
        r.viewW = w;
        r.viewH = h;
    }
    const MATRIX m = MMult(world, r.viewProj);
    int inside = 0; // a bit per plane that some corner is not beyond
    for (std::size_t i = 0; i < count && inside != 63; ++i) {
        const float x = v[i].x, y = v[i].y, z = v[i].z;
        const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        const float cz = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
        const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        const float X = cx + r.viewShift[0] * cw, Y = -cy + r.viewShift[1] * cw, Z = 2.0f * cz - cw, W = cw;
        if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W)) return false;
        const float margin = 1e-3f * (std::fabs(X) + std::fabs(Y) + std::fabs(Z) + std::fabs(W)) + 1e-6f;
        const float d[6] = {W - X, W + X, W - Y, W + Y, W - Z, W + Z};
        for (int p = 0; p < 6; ++p)
            if (d[p] >= -margin) inside |= 1 << p;
    }
    return inside != 63;
}

// Brightness, and the blend parameter times the opacity as alpha where the
// blend mode takes a parameter.
void ColourScale(const Draw3D& d, float out[4])
{
    const kit::detail::DrawState& s = State();
    bool param = s.blendMode != DX_BLENDMODE_NOBLEND && s.blendMode != DX_BLENDMODE_XOR && !s.noBlendModeParam;
    out[0] = s.brightR / 255.0f;
    out[1] = s.brightG / 255.0f;
    out[2] = s.brightB / 255.0f;
    out[3] = (param ? std::clamp(s.blendParam, 0, 255) / 255.0f : 1.0f) * std::clamp(d.opacity, 0.0f, 1.0f);
}

// Sets every piece of state of a GL draw; false when nothing can be drawn.
bool Apply(const Key& k, const Scene& scene, const MATRIX& world, const float normal[9])
{
    Renderer3D& r = R3();
    RunBufferDeletes();
    if (!kit::detail::BindTarget()) return false;
    kit::detail::BeforeDrawingOnTarget();
    const kit::detail::DrawState& s = State();
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);

    int x1 = std::clamp<int>(s.area.left, 0, w), y1 = std::clamp<int>(s.area.top, 0, h);
    int x2 = std::clamp<int>(s.area.right, 0, w), y2 = std::clamp<int>(s.area.bottom, 0, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (k.depthTest || k.depthWrite) {
        kit::detail::MarkTargetDepthUsed();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(k.depthTest ? kit::detail::DepthFunc(k.zCmp) : GL_ALWAYS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(k.depthWrite ? GL_TRUE : GL_FALSE);
    if (k.zBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, static_cast<float>(k.zBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (k.cullBack) {
        // Direct3D's front faces turn clockwise on the screen; with row 0 at
        // the top, that is counter-clockwise in GL's window coordinates.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, k.wire ? GL_LINE : GL_FILL);
    int shaderMode = kit::detail::ApplyBlend(k.blendMode, false);

    const Lighting& lighting = scene.lighting;
    bool lit = k.lit && lighting.useLighting;
    // Specular light adds nothing without a positive power or with a black
    // specular colour (the vertex's own colour may be any).
    const bool specular = lit && lighting.useSpecular && k.power > 0.0f &&
                          (k.useVertSpc || k.spc[0] != 0.0f || k.spc[1] != 0.0f || k.spc[2] != 0.0f);
    const Program3D* program = ProgramFor(k, lit, specular, shaderMode);
    if (!program) return false;
    glUseProgram(program->id);
    const Uniforms& u = program->u;
    glUniformMatrix4fv(u.world, 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &scene.viewProj.m[0][0]);
    glUniform2f(u.shift, scene.shift[0], scene.shift[1]);

    glUniform1i(u.useVertDif, k.useVertDif ? 1 : 0);
    glUniform1i(u.useVertSpc, k.useVertSpc ? 1 : 0);
    Vec4(u.matDif, k.dif);
    if (lit) {
        glUniformMatrix3fv(u.normal, 1, GL_FALSE, normal);
        Vec4(u.matAmb, k.amb);
        Vec4(u.matSpc, k.spc);
        Vec4(u.matEmi, k.emi);
        glUniform1f(u.power, k.power);
        glUniform4f(u.globalAmb, lighting.globalAmbient.r, lighting.globalAmbient.g, lighting.globalAmbient.b,
                    lighting.globalAmbient.a);
        glUniform3f(u.eye, scene.eye.x, scene.eye.y, scene.eye.z);
        glUniform1i(u.specular, lighting.useSpecular ? 1 : 0);
        int n = lighting.activeCount;
        GLint types[kMaxActiveLights];
        float dif[kMaxActiveLights * 4], spc[kMaxActiveLights * 4], amb[kMaxActiveLights * 4];
        float pos[kMaxActiveLights * 3], dir[kMaxActiveLights * 3], att[kMaxActiveLights * 4],
            cone[kMaxActiveLights * 2];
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
    glUniformMatrix3fv(u.uv, 1, GL_FALSE, k.uv);

    glActiveTexture(GL_TEXTURE0);
    if (k.texture) {
        glBindTexture(GL_TEXTURE_2D, k.texture);
        glUniform4f(u.rect, k.rect[0], k.rect[1], k.rect[2], k.rect[3]);
        GLint filter = k.filter == DX_DRAWMODE_NEAREST ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(r.sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(r.sampler, GL_TEXTURE_MAG_FILTER, filter);
        GLint wrap = k.wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(r.sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(r.sampler, GL_TEXTURE_WRAP_T, wrap);
        if (r.anisotropic) {
            float level = k.filter == DX_DRAWMODE_ANISOTROPIC ? static_cast<float>(std::max(1, k.anisotropy)) : 1.0f;
            glSamplerParameterf(r.sampler, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, level);
        }
        glBindSampler(0, r.sampler);
    }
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
    glBindVertexArray(R3().vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

const float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A vertex into world space: its point times the world, its normal times the
// world's normal matrix (as the vertex shader does with uWorld and uNormal).
void ToWorld(const Vertex3& s, const MATRIX& m, const float normal[9], Vertex3& o)
{
    o = s;
    o.x = s.x * m.m[0][0] + s.y * m.m[1][0] + s.z * m.m[2][0] + m.m[3][0];
    o.y = s.x * m.m[0][1] + s.y * m.m[1][1] + s.z * m.m[2][1] + m.m[3][1];
    o.z = s.x * m.m[0][2] + s.y * m.m[1][2] + s.z * m.m[2][2] + m.m[3][2];
    o.nx = normal[0] * s.nx + normal[3] * s.ny + normal[6] * s.nz;
    o.ny = normal[1] * s.nx + normal[4] * s.ny + normal[7] * s.nz;
    o.nz = normal[2] * s.nx + normal[5] * s.ny + normal[8] * s.nz;
}

// Room in the batch for a draw's vertices and indices (`first` is the index
// of its first vertex): the batch goes to GL first when the draw's key differs
// or it has no room. Null when nothing can be drawn.
StreamVertex* Reserve(const Draw3D& d, GLenum mode, std::size_t vertexCount, std::size_t indexCount,
                      std::uint16_t*& indices, std::uint16_t& first)
{
    if (!CanDraw() || !Init()) return nullptr;
    kit::detail::Flush2D();
    Renderer3D& r = R3();
    Key k = KeyOf(d, mode);
    if (!r.queued.empty() && (!(k == r.key) || r.queued.size() + vertexCount > kMaxQueuedVertices))
        kit::detail::Flush3D();
    if (r.queued.empty()) {
        int w = 0, h = 0;
        kit::detail::TargetSize(w, h);
        r.key = k;
        r.scene = SceneFor(k, w, h);
        r.keep = d.keep;
    }
    std::size_t at = r.queued.size(), indexAt = r.indices.size();
    first = static_cast<std::uint16_t>(at);
    r.queued.resize(at + vertexCount);
    r.indices.resize(indexAt + indexCount);
    indices = r.indices.data() + indexAt;
    return r.queued.data() + at;
}

// The state of a draw that goes to GL on its own, with its world as a uniform
// (the queue was sent before).
bool ApplyAlone(const Draw3D& d, GLenum mode)
{
    Key k = KeyOf(d, mode);
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);
    float normal[9];
    NormalMatrix(d.world, normal);
    return Apply(k, SceneFor(k, w, h), d.world, normal);
}

// The end of a queued draw: one call at a time when the test seam asks.
void Queued()
{
    if (kit::detail::GetCore().flushEveryDraw) kit::detail::Flush3D();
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

bool UseGraphTexture(Draw3D& d, int grHandle, bool trans)
{
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool useAlpha = true;
    if (!kit::detail::GraphTexture(grHandle, texture, u0, v0, u1, v1, useAlpha, d.keep)) return false;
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
    const bool identity = IsIdentity(d.world);
    if (!identity && !IsAffine(d.world)) {
        // A projective world: the vertices cannot be put into world space alone.
        if (!CanDraw() || !Init()) return false;
        kit::detail::Flush();
        std::vector<StreamVertex> list(static_cast<std::size_t>(count));
        float scale[4];
        ColourScale(d, scale);
        for (int i = 0; i < count; ++i) {
            list[static_cast<std::size_t>(i)].v = v[i];
            std::copy(scale, scale + 4, list[static_cast<std::size_t>(i)].scale);
        }
        Renderer3D& r = R3();
        if (!ApplyAlone(d, mode)) return false;
        std::size_t at = r.stream.Write(list.data(), list.size() * sizeof(StreamVertex), sizeof(StreamVertex));
        glBindVertexArray(r.streamVao);
        glDrawArrays(mode, static_cast<GLint>(at / sizeof(StreamVertex)), count);
        ++kit::detail::GetCore().glDrawCalls;
        End();
        return true;
    }
    float scale[4];
    ColourScale(d, scale);
    float normal[9];
    if (!identity) NormalMatrix(d.world, normal);
    // In pieces of whole primitives (of one, two or three vertices) that fit a batch.
    constexpr int kPiece = static_cast<int>(kMaxQueuedVertices / 6 * 6);
    for (int piece = 0; piece < count; piece += kPiece) {
        const int n = std::min(kPiece, count - piece);
        std::uint16_t* indices = nullptr;
        std::uint16_t first = 0;
        StreamVertex* out = Reserve(d, mode, static_cast<std::size_t>(n), static_cast<std::size_t>(n), indices, first);
        if (!out) return false;
        for (int i = 0; i < n; ++i) {
            StreamVertex& o = out[i];
            if (identity) o.v = v[piece + i];
            else ToWorld(v[piece + i], d.world, normal, o.v);
            std::copy(scale, scale + 4, o.scale);
            indices[i] = static_cast<std::uint16_t>(first + i);
        }
    }
    Queued();
    return true;
}

bool DrawMesh(const Draw3D& d, const std::vector<Vertex3>& vertices, const std::vector<std::uint32_t>& indices,
              GLuint& vbo, GLuint& ibo)
{
    if (vertices.empty() || indices.empty()) return false;
    if (indices.size() <= kMaxQueuedIndices && vertices.size() <= 2 * kMaxQueuedIndices && IsAffine(d.world)) {
        // Few triangles: put into world space here and queued with their
        // neighbours; none at all when they lie wholly outside the view.
        if (CanDraw() && OutsideView(vertices.data(), vertices.size(), d.world)) return true;
        std::uint16_t* queuedIndices = nullptr;
        std::uint16_t first = 0;
        StreamVertex* out = Reserve(d, GL_TRIANGLES, vertices.size(), indices.size(), queuedIndices, first);
        if (!out) return false;
        float scale[4];
        ColourScale(d, scale);
        float normal[9];
        NormalMatrix(d.world, normal);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            ToWorld(vertices[i], d.world, normal, out[i].v);
            std::copy(scale, scale + 4, out[i].scale);
        }
        for (std::size_t i = 0; i < indices.size(); ++i)
            queuedIndices[i] = static_cast<std::uint16_t>(first + (indices[i] < vertices.size() ? indices[i] : 0));
        Queued();
        return true;
    }
    // Many triangles: static buffers, made once, drawn on their own.
    if (!CanDraw() || !Init()) return false;
    kit::detail::Flush();
    if (!vbo || !ibo) {
        glBindVertexArray(0);
        if (!vbo) glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex3)), vertices.data(),
                     GL_STATIC_DRAW);
        if (!ibo) glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    Renderer3D& r = R3();
    if (!ApplyAlone(d, GL_TRIANGLES)) return false;
    float scale[4];
    ColourScale(d, scale);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    Attribs(sizeof(Vertex3));
    glDisableVertexAttribArray(5);
    glVertexAttrib4f(5, scale[0], scale[1], scale[2], scale[3]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++kit::detail::GetCore().glDrawCalls;
    End();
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
        r.stream.Destroy();
        r.indexStream.Destroy();
        glDeleteVertexArrays(1, &r.vao);
        glDeleteVertexArrays(1, &r.streamVao);
        for (Program3D& p : r.programs)
            if (p.id) glDeleteProgram(p.id);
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

void Flush3D()
{
    using namespace kit::detail3d;
    Renderer3D& r = R3();
    if (!r.ready || r.queued.empty()) return;
    if (Apply(r.key, r.scene, MGetIdent(), kIdentity3)) {
        std::size_t at = r.stream.Write(r.queued.data(), r.queued.size() * sizeof(StreamVertex), sizeof(StreamVertex));
        std::size_t indexAt =
            r.indexStream.Write(r.indices.data(), r.indices.size() * sizeof(std::uint16_t), sizeof(std::uint16_t));
        glBindVertexArray(r.streamVao);
        glDrawElementsBaseVertex(r.key.mode, static_cast<GLsizei>(r.indices.size()), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(indexAt), static_cast<GLint>(at / sizeof(StreamVertex)));
        ++kit::detail::GetCore().glDrawCalls;
        End();
    }
    r.queued.clear();
    r.indices.clear();
    r.keep.reset();
}

void EndFrameStreams3D()
{
    kit::detail3d::Renderer3D& r = kit::detail3d::R3();
    if (r.ready) {
        r.stream.Mark();
        r.indexStream.Mark();
    }
}

void Shutdown3D()
{
    DrawCacheShutdown();
    kit::detail3d::ModelsShutdown();
    kit::detail3d::RendererShutdown3D();
}

} // namespace kit::detail
