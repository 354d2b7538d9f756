// Kept pictures of runs of draws (BeginCachedDraws / EndCachedDraws). A run
// made first thing on a back buffer cleared whole is drawn into a screen
// picture of the back buffer's size, cleared as the back buffer was, and that
// picture is copied onto the back buffer whole. While the caller's key, the
// drawing state, the camera, the lights and the background colour stay the
// same, later runs are answered with a copy of the kept picture instead: the
// same pixels, as the same draws into the same kind of target make the same
// picture, without rasterizing them again.
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "Internal3D.h"
#include "kit/Draw.h"
#include "kit/TestSeams.h"

namespace kit::detail3d {
namespace {

using kit::detail::DrawState;
using kit::detail::Picture;

template <class T>
bool Same(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameCamera(const Camera& a, const Camera& b)
{
    return Same(a.nearZ, b.nearZ) && Same(a.farZ, b.farZ) && Same(a.view, b.view) && Same(a.eye, b.eye) &&
           a.projection == b.projection && Same(a.fov, b.fov) && Same(a.orthoSize, b.orthoSize) &&
           Same(a.projectionMatrix, b.projectionMatrix) && Same(a.centerX, b.centerX) && Same(a.centerY, b.centerY) &&
           Same(a.dotAspect, b.dotAspect);
}

bool SameLight(const Light& a, const Light& b)
{
    return a.type == b.type && a.enabled == b.enabled && Same(a.dif, b.dif) && Same(a.spc, b.spc) &&
           Same(a.amb, b.amb) && Same(a.position, b.position) && Same(a.direction, b.direction) &&
           Same(a.range, b.range) && Same(a.atten0, b.atten0) && Same(a.atten1, b.atten1) && Same(a.atten2, b.atten2) &&
           Same(a.outAngle, b.outAngle) && Same(a.inAngle, b.inAngle);
}

bool SameLighting(const Lighting& a, const Lighting& b)
{
    if (a.useLighting != b.useLighting || a.useSpecular != b.useSpecular || !Same(a.globalAmbient, b.globalAmbient) ||
        a.materialUseVertDif != b.materialUseVertDif || a.materialUseVertSpc != b.materialUseVertSpc ||
        !Same(a.material, b.material) || a.activeCount != b.activeCount)
        return false;
    for (int i = 0; i < a.activeCount && i < kMaxActiveLights; ++i)
        if (!SameLight(a.active[i], b.active[i])) return false;
    return true;
}

// What a draw's pixels depend on in the drawing state (not the load settings).
// The blend parameter counts only where the draws use it.
auto Drawing(const DrawState& s)
{
    const bool param = s.blendMode != DX_BLENDMODE_NOBLEND && s.blendMode != DX_BLENDMODE_XOR && !s.noBlendModeParam;
    return std::make_tuple(s.blendMode, param ? s.blendParam : -1, s.drawMode, s.brightR, s.brightG, s.brightB,
                           s.area.left, s.area.top, s.area.right, s.area.bottom, s.blendGraph, s.blendBorder,
                           s.blendRange, s.blendX, s.blendY, s.useZ, s.writeZ, s.zCmp, s.zBias, s.useZ3D, s.writeZ3D,
                           s.zCmp3D, s.zBias3D, s.drawZ, s.alphaTest, s.noBlendModeParam, s.useGraphAlphaChannel,
                           s.maxAnisotropy);
}

// Everything a run was drawn under.
struct Look {
    unsigned long long key = 0;
    int width = 0, height = 0;
    int backR = 0, backG = 0, backB = 0;
    DrawState state;
    Camera camera;
    Lighting lighting;

    bool operator==(const Look& o) const
    {
        return key == o.key && width == o.width && height == o.height && backR == o.backR && backG == o.backG &&
               backB == o.backB && Drawing(state) == Drawing(o.state) && SameCamera(camera, o.camera) &&
               SameLighting(lighting, o.lighting);
    }
};

struct Kept {
    std::shared_ptr<Picture> picture;
    bool valid = false;
    Look look;
};

struct Cache {
    std::unordered_map<int, Kept> slots;
    // The run being drawn: its slot, and whether it goes to the kept picture
    // (false: straight to the back buffer).
    bool open = false, keeping = false;
    int slot = 0;
    int nested = 0; // runs begun inside the open one: drawn straight on
    int hits = 0;
};

Cache& TheCache()
{
    static Cache c;
    return c;
}

Look CurrentLook(unsigned long long key)
{
    Look l;
    l.key = key;
    kit::detail::TargetSize(l.width, l.height);
    const kit::detail::Core& core = kit::detail::GetCore();
    l.backR = core.backR;
    l.backG = core.backG;
    l.backB = core.backB;
    l.state = kit::detail::State();
    l.camera = CameraSnapshot();
    l.lighting = LightingSnapshot();
    return l;
}

} // namespace
} // namespace kit::detail3d

namespace kit::detail {

void DrawCacheShutdown()
{
    kit::detail3d::Cache& c = kit::detail3d::TheCache();
    c.slots.clear();
    c.open = c.keeping = false;
    c.nested = 0;
    c.hits = 0;
}

} // namespace kit::detail

namespace kit::test {

int CachedDrawHits() { return kit::detail3d::TheCache().hits; }

} // namespace kit::test

using namespace kit::detail3d;

int BeginCachedDraws(int slot, unsigned long long key)
{
    Cache& c = TheCache();
    if (c.open) {
        ++c.nested;
        return FALSE;
    }
    c.open = true;
    c.keeping = false;
    c.slot = slot;
    if (!CanDraw() || !kit::detail::BackBufferClean()) return FALSE;
    const Look look = CurrentLook(key);
    Kept& kept = c.slots[slot];
    if (kept.valid && kept.picture && kept.look == look) {
        if (kit::detail::CopyToBack(*kept.picture, false)) {
            c.open = false;
            ++c.hits;
            return TRUE;
        }
    }
    kept.valid = false;
    kept.look = look;
    if (!kept.picture || kept.picture->width != look.width || kept.picture->height != look.height) {
        auto p = std::make_shared<Picture>();
        p->width = look.width;
        p->height = look.height;
        p->isScreen = true;
        p->useAlpha = false; // as the back buffer: its alpha reads 1
        kept.picture = std::move(p);
    }
    if (!kit::detail::EnsureFramebuffer(*kept.picture)) {
        kept.picture.reset();
        return FALSE;
    }
    kit::detail::SetTargetOverride(kept.picture);
    kit::detail::ClearTarget(nullptr); // the background colour, as the back buffer's last clear
    c.keeping = true;
    return FALSE;
}

int EndCachedDraws()
{
    Cache& c = TheCache();
    if (!c.open) return -1;
    if (c.nested > 0) {
        --c.nested;
        return 0;
    }
    c.open = false;
    if (!c.keeping) return 0;
    c.keeping = false;
    Kept& kept = c.slots[c.slot];
    kit::detail::SetTargetOverride(nullptr);
    if (!kept.picture) return -1;
    // Draws that used the depth buffer leave depth the later draws test
    // against: it goes over too, and such a run is not kept.
    const bool depth = !kept.picture->depthCleared;
    if (!kit::detail::CopyToBack(*kept.picture, depth)) {
        kept.valid = false;
        return -1;
    }
    kept.valid = !depth;
    return 0;
}
