// Queuing 2D draws into batches of one GL state and sending them to GL, each batch one draw call.
#include <algorithm>

#include "RenderInternal.h"

namespace kit::detail {

using namespace kit::gl;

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

namespace {

// Set while a batch goes to GL: what that needs (a blend graph's texture, say)
// must not send the same batch again.
bool gSending = false;

struct Sending {
    Sending() { gSending = true; }
    ~Sending() { gSending = false; }
};

} // namespace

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
    if (target == r.back.get()) {
        SendPendingClear();
        ApplyCover();
    }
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
    const std::size_t at =
        r.stream.Write(r.sendVertices.data(), r.sendVertices.size() * sizeof(Vertex), sizeof(Vertex));
    const std::size_t indexAt =
        r.indexStream.Write(r.sendIndices.data(), r.sendIndices.size() * sizeof(std::uint16_t), sizeof(std::uint16_t));
    std::size_t firstVertex = at / sizeof(Vertex), firstIndex = 0;

    GraphInfo bg;
    const bool blendGraph =
        s.blendGraph > 0 && GetGraph(s.blendGraph, bg) && EnsureUploaded(*bg.picture) && bg.picture->tiles.size() == 1;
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

} // namespace kit::detail
