// The graph table: handles, deletion, and the GL objects of pictures that end (queued deletes, kept screen targets).
// Also the framebuffers of screen pictures, which reuse the kept targets.
#include "kit/Graph.h"

#include <algorithm>

#include "Internal.h"
#include "kit/System.h"
#include "kit/TestSeams.h"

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
    if (!renderbuffers.empty()) glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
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
        glTexImage2D(GL_TEXTURE_2D, 0, p.useAlpha ? GL_RGBA8 : GL_RGB8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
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
    StencilWrites(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    StencilWrites(false);
    p.depthCleared = true;
    Tile t;
    t.coreW = t.texW = p.width;
    t.coreH = t.texH = p.height;
    t.texture = tex;
    p.tiles.assign(1, t);
    p.uploaded = true;
    return ok;
}

} // namespace kit::detail

int kit::test::ScreenTargetsMade() { return kit::detail::gScreenTargetsMade.load(); }

using namespace kit::detail;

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
