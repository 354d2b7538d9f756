// The graph table, pictures and their textures, and the image functions.
#include "kit/Graph.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "Internal.h"
#include "kit/Draw.h"
#include "kit/System.h"
#include "kit/TestSeams.h"
#include "win32/Resource.h"
#include "win32/System.h"

namespace kit::detail {

namespace {

// Handles carry a slot index in the low 20 bits and a generation above it, so
// a deleted handle never reaches a later graph that reuses its slot.
constexpr int kIndexBits = 20;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
constexpr int kGenerationLimit = 1 << 10;

struct Slot {
    GraphInfo info;
    int generation = 1;
    bool used = false;
};

template <class T>
struct HandleTable {
    std::mutex mutex;
    std::vector<T> slots{T{}}; // slot 0 is never used
    std::vector<int> freeSlots;
};

HandleTable<Slot>& Graphs()
{
    static HandleTable<Slot> table;
    return table;
}

int MakeHandle(int index, int generation) { return (generation << kIndexBits) | index; }

struct Deletes {
    std::mutex mutex;
    std::vector<GLuint> textures;
    std::vector<GLuint> framebuffers;
    std::vector<GLuint> renderbuffers;
};

Deletes& PendingDeletes()
{
    // Never destroyed: tables of pictures and fonts that end with the process
    // still queue their textures here from their destructors.
    static Deletes* d = new Deletes;
    return *d;
}

// Screen targets of pictures that have ended, kept for the next screen of the
// same size: a scene that makes and deletes a screen every frame then makes no
// GL object after its first frame. The few kept are deleted by InitGraph (and
// so by DxLib_End); those kept when the context ends go with it.
struct PooledTarget {
    int width = 0, height = 0;
    bool alpha = true; // RGBA, else RGB
    GLuint texture = 0, fbo = 0, depth = 0;
    int filter = -1;
};
constexpr std::size_t kPooledTargetLimit = 4;

struct TargetPool {
    std::mutex mutex;
    std::vector<PooledTarget> targets; // oldest first
};

TargetPool& Pool()
{
    static TargetPool* pool = new TargetPool; // outlives the tables that release into it
    return *pool;
}

std::atomic<int> gScreenTargetsMade{0};
// Contexts that have ended: a GL name is only good in the context that made it.
std::atomic<unsigned> gEndedContexts{0};

void QueuePooledDelete(const PooledTarget& t)
{
    QueueTextureDelete(t.texture);
    QueueFramebufferDelete(t.fbo, t.depth);
}

// Keeps the GL objects of a screen picture that is ending, made in the context
// that still runs, and leaves the picture without them.
void PoolScreenTarget(Picture& p)
{
    if (!p.isScreen || !p.fbo || p.tiles.size() != 1) return;
    if (!GetCore().initialised || p.context != gEndedContexts.load()) return;
    PooledTarget t{p.width, p.height, p.useAlpha, p.tiles[0].texture, p.fbo, p.depth, p.filter};
    p.tiles.clear();
    p.fbo = p.depth = 0;
    p.uploaded = false;
    TargetPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    if (pool.targets.size() >= kPooledTargetLimit) {
        QueuePooledDelete(pool.targets.front());
        pool.targets.erase(pool.targets.begin());
    }
    pool.targets.push_back(t);
}

bool TakePooledTarget(int width, int height, bool alpha, PooledTarget& out)
{
    TargetPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    for (auto it = pool.targets.rbegin(); it != pool.targets.rend(); ++it) {
        if (it->width != width || it->height != height || it->alpha != alpha) continue;
        out = *it;
        pool.targets.erase(std::next(it).base());
        return true;
    }
    return false;
}

void EmptyTargetPool()
{
    TargetPool& pool = Pool();
    std::lock_guard lock(pool.mutex);
    for (const PooledTarget& t : pool.targets) QueuePooledDelete(t);
    pool.targets.clear();
}

} // namespace

Picture::~Picture()
{
    PoolScreenTarget(*this);
    for (const Tile& t : tiles)
        if (t.texture) QueueTextureDelete(t.texture);
    if (fbo || depth) QueueFramebufferDelete(fbo, depth);
}

void QueueTextureDelete(GLuint texture)
{
    Deletes& d = PendingDeletes();
    std::lock_guard lock(d.mutex);
    d.textures.push_back(texture);
}

void QueueFramebufferDelete(GLuint fbo, GLuint depthRenderbuffer)
{
    Deletes& d = PendingDeletes();
    std::lock_guard lock(d.mutex);
    if (fbo) d.framebuffers.push_back(fbo);
    if (depthRenderbuffer) d.renderbuffers.push_back(depthRenderbuffer);
}

void RunQueuedDeletes()
{
    Deletes& d = PendingDeletes();
    std::vector<GLuint> textures, framebuffers, renderbuffers;
    {
        std::lock_guard lock(d.mutex);
        textures.swap(d.textures);
        framebuffers.swap(d.framebuffers);
        renderbuffers.swap(d.renderbuffers);
    }
    if (!GetCore().initialised) {
        // The context is gone: its objects went with it, the kept targets too.
        TargetPool& pool = Pool();
        std::lock_guard lock(pool.mutex);
        ++gEndedContexts;
        pool.targets.clear();
        return;
    }
    if (!OnGlThread()) return;
    using namespace kit::gl;
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    if (!framebuffers.empty()) glDeleteFramebuffers(static_cast<GLsizei>(framebuffers.size()), framebuffers.data());
    if (!renderbuffers.empty())
        glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
}

int AddGraph(std::shared_ptr<Picture> picture, int x, int y, int w, int h)
{
    if (!picture) return -1;
    auto& table = Graphs();
    std::lock_guard lock(table.mutex);
    int index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (static_cast<int>(table.slots.size()) > kIndexMask) return -1;
        index = static_cast<int>(table.slots.size());
        table.slots.emplace_back();
    }
    Slot& s = table.slots[index];
    s.used = true;
    s.info = GraphInfo{std::move(picture), x, y, w, h};
    return MakeHandle(index, s.generation);
}

namespace {

Slot* FindSlot(HandleTable<Slot>& table, int handle)
{
    if (handle <= 0) return nullptr;
    int index = handle & kIndexMask;
    int generation = handle >> kIndexBits;
    if (index <= 0 || index >= static_cast<int>(table.slots.size())) return nullptr;
    Slot& s = table.slots[index];
    if (!s.used || s.generation != generation) return nullptr;
    return &s;
}

void FreeSlot(HandleTable<Slot>& table, int index)
{
    Slot& s = table.slots[index];
    s.used = false;
    s.info = GraphInfo{};
    s.generation = s.generation + 1 >= kGenerationLimit ? 1 : s.generation + 1;
    table.freeSlots.push_back(index);
}

} // namespace

bool GetGraph(int handle, GraphInfo& out)
{
    auto& table = Graphs();
    std::lock_guard lock(table.mutex);
    Slot* s = FindSlot(table, handle);
    if (!s) return false;
    out = s->info;
    return true;
}

bool RemoveGraph(int handle)
{
    std::shared_ptr<Picture> keep; // released outside the lock
    auto& table = Graphs();
    std::lock_guard lock(table.mutex);
    Slot* s = FindSlot(table, handle);
    if (!s) return false;
    keep = s->info.picture;
    FreeSlot(table, handle & kIndexMask);
    return true;
}

void RemoveAllGraphs()
{
    auto& table = Graphs();
    std::vector<std::shared_ptr<Picture>> keep;
    std::lock_guard lock(table.mutex);
    for (int i = 1; i < static_cast<int>(table.slots.size()); ++i) {
        if (!table.slots[i].used) continue;
        keep.push_back(table.slots[i].info.picture);
        FreeSlot(table, i);
    }
}

int CountGraphs()
{
    auto& table = Graphs();
    std::lock_guard lock(table.mutex);
    int n = 0;
    for (const Slot& s : table.slots) n += s.used ? 1 : 0;
    return n;
}

namespace {

// Pixels of the trans colour become transparent.
void ApplyTrans(std::uint8_t* rgba, std::size_t bytes, const std::uint8_t (&trans)[3])
{
    for (std::size_t i = 0; i < bytes; i += 4)
        if (rgba[i] == trans[0] && rgba[i + 1] == trans[1] && rgba[i + 2] == trans[2]) rgba[i + 3] = 0;
}

// Rows of a banded picture's textures.
constexpr int kBandRows = 128;

} // namespace

std::shared_ptr<Picture> MakePicture(Pixels&& pixels, bool reverseX)
{
    EnsureDecoded(pixels);
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    auto p = std::make_shared<Picture>();
    p->width = pixels.width;
    p->height = pixels.height;
    p->rgba = std::move(pixels.rgba);
    const DrawState& st = State();
    if (!pixels.hasAlphaChannel && st.useTransColor) {
        std::uint8_t trans[3] = {static_cast<std::uint8_t>(st.transR), static_cast<std::uint8_t>(st.transG),
                                 static_cast<std::uint8_t>(st.transB)};
        if (st.leftUpTrans) std::memcpy(trans, p->rgba.data(), 3);
        ApplyTrans(p->rgba.data(), p->rgba.size(), trans);
    }
    if (reverseX) {
        for (int y = 0; y < p->height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(p->rgba.data() + static_cast<std::size_t>(y) * p->width * 4);
            std::reverse(row, row + p->width);
        }
    }
    return p;
}

std::shared_ptr<Picture> MakeBandedPicture(Pixels&& pixels)
{
    const DrawState& st = State();
    if (!pixels.pending || pixels.width <= 0 || pixels.height <= 0 || st.leftUpTrans)
        return MakePicture(std::move(pixels), false);
    auto p = std::make_shared<Picture>();
    p->width = pixels.width;
    p->height = pixels.height;
    p->banded = true;
    p->transApplies = !pixels.hasAlphaChannel && st.useTransColor;
    p->trans[0] = static_cast<std::uint8_t>(st.transR);
    p->trans[1] = static_cast<std::uint8_t>(st.transG);
    p->trans[2] = static_cast<std::uint8_t>(st.transB);
    p->source = std::make_shared<const Pixels>(std::move(pixels));
    return p;
}

int TextureLimit()
{
    const Core& c = GetCore();
    int limit = c.maxTextureSize > 0 ? c.maxTextureSize : 4096;
    if (c.maxTextureOverride > 0) limit = std::min(limit, c.maxTextureOverride);
    return std::max(limit, 8);
}

bool EnsureFramebuffer(Picture& p)
{
    using namespace kit::gl;
    if (p.fbo) return true;
    if (p.width > GetCore().maxTextureSize || p.height > GetCore().maxTextureSize) return false;
    GLuint tex = 0;
    bool ok = true;
    PooledTarget reused;
    if (TakePooledTarget(p.width, p.height, p.useAlpha, reused)) {
        tex = reused.texture;
        p.fbo = reused.fbo;
        p.depth = reused.depth;
        p.filter = reused.filter;
        glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    } else {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // A target without alpha (the back buffer) keeps none: its alpha reads 1
        // as before, and blending into it skips a channel.
        glTexImage2D(GL_TEXTURE_2D, 0, p.useAlpha ? GL_RGBA8 : GL_RGB8, p.width, p.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        p.filter = GL_NEAREST;
        glGenRenderbuffers(1, &p.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, p.width, p.height);
        glGenFramebuffers(1, &p.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p.depth);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        ++gScreenTargetsMade;
    }
    p.context = gEndedContexts.load();
    // A new screen starts cleared, whether its target is new or reused.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, p.useAlpha ? 0.0f : 1.0f);
    glClearDepth(1.0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    p.depthCleared = true;
    Tile t;
    t.coreW = t.texW = p.width;
    t.coreH = t.texH = p.height;
    t.texture = tex;
    p.tiles.assign(1, t);
    p.uploaded = true;
    return ok;
}

namespace {

// Frees the CPU pixels of a decoded picture whose textures hold them.
void ReleasePixels(Picture& p)
{
    std::vector<std::uint8_t>().swap(p.rgba);
    p.source.reset();
}

// A picture that shares a soft image's pixels takes a copy of its own, to be
// written.
void MaterialisePixels(Picture& p)
{
    if (!p.source) return;
    const Pixels& s = *p.source;
    EnsureDecoded(s);
    p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    for (int row = 0; row < p.height; ++row)
        std::memcpy(p.rgba.data() + static_cast<std::size_t>(row) * p.width * 4,
                    s.rgba.data() + (static_cast<std::size_t>(p.sourceY + row) * s.width + p.sourceX) * 4,
                    static_cast<std::size_t>(p.width) * 4);
    p.source.reset();
    if (p.transApplies) ApplyTrans(p.rgba.data(), p.rgba.size(), p.trans);
    p.transApplies = false;
    p.banded = false;
}

// Drawing thread: the CPU pixels of an uploaded picture, read back from its
// tiles' textures (each tile gives its core region).
void ReadBackPixels(Picture& p)
{
    using namespace kit::gl;
    if (p.source) MaterialisePixels(p);
    if (!p.rgba.empty() || p.tiles.empty()) return;
    p.rgba.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    std::vector<std::uint8_t> texels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Tile& t : p.tiles) {
        texels.resize(static_cast<std::size_t>(t.texW) * t.texH * 4);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (int row = 0; row < t.coreH; ++row) {
            const std::uint8_t* from =
                texels.data() + (static_cast<std::size_t>(t.coreY - t.texY + row) * t.texW + (t.coreX - t.texX)) * 4;
            std::memcpy(p.rgba.data() + (static_cast<std::size_t>(t.coreY + row) * p.width + t.coreX) * 4, from,
                        static_cast<std::size_t>(t.coreW) * 4);
        }
    }
}

// Calls write(tile, x, y, w, h) for the part of the picture rectangle
// (x, y, w, h) that each texture holds, in the texture's own coordinates;
// borders shared with a neighbour count, so seams stay exact.
template <class Write>
void ForTilesIn(const Picture& p, int x, int y, int w, int h, Write&& write)
{
    for (const Tile& t : p.tiles) {
        const int x0 = std::max(x, t.texX), y0 = std::max(y, t.texY);
        const int x1 = std::min(x + w, t.texX + t.texW), y1 = std::min(y + h, t.texY + t.texH);
        if (x1 > x0 && y1 > y0) write(t, x0 - t.texX, y0 - t.texY, x1 - x0, y1 - y0);
    }
}

// The tiles (without textures) that cover a picture: a single texture when it
// fits, else cores of limit - 2 pixels (rows: of bandRows, when given) with a
// one-pixel border on every inner side.
std::vector<Tile> CutTiles(int width, int height, int limit, int bandRows = 0)
{
    auto cut = [](int size, int stride, std::vector<std::pair<int, int>>& cores) {
        for (int at = 0; at < size; at += stride) cores.emplace_back(at, std::min(size, at + stride));
    };
    std::vector<std::pair<int, int>> cx, cy;
    cut(width, width <= limit ? width : limit - 2, cx);
    cut(height, bandRows > 0 ? std::min(bandRows, limit - 2) : height <= limit ? height : limit - 2, cy);
    std::vector<Tile> tiles;
    for (auto [y0, y1] : cy) {
        for (auto [x0, x1] : cx) {
            Tile t;
            t.coreX = x0;
            t.coreY = y0;
            t.coreW = x1 - x0;
            t.coreH = y1 - y0;
            t.texX = cx.size() > 1 ? std::max(0, x0 - 1) : 0;
            t.texY = cy.size() > 1 ? std::max(0, y0 - 1) : 0;
            t.texW = (cx.size() > 1 ? std::min(width, x1 + 1) : x1) - t.texX;
            t.texH = (cy.size() > 1 ? std::min(height, y1 + 1) : y1) - t.texY;
            tiles.push_back(t);
        }
    }
    return tiles;
}

// Drawing thread: deletes a picture's textures after the draws queued with them.
void DropTiles(Picture& p)
{
    if (p.tiles.empty()) return;
    Flush();
    for (const Tile& t : p.tiles)
        if (t.texture) QueueTextureDelete(t.texture);
    p.tiles.clear();
    p.uploaded = false;
    RunQueuedDeletes();
}

// Whether every pixel of the w x h rectangle at (skipX, skipY) of `pixels`
// (rows of rowLength pixels) has alpha 255.
bool AllOpaque(const std::uint8_t* pixels, int rowLength, int skipX, int skipY, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + ((static_cast<std::size_t>(skipY + y) * rowLength) + skipX) * 4;
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// A new texture holding `pixels` (rows of rowLength pixels) from (skipX, skipY) on.
GLuint MakeTexture(const Tile& t, const std::uint8_t* pixels, int rowLength, int skipX, int skipY)
{
    using namespace kit::gl;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipX);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipY);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.texW, t.texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    return texture;
}

} // namespace

bool EnsureUploadedRows(Picture& p, int top, int bottom)
{
    if (!p.banded || !p.source || p.isScreen) return EnsureUploaded(p);
    const int limit = TextureLimit();
    if (!p.tiles.empty() && p.uploadedLimit != limit) DropTiles(p);
    if (p.tiles.empty()) {
        p.opaqueTexels = false;
        p.tiles = CutTiles(p.width, p.height, limit, kBandRows);
        p.uploadedLimit = limit;
        p.filter = GL_NEAREST;
    }
    std::vector<std::uint8_t> rows;
    for (Tile& band : p.tiles) {
        if (band.texture || band.coreY + band.coreH <= top || band.coreY >= bottom) continue;
        // The band's rows, once for every tile across it.
        rows.resize(static_cast<std::size_t>(p.width) * band.texH * 4);
        DecodeRows(*p.source, band.texY, band.texH, rows.data());
        if (p.transApplies) ApplyTrans(rows.data(), rows.size(), p.trans);
        for (Tile& t : p.tiles)
            if (t.texY == band.texY && !t.texture) t.texture = MakeTexture(t, rows.data(), p.width, t.texX, 0);
    }
    return true;
}

bool EnsureUploaded(Picture& p)
{
    using namespace kit::gl;
    if (p.isScreen) return EnsureFramebuffer(p);
    // A banded picture used whole, or written since its bands were made.
    if (p.banded || (!p.uploaded && !p.tiles.empty())) {
        DropTiles(p);
        MaterialisePixels(p);
    }
    int limit = TextureLimit();
    if (p.uploaded && !p.dirty && p.uploadedLimit == limit) return true;
    if (p.uploaded) Flush(); // draws queued with the textures as they are go to GL first
    if (p.uploaded && p.uploadedLimit != limit) {
        // The limit changed: rebuild the tiles from the pixels.
        ReadBackPixels(p);
        for (const Tile& t : p.tiles) QueueTextureDelete(t.texture);
        p.tiles.clear();
        p.uploaded = false;
        RunQueuedDeletes();
    }
    if (p.uploaded && p.dirty && p.rgba.empty()) { // written on the GPU already
        p.dirty = false;
        p.opaqueTexels = false;
    }
    if (p.uploaded && !p.dirty) return true;
    if (p.uploaded && p.dirty && p.uploadedLimit == limit) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, p.width);
        for (const Tile& t : p.tiles) {
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, t.texX);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, t.texY);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.texW, t.texH, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        p.dirty = false;
        p.opaqueTexels = AllOpaque(p.rgba.data(), p.width, 0, 0, p.width, p.height);
        ReleasePixels(p);
        return true;
    }
    // The pixels to upload: the picture's own, or the soft image's it shares.
    const std::uint8_t* pixels = p.rgba.data();
    int rowLength = p.width, skipX = 0, skipY = 0;
    if (p.rgba.empty()) {
        if (!p.source) return false; // nothing to upload from
        EnsureDecoded(*p.source);
        pixels = p.source->rgba.data();
        rowLength = p.source->width;
        skipX = p.sourceX;
        skipY = p.sourceY;
    }
    p.tiles = CutTiles(p.width, p.height, limit);
    for (Tile& t : p.tiles) t.texture = MakeTexture(t, pixels, rowLength, skipX + t.texX, skipY + t.texY);
    p.opaqueTexels = AllOpaque(pixels, rowLength, skipX, skipY, p.width, p.height);
    p.filter = GL_NEAREST;
    p.uploaded = true;
    p.dirty = false;
    p.uploadedLimit = limit;
    ReleasePixels(p);
    return true;
}

// ---------------------------------------------------------------------------
// Soft images

namespace {

struct SoftTable {
    std::mutex mutex;
    std::unordered_map<int, std::shared_ptr<Pixels>> images;
    // Pixels shared with graphs: the soft image writes to a copy of its own.
    std::unordered_set<const Pixels*> lent;
    int next = 1;
};

SoftTable& Softs()
{
    static SoftTable t;
    return t;
}

std::shared_ptr<Pixels> GetSoft(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    return it == t.images.end() ? nullptr : it->second;
}

// The soft image's pixels, to be shared by a graph: never written again.
std::shared_ptr<const Pixels> LendSoft(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    if (it == t.images.end()) return nullptr;
    t.lent.insert(it->second.get());
    return it->second;
}

// The soft image's pixels, to be written: a copy of its own first when they
// are shared with a graph.
std::shared_ptr<Pixels> GetSoftForWrite(int handle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(handle);
    if (it == t.images.end()) return nullptr;
    EnsureDecoded(*it->second);
    if (t.lent.erase(it->second.get()) != 0) it->second = std::make_shared<Pixels>(*it->second);
    return it->second;
}

int AddSoft(Pixels&& px)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    if (t.next >= 0x3FFFFFFF) t.next = 1;
    int h = t.next++;
    t.images[h] = std::make_shared<Pixels>(std::move(px));
    return h;
}

} // namespace

void SoftImagesReset()
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    t.images.clear();
    t.lent.clear();
    t.next = 1;
}

} // namespace kit::detail

int kit::test::ScreenTargetsMade() { return kit::detail::gScreenTargetsMade.load(); }

using namespace kit::detail;

namespace {

bool ReadResource(const char* name, const char* type, const void*& data, std::size_t& size)
{
    HMODULE module = GetResourceModule();
    if (!module) return false;
    HRSRC res = FindResourceA(module, name, type);
    if (!res) return false;
    DWORD n = SizeofResource(module, res);
    HGLOBAL g = LoadResource(module, res);
    const void* p = g ? LockResource(g) : nullptr;
    if (!p || n == 0) return false;
    data = p;
    size = n;
    return true;
}

bool DecodeFile(const char* fileName, Pixels& px, bool later = false)
{
    if (!fileName) return false;
    std::string bytes;
    if (!win32::ReadWholeFile(fileName, bytes)) return false;
    return later ? DecodeLater(bytes.data(), bytes.size(), px) : DecodeLargeLater(bytes.data(), bytes.size(), px);
}

int GraphFromPixels(Pixels&& px, bool reverse)
{
    auto pic = reverse ? MakePicture(std::move(px), true) : MakeBandedPicture(std::move(px));
    if (!pic) return -1;
    int w = pic->width, h = pic->height;
    return AddGraph(std::move(pic), 0, 0, w, h);
}

// Cuts a picture into allNum cells; fails (creating nothing) when the picture
// is smaller than the grid.
int DivideInto(std::shared_ptr<Picture> pic, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
               int xStride, int yStride)
{
    if (!pic || !handleBuf || allNum <= 0 || xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0) return -1;
    if (allNum > xNum * yNum) return -1;
    int pitchX = xStride > 0 ? xStride : xSize;
    int pitchY = yStride > 0 ? yStride : ySize;
    long long needW = static_cast<long long>(xNum - 1) * pitchX + xSize;
    long long needH = static_cast<long long>(yNum - 1) * pitchY + ySize;
    if (needW > pic->width || needH > pic->height) return -1;
    std::vector<int> made;
    for (int i = 0; i < allNum; ++i) {
        int h = AddGraph(pic, (i % xNum) * pitchX, (i / xNum) * pitchY, xSize, ySize);
        if (h < 0) {
            for (int m : made) RemoveGraph(m);
            return -1;
        }
        made.push_back(h);
    }
    std::copy(made.begin(), made.end(), handleBuf);
    return 0;
}

int LoadDivFromFile(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
                    bool reverse, int xStride, int yStride)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return DivideInto(MakePicture(std::move(px), reverse), allNum, xNum, yNum, xSize, ySize, handleBuf, xStride,
                      yStride);
}

bool DecodeResource(const char* name, const char* type, Pixels& px)
{
    const void* data = nullptr;
    std::size_t size = 0;
    return ReadResource(name, type, data, size) && DecodeLargeLater(data, size, px);
}

bool DecodeResourceId(int id, Pixels& px)
{
    return DecodeResource(MAKEINTRESOURCEA(id & 0xFFFF), "PNG", px) ||
           DecodeResource(MAKEINTRESOURCEA(id & 0xFFFF), "TGA", px);
}

} // namespace

int LoadGraph(const char* fileName, int)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadReverseGraph(const char* fileName, int)
{
    Pixels px;
    if (!DecodeFile(fileName, px)) return -1;
    return GraphFromPixels(std::move(px), true);
}

int LoadDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf, int,
                 int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, false, xStride, yStride);
}

int LoadDivBmpToGraph(const char* fileName, int allNum, int xNum, int yNum, int sizeX, int sizeY, int* handleBuf,
                      int, int reverseFlag, int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, sizeX, sizeY, handleBuf, reverseFlag != 0, xStride, yStride);
}

int LoadReverseDivGraph(const char* fileName, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf,
                        int, int xStride, int yStride)
{
    return LoadDivFromFile(fileName, allNum, xNum, yNum, xSize, ySize, handleBuf, true, xStride, yStride);
}

int LoadBlendGraph(const char* fileName) { return LoadGraph(fileName); }

int LoadGraphScreen(int x, int y, const char* graphName, int transFlag)
{
    int h = LoadGraph(graphName);
    if (h < 0) return -1;
    int r = DrawGraph(x, y, h, transFlag);
    DeleteGraph(h);
    return r;
}

int LoadGraphToResource(int resourceID)
{
    Pixels px;
    if (!DecodeResourceId(resourceID, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadGraphToResource(const char* resourceName, const char* resourceType)
{
    if (!resourceName || !resourceType) return -1;
    Pixels px;
    if (!DecodeResource(resourceName, resourceType, px)) return -1;
    return GraphFromPixels(std::move(px), false);
}

int LoadDivGraphToResource(int resourceID, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleBuf)
{
    Pixels px;
    if (!DecodeResourceId(resourceID, px)) return -1;
    return DivideInto(MakePicture(std::move(px), false), allNum, xNum, yNum, xSize, ySize, handleBuf, 0, 0);
}

int LoadDivGraphToResource(const char* resourceName, const char* resourceType, int allNum, int xNum, int yNum,
                           int xSize, int ySize, int* handleBuf)
{
    if (!resourceName || !resourceType) return -1;
    Pixels px;
    if (!DecodeResource(resourceName, resourceType, px)) return -1;
    return DivideInto(MakePicture(std::move(px), false), allNum, xNum, yNum, xSize, ySize, handleBuf, 0, 0);
}

int CreateGraphFromMem(const void* fileImage, int fileImageSize, const void* alphaFileImage, int alphaFileImageSize,
                       int, int reverseFlag)
{
    if (!fileImage || fileImageSize <= 0) return -1;
    Pixels px;
    if (!DecodeImage(fileImage, static_cast<std::size_t>(fileImageSize), px)) return -1;
    if (alphaFileImage && alphaFileImageSize > 0) {
        Pixels alpha;
        if (!DecodeImage(alphaFileImage, static_cast<std::size_t>(alphaFileImageSize), alpha)) return -1;
        if (alpha.width != px.width || alpha.height != px.height) return -1;
        for (std::size_t i = 0; i < px.rgba.size(); i += 4) px.rgba[i + 3] = alpha.rgba[i + 2];
        px.hasAlphaChannel = true;
    }
    return GraphFromPixels(std::move(px), reverseFlag != 0);
}

// --- soft images -------------------------------------------------------------

// Soft images are decoded when their pixels are first used: a sheet that is
// only cut into graphs waits until one of them is drawn.
int LoadSoftImage(const char* fileName)
{
    Pixels px;
    if (!DecodeFile(fileName, px, true)) return -1;
    return AddSoft(std::move(px));
}

int LoadSoftImageToMem(const void* fileImage, int fileImageSize)
{
    if (!fileImage || fileImageSize <= 0) return -1;
    Pixels px;
    if (!DecodeLater(fileImage, static_cast<std::size_t>(fileImageSize), px)) return -1;
    return AddSoft(std::move(px));
}

int MakeARGB8ColorSoftImage(int sizeX, int sizeY)
{
    if (sizeX <= 0 || sizeY <= 0 || static_cast<long long>(sizeX) * sizeY > (1ll << 28)) return -1;
    Pixels px;
    px.width = sizeX;
    px.height = sizeY;
    px.rgba.assign(static_cast<std::size_t>(sizeX) * sizeY * 4, 0);
    px.hasAlphaChannel = true;
    return AddSoft(std::move(px));
}

int GetSoftImageSize(int siHandle, int* width, int* height)
{
    auto s = GetSoft(siHandle);
    if (!s) return -1;
    if (width) *width = s->width;
    if (height) *height = s->height;
    return 0;
}

int DeleteSoftImage(int siHandle)
{
    auto& t = Softs();
    std::lock_guard lock(t.mutex);
    auto it = t.images.find(siHandle);
    if (it == t.images.end()) return -1;
    t.lent.erase(it->second.get());
    t.images.erase(it);
    return 0;
}

int InitSoftImage()
{
    SoftImagesReset();
    return 0;
}

int GetPixelSoftImage(int siHandle, int x, int y, int* r, int* g, int* b, int* a)
{
    auto s = GetSoft(siHandle);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
    EnsureDecoded(*s);
    const std::uint8_t* p = s->rgba.data() + (static_cast<std::size_t>(y) * s->width + x) * 4;
    if (r) *r = p[0];
    if (g) *g = p[1];
    if (b) *b = p[2];
    if (a) *a = p[3];
    return 0;
}

int DrawPixelSoftImage(int siHandle, int x, int y, int r, int g, int b, int a)
{
    auto s = GetSoftForWrite(siHandle);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
    std::uint8_t* p = s->rgba.data() + (static_cast<std::size_t>(y) * s->width + x) * 4;
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(a);
    return 0;
}

int CreateGraphFromSoftImage(int siHandle)
{
    auto s = GetSoft(siHandle);
    if (!s) return -1;
    return CreateGraphFromRectSoftImage(siHandle, 0, 0, s->width, s->height);
}

int CreateGraphFromRectSoftImage(int siHandle, int x, int y, int sizeX, int sizeY)
{
    auto s = GetSoft(siHandle);
    if (!s || x < 0 || y < 0 || sizeX <= 0 || sizeY <= 0) return -1;
    if (static_cast<long long>(x) + sizeX > s->width || static_cast<long long>(y) + sizeY > s->height) return -1;
    if (s->hasAlphaChannel || !State().useTransColor) {
        // Nothing to change in the pixels: the graph shares the soft image's
        // until it is first drawn (a text sheet cut into pieces is not copied).
        auto picture = std::make_shared<Picture>();
        picture->width = sizeX;
        picture->height = sizeY;
        picture->source = LendSoft(siHandle);
        if (!picture->source) return -1;
        picture->sourceX = x;
        picture->sourceY = y;
        return AddGraph(std::move(picture), 0, 0, sizeX, sizeY);
    }
    EnsureDecoded(*s);
    Pixels px;
    px.width = sizeX;
    px.height = sizeY;
    px.hasAlphaChannel = s->hasAlphaChannel;
    px.rgba.resize(static_cast<std::size_t>(sizeX) * sizeY * 4);
    for (int row = 0; row < sizeY; ++row)
        std::memcpy(px.rgba.data() + static_cast<std::size_t>(row) * sizeX * 4,
                    s->rgba.data() + (static_cast<std::size_t>(y + row) * s->width + x) * 4,
                    static_cast<std::size_t>(sizeX) * 4);
    return GraphFromPixels(std::move(px), false);
}

// --- derived and made images ------------------------------------------------

int DerivationGraph(int srcX, int srcY, int width, int height, int srcGraphHandle)
{
    GraphInfo g;
    if (!GetGraph(srcGraphHandle, g)) return -1;
    if (srcX < 0 || srcY < 0 || width <= 0 || height <= 0) return -1;
    if (static_cast<long long>(srcX) + width > g.w || static_cast<long long>(srcY) + height > g.h) return -1;
    return AddGraph(g.picture, g.x + srcX, g.y + srcY, width, height);
}

namespace {

int MakeScreenPicture(int sizeX, int sizeY, bool alpha)
{
    if (sizeX <= 0 || sizeY <= 0) return -1;
    int gpuLimit = GetCore().maxTextureSize > 0 ? GetCore().maxTextureSize : 16384;
    if (sizeX > gpuLimit || sizeY > gpuLimit) return -1;
    auto p = std::make_shared<Picture>();
    p->width = sizeX;
    p->height = sizeY;
    p->isScreen = true;
    p->useAlpha = alpha;
    return AddGraph(std::move(p), 0, 0, sizeX, sizeY);
}

} // namespace

int MakeGraph(int sizeX, int sizeY, int) { return MakeScreenPicture(sizeX, sizeY, State().useAlphaChannelCreate); }

int MakeScreen(int sizeX, int sizeY, int useAlphaChannel)
{
    return MakeScreenPicture(sizeX, sizeY, useAlphaChannel != 0);
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int grHandle, int)
{
    using namespace kit::gl;
    if (!GetCore().initialised || !OnGlThread()) return -1;
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    int tw = 0, th = 0;
    TargetSize(tw, th);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, tw);
    y2 = std::min(y2, th);
    int w = std::min(x2 - x1, g.w), h = std::min(y2 - y1, g.h);
    if (w <= 0 || h <= 0) return -1;
    Flush();
    Picture& dest = *g.picture;
    if (dest.isScreen) {
        if (!EnsureFramebuffer(dest)) return -1;
        GLuint src = BindTarget();
        if (src == dest.fbo) return -1;
        glBindTexture(GL_TEXTURE_2D, dest.tiles[0].texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, x1, y1, w, h);
        return 0;
    }
    if (dest.uploaded && dest.rgba.empty()) {
        // A decoded picture on the GPU: copy into its textures.
        dest.opaqueTexels = false;
        BindTarget();
        ForTilesIn(dest, g.x, g.y, w, h, [&](const Tile& t, int tx, int ty, int tileW, int tileH) {
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, tx, ty, x1 + (t.texX + tx - g.x), y1 + (t.texY + ty - g.y), tileW, tileH);
        });
        return 0;
    }
    // A decoded picture not drawn yet: read the pixels into its CPU copy.
    MaterialisePixels(dest);
    std::vector<std::uint8_t> frame;
    int fw = 0, fh = 0;
    if (!ReadTarget(frame, fw, fh)) return -1;
    for (int row = 0; row < h; ++row)
        std::memcpy(dest.rgba.data() + (static_cast<std::size_t>(g.y + row) * dest.width + g.x) * 4,
                    frame.data() + (static_cast<std::size_t>(y1 + row) * fw + x1) * 4, static_cast<std::size_t>(w) * 4);
    dest.dirty = true;
    return 0;
}

int FillGraph(int grHandle, int red, int green, int blue, int alpha)
{
    using namespace kit::gl;
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    Picture& p = *g.picture;
    if (p.isScreen) {
        if (!GetCore().initialised || !OnGlThread()) return -1;
        Flush();
        if (!EnsureFramebuffer(p)) return -1;
        glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
        glEnable(GL_SCISSOR_TEST);
        glScissor(g.x, g.y, g.w, g.h);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, p.useAlpha ? alpha / 255.0f : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        BindTarget();
        return 0;
    }
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                               static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)};
    if (p.uploaded && p.rgba.empty()) {
        // A loaded picture on the GPU (its CPU pixels are gone): fill its textures.
        if (!GetCore().initialised || !OnGlThread()) return -1;
        Flush();
        p.opaqueTexels = p.opaqueTexels && alpha == 255;
        std::vector<std::uint8_t> solid;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ForTilesIn(p, g.x, g.y, g.w, g.h, [&](const Tile& t, int tx, int ty, int tw, int th) {
            solid.resize(static_cast<std::size_t>(tw) * th * 4);
            for (std::size_t i = 0; i < solid.size(); i += 4) std::memcpy(&solid[i], c, 4);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, tx, ty, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, solid.data());
        });
        return 0;
    }
    // CPU pixels of a loaded picture; the GPU copy follows at its next draw.
    MaterialisePixels(p);
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x)
            std::memcpy(p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4, c, 4);
    p.dirty = true;
    return 0;
}

// --- queries and deletion -----------------------------------------------------

int GetGraphSize(int grHandle, int* sizeX, int* sizeY)
{
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    if (sizeX) *sizeX = g.w;
    if (sizeY) *sizeY = g.h;
    return 0;
}

int DeleteGraph(int grHandle, int)
{
    if (GetCore().initialised && OnGlThread()) {
        GraphInfo g;
        // A graph being drawn on stops being the target.
        if (State().drawScreen == grHandle) SetDrawScreen(DX_SCREEN_BACK);
        if (GetGraph(grHandle, g)) Flush();
    }
    return RemoveGraph(grHandle) ? 0 : -1;
}

int DeleteSharingGraph(int grHandle)
{
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    if (GetCore().initialised && OnGlThread()) Flush();
    auto& table = Graphs();
    std::vector<std::shared_ptr<Picture>> keep;
    std::lock_guard lock(table.mutex);
    for (int i = 1; i < static_cast<int>(table.slots.size()); ++i) {
        if (!table.slots[i].used || table.slots[i].info.picture != g.picture) continue;
        keep.push_back(table.slots[i].info.picture);
        FreeSlot(table, i);
    }
    return 0;
}

int InitGraph(int)
{
    if (GetCore().initialised && OnGlThread()) {
        Flush();
        SetDrawScreen(DX_SCREEN_BACK);
    }
    RemoveAllGraphs();
    EmptyTargetPool();
    return 0;
}

int GetGraphNum() { return CountGraphs(); }

// --- creation settings ----------------------------------------------------------

namespace {
struct CreateFlags {
    int graphColorBitDepth = 32;
    int createGraphColorBitDepth = 0;
    int useBlendGraphCreate = FALSE;
    int useAlphaTestGraphCreate = FALSE;
    int useNotManageTexture = FALSE;
    int useTransColorCreate = TRUE;
    int drawValidFlagOf3D = TRUE;
};
CreateFlags& Flags()
{
    static CreateFlags f;
    return f;
}
} // namespace

int SetGraphColorBitDepth(int colorBitDepth)
{
    Flags().graphColorBitDepth = colorBitDepth;
    return 0;
}
int GetGraphColorBitDepth() { return Flags().graphColorBitDepth; }
int SetCreateGraphColorBitDepth(int bitDepth)
{
    Flags().createGraphColorBitDepth = bitDepth;
    return 0;
}
int GetCreateGraphColorBitDepth() { return Flags().createGraphColorBitDepth; }
int SetDrawValidGraphCreateFlag(int flag)
{
    State().drawValidCreate = flag != 0;
    return 0;
}
int GetDrawValidGraphCreateFlag() { return State().drawValidCreate ? TRUE : FALSE; }
int SetDrawValidAlphaChannelGraphCreateFlag(int flag)
{
    State().useAlphaChannelCreate = flag != 0;
    return 0;
}
int SetLeftUpColorIsTransColorFlag(int flag)
{
    State().leftUpTrans = flag != 0;
    return 0;
}
int SetUseBlendGraphCreateFlag(int flag)
{
    Flags().useBlendGraphCreate = flag;
    return 0;
}
int GetUseBlendGraphCreateFlag() { return Flags().useBlendGraphCreate; }
int GetUseSystemMemGraphCreateFlag() { return FALSE; }
int SetUseAlphaTestGraphCreateFlag(int flag)
{
    Flags().useAlphaTestGraphCreate = flag;
    return 0;
}
int GetUseAlphaTestGraphCreateFlag() { return Flags().useAlphaTestGraphCreate; }
int SetUseTransColorGraphCreateFlag(int flag)
{
    Flags().useTransColorCreate = flag;
    State().useTransColor = flag != 0;
    return 0;
}
int SetUseAlphaChannelGraphCreateFlag(int flag)
{
    State().useAlphaChannelCreate = flag != 0;
    return 0;
}
int GetUseAlphaChannelGraphCreateFlag() { return State().useAlphaChannelCreate ? TRUE : FALSE; }
int SetUseNotManageTextureFlag(int flag)
{
    Flags().useNotManageTexture = flag;
    return 0;
}
int GetUseNotManageTextureFlag() { return Flags().useNotManageTexture; }
int SetDrawValidFlagOf3DGraph(int flag)
{
    Flags().drawValidFlagOf3D = flag;
    return 0;
}

int SetTransColor(int red, int green, int blue)
{
    DrawState& s = State();
    s.transR = red & 255;
    s.transG = green & 255;
    s.transB = blue & 255;
    return 0;
}

int GetTransColor(int* red, int* green, int* blue)
{
    const DrawState& s = State();
    if (red) *red = s.transR;
    if (green) *green = s.transG;
    if (blue) *blue = s.transB;
    return 0;
}

int SetUseTransColor(int flag)
{
    State().useTransColor = flag != 0;
    return 0;
}

int GetTexFormatIndex(const IMAGEFORMATDESC* format)
{
    if (!format) return -1;
    // One format serves every request: 32-bit RGBA.
    return format->AlphaChFlag ? 1 : 0;
}

int ColorKaiseki(const void*, COLORDATA* colorData)
{
    if (!colorData) return -1;
    // The only pixel format of the kit: 32-bit, 8 bits per channel, byte order R, G, B, A.
    std::memset(colorData, 0, sizeof *colorData);
    colorData->ChannelNum = 4;
    colorData->ChannelBitDepth = 8;
    colorData->PixelByte = 4;
    colorData->ColorBitDepth = 32;
    colorData->RedWidth = colorData->GreenWidth = colorData->BlueWidth = colorData->AlphaWidth = 8;
    colorData->RedLoc = 0;
    colorData->GreenLoc = 8;
    colorData->BlueLoc = 16;
    colorData->AlphaLoc = 24;
    colorData->RedMask = 0x000000FFu;
    colorData->GreenMask = 0x0000FF00u;
    colorData->BlueMask = 0x00FF0000u;
    colorData->AlphaMask = 0xFF000000u;
    return 0;
}
