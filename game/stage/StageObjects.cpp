// The map's physical objects and the staff steps that need more than a
// target unit: doors, drawbridges and chests opened with keys or by thieves;
// the staff window, the warp destination, the item to repair, the cell a
// rescued unit is brought to and the fallen unit to revive.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Exlorn.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/MessageWaku.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

constexpr int kThiefClass = 25;
constexpr int kKeylessChara = 17; // opens chests with his own hands
constexpr int kOpenedChestTile = 3324;
constexpr int kLoweredBridgeTile = 3105;
constexpr int kMaxItems = 5;
constexpr int kReviveRows = 7;
constexpr int kRowHeight = 25;

// "stage open KIND X Y KEY LEFT [ITEM]"
void TraceOpen(const char* kind, int x, int y, int key, int left, const int* item = nullptr)
{
    // item is a pointer so that null can mean no item field at all; an empty chest passes -1 and
    // still gets the field.
    std::string line = std::string("stage open ") + kind + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(key) + " " + std::to_string(left);
    if (item != nullptr) line += " " + std::to_string(*item);
    trace::Line(line);
}

// The staff window and the repair list: centred at (320, 200), 300 wide,
// open with the cursor on the first row.
void OpenListWindow(CommandWaku* window)
{
    window->centreX = 320;
    window->centreY = 200;
    // The height comes from the number of rows, so the window must be filled first: 4 entries give
    // 100.
    window->SetTargetSize(300, kRowHeight * window->EntryCount());
    window->cursor = 0;
}

// A list window not yet filled for this step (a reset empties it).
bool NotFilled(const CommandWaku* window) { return window->EntryCount() == 0; }

// Up and down over the window's rows with wrap-around and the cursor sound.
void MoveListCursor(CommandWaku* window)
{
    if (gCursorRepeatLock != 0) return;
    if ((gPadState & PAD_UP) != 0) {
        UpNum(window->cursor, window->EntryCount());
        gCursorRepeatLock = 1;
    } else if ((gPadState & PAD_DOWN) != 0) {
        DownNum(window->cursor, window->EntryCount());
        gCursorRepeatLock = 1;
    }
}

// The block of map 6 that a warp may not reach.
bool InWarpBlock(int mapId, int x, int y) { return mapId == 6 && x >= 18 && x <= 29 && y >= 0 && y <= 6; }

// The entries hold untyped pointers, so this fits windows filled through AddItemCommand. An empty
// window gives null.
Item* ItemOfRow(const CommandWaku* window)
{
    if (window->cursor < 0 || window->cursor >= window->EntryCount()) return nullptr;
    return static_cast<Item*>(window->commands[window->cursor].pointer);
}

} // namespace

// Finds and spends the key for an opening. Both results stay -1 when no key is used, and usesLeft
// is also -1 when the key is used up. A door or bridge key is preferred to the master key; chests
// look for the master key alone.
void StageState::UseKey(Person* unit, KeyUse what, int& keyCode, int& usesLeft)
{
    keyCode = -1;
    usesLeft = -1;
    if (unit == nullptr || unit->GetJob() == kThiefClass) return;
    if (what == KeyUse::Chest && unit->charaId == kKeylessChara) return;
    if (what != KeyUse::Chest) {
        Item* own = unit->GetItemFromName(what == KeyUse::Door ? "扉のカギ"_sj : "跳ね橋のカギ"_sj);
        if (own != nullptr) {
            // A door or drawbridge key opens one thing, whatever uses it has.
            keyCode = own->code;
            // Taken off the unit before it is deleted, so that the item list is not left with a
            // dead pointer.
            unit->RemoveItem(own);
            delete own;
            return;
        }
    }
    Item* master = unit->GetItemFromName("万能カギ"_sj);
    if (master == nullptr) return;
    keyCode = master->code;
    // Read before UseUpItem, because the key may not exist after its last use. With 1 use left,
    // usesLeft therefore stays -1 and master is not read again.
    const bool last = master->usesLeft == 1;
    unit->UseUpItem(master);
    if (!last) usesLeft = master->usesLeft;
}

void StageState::DoorMove()
{
    exlorn::Guard(Form::A, "StageState::DoorMove", [&] {
        int x = 0, y = 0;
        // FindDoorBeside answers 1 for a door and 2 for a drawbridge, and x and y then name the
        // cell to open.
        if (currentPerson == nullptr || FindDoorBeside(x, y) != 1) {
            CExlorn log;
            log.WriteLog("StageState::DoorMove: no door beside the unit; back to its menu");
            mode = STAGE_PERSON_COMMAND;
            return;
        }
        Person* unit = currentPerson;
        int key = -1, left = -1;
        // A thief leaves key at -1 and the door opens all the same; here the two numbers serve the
        // trace.
        UseKey(unit, KeyUse::Door, key, left);
        PlaySe(kSeOpen, false);
        terrain->SetMasIndex(2, x, y, 0);
        TraceOpen("door", x, y, key, left);
        ArriveMasu(unit);
        // Comes after the tile has been cleared, so that the ranges near it are reset with the
        // door already open.
        ResetRangeNearMasu(x, y);
        if (MapId() == 17) {
            // The room behind the door comes into view.
            for (int cx = x - 4; cx <= x + 4; ++cx) {
                // The area is nine columns wide and covers the four rows before the door's own:
                // for a door at (10, 8), x runs from 6 to 14 and y from 4 to 7. The check below
                // cuts off what lies outside the map.
                for (int cy = y - 4; cy <= y - 1; ++cy) {
                    if (cx < 0 || cy < 0 || cx >= terrain->Width() || cy >= terrain->Height()) continue;
                    terrain->SetMasIndex(5, cx, cy, 0);
                }
            }
        }
    });
}

void StageState::HanebashiMove()
{
    exlorn::Guard(Form::A, "StageState::HanebashiMove", [&] {
        int x = 0, y = 0;
        if (currentPerson == nullptr || FindDoorBeside(x, y) != 2) {
            CExlorn log;
            log.WriteLog("StageState::HanebashiMove: no drawbridge beside the unit; back to its menu");
            mode = STAGE_PERSON_COMMAND;
            return;
        }
        Person* unit = currentPerson;
        int key = -1, left = -1;
        UseKey(unit, KeyUse::Bridge, key, left);
        PlaySe(kSeOpen, false);
        // One cell changes twice: what stood under index 2 goes, as with a door, and the lowered
        // bridge is put under index 1.
        terrain->SetMasIndex(2, x, y, 0);
        terrain->SetMasIndex(1, x, y, kLoweredBridgeTile);
        TraceOpen("bridge", x, y, key, left);
        ArriveMasu(unit);
        ResetRangeNearMasu(x, y);
    });
}

// Opens the chest on the unit's own cell, unlike doors and bridges, which lie beside it. The new
// item either passes to the unit or, when its code is unknown, is deleted.
void StageState::TakarabakoMove()
{
    exlorn::Guard(Form::A, "StageState::TakarabakoMove", [&] {
        Person* unit = currentPerson;
        if (unit == nullptr || terrain == nullptr) {
            mode = STAGE_NORMAL;
            return;
        }
        const int x = RoundToCell(unit->mapX), y = RoundToCell(unit->mapY);
        int key = -1, left = -1;
        UseKey(unit, KeyUse::Chest, key, left);
        PlaySe(kSeOpen, false);
        terrain->SetMasIndex(2, x, y, kOpenedChestTile);
        const int code = terrain->GetMasIndex4(x, y);
        Item* item = new Item(code);
        if (item->name.empty()) {
            // The map script names an item the table does not know (the item
            // has written its line to the trail): the chest was empty.
            delete item;
            const int none = -1;
            TraceOpen("chest", x, y, key, left, &none);
            ArriveMasu(unit);
            return;
        }
        unit->AddItem(item);
        TraceOpen("chest", x, y, key, left, &code);
        // The item is already added, so a unit that held five now has six, and 6 > 5 leads to
        // STAGE_ITEM_OVER. That way out skips both the message and ArriveMasu.
        if (static_cast<int>(unit->items.size()) > kMaxItems) {
            mode = STAGE_ITEM_OVER;
            return;
        }
        delete message;
        // Cleared at once, so that no dead pointer is left if building the new message throws.
        message = nullptr;
        if (unit->side != 0) {
            message = new MessageWaku(FormatTranslated("%sを取られてしまった"_sj, Translate(item->name).c_str()));
            item->dropFlag = 1;
            PlaySe(kSeStolen, false);
        } else {
            message = new MessageWaku(FormatTranslated("%sを手に入れた"_sj, Translate(item->name).c_str()));
        }
        ArriveMasu(unit);
        // Set after ArriveMasu, so the message comes next whatever mode that call leaves.
        mode = STAGE_MESSAGE;
    });
}

// Fills the staff window when it is empty, then serves it call by call. A staff is listed when at
// least one of the unit's staffTargets is within its range and fits its effect.
void StageState::TueChoiceMove()
{
    exlorn::Guard(Form::A, "StageState::TueChoiceMove", [&] {
        Person* unit = currentPerson;
        if (unit == nullptr) return;
        if (NotFilled(staffWindow)) {
            staffWindow->ClearCommands();
            for (Item* item : unit->items) {
                if (item->kind != BUKI_TUE) continue;
                for (const Person* target : unit->staffTargets) {
                    const int d = GetKyoriOfPerson(unit, target);
                    if (d < item->minRange || d > item->maxRange) continue;
                    // Range alone decides, except that アゲイン needs a target that has acted and a
                    // healing staff one with HP below its maximum.
                    bool fits = true;
                    if (item->name == "アゲイン"_sj) fits = target->acted != 0;
                    else if (IsKaihukuTue(item->name)) fits = target->HP < target->GetMaxHP();
                    if (fits) {
                        staffWindow->AddItemCommand(item);
                        // One fitting target is enough; going on could list the same staff again.
                        break;
                    }
                }
            }
            OpenListWindow(staffWindow);
        }
        if (DecidePressed()) {
            gDecideLock = 1;
            // Read before the Reset below, which empties the rows it comes from.
            Item* staff = ItemOfRow(staffWindow);
            if (staff != nullptr) unit->SetEquipItem(staff, true);
            staffWindow->Reset(false);
            mode = STAGE_STAFF_CHOICE;
            return;
        }
        MoveListCursor(staffWindow);
    });
}

void StageState::WarpMasuChoiceMove()
{
    exlorn::Guard(Form::A, "StageState::WarpMasuChoiceMove", [&] {
        CursorMove(gPadState);
        Person* warped = currentPerson != nullptr ? currentPerson->target : nullptr;
        if (warped == nullptr || terrain == nullptr) return;
        const int m = MapId();
        // Filled once and then kept on the warped unit, whose own ability to enter a cell counts,
        // not that of currentPerson. If no cell qualifies, the next call searches the map again.
        if (warped->warpCells.empty()) {
            for (int y = 0; y < terrain->Height(); ++y) {
                for (int x = 0; x < terrain->Width(); ++x) {
                    if (InWarpBlock(m, x, y) || GetPersonOnMasu(x, y) != nullptr) continue;
                    if (IsEnterableMasu(warped, terrain->GetMasChikei(x, y, true), x, y))
                        warped->warpCells.push_back(Zahyou{x, y, 0, 0});
                }
            }
        }
        if (!DecidePressed()) return;
        gDecideLock = 1;
        const int x = RoundToCell(*cursorX), y = RoundToCell(*cursorY);
        // The cell is tested afresh instead of being looked up in warpCells, with the same block
        // of map 6 left out. After a refused press the step stays open.
        if (InWarpBlock(m, x, y) || !IsFreeEnterableMasu(x, y, warped)) return;
        battle->destination = Zahyou{x, y, 0, 0};
        mode = STAGE_BATTLE;
        battle->MakeAttackList();
    });
}

void StageState::RepairMove()
{
    exlorn::Guard(Form::A, "StageState::RepairMove", [&] {
        Person* target = currentPerson != nullptr ? currentPerson->target : nullptr;
        if (target == nullptr) return;
        if (NotFilled(itemWindow)) {
            itemWindow->ClearCommands();
            for (Item* item : target->items) {
                // An item is listed once a use is gone: 19 of 20 qualifies, 20 of 20 does not.
                if (item->name != "ハマーン"_sj && item->kind != Item::kNoWeaponKind && item->usesLeft < item->uses)
                    itemWindow->AddItemCommand(item);
            }
            // An empty window would count as not yet filled on the next call, so the step is
            // cancelled instead.
            if (itemWindow->EntryCount() == 0) {
                Cancel();
                return;
            }
            OpenListWindow(itemWindow);
        }
        if (DecidePressed()) {
            gDecideLock = 1;
            battle->repairTarget = ItemOfRow(itemWindow);
            mode = STAGE_BATTLE;
            battle->MakeAttackList();
            itemWindow->Reset(false);
            return;
        }
        MoveListCursor(itemWindow);
    });
}

// Needs no choice by the player: the cell GetSpaceArroundPerson finds near the unit becomes the
// destination. ReviveMove ends through here as well, with the revived unit as target.
void StageState::RescueMove()
{
    exlorn::Guard(Form::A, "StageState::RescueMove", [&] {
        Person* unit = currentPerson;
        Person* target = unit != nullptr ? unit->target : nullptr;
        int x = 0, y = 0;
        // target is null whenever unit is, so the short circuit keeps unit->mapX from being read
        // through a null pointer.
        if (target == nullptr ||
            !GetSpaceArroundPerson(RoundToCell(unit->mapX), RoundToCell(unit->mapY), x, y, target, false)) {
            // Nowhere to bring it: as if the step had been cancelled.
            Cancel();
            return;
        }
        battle->destination = Zahyou{x, y, 0, 0};
        mode = STAGE_BATTLE;
        battle->MakeAttackList();
        gDecideLock = 1;
    });
}

// Appends in list order and does not clear out first.
void StageState::CollectFallenPersons(std::vector<Person*>& out, const std::vector<Person*>& list)
{
    for (Person* p : list) {
        if (p != nullptr && p->HP == 0 && p->side == 0) out.push_back(p);
    }
}

// Searches fallenUnits without regard to HP or side and gives the first match; null also when
// there is no list.
Person* StageState::FindPersonByName(const std::string& name)
{
    if (fallenUnits == nullptr) return nullptr;
    for (Person* p : *fallenUnits) {
        if (p != nullptr && p->name == name) return p;
    }
    return nullptr;
}

// Writes seven rows in any case, padded with empty names and null pointers. EntryCount therefore
// says nothing about how many units have fallen; the return value tells whether there are any.
bool StageState::FillReviveWindow()
{
    std::vector<Person*> fallen;
    if (fallenUnits != nullptr) CollectFallenPersons(fallen, *fallenUnits);
    itemActionWindow->ClearCommands();
    for (int row = 0; row < kReviveRows; ++row) {
        // With 9 fallen units and scroll 2 the rows show indexes 2 to 8; with 3 units and scroll
        // 0, rows 3 to 6 are padding.
        const int index = itemActionWindow->scroll + row;
        Person* p = index < static_cast<int>(fallen.size()) ? fallen[index] : nullptr;
        itemActionWindow->AddCommand(CommandEntry{p != nullptr ? p->name : std::string(), 0, p});
    }
    return !fallen.empty();
}

void StageState::ReviveMove()
{
    exlorn::Guard(Form::A, "StageState::ReviveMove", [&] {
        ReapRangeThreads(true);
        Person* reviver = currentPerson;
        if (reviver == nullptr) return;
        if (NotFilled(itemActionWindow)) {
            itemActionWindow->scroll = 0;
            if (!FillReviveWindow()) {
                Cancel();
                return;
            }
            itemActionWindow->SetTargetSize(150, kRowHeight * kReviveRows);
            itemActionWindow->cursor = 0;
        }
        std::vector<Person*> fallen;
        // Collected anew in each call, since the window holds just the rows shown and scrolling
        // needs the full count.
        if (fallenUnits != nullptr) CollectFallenPersons(fallen, *fallenUnits);
        const int total = static_cast<int>(fallen.size());

        if (DecidePressed()) {
            gDecideLock = 1;
            Person* chosen = nullptr;
            if (itemActionWindow->cursor >= 0 && itemActionWindow->cursor < itemActionWindow->EntryCount())
                chosen = static_cast<Person*>(itemActionWindow->commands[itemActionWindow->cursor].pointer);
            // A padding row holds null. The press is then ignored and the list stays open.
            if (chosen == nullptr || chosen->HP != 0) return;
            int x = 0, y = 0;
            if (!GetSpaceArroundPerson(RoundToCell(reviver->mapX), RoundToCell(reviver->mapY), x, y, chosen, false)) {
                // No free cell beside the reviver: nothing is spent.
                Cancel();
                return;
            }
            // Done once a free cell is known. With HP at 1 the unit no longer passes
            // CollectFallenPersons.
            chosen->SetHP(1, true);
            // The unit may still be in units; the search prevents a second entry.
            if (units != nullptr && std::find(units->begin(), units->end(), chosen) == units->end())
                units->push_back(chosen);
            for (Item* item : chosen->items) delete item;
            chosen->items.clear();
            // Cleared along with the items, since it could still point to one of those deleted.
            chosen->equipped = nullptr;
            // RescueMove takes the unit to place from here, so this must come before that call.
            reviver->target = chosen;
            if (units != nullptr)
                battle->SetBattle(reviver, chosen, *units, supportTable, MapId(), true, IsTrioAttack());
            itemActionWindow->Reset();
            RescueMove();
            return;
        }
        if (gCursorRepeatLock != 0 || total == 0) return;
        // Both are references into the window, so the changes below reach it directly and
        // FillReviveWindow reads the new scroll.
        int& reviveCursor = itemActionWindow->cursor;
        int& scroll = itemActionWindow->scroll;
        if ((gPadState & PAD_UP) != 0) {
            scroll = itemActionWindow->CursorUp(false, scroll, kReviveRows, total);
            PlayWindowSound(0);
            FillReviveWindow();
            gCursorRepeatLock = 1;
        } else if ((gPadState & PAD_DOWN) != 0) {
            // Down over the fallen units only: the cursor to the last row shown,
            // then the rows scroll, then back to the first.
            if (reviveCursor < kReviveRows - 1 && scroll + reviveCursor + 1 < total) {
                // With 9 fallen units the cursor goes from row 0 to 6, then scroll from 0 to 2,
                // then both return to 0. With 3 units the cursor goes back to 0 after row 2, so it
                // does not enter the padding.
                ++reviveCursor;
            } else if (scroll + kReviveRows < total) {
                ++scroll;
            } else {
                reviveCursor = 0;
                scroll = 0;
            }
            PlayWindowSound(0);
            FillReviveWindow();
            gCursorRepeatLock = 1;
        }
    });
}
