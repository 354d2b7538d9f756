// The map scene's item steps: the item window (mode 16) and the actions of a
// chosen item (mode 19), unequip (21), discard (22), use (39), the trade
// partner (14) and the trade window (23), the convoy (17), and the visit of a
// house or village (27).
#include <stdexcept>
#include <string>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/StageState.h"
#include "stage/YusouChange.h"

using exlorn::Form;

namespace {

constexpr int kRowHeight = 25;

// A window holds no rows and has shrunk shut.
bool IsClosed(const CommandWaku* window)
{
    return window == nullptr || (window->EntryCount() == 0 && window->IsShut());
}

// The item at the item window's cursor; a cursor outside the unit's list is
// a failure of the step (the window only shows rows of existing items).
Item* ItemAtCursor(const Person* unit, const ItemCommandWaku* window)
{
    const int row = window != nullptr ? window->cursor : -1;
    if (unit == nullptr || row < 0 || row >= static_cast<int>(unit->items.size()))
        throw std::out_of_range("item window cursor outside the unit's items");
    return unit->items[static_cast<std::size_t>(row)];
}

// One row of the use table: the item's name, what it does to the unit, the
// message (none for the herb and the class change).
struct UseRule {
    const char* name;
    void (*apply)(Person&);
    const char* message;
};

const std::vector<UseRule>& UseRules()
{
    static const std::vector<UseRule> rules = {
        {"きずぐすり"_sj, nullptr, nullptr},
        {"聖水"_sj, [](Person& p) { p.resistanceBonus = 6; }, "魔法防御が一時的に上がった"_sj},
        {"パワーリング"_sj, [](Person& p) { p.strength += 2; }, "力が２上がった"_sj},
        {"スピードリング"_sj, [](Person& p) { p.speed += 2; }, "速さが２上がった"_sj},
        {"竜の盾"_sj, [](Person& p) { p.defence += 2; }, "守備が２上がった"_sj},
        {"ブーツ"_sj, [](Person& p) { p.move += 2; }, "移動力が２上がった"_sj},
        {"魔除け"_sj, [](Person& p) { p.resistance += 2; }, "魔法防御力が２上がった"_sj},
        {"秘伝書"_sj, [](Person& p) { p.skill += 2; }, "技が２上がった"_sj},
        {ITEM_PERSONAL_ROBE, [](Person& p) { p.maxHP += 7; }, "最大ＨＰが７上がった"_sj},
        {"精霊の粉"_sj, [](Person& p) { p.magic += 2; }, "魔力が２上がった"_sj},
        {"女神像"_sj, [](Person& p) { p.luck += 2; }, "幸運が２上がった"_sj},
        {ITEM_PERSONAL_DRINK,
         [](Person& p) {
             p.strength += 1;
             p.speed += 1;
             p.skill += 1;
             p.defence += 1;
             p.resistance += 1;
             p.luck += 1;
         },
         "力、技、速さ、幸運、守備、魔防が１上がった"_sj},
        {"マスタープルフ"_sj, nullptr, nullptr},
    };
    return rules;
}

CommandEntry Entry(const char* text, int mode, int kind) { return CommandEntry{text, mode, nullptr, kind}; }

} // namespace

// ---- the item window and its actions ----

void StageState::ItemChoiceMove()
{
    exlorn::Guard(Form::A, "StageState::ItemChoiceMove", [&] {
        if (currentPerson == nullptr || itemWindow == nullptr) return;
        // The window is filled whenever it holds no rows (at the first
        // frame, and after a discard emptied it).
        if (itemWindow->EntryCount() == 0) {
            if (currentPerson->items.empty()) {
                Cancel();
                return;
            }
            for (Item* item : currentPerson->items) itemWindow->AddItemCommand(item);
            itemWindow->SetTargetSize(300, kRowHeight * itemWindow->EntryCount());
            itemWindow->cellCount = 1;
            itemWindow->cursor = 0;
            itemWindow->active = 1;
        }
        ItemWakuMove(itemWindow);
    });
}

void StageState::ItemWakuMove(ItemCommandWaku* window)
{
    const int count = window != nullptr ? window->EntryCount() : 0;
    if (count == 0) return;
    if (DecidePressed()) {
        mode = STAGE_ITEM_SELECTED;
        gDecideLock = 1;
    } else if (gPadState == PAD_DOWN) {
        window->cursor = window->cursor + 1 >= count ? 0 : window->cursor + 1;
        gCursorRepeatLock = 1;
    } else if (gPadState == PAD_UP) {
        window->cursor = window->cursor <= 0 ? count - 1 : window->cursor - 1;
        gCursorRepeatLock = 1;
    }
}

std::vector<CommandEntry> StageState::ItemMenuEntries(Person* unit, Item* item)
{
    std::vector<CommandEntry> entries;
    if (unit == nullptr) return entries;
    if (item != nullptr && item != unit->equipped && (unit->CanEquip(item) || unit->CanUseItem(item))) {
        if (item->kind >= BUKI_KEN && item->kind <= BUKI_TUE) entries.push_back(Entry("装備"_sj, STAGE_EQUIP, 1));
        else if (item->kind == Item::kNoWeaponKind) entries.push_back(Entry("使う"_sj, STAGE_ITEM_USE, 4));
    }
    if (item != nullptr && item == unit->equipped) entries.push_back(Entry("外す"_sj, STAGE_UNEQUIP, 1));
    if (!unit->neighbours.empty()) entries.push_back(Entry("交換"_sj, STAGE_TRADE_PARTNER, 4));
    if (unit->convoyReachable != 0) entries.push_back(Entry("輸送隊"_sj, STAGE_CONVOY, 4));
    entries.push_back(Entry("捨てる"_sj, STAGE_DISCARD_CONFIRM, 1));
    return entries;
}

void StageState::ItemSelectedMove()
{
    exlorn::Guard(Form::A, "StageState::ItemSelectedMove", [&] {
        if (currentPerson == nullptr || itemActionWindow == nullptr) return;
        // The menu is built for the chosen item whenever it holds no rows.
        if (itemActionWindow->EntryCount() == 0) {
            const std::vector<CommandEntry> entries =
                ItemMenuEntries(currentPerson, ItemAtCursor(currentPerson, itemWindow));
            std::string line = "stage menu item";
            for (const CommandEntry& entry : entries) {
                itemActionWindow->AddCommand(entry);
                line += " " + std::to_string(entry.value);
            }
            itemActionWindow->SetTargetSize(150, kRowHeight * static_cast<int>(entries.size()));
            itemActionWindow->cellCount = 1;
            itemActionWindow->active = 1;
            itemActionWindow->cursor = 0;
            trace::Line(line);
        }
        CommandMove(itemActionWindow);
    });
}

void StageState::RemoveEquipMove()
{
    if (currentPerson != nullptr) currentPerson->equipped = nullptr;
    mode = STAGE_ITEM_CHOICE;
}

void StageState::ItemDisposeMove()
{
    exlorn::Guard(Form::A, "StageState::ItemDisposeMove", [&] {
        if (currentPerson != nullptr) {
            Item* item = ItemAtCursor(currentPerson, itemWindow);
            currentPerson->RemoveItem(item);
            delete item;
        }
        if (itemWindow != nullptr) itemWindow->Reset(false);
        mode = STAGE_ITEM_CHOICE;
    });
}

void StageState::ItemUseMove()
{
    // The menus and the item window close before the item acts.
    if (!IsClosed(commandWindow) || !IsClosed(itemActionWindow) || !IsClosed(itemWindow)) return;
    Person* unit = currentPerson;
    if (unit == nullptr) return;
    Item* item = ItemAtCursor(unit, itemWindow);
    // The rule is picked by the name before the use that may delete the item.
    const UseRule* rule = nullptr;
    for (const UseRule& r : UseRules()) {
        if (item != nullptr && item->name == r.name) rule = &r;
    }
    if (rule == nullptr) {
        // Nothing to do with it: back to the list.
        mode = STAGE_ITEM_CHOICE;
        return;
    }
    trace::Fields("stage use", {item->code});
    const std::string name = rule->name;
    unit->ConsumeItem(item);
    if (name == "きずぐすり"_sj) {
        healQueue.push_back(KaihukuEntry{unit, 10});
        ArriveMasu(unit);
        mode = STAGE_HEAL_QUEUE;
    } else if (name == "マスタープルフ"_sj) {
        mode = STAGE_CLASS_CHANGE;
    } else {
        rule->apply(*unit);
        PlayEffect(kSeStaff);
        if (message == nullptr) message = new MessageWaku(std::string(rule->message));
        ArriveMasu(unit);
        mode = STAGE_MESSAGE;
    }
}

// ---- the trade ----

void StageState::ItemChangeMove()
{
    exlorn::Guard(Form::A, "StageState::ItemChangeMove", [&] {
        Person* unit = currentPerson;
        if (unit == nullptr) return;
        if (unit->target == nullptr && unit->targetIndex >= unit->neighbours.size()) unit->targetIndex = 0;
        TargetChoice(unit->neighbours);
        if (unit->target == nullptr || !DecidePressed()) return;
        PlayWindowSound(kWindowSoundDecide);
        delete trade;
        trade = nullptr;
        mode = STAGE_TRADE;
        gDecideLock = 1;
    });
}

void StageState::TradeStep()
{
    if (currentPerson == nullptr || currentPerson->target == nullptr) {
        mode = STAGE_TRADE_PARTNER;
        return;
    }
    if (trade == nullptr) trade = new ItemChangesList(currentPerson, currentPerson->target);
    trade->Move();
    if (trade->untouched == 0) currentPerson->undoAllowed = 0;
}

// ---- the convoy ----

void StageState::YusouMove()
{
    exlorn::Guard(Form::A, "StageState::YusouMove", [&] {
        if (currentPerson == nullptr) return;
        if (convoyWindow == nullptr) {
            if (itemWindow != nullptr) itemWindow->Reset(false);
            convoyWindow = new YusouChange(currentPerson, convoy);
        }
        convoyWindow->Move();
        if (convoyWindow->done == 0) return;
        delete convoyWindow;
        // Cleared first: the cancel step leaves the convoy only once it is gone.
        convoyWindow = nullptr;
        Cancel();
    });
}

// ---- the visit ----

void StageState::VisitMove(Person* unit)
{
    if (unit == nullptr || terrain == nullptr) return;
    const int x = unit->GetMasX(), y = unit->GetMasY();
    const int value = terrain->GetMasIndex3(x, y);
    trace::Fields("stage visit", {x, y, value});
    const bool map20 = MapId() == 20;
    // 1. A village is visited once.
    if (value >= 500 && value < 1000) {
        if (map20 && unit->charaId == 0) {
            if (value == 500) terrain->SetMasIndex(3, x, y, 501);
        } else {
            terrain->SetMasIndex(3, x, y, 0);
        }
    }
    // 2. Its event.
    if (map20 && unit->charaId == 17) ExeStageEvent(unit->HasItem(ITEM_MAP20_VISIT) ? 3 : 4);
    else ExeStageEvent(value);
}
