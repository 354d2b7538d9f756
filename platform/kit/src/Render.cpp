// The batching 2D renderer: three shader programs, one streaming vertex buffer,
// draw targets (the back buffer and screen images) as framebuffers whose row 0
// is the top of the picture, so that every texture and target shares one
// orientation and the window gets a flipped, letterboxed copy at ScreenFlip.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Internal.h"
#include "kit/Draw.h"
#include "kit/System.h"

namespace kit::detail {

using namespace kit::gl;

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aOpaque;
uniform vec2 uScreen;
// Every vertex has w = 1: interpolating without perspective gives the same
// values and spares the rasterizer a division and a product per pixel.
noperspective out vec2 vUV;
noperspective out vec4 vColor;
noperspective out float vOpaque;
void main() {
    vUV = aUV;
    vColor = aColor;
    vOpaque = aOpaque;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, aPos.y / uScreen.y * 2.0 - 1.0, aPos.z * 2.0 - 1.0, 1.0);
}
)";

// The plain shaders: llvmpipe runs these on its fast path.
const char* kPlainFragmentShader = R"(#version 330 core
noperspective in vec2 vUV;
noperspective in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

const char* kOpaqueFragmentShader = R"(#version 330 core
noperspective in vec2 vUV;
noperspective in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uTex, vUV).rgb, 1.0) * vColor;
}
)";

// The full shader: blend graphs, the special blend modes, masks.
// uMode: 0 plain, 1 multiply towards white by alpha, 2 inverted source, 3 source x4, 4 plain multiply.
const char* kFragmentShader = R"(#version 330 core
noperspective in vec2 vUV;
noperspective in vec4 vColor;
noperspective in float vOpaque;
uniform sampler2D uTex;
uniform sampler2D uBlendTex;
uniform int uMode;
uniform int uUseBlend;
uniform vec4 uBlendRect;
uniform vec2 uBlendBorder;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    if (vOpaque > 0.5) t.a = 1.0;
    vec4 c = t * vColor;
    if (uUseBlend == 1) {
        vec2 p = (gl_FragCoord.xy - uBlendRect.xy) / uBlendRect.zw;
        float v = 1.0;
        if (p.x >= 0.0 && p.y >= 0.0 && p.x < 1.0 && p.y < 1.0) v = texture(uBlendTex, p).r;
        c.a *= clamp((uBlendBorder.x * (1.0 + uBlendBorder.y) - v) / uBlendBorder.y, 0.0, 1.0);
    }
    if (c.a <= 0.0) discard;
    if (uMode == 1) c.rgb = mix(vec3(1.0), c.rgb, c.a);
    else if (uMode == 2) c.rgb = vec3(1.0) - c.rgb;
    else if (uMode == 3) c.rgb = min(c.rgb * 4.0, vec3(1.0));
    fragColor = c;
}
)";

// The shader programs: full, plain (texture alpha counts), opaque.
enum ProgramKind { kFull, kPlain, kOpaque, kProgramCount };

struct Program {
    GLuint id = 0;
    GLint uScreen = -1, uTex = -1, uBlendTex = -1, uMode = -1, uUseBlend = -1, uBlendRect = -1, uBlendBorder = -1;
};

// A rectangle of the target that a draw may touch (its vertices' bounds).
struct Box {
    float x1, y1, x2, y2;
    // Whether the two can share a pixel: a pixel belongs to a draw when its
    // centre lies inside, so boxes that only touch share none.
    bool Meets(const Box& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};

// One GL draw call in the making: draws that share a texture, its filter,
// the opacity kind, the Z-buffer mask kind and the blend mode.
struct Batch {
    GLuint texture = 0;
    int filter = -1;
    ZWrite z = ZWrite::None;
    bool opaque = false;
    bool solid = true; // every vertex has alpha 255
    int blendMode = DX_BLENDMODE_NOBLEND;
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices; // into the batch's vertices
    std::vector<Box> boxes;             // each draw's
    Box bounds{};                       // all of them
};

struct Renderer {
    bool ready = false;
    Program programs[kProgramCount];
    GLuint vao = 0, white = 0;
    GLuint readFbo = 0; // reads a picture's texture for a copy by blit
    StreamRing stream, indexStream;
    std::shared_ptr<Picture> back;
    std::shared_ptr<Picture> target; // the screen image drawn on, when it is not the back buffer
    std::shared_ptr<Picture> override; // a kept picture being drawn, over the draw screen
    // The back buffer was last cleared whole when the kit had made this many
    // GL draws (backCleared false: a partial clear since, or none yet).
    bool backCleared = false;
    std::uint64_t backClearedAt = 0;
    int backClearedColour[3] = {0, 0, 0};
    // A whole clear of the back buffer not yet sent to GL: it goes with the
    // first draw, read or copy that needs it, and not at all when a copy
    // covers the whole back buffer first (a background or a kept picture).
    bool clearPending = false;
    GLbitfield clearBits = 0;
    float clearColour[4] = {0, 0, 0, 1};
    // The queued batches, in the order they go to GL; `queued` of them are
    // in use (the rest keep their storage for the next ones).
    std::vector<Batch> batches;
    std::size_t queued = 0;
    std::vector<Vertex> sendVertices;       // the queued batches' vertices, one after another
    std::vector<std::uint16_t> sendIndices; // and their indices
};

// Room for several frames of the 2D streams before they are reused.
constexpr std::size_t kStreamBytes = 2u << 20, kIndexStreamBytes = 512u << 10;
// A batch holds at most this many vertices. Its indices are 16 bits, and on
// llvmpipe one draw of 65,536 vertices costs the calling thread several times
// the CPU of four draws of 16,384 (10,000 sprites without a flip: 3 to 7 us a
// sprite against 0.6 to 0.9).
constexpr std::size_t kMaxBatchVertices = 1u << 14;

Renderer& R()
{
    static Renderer r;
    return r;
}

// The picture behind the current draw screen (the back buffer when the
// handle no longer names a screen).
Picture* TargetPicture()
{
    Renderer& r = R();
    if (r.override) return r.override.get();
    int screen = State().drawScreen;
    if (screen != DX_SCREEN_BACK) {
        GraphInfo g;
        if (GetGraph(screen, g) && g.picture->isScreen) {
            // Held while it is drawn on, and let go with the renderer, while its
            // context lives: a later context must not delete its GL names.
            r.target = g.picture;
            return r.target.get();
        }
    }
    return r.back.get();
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

} // namespace

// Sets blending for the current blend mode; returns the shader mode.
int ApplyBlend(int mode, bool targetAlpha)
{
    glDisable(GL_COLOR_LOGIC_OP);
    glEnable(GL_BLEND);
    // The destination's alpha: kept, except by the plain modes on a target with alpha.
    GLenum aSrc = GL_ZERO, aDst = GL_ONE;
    int shaderMode = 0;
    GLenum eq = GL_FUNC_ADD, src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    switch (mode) {
    case DX_BLENDMODE_ADD: dst = GL_ONE; break;
    case DX_BLENDMODE_ADD_X4: dst = GL_ONE; shaderMode = 3; break;
    case DX_BLENDMODE_SUB: eq = GL_FUNC_REVERSE_SUBTRACT; dst = GL_ONE; break;
    case DX_BLENDMODE_SUB2: eq = GL_FUNC_SUBTRACT; dst = GL_ONE; break;
    case DX_BLENDMODE_MUL: src = GL_ZERO; dst = GL_SRC_COLOR; shaderMode = 4; break;
    case DX_BLENDMODE_MULA: src = GL_ZERO; dst = GL_SRC_COLOR; shaderMode = 1; break;
    case DX_BLENDMODE_DESTCOLOR: src = GL_DST_COLOR; dst = GL_ONE_MINUS_SRC_ALPHA; break;
    case DX_BLENDMODE_INVDESTCOLOR: src = GL_ONE_MINUS_DST_COLOR; dst = GL_ONE_MINUS_SRC_ALPHA; break;
    case DX_BLENDMODE_INVSRC: shaderMode = 2; break;
    case DX_BLENDMODE_ALPHA_X4: shaderMode = 3; break;
    case DX_BLENDMODE_XOR:
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        return 0;
    default:
        if (targetAlpha) {
            aSrc = GL_ONE;
            aDst = GL_ONE_MINUS_SRC_ALPHA;
        }
        break;
    }
    glBlendEquationSeparate(eq, GL_FUNC_ADD);
    glBlendFuncSeparate(src, dst, aSrc, aDst);
    return shaderMode;
}

DrawState& State()
{
    static DrawState s;
    return s;
}

// --- the stream ring ----------------------------------------------------------

bool StreamRing::Create(std::size_t capacity)
{
    Destroy();
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    capacity_ = capacity;
    return buffer_ != 0;
}

void StreamRing::Destroy()
{
    DropFences();
    if (buffer_) glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    capacity_ = head_ = 0;
    lap_ = 0;
    written_ = false;
}

void StreamRing::DropFences()
{
    for (const Fence& f : fences_) glDeleteSync(f.sync);
    fences_.clear();
}

// Before bytes up to `end` of this lap are written: GL must be done with what
// the previous lap wrote there. A fence placed after that write answers it;
// fences placed before it are implied by the later one and go.
void StreamRing::WaitBefore(std::size_t end)
{
    if (lap_ == 0) return;
    auto covers = [&](const Fence& f) { return f.lap >= lap_ || f.head >= end; }; // f.lap >= lap_ - 1 here
    std::size_t drop = 0;
    while (drop < fences_.size() && fences_[drop].lap + 1 < lap_) ++drop;
    while (drop < fences_.size() && !covers(fences_[drop])) ++drop;
    for (std::size_t i = 0; i < drop; ++i) glDeleteSync(fences_[i].sync);
    fences_.erase(fences_.begin(), fences_.begin() + static_cast<std::ptrdiff_t>(drop));
    GLsync sync = nullptr;
    bool own = false;
    if (!fences_.empty()) {
        sync = fences_.front().sync;
    } else {
        // The whole lap was written since the last frame ended: wait for all of it.
        sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        own = true;
    }
    for (;;) {
        GLenum status = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
        if (status != GL_TIMEOUT_EXPIRED) break;
    }
    if (own) glDeleteSync(sync);
}

std::size_t StreamRing::Write(const void* data, std::size_t bytes, std::size_t align)
{
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    std::size_t at = (head_ + align - 1) / align * align;
    if (bytes > capacity_) {
        // A larger store: nothing reads the fresh one yet.
        DropFences();
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
        lap_ = 0;
        at = 0;
    } else if (at + bytes > capacity_) {
        ++lap_;
        at = 0;
    }
    WaitBefore(at + bytes);
    void* to = glMapBufferRange(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to) {
        std::memcpy(to, data, bytes);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
    head_ = at + bytes;
    written_ = true;
    return at;
}

void StreamRing::Mark()
{
    if (!buffer_ || !written_) return;
    // A later fence implies the earlier ones: a few frames back are enough.
    if (fences_.size() >= 8) {
        glDeleteSync(fences_.front().sync);
        fences_.erase(fences_.begin());
    }
    fences_.push_back(Fence{glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), lap_, head_});
    written_ = false;
}

namespace {

GLuint CompileShader(GLenum kind, const char* source, const char* label)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "[kit] %s shader: %s\n", label, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label)
{
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, label);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, label);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            std::fprintf(stderr, "[kit] %s program: %s\n", label, log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return program;
}

bool RendererInit()
{
    Renderer& r = R();
    Core& c = GetCore();
    const char* fragments[kProgramCount] = {kFragmentShader, kPlainFragmentShader, kOpaqueFragmentShader};
    for (int k = 0; k < kProgramCount; ++k) {
        Program& p = r.programs[k];
        p.id = BuildProgram(kVertexShader, fragments[k], "2D");
        if (p.id == 0) return false;
        p.uScreen = glGetUniformLocation(p.id, "uScreen");
        p.uTex = glGetUniformLocation(p.id, "uTex");
        p.uBlendTex = glGetUniformLocation(p.id, "uBlendTex");
        p.uMode = glGetUniformLocation(p.id, "uMode");
        p.uUseBlend = glGetUniformLocation(p.id, "uUseBlend");
        p.uBlendRect = glGetUniformLocation(p.id, "uBlendRect");
        p.uBlendBorder = glGetUniformLocation(p.id, "uBlendBorder");
        glUseProgram(p.id);
        glUniform1i(p.uTex, 0);
        if (p.uBlendTex >= 0) glUniform1i(p.uBlendTex, 1);
    }

    glGenVertexArrays(1, &r.vao);
    glBindVertexArray(r.vao);
    if (!r.stream.Create(kStreamBytes) || !r.indexStream.Create(kIndexStreamBytes)) return false;
    glBindBuffer(GL_ARRAY_BUFFER, r.stream.Buffer());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexStream.Buffer());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, opaque)));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    r.back = std::make_shared<Picture>();
    r.back->width = c.screenW;
    r.back->height = c.screenH;
    r.back->isScreen = true;
    r.back->useAlpha = false;
    if (!EnsureFramebuffer(*r.back)) return false;
    r.batches.clear();
    r.queued = 0;
    r.ready = true;
    DrawState& s = State();
    s.drawScreen = DX_SCREEN_BACK;
    s.area = RECT{0, 0, c.screenW, c.screenH};
    BindTarget();
    return true;
}

void RendererShutdown()
{
    Renderer& r = R();
    if (!r.ready) return;
    r.batches.clear();
    r.queued = 0;
    r.back.reset();
    r.target.reset();
    RunQueuedDeletes();
    glDeleteTextures(1, &r.white);
    if (r.readFbo != 0) glDeleteFramebuffers(1, &r.readFbo);
    r.stream.Destroy();
    r.indexStream.Destroy();
    glDeleteVertexArrays(1, &r.vao);
    for (Program& p : r.programs) glDeleteProgram(p.id);
    r = Renderer{};
}

GLuint BackFramebuffer() { return R().back ? R().back->fbo : 0; }
GLuint BackTexture() { return R().back && !R().back->tiles.empty() ? R().back->tiles[0].texture : 0; }

void TargetSize(int& w, int& h)
{
    if (!R().ready) {
        w = GetCore().screenW;
        h = GetCore().screenH;
        return;
    }
    Picture* p = TargetPicture();
    w = p->width;
    h = p->height;
}

GLuint BindTarget()
{
    if (!R().ready) return 0;
    Picture* p = TargetPicture();
    if (!EnsureFramebuffer(*p)) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, p->fbo);
    glViewport(0, 0, p->width, p->height);
    return p->fbo;
}

namespace {
// Set while a batch goes to GL: what that needs (a blend graph's texture, say)
// must not send the same batch again.
bool gSending = false;

struct Sending {
    Sending() { gSending = true; }
    ~Sending() { gSending = false; }
};
} // namespace

void SendPendingClear()
{
    Renderer& r = R();
    if (!r.ready || !r.clearPending) return;
    r.clearPending = false;
    glBindFramebuffer(GL_FRAMEBUFFER, r.back->fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(r.clearColour[0], r.clearColour[1], r.clearColour[2], r.clearColour[3]);
    glClearDepth(1.0);
    glClear(r.clearBits);
    BindTarget();
}

void BeforeDrawingOnTarget()
{
    if (R().ready && R().clearPending && TargetPicture() == R().back.get()) SendPendingClear();
}

void Flush()
{
    if (gSending) return;
    Flush3D();
    Flush2D();
    SendPendingClear();
}

void EndFrameStreams()
{
    if (R().ready) {
        R().stream.Mark();
        R().indexStream.Mark();
    }
    EndFrameStreams3D();
}

void Flush2D()
{
    Renderer& r = R();
    if (!r.ready || r.queued == 0 || gSending) return;
    Sending sending;
    DrawState& s = State();
    Picture* target = TargetPicture();
    const std::size_t count = r.queued;
    r.queued = 0;
    if (!EnsureFramebuffer(*target)) return;
    if (target == r.back.get()) SendPendingClear();
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glViewport(0, 0, target->width, target->height);
    glBindVertexArray(r.vao);
    glDisable(GL_CULL_FACE); // a mirrored picture turns its triangles over

    // Clip.
    int x1 = std::clamp<int>(s.area.left, 0, target->width), y1 = std::clamp<int>(s.area.top, 0, target->height);
    int x2 = std::clamp<int>(s.area.right, 0, target->width), y2 = std::clamp<int>(s.area.bottom, 0, target->height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));

    // Every batch's vertices and indices in one write each.
    r.sendVertices.clear();
    r.sendIndices.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Batch& b = r.batches[i];
        r.sendVertices.insert(r.sendVertices.end(), b.vertices.begin(), b.vertices.end());
        r.sendIndices.insert(r.sendIndices.end(), b.indices.begin(), b.indices.end());
    }
    const std::size_t at = r.stream.Write(r.sendVertices.data(), r.sendVertices.size() * sizeof(Vertex), sizeof(Vertex));
    const std::size_t indexAt = r.indexStream.Write(r.sendIndices.data(), r.sendIndices.size() * sizeof(std::uint16_t),
                                                    sizeof(std::uint16_t));
    std::size_t firstVertex = at / sizeof(Vertex), firstIndex = 0;

    GraphInfo bg;
    const bool blendGraph = s.blendGraph > 0 && GetGraph(s.blendGraph, bg) && EnsureUploaded(*bg.picture) &&
                            bg.picture->tiles.size() == 1;
    for (std::size_t i = 0; i < count; ++i) {
        const Batch& b = r.batches[i];
        // Depth and blending; they decide which program can draw the batch.
        int shaderMode = 0;
        bool depthTest = false;
        if (b.z != ZWrite::None) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDisable(GL_COLOR_LOGIC_OP);
            depthTest = true;
        } else {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (s.useZ) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(DepthFunc(s.zCmp));
                glDepthMask(s.writeZ ? GL_TRUE : GL_FALSE);
                depthTest = true;
            } else {
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
            }
            shaderMode = ApplyBlend(b.blendMode, target->useAlpha);
        }
        if (depthTest) target->depthCleared = false;
        const bool useBlend = blendGraph && b.z == ZWrite::None;
        // Transparent texels must not write depth or take part in a logic op: those need the full shader.
        const bool full = useBlend || shaderMode != 0 || depthTest || b.blendMode == DX_BLENDMODE_XOR;
        // An opaque batch without a blend mode writes alpha 1 everywhere, which
        // blending would leave as it is: drawn without blending, the software
        // renderer never reads the target back.
        // Alpha blending of such a batch is the same copy (source times 1,
        // destination times 0).
        if (!full && b.opaque && b.solid && (b.blendMode == DX_BLENDMODE_NOBLEND || b.blendMode == DX_BLENDMODE_ALPHA))
            glDisable(GL_BLEND);
        const Program& prog = r.programs[full ? kFull : (b.opaque ? kOpaque : kPlain)];
        glUseProgram(prog.id);
        glUniform2f(prog.uScreen, static_cast<float>(target->width), static_cast<float>(target->height));
        if (full) {
            glUniform1i(prog.uMode, shaderMode);
            glUniform1i(prog.uUseBlend, useBlend ? 1 : 0);
        }
        if (useBlend) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, bg.picture->tiles[0].texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            bg.picture->filter = GL_NEAREST;
            glActiveTexture(GL_TEXTURE0);
            float range = std::clamp(s.blendRange, 1, 255) / 255.0f;
            glUniform4f(prog.uBlendRect, static_cast<float>(s.blendX), static_cast<float>(s.blendY),
                        static_cast<float>(bg.picture->width), static_cast<float>(bg.picture->height));
            glUniform2f(prog.uBlendBorder, std::clamp(s.blendBorder, 0, 255) / 255.0f, range);
        }

        GLuint tex = b.texture ? b.texture : r.white;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        GLint filter = b.filter == DX_DRAWMODE_NEAREST || b.texture == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(indexAt + firstIndex * sizeof(std::uint16_t)),
                                 static_cast<GLint>(firstVertex));
        ++GetCore().glDrawCalls;
        firstVertex += b.vertices.size();
        firstIndex += b.indices.size();
        glDisable(GL_COLOR_LOGIC_OP);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

namespace {

// Batches queued at once, and how far back a draw looks for one to join.
constexpr std::size_t kMaxQueuedBatches = 128, kSearchBatches = 32;
// A batch with more draws than this that a draw's box reaches counts as met
// without looking at each draw (a frame of many sprites stays linear).
constexpr std::size_t kMaxBoxesLooked = 256;

// Whether a draw in `box` may touch a pixel that a draw of the batch touches.
bool Meets(const Batch& b, const Box& box)
{
    if (!b.bounds.Meets(box)) return false;
    if (b.boxes.size() > kMaxBoxesLooked) return true;
    for (const Box& d : b.boxes)
        if (d.Meets(box)) return true;
    return false;
}

// Queues vertices and their triangles (`indices` into `v`, `indexCount` of
// them) with the current state. A draw joins the last batch of its state; it
// may also join an earlier one, going to GL before the batches queued after
// that one, when it touches none of their pixels: every pixel then sees the
// same draws in the same order, so the picture is the same to the byte with
// fewer draw calls (text in several inks, icons beside labels).
void Queue(GLuint texture, const Vertex* v, int count, const std::uint16_t* indices, int indexCount, ZWrite zwrite,
           int filterOverride)
{
    Renderer& r = R();
    Flush3D();
    const int filter = filterOverride >= 0 ? filterOverride : State().drawMode;
    const bool opaque = v[0].opaque > 0.5f;
    const int blendMode = State().blendMode;
    Box box{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < count; ++i) {
        box.x1 = std::min(box.x1, v[i].x);
        box.y1 = std::min(box.y1, v[i].y);
        box.x2 = std::max(box.x2, v[i].x);
        box.y2 = std::max(box.y2, v[i].y);
    }
    auto fits = [&](const Batch& b) {
        return b.texture == texture && b.filter == filter && b.z == zwrite && b.opaque == opaque &&
               b.blendMode == blendMode && b.vertices.size() + static_cast<std::size_t>(count) <= kMaxBatchVertices;
    };
    Batch* into = nullptr;
    for (std::size_t k = 0; k < kSearchBatches && k < r.queued; ++k) {
        Batch& b = r.batches[r.queued - 1 - k];
        if (fits(b)) {
            into = &b;
            break;
        }
        if (Meets(b, box)) break; // the draw stays after this batch
    }
    if (into == nullptr) {
        if (r.queued == kMaxQueuedBatches) Flush2D();
        if (r.batches.size() == r.queued) r.batches.emplace_back();
        into = &r.batches[r.queued++];
        into->texture = texture;
        into->filter = filter;
        into->z = zwrite;
        into->opaque = opaque;
        into->blendMode = blendMode;
        into->solid = true;
        into->vertices.clear();
        into->indices.clear();
        into->boxes.clear();
        into->bounds = box;
    }
    Batch& b = *into;
    const auto first = static_cast<std::uint16_t>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), v, v + count);
    for (int i = 0; i < count && b.solid; ++i) b.solid = v[i].a == 255;
    if (zwrite != ZWrite::None) {
        float z = zwrite == ZWrite::Mask ? 0.0f : 1.0f;
        for (auto it = b.vertices.end() - count; it != b.vertices.end(); ++it) it->z = z;
    }
    for (int i = 0; i < indexCount; ++i) b.indices.push_back(static_cast<std::uint16_t>(first + indices[i]));
    b.boxes.push_back(box);
    b.bounds.x1 = std::min(b.bounds.x1, box.x1);
    b.bounds.y1 = std::min(b.bounds.y1, box.y1);
    b.bounds.x2 = std::max(b.bounds.x2, box.x2);
    b.bounds.y2 = std::max(b.bounds.y2, box.y2);
    if (GetCore().flushEveryDraw) Flush2D();
}

} // namespace

void PushTriangles(GLuint texture, const Vertex* v, int count, ZWrite zwrite, int filterOverride)
{
    if (!R().ready || count <= 0) return;
    // In pieces of whole triangles that fit a batch.
    constexpr int kPiece = static_cast<int>(kMaxBatchVertices / 3 * 3);
    static const std::vector<std::uint16_t> sequence = [] {
        std::vector<std::uint16_t> s(kPiece);
        for (int i = 0; i < kPiece; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
        return s;
    }();
    for (int at = 0; at < count; at += kPiece) {
        int n = std::min(kPiece, count - at);
        Queue(texture, v + at, n, sequence.data(), n, zwrite, filterOverride);
    }
}

void PushQuad(GLuint texture, const Vertex (&q)[4], ZWrite zwrite, int filterOverride)
{
    if (!R().ready) return;
    static const std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    Queue(texture, q, 4, kQuad, 6, zwrite, filterOverride);
}

namespace {

std::uint8_t Scale8(int value, int scale) { return static_cast<std::uint8_t>(std::clamp(value * scale / 255, 0, 255)); }

// Vertex colour for pictures: brightness, and the blend parameter as alpha
// where the blend mode takes one.
void PictureColour(Vertex& v)
{
    const DrawState& s = State();
    v.r = Scale8(255, s.brightR);
    v.g = Scale8(255, s.brightG);
    v.b = Scale8(255, s.brightB);
    bool param = s.blendMode != DX_BLENDMODE_NOBLEND && s.blendMode != DX_BLENDMODE_XOR && !s.noBlendModeParam;
    v.a = static_cast<std::uint8_t>(param ? std::clamp(s.blendParam, 0, 255) : 255);
}

float DepthZ()
{
    const DrawState& s = State();
    return std::clamp(s.drawZ, 0.0f, 1.0f);
}

} // namespace

Vertex ShapeVertex(float x, float y, unsigned int color)
{
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = DepthZ();
    PictureColour(v);
    v.r = Scale8(static_cast<int>((color >> 16) & 255), v.r);
    v.g = Scale8(static_cast<int>((color >> 8) & 255), v.g);
    v.b = Scale8(static_cast<int>(color & 255), v.b);
    v.opaque = 1.0f;
    return v;
}

void PushShapeTriangles(const Vertex* v, int count, ZWrite zwrite) { PushTriangles(0, v, count, zwrite); }

namespace {

bool Whole(float v) { return v == std::floor(v); }

// Pixels from which a picture that is opaque only by its pixels is copied
// rather than drawn (a portrait, a background).
constexpr float kCopyWorthPixels = 128.0f * 128.0f;

// A draw that only copies pixels: an opaque picture in one texture, placed
// whole pixel for pixel (not scaled, turned or mirrored; its part inside the
// draw area is copied), without blending (or alpha blending at full opacity, the same copy:
// scenes fading in and out set it while no fade runs), brightness, depth or a
// blend graph, onto a target without alpha (whose alpha reads 1 whatever is
// copied). It goes to GL as a blit, which the software renderer does as a
// plain copy of memory instead of running a shader over every pixel (a
// full-screen background costs a tenth).
bool CopyByBlit(const Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                const float (&py)[4], bool opaque, ZWrite zwrite)
{
    const DrawState& s = State();
    const bool copies = s.blendMode == DX_BLENDMODE_NOBLEND ||
                        (s.blendMode == DX_BLENDMODE_ALPHA && (s.noBlendModeParam || s.blendParam >= 255));
    if (!opaque || p.tiles.size() != 1 || zwrite != ZWrite::None || s.useZ || !copies || s.blendGraph > 0 ||
        s.brightR != 255 || s.brightG != 255 || s.brightB != 255)
        return false;
    if (px[0] != px[3] || px[1] != px[2] || py[0] != py[1] || py[2] != py[3] || px[1] - px[0] != sw ||
        py[3] - py[0] != sh || !Whole(px[0]) || !Whole(py[0]) || !Whole(sx) || !Whole(sy) || !Whole(sw) || !Whole(sh))
        return false;
    Picture* target = TargetPicture();
    if (target->useAlpha || !EnsureFramebuffer(*target)) return false;
    // The part inside the draw area, where the draw's scissor lets pixels through.
    const int placedX = static_cast<int>(px[0]), placedY = static_cast<int>(py[0]);
    const int x = std::max({placedX, static_cast<int>(s.area.left), 0});
    const int y = std::max({placedY, static_cast<int>(s.area.top), 0});
    const int right = std::min({placedX + static_cast<int>(sw), static_cast<int>(s.area.right), target->width});
    const int bottom = std::min({placedY + static_cast<int>(sh), static_cast<int>(s.area.bottom), target->height});
    if (right <= x || bottom <= y) return false;
    const int w = right - x, h = bottom - y;
    Renderer& r = R();
    // What was drawn before lies below; a pending clear that the copy covers
    // whole need not be made.
    Flush3D();
    Flush2D();
    if (target == r.back.get() && r.clearPending && x == 0 && y == 0 && w == target->width && h == target->height &&
        (r.clearBits & ~GL_COLOR_BUFFER_BIT) == 0)
        r.clearPending = false;
    SendPendingClear();
    if (r.readFbo == 0) glGenFramebuffers(1, &r.readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.tiles[0].texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
    glDisable(GL_SCISSOR_TEST);
    const int fromX = g.x + static_cast<int>(sx) + (x - placedX), fromY = g.y + static_cast<int>(sy) + (y - placedY);
    glBlitFramebuffer(fromX, fromY, fromX + w, fromY + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    ++GetCore().glDrawCalls;
    return true;
}

} // namespace

bool DrawGraphQuad(int handle, float sx, float sy, float sw, float sh, const float (&px)[4], const float (&py)[4],
                   bool trans, ZWrite zwrite)
{
    if (!R().ready || !OnGlThread()) return false;
    GraphInfo g;
    if (!GetGraph(handle, g)) return false;
    if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > g.w || sy + sh > g.h) return false;
    if (const auto& watcher = GetCore().drawWatcher) {
        const auto [left, right] = std::minmax({px[0], px[1], px[2], px[3]});
        const auto [top, bottom] = std::minmax({py[0], py[1], py[2], py[3]});
        if (!watcher(handle, false, left, top, right, bottom)) return true;
    }
    Picture& p = *g.picture;
    if (&p == TargetPicture()) return false; // a screen cannot be drawn onto itself
    const int top = g.y + static_cast<int>(std::floor(sy)), bottom = g.y + static_cast<int>(std::ceil(sy + sh));
    if (!EnsureUploadedRows(p, top, bottom)) return false;
    const bool opaque = !trans || !p.useAlpha || p.opaqueTexels;
    // A copy sends the draws queued before it to GL first: a small picture
    // opaque only by its pixels (an icon among labels) stays in its batch.
    const bool copyWorthIt = !trans || !p.useAlpha || sw * sh >= kCopyWorthPixels;
    if (copyWorthIt && CopyByBlit(p, g, sx, sy, sw, sh, px, py, opaque, zwrite)) return true;
    // Source rectangle in picture pixels.
    float ax = g.x + sx, ay = g.y + sy, bx = ax + sw, by = ay + sh;
    Vertex base{};
    PictureColour(base);
    base.z = DepthZ();
    base.opaque = opaque ? 1.0f : 0.0f;
    // A point of the source rectangle maps onto the quad by bilinear weights.
    auto place = [&](float u, float v, Vertex& out) {
        float fu = (u - ax) / sw, fv = (v - ay) / sh;
        float topX = px[0] + (px[1] - px[0]) * fu, topY = py[0] + (py[1] - py[0]) * fu;
        float botX = px[3] + (px[2] - px[3]) * fu, botY = py[3] + (py[2] - py[3]) * fu;
        out.x = topX + (botX - topX) * fv;
        out.y = topY + (botY - topY) * fv;
    };
    for (const Tile& t : p.tiles) {
        if (!t.texture) continue; // a band that the rectangle does not reach
        float cx0 = std::max<float>(ax, t.coreX), cx1 = std::min<float>(bx, t.coreX + t.coreW);
        float cy0 = std::max<float>(ay, t.coreY), cy1 = std::min<float>(by, t.coreY + t.coreH);
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        Vertex q[4];
        const float us[4] = {cx0, cx1, cx1, cx0}, vs[4] = {cy0, cy0, cy1, cy1};
        for (int i = 0; i < 4; ++i) {
            q[i] = base;
            place(us[i], vs[i], q[i]);
            q[i].u = (us[i] - t.texX) / t.texW;
            q[i].v = (vs[i] - t.texY) / t.texH;
        }
        PushQuad(t.texture, q, zwrite);
    }
    return true;
}

bool DrawGraphTriangles(int handle, const Vertex* v, int count, bool trans)
{
    if (!R().ready || !OnGlThread() || count <= 0) return false;
    if (handle <= 0) {
        std::vector<Vertex> w(v, v + count);
        for (Vertex& x : w) {
            x.u = x.v = 0;
            x.opaque = 1.0f;
        }
        PushShapeTriangles(w.data(), count);
        return true;
    }
    GraphInfo g;
    if (!GetGraph(handle, g)) return false;
    Picture& p = *g.picture;
    if (&p == TargetPicture() || !EnsureUploaded(p)) return false;
    // Arbitrary triangles draw from the first tile only; pictures split into
    // tiles are drawn by the rectangle functions.
    const Tile& t = p.tiles.front();
    std::vector<Vertex> w(v, v + count);
    bool opaque = !trans || !p.useAlpha;
    for (Vertex& x : w) {
        float u = g.x + x.u * g.w, vv = g.y + x.v * g.h;
        x.u = (u - t.texX) / t.texW;
        x.v = (vv - t.texY) / t.texH;
        x.opaque = opaque ? 1.0f : 0.0f;
    }
    PushTriangles(t.texture, w.data(), count);
    return true;
}

bool GraphTexture(int handle, GLuint& texture, float& u0, float& v0, float& u1, float& v1, bool& useAlpha,
                  std::shared_ptr<Picture>& keep)
{
    if (!R().ready || !OnGlThread()) return false;
    GraphInfo g;
    if (!GetGraph(handle, g) || !EnsureUploaded(*g.picture) || g.picture->tiles.size() != 1) return false;
    const Tile& t = g.picture->tiles.front();
    texture = t.texture;
    u0 = static_cast<float>(g.x - t.texX) / t.texW;
    v0 = static_cast<float>(g.y - t.texY) / t.texH;
    u1 = static_cast<float>(g.x + g.w - t.texX) / t.texW;
    v1 = static_cast<float>(g.y + g.h - t.texY) / t.texH;
    useAlpha = g.picture->useAlpha;
    keep = g.picture;
    return true;
}

bool ReadTarget(std::vector<std::uint8_t>& rgba, int& w, int& h)
{
    if (!R().ready || !OnGlThread()) return false;
    Flush();
    if (!BindTarget()) return false;
    TargetSize(w, h);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

bool ReadTargetPixel(int x, int y, std::uint8_t rgba[4])
{
    if (!R().ready || !OnGlThread()) return false;
    Flush();
    if (!BindTarget()) return false;
    int w = 0, h = 0;
    TargetSize(w, h);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

void ClearTarget(const RECT* rect)
{
    if (!R().ready || !OnGlThread()) return;
    Renderer& r = R();
    Picture* p = TargetPicture();
    const Core& c = GetCore();
    if (!rect && p == r.back.get()) {
        // Sent with whatever needs it next (one clear replaces another).
        Flush3D();
        Flush2D();
        r.clearBits = static_cast<GLbitfield>(r.clearPending ? r.clearBits : 0) | GL_COLOR_BUFFER_BIT |
                      (p->depthCleared ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        r.clearColour[0] = c.backR / 255.0f;
        r.clearColour[1] = c.backG / 255.0f;
        r.clearColour[2] = c.backB / 255.0f;
        r.clearColour[3] = 1.0f;
        r.clearPending = true;
        p->depthCleared = true;
        r.backCleared = true;
        r.backClearedAt = c.glDrawCalls;
        r.backClearedColour[0] = c.backR;
        r.backClearedColour[1] = c.backG;
        r.backClearedColour[2] = c.backB;
        return;
    }
    Flush();
    if (!BindTarget()) return;
    if (rect) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect->left, rect->top, std::max<int>(0, rect->right - rect->left),
                  std::max<int>(0, rect->bottom - rect->top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(c.backR / 255.0f, c.backG / 255.0f, c.backB / 255.0f, p->useAlpha ? 0.0f : 1.0f);
    glClearDepth(1.0);
    // Depth and stencil that no draw has used since they were last cleared
    // whole are left as they are (a screen of 2D drawing clears its colour only).
    glClear(GL_COLOR_BUFFER_BIT | (p->depthCleared ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    if (!rect) p->depthCleared = true;
    glDisable(GL_SCISSOR_TEST);
    if (p == R().back.get()) {
        R().backCleared = rect == nullptr;
        R().backClearedAt = c.glDrawCalls;
        R().backClearedColour[0] = c.backR;
        R().backClearedColour[1] = c.backG;
        R().backClearedColour[2] = c.backB;
    }
}

void SetTargetOverride(std::shared_ptr<Picture> picture)
{
    if (!R().ready || !OnGlThread()) return;
    Flush();
    R().override = std::move(picture);
    BindTarget();
}

bool BackBufferClean()
{
    Renderer& r = R();
    if (!r.ready || !OnGlThread() || r.override || State().drawScreen != DX_SCREEN_BACK) return false;
    Flush3D();
    Flush2D();
    const Core& c = GetCore();
    return r.backCleared && r.backClearedAt == c.glDrawCalls && r.backClearedColour[0] == c.backR &&
           r.backClearedColour[1] == c.backG && r.backClearedColour[2] == c.backB;
}

bool CopyToBack(Picture& from, bool withDepth)
{
    Renderer& r = R();
    if (!r.ready || !OnGlThread() || !r.back) return false;
    Picture& back = *r.back;
    if (from.width != back.width || from.height != back.height || !EnsureFramebuffer(from) ||
        !EnsureFramebuffer(back))
        return false;
    Flush3D();
    Flush2D();
    // The copy covers the whole back buffer: a pending clear of what it copies need not be made.
    if (r.clearPending) {
        r.clearBits &= withDepth ? 0u : ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
        if (r.clearBits == 0) r.clearPending = false;
    }
    SendPendingClear();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, back.fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield what = GL_COLOR_BUFFER_BIT;
    if (withDepth) {
        glDepthMask(GL_TRUE);
        what |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        back.depthCleared = false;
    }
    glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, back.width, back.height, what, GL_NEAREST);
    ++GetCore().glDrawCalls;
    BindTarget();
    return true;
}

void MarkTargetDepthUsed()
{
    if (R().ready) TargetPicture()->depthCleared = false;
}

} // namespace kit::detail

using namespace kit::detail;

// ---------------------------------------------------------------------------
// Drawing state

unsigned int GetColor(int red, int green, int blue)
{
    return (static_cast<unsigned int>(red & 255) << 16) | (static_cast<unsigned int>(green & 255) << 8) |
           static_cast<unsigned int>(blue & 255);
}

namespace {
// Flushes queued drawing before a state change that affects it.
void Changing()
{
    if (GetCore().initialised && OnGlThread()) Flush();
}
} // namespace

int SetDrawBlendMode(int blendMode, int blendParam)
{
    DrawState& s = State();
    // The parameter goes into each vertex's colour; the mode is part of each
    // queued batch (2D and 3D alike), so nothing needs to be sent first.
    s.blendMode = blendMode;
    s.blendParam = blendParam;
    return 0;
}

int GetDrawBlendMode(int* blendMode, int* blendParam)
{
    if (blendMode) *blendMode = State().blendMode;
    if (blendParam) *blendParam = State().blendParam;
    return 0;
}

int SetDrawMode(int drawMode)
{
    State().drawMode = drawMode == DX_DRAWMODE_NEAREST ? DX_DRAWMODE_NEAREST : drawMode;
    return 0;
}

int GetDrawMode() { return State().drawMode; }

int SetMaxAnisotropy(int maxAnisotropy)
{
    State().maxAnisotropy = maxAnisotropy;
    return 0;
}

int SetDrawBright(int redBright, int greenBright, int blueBright)
{
    DrawState& s = State();
    s.brightR = std::clamp(redBright, 0, 255);
    s.brightG = std::clamp(greenBright, 0, 255);
    s.brightB = std::clamp(blueBright, 0, 255);
    return 0;
}

int GetDrawBright(int* red, int* green, int* blue)
{
    if (red) *red = State().brightR;
    if (green) *green = State().brightG;
    if (blue) *blue = State().brightB;
    return 0;
}

int SetDrawArea(int x1, int y1, int x2, int y2)
{
    Changing();
    int w = 0, h = 0;
    TargetSize(w, h);
    DrawState& s = State();
    s.area.left = std::clamp(std::min(x1, x2), 0, w);
    s.area.top = std::clamp(std::min(y1, y2), 0, h);
    s.area.right = std::clamp(std::max(x1, x2), 0, w);
    s.area.bottom = std::clamp(std::max(y1, y2), 0, h);
    return 0;
}

int GetDrawArea(RECT* rect)
{
    if (!rect) return -1;
    *rect = State().area;
    return 0;
}

int SetBlendGraph(int blendGraph, int borderParam, int borderRange)
{
    Changing();
    DrawState& s = State();
    GraphInfo g;
    s.blendGraph = blendGraph > 0 && GetGraph(blendGraph, g) ? blendGraph : -1;
    s.blendBorder = borderParam;
    s.blendRange = borderRange;
    return 0;
}

int SetBlendGraphPosition(int x, int y)
{
    Changing();
    State().blendX = x;
    State().blendY = y;
    return 0;
}

int SetUseAlphaTestFlag(int flag)
{
    State().alphaTest = flag != 0;
    return 0;
}
int GetUseAlphaTestFlag() { return State().alphaTest ? TRUE : FALSE; }
int SetUseNoBlendModeParam(int flag)
{
    State().noBlendModeParam = flag != 0;
    return 0;
}
int SetUseGraphAlphaChannel(int flag)
{
    State().useGraphAlphaChannel = flag != 0;
    return 0;
}
int GetUseGraphAlphaChannel() { return State().useGraphAlphaChannel ? TRUE : FALSE; }
int GetActiveGraph() { return State().drawScreen == DX_SCREEN_BACK ? -1 : State().drawScreen; }
// The window always shows the whole screen scaled to fit; the rectangle is kept.
int SetWindowDrawRect(const RECT* rect)
{
    if (rect == nullptr) return -1;
    GetCore().windowDrawRect = *rect;
    return 0;
}
int GetWindowDrawRect(RECT* rect)
{
    if (rect == nullptr) return -1;
    *rect = GetCore().windowDrawRect;
    return 0;
}
// Switches of the original graphics API: kept and reported, no other effect.
int SetEmulation320x240(int flag)
{
    GetCore().emulation320x240 = flag;
    return 0;
}
int GetEmulation320x240() { return GetCore().emulation320x240; }
int SetUseBasicGraphDraw3DDeviceMethodFlag(int flag)
{
    GetCore().basicGraphDraw3DDeviceMethod = flag;
    return 0;
}
int GetUseBasicGraphDraw3DDeviceMethodFlag() { return GetCore().basicGraphDraw3DDeviceMethod; }

int SetUseZBufferFlag(int flag)
{
    Changing();
    State().useZ = flag != 0;
    return 0;
}
int SetWriteZBufferFlag(int flag)
{
    Changing();
    State().writeZ = flag != 0;
    return 0;
}
int SetZBufferCmpType(int cmpType)
{
    Changing();
    State().zCmp = cmpType;
    return 0;
}
int SetZBias(int bias)
{
    State().zBias = bias;
    return 0;
}
int SetUseZBuffer3D(int flag)
{
    State().useZ3D = flag != 0;
    return 0;
}
int SetWriteZBuffer3D(int flag)
{
    State().writeZ3D = flag != 0;
    return 0;
}
int SetZBufferCmpType3D(int cmpType)
{
    State().zCmp3D = cmpType;
    return 0;
}
int SetZBias3D(int bias)
{
    State().zBias3D = bias;
    return 0;
}
int SetDrawZ(float z)
{
    State().drawZ = z;
    return 0;
}

int SetDrawScreen(int drawScreen)
{
    if (drawScreen != DX_SCREEN_BACK && drawScreen != DX_SCREEN_FRONT) {
        GraphInfo g;
        if (!GetGraph(drawScreen, g) || !g.picture->isScreen) return -1;
    }
    Changing();
    DrawState& s = State();
    s.drawScreen = drawScreen == DX_SCREEN_FRONT ? DX_SCREEN_BACK : drawScreen;
    int w = 0, h = 0;
    TargetSize(w, h);
    s.area = RECT{0, 0, w, h};
    if (GetCore().initialised && OnGlThread()) BindTarget();
    Reset3DCamera();
    return 0;
}

int GetDrawScreen() { return State().drawScreen; }

int ClearDrawScreen(const RECT* clearRect)
{
    if (!GetCore().initialised) return -1;
    ClearTarget(clearRect);
    return 0;
}

int SetBackgroundColor(int red, int green, int blue)
{
    Core& c = GetCore();
    c.backR = red & 255;
    c.backG = green & 255;
    c.backB = blue & 255;
    return 0;
}
