// Models: a handle table of models that share the data read from a file
// (ModelRead.cpp; kept in the file's left-handed coordinates, face winding and
// texture coordinates) and keep their own placement and drawing state, and
// their drawing.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Internal3D.h"
#include "ModelData.h"
#include "kit/Graph.h"
#include "win32/System.h"

namespace kit::detail3d {

namespace {

using kit::detail::Picture;

// --- per-handle state ---------------------------------------------------------------------

struct ModelState {
    // Position, scale and rotation are kept apart and joined by MatrixOf as scale, then rotation,
    // then translation.
    VECTOR position{0, 0, 0};
    VECTOR scale{1, 1, 1};
    VECTOR rotation{0, 0, 0};
    bool rotationIsMatrix = false; // set by MV1SetRotationMatrix / MV1SetRotationZYAxis
    MATRIX rotationMatrix = MGetIdent();
    // While set, `matrix` replaces position, scale and rotation altogether. Those keep their
    // values and take over again as soon as one of their setters clears this flag.
    bool userMatrix = false;
    MATRIX matrix = MGetIdent();
    bool visible = true;
    float opacity = 1.0f;
    // Multiplied component by component into the material colours at each draw, so the shared
    // material data stays unchanged and one duplicate can be tinted alone.
    COLOR_F difScale{1, 1, 1, 1}, spcScale{1, 1, 1, 1}, emiScale{1, 1, 1, 1}, ambScale{1, 1, 1, 1};
    bool useZ = true, writeZ = true;
    int zCmp = DX_CMP_LESSEQUAL;
    int zBias = 0;
    bool useVertDif = true, useVertSpc = true;
    int filter = DX_DRAWMODE_BILINEAR;
    int anisotropy = 0;
    bool wire = false;
    std::vector<int> textureGraph; // per texture: a graph drawn instead, or 0
    // Runs parallel to textureGraph, with the same index, and has a meaning only where a graph is
    // set.
    std::vector<bool> textureGraphAlpha;
    // One entry per frame; an empty one means that the frame's texture coordinates are used as
    // they are.
    std::vector<std::optional<MATRIX>> frameUV;
    // The scale times the rotation as last worked out, and what it was worked
    // out from: a model moved between its draws needs only its translation
    // multiplied in again. Written under the table's lock.
    struct ScaledRotation {
        bool valid = false;
        VECTOR scale{}, rotation{};
        bool isMatrix = false;
        MATRIX rotationMatrix{};
        MATRIX product{};
    };
    // Mutable because MatrixOf refreshes it through a const state, for instance when MV1GetMatrix
    // only reads the model.
    mutable ScaledRotation scaled;
};

// Duplicates point to the same `data` but own their `state`. The shared part lives until the last
// model using it is gone.
struct Model {
    std::shared_ptr<ModelData> data;
    ModelState state;
};

// Sizes the per-texture and per-frame lists to the data, so a texture or frame index that is valid
// in the data is valid in these lists too. It must therefore run before the data pointer is moved
// away.
ModelState FreshState(const ModelData& data)
{
    ModelState s;
    s.textureGraph.assign(data.textures.size(), 0);
    s.textureGraphAlpha.assign(data.textures.size(), false);
    s.frameUV.assign(data.frames.size(), std::nullopt);
    return s;
}

// --- handle table ---------------------------------------------------------------------------

constexpr int kIndexBits = 20;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
// Ten bits above the 20 index bits: generations run from 1 to 1023, so a handle stays below 2^30
// and is positive.
constexpr int kGenerationLimit = 1 << 10;

struct Slot {
    std::unique_ptr<Model> model;
    int generation = 1;
};

// The mutex is recursive, so a thread that already holds it may call another function that locks
// it. freeSlots works as a stack of the empty slots' indices.
struct ModelTable {
    std::recursive_mutex mutex;
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is never a handle
    std::vector<int> freeSlots;
};

ModelTable& Table()
{
    static ModelTable t;
    return t;
}

// The model of a handle, or null. Caller holds the mutex.
Model* Find(int handle)
{
    ModelTable& t = Table();
    if (handle <= 0) return nullptr;
    int index = handle & kIndexMask, generation = handle >> kIndexBits;
    if (index <= 0 || index >= static_cast<int>(t.slots.size())) return nullptr;
    Slot& s = t.slots[index];
    // Rejects an empty slot as well as a handle from an earlier generation, so a deleted model's
    // handle does not reach the model that took its place.
    if (!s.model || s.generation != generation) return nullptr;
    return s.model.get();
}

// Takes over the model and returns its handle, or -1 when no index is left, in which case the
// model is destroyed. The first model gets generation 1 in slot 1, so handle 1048577.
int Add(std::unique_ptr<Model> model)
{
    ModelTable& t = Table();
    std::lock_guard lock(t.mutex);
    int index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (static_cast<int>(t.slots.size()) > kIndexMask) return -1;
        index = static_cast<int>(t.slots.size());
        t.slots.emplace_back();
    }
    // Fetched after emplace_back, which may move the slots.
    Slot& s = t.slots[index];
    s.model = std::move(model);
    return (s.generation << kIndexBits) | index;
}

// Runs f on the state of a model under the table's lock; -1 for a bad handle.
template <class F>
int WithModel(int handle, F f)
{
    ModelTable& t = Table();
    std::lock_guard lock(t.mutex);
    Model* m = Find(handle);
    if (!m) return -1;
    return f(*m);
}

// Hands f a const model under the lock and returns its result by value, so nothing inside the
// table is referred to after the lock is gone.
template <class T, class F>
T Query(int handle, T fallback, F f)
{
    ModelTable& t = Table();
    std::lock_guard lock(t.mutex);
    const Model* m = Find(handle);
    return m ? f(*m) : fallback;
}

// Settings need not flush the 2D batch: every 3D draw sends it first.
template <class F>
int Change(int handle, F f)
{
    return WithModel(handle, f);
}

bool Finite(VECTOR v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(COLOR_F c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }
bool Finite(const MATRIX& m)
{
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f)) return false;
    return true;
}

// --- placement ------------------------------------------------------------------------------

MATRIX RotationOf(const ModelState& s)
{
    if (s.rotationIsMatrix) return s.rotationMatrix;
    // Turns about x first, then y, then z, since the left factor is applied first.
    return MMult(MMult(MGetRotX(s.rotation.x), MGetRotY(s.rotation.y)), MGetRotZ(s.rotation.z));
}

// Compares bits, not values: 0 and -0 count as different, which costs just one needless
// recalculation, while equal NaN patterns count as the same. Suitable for types made of floats
// without padding.
template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

MATRIX MatrixOf(const ModelState& s)
{
    // A matrix set by MV1SetMatrix is used as it is; position, scale, rotation and the cached
    // product play no part.
    if (s.userMatrix) return s.matrix;
    // The same products in the same order as when worked out whole each time.
    ModelState::ScaledRotation& c = s.scaled;
    // The cached product is reused while scale and rotation are unchanged. The rotation matrix is
    // compared only when it is the one in use. Position is not part of the key, which is why
    // moving a model costs a single multiplication.
    if (!c.valid || !SameBits(c.scale, s.scale) || !SameBits(c.rotation, s.rotation) ||
        c.isMatrix != s.rotationIsMatrix || (s.rotationIsMatrix && !SameBits(c.rotationMatrix, s.rotationMatrix))) {
        c.scale = s.scale;
        c.rotation = s.rotation;
        c.isMatrix = s.rotationIsMatrix;
        c.rotationMatrix = s.rotationMatrix;
        c.product = MMult(MGetScale(s.scale), RotationOf(s));
        c.valid = true;
    }
    // The translation comes last, so it is neither scaled nor turned: with scale 2 and position 5
    // along x, a vertex at x = 1 lands at 7.
    return MMult(c.product, MGetTranslate(s.position));
}

// The world matrix of every frame: its place in the frame tree, then the model's.
void FrameWorlds(const ModelData& data, const MATRIX& model, std::vector<MATRIX>& worlds)
{
    // One vector serves for two lists: the first half receives the world matrices, the second half
    // the tree matrices without the model's placement. With three frames, 0 to 2 are results and 3
    // to 5 scratch. The pointer below is taken after the resize, which may move the storage.
    worlds.resize(data.frames.size() * 2);
    MATRIX* tree = worlds.data() + data.frames.size();
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const FrameData& f = data.frames[i];
        // Parents come before their children.
        tree[i] = f.parent >= 0 ? MMult(f.local, tree[static_cast<std::size_t>(f.parent)]) : f.local;
        // The model's matrix is applied here and not inside `tree`; otherwise a child would get it
        // once more for every ancestor.
        worlds[i] = MMult(tree[i], model);
    }
}

// --- drawing -----------------------------------------------------------------------------

COLOR_F Times(COLOR_F a, COLOR_F b) { return COLOR_F{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// What a mesh draws with: its texture (a swapped graph or its own) and whether
// it is semi-transparent.
struct MeshLook {
    GLuint texture = 0;
    // Offset u, offset v, width and height of the used part of the texture; the default covers all
    // of it.
    float rect[4] = {0, 0, 1, 1};
    bool textureAlpha = false;
    bool wholeTexture = true;
    bool semi = false;
    // Shares ownership of the picture, so its texture stays alive while this look, or the draw it
    // is moved into, exists.
    std::shared_ptr<Picture> keep;
};

bool UsesSwappedGraph(const ModelState& s, int texture)
{
    return texture >= 0 && texture < static_cast<int>(s.textureGraph.size()) && s.textureGraph[texture] > 0;
}

// Decides which drawing pass a mesh belongs to. The model's opacity comes first, then the scaled
// diffuse alpha, then the texture: 0.8 * 1 makes a mesh semi-transparent, while 0.5 * 2 does not,
// and the texture then decides. For a swapped graph the flag given with it counts, not the
// translucency of the replaced texture.
bool MeshSemi(const ModelData& data, const ModelState& s, const MeshData& mesh)
{
    if (s.opacity < 1.0f) return true;
    if (mesh.material < 0) return false;
    const MaterialData& mat = data.materials[static_cast<std::size_t>(mesh.material)];
    if (mat.dif.a * s.difScale.a < 1.0f) return true;
    if (mat.texture < 0) return false;
    if (UsesSwappedGraph(s, mat.texture)) return s.textureGraphAlpha[static_cast<std::size_t>(mat.texture)];
    return data.textures[static_cast<std::size_t>(mat.texture)].translucent;
}

// Finds the texture for one mesh. Without a material or a usable texture, `texture` stays 0 and
// the rest keeps its defaults.
MeshLook LookOf(const ModelData& data, const ModelState& s, const MeshData& mesh)
{
    MeshLook look;
    look.semi = MeshSemi(data, s, mesh);
    if (mesh.material < 0) return look;
    const int texture = data.materials[static_cast<std::size_t>(mesh.material)].texture;
    if (texture < 0) return look;
    if (UsesSwappedGraph(s, texture)) {
        GLuint tex = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        bool useAlpha = false;
        if (kit::detail::GraphTexture(s.textureGraph[static_cast<std::size_t>(texture)], tex, u0, v0, u1, v1, useAlpha,
                                      look.keep)) {
            look.texture = tex;
            look.rect[0] = u0;
            look.rect[1] = v0;
            // Stored as a size and not as an end: a graph from u 0.25 to 0.75 gives offset 0.25
            // and width 0.5.
            look.rect[2] = u1 - u0;
            look.rect[3] = v1 - v0;
            look.textureAlpha = useAlpha && s.textureGraphAlpha[static_cast<std::size_t>(texture)];
            // Exact comparison is intended: only a graph covering its whole texture can use plain
            // repeating; a part must repeat inside its rectangle.
            look.wholeTexture = u0 == 0.0f && v0 == 0.0f && u1 == 1.0f && v1 == 1.0f;
            return look;
        }
        // The graph is gone: the model's own texture shows again.
    }
    const TextureData& own = data.textures[static_cast<std::size_t>(texture)];
    // The upload comes before the look at the tiles. A picture split over several tiles is not
    // used, as a mesh draws with one texture; such a mesh is drawn without any.
    if (own.picture && kit::detail::EnsureUploaded(*own.picture) && own.picture->tiles.size() == 1) {
        look.texture = own.picture->tiles[0].texture;
        look.textureAlpha = true;
        look.keep = own.picture;
    }
    return look;
}

// Draws the meshes that `pick` accepts: the opaque ones first, then the
// semi-transparent ones over them. With `places`, the model is placed at each
// of `count` places in turn (as MV1SetPosition would) and drawn there.
template <class Pick>
int DrawModelMeshes(int handle, Pick pick, const VECTOR* places = nullptr, int count = 1)
{
    if (!CanDraw()) return -1;
    ModelTable& t = Table();
    // Held for the whole draw, so no other thread can delete or change the model while its data is
    // in use.
    std::lock_guard lock(t.mutex);
    Model* m = Find(handle);
    if (!m) return -1;
    const ModelData& data = *m->data;
    ModelState& s = m->state;
    // Does nothing without a list, so a plain draw keeps the placement it has, including a matrix
    // from MV1SetMatrix. A place that is not finite is skipped, and the model stays, and is drawn,
    // where it was before.
    auto placeAt = [&](int n) {
        if (places == nullptr || !Finite(places[n])) return;
        s.position = places[n];
        s.userMatrix = false;
    };
    if (!s.visible) {
        // A hidden model is still moved through the list, so its position afterwards is the same
        // as if it had been shown.
        for (int n = 0; n < count; ++n) placeAt(n);
        return 0;
    }
    // Drawing thread only, under the table's lock: the stores are reused.
    // What each mesh is drawn with does not depend on where the model stands:
    // worked out once, in the order the meshes are drawn.
    struct Prepared {
        MeshData* mesh;
        Draw3D d;
    };
    static std::vector<MATRIX> worlds;
    // Cleared and refilled for each draw, which keeps the allocated room from one call to the
    // next.
    static std::vector<Prepared> prepared;
    prepared.clear();
    // Pass 0 collects the opaque meshes and pass 1 the semi-transparent ones. Both lists end up in
    // one vector in drawing order, and within a pass the order of the data is kept.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < data.meshes.size(); ++i) {
            MeshData& mesh = *data.meshes[i];
            if (!pick(static_cast<int>(i), mesh)) continue;
            MeshLook look = LookOf(data, s, mesh);
            if (look.semi != (pass == 1)) continue;
            Draw3D d;
            d.lit = true;
            MaterialData mat =
                mesh.material >= 0 ? data.materials[static_cast<std::size_t>(mesh.material)] : MaterialData{};
            d.dif = Times(mat.dif, s.difScale);
            d.amb = Times(mat.amb, s.ambScale);
            d.spc = Times(mat.spc, s.spcScale);
            d.emi = Times(mat.emi, s.emiScale);
            d.power = mat.power;
            // Vertex colours need both the model's switch and a mesh that has them.
            d.useVertDif = s.useVertDif && mesh.hasColors;
            d.useVertSpc = false;
            d.opacity = s.opacity;
            d.texture = look.texture;
            std::copy(look.rect, look.rect + 4, d.rect);
            d.textureAlpha = look.textureAlpha;
            // When the graph is only part of a larger texture, ordinary repeating would run into
            // the neighbouring images.
            d.wrap = look.wholeTexture ? Wrap::Repeat : Wrap::RepeatInRect;
            d.filter = s.filter;
            d.anisotropy = s.anisotropy;
            // The frame number is used as an index without a check, here and for `worlds`, so each
            // mesh of the data must name an existing frame.
            const auto& uv = s.frameUV[static_cast<std::size_t>(mesh.frame)];
            d.uvTransform = uv.has_value();
            if (uv) d.uvMatrix = *uv;
            d.depthTest = s.useZ;
            d.depthWrite = s.writeZ;
            d.zCmp = s.zCmp;
            d.zBias = s.zBias;
            d.wire = s.wire;
            d.keep = std::move(look.keep);
            prepared.push_back({&mesh, std::move(d)});
        }
    }
    int result = 0;
    int n = 0;
    for (; n < count && result == 0; ++n) {
        placeAt(n);
        // Worked out again for each place, as the position has changed. All prepared meshes are
        // then drawn there before the next place begins, and only `world` differs between places.
        FrameWorlds(data, MatrixOf(s), worlds);
        for (Prepared& p : prepared) {
            MeshData& mesh = *p.mesh;
            p.d.world = worlds[static_cast<std::size_t>(mesh.frame)];
            if (!DrawMesh(p.d, mesh.vertices, mesh.indices, mesh.vbo, mesh.ibo)) {
                // The first failed mesh ends the drawing at this place and the ones after it.
                result = -1;
                break;
            }
        }
    }
    for (; n < count; ++n) placeAt(n); // left at the last place, drawn or not
    // Empties the static list now, so that the pictures held by `keep` are not kept alive until
    // the next draw.
    prepared.clear();
    return result;
}

} // namespace

// Deletes all models but keeps the slots, so that the raised generations make the old handles
// fail. Slots that were already empty had theirs raised when their model was deleted.
void ModelsShutdown()
{
    ModelTable& t = Table();
    std::lock_guard lock(t.mutex);
    for (Slot& s : t.slots) {
        if (s.model) {
            s.model.reset();
            s.generation = s.generation + 1 >= kGenerationLimit ? 1 : s.generation + 1;
        }
    }
    t.freeSlots.clear();
    // Rebuilt from the highest index down: Add takes from the back, so slot 1 is handed out first
    // again. Slot 0 stays out of the list.
    for (int i = static_cast<int>(t.slots.size()) - 1; i >= 1; --i) t.freeSlots.push_back(i);
}

} // namespace kit::detail3d

namespace kit::detail {

void Reset3DSettings()
{
    kit::detail3d::ModelsShutdown();
    kit::detail3d::ResetLights();
    auto& s = kit::detail3d::Settings();
    s.remakeNormal = false;
    s.smoothingAngle = 1.562069f;
    s.positionOptimize = false;
    Reset3DCamera();
}

} // namespace kit::detail

using namespace kit::detail3d;

// --- loading and handles ------------------------------------------------------------------------

int MV1LoadModelFromMem(const void* fileImage, int fileSize, MV1FileReadFunc fileReadFunc,
                        MV1FileReleaseFunc fileReleaseFunc, void* fileReadFuncData)
{
    std::shared_ptr<ModelData> data = ReadModel(fileImage, fileSize, fileReadFunc, fileReleaseFunc, fileReadFuncData);
    if (!data) return -1;
    auto model = std::make_unique<Model>();
    // The state needs the data's texture and frame counts, so it is made before the pointer is
    // moved on the next line.
    model->state = FreshState(*data);
    model->data = std::move(data);
    return Add(std::move(model));
}

int MV1LoadModel(const char* fileName)
{
    if (!fileName || !*fileName) return -1;
    std::string bytes;
    // An empty file is a failure, and the size must fit an int because the loader takes one: the
    // limit is 2^31 - 1 bytes.
    if (!win32::ReadWholeFile(fileName, bytes) || bytes.empty() || bytes.size() > static_cast<std::size_t>(0x7FFFFFFF))
        return -1;
    // Lives on this stack frame, which is enough as long as the callbacks run during the call
    // below.
    FileReadContext context{FolderOf(fileName)};
    return MV1LoadModelFromMem(bytes.data(), static_cast<int>(bytes.size()), ReadBesideModel, ReleaseBesideModel,
                               &context);
}

// The copy shares the source's data but starts with a fresh state: placement, colour scales and
// swapped textures are not taken over.
int MV1DuplicateModel(int srcMHandle)
{
    std::shared_ptr<ModelData> data;
    {
        ModelTable& t = Table();
        std::lock_guard lock(t.mutex);
        Model* m = Find(srcMHandle);
        if (!m) return -1;
        // Only the pointer is copied under the lock. From here on this share keeps the data alive,
        // even if the source is deleted meanwhile.
        data = m->data;
    }
    auto model = std::make_unique<Model>();
    model->state = FreshState(*data);
    model->data = std::move(data);
    return Add(std::move(model));
}

int MV1DeleteModel(int mHandle)
{
    // Declared outside the locked block, so the model is destroyed after the lock is released and
    // other threads need not wait for it.
    std::unique_ptr<Model> gone;
    {
        ModelTable& t = Table();
        std::lock_guard lock(t.mutex);
        if (!Find(mHandle)) return -1;
        int index = mHandle & kIndexMask;
        Slot& s = t.slots[index];
        gone = std::move(s.model);
        // Raised at deletion, so the old handle fails at once and not only when the slot is used
        // again.
        s.generation = s.generation + 1 >= kGenerationLimit ? 1 : s.generation + 1;
        t.freeSlots.push_back(index);
    }
    return 0; // the model's data goes when its last sharer does
}

int MV1InitModel()
{
    ModelsShutdown();
    return 0;
}

int MV1SetLoadModelReMakeNormal(int flag)
{
    // Applies to the whole library, not to one model; Reset3DSettings sets it back to false.
    Settings().remakeNormal = flag != 0;
    return 0;
}

int MV1SetLoadModelReMakeNormalSmoothingAngle(float smoothingAngle)
{
    if (!std::isfinite(smoothingAngle) || smoothingAngle < 0.0f) return -1;
    Settings().smoothingAngle = smoothingAngle;
    return 0;
}

int MV1SetLoadModelPositionOptimize(int flag)
{
    Settings().positionOptimize = flag != 0;
    return 0;
}

int MV1GetFrameNum(int mHandle)
{
    // A model without frames gives 0, a bad handle -1.
    return Query(mHandle, -1, [](const Model& m) { return static_cast<int>(m.data->frames.size()); });
}

int MV1GetMeshNum(int mHandle)
{
    return Query(mHandle, -1, [](const Model& m) { return static_cast<int>(m.data->meshes.size()); });
}

int MV1GetTextureNum(int mHandle)
{
    return Query(mHandle, -1, [](const Model& m) { return static_cast<int>(m.data->textures.size()); });
}

// --- drawing --------------------------------------------------------------------------------------

int MV1DrawModel(int mHandle)
{
    return DrawModelMeshes(mHandle, [](int, const MeshData&) { return true; });
}

int MV1DrawModelAt(int mHandle, const VECTOR* positions, int count)
{
    // A null list is an error even when the count is 0.
    if (positions == nullptr || count < 0) return -1;
    if (count == 0) return 0;
    return DrawModelMeshes(
        mHandle, [](int, const MeshData&) { return true; }, positions, count);
}

int MV1DrawFrame(int mHandle, int frameIndex)
{
    // A bad handle makes the count -1, so one test covers both the handle and the index range.
    int frames = MV1GetFrameNum(mHandle);
    if (frames < 0 || frameIndex < 0 || frameIndex >= frames) return -1;
    // Picks meshes that belong directly to this frame; those of its child frames are not drawn.
    return DrawModelMeshes(mHandle, [frameIndex](int, const MeshData& mesh) { return mesh.frame == frameIndex; });
}

int MV1DrawMesh(int mHandle, int meshIndex)
{
    int meshes = MV1GetMeshNum(mHandle);
    if (meshes < 0 || meshIndex < 0 || meshIndex >= meshes) return -1;
    // Compares the position in the model's mesh list, the same numbering that MV1GetMeshNum
    // counts.
    return DrawModelMeshes(mHandle, [meshIndex](int i, const MeshData&) { return i == meshIndex; });
}

// Draws up to three kinds of helper lines for each mesh, chosen by the flags. The visible flag is
// not consulted, so a hidden model gets its lines too.
int MV1DrawModelDebug(int mHandle, unsigned int color, int isNormalLine, float normalLineLength, int isPolyLine,
                      int isCollisionBox)
{
    if (!CanDraw()) return -1;
    ModelTable& t = Table();
    std::lock_guard lock(t.mutex);
    Model* m = Find(mHandle);
    if (!m) return -1;
    const ModelData& data = *m->data;
    std::vector<MATRIX> worlds;
    FrameWorlds(data, MatrixOf(m->state), worlds);
    auto point = [color](VECTOR p) {
        Vertex3 v{};
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        // The colour is read as 0xRRGGBB: 0xFF8000 gives 255, 128, 0. Higher bits are ignored and
        // the lines are opaque.
        v.dr = static_cast<std::uint8_t>((color >> 16) & 255);
        v.dg = static_cast<std::uint8_t>((color >> 8) & 255);
        v.db = static_cast<std::uint8_t>(color & 255);
        v.da = 255;
        return v;
    };
    for (const auto& meshPtr : data.meshes) {
        const MeshData& mesh = *meshPtr;
        const MATRIX& world = worlds[static_cast<std::size_t>(mesh.frame)];
        std::vector<Vertex3> lines;
        // Lines are drawn in world space, so that normals keep their length.
        auto at = [&](const Vertex3& v) { return VTransform(VGet(v.x, v.y, v.z), world); };
        if (isPolyLine) {
            // Three indices make a triangle, and a rest of one or two is skipped. Each triangle
            // gives the edges 0-1, 1-2 and 2-0, so an edge shared by two triangles is added twice.
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    lines.push_back(point(at(mesh.vertices[mesh.indices[i + k]])));
                    lines.push_back(point(at(mesh.vertices[mesh.indices[i + (k + 1) % 3]])));
                }
        }
        if (isNormalLine && std::isfinite(normalLineLength)) {
            for (const Vertex3& v : mesh.vertices) {
                VECTOR p = at(v);
                // Normalised after the transform, so that the model's scale does not change the
                // length and normalLineLength holds in world units.
                VECTOR n = VNorm(VTransformSR(VGet(v.nx, v.ny, v.nz), world));
                lines.push_back(point(p));
                lines.push_back(point(VAdd(p, VScale(n, normalLineLength))));
            }
        }
        if (isCollisionBox) {
            const VECTOR& lo = mesh.boundsMin;
            const VECTOR& hi = mesh.boundsMax;
            auto corner = [&](int i) {
                // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
                // is hi.x, lo.y, hi.z. Each corner is transformed, so the box turns with the mesh.
                return VTransform(VGet(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z), world);
            };
            // The twelve pairs whose corner numbers differ in a single bit, four for each axis.
            const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
            for (const auto& e : edges) {
                lines.push_back(point(corner(e[0])));
                lines.push_back(point(corner(e[1])));
            }
        }
        if (lines.empty()) continue;
        Draw3D d;
        // The points are in world space already, so a second placement must not be applied.
        d.world = MGetIdent();
        UseStateDepth(d);
        DrawVertices(d, lines.data(), static_cast<int>(lines.size()), GL_LINES);
    }
    return 0;
}

// --- placement ------------------------------------------------------------------------------------

int MV1SetPosition(int mHandle, VECTOR position)
{
    if (!Finite(position)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.position = position;
        // Ends the rule of an earlier MV1SetMatrix. The scale and rotation stored before it come
        // back into effect together with the new position.
        m.state.userMatrix = false;
        return 0;
    });
}

VECTOR MV1GetPosition(int mHandle)
{
    // Returns the stored position, which is not the translation of a matrix set by MV1SetMatrix.
    return Query(mHandle, VECTOR{0, 0, 0}, [](const Model& m) { return m.state.position; });
}

int MV1SetScale(int mHandle, VECTOR scale)
{
    if (!Finite(scale)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.scale = scale;
        m.state.userMatrix = false;
        return 0;
    });
}

VECTOR MV1GetScale(int mHandle)
{
    return Query(mHandle, VECTOR{0, 0, 0}, [](const Model& m) { return m.state.scale; });
}

int MV1SetRotationXYZ(int mHandle, VECTOR rotate)
{
    if (!Finite(rotate)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.rotation = rotate;
        m.state.rotationIsMatrix = false;
        m.state.userMatrix = false;
        return 0;
    });
}

VECTOR MV1GetRotationXYZ(int mHandle)
{
    // Returns the stored angles even while a rotation matrix is in use; they are not derived from
    // it.
    return Query(mHandle, VECTOR{0, 0, 0}, [](const Model& m) { return m.state.rotation; });
}

// Builds a rotation from two directions: z is kept exactly, and y only gives the side to lean to,
// as it need not be at right angles to z.
int MV1SetRotationZYAxis(int mHandle, VECTOR zAxisDirection, VECTOR yAxisDirection, float zAxisTwistRotate)
{
    if (!Finite(zAxisDirection) || !Finite(yAxisDirection) || !std::isfinite(zAxisTwistRotate)) return -1;
    VECTOR z = VNorm(zAxisDirection);
    // With z = (0, 0, 1) and y = (0, 1, 0) this gives x = (1, 0, 0), and the whole rotation is the
    // identity.
    VECTOR x = VNorm(VCross(yAxisDirection, z));
    // Fails when z is zero or y is zero or parallel to z, as no plane can then be found. The model
    // is left unchanged.
    if (VSquareSize(z) == 0.0f || VSquareSize(x) == 0.0f) return -1;
    // Needs no normalising, because z and x are unit vectors at right angles.
    VECTOR y = VCross(z, x);
    MATRIX r = MGetIdent();
    // With row vectors, row i is where the model's own axis i ends up.
    r.m[0][0] = x.x;
    r.m[0][1] = x.y;
    r.m[0][2] = x.z;
    r.m[1][0] = y.x;
    r.m[1][1] = y.y;
    r.m[1][2] = y.z;
    r.m[2][0] = z.x;
    r.m[2][1] = z.y;
    r.m[2][2] = z.z;
    // The twist is the left factor, so the model first turns about its own z axis and is then
    // pointed in the given direction.
    r = MMult(MGetRotZ(zAxisTwistRotate), r);
    return Change(mHandle, [&](Model& m) {
        m.state.rotationMatrix = r;
        m.state.rotationIsMatrix = true;
        m.state.userMatrix = false;
        return 0;
    });
}

int MV1SetRotationMatrix(int mHandle, MATRIX matrix)
{
    if (!Finite(matrix)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.rotationMatrix = matrix;
        // Drops the translation part, so the matrix cannot move the model; its place still comes
        // from `position`.
        m.state.rotationMatrix.m[3][0] = m.state.rotationMatrix.m[3][1] = m.state.rotationMatrix.m[3][2] = 0.0f;
        m.state.rotationIsMatrix = true;
        m.state.userMatrix = false;
        return 0;
    });
}

MATRIX MV1GetRotationMatrix(int mHandle)
{
    // For a model set by angles the matrix is worked out from them. It contains no scale and
    // ignores a matrix from MV1SetMatrix.
    return Query(mHandle, MGetIdent(), [](const Model& m) { return RotationOf(m.state); });
}

int MV1SetMatrix(int mHandle, MATRIX matrix)
{
    if (!Finite(matrix)) return -1;
    return Change(mHandle, [&](Model& m) {
        // Position, scale and rotation are not updated from the matrix, so their getters go on
        // returning the older values.
        m.state.matrix = matrix;
        m.state.userMatrix = true;
        return 0;
    });
}

MATRIX MV1GetMatrix(int mHandle)
{
    // Returns the placement that the next draw would use, whichever way it was set. A bad handle
    // gives the identity.
    return Query(mHandle, MGetIdent(), [](const Model& m) { return MatrixOf(m.state); });
}

MATRIX MV1GetLocalWorldMatrix(int mHandle) { return MV1GetMatrix(mHandle); }

// --- drawing state ---------------------------------------------------------------------------------

int MV1SetVisible(int mHandle, int visibleFlag)
{
    return Change(mHandle, [&](Model& m) {
        m.state.visible = visibleFlag != 0;
        return 0;
    });
}

int MV1GetVisible(int mHandle)
{
    return Query(mHandle, -1, [](const Model& m) { return m.state.visible ? TRUE : FALSE; });
}

namespace {
// The member pointer chooses which of the four colour scales is written, so one function serves
// them all. Values are not clamped, so a scale above 1 brightens.
int SetScale(int mHandle, COLOR_F scale, COLOR_F ModelState::*field)
{
    if (!Finite(scale)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.*field = scale;
        return 0;
    });
}
COLOR_F GetScale(int mHandle, COLOR_F ModelState::*field)
{
    // The component value -1 marks a bad handle, though SetScale also accepts negative numbers.
    return Query(mHandle, COLOR_F{-1, -1, -1, -1}, [&](const Model& m) { return m.state.*field; });
}
} // namespace

int MV1SetDifColorScale(int mHandle, COLOR_F scale) { return SetScale(mHandle, scale, &ModelState::difScale); }
COLOR_F MV1GetDifColorScale(int mHandle) { return GetScale(mHandle, &ModelState::difScale); }
int MV1SetSpcColorScale(int mHandle, COLOR_F scale) { return SetScale(mHandle, scale, &ModelState::spcScale); }
COLOR_F MV1GetSpcColorScale(int mHandle) { return GetScale(mHandle, &ModelState::spcScale); }
int MV1SetEmiColorScale(int mHandle, COLOR_F scale) { return SetScale(mHandle, scale, &ModelState::emiScale); }
COLOR_F MV1GetEmiColorScale(int mHandle) { return GetScale(mHandle, &ModelState::emiScale); }
int MV1SetAmbColorScale(int mHandle, COLOR_F scale) { return SetScale(mHandle, scale, &ModelState::ambScale); }
COLOR_F MV1GetAmbColorScale(int mHandle) { return GetScale(mHandle, &ModelState::ambScale); }

// TRUE as soon as one mesh would go into the semi-transparent pass, by the same test the drawing
// uses.
int MV1GetSemiTransState(int mHandle)
{
    return Query(mHandle, -1, [](const Model& m) {
        for (const auto& mesh : m.data->meshes)
            if (MeshSemi(*m.data, m.state, *mesh)) return TRUE;
        return FALSE;
    });
}

int MV1SetOpacityRate(int mHandle, float rate)
{
    // NaN has to be stopped here, since clamp would let it through. Finite values are limited: 1.5
    // is stored as 1.
    if (!std::isfinite(rate)) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.opacity = std::clamp(rate, 0.0f, 1.0f);
        return 0;
    });
}

float MV1GetOpacityRate(int mHandle)
{
    return Query(mHandle, -1.0f, [](const Model& m) { return m.state.opacity; });
}

int MV1SetUseZBuffer(int mHandle, int flag)
{
    return Change(mHandle, [&](Model& m) {
        m.state.useZ = flag != 0;
        return 0;
    });
}

int MV1SetWriteZBuffer(int mHandle, int flag)
{
    return Change(mHandle, [&](Model& m) {
        m.state.writeZ = flag != 0;
        return 0;
    });
}

int MV1SetZBufferCmpType(int mHandle, int cmpType)
{
    // A range test, which relies on the comparison constants lying between DX_CMP_NEVER and
    // DX_CMP_ALWAYS.
    if (cmpType < DX_CMP_NEVER || cmpType > DX_CMP_ALWAYS) return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.zCmp = cmpType;
        return 0;
    });
}

int MV1SetZBias(int mHandle, int bias)
{
    return Change(mHandle, [&](Model& m) {
        m.state.zBias = bias;
        return 0;
    });
}

int MV1SetUseVertDifColor(int mHandle, int useFlag)
{
    return Change(mHandle, [&](Model& m) {
        // Has an effect only on meshes that carry vertex colours; the others use the material
        // colour in either case.
        m.state.useVertDif = useFlag != 0;
        return 0;
    });
}

int MV1SetUseVertSpcColor(int mHandle, int useFlag)
{
    return Change(mHandle, [&](Model& m) {
        m.state.useVertSpc = useFlag != 0;
        return 0;
    });
}

int MV1SetSampleFilterMode(int mHandle, int filterMode)
{
    if (filterMode != DX_DRAWMODE_NEAREST && filterMode != DX_DRAWMODE_BILINEAR &&
        filterMode != DX_DRAWMODE_ANISOTROPIC)
        return -1;
    return Change(mHandle, [&](Model& m) {
        m.state.filter = filterMode;
        return 0;
    });
}

int MV1SetMaxAnisotropy(int mHandle, int maxAnisotropy)
{
    return Change(mHandle, [&](Model& m) {
        // Out-of-range values are limited instead of refused: 32 is stored as 16 and -1 as 0.
        m.state.anisotropy = std::clamp(maxAnisotropy, 0, 16);
        return 0;
    });
}

int MV1SetWireFrameDrawFlag(int mHandle, int flag)
{
    return Change(mHandle, [&](Model& m) {
        m.state.wire = flag != 0;
        return 0;
    });
}

// --- textures --------------------------------------------------------------------------------------

int MV1SetTextureGraphHandle(int mHandle, int texIndex, int grHandle, int semiTransFlag)
{
    // The graph is checked before the table is locked. Zero or a negative handle needs no check,
    // as it takes the swap away and brings back the model's own texture.
    if (grHandle > 0) {
        int w = 0, h = 0;
        if (GetGraphSize(grHandle, &w, &h) != 0) return -1;
    }
    return Change(mHandle, [&](Model& m) {
        if (texIndex < 0 || texIndex >= static_cast<int>(m.state.textureGraph.size())) return -1;
        m.state.textureGraph[static_cast<std::size_t>(texIndex)] = grHandle > 0 ? grHandle : 0;
        // Cleared together with the graph, so no old flag is left behind for the next swap.
        m.state.textureGraphAlpha[static_cast<std::size_t>(texIndex)] = grHandle > 0 && semiTransFlag != 0;
        return 0;
    });
}

int MV1SetFrameTextureAddressTransformMatrix(int mHandle, int frameIndex, MATRIX matrix)
{
    // The matrix is stored for one frame of this handle and applied to the meshes of that frame;
    // duplicates are unaffected.
    if (!Finite(matrix)) return -1;
    return Change(mHandle, [&](Model& m) {
        if (frameIndex < 0 || frameIndex >= static_cast<int>(m.state.frameUV.size())) return -1;
        m.state.frameUV[static_cast<std::size_t>(frameIndex)] = matrix;
        return 0;
    });
}

int MV1SetFrameTextureAddressTransform(int mHandle, int frameIndex, float transU, float transV, float scaleU,
                                       float scaleV, float rotCenterU, float rotCenterV, float rotate)
{
    // The steps are scale, turn about the centre, then shift, so the centre is given in scaled
    // coordinates. With scale 2, centre 0.5, no turn and shift 0.25, u = 0.25 goes to 0.5, 0, 0
    // and finally 0.75. Arguments that are not finite end up in the matrix and are refused below.
    MATRIX m = MGetScale(VGet(scaleU, scaleV, 1.0f));
    m = MMult(m, MGetTranslate(VGet(-rotCenterU, -rotCenterV, 0.0f)));
    m = MMult(m, MGetRotZ(rotate));
    m = MMult(m, MGetTranslate(VGet(rotCenterU + transU, rotCenterV + transV, 0.0f)));
    return MV1SetFrameTextureAddressTransformMatrix(mHandle, frameIndex, m);
}

int MV1ResetFrameTextureAddressTransform(int mHandle, int frameIndex)
{
    return Change(mHandle, [&](Model& m) {
        if (frameIndex < 0 || frameIndex >= static_cast<int>(m.state.frameUV.size())) return -1;
        // An empty entry switches the transform off, where an identity matrix would still be
        // passed to the draw.
        m.state.frameUV[static_cast<std::size_t>(frameIndex)] = std::nullopt;
        return 0;
    });
}
