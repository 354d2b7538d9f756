// The preparation screens' input: the top menu, the unit grid with the
// lineup, the map view, the shop and the item screens (items, convoy, trade,
// merge).
#include <algorithm>
#include <memory>

#include "DxLib.h"

#include "battle/ItemWaku.h"
#include "campaign/Team.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SoundIds.h"
#include "core/TextFunctions.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/StageState.h"
#include "stage/YusouChange.h"

namespace {

// Runs one input frame of the preparation screens. Move gives the frame to the open item popup or
// to the step of the current screen, and the item screens go on by itemStep. A step that acts on a
// key sets that key's lock, and Move clears the lock once the key is up, so a held key acts once.
// A set windowRefresh makes UnitSelectMove refill the status list. The convoy and trade windows
// and the shop are made by their own steps when first needed and dropped on leaving.
constexpr int kLastFrame = 999999;
constexpr int kMenuEntries = 6;
constexpr int kActionEntries = 4;
constexpr int kGridColumns = 4;
constexpr int kGridRowsShown = 5;
constexpr int kSlotRowsShown = 7;

// A direction alone, when the repeat lock lets it through.
bool Direction(int button) { return gPadState == button && gCursorRepeatLock == 0; }

} // namespace

// Counts flags in the army, not entries in lineup. The two can differ when a flagged unit shares
// its character with one already in the lineup.
int Team::CountLineup() const
{
    if (army == nullptr) return 0;
    return static_cast<int>(std::count_if(army->begin(), army->end(),
                                          [](const Person* unit) { return unit != nullptr && unit->inLineup; }));
}

// Cells are numbered row by row: row 2, column 3 is unit 11.
int Team::GridIndex() const { return gridRow * kGridColumns + gridColumn; }

Person* Team::UnitUnderCursor() const
{
    const int i = GridIndex();
    if (army == nullptr || i < 0 || i >= static_cast<int>(army->size())) return nullptr;
    return (*army)[static_cast<std::size_t>(i)];
}

// The slots hold plain pointers to items owned elsewhere, so the list has to be collected again
// after an item in it is deleted.
void Team::CollectSameItems(Item* item)
{
    itemSlots.clear();
    if (item == nullptr) return;
    // An item's kind selects its convoy list, and a kind without a list adds no convoy slots.
    // These slots carry a null owner, which is how Merge tells them from units' items.
    if (convoy != nullptr && item->kind >= 0 && item->kind < static_cast<int>(convoy->size())) {
        for (Item* x : (*convoy)[static_cast<std::size_t>(item->kind)]) {
            if (x != nullptr && x != item && x->code == item->code) itemSlots.push_back({nullptr, x});
        }
    }
    if (army == nullptr) return;
    for (Person* unit : *army) {
        if (unit == nullptr) continue;
        for (Item* x : unit->items) {
            if (x != nullptr && x != item && x->code == item->code) itemSlots.push_back({unit, x});
        }
    }
}

// ---- the frame step ----

void Team::Move()
{
    // 1. - 2.
    PlaySound(kBgmTeam, "SND", 0, false);
    // Starts again at 0 after 999999, so the counter stays far from overflow.
    frameCounter = frameCounter >= kLastFrame ? 0 : frameCounter + 1;

    if (opening != 0) {
        // 3. Any press closes the item popup, and does nothing else.
        if (gPadState != 0 && gCursorRepeatLock == 0 && gYLock == 0) {
            itemWindowA->Reset(false);
            opening = 0;
            // The closing press can be any key and may still be held on the next frame. With all
            // four locks set it cannot also decide, cancel or move on the screen below; locks
            // whose key is not down are cleared again at the end of this frame.
            gDecideLock = 1;
            gCancelLock = 1;
            gCursorRepeatLock = 1;
            gYLock = 1;
        }
    } else {
        // 4. The screen's step.
        switch (screen) {
        case 0: MenuMove(); break;
        case 1: UnitSelectMove(); break;
        case 2: MapViewMove(); break;
        case 3: ShopMove(); break;
        case 4:
            // Window B moves before ItemMove runs, so the item steps read the cursor's new
            // position in the same frame. Its cursor moves only while the window is active, which
            // leaves up and down free for the action list and the merge slots once an item is
            // chosen.
            if (itemWindowB->filled != 0) {
                itemWindowB->Move();
                if (itemWindowB->active != 0) itemWindowB->MoveCommandWaku();
            }
            ItemMove();
            break;
        default: break;
        }
        // 5.
        if (gPadState == 0 && screen != 2) gCursorRepeatLock = 0;
    }
    // 6.
    if ((gPadState & PAD_DECIDE) == 0) gDecideLock = 0;
    // These locks follow their own keys and are handled with the popup open as well, so each one
    // lasts only while its key is held.
    if ((gPadState & PAD_CANCEL) == 0) gCancelLock = 0;
    if ((gPadState & PAD_Y) == 0) gYLock = 0;
}

void Team::MenuMove()
{
    if (DecidePressed()) {
        // The six entries map straight to screens 1 to 6, so the first one opens the lineup grid
        // and the last one asks for a save.
        screen = menuCursor + 1;
        gDecideLock = 1;
        if (screen == 2) {
            PlayWindowSound(kWindowSoundDecide);
            if (stage != nullptr) stage->SetTeamPersons(*lineup);
        }
        return;
    }
    if (gCursorRepeatLock != 0) return;
    if (gPadState == PAD_DOWN) {
        DownNum(menuCursor, kMenuEntries, true, true);
        gCursorRepeatLock = 1;
    } else if (gPadState == PAD_UP) {
        UpNum(menuCursor, kMenuEntries, true, true);
        gCursorRepeatLock = 1;
    }
}

void Team::MapViewMove()
{
    if (stage == nullptr) {
        if (CancelPressed()) screen = 0;
        return;
    }
    if (CancelPressed()) {
        // The current unit's target tells whether a slide is under way; while it is set, the
        // cancel press is used up without leaving.
        const Person* current = stage->CurrentPerson();
        // Not while a unit is sliding to its partner's cell.
        if (current == nullptr || current->target == nullptr) {
            PlayWindowSound(kWindowSoundCancel);
            screen = 0;
            stage->LeaveArrangement();
        }
        // Also set when the slide has refused the cancel, so a key that stays down does not leave
        // the view the moment the slide ends.
        gCancelLock = 1;
        return;
    }
    stage->ArrangeFrame();
}

void Team::ShopMove()
{
    if (shop == nullptr) {
        // The preparation shop sells every row again at every visit.
        shopSoldOut = 0;
        shop = std::make_unique<Shop>(money, convoy, nullptr, static_cast<int>(chapter), -1, &shopSoldOut);
    }
    // The grid picks the customer while the shop waits for one; otherwise
    // the keys are the shop's lists'.
    if (shop->state == Shop::BUY_WAIT || shop->state == Shop::SELL_WAIT) {
        // Decide is handled here and not in UnitSelectMove, since PickUnit does nothing on the
        // shop screen.
        if (DecidePressed()) {
            PlayWindowSound(kWindowSoundDecide);
            shop->customer = UnitUnderCursor();
            gDecideLock = 1;
        } else {
            UnitSelectMove();
        }
    }
    shop->Move();
    // The customer's items have changed, so the status list is marked for UnitSelectMove to
    // refill.
    if (shop->state == Shop::BOUGHT || shop->state == Shop::SOLD) windowRefresh = 1;
    // Being done is not enough: the shop is kept until its list window is no longer filled, and
    // only then is it deleted and the menu shown.
    if (shop->done != 0 && shop->listWindow->filled == 0) {
        shop.reset();
        screen = 0;
        gCancelLock = 1;
    }
}

// ---- the unit grid ----

void Team::UnitSelectMove()
{
    const int n = army != nullptr ? static_cast<int>(army->size()) : 0;
    // An empty army has no grid: nothing to point at or move over.
    if (n == 0) {
        if (screen == 1 && CancelPressed()) {
            PlayWindowSound(kWindowSoundCancel);
            screen = 0;
            gCancelLock = 1;
        }
        return;
    }
    // Rounds up to whole rows: 10 units give (10 + 3) / 4 = 3 rows, the last with two units.
    const int rows = (n + kGridColumns - 1) / kGridColumns;
    // The row is clamped first because the column's limit depends on it: with 10 units, row 2
    // allows only columns 0 and 1.
    gridRow = std::clamp(gridRow, 0, rows - 1);
    gridColumn = std::clamp(gridColumn, 0, std::min(n - kGridColumns * gridRow, kGridColumns) - 1);

    // 1.
    if (windowRefresh != 0) {
        // Done before the keys are read, so a move made below is picked up on the next frame, and
        // DrawUnitWaku leaves the status panel out until then.
        itemWindowA->SetPersonItems(UnitUnderCursor());
        windowRefresh = 0;
    }
    // 2.
    if (screen == 1 && CancelPressed()) {
        // Only the lineup screen cancels here; the shop and the item steps deal with the cancel
        // key themselves.
        PlayWindowSound(kWindowSoundCancel);
        screen = 0;
        gCancelLock = 1;
        return;
    }
    // 3.
    if (DecidePressed()) {
        PickUnit(UnitUnderCursor());
        return;
    }
    // 4. - 5.
    const int columns = std::min(n - kGridColumns * gridRow, kGridColumns);
    bool moved = true;
    if (Direction(PAD_RIGHT)) {
        DownNum(gridColumn, columns, true, true);
    } else if (Direction(PAD_LEFT)) {
        UpNum(gridColumn, columns, true, true);
    } else if (Direction(PAD_DOWN)) {
        DownNum(gridRow, rows, true, true);
        // Reaching row 0 by wrapping from the bottom resets the scroll. Otherwise the target moves
        // one row when the cursor passes the fifth visible row: at scroll 0, row 5 sets it to 1.
        if (gridRow == 0) targetScroll = 0;
        else if (gridRow - currentScroll >= kGridRowsShown) targetScroll += 1;
    } else if (Direction(PAD_UP)) {
        UpNum(gridRow, rows, true, true);
        // Wrapping up from the top shows the last five rows: with 8 rows the target becomes 3, and
        // with five or fewer it stays 0.
        if (gridRow == rows - 1) targetScroll = rows > kGridRowsShown ? rows - kGridRowsShown : 0;
        else if (currentScroll > gridRow) targetScroll -= 1;
    } else {
        moved = false;
    }
    if (moved) {
        // The new row may be shorter: with 10 units, going down from column 3 of row 1 lands on
        // column 1 of row 2.
        const int last = std::min(n - kGridColumns * gridRow, kGridColumns) - 1;
        if (gridColumn > last) gridColumn = last;
        windowRefresh = 1;
        gCursorRepeatLock = 1;
        return;
    }
    // 6.
    if (ButtonPressed(PAD_Y, gYLock)) {
        itemWindowA->Reset(false);
        opening = 1;
        gYLock = 1;
    }
}

void Team::PickUnit(Person* unit)
{
    if (unit == nullptr) return;
    if (screen == 1) {
        if (unit->inLineup == 0) {
            if (CountLineup() >= startCellCount) return; // full: nothing, the lock stays clear
            unit->inLineup = 1;
            PlaceOnFreeStartCell(unit);
            AddToLineup(*lineup, unit);
            if (stage != nullptr) stage->SetTeamPersons(*lineup);
        } else if (unit->charaId != 0) {
            // Reached only by a unit whose charaId is not 0; character 0, once in the lineup,
            // cannot be taken out.
            unit->inLineup = 0;
            // Marks the unit's ranges as no longer valid, because it is leaving the map's lineup.
            unit->rangesValid = 0;
            RemovePerson(*lineup, unit);
            if (stage != nullptr) stage->SetTeamPersons(*lineup);
        }
        gDecideLock = 1;
    } else if (screen == 4 && itemStep == 0) {
        // Setting chosenUnit is the whole signal: ChooseUnitStep sees it right after and opens the
        // action menu.
        chosenUnit = unit;
        gDecideLock = 1;
    } else if (screen == 4 && itemStep == 3) {
        if (chosenUnit != secondUnit) secondUnit = unit;
        gDecideLock = 1;
    }
}

void Team::PlaceOnFreeStartCell(Person* unit)
{
    // Tries the cells in their loaded order, so a gap left by a removed unit is filled before
    // later cells. The unit itself is ignored, so its old position does not block a cell.
    for (const auto& cell : startCells) {
        const double x = cell.first, y = cell.second;
        const bool taken = std::any_of(lineup->begin(), lineup->end(), [&](const Person* other) {
            return other != nullptr && other != unit && other->mapX == x && other->mapY == y;
        });
        if (!taken) {
            unit->mapX = x;
            unit->mapY = y;
            return;
        }
    }
    unit->mapX = -1.0;
    unit->mapY = -1.0;
}

// ---- the item screens ----

void Team::ItemMove()
{
    // Step 5 is the action menu between choosing a unit and the actions, steps 1 to 4, and it is
    // where each action returns on cancel.
    switch (itemStep) {
    case 0: ChooseUnitStep(); break;
    case 5: ActionMenuStep(); break;
    case 1: ItemsStep(); break;
    case 2: ConvoyStep(); break;
    case 3: TradeStep(); break;
    case 4: MergeStep(); break;
    default: break;
    }
}

void Team::ChooseUnitStep()
{
    if (CancelPressed()) {
        PlayWindowSound(kWindowSoundCancel);
        screen = 0;
        actionCursor = 0;
        gCancelLock = 1;
    }
    // Also runs on the frame of a cancel. The screen is then 0, so PickUnit takes no unit and the
    // step stays where it is.
    UnitSelectMove();
    if (chosenUnit != nullptr) itemStep = 5;
}

void Team::ActionMenuStep()
{
    if (CancelPressed()) {
        PlayWindowSound(kWindowSoundCancel);
        itemStep = 0;
        chosenUnit = nullptr;
        actionCursor = 0;
        windowRefresh = 1;
        gCancelLock = 1;
    } else if (DecidePressed()) {
        PlayWindowSound(kWindowSoundDecide);
        // The four entries map to steps 1 to 4: items, convoy, trade and merge.
        itemStep = actionCursor + 1;
        actionCursor = 0;
        // Choosing a trade partner moves the same grid cursor, so its place is kept for TradeStep
        // to restore on cancel.
        savedGridRow = gridRow;
        savedGridColumn = gridColumn;
        // Makes ConvoyStep build a new window for the unit chosen now.
        if (itemStep == 2) DeleteConvoyWindow();
        gDecideLock = 1;
    } else if (Direction(PAD_DOWN)) {
        DownNum(actionCursor, kActionEntries, true, true);
        gCursorRepeatLock = 1;
    } else if (Direction(PAD_UP)) {
        UpNum(actionCursor, kActionEntries, true, true);
        gCursorRepeatLock = 1;
    }
}

void Team::FillItemWindowB()
{
    itemWindowB->SetPersonItems(chosenUnit);
    itemWindowB->SetTargetSize(200, 100);
    itemWindowB->cellCount = 1;
    itemWindowB->filled = 1;
    itemWindowB->cursor = 0;
    itemWindowB->active = 1;
}

// Null when the list is empty or the cursor lies past its end.
Item* Team::ItemUnderWindowB() const
{
    const int i = itemWindowB->cursor;
    if (i < 0 || i >= static_cast<int>(itemWindowB->items.size())) return nullptr;
    return itemWindowB->items[static_cast<std::size_t>(i)];
}

void Team::DiscardChosenItem()
{
    // The item leaves the unit before it is deleted, so the unit's list does not keep a pointer to
    // freed memory. chosenUnit and chosenItem must both be set.
    chosenUnit->RemoveItem(chosenItem);
    delete chosenItem;
    chosenItem = nullptr;
    // Both windows list the unit's items again (the discarded one gone).
    itemWindowA->SetPersonItems(chosenUnit);
    itemWindowB->SetPersonItems(chosenUnit);
}

// Works in two phases told apart by chosenItem: while it is null, window B's cursor picks an item;
// afterwards actionCursor picks what to do with it. Finishing an action clears chosenItem and so
// returns to the list.
void Team::ItemsStep()
{
    if (CancelPressed()) {
        itemWindowB->Reset(false);
        chosenItem = nullptr;
        itemStep = 5;
        actionCursor = 0;
        gCancelLock = 1;
        return;
    }
    if (chosenUnit == nullptr) {
        itemStep = 5;
        return;
    }
    if (itemWindowB->filled == 0) FillItemWindowB();

    if (chosenItem == nullptr) {
        // A unit with nothing left to list, for instance after its last item was discarded, goes
        // back to the action menu.
        if (itemWindowB->EntryCount() == 0) {
            itemStep = 5;
            itemWindowB->Reset(false);
        } else if (DecidePressed()) {
            PlayWindowSound(kWindowSoundDecide);
            chosenItem = ItemUnderWindowB();
            itemWindowB->active = 0;
            gDecideLock = 1;
        }
        return;
    }

    const bool equippable = chosenUnit->CanEquip(chosenItem);
    // Clamped before the conversion, since a negative cursor would become a huge unsigned entry.
    unsigned entry = static_cast<unsigned>(std::max(actionCursor, 0));
    JoypadUpDownMove(entry, equippable ? 2 : 1);
    actionCursor = static_cast<int>(entry);
    if (!DecidePressed()) return;

    PlayWindowSound(kWindowSoundDecide);
    // An item the unit can equip has two entries, equip at 0 and discard at 1. For any other item
    // discard is the only entry, at 0.
    const int discardEntry = equippable ? 1 : 0;
    if (actionCursor == discardEntry) {
        DiscardChosenItem();
    } else if (equippable && actionCursor == 0) {
        // The equip entry is a toggle: choosing it for the item already equipped takes that item
        // off.
        if (chosenUnit->equipped == chosenItem) {
            chosenUnit->SetEquipItem(nullptr, false);
        } else if (chosenItem->kind != Item::kNoWeaponKind) {
            chosenUnit->SetEquipItem(chosenItem, true);
        } else {
            // Refilled as the other discard does: the windows must not list
            // the deleted item.
            DiscardChosenItem();
        }
    }
    chosenItem = nullptr;
    itemWindowB->active = 1;
    actionCursor = 0;
    gDecideLock = 1;
}

void Team::ConvoyStep()
{
    if (CancelPressed()) {
        PlayWindowSound(kWindowSoundCancel);
        itemStep = 5;
        actionCursor = 0;
        gCancelLock = 1;
        DeleteConvoyWindow();
        // The status panel's list is filled again with the items as they are now.
        itemWindowA->Reset(true);
        return;
    }
    // Made on the first frame of the step and kept until cancel, so the window's own state lasts
    // from frame to frame.
    if (convoyWindow == nullptr) convoyWindow = std::make_unique<YusouChange>(chosenUnit, convoy);
    convoyWindow->Move();
}

void Team::TradeStep()
{
    if (CancelPressed()) {
        PlayWindowSound(kWindowSoundCancel);
        gridRow = savedGridRow;
        gridColumn = savedGridColumn;
        itemStep = 5;
        actionCursor = 0;
        secondUnit = nullptr;
        DeleteTradeWindow();
        gCancelLock = 1;
        // The status panel's list held the partner's items from before the
        // trade: it is filled again for the unit under the cursor.
        itemWindowA->Reset(true);
        return;
    }
    // Until a partner is set, the frame belongs to the grid, where PickUnit stores the unit
    // decided on in secondUnit.
    if (secondUnit == nullptr) {
        UnitSelectMove();
        return;
    }
    if (tradeWindow == nullptr) {
        tradeWindow = std::make_unique<ItemChangesList>(chosenUnit, secondUnit);
        for (ItemCommandWaku* window : {tradeWindow->leftWindow.get(), tradeWindow->rightWindow.get()}) {
            window->SetTargetSize(280, 165);
            window->filled = 1;
            window->cursor = 0;
        }
        // Only the left window, the chosen unit's, starts with the cursor.
        tradeWindow->rightWindow->active = 0;
        tradeExchangesShown = 0;
    }
    tradeWindow->Move();
    // The status panel under the window lists the partner's items as they
    // are after each trade, not as they were before it.
    if (tradeWindow->exchanges != tradeExchangesShown) {
        tradeExchangesShown = tradeWindow->exchanges;
        itemWindowA->Reset(true);
    }
}

// While chosenItem is null, window B picks the item to keep and the slots already show its
// candidates. Once it is set, up and down move over the slots, and decide merges the one under the
// cursor into it.
void Team::MergeStep()
{
    if (CancelPressed()) {
        PlayWindowSound(kWindowSoundCancel);
        itemWindowB->Reset(false);
        itemStep = 5;
        actionCursor = 0;
        slotCursor = 0;
        chosenItem = nullptr;
        gCancelLock = 1;
        return;
    }
    if (chosenUnit == nullptr) {
        itemStep = 5;
        return;
    }
    if (chosenItem == nullptr) {
        // Filled only for a unit that has items; the candidates for the first row are collected at
        // once so that they show before any key is pressed.
        if (itemWindowB->filled == 0 && !chosenUnit->items.empty()) {
            FillItemWindowB();
            CollectSameItems(ItemUnderWindowB());
        }
        if (gPadState == PAD_DOWN || gPadState == PAD_UP) {
            // Window B's own cursor has moved this frame.
            CollectSameItems(ItemUnderWindowB());
        } else if (DecidePressed()) {
            PlayWindowSound(kWindowSoundDecide);
            if (Item* item = ItemUnderWindowB()) {
                chosenItem = item;
                itemWindowB->active = 0;
                CollectSameItems(item);
            }
            gDecideLock = 1;
        }
        return;
    }
    const int count = static_cast<int>(itemSlots.size());
    if (count < 1) {
        // Nothing to merge with: back to choosing, the list's cursor free again.
        chosenItem = nullptr;
        itemWindowB->active = 1;
        return;
    }
    if (Direction(PAD_DOWN)) {
        // Past the last slot the cursor returns to the top. With 10 slots it goes down to row 6,
        // then the list scrolls to 3, which is slot 9, and the next press gives slot 0.
        if (slotScroll + slotCursor + 1 >= count) {
            slotCursor = 0;
            slotScroll = 0;
        } else {
            if (slotCursor < kSlotRowsShown - 1) ++slotCursor;
            else ++slotScroll;
            PlayWindowSound(0);
        }
        gCursorRepeatLock = 1;
    } else if (Direction(PAD_UP)) {
        if (slotCursor > 0) {
            --slotCursor;
            PlayWindowSound(0);
        } else if (slotScroll > 0) {
            --slotScroll;
            PlayWindowSound(0);
        } else if (count > kSlotRowsShown) {
            // Up from the first slot goes to the last: 10 slots give row 6 and scroll 3, so slot
            // 9.
            slotCursor = kSlotRowsShown - 1;
            slotScroll = count - kSlotRowsShown;
        } else {
            // The slots fit on one page here, so the last one is reached without scrolling: 4
            // slots give row 3.
            slotCursor = count - 1;
            slotScroll = 0;
        }
        gCursorRepeatLock = 1;
    } else if (DecidePressed()) {
        PlayWindowSound(kWindowSoundDecide);
        Merge();
        gDecideLock = 1;
    }
}

void Team::Merge()
{
    const int index = slotScroll + slotCursor;
    if (index < 0 || index >= static_cast<int>(itemSlots.size())) return;
    // Copied, because CollectSameItems below clears the list this slot comes from.
    const ItemSlot slot = itemSlots[static_cast<std::size_t>(index)];
    // Summed in a wider type so the addition cannot overflow, then capped at the item's full uses:
    // 20 and 15 left with a maximum of 30 give 30, and the remaining 5 are lost.
    const long long uses = static_cast<long long>(chosenItem->usesLeft) + slot.item->usesLeft;
    chosenItem->usesLeft = static_cast<int>(std::min<long long>(uses, chosenItem->uses));
    if (slot.owner != nullptr) {
        // The merged item is taken from its owner, or below from the convoy lists, before it is
        // deleted, so neither keeps a pointer to it.
        slot.owner->RemoveItem(slot.item);
        windowRefresh = 1;
    } else if (convoy != nullptr) {
        for (std::vector<Item*>& list : *convoy)
            list.erase(std::remove(list.begin(), list.end(), slot.item), list.end());
    }
    delete slot.item;

    chosenItem = nullptr;
    // The slot's owner can be the chosen unit itself, so window B may still list the deleted item
    // until it is refilled.
    itemWindowB->SetPersonItems(chosenUnit);
    itemWindowB->active = 1;
    // Replaces the old slots, one of which still points to the deleted item.
    CollectSameItems(ItemUnderWindowB());
    const int count = static_cast<int>(itemSlots.size());
    // The list may have become shorter than the cursor's place: merging the last of three slots
    // leaves index 2 of 2, so it returns to the top.
    if (slotScroll + slotCursor >= count) {
        slotCursor = 0;
        slotScroll = 0;
    }
}

// ---- sub-screens ----

void Team::DeleteConvoyWindow() { convoyWindow.reset(); }

void Team::DeleteTradeWindow() { tradeWindow.reset(); }
