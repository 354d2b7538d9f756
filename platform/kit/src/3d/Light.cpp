// Lights and materials: the default light, light handles, the global ambient
// light and the material of the 3D primitives. The renderer takes a snapshot
// of the enabled lights at every draw.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "Internal3D.h"

namespace kit::detail3d {

namespace {

// Keeps one default light, a table of created lights and the global lighting settings in one store
// behind a mutex. Setters take the lock, raise a change counter and edit in place; getters copy
// values out under the same lock. Functions without a handle pass 0 to the handle versions, so
// both kinds of light share one path. The counter can be read without the lock to learn whether a
// new LightingSnapshot is needed. The mutex is not recursive, so code run inside With, Read or
// Setting must not call anything that locks it again.
constexpr int kIndexBits = 16;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
// Counts created lights only. Slot 0 comes on top, so the table holds at most 4097 entries, and
// the highest index, 4096, fits easily in the 16 index bits.
constexpr int kMaxLights = 4096;

// A slot outlives its light: deleting clears `used` and raises `generation`, so a handle made for
// the earlier light no longer matches when the slot is used again.
struct LightSlot {
    Light light;
    bool used = false;
    int generation = 1;
};

struct LightStore {
    std::mutex mutex;
    std::atomic<std::uint64_t> generation{1}; // raised by every change, under the mutex
    Lighting settings;
    Light defaultLight;
    std::vector<LightSlot> slots{LightSlot{}}; // slot 0 is never a handle
};

// Built on first use, which C++ makes thread-safe, so other static objects may call in here before
// this file's own statics would have been set up.
LightStore& Store()
{
    static LightStore s;
    return s;
}

// The light of a handle, or null. Caller holds the mutex.
Light* Find(int handle)
{
    LightStore& s = Store();
    if (handle <= 0) return nullptr;
    // The low 16 bits are the slot index and the bits above are the generation: handle 131073 is 2
    // * 65536 + 1, so slot 1 in its second generation.
    int index = handle & kIndexMask, generation = handle >> kIndexBits;
    if (index <= 0 || index >= static_cast<int>(s.slots.size())) return nullptr;
    LightSlot& slot = s.slots[index];
    // The generation test turns away a handle whose light was deleted, even when another light now
    // lives in the same slot.
    if (!slot.used || slot.generation != generation) return nullptr;
    return &slot.light;
}

bool Finite(VECTOR v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(COLOR_F c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

// Applies f to the light of a handle (0 for the default light) under the lock.
template <class F>
int With(int handle, F f)
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    Light* l = handle == 0 ? &s.defaultLight : Find(handle);
    if (!l) return -1;
    // Raised before f runs, so a value that f refuses still counts as a change. A reader that
    // loads the number first and then takes a snapshot waits on the mutex until the edit is done,
    // so it never pairs the new number with the old lights.
    s.generation.fetch_add(1, std::memory_order_relaxed);
    return f(*l);
}

// The reading twin of With: it leaves the generation alone and returns a copy made under the lock,
// or `fallback` when the handle matches no light.
template <class T, class F>
T Read(int handle, T fallback, F f)
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    const Light* l = handle == 0 ? &s.defaultLight : Find(handle);
    return l ? f(*l) : fallback;
}

int SetDirection(Light& l, VECTOR direction)
{
    // A zero vector has no direction to normalise. The test is on the squared length, so a vector
    // so tiny that its square underflows to zero is refused too. On refusal the old direction
    // stays.
    if (!Finite(direction) || VSquareSize(direction) == 0.0f) return -1;
    l.direction = VNorm(direction);
    return 0;
}

// All four values are checked before the first is stored, so a refused call leaves the light as it
// was. Zero is accepted for each of them.
int SetRangeAtten(Light& l, float range, float a0, float a1, float a2)
{
    if (!std::isfinite(range) || !std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(a2) || range < 0.0f ||
        a0 < 0.0f || a1 < 0.0f || a2 < 0.0f)
        return -1;
    l.range = range;
    l.atten0 = a0;
    l.atten1 = a1;
    l.atten2 = a2;
    return 0;
}

int SetAngle(Light& l, float outAngle, float inAngle)
{
    if (!std::isfinite(outAngle) || !std::isfinite(inAngle) || outAngle < 0.0f || inAngle < 0.0f) return -1;
    // The order matters: the outer angle is capped at DX_PI_F first, then the inner one at the
    // capped outer angle, which keeps inAngle <= outAngle. For example, outer 0.5 with inner 0.8
    // stores 0.5 for both.
    l.outAngle = std::min(outAngle, DX_PI_F);
    l.inAngle = std::min(inAngle, l.outAngle);
    return 0;
}

int SetType(Light& l, int type)
{
    if (type != DX_LIGHTTYPE_POINT && type != DX_LIGHTTYPE_SPOT && type != DX_LIGHTTYPE_DIRECTIONAL) return -1;
    l.type = type;
    return 0;
}

// Builds a spot light outside the store, so bad arguments are found before anything shared is
// touched. The checks stop at the first failure and leave the light half filled; callers must drop
// the result when `ok` is false.
Light MakeSpot(VECTOR position, VECTOR direction, float outAngle, float inAngle, float range, float a0, float a1,
               float a2, bool& ok)
{
    Light l;
    l.type = DX_LIGHTTYPE_SPOT;
    l.position = position;
    ok = Finite(position) && SetDirection(l, direction) == 0 && SetAngle(l, outAngle, inAngle) == 0 &&
         SetRangeAtten(l, range, a0, a1, a2) == 0;
    return l;
}

// Works like MakeSpot without direction and angles, which keep the defaults of a new Light.
Light MakePoint(VECTOR position, float range, float a0, float a1, float a2, bool& ok)
{
    Light l;
    l.type = DX_LIGHTTYPE_POINT;
    l.position = position;
    ok = Finite(position) && SetRangeAtten(l, range, a0, a1, a2) == 0;
    return l;
}

// Takes the lowest unused slot before growing the table. The first light gets generation 1 and
// index 1, so handle 65537; if it is deleted, the next one reuses slot 1 as 131073. Returns -1
// when the table is full.
int Create(const Light& light)
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    int index = -1;
    for (int i = 1; i < static_cast<int>(s.slots.size()); ++i)
        if (!s.slots[i].used) {
            index = i;
            break;
        }
    if (index < 0) {
        if (static_cast<int>(s.slots.size()) > kMaxLights) return -1;
        index = static_cast<int>(s.slots.size());
        s.slots.emplace_back();
    }
    // Taken only after the possible emplace_back, which may move the slots and would leave an
    // earlier reference dangling.
    LightSlot& slot = s.slots[index];
    s.generation.fetch_add(1, std::memory_order_relaxed);
    slot.used = true;
    slot.light = light;
    return (slot.generation << kIndexBits) | index;
}

// The caller holds the mutex and passes a slot in use. The light's values stay behind until Create
// overwrites them; `used` is what hides them.
void Free(LightSlot& slot)
{
    Store().generation.fetch_add(1, std::memory_order_relaxed);
    slot.used = false;
    // Stays within 1 to 0x7FFF, so the generation shifted by 16 bits still fits a positive int and
    // a handle is never 0 or negative.
    slot.generation = slot.generation >= 0x7FFF ? 1 : slot.generation + 1;
}

} // namespace

// Lock-free and relaxed: the number only tells that something changed. The lights themselves must
// be read through LightingSnapshot, whose mutex gives the ordering.
std::uint64_t LightingGeneration() { return Store().generation.load(std::memory_order_relaxed); }

// Copies the settings and the enabled lights into one value that can be used after the lock is
// released. The default light comes first, then the slots in index order, not in order of
// creation. Once kMaxActiveLights is reached, further enabled lights are left out.
Lighting LightingSnapshot()
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    Lighting out = s.settings;
    out.activeCount = 0;
    if (s.defaultLight.enabled) out.active[out.activeCount++] = s.defaultLight;
    for (std::size_t i = 1; i < s.slots.size() && out.activeCount < kMaxActiveLights; ++i)
        if (s.slots[i].used && s.slots[i].light.enabled) out.active[out.activeCount++] = s.slots[i].light;
    return out;
}

// Drops the created lights and puts the settings and the default light back to their initial
// values. The change counter goes on rising instead of restarting, so a reader that remembers the
// old number still sees a change.
void ResetLights()
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    s.generation.fetch_add(1, std::memory_order_relaxed);
    s.settings = Lighting{};
    s.defaultLight = Light{};
    s.slots.assign(1, LightSlot{});
}

} // namespace kit::detail3d

using namespace kit::detail3d;

// --- settings -----------------------------------------------------------------------

namespace {
template <class F>
int Setting(F f)
{
    std::lock_guard lock(Store().mutex);
    Store().generation.fetch_add(1, std::memory_order_relaxed);
    f(Store().settings);
    return 0;
}
} // namespace

int SetUseLighting(int flag)
{
    return Setting([&](Lighting& l) { l.useLighting = flag != 0; });
}
int SetUseSpecular(int flag)
{
    return Setting([&](Lighting& l) { l.useSpecular = flag != 0; });
}
int SetMaterialUseVertDifColor(int useFlag)
{
    return Setting([&](Lighting& l) { l.materialUseVertDif = useFlag != 0; });
}
int SetMaterialUseVertSpcColor(int useFlag)
{
    return Setting([&](Lighting& l) { l.materialUseVertSpc = useFlag != 0; });
}

int SetGlobalAmbientLight(COLOR_F color)
{
    // Checked before Setting is entered, so a refused colour neither takes the lock nor counts as
    // a change. There is no range limit: components below 0 or above 1 pass.
    if (!Finite(color)) return -1;
    return Setting([&](Lighting& l) { l.globalAmbient = color; });
}

int SetMaterialParam(MATERIALPARAM material)
{
    if (!Finite(material.Diffuse) || !Finite(material.Ambient) || !Finite(material.Specular) ||
        !Finite(material.Emissive) || !std::isfinite(material.Power))
        return -1;
    return Setting([&](Lighting& l) { l.material = material; });
}

// --- the default light -------------------------------------------------------------------

int ChangeLightTypeDir(VECTOR direction)
{
    return With(0, [&](Light& l) {
        // The type changes only after the direction was accepted, so a refused call leaves the old
        // light whole.
        if (SetDirection(l, direction) != 0) return -1;
        l.type = DX_LIGHTTYPE_DIRECTIONAL;
        return 0;
    });
}

int ChangeLightTypeSpot(VECTOR position, VECTOR direction, float outAngle, float inAngle, float range, float atten0,
                        float atten1, float atten2)
{
    bool ok = false;
    Light spot = MakeSpot(position, direction, outAngle, inAngle, range, atten0, atten1, atten2, ok);
    if (!ok) return -1;
    return With(0, [&](Light& l) {
        // The new spot light replaces the default light entirely, so the on/off state and the
        // three colours are carried over first. Without these lines a call would reset them to the
        // defaults of a new Light.
        spot.enabled = l.enabled;
        spot.dif = l.dif;
        spot.spc = l.spc;
        spot.amb = l.amb;
        l = spot;
        return 0;
    });
}

int ChangeLightTypePoint(VECTOR position, float range, float atten0, float atten1, float atten2)
{
    bool ok = false;
    Light point = MakePoint(position, range, atten0, atten1, atten2, ok);
    if (!ok) return -1;
    // Unlike the spot version this edits the light in place, so direction and angles survive along
    // with the colours and the enabled flag. MakePoint has already accepted the same numbers, so
    // SetRangeAtten cannot refuse them here.
    return With(0, [&](Light& l) {
        l.type = DX_LIGHTTYPE_POINT;
        l.position = point.position;
        return SetRangeAtten(l, range, atten0, atten1, atten2);
    });
}

// This and the following functions act on the default light by passing handle 0, so checks and
// error results are those of the handle versions.
int SetLightEnable(int enableFlag) { return SetLightEnableHandle(0, enableFlag); }
int SetLightDifColor(COLOR_F color) { return SetLightDifColorHandle(0, color); }
int SetLightSpcColor(COLOR_F color) { return SetLightSpcColorHandle(0, color); }
int SetLightAmbColor(COLOR_F color) { return SetLightAmbColorHandle(0, color); }
int SetLightDirection(VECTOR direction) { return SetLightDirectionHandle(0, direction); }
int SetLightPosition(VECTOR position) { return SetLightPositionHandle(0, position); }
int SetLightRangeAtten(float range, float atten0, float atten1, float atten2)
{
    return SetLightRangeAttenHandle(0, range, atten0, atten1, atten2);
}
int SetLightAngle(float outAngle, float inAngle) { return SetLightAngleHandle(0, outAngle, inAngle); }
int GetLightType() { return GetLightTypeHandle(0); }
int GetLightEnable() { return GetLightEnableHandle(0); }
COLOR_F GetLightDifColor() { return GetLightDifColorHandle(0); }
COLOR_F GetLightSpcColor() { return GetLightSpcColorHandle(0); }
COLOR_F GetLightAmbColor() { return GetLightAmbColorHandle(0); }
VECTOR GetLightDirection() { return GetLightDirectionHandle(0); }
VECTOR GetLightPosition() { return GetLightPositionHandle(0); }
int GetLightRangeAtten(float* range, float* atten0, float* atten1, float* atten2)
{
    return GetLightRangeAttenHandle(0, range, atten0, atten1, atten2);
}
int GetLightAngle(float* outAngle, float* inAngle) { return GetLightAngleHandle(0, outAngle, inAngle); }

// --- light handles ------------------------------------------------------------------------

int CreateDirLightHandle(VECTOR direction)
{
    // Starts from a default Light and sets the direction alone; type, colours and enabled flag are
    // whatever a new Light holds.
    Light l;
    if (SetDirection(l, direction) != 0) return -1;
    return Create(l);
}

int CreateSpotLightHandle(VECTOR position, VECTOR direction, float outAngle, float inAngle, float range, float atten0,
                          float atten1, float atten2)
{
    bool ok = false;
    Light l = MakeSpot(position, direction, outAngle, inAngle, range, atten0, atten1, atten2, ok);
    return ok ? Create(l) : -1;
}

int CreatePointLightHandle(VECTOR position, float range, float atten0, float atten1, float atten2)
{
    bool ok = false;
    Light l = MakePoint(position, range, atten0, atten1, atten2, ok);
    return ok ? Create(l) : -1;
}

int DeleteLightHandle(int lHandle)
{
    // Handle 0 is refused here, although the setters accept it: the default light can be switched
    // off but not deleted.
    if (lHandle <= 0) return -1;
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    if (!Find(lHandle)) return -1;
    Free(s.slots[lHandle & kIndexMask]);
    return 0;
}

// Frees slot by slot instead of emptying the table, so the generations move on and the old handles
// stop matching. The default light is untouched.
int DeleteLightHandleAll()
{
    LightStore& s = Store();
    std::lock_guard lock(s.mutex);
    for (std::size_t i = 1; i < s.slots.size(); ++i)
        if (s.slots[i].used) Free(s.slots[i]);
    return 0;
}

// Handle 0 names the default light (it has no handle of its own), so the
// handle functions serve both.

int SetLightTypeHandle(int lHandle, int lightType)
{
    return With(lHandle, [&](Light& l) { return SetType(l, lightType); });
}

// Disabling keeps the slot, the handle and all values; LightingSnapshot merely skips the light
// until it is enabled again.
int SetLightEnableHandle(int lHandle, int enableFlag)
{
    return With(lHandle, [&](Light& l) {
        l.enabled = enableFlag != 0;
        return 0;
    });
}

int SetLightDifColorHandle(int lHandle, COLOR_F color)
{
    if (!Finite(color)) return -1;
    return With(lHandle, [&](Light& l) {
        l.dif = color;
        return 0;
    });
}

int SetLightSpcColorHandle(int lHandle, COLOR_F color)
{
    if (!Finite(color)) return -1;
    return With(lHandle, [&](Light& l) {
        l.spc = color;
        return 0;
    });
}

int SetLightAmbColorHandle(int lHandle, COLOR_F color)
{
    if (!Finite(color)) return -1;
    return With(lHandle, [&](Light& l) {
        l.amb = color;
        return 0;
    });
}

int SetLightDirectionHandle(int lHandle, VECTOR direction)
{
    return With(lHandle, [&](Light& l) { return SetDirection(l, direction); });
}

int SetLightPositionHandle(int lHandle, VECTOR position)
{
    // NaN and infinity are refused before the lock, so they never reach the light.
    if (!Finite(position)) return -1;
    return With(lHandle, [&](Light& l) {
        l.position = position;
        return 0;
    });
}

int SetLightRangeAttenHandle(int lHandle, float range, float atten0, float atten1, float atten2)
{
    return With(lHandle, [&](Light& l) { return SetRangeAtten(l, range, atten0, atten1, atten2); });
}

int SetLightAngleHandle(int lHandle, float outAngle, float inAngle)
{
    return With(lHandle, [&](Light& l) { return SetAngle(l, outAngle, inAngle); });
}

int GetLightTypeHandle(int lHandle)
{
    return Read(lHandle, -1, [](const Light& l) { return l.type; });
}
int GetLightEnableHandle(int lHandle)
{
    return Read(lHandle, -1, [](const Light& l) { return l.enabled ? TRUE : FALSE; });
}
COLOR_F GetLightDifColorHandle(int lHandle)
{
    // A bad handle gives -1 in all four components.
    return Read(lHandle, COLOR_F{-1, -1, -1, -1}, [](const Light& l) { return l.dif; });
}
COLOR_F GetLightSpcColorHandle(int lHandle)
{
    return Read(lHandle, COLOR_F{-1, -1, -1, -1}, [](const Light& l) { return l.spc; });
}
COLOR_F GetLightAmbColorHandle(int lHandle)
{
    return Read(lHandle, COLOR_F{-1, -1, -1, -1}, [](const Light& l) { return l.amb; });
}
VECTOR GetLightDirectionHandle(int lHandle)
{
    // A bad handle gives the zero vector.
    return Read(lHandle, VECTOR{0, 0, 0}, [](const Light& l) { return l.direction; });
}
VECTOR GetLightPositionHandle(int lHandle)
{
    // A bad handle gives the zero vector, which looks the same as a light at the origin.
    return Read(lHandle, VECTOR{0, 0, 0}, [](const Light& l) { return l.position; });
}

int GetLightRangeAttenHandle(int lHandle, float* range, float* atten0, float* atten1, float* atten2)
{
    Light l;
    // The whole light is copied under the lock and the caller's pointers are written afterwards,
    // so the values belong together. On a bad handle the outputs stay untouched.
    if (Read(lHandle, false, [&](const Light& found) {
            l = found;
            return true;
        }) == false)
        return -1;
    // Each output is optional: a null pointer skips that value.
    if (range) *range = l.range;
    if (atten0) *atten0 = l.atten0;
    if (atten1) *atten1 = l.atten1;
    if (atten2) *atten2 = l.atten2;
    return 0;
}

int GetLightAngleHandle(int lHandle, float* outAngle, float* inAngle)
{
    Light l;
    if (Read(lHandle, false, [&](const Light& found) {
            l = found;
            return true;
        }) == false)
        return -1;
    if (outAngle) *outAngle = l.outAngle;
    if (inAngle) *inAngle = l.inAngle;
    return 0;
}
