// The preparation screens' drawing: the map behind them, the top menu, the
// unit grid with its pictures and the status panel, the shop, and the item
// screens. Panels, texts and positions are the generic script's.
#include <algorithm>
#include <string>

#include "DxLib.h"
#include "win32/Sjis.h"

#include "battle/ItemWaku.h"
#include "battle/PersonPicture.h"
#include "campaign/Team.h"
#include "core/CommandWaku.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/ItemChangesList.h"
#include "stage/Shop.h"
#include "stage/StageState.h"
#include "stage/YusouChange.h"

namespace {

// Draws one frame of the preparation screens from the state the input step has left. Draw works
// from back to front: the map, then either the item popup alone or the current screen, with the
// shop or an item step over the unit grid. Drawing also changes state. DrawUnitAnt takes the eased
// scroll back from the script, and StepStatusItems fills and opens item window A. A drawing call
// therefore cannot simply be skipped, which is why StepCoveredUnitWaku stands in for the grid
// while the shop hides it.
constexpr int kGridColumns = 4;
constexpr int kGridRowsShown = 5;
constexpr int kSlotRowsShown = 7;
constexpr int kRowHeight = 25;

// Falls back to an empty string for a null unit or a character without a name, so the script calls
// get a string in either case.
std::string NameOf(const Person* unit)
{
    const char* name = unit != nullptr ? GetCharaName(static_cast<E_Chara>(unit->charaId)) : nullptr;
    return name != nullptr ? name : "";
}

} // namespace

void Team::Draw()
{
    // What the shop's picture covers whole (the map and the unit grid) is not
    // drawn; what their drawing advances each frame still advances.
    const bool shopCovers = opening == 0 && screen == 3 && shop != nullptr && shop->CoversScreen();

    // 1. The map behind every screen.
    if (stage != nullptr) {
        if (shopCovers) stage->DrawCovered();
        else stage->Draw();
    }

    // 2. The item popup alone.
    if (opening != 0) {
        if (Person* unit = UnitUnderCursor()) {
            itemWindowA->Move();
            itemWindowA->DrawPersonItems(unit, 300, 200);
        }
        return;
    }

    // 3.
    switch (screen) {
    // Run's first argument is the number of results wanted: 0 for calls that only draw, and the
    // count of values read back for the others.
    case 0: LuaCall(gLuaGeneric, "DrawDefaultTeam", gGenericScriptName).Run(0, menuCursor); break;
    case 1: DrawUnitWaku(); break;
    case 3:
        if (shopCovers) {
            StepCoveredUnitWaku();
            // The grid's drawing ends with no blending whatever the fade set:
            // the shop's picture is drawn as it would be over the grid.
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        } else {
            DrawUnitWaku();
        }
        // There is no shop yet on the frame in which MenuMove switches to this screen; ShopMove
        // makes it on its first step.
        if (shop != nullptr) shop->Draw();
        break;
    case 4:
        DrawUnitWaku();
        DrawItemStep();
        break;
    // The map view, screen 2, shows only the map drawn above.
    default: break;
    }
}

void Team::DrawItemStep()
{
    // Step 0 has no case because choosing a unit needs only the grid, which Draw has already
    // drawn.
    switch (itemStep) {
    case 5: LuaCall(gLuaGeneric, "DrawTeamItemCommand", gGenericScriptName).Run(0, actionCursor); break;
    case 1: {
        DrawItemWindowB();
        // The action list appears once an item is chosen; until then only the item list shows.
        if (chosenItem != nullptr && chosenUnit != nullptr) {
            LuaCall(gLuaGeneric, "DrawTeamItemItem", gGenericScriptName)
                .Run(0, actionCursor, chosenUnit->equipped == chosenItem, chosenUnit->CanEquip(chosenItem),
                     chosenUnit->CanUseItem(chosenItem), chosenItem->name);
        }
        break;
    }
    case 2:
        // Still null on the frame the action is picked, as ConvoyStep makes the window on its own
        // first step.
        if (convoyWindow != nullptr) convoyWindow->Draw();
        break;
    case 3:
        // While the partner is being chosen there is no trade window, and the grid below stays
        // visible for the choice.
        if (tradeWindow != nullptr && secondUnit != nullptr) tradeWindow->Draw();
        break;
    case 4: DrawTeamUnion(); break;
    default: break;
    }
}

void Team::DrawItemWindowB()
{
    LuaCall rect(gLuaGeneric, "GetDrawTeamItemItemXY", gGenericScriptName);
    rect.Run(4);
    itemWindowB->DrawItemList(rect.Int(0), rect.Int(1), rect.Int(2), rect.Int(3), chosenUnit, false, false, false,
                              false);
}

void Team::DrawUnitWaku()
{
    const int size = army != nullptr ? static_cast<int>(army->size()) : 0;
    LuaCall(gLuaGeneric, "DrawUnitWaku", gGenericScriptName)
        .Run(0, targetScroll, size, GridIndex(), CountLineup(), startCellCount, screen,
             shop != nullptr ? shop->state : -1, itemStep, money != nullptr ? *money : 0);
    // Units scrolled out of view are passed on too: DrawUnitAnt does its own clipping, and each of
    // its calls updates currentScroll.
    for (int i = 0; i < size; ++i) DrawUnitAnt((*army)[static_cast<std::size_t>(i)], i);
    // While a refresh is pending, item window A may still list the unit the cursor has left, so
    // the panel waits until UnitSelectMove has refilled it.
    if (windowRefresh == 0) {
        if (Person* unit = UnitUnderCursor()) DrawUnitStatus(unit, false);
    }
}

void Team::StepCoveredUnitWaku()
{
    // The script eases the grid's scroll as it places the pictures: while it
    // moves, the grid is drawn under the cover.
    if (currentScroll != targetScroll) {
        DrawUnitWaku();
        return;
    }
    // With the scroll at rest, the status window's fill and opening are all that is left to
    // advance.
    if (windowRefresh == 0) {
        if (Person* unit = UnitUnderCursor()) StepStatusItems(unit);
    }
}

void Team::DrawUnitAnt(Person* unit, int i)
{
    if (unit == nullptr) return;
    const bool out = unit->inLineup == 0;
    // DxLib keeps the brightness for later drawing, so the dimming of units outside the lineup has
    // to be undone at the end.
    if (out) SetDrawBright(160, 160, 160);
    LuaCall place(gLuaGeneric, "DrawUnitAntGetXY", gGenericScriptName);
    place.Run(3, i, NameOf(unit), targetScroll, currentScroll);
    // The results come as scroll, y, x. The eased scroll is stored at once, so the next unit's
    // call continues from it.
    currentScroll = place.Double(0);
    const int y = place.Int(1);
    const int x = place.Int(2);
    const int row = i / kGridColumns;
    // Shows rows that start at or below the scroll and within five rows of it: at scroll 1.5, rows
    // 2 to 6 are drawn and rows 1 and 7 are not. The picture's animation step changes every 20
    // frames and repeats after 80.
    if (currentScroll <= row && row - currentScroll < kGridRowsShown)
        DrawPersonImgExtend(unit, x, y, x + 36, y + 48, 4, (frameCounter / 20) % 4);
    if (out) SetDrawBright(255, 255, 255);
}

void Team::DrawUnitStatus(Person* unit, bool withItems)
{
    if (unit == nullptr) return;
    if (withItems) {
        itemWindowA->Move();
        itemWindowA->DrawPersonItems(unit, 300, 200);
        return;
    }
    const char* job = GetJobName(unit->GetJob());
    LuaCall(gLuaGeneric, "DrawUnitStatus", gGenericScriptName)
        .Run(0, unit->GetTatieImg(), NameOf(unit), job != nullptr ? job : "", unit->level, unit->shownHP,
             unit->GetMaxHP(), unit->experience);
    StepStatusItems(unit);
    // Drawn after StepStatusItems, which makes sure that the window has been filled and laid out.
    if (windowRefresh == 0) itemWindowA->DrawItems(unit, false, false, false, false);
}

void Team::StepStatusItems(Person* unit)
{
    // The layout is done only while the window is unfilled, so resetting the window is how other
    // code asks for a new list and size.
    if (itemWindowA->filled == 0) {
        itemWindowA->SetPersonItems(unit);
        int x = 0, w = 0, y = 0;
        {
            // The inner block ends the script call once its results are read. They come as x,
            // width, y, so the width is the second one.
            LuaCall place(gLuaGeneric, "GetUnitStatusXY", gGenericScriptName);
            place.Run(3);
            x = place.Int(0);
            w = place.Int(1);
            y = place.Int(2);
        }
        const int height = kRowHeight * static_cast<int>(unit->items.size());
        // The window is placed by its centre, while the script gives the left and top edges. With
        // x 400, width 200, y 300 and three items, the height is 75 and the centre is 500, 337.
        itemWindowA->centreX = x + w / 2;
        itemWindowA->SetTargetSize(w, height);
        itemWindowA->centreY = y + height / 2;
        itemWindowA->cellCount = 1;
        itemWindowA->filled = 1;
        itemWindowA->cursor = 0;
        itemWindowA->active = 0;
    }
    itemWindowA->Move();
}

void Team::DrawTeamUnion()
{
    DrawItemWindowB();
    const int count = static_cast<int>(itemSlots.size());
    // slotCursor is a row on the screen, so the scroll is added to get the slot: scroll 3 and
    // cursor 2 mean slot 5.
    const int at = slotScroll + slotCursor;
    if (chosenItem != nullptr && at >= 0 && at < count) {
        const Person* owner = itemSlots[static_cast<std::size_t>(at)].owner;
        LuaCall(gLuaGeneric, "DrawTeamUnionHeader", gGenericScriptName)
            .Run(0, owner != nullptr ? NameOf(owner) : std::string("輸送隊"_sj));
    }
    LuaCall(gLuaGeneric, "DrawTeamUnionWaku", gGenericScriptName).Run(0, count);
    // Draws at most seven slots and passes the script the row on the screen, i - slotScroll, not
    // the slot's index.
    for (int i = std::max(slotScroll, 0); i < count && i < slotScroll + kSlotRowsShown; ++i) {
        // Not null: CollectSameItems stores only slots that have an item.
        const Item* item = itemSlots[static_cast<std::size_t>(i)].item;
        const int icon = GeneralImage(item->icon);
        LuaCall(gLuaGeneric, "DrawTeamUnionItem", gGenericScriptName)
            .Run(0, slotCursor, icon, item->name, item->usesLeft, item->uses, i - slotScroll, count,
                 chosenItem != nullptr);
    }
}
