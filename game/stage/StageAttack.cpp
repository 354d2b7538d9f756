// The map scene's side of a fight: the target and weapon choice, the dance
// and talk cursors, whether the attacker's trio surrounds the target, and
// what the scene does once a battle has finished.
#include "stage/StageState.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"

using exlorn::Form;

bool StageState::IsTrioAttack()
{
    Person* unit = currentPerson;
    if (unit == nullptr || unit->target == nullptr) return false;
    const int group = GetTrioGroup(unit->name);
    if (group == 0) return false;

    // The four cells beside the target (its position truncated toward zero);
    // the attacker counts itself when it stands there.
    const int tx = static_cast<int>(unit->target->mapX);
    const int ty = static_cast<int>(unit->target->mapY);
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int count = 0;
    for (const auto& step : kSteps) {
        const Person* p = GetPersonOnMasu(tx + step[0], ty + step[1]);
        if (p != nullptr && GetTrioGroup(p->name) == group) ++count;
    }
    return count == 3;
}

// ---- target and weapon choice ----

namespace {

void CursorOnto(double* cursorX, double* cursorY, const Person* unit)
{
    if (unit == nullptr || cursorX == nullptr || cursorY == nullptr) return;
    *cursorX = RoundToCell(unit->mapX);
    *cursorY = RoundToCell(unit->mapY);
}

} // namespace

void StageState::SetBattleOfCurrent(bool staff)
{
    if (battle == nullptr || currentPerson == nullptr || units == nullptr) return;
    battle->SetBattle(currentPerson, currentPerson->target, *units, supportTable, MapId(), staff, IsTrioAttack());
}

void StageState::AttackChoiceMove(bool staff)
{
    exlorn::Guard(Form::A, "StageState::AttackChoiceMove", [&] {
        Person* unit = currentPerson;
        if (unit == nullptr) return;
        // 1. This staff revives a fallen unit: no target on the map.
        if (staff && unit->IsEquipItemName("オーム"_sj)) {
            mode = STAGE_REVIVE;
            gDecideLock = 1;
            return;
        }
        // 2. The list of the mode; an index outside it is a failure (at()).
        std::vector<Person*>& list = staff ? unit->staffTargets : unit->enemies;
        // 3. The first target.
        if (unit->target == nullptr) {
            unit->SetFirstTarget(list, staff);
            unit->target = list.at(unit->targetIndex);
            CursorOnto(cursorX, cursorY, unit->target);
            // The staff chosen in the staff window stays: only an attack
            // looks for a weapon by distance.
            if (!staff) unit->FindWeaponForKyori(GetKyoriOfPerson(unit, unit->target));
            SetBattleOfCurrent(staff);
        }
        // 4. Stepping through the targets.
        if (gCursorRepeatLock == 0 && list.size() >= 2) {
            bool stepped = true;
            if (PadHas(PAD_DOWN | PAD_RIGHT)) unit->SetNextTueTarget(list, staff);
            else if (PadHas(PAD_UP | PAD_LEFT)) unit->SetPrevTueTarget(list, staff);
            else stepped = false;
            if (stepped) {
                unit->target = list.at(unit->targetIndex);
                CursorOnto(cursorX, cursorY, unit->target);
                if (!staff) unit->FindWeaponForKyori(GetKyoriOfPerson(unit, unit->target));
                SetBattleOfCurrent(staff);
                gCursorRepeatLock = 1;
            }
        }
        // 5. The camera follows the cursor.
        ScrollCamera(*cursorX, *cursorY);
        // 6. The weapon or staff keys.
        if (AttackItemChoiceMove(staff)) SetBattleOfCurrent(staff);
        // 7. Decide: the next mode by the equipped item's name.
        if (unit->target == nullptr || !DecidePressed()) return;
        const std::string name = unit->equipped != nullptr ? unit->equipped->name : std::string();
        int next = STAGE_BATTLE;
        if (name == "ワープ"_sj && battle != nullptr && battle->destination.x == -1) next = STAGE_WARP_CELL;
        else if (name == "ハマーン"_sj) next = STAGE_REPAIR;
        else if (name == "レスキュー"_sj) next = STAGE_RESCUE;
        else if (name == "リザーブ"_sj && staff) next = STAGE_MASS_HEAL;
        if (next != STAGE_BATTLE) {
            mode = next;
            gDecideLock = 1;
            return;
        }
        PlayEffect(kSeDecide, 1);
        mode = STAGE_BATTLE;
        if (battle != nullptr) battle->MakeAttackList();
    });
}

bool StageState::AttackItemChoiceMove(bool staff)
{
    return exlorn::Guard(Form::A, "StageState::AttackItemChoiceMove", [&]() -> bool {
        Person* unit = currentPerson;
        if (unit == nullptr || unit->target == nullptr) return false;
        // 1-2. The equipped item must suit the distance and the mode.
        const int d = GetKyoriOfPerson(unit, unit->target);
        const Item* item = unit->equipped;
        const bool suits =
            item != nullptr && item->minRange <= d && item->maxRange >= d && (item->kind == BUKI_TUE) == staff;
        if (!suits) unit->SetNextEquipItem(d, unit->target, true, staff);
        bool changed = false;
        // 3. Back with Y or L.
        if ((PadHas(PAD_Y) && gYLock == 0) || (PadHas(PAD_L) && gLLock == 0)) {
            unit->SetNextEquipItem(d, unit->target, false, staff);
            if (staff && units != nullptr) unit->SetAttackableEnemy(*units);
            gYLock = 1;
            gLLock = 1;
            changed = true;
        }
        // 4. On with X or R.
        if ((PadHas(PAD_X) && gXLock == 0) || (PadHas(PAD_R) && gRLock == 0)) {
            unit->SetNextEquipItem(d, unit->target, true, staff);
            if (staff && units != nullptr) unit->SetAttackableEnemy(*units);
            gXLock = 1;
            gRLock = 1;
            changed = true;
        }
        return changed;
    });
}

void StageState::TargetChoice(std::vector<Person*>& list)
{
    Person* unit = currentPerson;
    if (unit == nullptr || list.empty()) return;
    if (unit->target == nullptr) {
        unit->target = list.at(unit->targetIndex);
        CursorOnto(cursorX, cursorY, unit->target);
    }
    if (gCursorRepeatLock != 0 || list.size() < 2) return;
    if (PadHas(PAD_DOWN | PAD_RIGHT)) unit->SetNextTueTarget(list, false);
    else if (PadHas(PAD_UP | PAD_LEFT)) unit->SetPrevTueTarget(list, false);
    else return;
    unit->target = list.at(unit->targetIndex);
    CursorOnto(cursorX, cursorY, unit->target);
    gCursorRepeatLock = 1;
}

void StageState::DanceChoiceMove()
{
    if (currentPerson == nullptr) return;
    TargetChoice(currentPerson->danceTargets);
    if (currentPerson->target == nullptr || !DecidePressed()) return;
    PlayWindowSound(kWindowSoundDecide);
    if (battle != nullptr && units != nullptr)
        battle->SetBattle(currentPerson, currentPerson->target, *units, supportTable, MapId(), true, false);
    mode = STAGE_BATTLE;
    if (battle != nullptr) battle->MakeAttackList();
    gDecideLock = 1;
}

void StageState::TalkMove()
{
    exlorn::Guard(Form::A, "StageState::TalkMove", [&] {
        Person* unit = currentPerson;
        if (unit == nullptr) return;
        const std::vector<TalkEntry>& list = unit->talkList;
        // 1. The first listener.
        if (unit->target == nullptr) {
            unit->target = GetPersonFromId(list.at(unit->targetIndex).listener);
            CursorOnto(cursorX, cursorY, unit->target);
        }
        // 2. Stepping through the talks.
        if (gCursorRepeatLock == 0 && list.size() >= 2) {
            bool stepped = true;
            const auto count = static_cast<unsigned>(list.size());
            if (PadHas(PAD_DOWN | PAD_RIGHT)) unit->NextTargetIndex(count);
            else if (PadHas(PAD_UP | PAD_LEFT)) unit->PrevTargetIndex(count);
            else stepped = false;
            if (stepped) {
                unit->target = GetPersonFromId(list.at(unit->targetIndex).listener);
                CursorOnto(cursorX, cursorY, unit->target);
                gCursorRepeatLock = 1;
            }
        }
        // 3. Decide: the talk runs.
        if (unit->target == nullptr || !DecidePressed()) return;
        PlayWindowSound(kWindowSoundDecide);
        const TalkEntry entry = list.at(unit->targetIndex);
        Person* listener = unit->target;
        ArriveMasu(unit);
        const int n = entry.event;
        if (n >= 1500) {
            ExeStageEvent(n);
            SetTalkFlag(n, 1);
        } else {
            SetEventLabel(unit->name + "_" + listener->name + "_" + std::to_string(n));
            const int a = unit->charaId, b = listener->charaId;
            if (supportTable != nullptr && n > 0 && n <= 3 && ShienkaiwaTable::IsChara(a) &&
                ShienkaiwaTable::IsChara(b)) {
                supportTable->Done(a, b, n - 1) = 1;
                supportTable->Done(b, a, n - 1) = 1;
            }
        }
        gDecideLock = 1;
    });
}

// ---- after the battle ----

namespace {

// The item leaves the unit's list and is deleted when it has no uses left;
// the unit then equips the first item it may use, or nothing.
void DropSpentWeapon(Person* unit)
{
    if (unit == nullptr || unit->equipped == nullptr || unit->equipped->usesLeft > 0) return;
    Item* spent = unit->equipped;
    // Only an item of the unit's own list is destroyed (a fallen player
    // unit's items have gone to the convoy).
    if (std::find(unit->items.begin(), unit->items.end(), spent) == unit->items.end()) return;
    unit->RemoveItem(spent);
    delete spent;
    Item* first = unit->GetFirstEquipItem();
    unit->equipped = first != nullptr && unit->CanEquip(first) ? first : nullptr;
}

} // namespace

void StageState::AfterBattleMove()
{
    if (battle == nullptr) return;
    // 1. No range worker runs while the units change.
    ReapRangeThreads(true);
    // 2. No warp cell, no repair item.
    battle->destination = Zahyou{-1, -1, 0, battle->destination.kind};
    battle->repairTarget = nullptr;
    // 3. The map music back where it was.
    if (battle->staffUse == 0) PlayPreviousSound();
    // 4. The fighters.
    Person* a = currentPerson != nullptr ? currentPerson : battle->attacker;
    if (a == nullptr) return;
    Person* d = a->target != nullptr ? a->target : battle->defender;
    if (a->equipped != nullptr) a->equipped->ClearBullets();
    if (d != nullptr && d->equipped != nullptr) d->equipped->ClearBullets();
    ReleaseImagesIfLowVram(6400000);
    // 5. Weapon experience; the defender's rise wins the message.
    // Where the scene goes once both units are settled: the free cursor, or
    // the messages and the discard choice the steps below queue.
    int next = STAGE_NORMAL;
    Person* leveller = nullptr;
    const bool staffUse = battle->staffUse != 0;
    if (a->HP == 0) {
        RemoveDefeatedPerson(a, d);
    } else if (a->side == 0 && (!staffUse || (a->GetJob() != JOB_ODORIKO && a->job != JOB_COMMAND))) {
        if (a->AddBukiEx()) leveller = a;
    }
    if (d != nullptr && d != a) {
        if (d->HP == 0) {
            RemoveDefeatedPerson(d, a);
        } else if (d->side == 0 && d->equipped != nullptr && d->equipped->CoversRange(GetKyoriOfPerson(a, d)) &&
                   d->equipped->kind != BUKI_TUE && !staffUse) {
            if (d->AddBukiEx()) leveller = d;
        }
    }
    // 6. The weapon level message.
    if (leveller != nullptr && leveller->equipped != nullptr) {
        const int kind = leveller->equipped->kind;
        const int level = leveller->GetBukiLevels(false)[kind];
        messageQueue.push_back(FormatTranslated("%sの%sの武器レベルが%sになった"_sj, Translate(leveller->name).c_str(),
                                                Translate(GetBukiTypeName(kind, 3)).c_str(),
                                                ConvertForBukiLevelToString(static_cast<unsigned>(level), true)));
        mode = next = STAGE_MESSAGE;
    }
    // 7. A weapon that broke.
    for (const AttackField* strike : battle->strikes) {
        if (strike == nullptr || strike->brokenWeaponName.empty()) continue;
        messageQueue.push_back(FormatTranslated("%sは壊れてしまった"_sj, Translate(strike->brokenWeaponName).c_str()));
        mode = next = STAGE_MESSAGE;
        break;
    }
    // 8. The item a defeated unit dropped.
    Person* receiver = phase == 1 ? a : d;
    if (battle->droppedItem != nullptr && receiver != nullptr) {
        Item* item = battle->droppedItem;
        battle->droppedItem = nullptr;
        receiver->AddItem(item);
        messageQueue.push_back(FormatTranslated("%sを手に入れた"_sj, Translate(item->name).c_str()));
        mode = next = STAGE_MESSAGE;
        if (receiver->items.size() > 5) {
            mode = next = STAGE_ITEM_OVER;
            messageQueue.clear();
        }
    }
    // 9. Where the scene goes once both units are settled.
    savedMode = next;
    // 10. Spent weapons go.
    DropSpentWeapon(a);
    if (d != a) DropSpentWeapon(d);
    // 11. Both settle on their cells.
    if (d != nullptr) d->facing = 4;
    ArriveMasu(a);
    // 12. A defender without valid ranges settles too, keeping its flags.
    if (d != nullptr && d != a && d->rangesValid == 0) {
        d->warpCells.clear();
        const unsigned char acted = d->acted, undo = d->undoAllowed;
        ArriveMasu(d);
        d->acted = acted;
        d->undoAllowed = undo;
    }
    // 13. The battle ends.
    battle->attacker = nullptr;
    battle->defender = nullptr;
    mode = savedMode;
    // The discard choice is the receiver's.
    if (next == STAGE_ITEM_OVER) currentPerson = receiver;
}
