// The 2D renderer's state shared by its sources: programs, queued batches, draw targets, streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Internal.h"

namespace kit::detail {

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
    std::shared_ptr<Picture> target;   // the screen image drawn on, when it is not the back buffer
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
    // Rectangles of the back buffer that draws made later cover opaquely
    // (BeginCoveredDraws). While `covering`, a copy onto the back buffer
    // leaves them out; from the run's first draw there (`coverApplied`) their
    // stencil is `coverValue` and draws leave those pixels alone. Each run
    // writes a value above the last (after 255, the stencil is cleared and
    // they start again at 1), so that no pixel outside its rectangles holds it.
    bool covering = false;
    bool coverApplied = false;
    int coverValue = 0;
    std::vector<RECT> covered;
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

Renderer& R();

// The picture behind the current draw screen (the back buffer when the
// handle no longer names a screen).
Picture* TargetPicture();

// The rectangles of a width x height target outside every one of `covers`.
std::vector<RECT> Uncovered(const std::vector<RECT>& covers, int width, int height);
// Writes the covered rectangles' stencil and starts testing it, once a run of
// covered draws first draws on the back buffer (which is bound).
void ApplyCover();

} // namespace kit::detail
