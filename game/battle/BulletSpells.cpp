// The spell animations: meteor, worms, explosion, thunder bolt, beam, dragon
// stone and breaths. Their motion is timed by the strike's frame counter (f)
// and impact frame; "mirrored" rectangles are those of a striker on the right
// (an angle other than 0).
#include "DxLib.h"

#include "battle/Bullet.h"
#include "core/ImgManager.h"
#include "core/SoundIds.h"
#include "win32/Sjis.h"

namespace {

constexpr auto kDarkBreath = "闇のブレス"_sj;

// Draws with `mode` at 255, then resets the blend.
template <class F>
void Blended(int mode, F&& draw)
{
    SetDrawBlendMode(mode, 255);
    draw();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

} // namespace

// ---- meteor ----

void MeteoEffect::Draw(int frameCounter)
{
    if (frameCounter < startFrame || !InView() || !CellInside(cellWidth, 0)) return;
    Blended(DX_BLENDMODE_ADD, [&] {
        DrawRectRotaGraph(static_cast<int>(x), static_cast<int>(y), cellWidth, 0, cellWidth, cellHeight, 1.0, angle,
                          image, TRUE, FALSE);
    });
}

bool MeteoEffect::IsEnd() { return false; }

// ---- worms ----

void WormEffect::Draw(int frameCounter)
{
    if (frameCounter < startFrame || !InView()) return;
    DrawStripCell(cellIndex, static_cast<float>(frameCounter) / 120.0f);
}

void WormEffect::Move(double targetX, double targetY, int frameCounter, int, int)
{
    FlyAndStep(targetX < 520 ? targetX - 150 : targetX, targetY, frameCounter);
    if (cellIndex == 1) PlayEffectSound(kSeWorm);
}

bool WormEffect::IsEnd() { return false; }

// ---- explosion ----

ExplosionEffect::ExplosionEffect(double angleArg, int imageId, const std::string& nameArg)
    : BulletEffect(GeneralImage(imageId), angleArg, 0.0, 0.0, 4, nameArg, 0, 300, 250, 25, 0, 1)
{
}

void ExplosionEffect::Draw(int)
{
    if (cellIndex < 1 || cellIndex > cellCount) return;
    Blended(DX_BLENDMODE_ADD, [&] {
        if (angle == 0) DrawSheetCell(cellIndex, 5, x - 150, y + 25, x + 150, y + 200);
        else DrawSheetCell(cellIndex, 5, x - 250, y + 25, x + 50, y + 200);
    });
}

void ExplosionEffect::Move(double targetX, double targetY, int frameCounter, int impactFrame, int)
{
    x = targetX + 40;
    y = targetY;
    if (frameCounter > impactFrame && cellIndex <= cellCount) ++cellIndex;
    if (frameCounter + 5 == impactFrame) PlayEffectSound(kSeExplosion);
}

bool ExplosionEffect::IsEnd() { return false; }

// ---- thunder bolt ----

void ToronEffect::Draw(int)
{
    if (cellIndex < 1 || cellIndex > cellCount) return;
    // The bolt slides down 8 pixels a cell; y is not used.
    const double top = 8.0 * cellIndex - 200;
    const double bottom = 8.0 * cellIndex + 280;
    Blended(DX_BLENDMODE_ADD, [&] {
        if (angle == 0) DrawSheetCell(cellIndex, 5, x + 30, top, x + 90, bottom);
        else DrawSheetCell(cellIndex, 5, x - 150, top, x - 90, bottom);
    });
}

void ToronEffect::Move(double, double, int frameCounter, int impactFrame, int)
{
    if (frameCounter == 50) PlayEffectSound(kSeToron);
    if (frameCounter > impactFrame - 10 && cellIndex <= cellCount) ++cellIndex;
}

bool ToronEffect::IsEnd() { return false; }

// ---- beam ----

void LumbraEffect::Draw(int)
{
    if (cellIndex < 45) return;
    const int cell = cellIndex - 45;
    Blended(DX_BLENDMODE_ADD, [&] {
        if (angle == 0) DrawSheetCell(cell, 5, x - 300, y - 180, x + 600, y + 180);
        else DrawSheetCell(cell, 5, x + 246, y - 180, x - 540, y + 180);
    });
}

void LumbraEffect::Move(double, double, int frameCounter, int, int)
{
    if (frameCounter == 50) {
        PlayEffectSound(kSeLumbraCharge);
    } else if (frameCounter == 165) {
        PlayEffectSound(kSeLumbraBeam);
        StepCell();
    } else if (frameCounter > 120) {
        StepCell();
    }
}

bool LumbraEffect::IsEnd() { return false; }

// ---- dragon stone ----

void SolvaneEffect::Draw(int frameCounter)
{
    if (frameCounter < 41 || frameCounter > 179) return;
    // Growth from frame 141 on, fast from 161; y is not used.
    const int g = 2 * frameCounter - 280;
    int h = 0, v = 0;
    if (frameCounter > 160) {
        h = 24 * g;
        v = 8 * g;
    } else if (frameCounter > 140) {
        h = v = g;
    }
    Blended(DX_BLENDMODE_ADD, [&] {
        if (angle == 0) DrawSheetCell(cellIndex, 10, x - 120 - h / 2, -135 - v, x - 120 + 600 + h, 465 + v);
        else DrawSheetCell(cellIndex, 10, x + 66 + h / 2, -135 - v, x + 66 - 600 - h, 465 + v);
    });
}

void SolvaneEffect::Move(double, double, int frameCounter, int, int)
{
    if (frameCounter == 40) {
        PlayEffectSound(kSeSolvane);
        return;
    }
    if (frameCounter > 40) StepCell();
    if (frameCounter >= 176 && frameCounter <= 179) PlayEffectSound(kSeExplosion);
}

bool SolvaneEffect::IsEnd() { return false; }

// ---- breaths ----

void BlessEffect::Draw(int frameCounter)
{
    if (frameCounter <= 40) return;
    const double width = 1.5 * cellWidth;
    Blended(name == kDarkBreath ? DX_BLENDMODE_MULA : DX_BLENDMODE_ADD, [&] {
        if (angle == 0) DrawSheetCell(cellIndex, 4, x - 54, y - cellHeight, x - 54 + width, y + cellHeight);
        else DrawSheetCell(cellIndex, 4, x + 54, y - cellHeight, x + 54 - width, y + cellHeight);
    });
}

void BlessEffect::Move(double, double, int frameCounter, int impactFrame, int)
{
    if (frameCounter == impactFrame) PlayEffectSound(kSeBreath);
    // The cells do not wrap: the index runs on to the first cell past the
    // sheet, which draws nothing, and stays there.
    int sourceX = 0, sourceY = 0;
    if (frameCounter > impactFrame - 10 && SheetCell(cellIndex, 4, sourceX, sourceY)) ++cellIndex;
}

bool BlessEffect::IsEnd() { return false; }
