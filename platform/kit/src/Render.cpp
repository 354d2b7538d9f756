// The 2D renderer's set-up: its three shader programs, blend modes mapped onto GL blending, start and end.
#include <cstdio>

#include "RenderInternal.h"

namespace kit::detail {

using namespace kit::gl;

namespace {

// Sets up and tears down the GL objects that 2D draws use, and turns a blend mode into GL state.
// RendererInit links one vertex shader with each fragment shader, records the vertex layout over
// the two stream buffers, then makes the white texture and the back picture. ApplyBlend sets
// fixed-function blending and returns the number that the full shader expects in uMode, so one
// mode can be split between the two. All state lives in the single Renderer behind R(), and
// everything but R() needs the GL context current.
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

// The texture's alpha is replaced by 1, so only the vertex alpha fades the draw. The full shader
// makes the same choice per vertex through vOpaque.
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

} // namespace

Renderer& R()
{
    static Renderer r;
    return r;
}

// Sets blending for the current blend mode; returns the shader mode.
int ApplyBlend(int mode, bool targetAlpha)
{
    // An earlier XOR call leaves the logic op on, and GL skips blending while it is enabled, so
    // both switches are set afresh on each call.
    glDisable(GL_COLOR_LOGIC_OP);
    glEnable(GL_BLEND);
    // The destination's alpha: kept, except by the plain modes on a target with alpha.
    GLenum aSrc = GL_ZERO, aDst = GL_ONE;
    int shaderMode = 0;
    // The starting point is ordinary alpha blending: source 200 at alpha 0.5 over 100 gives 200 *
    // 0.5 + 100 * 0.5 = 150. The cases change only what differs.
    GLenum eq = GL_FUNC_ADD, src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    switch (mode) {
    case DX_BLENDMODE_ADD: dst = GL_ONE; break;
    // The shader multiplies by 4 and clamps before GL applies alpha: 0.2 becomes 0.8, 0.3 becomes
    // 1.0, and then source alpha scales the amount added.
    case DX_BLENDMODE_ADD_X4:
        dst = GL_ONE;
        shaderMode = 3;
        break;
    // Destination minus source times alpha: 60 at full alpha over 100 leaves 40. SUB2 below swaps
    // the operands, so the same draw gives 0 after clamping.
    case DX_BLENDMODE_SUB:
        eq = GL_FUNC_REVERSE_SUBTRACT;
        dst = GL_ONE;
        break;
    case DX_BLENDMODE_SUB2:
        eq = GL_FUNC_SUBTRACT;
        dst = GL_ONE;
        break;
    // The result is source colour times destination. Mode 4 matches no branch in the full shader,
    // so the colour passes unchanged and alpha matters only where zero discards the pixel.
    case DX_BLENDMODE_MUL:
        src = GL_ZERO;
        dst = GL_SRC_COLOR;
        shaderMode = 4;
        break;
    // GL does the same product, but the shader first fades the colour to white: black at alpha
    // 0.25 becomes 0.75, so the destination keeps three quarters of its value.
    case DX_BLENDMODE_MULA:
        src = GL_ZERO;
        dst = GL_SRC_COLOR;
        shaderMode = 1;
        break;
    case DX_BLENDMODE_DESTCOLOR:
        src = GL_DST_COLOR;
        dst = GL_ONE_MINUS_SRC_ALPHA;
        break;
    case DX_BLENDMODE_INVDESTCOLOR:
        src = GL_ONE_MINUS_DST_COLOR;
        dst = GL_ONE_MINUS_SRC_ALPHA;
        break;
    case DX_BLENDMODE_INVSRC: shaderMode = 2; break;
    case DX_BLENDMODE_ALPHA_X4: shaderMode = 3; break;
    // Blending is off here, so the equation and factors below are not needed and keep their last
    // values until the next call that blends.
    case DX_BLENDMODE_XOR:
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        return 0;
    default:
        // Coverage accumulates in the target: alpha 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
        // 0.75.
        if (targetAlpha) {
            aSrc = GL_ONE;
            aDst = GL_ONE_MINUS_SRC_ALPHA;
        }
        break;
    }
    // Alpha has its own equation, always add. Under SUB2's subtraction the factors zero and one
    // would give 0 - destination, wiping the alpha that should be kept.
    glBlendEquationSeparate(eq, GL_FUNC_ADD);
    glBlendFuncSeparate(src, dst, aSrc, aDst);
    return shaderMode;
}

namespace {

// Returns 0 on failure, with the log printed and the shader already deleted, so the caller has
// nothing to free.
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

// Both stages are compiled before either is checked, so one run reports the errors of both. The
// caller owns the returned program; 0 means failure.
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
    // A shader still attached to a program is only marked for deletion and goes when the program
    // does, so the linked program stays usable.
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return program;
}

bool RendererInit()
{
    Renderer& r = R();
    Core& c = GetCore();
    // The order must follow ProgramKind (kFull, kPlain, kOpaque), because the index picks the slot
    // in r.programs.
    const char* fragments[kProgramCount] = {kFragmentShader, kPlainFragmentShader, kOpaqueFragmentShader};
    for (int k = 0; k < kProgramCount; ++k) {
        Program& p = r.programs[k];
        p.id = BuildProgram(kVertexShader, fragments[k], "2D");
        if (p.id == 0) return false;
        // A uniform that a program lacks gets location -1, as uMode does in the plain ones; GL
        // ignores writes to -1.
        p.uScreen = glGetUniformLocation(p.id, "uScreen");
        p.uTex = glGetUniformLocation(p.id, "uTex");
        p.uBlendTex = glGetUniformLocation(p.id, "uBlendTex");
        p.uMode = glGetUniformLocation(p.id, "uMode");
        p.uUseBlend = glGetUniformLocation(p.id, "uUseBlend");
        p.uBlendRect = glGetUniformLocation(p.id, "uBlendRect");
        p.uBlendBorder = glGetUniformLocation(p.id, "uBlendBorder");
        // glUniform1i writes to the program in use, so this comes first. The values stay with the
        // program: uTex reads texture unit 0, uBlendTex unit 1.
        glUseProgram(p.id);
        glUniform1i(p.uTex, 0);
        if (p.uBlendTex >= 0) glUniform1i(p.uBlendTex, 1);
    }

    glGenVertexArrays(1, &r.vao);
    // The vertex array records the index buffer binding and attribute layout set below, so it must
    // be bound before them.
    glBindVertexArray(r.vao);
    if (!r.stream.Create(kStreamBytes) || !r.indexStream.Create(kIndexStreamBytes)) return false;
    // Each attribute pointer captures the buffer bound here. A stream that grows reallocates under
    // the same buffer name, so the layout remains valid.
    glBindBuffer(GL_ARRAY_BUFFER, r.stream.Buffer());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexStream.Buffer());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, opaque)));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and not sample as white.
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
    // Set only once every step that can fail has succeeded; RendererShutdown does nothing without
    // it.
    r.ready = true;
    DrawState& s = State();
    s.drawScreen = DX_SCREEN_BACK;
    s.area = RECT{0, 0, c.screenW, c.screenH};
    BindTarget();
    return true;
}

// Must run before the context is deleted. A second call returns at once, since the first clears
// `ready`.
void RendererShutdown()
{
    Renderer& r = R();
    if (!r.ready) return;
    // Queued draws are dropped, not sent; DxLib_End flushes beforehand.
    r.batches.clear();
    r.queued = 0;
    // The pictures are let go before the delete queue runs, so that GL deletes queued by their
    // release are carried out here.
    r.back.reset();
    r.target.reset();
    RunQueuedDeletes();
    glDeleteTextures(1, &r.white);
    if (r.readFbo != 0) glDeleteFramebuffers(1, &r.readFbo);
    r.stream.Destroy();
    r.indexStream.Destroy();
    glDeleteVertexArrays(1, &r.vao);
    for (Program& p : r.programs) glDeleteProgram(p.id);
    // Clears the ids and flags for another RendererInit, and releases `override`, the picture
    // pointer not reset above.
    r = Renderer{};
}

} // namespace kit::detail
