// One strike: the staff actions, dance and transformation frame by frame,
// and the hit effects of an impact.
#include <cmath>
#include <numbers>

#include "battle/AttackField.h"
#include "battle/Effect.h"
#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/SoundIds.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

// An empty hand matches no name, so callers need no null check of their own.
bool ItemNamed(const Item* item, const char* name) { return item != nullptr && item->name == name; }

} // namespace

// The action of the striker, chosen in this order: a dancer's form dances; a
// unit of class 29 in its own form (or holding nothing) transforms; then by
// the staff's name.
void AttackField::MoveStaffAction()
{
    // The actions share one timetable: cursor at frame 1, sound at 10, effects at impactFrame, the
    // lasting change mostly at 90, and any tidying up at endFrame. Steps are tested with ==, so
    // frameCounter must pass through every value; a skipped frame would lose its step. A staff not
    // named here does nothing in this method.
    const Item* staff = striker->equipped;
    if (striker->GetJob() == JOB_ODORIKO) {
        MoveDance();
    } else if (striker->job == JOB_COMMAND && (striker->GetJob() == JOB_COMMAND || staff == nullptr)) {
        // job and GetJob can differ while the unit wears another form. In such a form, with a
        // staff in hand, it uses the staff instead of transforming again.
        MoveTransform();
    } else if (ItemNamed(staff, "ワープ"_sj) || ItemNamed(staff, "レスキュー"_sj)) {
        // Both staffs share one motion; only the destination given to the strike differs.
        MoveWarp();
    } else if (ItemNamed(staff, "オーム"_sj)) {
        MoveRevive();
    } else if (ItemNamed(staff, "ハマーン"_sj) || ItemNamed(staff, "マジックシールド"_sj)) {
        MoveStaffStep();
    } else if (ItemNamed(staff, "アゲイン"_sj)) {
        MoveDance();
    }
}

// Serves the dancer as well as the staff アゲイン, so a change here affects both.
void AttackField::MoveDance()
{
    if (frameCounter == 1) PutCursor(target->mapX, target->mapY);
    if (frameCounter == 10) PlaySound(kSeStaff);
    // This name is not among those that AddHitEffects gives a ring in its staff branch, so the
    // call adds no effect.
    if (frameCounter == impactFrame) AddHitEffects("踊る"_sj, true, &target->mapX, &target->mapY);
    if (frameCounter == 90) {
        // The target may act again: the phase start gives has-acted back with
        // undo allowed.
        target->acted = 0;
        target->undoAllowed = 1;
    }
}

void AttackField::MoveTransform()
{
    if (frameCounter == 1) PutCursor(target->mapX, target->mapY);
    if (frameCounter == 10) PlaySound(kSeStaff);
    if (frameCounter == impactFrame) AddHitEffects("変身"_sj, true, &target->mapX, &target->mapY);
    if (frameCounter == 90) {
        striker->transformLink = target;
        striker->copiedCharaId = target->charaId;
        striker->transformTurns = 5;
        // Read only after the copied id is set, so that the limit fits the new form. With 40 HP
        // and a new maximum of 30, HP and shownHP both become 30; lower HP are not raised.
        const unsigned maxHP = striker->GetMaxHP();
        if (striker->HP > maxHP) striker->HP = striker->shownHP = maxHP;
    }
    // Equips anew on the last frame, when the new form is already in place.
    if (frameCounter == endFrame) striker->SetEquipItem(striker->GetFirstEquipItem(), false);
}

void AttackField::MoveWarp()
{
    // With nothing equipped the name is empty and matches no staff, so no rings appear.
    const std::string name = striker->equipped != nullptr ? striker->equipped->name : std::string();
    if (frameCounter == 1) {
        PutCursor(target->mapX, target->mapY);
        AddHitEffects(name, true, &target->mapX, &target->mapY);
    }
    if (frameCounter == 10) PlaySound(kSeStaff);
    if (frameCounter == impactFrame) {
        PutCursor(destX, destY);
        AddHitEffects(name, true, &destX, &destY);
    }
    // Takes the target off the visible map until frame 90. In between, mapX and mapY are no real
    // tile, so code that runs meanwhile must not use them as one.
    if (frameCounter == 30) target->mapX = target->mapY = -1000.0;
    if (frameCounter == 90) {
        target->mapX = destX;
        target->mapY = destY;
        // Ranges worked out for the old tile no longer hold after the move.
        target->rangesValid = 0;
    }
    if (frameCounter == endFrame) PutCursor(striker->mapX, striker->mapY);
}

void AttackField::MoveRevive()
{
    const std::string name = striker->equipped != nullptr ? striker->equipped->name : std::string();
    if (frameCounter == 1) PutCursor(striker->mapX, striker->mapY);
    if (frameCounter == 10) PlaySound(kSeStaff);
    if (frameCounter == impactFrame) {
        PutCursor(destX, destY);
        AddHitEffects(name, true, &destX, &destY);
    }
    // The HP are filled 60 frames before the target is placed, so it is already at full health
    // when it appears on the map.
    if (frameCounter == 30) target->SetHP(target->GetMaxHP(), false);
    if (frameCounter == 90) {
        target->mapX = destX;
        target->mapY = destY;
        target->rangesValid = 0;
    }
}

void AttackField::MoveStaffStep()
{
    const std::string name = striker->equipped != nullptr ? striker->equipped->name : std::string();
    if (frameCounter == 1) PutCursor(target->mapX, target->mapY);
    if (frameCounter == 10) PlaySound(kSeStaff);
    if (frameCounter == impactFrame) AddHitEffects(name, true, &target->mapX, &target->mapY);
    if (frameCounter == 90) {
        // Refills to the full number of uses, whatever was left; without a repairTarget nothing
        // happens.
        if (name == "ハマーン"_sj && repairTarget != nullptr) repairTarget->usesLeft = repairTarget->uses;
        // Set, not added, so using the staff twice still gives 7.
        if (name == "マジックシールド"_sj) target->resistanceBonus = 7;
    }
}

// ---------------------------------------------------------------------------
// Hit effects

void AttackField::AddHitEffects(const std::string& name, bool staff, double* x, double* y)
{
    // x and y are used only in this branch. A normal hit works out its own place from the target.
    if (staff) {
        if (name == "ワープ"_sj || name == "レスキュー"_sj || name == "オーム"_sj)
            effects.push_back(new EffectRingOnMap(GeneralImage(100108), x, y, 30, 50));
        return;
    }
    const bool animated = Animated();
    const Item* weapon = striker->equipped;
    double px, py, ox, oy;
    if (animated) {
        px = *TargetX();
        py = *TargetY();
        ox = target->cellWidth / 2.0 + 15;
        oy = target->cellHeight / 2.0;
    } else {
        // Without the animation the effect sits on the map tile. mapX 5 with gCameraX 64 gives 320
        // - 64 = 256, and the offset of 15 moves it to 271.
        px = target->mapX * 64 - gCameraX;
        py = target->mapY * 64 - gCameraY;
        ox = 15;
        oy = 20;
    }
    const double turn = strikerOnLeft ? 0.0 : std::numbers::pi;
    // Mirrors the offset for a striker on the right: 256 + 15 becomes 256 - 15 = 241. The half
    // turn added to the angles goes with it.
    if (!strikerOnLeft) ox = -ox;
    const double b = std::numbers::pi / 4 + turn; // 45 degrees
    const double t = turn;                        // 0 degrees
    // Kept as a double, so half of 7 damage is 3.5 and not 3.
    const double d = damage;
    if (animated && weapon != nullptr && weapon->kind == BUKI_YUMI && weapon->requiredLevel > 5) return;
    // In the animated view a spell not named below adds no effect. Without the animation, magic
    // falls through to the common blow at the end.
    if (animated && weapon != nullptr && weapon->kind == BUKI_MAHOU) {
        const int fire = GeneralImage(100110), flame = GeneralImage(100146);
        if (name == "ファイアー"_sj) {
            effects.push_back(new EffectRing2(fire, px + ox, py + 2 * oy, d, 1, 49, b));
            effects.push_back(new EffectRing2(fire, px + ox + 54, py + 2 * oy, d / 2, 1, 49, b));
        } else if (name == "エルファイアー"_sj) {
            effects.push_back(new EffectRing2(fire, px + ox, py + 2 * oy, d, 1, 49, b));
            effects.push_back(new EffectRing2(flame, px + ox, py + oy, d, 1, 29, t));
            effects.push_back(new EffectRing2(flame, px + 1.5 * ox, py + 1.5 * oy, 1.5 * d, 1, 29, t));
        } else if (name == "ボルカノン"_sj) {
            effects.push_back(new EffectRing2(fire, px + ox, py + 3 * oy, 2 * d, 1, 49, b));
            effects.push_back(new EffectRing2(flame, px + 2 * ox, py + oy, d, 1, 29, b));
            effects.push_back(
                new EffectRing2(flame, px + 2 * ox, py + 1.5 * oy, 1.5 * d, 1, 29, b + std::numbers::pi / 2));
        } else if (name == ITEM_RING_SPELL) {
            effects.push_back(new EffectRing(GeneralImage(100136), px + ox, py + oy, d, 20));
            // A heavy hit gets a second ring: with a target at 30 HP, from 15 damage on.
            if (d >= target->HP / 2.0) effects.push_back(new EffectRing(GeneralImage(100137), px + ox, py + oy, d, 20));
        }
        return;
    }
    effects.push_back(new EffectDageki(GeneralImage(IDB_EFFECT_CHOKUSEN), px + ox, py + oy, 3.0, 10));
    if (d >= target->HP / 2.0)
        effects.push_back(new EffectDageki(GeneralImage(IDB_EFFECT_CHOKUSEN), px + ox, py + oy, d, 10));
    // Added for every blow that gets this far, on top of the one or two above.
    effects.push_back(new EffectRing(GeneralImage(IDB_EFFECT_RING), px + ox, py + oy, d, 20));
}
