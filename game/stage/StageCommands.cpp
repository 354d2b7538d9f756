// The unit command menu and the turn menu, the queued messages, a unit that
// holds too many items, and the equip step of the item list.
#include <string>
#include <vector>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ConfirmWaku.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "core/Sound.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageState.h"

using exlorn::Form;

namespace {

constexpr int kMenuRowHeight = 25;

// The members' shop on layer-3 values 90-99, offered to a holder of the
// members' card.
constexpr auto kMembersShopName = "会員専用店"_sj;

// A window counts as closed once it holds no rows and has shrunk shut: one
// that has just been filled is open while it still grows from nothing, and
// one that has been reset is not closed while it still shrinks.
bool IsClosed(const CommandWaku* window)
{
    return window == nullptr || (window->EntryCount() == 0 && window->IsShut());
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Fills the window with the entries, opens it 200 wide and 25 per entry with
// the cursor on the first, and traces "stage menu <which> V...".
void OpenMenu(CommandWaku* window, const std::vector<CommandEntry>& entries, const char* which)
{
    window->ClearCommands();
    std::string line = std::string("stage menu ") + which;
    for (const CommandEntry& entry : entries) {
        window->AddCommand(entry);
        line += " " + std::to_string(entry.value);
    }
    window->SetTargetSize(200, kMenuRowHeight * static_cast<int>(entries.size()));
    window->cellCount = 1;
    window->active = 1;
    window->cursor = 0;
    trace::Line(line);
}

CommandEntry Entry(const std::string& text, int mode, int kind = 1) { return CommandEntry{text, mode, nullptr, kind}; }

} // namespace

std::vector<CommandEntry> StageState::UnitMenuEntries(Person* unit)
{
    std::vector<CommandEntry> entries;
    if (unit == nullptr) return entries;
    const int x = unit->GetMasX(), y = unit->GetMasY();
    const int layer2 = terrain != nullptr ? terrain->GetMasIndex2(x, y) : 0;
    const int layer3 = terrain != nullptr ? terrain->GetMasIndex3(x, y) : 0;
    const int job = unit->GetJob();

    int doorX = 0, doorY = 0;
    const int door = FindDoorBeside(doorX, doorY);
    if (door == 1 && unit->CanOpenDoor()) entries.push_back(Entry("扉"_sj, STAGE_DOOR));
    if (door == 2 && unit->CanOpenHanebashi()) entries.push_back(Entry("跳ね橋"_sj, STAGE_DRAWBRIDGE));
    if (InRange(layer3, 11, 20)) entries.push_back(Entry("道具屋"_sj, STAGE_SHOP));
    if (InRange(layer3, 51, 60)) entries.push_back(Entry("武器屋"_sj, STAGE_SHOP2));
    if (InRange(layer3, 90, 99) && unit->HasItem("メンバーズカード"_sj))
        entries.push_back(Entry(kMembersShopName, STAGE_SHOP2));
    if (InRange(layer3, 500, 999) && unit->job == JOB_LORD) {
        entries.push_back(Entry("訪ねる"_sj, STAGE_VISIT));
    } else if (MapId() == 20 && InRange(layer3, 500, 999) && unit->charaId == 17 &&
               (unit->HasItem(ITEM_MAP20_VISIT) || !HasItemInArmy(ITEM_MAP20_VISIT))) {
        entries.push_back(Entry("訪ねる"_sj, STAGE_VISIT));
    }
    if (layer3 == 1000 && job == JOB_LORD) entries.push_back(Entry("制圧"_sj, STAGE_SEIZE_CONFIRM));
    if (!unit->talkList.empty()) entries.push_back(Entry("話す"_sj, STAGE_TALK));
    if (job == JOB_ODORIKO && !unit->danceTargets.empty()) entries.push_back(Entry("踊る"_sj, STAGE_DANCE));
    if (job == JOB_COMMAND && unit->copiedCharaId == 201 && !unit->danceTargets.empty())
        entries.push_back(Entry("変身"_sj, STAGE_TRANSFORM));
    if (layer2 == 3284 && job != JOB_SOURYO && job != JOB_COMMAND) entries.push_back(Entry("闘技場"_sj, STAGE_ARENA));
    if (layer2 == 3323 && (job == JOB_TOUZOKU || unit->charaId == 17 || unit->HasItem("万能カギ"_sj)))
        entries.push_back(Entry("宝箱"_sj, STAGE_CHEST));
    if (!unit->staffTargets.empty()) entries.push_back(Entry("杖"_sj, STAGE_STAFF_WINDOW));
    if (!unit->enemies.empty()) entries.push_back(Entry("攻撃"_sj, STAGE_ATTACK_CHOICE));
    if (InRange(layer3, 100, 499)) entries.push_back(Entry("民家"_sj, STAGE_VISIT));
    bool holdsItem = false;
    for (const Item* item : unit->items) holdsItem = holdsItem || item != nullptr;
    if (holdsItem) entries.push_back(Entry("持ち物"_sj, STAGE_ITEM_CHOICE));
    if (!unit->neighbours.empty() && unit->undoAllowed != 0) entries.push_back(Entry("交換"_sj, STAGE_TRADE_PARTNER));
    if (unit->convoyReachable != 0 && unit->undoAllowed != 0) entries.push_back(Entry("輸送隊"_sj, STAGE_CONVOY));
    entries.push_back(Entry("待機"_sj, 18, 2));
    return entries;
}

void StageState::PersonCommandMove()
{
    exlorn::Guard(Form::A, "StageState::PersonCommandMove", [&] {
        if (currentPerson == nullptr || commandWindow == nullptr) return;
        if (IsClosed(commandWindow)) OpenMenu(commandWindow, UnitMenuEntries(currentPerson), "unit");
        CommandMove(commandWindow);
    });
}

void StageState::TurnCommandMove()
{
    exlorn::Guard(Form::A, "StageState::TurnCommandMove", [&] {
        if (commandWindow == nullptr) return;
        if (IsClosed(commandWindow)) {
            OpenMenu(commandWindow,
                     {Entry("部隊表"_sj, STAGE_UNIT_LIST), Entry("マップ"_sj, STAGE_OVERVIEW),
                      Entry("環境"_sj, STAGE_SETTINGS), Entry("中断"_sj, STAGE_SUSPEND_CONFIRM),
                      Entry("ターン終了"_sj, STAGE_ENEMY_TURN_START)},
                     "turn");
        }
        CommandMove(commandWindow);
    });
}

void StageState::MessageMove()
{
    if (message == nullptr) {
        // MessageWaku passes each page through Translate.
        message = new MessageWaku(messageQueue);
        return;
    }
    if (message->closed != 0) {
        messageQueue.clear();
        delete message;
        message = nullptr;
        mode = STAGE_NORMAL;
        return;
    }
    message->Move();
}

void StageState::ItemOverMove()
{
    Person* unit = currentPerson;
    if (unit == nullptr || itemWindow == nullptr) return;
    // 1. The list of the unit's items, anew whenever the window has closed.
    if (IsClosed(itemWindow) && unit->items.size() > 5) {
        itemWindow->ClearCommands();
        for (Item* item : unit->items) itemWindow->AddItemCommand(item);
        itemWindow->centreX = 320;
        itemWindow->centreY = 240;
        itemWindow->SetTargetSize(280, 150);
        itemWindow->cellCount = 1;
        itemWindow->active = 1;
        itemWindow->cursor = 0;
        itemWindow->filled = 1;
    }
    // 2. The cursor, with wrap, while the window takes input.
    const int count = itemWindow->EntryCount();
    if (itemWindow->active != 0 && count > 0 && gCursorRepeatLock == 0) {
        if (gPadState == PAD_DOWN) {
            itemWindow->cursor = itemWindow->cursor + 1 >= count ? 0 : itemWindow->cursor + 1;
            gCursorRepeatLock = 1;
        } else if (gPadState == PAD_UP) {
            itemWindow->cursor = itemWindow->cursor <= 0 ? count - 1 : itemWindow->cursor - 1;
            gCursorRepeatLock = 1;
        }
    }
    // 3. Decide asks whether to send the item away.
    if (DecidePressed() && unit->items.size() > 5) {
        if (confirm == nullptr) {
            PlayWindowSound(1);
            confirm = new ConfirmWaku("よろしいですか"_sj, "はい"_sj, "いいえ"_sj, 0);
            itemWindow->active = 0;
        }
        gDecideLock = 1;
    }
    // 4. The answer; cancel without a question counts as no.
    const bool finished = confirm != nullptr && confirm->done != 0;
    const bool cancelled = gPadState == PAD_CANCEL && gCancelLock == 0;
    if (finished || cancelled) {
        const bool yes = finished && confirm->result != 0;
        if (yes) {
            PlayWindowSound(2);
            const int index = itemWindow->cursor;
            Item* item = index >= 0 && index < static_cast<int>(unit->items.size())
                             ? unit->items[static_cast<std::size_t>(index)]
                             : nullptr;
            if (item != nullptr) {
                unit->RemoveItem(item);
                // Kinds outside the convoy's seven lists go to the last.
                const int kind = item->kind < 0 || item->kind > 6 ? 6 : item->kind;
                if (convoy != nullptr) {
                    if (static_cast<int>(convoy->size()) <= kind) convoy->resize(7);
                    (*convoy)[static_cast<std::size_t>(kind)].push_back(item);
                } else {
                    delete item;
                }
            }
            itemWindow->Reset(false);
        }
        delete confirm;
        confirm = nullptr;
        itemWindow->active = 1;
        gCancelLock = 1;
    }
    // 5. Settled once the window has closed with five items or fewer.
    if (currentPerson != nullptr && IsClosed(itemWindow)) ArriveMasu(currentPerson);
}

void StageState::EquipItemMove()
{
    exlorn::Guard(Form::A, "StageState::EquipItemMove", [&] {
        if (currentPerson != nullptr && itemWindow != nullptr) {
            const int index = itemWindow->cursor;
            const auto& items = currentPerson->items;
            Item* item =
                index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
            if (item == nullptr || currentPerson->CanEquip(item)) currentPerson->equipped = item;
        }
        mode = STAGE_ITEM_CHOICE;
    });
}
