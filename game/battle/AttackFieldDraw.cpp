// One strike on screen: the backdrop made at creation, the battle picture
// composed every frame (backdrop, cut-ins, the dragon stone's scroll, the two
// units through the generic script, projectiles, hit effects) and its 640-wide
// window under the battle frame; on the map, the sign of a miss.
#include <algorithm>
#include <cmath>

#include "DxLib.h"
#include "battle/AttackField.h"
#include "battle/Bullet.h"
#include "battle/Effect.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace {

// Paints a strike. The terrain is drawn once, at construction, into an off-screen picture; on
// every animated frame it is copied to a second screen, cut-ins, units, projectiles and hit
// effects are laid over it from back to front, and a 640-wide part goes to the back screen. The
// script functions that place and draw the units return positions and animation values, which are
// stored for the next call, so drawing changes state too. Draw target and blend mode are set back
// after use, because later drawing relies on them.
constexpr int kIntroSheet = 10271; // character 2's intro form
constexpr int kIntroCell = 272;

// A handle that is absent or cannot be measured gives 0, which never equals the picture width.
// Callers thus test for a full-width picture and for a usable screen in one comparison.
int PictureWidth(int handle)
{
    int w = 0, h = 0;
    if (handle <= 0 || GetGraphSize(handle, &w, &h) != 0) return 0;
    return w;
}

// Results 0 .. count - 1 of a call are all finite numbers.
bool FiniteResults(const LuaCall& call, int count)
{
    // The callers store results straight into sprite positions, where a single NaN would carry
    // over into all later frames.
    if (call.Failed()) return false;
    for (int i = 0; i < count; ++i)
        if (!call.IsNumber(i) || !std::isfinite(call.Double(i))) return false;
    return true;
}

std::string EquippedName(const Person* unit)
{
    return unit->equipped != nullptr ? unit->equipped->name : std::string();
}

} // namespace

// ---------------------------------------------------------------------------
// The backdrop

void AttackField::MakeBackground(int attackerTile, int defenderTile)
{
    // Both screen handles stay 0 here, which the destructor and ComposeScreen take as having no
    // backdrop.
    if (!Animated() || staffStrike) return;
    singleBack = GetBattleBackImg(defenderTile, mapId);
    singleFore = GetBattleBackOverlay(defenderTile);
    // Relies on strikerOnLeft, which the constructor sets just before this call. Up to distance 3
    // the defender's terrain alone fills the picture; beyond that each side shows its own.
    const int leftTile = strikerOnLeft ? attackerTile : defenderTile;
    const int rightTile = strikerOnLeft ? defenderTile : attackerTile;
    leftBack = GetBattleBackImg(leftTile, mapId);
    leftFore = GetBattleBackOverlay(leftTile);
    rightBack = GetBattleBackImg(rightTile, mapId);
    rightFore = GetBattleBackOverlay(rightTile);

    backgroundScreen = MakeScreen(kPictureWidth, kPictureHeight, FALSE);
    if (backgroundScreen <= 0) return;
    SetDrawScreen(backgroundScreen);
    if (distance > 3) {
        // The left half must be drawn first. A full-width picture is not cut at column 520, so the
        // right half has to cover the surplus.
        DrawBackHalf(leftBack, leftFore, 0, 520);
        DrawBackHalf(rightBack, rightFore, 520, 520);
    } else if (singleBack > 0) {
        if (PictureWidth(singleBack) == kPictureWidth) {
            DrawGraph(0, 0, singleBack, FALSE);
            if (singleFore > 0) DrawGraph(0, -100, singleFore, TRUE);
        } else {
            // The 640 columns from bandTop down are stretched to 1040, a factor of 1.625, while
            // the height stays 330.
            DrawRectExtendGraph(0, 0, kPictureWidth, kPictureHeight, 0, bandTop, 640, kPictureHeight, singleBack, TRUE);
            if (singleFore > 0) DrawGraph(0, -150, singleFore, TRUE);
        }
    }
    // Without this, everything drawn afterwards would land in the stored backdrop.
    SetDrawScreen(DX_SCREEN_BACK);
}

void AttackField::DrawBackHalf(int picture, int overlay, int x, int width)
{
    if (picture <= 0) return;
    if (PictureWidth(picture) == kPictureWidth) {
        DrawGraph(x, 0, picture, FALSE);
        if (overlay > 0) DrawGraph(x, -100, overlay, TRUE);
        return;
    }
    // 320 source columns become 520, the same factor 1.625 as for a single backdrop, so both kinds
    // keep one scale.
    DrawRectExtendGraph(x, 0, x + width, kPictureHeight, 0, bandTop, 320, kPictureHeight, picture, TRUE);
    if (overlay > 0) {
        int w = 0, h = 0;
        GetGraphSize(overlay, &w, &h);
        // The source column equals the target column, so each half shows its own part of the
        // overlay: the right half takes columns 520 to 1039, and two equal overlays join without a
        // seam.
        DrawRectGraph(x, -150, x, 0, width, h, overlay, TRUE, FALSE);
    }
}

// ---------------------------------------------------------------------------
// Drawing a strike

void AttackField::Draw(int dropCounter, int framesPerStrike)
{
    if (staffStrike) {
        DrawEffects();
        return;
    }
    if (Animated()) {
        // A missing or non-finite view falls back to 400, which gives first column 200, the middle
        // of the range 0 to 400.
        const double view = viewX != nullptr && std::isfinite(*viewX) ? *viewX : 400.0;
        const int sourceX = std::clamp(RoundOff(view) - 200, 0, extraWidth);
        const int screen = ComposeScreen(dropCounter, framesPerStrike, sourceX);
        if (screen > 0) {
            DrawRectGraph(0, bandTop, sourceX, 0, 640, kPictureHeight, screen, FALSE, FALSE);
            // ComposeScreen keeps its screen only when there is a backdrop. Any other is made for
            // this frame alone and would leak one screen per frame if it were not deleted.
            if (screen != composeScreen) DeleteGraph(screen);
        }
        SetCamera();
        // The frame comes last because it overlaps the edges of the battle picture.
        DrawExtendGraph(-14, 25, 654, 420, GeneralImage(IDB_ATTACK_WAKU), TRUE);
        return;
    }
    // The sign stays from the impact to the end frame. A miss takes precedence over a blow without
    // damage, as its own image is chosen first.
    if (frameCounter >= impactFrame && frameCounter <= endFrame && (missed || damage == 0) && gLuaGeneric != nullptr) {
        const int sign = GeneralImage(missed ? IDB_MISS : IDB_NODAMAGE);
        // Cells are 64 pixels: a target in column 5 with the camera at 100 gets its sign at x 220.
        const int sx = static_cast<int>(target->mapX * 64 - gCameraX);
        const int sy = static_cast<int>(target->mapY * 64 - gCameraY);
        LuaCall(gLuaGeneric, "DrawMiss", gGenericScriptName).Run(0, sign, sx, sy, frameCounter);
    }
    DrawEffects();
}

void AttackField::DrawEffects()
{
    // Effects still running at the end frame vanish from view, though MoveEffects goes on stepping
    // them.
    if (frameCounter >= endFrame) return;
    for (Effect* e : effects)
        if (e != nullptr) e->Draw();
}

int AttackField::ComposeScreen(int dropCounter, int framesPerStrike, int sourceX)
{
    // Over a backdrop, which covers it whole, the screen of the last frame
    // serves again; without one, a new screen starts cleared.
    int screen = backgroundScreen > 0 && PictureWidth(composeScreen) == kPictureWidth ? composeScreen : 0;
    if (screen <= 0) screen = MakeScreen(kPictureWidth, kPictureHeight, FALSE);
    // The caller draws no battle picture when the screen could not be made, and no draw target has
    // been changed yet.
    if (screen <= 0) return screen;
    if (backgroundScreen > 0) composeScreen = screen;
    // The target is chosen before the area is narrowed, since DxLib resets the drawing area when
    // the target changes. Selecting the back screen at the end lifts the limit in the same way.
    SetDrawScreen(screen);
    // Only the 640 columns shown from sourceX on are drawn.
    SetDrawArea(sourceX, 0, sourceX + 640, kPictureHeight);
    if (backgroundScreen > 0) DrawGraph(0, 0, backgroundScreen, FALSE);

    // The weapon's cut-in wins over that of character 2, so the two are never laid over each
    // other. Only this one repeats, and it is turned round when the striker stands on the right.
    if (IsStrikerItem(201, ITEM_LUMBRA)) {
        DrawCutIn(GeneralImage(100159), 130, 41, 5, 0, 30, !strikerOnLeft, true);
    } else if (striker->charaId == 2 || target->charaId == 2) {
        DrawCutIn(GeneralImage(100166), 130, 41, 5, 0, 0, true, true);
    }
    if (IsStrikerItem(201, ITEM_SOLVANE_STONE) && frameCounter >= 10 && frameCounter <= 180) DrawStoneScroll();

    // The right unit is drawn second and covers the left one where they overlap; projectiles and
    // effects go over both.
    DrawBattler(leftX, leftY, &leftAnim1, &leftAnim2, true, leftUnit == striker, leftUnit, dropCounter,
                framesPerStrike);
    DrawBattler(rightX, rightY, &rightAnim1, &rightAnim2, false, rightUnit == striker, rightUnit, dropCounter,
                framesPerStrike);
    if (bullets != nullptr)
        for (Bullet* b : *bullets) b->Draw(frameCounter);
    DrawEffects();
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    SetDrawScreen(DX_SCREEN_BACK);
    return screen;
}

void AttackField::DrawCutIn(int image, int cellWidth, int cellHeight, int columns, int start, int repeat, bool rotated,
                            bool tiled)
{
    // Intro and strike frames are added together, so the animation carries on across the end of
    // the intro instead of starting again.
    int g = introCounter + frameCounter;
    if (g < start || image <= 0 || columns <= 0) return;
    int alpha = 128;
    if (g > 120) {
        // Fades from 127 at count 121 to nothing at 248. It must be worked out before the loop
        // below lowers the count: with repeat 30, count 150 has opacity 98 but shows cell 60. A
        // repeat of 0 skips the loop, which would otherwise not end.
        alpha = 248 - g;
        if (repeat > 0)
            while (g > 60) g -= repeat;
    }
    if (alpha <= 0) return;
    const int cell = g - start;
    // Cells run along the rows: with 5 columns, cell 12 is column 2 of row 2, both counted from 0.
    const int column = cell % columns, row = cell / columns;
    // A cell beyond the sheet draws nothing.
    int w = 0, h = 0;
    GetGraphSize(image, &w, &h);
    if (cell < 0 || (column + 1) * cellWidth > w || (row + 1) * cellHeight > h) return;
    const int sx = column * cellWidth, sy = row * cellHeight;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    auto draw = [&](int x1, int y1, int x2, int y2) {
        // Exchanging both pairs of corners mirrors the cell in both directions, which amounts to
        // half a turn.
        if (rotated) std::swap(x1, x2), std::swap(y1, y2);
        DrawRectExtendGraph(x1, y1, x2, y2, sx, sy, cellWidth, cellHeight, image, TRUE);
    };
    if (tiled) {
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) draw(qx * 520, qy * 165, qx * 520 + 520, qy * 165 + 165);
    } else {
        draw(0, 0, kPictureWidth, kPictureHeight);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// The dragon stone's two backdrops sliding against each other.
void AttackField::DrawStoneScroll()
{
    // The fade joins the full value without a jump: 255 at frame 90, 253 at 91, and 75 at 180, the
    // last frame on which the scroll is drawn.
    const int alpha = frameCounter > 90 ? 435 - 2 * frameCounter : 255;
    // The second remainder keeps the shift within 0 to 1039 even for a negative loop count. Each
    // picture is drawn twice, 1040 apart: at shift 300 the front lies at -300 and 740, the back at
    // 300 and -740.
    const int s = ((gLoopCount % kPictureWidth) + kPictureWidth) % kPictureWidth;
    const int front = GeneralImage(IDB_PNG_ALERT2), back = GeneralImage(IDB_PNG_ALERT1);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, std::clamp(alpha, 0, 255));
    DrawGraph(-s, 0, front, TRUE);
    DrawGraph(kPictureWidth - s, 0, front, TRUE);
    DrawGraph(s, 0, back, TRUE);
    DrawGraph(s - kPictureWidth, 0, back, TRUE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// ---------------------------------------------------------------------------
// The units

void AttackField::MoveIntroForm(Person* unit, bool isLeft, BattleSheet& sheet, double* x, double* y)
{
    if (unit->charaId != 2 || !charaTwoIntro) return;
    const int step = 10 - introCounter / 10;
    // The intro form flashes up at shrinking intervals, at counts 18, 24 and 35. At count 40 the
    // unit takes the form for good, and as the intro count stops at 50 or earlier, the first
    // condition then holds for the rest of the strike.
    const bool introForm = (unit->battleAppearance != 0 && introCounter < 100) ||
                           (introCounter > 15 && step > 0 && introCounter % step == 0);
    if (introForm) {
        sheet.handle = gPersonImgManager != nullptr ? gPersonImgManager->GetHandle(kIntroSheet, 0) : -1;
        sheet.cellWidth = sheet.cellHeight = kIntroCell;
    } else if (introCounter == 40) {
        unit->battleAppearance = 1;
    }
    if (gLuaGeneric == nullptr) return;
    // This script function returns x before y, while "MoveAttack" and "DrawAttack" return y first.
    LuaCall call(gLuaGeneric, "MoveXYType0FromGeneral", gGenericScriptName);
    call.Run(2, isLeft, frameCounter, impactFrame, distance, sheet.cellWidth, sheet.cellHeight, false);
    if (!FiniteResults(call, 2)) return;
    *x = call.Double(0);
    *y = call.Double(1);
}

// The arguments that "MoveAttack" and "DrawAttack" share after their first
// ones: is left, is striker, sheet, frame, impact, cell size, attack motion,
// name, missed, three rows, distance, shown HP, the two counters, multiplier,
// the striker's continuation flags, equipped item name.
void AttackField::PushBattlerArgs(LuaCall& call, const BattleSheet& sheet, bool isLeft, bool isStriker, Person* unit,
                                  int chara, int dropCounter, int framesPerStrike) const
{
    // The scripts read these 19 values by position, so an insertion here shifts the arguments of
    // both functions. The move call puts 2 values before them and 2 after, the draw call 4 before.
    call.Push(isLeft).Push(isStriker).Push(sheet.handle).Push(frameCounter).Push(impactFrame);
    call.Push(sheet.cellWidth).Push(sheet.cellHeight).Push(unit->GetAttackMotion());
    call.Push(GetCharaName(static_cast<E_Chara>(chara))).Push(missed != 0).Push(unit->HasBattleImgRows());
    call.Push(distance).Push(unit->shownHP).Push(dropCounter).Push(framesPerStrike).Push(multiplier);
    // The target always gets false for both flags, which describe the striker's chain.
    call.Push(followsOwnStrike && isStriker).Push(followedByOwnStrike && isStriker).Push(EquippedName(unit));
}

AttackField::BattleSheet AttackField::TakeSheet(Person* unit, bool isLeft, double* x, double* y)
{
    BattleSheet sheet{unit->GetBattleImg(), unit->GetBattleImgWidth(), unit->GetBattleImgHeight()};
    // May replace the sheet and also move the unit, so callers must read the position only after
    // TakeSheet.
    MoveIntroForm(unit, isLeft, sheet, x, y);
    return sheet;
}

void AttackField::MoveBattler(double* x, double* y, int* anim1, int* anim2, bool isLeft, bool isStriker, Person* unit,
                              int dropCounter, int framesPerStrike)
{
    // Move does not get this far during the intro, so the change of form there depends on the same
    // call in DrawBattler.
    const BattleSheet sheet = TakeSheet(unit, isLeft, x, y);
    if (gLuaGeneric == nullptr) return;
    LuaCall call(gLuaGeneric, "MoveAttack", gGenericScriptName);
    call.Push(*x).Push(*y);
    PushBattlerArgs(call, sheet, isLeft, isStriker, unit, unit->charaId, dropCounter, framesPerStrike);
    call.Push(unit->GetBattleAnimA()).Push(unit->GetBattleAnimB());
    call.Run(4);
    // Results that are missing or not finite numbers leave the unit as it was.
    if (!FiniteResults(call, 4)) return;
    *y = call.Double(0);
    *x = call.Double(1);
    *anim2 = call.Int(2);
    *anim1 = call.Int(3);
}

void AttackField::DrawBattler(double* x, double* y, int* anim1, int* anim2, bool isLeft, bool isStriker, Person* unit,
                              int dropCounter, int framesPerStrike)
{
    const BattleSheet sheet = TakeSheet(unit, isLeft, x, y);
    if (gLuaGeneric != nullptr) {
        // The name of the character whose form the unit has taken, else its own.
        const int shownChara = unit->copiedCharaId != 201 ? unit->copiedCharaId : unit->charaId;
        LuaCall call(gLuaGeneric, "DrawAttack", gGenericScriptName);
        call.Push(*x).Push(*y).Push(*anim1).Push(*anim2);
        PushBattlerArgs(call, sheet, isLeft, isStriker, unit, shownChara, dropCounter, framesPerStrike);
        call.Run(2);
        // The script may correct the position while drawing. It is written back, so the overlays
        // below and the next Move start from it.
        if (FiniteResults(call, 2)) {
            *y = call.Double(0);
            *x = call.Double(1);
        }
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawOverlays(*x, *y, isLeft, isStriker, unit);
}

void AttackField::DrawOverlays(double x, double y, bool isLeft, bool isStriker, Person* unit)
{
    if (unit->charaId == 199) {
        const int image = GeneralImage(100137);
        const double top = y - 80 + gBlink;
        DrawGraphF(static_cast<float>(isLeft ? x - 140 : x - 70), static_cast<float>(top), image, TRUE);
    }
    // Shown at counts 11 to 39 while the picture grows from 2 to 30 times its size.
    if (unit->charaId == 2 && unit->battleAppearance == 0 && introCounter > 10 && introCounter < 40) {
        DrawRotaGraphF(static_cast<float>(isLeft ? x - 100 : x + 100), static_cast<float>(y + 100), introCounter - 9,
                       0.0, GeneralImage(100108), TRUE);
    }
    if (isStriker && specialIntro && introCounter > 29 && introCounter < introLength) {
        const int flash = GeneralImage(IDB_EFFECT_CHOKUSEN);
        const float top = static_cast<float>(y + 54), bottom = static_cast<float>(y + 54 + 35);
        // The flash first widens from 600 pixels on each side at count 30 to 750 at count 35. From
        // count 36 it narrows, from 420 to 180 at count 44, where the intro length of 45 ends it
        // before its edges could cross.
        if (introCounter <= 35) {
            const double n = 15.0 * introCounter - 150;
            DrawExtendGraphF(static_cast<float>(x - 2 * n), top, static_cast<float>(x + 2 * n), bottom, flash, TRUE);
        } else {
            const double n = 15.0 * introCounter - 375;
            DrawExtendGraphF(static_cast<float>(x - 750 + 2 * n), top, static_cast<float>(x + 750 - 2 * n), bottom,
                             flash, TRUE);
            if (introCounter <= 39)
                DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y + 100), 2.0 * introCounter, 0.0,
                               GeneralImage(100108), TRUE);
        }
    }
}
