// The unit's ranges and command targets: attack and staff cells from its move
// cells, the command lists of its current cell (enemies, staff targets,
// neighbours, dance targets, talks, the convoy), the target cursor over
// those lists, the choice of weapon for a distance, the reach of its items
// and its walking speed.
#include <algorithm>

#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "core/SystemSettei.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "rules/RangeCells.h"
#include "rules/ShienkaiwaTable.h"

using exlorn::Form;

namespace {

constexpr auto kAgain = "アゲイン"_sj;

bool IsStaff(const Item* item) { return item->kind == BUKI_TUE; }

using Hold = win32::CriticalSectionScope;

} // namespace

// Bit 0 of the word is the valid flag and the bits above it are a generation count. A nonzero
// value sets the flag alone; zero clears it and moves to the next generation, so word 7
// (generation 3, valid) becomes 8 (generation 4, not valid).
RangeValidity& RangeValidity::operator=(unsigned char valid)
{
    std::uint32_t old = word_.load();
    std::uint32_t next;
    do {
        next = valid != 0 ? (old | 1u) : ((old >> 1) + 1) << 1;
    } while (!word_.compare_exchange_weak(old, next));
    return *this;
}

// Sets the flag just when the generation is still the one the caller passes. If the ranges were
// invalidated meanwhile, the count has moved on and a result built from old data is not marked
// valid.
bool RangeValidity::MarkValid(std::uint32_t generation)
{
    std::uint32_t old = word_.load();
    while ((old >> 1) == generation) {
        // A failed exchange reloads old, so the loop condition checks the generation again before
        // the next try.
        if (word_.compare_exchange_weak(old, old | 1u)) return true;
    }
    return false;
}

// ---- cells ----

namespace {

// Runs `step` on a builder loaded with the unit's own cells, then writes the
// attack and staff cells back and adds the reach sets, all under the
// attack-cell lock (the move cells are copied under their own lock first).
template <class Step>
void UpdateAttackCells(Person& unit, const RangeSnapshot& snapshot, Step step)
{
    std::vector<Zahyou> move;
    {
        // This scope ends before attackCellLock is taken, so the two locks are not held together
        // here and no lock order arises between them.
        Hold hold(unit.moveCellLock);
        move = unit.moveCells;
    }
    Hold hold(unit.attackCellLock);
    RangeBuilder builder(snapshot, nullptr);
    builder.Load(move, unit.attackCells, unit.staffCells);
    step(builder);
    builder.FinishSets();
    // The cell lists are replaced, while the sets are merged into what the unit already has.
    unit.attackCells = std::move(builder.cells.attack);
    unit.staffCells = std::move(builder.cells.staff);
    InsertSorted(unit.attackCellSet, builder.cells.attackSet);
    InsertSorted(unit.staffCellSet, builder.cells.staffSet);
}

} // namespace

void Person::SetMasuAttack(const std::vector<Person*>& units, int lastColumn, int lastRow, int spare, bool lockItems)
{
    (void)spare;
    exlorn::Guard(Form::E, "Person::SetMasuAttack", [&] {
        // The snapshot takes counts of columns and rows, not last indices: a last column of 14
        // gives 15. It is taken before the cell locks are entered.
        const RangeSnapshot snapshot = TakeRangeSnapshot(*this, units, lastColumn + 1, lastRow + 1, lockItems);
        UpdateAttackCells(*this, snapshot, [](RangeBuilder& b) { b.AddAttackCells(); });
    });
}

void Person::PushMasuAtatck(const Zahyou& cellArg, const std::vector<Person*>& units, int lastColumn, int lastRow)
{
    exlorn::Guard(Form::E, "Person::PushMasuAtatck", [&] {
        const RangeSnapshot snapshot = TakeRangeSnapshot(*this, units, lastColumn + 1, lastRow + 1, false);
        UpdateAttackCells(*this, snapshot, [&](RangeBuilder& b) { b.PushAttack(cellArg.x, cellArg.y); });
    });
}

void Person::PushMasuChiryou(const Zahyou& cellArg, const std::vector<Person*>& units, int lastColumn, int lastRow)
{
    exlorn::Guard(Form::E, "Person::PushMasuChiryou", [&] {
        const RangeSnapshot snapshot = TakeRangeSnapshot(*this, units, lastColumn + 1, lastRow + 1, false);
        UpdateAttackCells(*this, snapshot, [&](RangeBuilder& b) { b.PushStaff(cellArg.x, cellArg.y); });
    });
}

// ---- command lists ----

void Person::SetAttackableEnemy(const std::vector<Person*>& units)
{
    exlorn::Guard(Form::E, "PlayState::SetAttackableEnemy", [&] {
        enemies.clear();
        staffTargets.clear();
        // The cell lists serve just as a gate, read once under the lock so that the loop runs
        // without it. Which units qualify is decided below by their distance from this unit and
        // the items carried.
        bool canAttack = false, canHelp = false;
        {
            Hold hold(attackCellLock);
            canAttack = !attackCells.empty();
            canHelp = !staffCells.empty();
        }
        for (Person* u : units) {
            if (u == nullptr || u == this || u->HP == 0) continue;
            const int d = GetKyoriOfPerson(this, u);
            if (u->side == side) {
                if (!canHelp) continue;
                const bool helps = std::any_of(items.begin(), items.end(), [&](const Item* item) {
                    return CanEquip(item) && IsStaff(item) && item->CoversRange(d) && CanUseTueOn(u, item->name);
                });
                if (helps) staffTargets.push_back(u);
            } else {
                if (!canAttack) continue;
                const bool reaches = std::any_of(items.begin(), items.end(), [&](const Item* item) {
                    return CanEquip(item) && !IsStaff(item) && item->CoversRange(d);
                });
                if (reaches) enemies.push_back(u);
            }
        }
    });
}

namespace {

// The done flag of a support conversation; without a table (or for ids
// outside it) none is done.
bool SupportTalkDone(ShienkaiwaTable* table, int speaker, int listener, int level)
{
    if (table == nullptr || !ShienkaiwaTable::IsChara(speaker) || !ShienkaiwaTable::IsChara(listener)) return false;
    if (level < 1 || level > 3) return false;
    return table->Done(speaker, listener, level - 1) != 0;
}

} // namespace

void Person::SetShuui(const std::vector<Person*>& units, int mapId, int lastColumn, int lastRow,
                      const std::vector<TalkEntry>& mapTalks, const int* mapStateRow, CRITICAL_SECTION* lock,
                      ShienkaiwaTable* supportTable)
{
    (void)mapId;
    (void)lock;
    exlorn::Guard(Form::E, "PlayState::SetShuui", [&] {
        // SetAttackableEnemy below tests attackCells and staffCells, so they have to be brought up
        // to date first.
        SetMasuAttack(units, lastColumn, lastRow, 0, false);

        // Character 0 reaches the convoy from any cell; others need a living character 0 of side 0
        // at distance 1.
        convoyReachable = charaId == 0 ? 1 : 0;
        staffTargets.clear();
        neighbours.clear();
        danceTargets.clear();
        enemies.clear();
        talkList.clear();
        target = nullptr;
        targetIndex = 0;

        std::vector<Person*> adjacent;
        for (Person* r : units) {
            if (r == nullptr || r == this || r->HP == 0 || GetKyoriOfPerson(this, r) != 1) continue;
            // Units of any side at distance 1 go to adjacent for the talks, while neighbours keeps
            // those of side 0.
            adjacent.push_back(r);
            if (r->side == 0) {
                neighbours.push_back(r);
                if (r->charaId == 0) convoyReachable = 1;
            }
        }

        const int cls = GetJob();
        for (Person* n : neighbours) {
            if ((cls == 24 && n->acted != 0) || cls == 29) danceTargets.push_back(n);
        }

        SetAttackableEnemy(units);

        for (const TalkEntry& entry : mapTalks) {
            if (entry.speaker != charaId) continue;
            for (const Person* a : adjacent) {
                if (a->charaId != entry.listener) continue;
                if (entry.event < 1500) {
                    const int supportLevel = entry.event == 0 ? 1 : entry.event;
                    if (!SupportTalkDone(supportTable, entry.speaker, entry.listener, supportLevel))
                        talkList.push_back(entry);
                } else {
                    // A story conversation: its entry of the map's state row.
                    const int index = entry.event - 1500;
                    // Events 1500 to 1519 map to entries 0 to 19 of the row; higher ones are
                    // skipped before the row is read. Without a row the state counts as 0 and the
                    // talk is offered.
                    if (index >= 20) continue;
                    const int state = mapStateRow != nullptr ? mapStateRow[index] : 0;
                    if (state == 0) talkList.push_back(entry);
                }
            }
        }
    });
}

// ---- target cursor ----

void Person::NextTargetIndex(unsigned count) { DownNum(targetIndex, count); }

// DownNum is the step forward through the list and UpNum the step back, the reverse of what the
// names suggest for an index.
void Person::PrevTargetIndex(unsigned count) { UpNum(targetIndex, count); }

// Index 0 remains when nothing is equipped or no entry suits, so a result of 0 does not prove that
// the first unit is a fit target.
void Person::SetFirstTarget(const std::vector<Person*>& list, bool staff)
{
    targetIndex = 0;
    if (equipped == nullptr) return;
    const bool healing = IsKaihukuTue(equipped->name);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Person* u = list[i];
        if (u == nullptr || !equipped->CoversRange(GetKyoriOfPerson(this, u))) continue;
        if (IsStaff(equipped) != staff) continue;
        if (healing && u->HP >= u->GetMaxHP()) continue;
        targetIndex = static_cast<unsigned>(i);
        return;
    }
}

namespace {

// Steps the target index over `list` until the equipped staff suits the entry
// (see SetNextTueTarget), at most one full round.
void StepTueTarget(Person& unit, const std::vector<Person*>& list, bool staff, bool forward)
{
    const unsigned count = static_cast<unsigned>(list.size());
    // The index moves before it is tested, so the present target is looked at last. An empty list
    // skips the loop and leaves the index alone.
    for (unsigned round = 0; round < count; ++round) {
        if (forward) unit.NextTargetIndex(count);
        else unit.PrevTargetIndex(count);
        const Item* item = unit.equipped;
        // Outside staff use one plain step is the whole move; the checks below apply to staves.
        if (!staff || item == nullptr) return;
        if (unit.targetIndex >= count) continue;
        const Person* u = list[unit.targetIndex];
        if (u == nullptr || !item->CoversRange(GetKyoriOfPerson(&unit, u)) || !IsStaff(item)) continue;
        if (IsKaihukuTue(item->name) && u->HP == u->GetMaxHP()) continue;
        // This staff is for units that have already acted, so those still to act are passed over.
        if (item->name == kAgain && u->acted == 0) continue;
        return;
    }
}

} // namespace

void Person::SetNextTueTarget(const std::vector<Person*>& list, bool staff) { StepTueTarget(*this, list, staff, true); }

void Person::SetPrevTueTarget(const std::vector<Person*>& list, bool staff)
{
    StepTueTarget(*this, list, staff, false);
}

// Walks the items from the equipped one in either direction and equips the first that fits. It
// takes as many steps as there are items, so going forward with three and the middle one equipped
// it tries the third, the first, then the middle again. A false result leaves equipped unchanged.
bool Person::SetNextEquipItem(int d, const Person* targetUnit, bool forward, bool staff)
{
    return exlorn::Guard(Form::E, "PlayState::SetNextEquipItem", [&] {
        const auto at = std::find(items.begin(), items.end(), equipped);
        if (equipped == nullptr || at == items.end()) return false;
        const int count = static_cast<int>(items.size());
        int index = static_cast<int>(at - items.begin());
        for (int round = 0; round < count; ++round) {
            if (forward) DownNum(index, count);
            else UpNum(index, count);
            Item* item = items[static_cast<std::size_t>(index)];
            if (!CanEquip(item) || !item->CoversRange(d) || IsStaff(item) != staff) continue;
            if (targetUnit != nullptr && staff) {
                if (IsKaihukuTue(item->name) && targetUnit->HP >= targetUnit->GetMaxHP()) continue;
                if (item->name == kAgain && targetUnit->acted == 0) continue;
            }
            equipped = item;
            return true;
        }
        return false;
    });
}

bool Person::IsPluralItemInRange(int d, bool staff) const
{
    int found = 0;
    for (const Item* item : items) {
        if (item->CoversRange(d) && IsStaff(item) == staff && ++found >= 2) return true;
    }
    return false;
}

// ---- reach of the items, walking speed ----

namespace {

// The longest maximum (or shortest minimum) range over the items `unit` may
// use that are staves exactly when `staves` is set.
int ScanRange(const Person& unit, bool staves, bool longest)
{
    // The start values are also the result when no item matches: 0 for the longest and 99 for the
    // shortest, a span that contains no distance. Items of range 1 to 2 and 2 to 3 give 3 and 1.
    int best = longest ? 0 : 99;
    for (const Item* item : unit.items) {
        if (!unit.CanEquip(item) || IsStaff(item) != staves) continue;
        best = longest ? std::max(best, item->maxRange) : std::min(best, item->minRange);
    }
    return best;
}

int RangeOf(Person& unit, bool allItems, bool staves, bool lock, bool longest)
{
    // With lock false the item lock is not taken here, so the caller has to keep the items from
    // changing. A return added before the matching leave would keep the lock held.
    if (lock) EnterCriticalSection(&unit.itemLock);
    // With nothing equipped, or an item of the other sort, both ends stay 0, unlike the 99 that a
    // search over all items gives for a minimum without a match.
    int result = 0;
    if (allItems) {
        result = ScanRange(unit, staves, longest);
    } else if (unit.equipped != nullptr && IsStaff(unit.equipped) == staves) {
        result = longest ? unit.equipped->maxRange : unit.equipped->minRange;
    }
    if (lock) LeaveCriticalSection(&unit.itemLock);
    return result;
}

} // namespace

int Person::GetMaxRange(bool allItems, bool staves, bool lock) { return RangeOf(*this, allItems, staves, lock, true); }

int Person::GetMinRange(bool allItems, bool staves, bool lock) { return RangeOf(*this, allItems, staves, lock, false); }

double Person::GetMoveSpeed() const
{
    const int gameSpeed = Setting(SystemSettei::GAME_SPEED);
    // Setting 2 ignores the class and walks at 1.0. Setting 1 multiplies the class speed by 1.3,
    // so 0.5 becomes 0.65, and other values leave it as it is.
    if (gameSpeed == 2) return 1.0;
    const double walk = GetWalkSpeed(GetJob());
    return gameSpeed == 1 ? walk * 1.3 : walk;
}
