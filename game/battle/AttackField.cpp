// One strike: construction (sides, rolls, timing) and the per-frame step up to
// the impact and after it.
#include "battle/AttackField.h"

#include <algorithm>
#include <cmath>

#include "DxLib.h"
#include "battle/Bullet.h"
#include "battle/Effect.h"
#include "core/GameFunctions.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/Trace.h"
#include "rules/BattleRules.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "rules/Zahyou.h"
#include "win32/Sjis.h"

namespace {

// Builds one blow of a battle and steps it frame by frame. The constructor settles sides, rolls,
// timing and backdrop in that order, since later steps read what earlier ones left. From then on
// the frame count decides when projectiles start, when the view turns and when the impact changes
// HP, experience and weapon uses; a separate intro count holds it back first. Staff actions branch
// off early in the step and have an impact of their own. Sprite positions, view and cursor are
// written through pointers into the battle, so they outlast the strike.
bool IsBow(const Item* item) { return item != nullptr && item->kind == BUKI_YUMI; }

// Frames of the view on the striker (then on the target after the impact).
int ViewFrames(const Item* item) { return IsBow(item) ? 50 : 30; }

} // namespace

int RoundOff(double value) { return RoundToCell(value); }

AttackField::AttackField(double* leftXArg, double* leftYArg, double* rightXArg, double* rightYArg, Person* strikerArg,
                         Person* targetArg, int damageArg, int hitRate, int criticalRate, int effectiveness,
                         int attackerTile, int defenderTile, int mapIdArg, int destXArg, int destYArg, int, int,
                         double* cursorXArg, double* cursorYArg, double* viewXArg, bool staffStrikeArg,
                         bool followsOwnStrikeArg, bool followedByOwnStrikeArg, bool trioAttackArg, int indexArg)
    : damage(damageArg), mapId(mapIdArg), striker(strikerArg), target(targetArg), staffStrike(staffStrikeArg ? 1 : 0),
      leftX(leftXArg), leftY(leftYArg), rightX(rightXArg), rightY(rightYArg), destX(destXArg), destY(destYArg),
      cursorX(cursorXArg), cursorY(cursorYArg), viewX(viewXArg), trioAttack(trioAttackArg ? 1 : 0), index(indexArg)
{
    // Continuation flags count only for a striker whose form has a close-range
    // animation or attacks from the air (a flying mount strikes in one pass).
    const int motionA = strikerArg->GetBattleAnimA();
    const int motion = strikerArg->GetAttackMotion();
    this->followsOwnStrike =
        followsOwnStrikeArg && (motionA > 0 || (motion == 3 && strikerArg->charaId != 130)) ? 1 : 0;
    this->followedByOwnStrike = followedByOwnStrikeArg && (motionA > 0 || motion == 3) ? 1 : 0;

    // The distance has to come first: SetSides and SetTiming choose by it, and MakeBackground
    // splits the backdrop by it.
    distance = GetKyoriOfPerson(strikerArg, targetArg);
    SetSides();

    // The rolls, in their order: immunity, miss, backfire, critical.
    const Item* weapon = strikerArg->equipped;
    const Item* guard = targetArg->equipped;
    battle::StrikeInput in;
    in.damage = damageArg;
    in.hitRate = hitRate;
    in.criticalRate = criticalRate;
    in.effectiveness = effectiveness;
    // Character 199 is immune while holding the item with code 72 or 95, unless the striker's
    // weapon is one of the two named here. An unarmed striker does not break the immunity.
    in.immune = targetArg->charaId == 199 && guard != nullptr && (guard->code == 72 || guard->code == 95) &&
                !(weapon != nullptr && (weapon->name == ITEM_LUMBRA || weapon->name == ITEM_LUMBRA_FINAL));
    in.devilAxe = weapon != nullptr && IsDevilAxe(weapon->name);
    in.strikerLuck = static_cast<int>(strikerArg->GetLuck());
    const battle::StrikeOutcome out = battle::RollStrike(in);
    this->damage = out.damage;
    missed = out.missed ? 1 : 0;
    backfire = out.backfire ? 1 : 0;
    multiplier = out.multiplier;
    // Critical and effective blows both end with multiplier 3, so only a strike that started with
    // effectiveness 1 can count as a critical here.
    criticalRoll = effectiveness == 1 && out.multiplier == 3 ? 1 : 0;

    SetTiming();

    stepX = (targetArg->mapX - strikerArg->mapX) / 11.0;
    stepY = (targetArg->mapY - strikerArg->mapY) / 11.0;
    // Needs SetSides before it and must be set before MakeBackground, which gives each side its
    // tile by it. StrikerX, TargetX and their y counterparts choose their pointers by it too.
    strikerOnLeft = leftUnit == strikerArg ? 1 : 0;

    MakeBackground(attackerTile, defenderTile);
}

AttackField::~AttackField()
{
    // Slots emptied by MoveEffects are null, and deleting null does nothing.
    for (Effect* e : effects) delete e;
    if (backgroundScreen > 0) DeleteGraph(backgroundScreen);
    if (composeScreen > 0) DeleteGraph(composeScreen);
}

// Neighbours are placed by the striker's facing, units farther apart by map column, the smaller
// mapX on the left. In one column the larger mapY goes left: a striker at (5,7) against a target
// at (5,4) stands on the left.
void AttackField::SetSides()
{
    if (distance == 1) {
        const bool strikerLeft = striker->facing == 2 || striker->facing == 3;
        leftUnit = strikerLeft ? striker : target;
        rightUnit = strikerLeft ? target : striker;
    } else if (distance >= 2) {
        bool strikerLeft = striker->mapX < target->mapX;
        if (striker->mapX == target->mapX) strikerLeft = striker->mapY > target->mapY;
        leftUnit = strikerLeft ? striker : target;
        rightUnit = strikerLeft ? target : striker;
    } else {
        // Both on one cell: every later step reads the sides.
        leftUnit = striker;
        rightUnit = target;
    }
}

bool AttackField::IsStrikerItem(int chara, const std::string& name) const
{
    if (chara != 201 && striker->charaId != chara) return false;
    return striker->equipped != nullptr && striker->equipped->name == name;
}

bool AttackField::Animated() { return Setting(SystemSettei::BATTLE_ANIME) != 0; }

void AttackField::SetTiming()
{
    // Without battle pictures no intro is set up, so introLength stays 0 and the first Move is
    // already frame 1. Staff strikes keep the slowest timing at every game speed.
    if (!Animated()) {
        const int speed = Setting(SystemSettei::GAME_SPEED);
        if (speed == 0 || staffStrike) impactFrame = 50, endFrame = 90;
        else if (speed == 1) impactFrame = 25, endFrame = 45;
        else impactFrame = 10, endFrame = 18;
        return;
    }
    for (const Person* unit : {striker, target}) {
        if (unit->charaId == 2 && unit->battleAppearance == 0) {
            charaTwoIntro = 1;
            introLength = 50;
        }
    }
    if (IsStrikerItem(0, ITEM_PERSONAL_SWORD) || IsStrikerItem(201, ITEM_LUMBRA_FINAL) ||
        IsStrikerItem(201, "グラディウス"_sj) || IsStrikerItem(201, "メリクル"_sj) ||
        IsStrikerItem(201, "パルティア"_sj)) {
        // When both intros apply, this 45 replaces the 50 set above. That is still past count 40,
        // at which MoveIntroForm changes the form of character 2.
        specialIntro = 1;
        introLength = 45;
    }
    if (IsStrikerItem(201, ITEM_LUMBRA) || IsStrikerItem(201, ITEM_SOLVANE_STONE)) {
        impactFrame = 180, endFrame = 360;
    } else if (distance <= 1) {
        // Close combat (both units on one cell count as close).
        impactFrame = 50, endFrame = followedByOwnStrike ? 70 : 100;
        // This overrides the line above, so a strike in the middle of a chain takes its timing
        // from here whether or not another one follows.
        if (followsOwnStrike) {
            if (striker->GetBattleAnimA() > 7) impactFrame = 50, endFrame = 100;
            else impactFrame = 20, endFrame = 70;
        }
    } else {
        impactFrame = 60, endFrame = 120;
    }
}

void AttackField::HoldLastFrames()
{
    // With end frame 100 the count runs 101 to 104 and then returns to 101. It stays past the end
    // frame, so the impact cannot come a second time.
    if (frameCounter >= endFrame + 5) frameCounter = endFrame + 1;
}

void AttackField::PlaySound(int id) { PlayEffect(id, 1); }

void AttackField::PutCursor(double x, double y)
{
    if (cursorX != nullptr) *cursorX = x;
    if (cursorY != nullptr) *cursorY = y;
}

void AttackField::PlayIntroSounds(Person* unit)
{
    if (charaTwoIntro && introCounter == 10 && unit->charaId == 2 && unit->battleAppearance == 0)
        PlaySound(kSeCharaTwoIntro);
    if (specialIntro && introCounter == 20) PlaySound(kSeSpecialIntro);
}

// ---------------------------------------------------------------------------
// The step

void AttackField::Move(int dropCounter, int framesPerStrike)
{
    ++frameCounter;

    if (introCounter < introLength) {
        PlayIntroSounds(striker);
        PlayIntroSounds(target);
        ++introCounter;
        // During the intro the frame count only cycles through 1, 2, 3 and 0, far below any impact
        // frame. The last intro step leaves it at 0, so the next call starts the strike proper at
        // frame 1 and the first-frame work below runs once.
        if (frameCounter >= 4 || introCounter >= introLength) frameCounter = 0;
        return;
    }

    if (frameCounter == 1 && !staffStrike) {
        const Item* weapon = striker->equipped;
        // The rolls were made when the strike was built, and an earlier strike may have spent the
        // weapon's last use since. The miss has to be set before the records below and before
        // Impact, which both read it.
        if (weapon == nullptr || weapon->usesLeft == 0) missed = 1;
        // Strike records: attacks, misses, dodges, and the battle in which the
        // target was last attacked.
        ++striker->strikeCounters[0];
        target->strikeCounters[3] = target->battles + 1;
        if (missed) {
            ++striker->strikeCounters[1];
            ++target->strikeCounters[2];
        }
    }

    if (staffStrike) {
        MoveStaffAction();
        if (frameCounter == impactFrame) StaffImpact();
        MoveEffects();
        return;
    }

    if (!Animated()) {
        // The lunge on the map: five frames toward the target, five back.
        if (distance > 0) {
            // The step is one eleventh of the way, divided again by the distance. For a target 3
            // cells off in a row at distance 3 that is 1/11 cell a frame, so the lunge reaches
            // 5/11 of a cell. Both phases must cover the same number of frames, or the striker
            // would end off its cell.
            const double dx = stepX / distance, dy = stepY / distance;
            if (frameCounter >= impactFrame - 5 && frameCounter < impactFrame) {
                striker->mapX += dx;
                striker->mapY += dy;
            } else if (frameCounter >= impactFrame && frameCounter < impactFrame + 5) {
                striker->mapX -= dx;
                striker->mapY -= dy;
            }
        }
    } else {
        // The view turns to the target before the blow lands. With impact frame 50 and no bow it
        // follows the striker in frames 1 to 30 and the target in frames 31 to 80, then rests.
        const int viewFrames = ViewFrames(striker->equipped);
        if (frameCounter <= viewFrames) ScrollViewTo(*StrikerX());
        else if (frameCounter <= impactFrame + viewFrames) ScrollViewToTarget();

        MoveBattler(leftX, leftY, &leftAnim1, &leftAnim2, true, leftUnit == striker, leftUnit, dropCounter,
                    framesPerStrike);
        MoveBattler(rightX, rightY, &rightAnim1, &rightAnim2, false, rightUnit == striker, rightUnit, dropCounter,
                    framesPerStrike);

        // Comes after both MoveBattler calls, so the projectiles start from the sprite positions
        // the script has just set.
        if (frameCounter == 1 && striker->equipped != nullptr) MakeBullets();
        MoveBullets();
    }

    // Runs before MoveEffects, so effects added by the impact take their first step in the same
    // frame.
    if (frameCounter == impactFrame) Impact();
    MoveEffects();
}

void AttackField::ScrollViewTo(double spriteX)
{
    if (viewX == nullptr) return;
    // The limits 200 and 600 match Draw, which subtracts 200 to get the first column shown, 0 to
    // 400. A sprite at x 300 asks for 194 and is held at 200.
    double v = MoveToOneTarget(spriteX + 54 - 160, *viewX, 10);
    if (!std::isfinite(v)) v = *viewX;
    *viewX = std::clamp(v, 200.0, 600.0);
}

void AttackField::ScrollViewToTarget() { ScrollViewTo(*TargetX()); }

void AttackField::MakeBullets()
{
    Item* item = striker->equipped;
    const int motion = striker->GetAttackMotion();
    item->MakeBullet(striker, strikerOnLeft != 0, distance, motion);
    // The list stays the property of the item; the strike only keeps a pointer to it and must not
    // delete its members.
    bullets = item->GetBullets();
    const double sx = *StrikerX(), sy = *StrikerY();
    const std::string& name = item->name;
    for (Bullet* b : *bullets) {
        if (name == "トロン"_sj) {
            b->SetTarget(*TargetX(), *TargetY());
            continue;
        }
        double ox = 0.0, oy = 0.0;
        // This test comes before the names, so with attack motion 4 the random offsets below are
        // not reached.
        if (motion == 4 || (IsBow(item) && item->requiredLevel < 6)) {
            oy = name == "火竜石"_sj ? -13.0 : 72.0;
        } else if (name == "ブリザー"_sj) {
            oy = GetGameRand() % 104 + 20;
        } else if (name == "サンダー"_sj) {
            oy = GetGameRand() % 40 + 20;
        } else if (name == "魔のブレス"_sj) {
            oy = 72.0;
        } else if (name == "ウォーム"_sj) {
            // Every projectile draws its own offsets, x before y. A non-negative roll gives x from
            // -54 to 89 and y from -72 to 71.
            ox = GetGameRand() % 144 - 54;
            oy = GetGameRand() % 144 - 72;
        } else if (name == "メティオ"_sj) {
            ox = GetGameRand() % 144 - 54;
            oy = GetGameRand() % 144 - 200;
        }
        b->SetTarget(sx + ox, sy + oy);
    }
}

void AttackField::MoveBullets()
{
    if (bullets == nullptr) return;
    // Ten frames before the impact the breath projectiles are set again from the striker's present
    // position, since its sprite may have moved since frame 1. For the second name the later call
    // replaces the offset 50 with 72.
    if (frameCounter == impactFrame - 10 && striker->equipped != nullptr) {
        const std::string& name = striker->equipped->name;
        if (name == "火のブレス"_sj || name == "闇のブレス"_sj || name == "氷のブレス"_sj) {
            for (Bullet* b : *bullets) {
                b->SetTarget(*StrikerX(), *StrikerY() + 50);
                if (name == "闇のブレス"_sj) b->SetTarget(*StrikerX(), *StrikerY() + 72);
            }
        }
    }
    const double tx = *TargetX(), ty = *TargetY();
    for (Bullet* b : *bullets) {
        if (b->IsEnd()) continue;
        b->Move(tx, ty, frameCounter, impactFrame, missed);
        // After the impact frame a projectile that is not over counts as landed even without
        // touching the target. On a miss none of them lands.
        if (!missed && (b->HitTest(tx, ty, 100, 100) || frameCounter > impactFrame)) b->OnImpact();
    }
}

void AttackField::Impact()
{
    // A backfire turns the loss of HP on the striker, while experience is still worked out against
    // the target.
    Person* victim = backfire ? striker : target;
    const int before = static_cast<int>(victim->HP);
    if (missed) {
        PlaySound(kSeMiss);
        striker->AddExp(1);
    } else {
        PlaySound(damage == 0 ? kSeNoDamage : multiplier < 2 ? kSeHit : kSeCriticalHit);
        // The subtraction is done in a wide signed type, so 5 HP less 12 damage reaches SetHP as
        // -7 and cannot wrap around.
        victim->SetHP(static_cast<long long>(victim->HP) - damage, false);
        // A kill earns twice: the kill amount here and the hit amount on the next line.
        if (target->HP == 0) striker->AddExp(GetExp(striker, target, true));
        striker->AddExp(GetExp(striker, target, false));
        Item* weapon = striker->equipped;
        // Only counts from 1 to 99 go down; 100 or more is never spent. A miss does not get here
        // and costs no use.
        if (weapon != nullptr && weapon->usesLeft >= 1 && weapon->usesLeft <= 99) --weapon->usesLeft;
        AddHitEffects(weapon != nullptr ? weapon->name : std::string(), false, nullptr, nullptr);
    }
    // The order matters: a strike turned into a miss on its first frame may still carry a backfire
    // or critical from its rolls.
    const char* result = missed            ? "miss"
                         : backfire        ? "backfire"
                         : criticalRoll    ? "crit"
                         : multiplier == 3 ? "eff"
                                           : "hit";
    trace::Line("strike " + std::to_string(striker->charaId) + " " + std::to_string(target->charaId) + " " + result +
                " " + std::to_string(before - static_cast<int>(victim->HP)));
}

void AttackField::StaffImpact()
{
    const int job = static_cast<int>(striker->GetJob());
    Item* staff = striker->equipped;
    // Dancers and the command job act without a staff, so they skip both the healing and the
    // spending of a use, but still earn experience below.
    if (job != JOB_ODORIKO && job != JOB_COMMAND && staff != nullptr) {
        if (IsKaihukuTue(staff->name) && target->HP < target->GetMaxHP()) {
            PlaySound(kSeHeal);
            int base = 0;
            if (staff->name == "ライブ"_sj || staff->name == "リブロー"_sj || staff->name == "リザーブ"_sj) base = 8;
            else if (staff->name == "リライブ"_sj) base = 16;
            else if (staff->name == "リカバー"_sj) base = 1000;
            // Half the magic is rounded down before the trio factor: base 8 with magic 13 gives
            // 14, and 42 in a trio attack. A healing staff not named above restores the magic part
            // alone.
            long long heal = base + static_cast<long long>(striker->GetMagic()) / 2;
            if (trioAttack) heal *= 3;
            target->SetHP(static_cast<long long>(target->HP) + heal, false);
        }
        // The use is spent even when nothing was healed, as with a target at full HP.
        if (staff->usesLeft > 0) --staff->usesLeft;
    }
    striker->AddExp(GetExp(striker, target, false, true));
    trace::Line("staff " + std::to_string(striker->charaId) + " " + std::to_string(target->charaId) + " " +
                std::to_string(staff != nullptr ? staff->code : 0));
}

void AttackField::MoveEffects()
{
    // Taken by reference so that the slot itself becomes null. The list is not shortened, and
    // every loop over it has to expect null entries.
    for (Effect*& e : effects) {
        if (e == nullptr) continue;
        e->Move();
        if (e->done) {
            delete e;
            e = nullptr;
        }
    }
}
