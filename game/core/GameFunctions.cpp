// Game functions offered to the scripts and used by every floor: images by
// id, distances, easing steps, sounds and music, the map camera and the
// overlap tests.
#include "core/GameFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "DxLib.h"
#include "Exlorn.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "win32/Resource.h"
#include "win32/Sjis.h"

int gCameraZoom = 400;
int gCameraAngle = 440;
double gCameraLift = 18.0;
int gCameraX = 0;
int gCameraY = 0;

namespace {

// Volume of the music player and of the effects from the settings (0..99).
void ApplyMusicVolume()
{
    if (gBgm != nullptr && gSystemSettei != nullptr) gBgm->SetVolume(gSystemSettei->Value(SystemSettei::VOLUME));
}

// A difference clamped to -step..step (step > 0), computed without overflow.
int Clamp(long long d, int step) { return static_cast<int>(d > step ? step : (d < -step ? -step : d)); }

void ShrinkTowardZero(int& d) { d += d > 0 ? -1 : 1; }

void CallMoveCamera()
{
    if (gLuaGeneric == nullptr) return;
    LuaCall(gLuaGeneric, "MoveCamera", gGenericScriptName).Run(0, gCameraZoom, gCameraAngle);
}

} // namespace

int GetZakoTatie(const char* name)
{
    if (name == nullptr || std::string(name) != "兵士"_sj) return 0;
    return gPersonImgManager != nullptr ? gPersonImgManager->GetHandle(10224, 0) : 0;
}

int GetImageNum(int id) { return GeneralImage(id); }

int GetMapDataHandle(int id) { return gMapImgManager != nullptr ? gMapImgManager->GetHandle(id, 0) : -1; }

int Lua_LoadGraphToResource(unsigned int id, const char* type)
{
    // From the program's own resources: no data library selected.
    HMODULE selected = GetResourceModule();
    SetResourceModule(nullptr);
    const int handle = LoadGraphToResource(MAKEINTRESOURCEA(id & 0xFFFF), type);
    SetResourceModule(selected);
    return handle;
}

void ReleaseImagesIfLowVram(int bytes)
{
    int all = 0;
    int free = 0;
    GetVideoMemorySize(&all, &free);
    if ((gLowVram != 0 || free < bytes) && gImgManager != nullptr) gImgManager->ReleaseAll();
}

int GetColumnWidth(const std::string& text, int base, const std::string& context)
{
    int width = base + 10 * static_cast<int>(text.size());
    if (gLanguage == 1) width = std::max(width, GetLocTextWidth(MakeContextKey(text, context)) + 6);
    return width;
}

// ---- rules and positions ----

int GetKyori(int x1, int y1, int x2, int y2)
{
    // Wide sums of script numbers, kept in the int range.
    const long long d = std::llabs(static_cast<long long>(x2) - x1) + std::llabs(static_cast<long long>(y2) - y1);
    return static_cast<int>(std::min<long long>(d, std::numeric_limits<int>::max()));
}

int GetLangFromLua() { return gLanguage; }

bool IsCursorRight(double x) { return x * 64 - gCameraX > 320; }

void JoypadUpDownMove(unsigned int& value, int count, bool)
{
    if (count <= 0 || gCursorRepeatLock != 0) return;
    const unsigned int n = static_cast<unsigned int>(count);
    if ((gPadState & PAD_DOWN) != 0) {
        value = value + 1 >= n ? 0 : value + 1;
    } else if ((gPadState & PAD_UP) != 0) {
        value = value == 0 ? n - 1 : value - 1;
    } else {
        return;
    }
    PlayEffect(kSeCursor);
    gCursorRepeatLock = 1;
}

// ---- easing ----
// A step of 0 or less moves nothing.

double MoveToOneTarget(double target, double value, int frames)
{
    MoveToTarget(target, value, std::fabs(target - value) / frames);
    return value;
}

bool MoveToTarget(int target, int& value, int step)
{
    if (value != target && step > 0) value += Clamp(static_cast<long long>(target) - value, step);
    return value == target;
}

bool MoveToTarget(double target, double& value, double step)
{
    if (value != target && step > 0) {
        if (value < target) value = std::min(value + step, target);
        else value = std::max(value - step, target);
    }
    return value == target;
}

bool MoveToTarget(int tx, int ty, int& x, int& y, int step)
{
    if (step > 0) {
        // Each axis clamped to -step..step; the excess over step is taken off
        // |dx| and |dy| in turn, one unit at a time, |dx| first.
        int dx = Clamp(static_cast<long long>(tx) - x, step);
        int dy = Clamp(static_cast<long long>(ty) - y, step);
        long long excess = static_cast<long long>(std::abs(dx)) + std::abs(dy) - step;
        bool takeX = true;
        while (excess > 0) {
            if ((takeX && dx != 0) || dy == 0) ShrinkTowardZero(dx);
            else ShrinkTowardZero(dy);
            takeX = !takeX;
            --excess;
        }
        x += dx;
        y += dy;
    }
    return x == tx && y == ty;
}

bool MoveToTarget(double tx, double ty, double& x, double& y, double step)
{
    const bool reachedX = MoveToTarget(tx, x, step);
    const bool reachedY = MoveToTarget(ty, y, step);
    return reachedX && reachedY;
}

bool MoveToTargetEase(int tx, int ty, int& x, int& y, int divisor)
{
    const double dx = static_cast<double>(tx) - x;
    const double dy = static_cast<double>(ty) - y;
    double step = std::trunc(std::sqrt(dx * dx + dy * dy) / divisor);
    // At least 1 (a divisor of 0 or less, or a short distance, gives 1).
    if (!(step >= 1.0)) step = 1.0;
    if (step > 2147483647.0) step = 2147483647.0;
    return MoveToTarget(tx, ty, x, y, static_cast<int>(step));
}

bool MoveToTargetEaseF(double tx, double ty, double& x, double& y, double divisor)
{
    double distance = std::sqrt((tx - x) * (tx - x) + (ty - y) * (ty - y));
    if (distance < 0.01) distance = 1.0;
    return MoveToTarget(tx, ty, x, y, distance / divisor);
}

// ---- sounds and music ----

void PlaySe(int id, bool restart)
{
    if (gSounds == nullptr) return;
    if (gSystemSettei != nullptr) gSounds->SetVolume(gSystemSettei->Value(SystemSettei::SE_VOLUME));
    if (id < Sounds::kFirstId || id > Sounds::kLastId) {
        // The bank holds 70001..70047 only: the request is dropped, not indexed.
        CExlorn log;
        log.WriteLog("PlaySe: no sound effect " + std::to_string(id));
        return;
    }
    gSounds->Play(id, restart ? 1 : 0, DX_PLAYTYPE_BACK);
}

void PlaySound(int id, const char* type, int, bool keepPrevious)
{
    if (gBgm == nullptr) return;
    // Continues a track that plays under this id; a track that neither library
    // holds leaves the player silent (never the old track under the new id).
    gBgm->Play(id, type, DX_PLAYTYPE_LOOP, keepPrevious);
    ApplyMusicVolume();
}

void PlayPreviousSound()
{
    if (gBgm == nullptr) return;
    const int previous = gBgm->PreviousId();
    if (!(gBgm->IsPlaying() && gBgm->Id() == previous)) {
        gBgm->Stop();
        gBgm->SetId(previous);
        if (gBgm->LoadByDllResource(gData3Module, previous, "SND") ||
            gBgm->LoadByDllResource(gSoundModule, previous, "SND")) {
            SetSoundCurrentPosition(gBgm->PreviousPosition(), gBgm->Handle());
            PlaySoundMem(gBgm->Handle(), DX_PLAYTYPE_LOOP, FALSE);
        } else {
            // Neither library holds it: the player's play drops the handle of
            // the stopped track, so nothing plays under the previous id.
            gBgm->Play(previous, "SND", DX_PLAYTYPE_LOOP, false);
        }
    }
    ApplyMusicVolume();
}

void StopSoundForLua()
{
    if (gBgm != nullptr) gBgm->Stop();
}

// ---- camera of the battle map ----

void SetCamera() { CallMoveCamera(); }

bool CameraMoveAndSet()
{
    if ((gPadState & (PAD_X | PAD_Y)) == 0) return false;
    const bool glide = (gPadState & PAD_Y) != 0;
    bool moved = false;

    if ((gPadState & PAD_UP) != 0) {
        if (glide) {
            MoveToTarget(300, gCameraZoom, 5);
            if (gCameraZoom < 0) gCameraZoom = 0;
        } else {
            gCameraZoom = gCameraZoom == 0 ? 300 : gCameraZoom - 1;
        }
        if (gCameraZoom < 300) gCameraZoom = 300;
        moved = true;
    } else if ((gPadState & PAD_DOWN) != 0) {
        if (glide) {
            MoveToTarget(800, gCameraZoom, 5);
            if (gCameraZoom < 0) gCameraZoom = 0;
        } else if (gCameraZoom + 1 < 800) {
            ++gCameraZoom;
        }
        moved = true;
    }

    gCameraLift = 18.0;
    if (gCameraZoom < 350) gCameraLift += (350 - gCameraZoom) / 4;

    if ((gPadState & PAD_LEFT) != 0) {
        if (glide) MoveToTarget(400, gCameraAngle, 5);
        else gCameraAngle = gCameraAngle == 0 ? 400 : gCameraAngle - 1;
        if (gCameraAngle < 400) gCameraAngle = 400;
        moved = true;
    } else if ((gPadState & PAD_RIGHT) != 0) {
        if (glide) MoveToTarget(600, gCameraAngle, 5);
        else if (gCameraAngle + 1 < 600) ++gCameraAngle;
        moved = true;
    }

    if (gCameraAngle > 550) gCameraLift += (gCameraAngle - 550) / 4;

    CallMoveCamera();
    return moved;
}

// ---- overlap tests ----

int IsShoutotsuWithInBox2(double ax1, double ay1, double ax2, double ay2, double bx1, double by1, double bx2,
                          double by2)
{
    return ax1 < bx2 && ax2 > bx1 && ay1 < by2 && ay2 > by1 ? 1 : 0;
}

namespace {

// Whether (px, py) lies strictly on the positive side of every directed edge
// of the quadrilateral (xs[k], ys[k]) -> (xs[k + 1], ys[k + 1]), 3 -> 0 last.
bool IsInside(const double* xs, const double* ys, double px, double py)
{
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        if (!((xs[n] - xs[k]) * (py - ys[k]) - (ys[n] - ys[k]) * (px - xs[k]) > 0)) return false;
    }
    return true;
}

} // namespace

int IsShoutotsuWithInBox(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4, double ay4,
                         double bx1, double by1, double bx2, double by2, double bx3, double by3, double bx4, double by4)
{
    const double axs[4] = {ax1, ax2, ax3, ax4};
    const double ays[4] = {ay1, ay2, ay3, ay4};
    const double bxs[4] = {bx1, bx2, bx3, bx4};
    const double bys[4] = {by1, by2, by3, by4};
    for (int i = 0; i < 4; ++i) {
        if (IsInside(axs, ays, bxs[i], bys[i]) || IsInside(bxs, bys, axs[i], ays[i])) return 1;
    }
    return 0;
}
