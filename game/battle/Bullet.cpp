// The projectile and the sheet projectile: scripted flight, cell steps, drawing.
#include "battle/Bullet.h"

#include <cmath>

#include "DxLib.h"

#include "core/Globals.h"
#include "core/LuaHost.h"
#include "core/Sound.h"
#include "win32/Sjis.h"

namespace {

constexpr auto kHandAxe = "手斧"_sj;
constexpr auto kWorm = "ウォーム"_sj;

constexpr double kHandAxeSlowing = 0.75;
constexpr double kViewWidth = 1040.0;
// Taller than the 330-pixel picture, so a projectile up to 150 pixels below its lower edge still
// counts as in view.
constexpr double kViewHeight = 480.0;
constexpr double kSheetDrop = 72.0; // a sheet projectile starts this far below its point

} // namespace

Bullet::Bullet(int imageArg, double angleArg, double speedArg, double parameterArg, int kindArg,
               const std::string& nameArg, int startFrameArg)
    : image(imageArg), initialSpeed(speedArg), speed(speedArg), initialAngle(angleArg), angle(angleArg),
      parameter(parameterArg), kind(kindArg), name(nameArg), startFrame(startFrameArg)
{
    // The sizes start at 0. If they stay so, CellInside refuses any cell and the sheet draws
    // nothing.
    GetGraphSize(imageArg, &imageWidth, &imageHeight);
}

Bullet::~Bullet() = default;

// Tests the position alone, not the picture's extent: once the centre crosses an edge the whole
// projectile vanishes.
bool Bullet::InView() const { return x >= 0.0 && x <= kViewWidth && y >= 0.0 && y <= kViewHeight; }

void Bullet::Fly(double targetX, double targetY, int frameCounter)
{
    if (frameCounter < startFrame || done != 0) return;
    LuaCall call(gLuaGeneric, "MoveBullet", gGenericScriptName);
    // Last frame's angle, speed and position go back in as arguments, so the flight builds on
    // itself from frame to frame. The two results read are the new speed and the new angle.
    call.Run(2, angle, parameter, targetX, targetY, x, y, speed, name, frameCounter);
    // A failed call (the box shown, the script run again) and results that are
    // not finite numbers leave the projectile as it was: it moves again next frame.
    if (call.Failed() || !call.IsNumber(0) || !call.IsNumber(1)) return;
    double newSpeed = call.Double(0);
    const double newAngle = call.Double(1);
    if (!std::isfinite(newSpeed) || !std::isfinite(newAngle)) return;
    double heading = newAngle;
    if (name == kHandAxe) {
        // The lowered speed is stored and handed to the script next time. If the script returned
        // it unchanged, 10 would become 9.25, then 8.5, and below 0 the axe would travel back
        // along its line.
        newSpeed -= kHandAxeSlowing;
        // Only the path keeps the first angle; the script's angle is still stored below and turns
        // the picture.
        heading = initialAngle;
    }
    const double newX = x + std::cos(heading) * newSpeed;
    const double newY = y + std::sin(heading) * newSpeed;
    if (!std::isfinite(newX) || !std::isfinite(newY)) return;
    // The members are written only after the last check, so a refused frame leaves no half-updated
    // state. A stored NaN would be fed back to the script every frame.
    speed = newSpeed;
    angle = newAngle;
    x = newX;
    y = newY;
}

void Bullet::Draw(int frameCounter)
{
    if (frameCounter < startFrame || done != 0 || !InView()) return;
    DrawRotaGraph(static_cast<int>(x), static_cast<int>(y), 2.0, angle, image, TRUE, FALSE, FALSE);
}

void Bullet::Move(double targetX, double targetY, int frameCounter, int, int) { Fly(targetX, targetY, frameCounter); }

bool Bullet::IsEnd() { return done != 0; }

bool Bullet::HitTest(double, double, double, double) { return false; }

bool Bullet::OnImpact()
{
    // The names must match exactly. For other projectiles the done flag stops Fly and Bullet's own
    // drawing, and makes Bullet::IsEnd true.
    if (name == kHandAxe || name == kWorm) return true;
    done = 1;
    return false;
}

void Bullet::SetTarget(double xArg, double yArg)
{
    this->x = xArg;
    this->y = yArg;
}

void Bullet::PlayEffectSound(int id) { PlayEffect(id, 1); }

BulletEffect::BulletEffect(int imageArg, double angleArg, double speedArg, double parameterArg, int kindArg,
                           const std::string& nameArg, int startFrameArg, int cellWidthArg, int cellHeightArg,
                           int cellCountArg, int loopCellArg, int framesPerCellArg)
    : Bullet(imageArg, angleArg, speedArg, parameterArg, kindArg, nameArg, startFrameArg), cellWidth(cellWidthArg),
      cellHeight(cellHeightArg), cellCount(cellCountArg), loopCell(loopCellArg), framesPerCell(framesPerCellArg)
{
}

// Only the starting point is lowered, for example from y 200 to 272; the target given to Move is
// not shifted.
void BulletEffect::SetTarget(double xArg, double yArg) { Bullet::SetTarget(xArg, yArg + kSheetDrop); }

void BulletEffect::StepCell()
{
    ++cellIndex;
    // With 4 cells and loop cell 1 the order is 0, 1, 2, 3, 1, 2, 3, so cells before the loop cell
    // show only once.
    if (cellIndex >= cellCount) cellIndex = loopCell;
}

void BulletEffect::FlyAndStep(double targetX, double targetY, int frameCounter)
{
    // Fly may return early, before the start frame or once done, yet the cells below go on
    // stepping. At 5 frames per cell they step on frames 0, 5 and 10.
    Fly(targetX, targetY, frameCounter);
    // No step at all for a sheet of 0 frames per cell (it would divide by zero).
    if (framesPerCell > 0 && frameCounter % framesPerCell == 0) StepCell();
}

void BulletEffect::Move(double targetX, double targetY, int frameCounter, int, int)
{
    FlyAndStep(targetX, targetY, frameCounter);
}

bool BulletEffect::CellInside(int sourceX, int sourceY) const
{
    // In an image 300 wide with cells of 100, offset 200 fits and 300 does not.
    return cellWidth > 0 && cellHeight > 0 && sourceX >= 0 && sourceY >= 0 && sourceX <= imageWidth - cellWidth &&
           sourceY <= imageHeight - cellHeight;
}

bool BulletEffect::StripCell(int index, int& sourceX) const
{
    // This bound keeps the multiplication small. It lets through an index one past the last cell,
    // which CellInside then refuses.
    if (index < 0 || cellWidth <= 0 || index > imageWidth / cellWidth) return false;
    sourceX = cellWidth * index;
    return CellInside(sourceX, 0);
}

bool BulletEffect::SheetCell(int index, int columns, int& sourceX, int& sourceY) const
{
    if (index < 0 || columns <= 0 || cellWidth <= 0 || cellHeight <= 0) return false;
    // Rows past the image are refused before their offset is computed.
    if (index / columns > imageHeight / cellHeight) return false;
    // Cells run row by row: index 7 in 5 columns is column 2 of row 1. The offsets are written
    // even when the result is false, so callers must check it first.
    sourceX = (index % columns) * cellWidth;
    sourceY = (index / columns) * cellHeight;
    return CellInside(sourceX, sourceY);
}

void BulletEffect::DrawSheetCell(int cell, int columns, double x1, double y1, double x2, double y2) const
{
    int sourceX = 0, sourceY = 0;
    if (!SheetCell(cell, columns, sourceX, sourceY)) return;
    DrawRectExtendGraph(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2), sourceX,
                        sourceY, cellWidth, cellHeight, image, TRUE);
}

void BulletEffect::DrawStripCell(int cell, double scale) const
{
    int sourceX = 0;
    if (!StripCell(cell, sourceX)) return;
    DrawRectRotaGraph(static_cast<int>(x), static_cast<int>(y), sourceX, 0, cellWidth, cellHeight, scale, angle, image,
                      TRUE, FALSE);
}

void BulletEffect::Draw(int frameCounter)
{
    if (frameCounter < startFrame || done != 0 || !InView()) return;
    // The scale grows with the strike's frame counter, not the projectile's age: half size at
    // frame 30, full at 60, double at 120.
    DrawStripCell(cellIndex, static_cast<float>(frameCounter) / 60.0f);
}
