// The map scene's phase flow after the banner: the heal queue and the
// reinforcements' display.
#include "stage/StageState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ExlornGuard.h"

#include "battle/AttackState.h"
#include "core/GameFunctions.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/Trace.h"
#include "rules/Person.h"

namespace {

// Stands for every unit not on the player's side in IsCharaAlive.
constexpr int kAnyEnemy = 200;

constexpr int kHealApply = 30;   // the heal lands on this frame of its entry
constexpr int kHealDwell = 1000; // the counter jumps here once the shown HP has caught up
constexpr int kHealEnd = 1029;   // and the entry ends 30 frames later

// Reinforcements: the cursor goes to the cell, the unit is placed, the next one.
constexpr int kEngunCursor = 1;
constexpr int kEngunPlace = 30;
constexpr int kEngunNext = 60;

} // namespace

// ---- the heal queue (mode 38) ----

void StageState::KaihukuMove()
{
    ScrollCamera(*cursorX, *cursorY);
    while (healIndex < static_cast<int>(healQueue.size())) {
        const KaihukuEntry& entry = healQueue[healIndex];
        Person* unit = entry.unit;
        if (healCounter == 0 && unit->shownHP == unit->GetMaxHP()) {
            // Whole already: no pause for it.
            ++healIndex;
            continue;
        }
        if (healCounter == 1) SetCursorToPerson(unit);
        if (healCounter == kHealApply && unit->HP < unit->GetMaxHP()) {
            if (savedMode == STAGE_MASS_HEAL) PlaySe(kSeHeal, false);
            unit->SetHP(static_cast<long long>(unit->HP) + entry.amount, false);
            trace::Fields("stage heal",
                          {unit->GetMasX(), unit->GetMasY(), unit->side, entry.amount, unit->HP, unit->GetMaxHP()});
        }
        ++healCounter;
        if (unit->shownHP == unit->HP) {
            if (healCounter > kHealApply && healCounter < kHealDwell) {
                healCounter = kHealDwell;
            } else if (healCounter > kHealEnd) {
                ++healIndex;
                healCounter = 0;
            }
        }
        return;
    }

    healQueue.clear();
    healIndex = 0;
    healCounter = 0;
    if (savedMode == STAGE_MASS_HEAL && currentPerson != nullptr && units != nullptr) {
        // The staff's use and experience run as a battle of the unit on itself.
        Person* unit = currentPerson;
        unit->target = unit;
        SetCursorToPerson(unit);
        battle->SetBattle(unit, unit, *units, supportTable, MapId(), true, IsTrioAttack());
        mode = STAGE_BATTLE;
        savedMode = STAGE_NORMAL;
        battle->MakeAttackList();
        return;
    }
    mode = STAGE_NORMAL;
    if (phase == 0) {
        if (IsCharaAlive(kAnyEnemy, true)) {
            mode = STAGE_ENGUN;
            QueueEngun();
        }
    } else if (Setting(SystemSettei::AUTO_CURSOR) != 0) {
        if (Person* leader = GetPersonFromId(0)) SetCursorToPerson(leader);
    }
}

// ---- reinforcements (mode 43) ----

void StageState::EngunMove()
{
    ScrollCamera(*cursorX, *cursorY);
    rangesStarted = 0;
    if (engunIndex < static_cast<int>(engunQueue.size())) {
        const Engun& entry = engunQueue[engunIndex];
        ++engunCounter;
        if (engunCounter == kEngunCursor) {
            *cursorX = entry.x;
            *cursorY = entry.y;
        } else if (engunCounter == kEngunPlace) {
            mode = STAGE_ENGUN_PLACE;
        } else if (engunCounter == kEngunNext) {
            ++engunIndex;
            engunCounter = 0;
        }
        return;
    }
    engunQueue.clear();
    engunIndex = 0;
    engunCounter = 0;
    mode = STAGE_NORMAL;
}

const Engun* StageState::PendingEngun() const
{
    if (engunIndex < 0 || engunIndex >= static_cast<int>(engunQueue.size())) return nullptr;
    return &engunQueue[static_cast<std::size_t>(engunIndex)];
}

void StageState::EnterHeals(std::vector<KaihukuEntry> heals)
{
    healQueue = std::move(heals);
    healIndex = 0;
    healCounter = 0;
}

void StageState::EnterEngunPlace(std::vector<Engun> queue, int index)
{
    engunQueue = std::move(queue);
    engunIndex = index;
    mode = STAGE_ENGUN_PLACE;
}
