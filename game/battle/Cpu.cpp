// The computer player's decisions: the candidates of a unit, the choice among
// them, and the six behaviour types.
#include "battle/Cpu.h"

#include <cmath>
#include <cstdlib>

#include "ExlornGuard.h"

#include "battle/AttackState.h"
#include "core/SystemSettei.h"
#include "rules/Board.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"

using exlorn::Form;

namespace {

// Turns one unit's situation into one answer for the caller. Thinking counts down the delay,
// rebuilds attackKouho and healKouho, and passes control to the routine for the unit's cpuType.
// Those routines read the lists without refilling them, so calling one directly works on whatever
// the last Thinking left behind. List order carries meaning: candidates are grouped by target in
// the order of foes or allies, and several choices simply take the first entry. All battles are
// set up on one shared AttackState, so damage must be read right after the SetBattle it belongs
// to.
bool IsStaff(const Item* item) { return item != nullptr && item->kind == BUKI_TUE; }

// Holds a unit's movable-cell lock for a scope.
class MoveCellsLocked {
public:
    // The lock is a member of the unit, so the unit must outlive this object.
    explicit MoveCellsLocked(Person* unit) : lock_(&unit->moveCellLock) { EnterCriticalSection(lock_); }
    ~MoveCellsLocked() { LeaveCriticalSection(lock_); }
    // A copy would leave the critical section a second time for a single entry.
    MoveCellsLocked(const MoveCellsLocked&) = delete;
    MoveCellsLocked& operator=(const MoveCellsLocked&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

} // namespace

Cpu::Cpu(int mapIdArg, std::vector<Person*>* unitsArg, MapState* terrainArg, ShienkaiwaTable* supportTableArg,
         double* cursorXArg, double* cursorYArg, CRITICAL_SECTION* lockArg, int thinkDelayArg)
    : mapId(mapIdArg), units(unitsArg), terrain(terrainArg), supportTable(supportTableArg), thinkDelay(thinkDelayArg),
      cursorX(cursorXArg), cursorY(cursorYArg), lock(lockArg)
{
}

Cpu::~Cpu() { delete battle_; }

AttackState& Cpu::Battle()
{
    // Built once from the pointers held at that moment; assigning terrain or the cursor fields
    // later does not rebuild it.
    if (battle_ == nullptr) battle_ = new AttackState(terrain, cursorX, cursorY);
    return *battle_;
}

E_CpuResult Cpu::Thinking(Person* unit, int& x, int& y, Person*& target, int /*turn*/, Board* board)
{
    return exlorn::Guard(Form::A, "Cpu::Thinking", [&]() -> E_CpuResult {
        // 1. The unit thinks for a while (no wait at the fastest game speed).
        if (waitCounter != (2 - Setting(SystemSettei::GAME_SPEED)) * thinkDelay) {
            ++waitCounter;
            return CPU_WAIT;
        }
        // 2.-4. The candidates by the class of the unit's form.
        waitCounter = 0;
        attackKouho.clear();
        healKouho.clear();
        const int job = unit->GetJob();
        // JOB_SOURYO gets heal candidates only, JOB_SHISAI and JOB_KENJA get both kinds, and other
        // jobs get attacks only. A list that is not built stays empty, which the behaviour
        // routines read as no such option.
        if (job == JOB_SOURYO || job == JOB_SHISAI || job == JOB_KENJA) MakeHealKouho(unit);
        if (job != JOB_SOURYO) MakeAttackKouho(unit);

        // 5. The behaviour type.
        switch (unit->cpuType) {
        case CPU_TYPE_A: return ATypeThink(unit, x, y, target);
        case CPU_TYPE_B: return BTypeThink(unit, x, y, target);
        case CPU_TYPE_C: return CTypeThink(unit, x, y, target);
        case CPU_TYPE_F: return FTypeThink(unit, x, y, target);
        case CPU_TYPE_G: return GTypeThink(unit, x, y, target);
        case CPU_TYPE_Z: return ZTypeThink(unit, x, y, target, board);
        default: return CPU_NONE;
        }
    });
}

// ---- candidates ----

bool Cpu::IsOccupied(const Person* unit, int x, int y) const
{
    if (units == nullptr) return false;
    for (const Person* p : *units) {
        // The unit itself is skipped, so its own cell counts as free, and a unit with no HP blocks
        // nothing. The position is compared unrounded, so a fractional one matches no cell.
        if (p != unit && p->HP > 0 && p->mapX == x && p->mapY == y) return true;
    }
    return false;
}

void Cpu::MakeAttackKouho(Person* unit)
{
    MoveCellsLocked held(unit);
    const int ownX = unit->GetMasX(), ownY = unit->GetMasY();
    // Foes must stay the outer loop: SimulateAttack reuses damage from the last entry only, which
    // works because one foe's candidates are adjacent.
    for (Person* foe : foes) {
        // The list dates from the start of the phase, so a foe may have fallen since.
        if (foe->HP == 0) continue;
        for (const Zahyou& cell : unit->moveCells) SimulateAttack(unit, foe, cell.x, cell.y);
        // Tried after the movable cells. As ChooseAttackKouho returns the first entry for a
        // target, a usable movable cell is preferred to staying put.
        SimulateAttack(unit, foe, ownX, ownY);
    }
}

// The first item that the unit can equip and that covers the distance is enough for a candidate.
// Which item it was is not recorded; SetAttackResult picks the weapon later from the distance.
void Cpu::SimulateAttack(Person* unit, Person* foe, int x, int y)
{
    // Distance in steps along rows and columns: from cell (3, 4) to a foe at (5, 5) it is 2 + 1 =
    // 3.
    const int d = std::abs(x - foe->GetMasX()) + std::abs(y - foe->GetMasY());
    for (const Item* item : unit->items) {
        if (item == nullptr || IsStaff(item) || !unit->CanEquip(item) || !item->CoversRange(d)) continue;
        // Occupancy is the same for every item, so this ends the search instead of trying the next
        // one. Testing it after the range check spares the scan of all units for cells out of
        // reach.
        if (IsOccupied(unit, x, y)) return;
        CpuKouho kouho;
        kouho.target = foe;
        kouho.x = x;
        kouho.y = y;
        kouho.distance = d;
        const Item* foeItem = foe->equipped;
        // Worked out for this cell's distance, so it can differ between two candidates against the
        // same foe, while the damage figures below are shared by them.
        kouho.counter = foeItem != nullptr && !IsStaff(foeItem) && foeItem->CoversRange(d) ? 1 : 0;
        // Both units where they stand now, with what they have equipped: the
        // same battle for every cell, so a foe's earlier candidate gives it.
        if (!attackKouho.empty() && attackKouho.back().target == foe) {
            kouho.damageDealt = attackKouho.back().damageDealt;
            kouho.damageReceived = attackKouho.back().damageReceived;
        } else {
            AttackState& battle = Battle();
            const bool counter = battle.SetBattle(unit, foe, *units, supportTable, mapId, false, false);
            kouho.damageDealt = battle.GetDamage(unit, foe);
            // When SetBattle reports no counter, the foe's damage is not asked for and counts as
            // 0.
            kouho.damageReceived = counter ? battle.GetDamage(foe, unit) : 0;
        }
        attackKouho.push_back(kouho);
        return;
    }
}

void Cpu::MakeHealKouho(Person* unit)
{
    MoveCellsLocked held(unit);
    const int ownX = unit->GetMasX(), ownY = unit->GetMasY();
    // The order of allies decides who is healed, because GTypeThink takes the front of the list.
    for (Person* ally : allies) {
        if (ally->HP == 0 || ally->HP >= ally->GetMaxHP()) continue;
        for (const Zahyou& cell : unit->moveCells) SimulateHeal(unit, ally, cell.x, cell.y);
        SimulateHeal(unit, ally, ownX, ownY);
    }
}

void Cpu::SimulateHeal(Person* unit, Person* ally, int x, int y)
{
    const int d = std::abs(x - ally->GetMasX()) + std::abs(y - ally->GetMasY());
    for (const Item* item : unit->items) {
        if (item == nullptr || !IsStaff(item) || !unit->CanEquip(item) || !item->CoversRange(d) ||
            !CanUseTueOn(ally, item->name))
            continue;
        if (IsOccupied(unit, x, y)) return;
        Battle().SetBattle(unit, ally, *units, supportTable, mapId, true, false);
        CpuKouho kouho;
        kouho.target = ally;
        kouho.x = x;
        kouho.y = y;
        kouho.distance = d;
        // Damage and counter keep their defaults of 0; a heal is chosen by list position alone.
        healKouho.push_back(kouho);
        return;
    }
}

// Narrows a list of pointers step by step, then maps the winner back to the full list. The result
// points into attackKouho and is valid only until that list is changed or cleared.
const CpuKouho* Cpu::ChooseAttackKouho() const
{
    if (attackKouho.empty()) return nullptr;
    std::vector<const CpuKouho*> kept;
    auto keep = [&](auto wanted) {
        std::vector<const CpuKouho*> picked;
        for (const CpuKouho* k : kept) {
            if (wanted(*k)) picked.push_back(k);
        }
        // A filter that nothing passes is ignored, so kept never becomes empty and front() below
        // is valid.
        if (!picked.empty()) kept.swap(picked);
    };
    for (const CpuKouho& k : attackKouho) kept.push_back(&k);
    // 1. Targets that cannot strike back.
    keep([](const CpuKouho& k) { return k.counter == 0; });
    // 2. Blows that defeat the target.
    if (kept.size() > 1) keep([](const CpuKouho& k) { return k.damageDealt >= SignedStat(k.target->HP); });
    // 3. No damage taken.
    if (kept.size() > 1) keep([](const CpuKouho& k) { return k.damageReceived == 0; });
    // 4. The best trade, the first on ties; the first also when no trade gains anything.
    const CpuKouho* chosen = kept.front();
    if (kept.size() > 1) {
        for (const CpuKouho* k : kept) {
            // Dealing 10 and taking 4 is worth 6 and beats dealing 12 and taking 8, worth 4. The
            // strict comparison keeps the earlier candidate on a tie.
            if (k->damageDealt - k->damageReceived > chosen->damageDealt - chosen->damageReceived) chosen = k;
        }
        // With trades of -5 and -2 the loop settles on -2, and this line goes back to the first,
        // -5.
        if (chosen->damageDealt - chosen->damageReceived <= 0) chosen = kept.front();
    }
    // 5. The first candidate of the whole list for that target.
    for (const CpuKouho& k : attackKouho) {
        // Only the target of the winner is kept. If a foe can strike back at its first listed cell
        // but not at its second, the second may win the filters, yet the first cell is returned.
        if (k.target == chosen->target) return &k;
    }
    return chosen;
}

// Changes the unit as well as the outputs: each fitting weapon is equipped in turn, since the
// battle is set up with what the unit holds, and the strongest is equipped at the end.
void Cpu::SetAttackResult(const CpuKouho& kouho, Person* unit, int& x, int& y, Person*& target)
{
    target = kouho.target;
    x = kouho.x;
    y = kouho.y;
    Item* best = nullptr;
    int bestDamage = 0;
    for (Item* item : unit->items) {
        if (item == nullptr || IsStaff(item) || !item->CoversRange(kouho.distance)) continue;
        if (unit->CanEquip(item)) unit->equipped = item;
        AttackState& battle = Battle();
        battle.SetBattle(unit, kouho.target, *units, supportTable, mapId, false, false);
        const int damage = battle.GetDamage(unit, kouho.target);
        // Of weapons dealing 7, 9 and 9 the first 9 wins. If none deals more than 0, best stays
        // null and the unit keeps whatever the loop equipped last.
        if (damage > bestDamage) {
            bestDamage = damage;
            best = item;
        }
    }
    if (best != nullptr && unit->CanEquip(best)) unit->equipped = best;
}

// ---- behaviour types ----

E_CpuResult Cpu::ATypeThink(Person* unit, int& x, int& y, Person*& target)
{
    return exlorn::Guard(Form::A, "Cpu::ATypeThink", [&]() -> E_CpuResult {
        // The pointer stays valid through SetAttackResult, which does not touch attackKouho.
        if (const CpuKouho* chosen = ChooseAttackKouho()) {
            SetAttackResult(*chosen, unit, x, y, target);
            return CPU_ATTACK;
        }
        if (!healKouho.empty()) return GTypeThink(unit, x, y, target);
        return CPU_NONE;
    });
}

E_CpuResult Cpu::BTypeThink(Person* unit, int& x, int& y, Person*& target)
{
    return exlorn::Guard(Form::A, "Cpu::BTypeThink", [&]() -> E_CpuResult {
        const E_CpuResult a = ATypeThink(unit, x, y, target);
        if (a != CPU_NONE) return a;
        const Person* nearest = nullptr;
        int best = 0;
        for (const Person* foe : foes) {
            const int d = GetKyoriOfPerson(unit, foe);
            // The null test makes the first foe set the distance, so the initial 0 in best is
            // never compared. Equal distances keep the earlier foe.
            if (nearest == nullptr || d < best) {
                nearest = foe;
                best = d;
            }
        }
        if (nearest == nullptr) return CPU_NONE;
        // This is the foe's own cell, not one the unit can necessarily reach this turn. The target
        // is left unwritten for a walk.
        x = static_cast<int>(nearest->mapX);
        y = static_cast<int>(nearest->mapY);
        return CPU_WALK;
    });
}

E_CpuResult Cpu::CTypeThink(Person* unit, int& x, int& y, Person*& target)
{
    const int ownX = unit->GetMasX(), ownY = unit->GetMasY();
    for (const CpuKouho& k : attackKouho) {
        // Takes the first candidate on the unit's own cell without the filters of
        // ChooseAttackKouho, so the order of foes decides between several targets.
        if (k.x == ownX && k.y == ownY) {
            SetAttackResult(k, unit, x, y, target);
            return CPU_ATTACK;
        }
    }
    return CPU_NONE;
}

E_CpuResult Cpu::FTypeThink(Person* unit, int& x, int& y, Person*& target)
{
    return exlorn::Guard(Form::A, "Cpu::FTypeThink", [&]() -> E_CpuResult {
        const int chara = unit->charaId;
        // These units on this map never act, even with a foe in reach.
        if (mapId == 5 && (chara == 25 || chara == 28 || chara == 29)) return CPU_NONE;
        if (mapId == 8 && (chara == 47 || chara == 48)) {
            static const int kPreferred[] = {19, 31};
            // Candidates are the outer loop, so whichever of the two preferred targets is listed
            // first is attacked, not 19 before 31.
            for (const CpuKouho& k : attackKouho) {
                for (int wanted : kPreferred) {
                    if (k.target->charaId == wanted) {
                        SetAttackResult(k, unit, x, y, target);
                        return CPU_ATTACK;
                    }
                }
            }
            // Reached when neither can be attacked. Here the ids are the outer loop, so 19 is
            // followed before 31 while it has HP. With neither alive, the unit falls through to
            // ATypeThink.
            for (int wanted : kPreferred) {
                for (const Person* foe : foes) {
                    if (foe->charaId == wanted && foe->HP > 0) {
                        x = static_cast<int>(foe->mapX);
                        y = static_cast<int>(foe->mapY);
                        return CPU_WALK;
                    }
                }
            }
        }
        return ATypeThink(unit, x, y, target);
    });
}

E_CpuResult Cpu::GTypeThink(Person* /*unit*/, int& x, int& y, Person*& target)
{
    // The trail names this routine as the other behaviour routine it shares a
    // name with.
    return exlorn::Guard(Form::A, "Cpu::BTypeThink", [&]() -> E_CpuResult {
        if (healKouho.empty()) return CPU_NONE;
        const CpuKouho& first = healKouho.front();
        target = first.target;
        x = first.x;
        y = first.y;
        return CPU_HEAL;
    });
}

E_CpuResult Cpu::ZTypeThink(Person* unit, int& x, int& y, Person*& target, Board* board)
{
    return exlorn::Guard(Form::A, "Cpu::ZTypeThink", [&]() -> E_CpuResult {
        E_CpuResult result = CPU_WALK;
        // An x of -1 means no destination and switches off the check for a unit standing there.
        Zahyou destination{-1, -1, 0, 0};
        if (unit->HasFlaggedItem()) {
            // 1. Loot in hand: off the map through the exit cell.
            destination = terrain->GetExitCell(unit->mapX, unit->mapY);
            x = destination.x;
            y = destination.y;
            const int cx = unit->GetMasX(), cy = unit->GetMasY();
            // Tests the cell the unit stands on, not the exit cell, so any border cell will do: on
            // a map 20 wide, column 0 or 19.
            if (cx == 0 || cy == 0 || cx == terrain->Width() - 1 || cy == terrain->Height() - 1) result = CPU_LEAVE;
        } else {
            // 2. A village or chest to loot.
            destination = FindLootTarget(unit, board);
            if (destination.x != -1) {
                x = destination.x;
                y = destination.y;
            }
        }
        // 3. A player unit in the way is fought.
        if (destination.x != -1 && board != nullptr) {
            const Person* there = board->GetPersonOnMasu(destination.x, destination.y);
            // BTypeThink may overwrite x and y set above, and its answer replaces even CPU_LEAVE.
            if (there != nullptr && there->side == 0) return BTypeThink(unit, x, y, target);
        }
        return result;
    });
}

Zahyou Cpu::FindLootTarget(Person* unit, Board* board)
{
    Zahyou none{-1, -1, 0, 0};
    if (board == nullptr || terrain == nullptr) return none;
    std::vector<Zahyou> best;
    bool found = false;
    // 1. Villages: the first route found, replaced only by a shorter one.
    for (const Zahyou& village : terrain->Villages()) {
        std::vector<Zahyou> route;
        // Routes are compared by number of cells, and equal lengths keep the village listed first.
        if (board->SearchRoute(unit, route, village.x, village.y, true) && (!found || route.size() < best.size())) {
            best.swap(route);
            found = true;
        }
    }
    // 2. Chests: one within reach is taken at once.
    if (!found) {
        for (const Zahyou& chest : terrain->Chests()) {
            std::vector<Zahyou> route;
            if (!board->SearchRoute(unit, route, chest.x, chest.y, true)) continue;
            bool inReach = false;
            {
                // Held just for the range question; the inner block releases it before the route
                // is compared or returned.
                MoveCellsLocked held(unit);
                inReach = board->IsInMoveRange(unit, route.front().x, route.front().y);
            }
            if (inReach) return Zahyou{route.front().x, route.front().y, 0, 0};
            if (!found || route.size() < best.size()) {
                best.swap(route);
                found = true;
            }
        }
    }
    // 3. The route's end, or as far along it as the unit moves.
    if (!found || best.empty()) return none;
    const int steps = static_cast<int>(best.size()) - 1; // the route holds the start too
    const int move = unit->GetMove();
    // The route runs from the goal at the front to the start at the back. With 8 cells there are 7
    // steps; a move of 5 gives index 2, five steps from the start at index 7, and a move of 7 or
    // more gives the goal. Steps count cells, not terrain cost.
    const Zahyou& cell = move >= steps ? best.front() : best[static_cast<std::size_t>(steps - move)];
    return Zahyou{cell.x, cell.y, 0, 0};
}
