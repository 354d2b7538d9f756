// The trade window: two units exchange items.
#include "stage/ItemChangesList.h"

#include <memory>
#include <string>
#include <utility>

#include "ExlornGuard.h"

#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/ImageIds.h"
#include "core/Input.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "core/Trace.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/YusouChange.h"
#include "win32/Thread.h"

using exlorn::Form;

namespace {

// Turns a window row into the item at that index of a unit's list. A row past the end gives null,
// which the trade treats as an empty row: with three items, rows 0 to 2 give items and rows 3 and
// 4 give null.
Item* RowItem(const std::vector<Item*>* list, int row)
{
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<std::size_t>(row)];
}

// Both units' item locks, the left unit's entered first; left in the same
// order.
class BothItemLocks {
public:
    // A null unit is skipped alike here and in the destructor, so each lock entered is left once,
    // however the scope ends.
    BothItemLocks(Person* left, Person* right) : left_(left), right_(right)
    {
        if (left_ != nullptr) EnterCriticalSection(&left_->itemLock);
        if (right_ != nullptr) EnterCriticalSection(&right_->itemLock);
    }
    ~BothItemLocks()
    {
        if (left_ != nullptr) LeaveCriticalSection(&left_->itemLock);
        if (right_ != nullptr) LeaveCriticalSection(&right_->itemLock);
    }
    BothItemLocks(const BothItemLocks&) = delete;
    BothItemLocks& operator=(const BothItemLocks&) = delete;

private:
    Person* left_;
    Person* right_;
};

long long CodeOf(const Item* item) { return item != nullptr ? item->code : -1; }

} // namespace

ItemChangesList::ItemChangesList(Person* left, Person* right) : leftUnit(left), rightUnit(right)
{
    // These point at the units' own lists, not copies, so a trade shows in them at once and the
    // units must outlive the window.
    leftItems = left != nullptr ? &left->items : nullptr;
    rightItems = right != nullptr ? &right->items : nullptr;
    leftWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 280, 165, 1, 160, 240, false);
    rightWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 280, 165, 1, 480, 240, false);
    // Must follow the creation of both windows, because Activate writes to them.
    Activate(0);
}

// Defined here because the header only forward-declares ItemCommandWaku, and unique_ptr needs the
// complete type to delete it.
ItemChangesList::~ItemChangesList() = default;

void ItemChangesList::Activate(unsigned char side)
{
    activeSide = side;
    leftWindow->active = side == 0 ? 1 : 0;
    rightWindow->active = side == 1 ? 1 : 0;
}

void ItemChangesList::Refill()
{
    static const std::vector<Item*> none;
    SetWakuItem(leftWindow.get(), leftItems != nullptr ? *leftItems : none, 0, kRows);
    SetWakuItem(rightWindow.get(), rightItems != nullptr ? *rightItems : none, 0, kRows);
}

// Deciding comes before the trade check, so the second side's decision is carried out in the same
// frame. The cursor moves last, so a direction pressed now affects the next frame's decision, not
// this one.
void ItemChangesList::Move()
{
    exlorn::Guard(Form::A2, "ItemChangesList::Move", [&] {
        // 1. The windows' animation and their rows.
        leftWindow->Move();
        rightWindow->Move();
        Refill();

        // 2. Decide chooses the row under the active window's cursor (one
        // side a frame).
        if (DecidePressed()) {
            if (activeSide == 1 && rightChoice == nullptr) {
                rightChoice = RowItem(rightItems, rightWindow->cursor);
                if (rightChoice != nullptr) PlayWindowSound(kWindowSoundDecide);
                rightDecided = 1;
                Activate(0);
            } else if (activeSide == 0 && leftChoice == nullptr) {
                leftChoice = RowItem(leftItems, leftWindow->cursor);
                if (leftChoice != nullptr) PlayWindowSound(kWindowSoundDecide);
                // An empty row leaves leftChoice null, so this flag alone records that the side
                // has decided.
                leftDecided = 1;
                Activate(1);
            }
            gDecideLock = 1;
        }

        // 3. Both sides chosen: the trade.
        if (leftDecided != 0 && rightDecided != 0) {
            // Two empty rows are both null and compare equal: nothing is exchanged, yet the
            // decisions are still dropped below.
            if (leftChoice != rightChoice) {
                // Noted before the exchange because a swap keeps both objects in their lists and
                // changes only their contents: afterwards equipped would still equal leftChoice,
                // though that object now holds the partner's item.
                const bool leftLost = leftUnit != nullptr && leftChoice != nullptr && leftUnit->equipped == leftChoice;
                const bool rightLost =
                    rightUnit != nullptr && rightChoice != nullptr && rightUnit->equipped == rightChoice;
                if (leftLost) leftUnit->equipped = nullptr;
                if (rightLost) rightUnit->equipped = nullptr;
                ExeExchange();
                // Runs after the exchange so the search sees the new lists, in which a received
                // item may be the one to equip. If none is found or CanEquip refuses it, equipped
                // stays null.
                for (auto [lost, unit] : {std::pair{leftLost, leftUnit}, std::pair{rightLost, rightUnit}}) {
                    if (!lost) continue;
                    Item* first = unit->GetFirstEquipItem();
                    if (first != nullptr && unit->CanEquip(first)) unit->equipped = first;
                }
                leftWindow->ClearCommands();
                rightWindow->ClearCommands();
                Refill();
                untouched = 0;
            }
            leftChoice = rightChoice = nullptr;
            leftDecided = rightDecided = 0;
        }

        // 4. The cursor.
        if (gCursorRepeatLock == 0) DirectionStep();
    });
}

void ItemChangesList::DirectionStep()
{
    if ((gPadState & PAD_LEFT) != 0) {
        // A side holding a chosen item cannot be entered again, but a side decided on an empty row
        // can, and its row chosen anew.
        if (leftChoice != nullptr) return;
        leftWindow->cursor = rightWindow->cursor;
        Activate(0);
    } else if ((gPadState & PAD_RIGHT) != 0) {
        if (rightChoice != nullptr) return;
        rightWindow->cursor = leftWindow->cursor;
        Activate(1);
    } else if ((gPadState & PAD_UP) != 0) {
        // The range is kRows, not the item count, so the cursor can stand on an empty row to
        // receive an item.
        UpNum((activeSide == 0 ? leftWindow : rightWindow)->cursor, kRows);
    } else if ((gPadState & PAD_DOWN) != 0) {
        DownNum((activeSide == 0 ? leftWindow : rightWindow)->cursor, kRows);
    } else {
        return;
    }
    // Refused or absent directions return before this, so they do not set the lock.
    gCursorRepeatLock = 1;
}

void ItemChangesList::ExeExchange()
{
    exlorn::Guard(Form::A2, "ItemChangesList::ExeExchange", [&] {
        // Traced before the swap below, which would exchange the two codes.
        trace::Line("stage trade " + std::to_string(CodeOf(leftChoice)) + " " + std::to_string(CodeOf(rightChoice)));
        ++exchanges;
        if (leftChoice == nullptr) {
            if (rightChoice == nullptr || leftUnit == nullptr || rightUnit == nullptr) return;
            // The item joins the new list before it leaves the old one; the object itself moves,
            // unlike in the swap.
            leftUnit->AddItem(rightChoice);
            rightUnit->RemoveItem(rightChoice);
        } else if (rightChoice != nullptr) {
            // Each list keeps its own objects; their contents change places.
            BothItemLocks hold(leftUnit, rightUnit);
            Item kept(*leftChoice);
            *leftChoice = *rightChoice;
            *rightChoice = kept;
        } else {
            if (leftUnit == nullptr || rightUnit == nullptr) return;
            rightUnit->AddItem(leftChoice);
            leftUnit->RemoveItem(leftChoice);
        }
        if (leftUnit != nullptr) leftUnit->undoAllowed = 0;
    });
}

bool ItemChangesList::Cancel()
{
    // The flags are tested too, since a side decided on an empty row has a null choice.
    if (leftDecided == 0 && rightDecided == 0 && leftChoice == nullptr && rightChoice == nullptr) return true;
    leftChoice = rightChoice = nullptr;
    leftDecided = rightDecided = 0;
    Activate(0);
    return false;
}

void ItemChangesList::Draw()
{
    leftWindow->DrawItems(leftUnit, false, true, false, false);
    rightWindow->DrawItems(rightUnit, false, true, false, false);
}
