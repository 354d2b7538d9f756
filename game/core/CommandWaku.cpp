// The command window and the item window: opening, the cursor and drawing.
#include "core/CommandWaku.h"

#include <algorithm>

#include "DxLib.h"
#include "ExlornGuard.h"
#include "win32/Sjis.h"

#include "core/Colours.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Sound.h"
#include "core/SoundIds.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "script/GameFunctions.h"
#include "core/LuaHost.h"
#include "core/TextFunctions.h"

namespace {

constexpr int kRowHeight = 25;

} // namespace

void PlayWindowSound(int index)
{
    PlayEffect(kSeCursor + index);
}

// ---- CommandWaku ----

CommandWaku::CommandWaku(int imageId, int width, int height, int centreX, int centreY)
    : Actor(imageId, width, height, 40, 1), centreX(centreX), centreY(centreY)
{
}

void CommandWaku::AddCommand(const std::string& text)
{
    commands.push_back(CommandEntry{text, 0, nullptr});
}

void CommandWaku::AddCommand(const CommandEntry& entry)
{
    commands.push_back(entry);
}

void CommandWaku::ClearCommands()
{
    commands.clear();
}

void CommandWaku::Reset()
{
    ClearCommands();
    cellWidth = 0;
    cellHeight = 0;
}

void CommandWaku::AddItemCommand(Item* item)
{
    AddItemPointer(item);
    commands.push_back(CommandEntry{item != nullptr ? item->name : std::string(), 0, item});
}

void CommandWaku::SetPersonItems(Person* unit)
{
    ClearCommands();
    if (unit != nullptr) {
        for (Item* item : unit->items) AddItemCommand(item);
    }
    int count = EntryCount();
    // A unit without items leaves the cursor on row 0, never on -1.
    if (cursor >= count) cursor = count > 0 ? count - 1 : 0;
}

int CommandWaku::ItemCount() const
{
    return EntryCount();
}

Item* CommandWaku::ItemAt(int index) const
{
    if (index < 0 || index >= EntryCount()) return nullptr;
    return static_cast<Item*>(commands[index].pointer);
}

bool CommandWaku::EntryEmpty(int index) const
{
    // Rows past the entries (an owner's visible count larger than its list)
    // have no text.
    if (index < 0 || index >= EntryCount()) return true;
    return commands[index].text.empty();
}

int CommandWaku::CursorDown(bool skipEmpty, int scroll, int visible, int total)
{
    for (;;) {
        if (visible == 0) visible = total = EntryCount();
        if (cursor >= visible - 1) {
            if (scroll < total - visible) return scroll + 1;
            cursor = 0;
            return 0;
        }
        ++cursor;
        if (!skipEmpty || !EntryEmpty(cursor)) return scroll;
    }
}

int CommandWaku::CursorUp(bool skipEmpty, int scroll, int visible, int total)
{
    if (visible == 0) visible = EntryCount();
    if (total == 0) total = EntryCount();
    for (;;) {
        if (cursor == 0) {
            if (scroll > 0) return scroll - 1;
            if (total < visible) {
                if (total > 1) cursor = total - 1;
                return scroll;
            }
            cursor = visible - 1;
            return total - visible;
        }
        --cursor;
        if (!skipEmpty || !EntryEmpty(cursor)) return scroll;
    }
}

void CommandWaku::CursorDownItem(bool skipEmpty)
{
    int count = ItemCount();
    while (cursor < count - 1) {
        ++cursor;
        Item* item = ItemAt(cursor);
        if (!skipEmpty || item == nullptr || !item->name.empty()) return;
    }
    cursor = 0;
}

void CommandWaku::CursorUpItem(bool skipEmpty)
{
    while (cursor > 0) {
        --cursor;
        Item* item = ItemAt(cursor);
        if (!skipEmpty || item == nullptr || !item->name.empty()) return;
    }
    cursor = ItemCount() > 0 ? ItemCount() - 1 : 0;
}

void CommandWaku::Move()
{
    Animate();
    int s = static_cast<int>(step);
    MoveToTarget(cellWidth, currentWidth, s);
    MoveToTarget(cellHeight, currentHeight, s);
    if (cellWidth == 0 && cellHeight == 0 && currentWidth == 0 && currentHeight == 0) filled = 0;
}

void CommandWaku::MoveCommandWaku(bool skipEmpty)
{
    exlorn::Guard(exlorn::Form::A, "CommandWaku::MoveCommandWaku", [&] {
        int count = EntryCount();
        if (count == 0) return;
        if (gPadState == PAD_DOWN) {
            if (gCursorRepeatLock) return;
            PlayWindowSound(0);
            CursorDown(skipEmpty, 0, 0, 0);
            gCursorRepeatLock = 1;
        } else if (gPadState == PAD_UP) {
            if (gCursorRepeatLock) return;
            PlayWindowSound(0);
            if (cursor == 0) {
                cursor = count - 1; // even onto a row without text
            } else {
                --cursor;
                if (EntryEmpty(cursor)) CursorUp(skipEmpty, 0, count, count);
            }
            gCursorRepeatLock = 1;
        }
    });
}

void CommandWaku::GetFrame(int& left, int& top, int& right) const
{
    left = static_cast<int>(centreX - currentWidth / 2);
    right = static_cast<int>(centreX + currentWidth / 2);
    top = static_cast<int>(centreY - (currentHeight / 2 + 20));
}

void CommandWaku::DrawCursorBar(int left, int top, int right) const
{
    if (cellHeight == 0 || active != 1) return;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 224);
    DrawExtendGraph(left + 10, top + 22 + kRowHeight * cursor, right - 10, top + 47 + kRowHeight * cursor,
                    GeneralImage(IDB_SENTAKU_WAKU), TRUE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void CommandWaku::DrawFinger(int left, int top) const
{
    if (cellHeight == 0 || active != 1) return;
    DrawGraph(left - Triangle() / 2 - 20, top + 22 + kRowHeight * cursor, GeneralImage(IDB_FINGER_ICON), TRUE);
}

void CommandWaku::Draw()
{
    int left, top, right;
    GetFrame(left, top, right);
    DrawWaku(left, top, right, EntryCount(), kRowHeight);
    DrawCursorBar(left, top, right);
    for (int i = 0; i < EntryCount(); ++i) DrawTextImg(left + 20, top + kRowHeight * (i + 1), commands[i].text);
    DrawFinger(left, top);
}

// ---- ItemCommandWaku ----

ItemCommandWaku::ItemCommandWaku(int imageId, int width, int height, int cellCount, int centreX, int centreY,
                                 bool priceShown)
    : CommandWaku(imageId, width, height, centreX, centreY), priceShown(priceShown ? 1 : 0)
{
    this->cellCount = cellCount;
}

ItemCommandWaku::~ItemCommandWaku() = default;

void ItemCommandWaku::ClearCommands()
{
    CommandWaku::ClearCommands();
    items.clear();
}

int ItemCommandWaku::ItemCount() const
{
    return static_cast<int>(items.size());
}

Item* ItemCommandWaku::ItemAt(int index) const
{
    if (index < 0 || index >= ItemCount()) return nullptr;
    return items[index];
}

void ItemCommandWaku::AddItemPointer(Item* item)
{
    items.push_back(item);
}

int ItemCommandWaku::GetBlink() const
{
    return Triangle() / 2;
}

void ItemCommandWaku::Reset(bool keepSize)
{
    ClearCommands();
    cellWidth = 0;
    cellHeight = 0;
    if (keepSize) {
        cellWidth = currentWidth;
        cellHeight = currentHeight;
        filled = 0;
    }
}

void ItemCommandWaku::DrawCommandWaku()
{
    CommandWaku::Draw();
}

void ItemCommandWaku::DrawPersonItems(Person* unit, int x, int y)
{
    if (unit == nullptr) return;
    unit->DrawStatus();
    if (filled == 0) {
        SetPersonItems(unit);
        centreX = x + 140;
        cellWidth = 280;
        cellCount = 1;
        filled = 1;
        cellHeight = kRowHeight * static_cast<int>(unit->items.size());
        centreY = y + cellHeight / 2;
        cursor = 0;
        active = 0;
    }
    DrawItems(unit, false, false, false, false);
}

void ItemCommandWaku::DrawItems(Person* unit, bool showHeader, bool showOwner, bool fullPrice, bool showCard)
{
    int left = static_cast<int>(centreX - currentWidth / 2);
    int top = static_cast<int>(centreY - (currentHeight / 2 + 20));
    int right = static_cast<int>(centreX + currentWidth / 2);
    int bottom = static_cast<int>(centreY + currentHeight / 2 + 20);
    DrawItemList(left, top, right, bottom, unit, showHeader, showOwner, fullPrice, showCard);
}

void ItemCommandWaku::DrawItemList(int left, int top, int right, int bottom, Person* unit, bool showHeader,
                                   bool showOwner, bool fullPrice, bool showCard)
{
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
        int y = top + kRowHeight + kRowHeight * i;
        unsigned int colour = White();
        if (unit != nullptr && item != nullptr) {
            if (item->dropFlag && unit->side != 0) {
                int t = GetBlink();
                colour = GetColor(8 * t + 64, 255, 8 * t + 64);
            } else if (!unit->CanEquip(item) && !unit->CanUseItem(item)) {
                colour = GetColor(128, 128, 128);
            }
        }
        if (item == nullptr) continue;

        DrawExtendGraph(left + 20, y, left + 40, y + 20, GeneralImage(item->icon), TRUE);
        if (unit != nullptr && unit->equipped == item)
            DrawExtendGraph(left + 8, y - 10, left + 43, y + 30, GeneralImage(IDB_EQUIP), TRUE);
        int length = static_cast<int>(item->name.size());
        int scale = length < 13 ? 10 : 120 / length;
        DrawTextImgByLang(left + 45, y, scale, 20, 120, item->name, colour);

        if (priceShown) {
            DrawIntData(left + 180, y, item->usesLeft, 2, false, colour);
            DrawTextImg(left + 200, y, "/", colour);
            DrawIntData(left + 220, y, item->uses, 2, false, colour);
            int value = fullPrice ? item->price : item->GetSaleValue();
            DrawIntData(left + 250, y, value, 5, false, colour);
            DrawTextImg(left + 300, y, "Ｇ"_sj, colour);
        } else {
            if (item->usesLeft < 0) item->usesLeft = 1;
            if (item->usesLeft < 100 && item->uses < 100) {
                DrawIntData(left + 210, y, item->usesLeft, 2, false, colour);
                DrawTextImg(left + 230, y, "/");
                DrawIntData(left + 245, y, item->uses, 2, false, colour);
            } else {
                DrawTextImg(left + 230, y, "--");
            }
        }
    }

    DrawFinger(left, top);

    if (cursor >= 0 && cursor < ItemCount() && (showHeader || fullPrice || showCard) && active == 1 &&
        items[cursor] != nullptr && gLuaGeneric != nullptr) {
        Item* item = items[cursor];
        LuaCall(gLuaGeneric, "DrawItemData", gGenericScriptName)
            .Run(0, item->name, GetBukiTypeName(item->kind, item->requiredLevel),
                 ConvertForBukiLevelToString(static_cast<unsigned>(item->requiredLevel)), item->might,
                 item->weight, item->critical, item->hit, item->maxRange, item->minRange, item->text,
                 ItemCount());
    }
    (void)bottom;
}
