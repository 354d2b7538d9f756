// The item window: its rows of items, the cursor over them and the drawing of
// a unit's items, uses, prices and the item card.
#include "battle/ItemWaku.h"

#include "DxLib.h"
#include "win32/Sjis.h"

#include "core/Colours.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/LuaHost.h"
#include "core/TextFunctions.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace {

// Shows a unit's items as rows of a command window and moves a cursor over them. Two lists run in
// step, the item pointers here and the base window's command entries, so one row number serves
// both. DrawPersonItems fills them from the unit once, while `filled` is 0, then goes through
// DrawItems, which makes a rectangle from the window's centre and current size, to DrawItemList,
// which draws it. Reset with keepSize clears `filled`, so the next draw fills the rows again. The
// pointers are borrowed from the unit, so rows must be rebuilt before an item they point at is
// destroyed.
constexpr int kRowHeight = 25;

} // namespace

ItemCommandWaku::ItemCommandWaku(int imageIdArg, int width, int height, int cellCountArg, int centreXArg,
                                 int centreYArg, bool priceShownArg)
    : CommandWaku(imageIdArg, width, height, centreXArg, centreYArg), priceShown(priceShownArg ? 1 : 0)
{
    this->cellCount = cellCountArg;
}

ItemCommandWaku::~ItemCommandWaku() = default;

void ItemCommandWaku::ClearCommands()
{
    // Both lists have to be emptied together: the frame is sized by EntryCount() and the rows are
    // drawn by ItemCount(), and the two must agree.
    CommandWaku::ClearCommands();
    items.clear();
}

void ItemCommandWaku::AddItemCommand(Item* item)
{
    // A null item still takes a place in both lists, so row i here stays item i of the unit.
    items.push_back(item);
    commands.push_back(CommandEntry{item != nullptr ? item->name : std::string(), 0, item});
}

void ItemCommandWaku::SetPersonItems(Person* unit)
{
    ClearCommands();
    if (unit != nullptr) {
        for (Item* item : unit->items) AddItemCommand(item);
    }
    // Refilling keeps the cursor where it can: with 3 items a cursor on 4 moves to 2, while a
    // cursor on 1 stays.
    int count = EntryCount();
    // A unit without items leaves the cursor on row 0, never on -1.
    if (cursor >= count) cursor = count > 0 ? count - 1 : 0;
}

void ItemCommandWaku::CursorDownItem(bool skipEmpty)
{
    int count = ItemCount();
    // With skipEmpty the loop runs on past items without a name; when no row below qualifies it
    // ends and the cursor wraps. On row 2 of 5, with rows 3 and 4 nameless, the cursor goes to 0.
    // An empty list skips the loop and also gives 0.
    while (cursor < count - 1) {
        ++cursor;
        Item* item = ItemAt(cursor);
        if (!skipEmpty || item == nullptr || !item->name.empty()) return;
    }
    cursor = 0;
}

void ItemCommandWaku::CursorUpItem(bool skipEmpty)
{
    while (cursor > 0) {
        --cursor;
        Item* item = ItemAt(cursor);
        if (!skipEmpty || item == nullptr || !item->name.empty()) return;
    }
    // The mirror of the wrap in CursorDownItem: last row, or 0 when there are no rows, so the
    // cursor never becomes -1.
    cursor = ItemCount() > 0 ? ItemCount() - 1 : 0;
}

int ItemCommandWaku::ItemCount() const { return static_cast<int>(items.size()); }

Item* ItemCommandWaku::ItemAt(int index) const
{
    // Null means either a row out of range or a row without an item; callers can't tell the two
    // apart.
    if (index < 0 || index >= ItemCount()) return nullptr;
    return items[index];
}

int ItemCommandWaku::GetBlink() const { return Triangle() / 2; }

void ItemCommandWaku::Reset(bool keepSize)
{
    ClearCommands();
    cellWidth = 0;
    cellHeight = 0;
    // The cell size was just set to 0, which shuts the window; taking over the current size
    // instead holds it open. `filled` is cleared only on this path, so after Reset(false) a window
    // already filled is not filled again by DrawPersonItems.
    if (keepSize) {
        cellWidth = currentWidth;
        cellHeight = currentHeight;
        filled = 0;
    }
}

void ItemCommandWaku::DrawCommandWaku() { CommandWaku::Draw(); }

void ItemCommandWaku::DrawPersonItems(Person* unit, int xArg, int yArg)
{
    if (unit == nullptr) return;
    unit->DrawStatus();
    // Runs on the first draw only, so a later change of xArg, yArg or the unit's items has no
    // effect on the window until Reset(true).
    if (filled == 0) {
        SetPersonItems(unit);
        // The arguments give the left top corner, the window stores its centre: half of the width
        // 280 is 140, and 4 items make a height of 100 and a centre 50 below yArg.
        centreX = xArg + 140;
        cellWidth = 280;
        cellCount = 1;
        filled = 1;
        cellHeight = kRowHeight * static_cast<int>(unit->items.size());
        centreY = yArg + cellHeight / 2;
        cursor = 0;
        // Not active, and with all four switches false below, so no item card is drawn from here.
        active = 0;
    }
    DrawItems(unit, false, false, false, false);
}

void ItemCommandWaku::DrawItems(Person* unit, bool showHeader, bool showOwner, bool fullPrice, bool showCard)
{
    // Uses the current size, not the target, so the rectangle follows the window while it opens.
    // 20 pixels are added above and below: with a height of 100 around 150 it runs from 80 to 220,
    // and the first row stands at 105.
    int left = static_cast<int>(centreX - currentWidth / 2);
    int top = static_cast<int>(centreY - (currentHeight / 2 + 20));
    int right = static_cast<int>(centreX + currentWidth / 2);
    int bottom = static_cast<int>(centreY + currentHeight / 2 + 20);
    DrawItemList(left, top, right, bottom, unit, showHeader, showOwner, fullPrice, showCard);
}

void ItemCommandWaku::DrawItemList(int left, int top, int right, int bottom, Person* unit, bool showHeader,
                                   bool showOwner, bool fullPrice, bool showCard)
{
    // The frame takes its height from the row count, not from `bottom`. It and the cursor bar come
    // first because the later draws lie over them.
    DrawWaku(left, top, right, EntryCount(), kRowHeight);
    DrawCursorBar(left, top, right);

    const unsigned int headerColour = GetColor(255, 192, 192);
    if (showHeader) {
        DrawExtendGraph(left, top - 20, right, top + 20, GeneralImage(IDB_HEADER_IMG), TRUE);
        DrawTextImg(left + 10, top - 10, "アイテム名"_sj, headerColour);
        DrawTextImg(left + 200, top - 10, "回数"_sj, headerColour);
        // The English "Price" keeps a space from "Uses", which is wider than
        // its Japanese label.
        if (priceShown) DrawTextImg(left + 260 + (gLanguage == 1 ? 12 : 0), top - 10, "値段"_sj, headerColour);
    } else if (showOwner && unit != nullptr) {
        DrawExtendGraph(left, top - 20, right, top + 20, GeneralImage(IDB_HEADER_IMG), TRUE);
        DrawCenterTextImg((left + right) / 2 - 10, top - 10, GetCharaName(static_cast<E_Chara>(unit->charaId)),
                          headerColour, false, GetColor(0, 0, 0));
    }

    for (int i = 0; i < ItemCount(); ++i) {
        Item* item = items[i];
        int rowY = top + kRowHeight + kRowHeight * i;
        unsigned int colour = White();
        if (unit != nullptr && item != nullptr) {
            // The drop mark is tested before usability, so such an item blinks green even if its
            // holder can't use it. With t from 0 to 10, red and blue move between 64 and 144.
            if (item->dropFlag && unit->side != 0) {
                int t = GetBlink();
                colour = GetColor(8 * t + 64, 255, 8 * t + 64);
            } else if (!unit->CanEquip(item) && !unit->CanUseItem(item)) {
                colour = GetColor(128, 128, 128);
            }
        }
        // The row is left blank but keeps its height, since rowY is counted from i.
        if (item == nullptr) continue;

        DrawExtendGraph(left + 20, rowY, left + 40, rowY + 20, GeneralImage(item->icon), TRUE);
        // Compares pointers, not names, so of two equal items only the one in hand gets the mark.
        if (unit != nullptr && unit->equipped == item)
            DrawExtendGraph(left + 8, rowY - 10, left + 43, rowY + 30, GeneralImage(IDB_EQUIP), TRUE);
        int length = static_cast<int>(item->name.size());
        // Fits the name into 120 pixels by its length in bytes: up to 12 bytes take 10 each, 20
        // bytes take 6 each.
        int scale = length < 13 ? 10 : 120 / length;
        DrawTextImgByLang(left + 45, rowY, scale, 20, 120, item->name, colour);

        if (priceShown) {
            DrawIntData(left + 180, rowY, item->usesLeft, 2, false, colour);
            DrawTextImg(left + 200, rowY, "/", colour);
            DrawIntData(left + 220, rowY, item->uses, 2, false, colour);
            int value = fullPrice ? item->price : item->GetSaleValue();
            DrawIntData(left + 250, rowY, value, 5, false, colour);
            DrawTextImg(left + 300, rowY, "Ｇ"_sj, colour);
        } else {
            if (item->usesLeft < 0) item->usesLeft = 1;
            // Both numbers have to be below 100 for the two-digit columns; otherwise "--" stands
            // for the pair.
            if (item->usesLeft < 100 && item->uses < 100) {
                DrawIntData(left + 210, rowY, item->usesLeft, 2, false, colour);
                DrawTextImg(left + 230, rowY, "/");
                DrawIntData(left + 245, rowY, item->uses, 2, false, colour);
            } else {
                DrawTextImg(left + 230, rowY, "--");
            }
        }
    }

    DrawFinger(left, top);

    // The card needs an active window, a cursor on a row that has an item and at least one of the
    // three switches. The bounds test comes before items[cursor] is read.
    if (cursor >= 0 && cursor < ItemCount() && (showHeader || fullPrice || showCard) && active == 1 &&
        items[cursor] != nullptr && gLuaGeneric != nullptr) {
        Item* item = items[cursor];
        LuaCall(gLuaGeneric, "DrawItemData", gGenericScriptName)
            .Run(0, item->name, GetBukiTypeName(item->kind, item->requiredLevel),
                 ConvertForBukiLevelToString(static_cast<unsigned>(item->requiredLevel)), item->might, item->weight,
                 item->critical, item->hit, item->maxRange, item->minRange, item->text, ItemCount());
    }
    (void)bottom;
}
