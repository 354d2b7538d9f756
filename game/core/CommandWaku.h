// Menu windows: the command window, which opens and closes with a size
// animation and moves a cursor over text rows, and the item window, which
// lists a unit's items with uses, prices and an item card.
//
// The owner creates the window, calls Move every frame and Draw every drawn
// frame, and reads the cursor. Decide and cancel are the owner's to handle; the
// window only moves its cursor (MoveCommandWaku). The frame, the rows' card and
// the cursor are drawn by the generic script's "DrawCommandWakuLua" and
// "DrawItemData"; the cursor bar, the finger and the rows are drawn here.
#pragma once

#include <string>
#include <vector>

#include "core/Actor.h"
#include "core/ImageIds.h"

class Item;
class Person;

// Menu sounds by bank index (kWindowSound...: cursor move, decide and page
// turn, cancel). Played from the start unless already playing.
void PlayWindowSound(int index);

// One row of a command window.
struct CommandEntry {
    std::string text;
    int value = 0;
    void* pointer = nullptr; // not owned
    int kind = 0;            // what choosing it does in the map scene's menus
};

class CommandWaku : public Actor {
public:
    // The frame image (by id, from gImgManager), the target size and the centre.
    CommandWaku(int imageId = IDB_KOMMAND_WAKU, int width = 200, int height = 100, int centreX = 320,
                int centreY = 240);

    void Draw() override;
    using Actor::Draw;
    // Animation step, and the size moving towards the target by `step` pixels.
    void Move() override;

    virtual void AddCommand(const std::string& text);
    virtual void AddCommand(const CommandEntry& entry);
    // Removes the rows and sets the target size to 0 x 0: the window shrinks shut.
    virtual void Reset();
    virtual void ClearCommands();
    // The window's own cursor step from gPadState (down and up with the
    // cursor sound and the repeat lock). skipEmpty passes over rows without text.
    virtual void MoveCommandWaku(bool skipEmpty = true);

    // A row with the item's name (empty for null) pointing at the item.
    void AddItemCommand(Item* item);
    // Rows for the unit's items in order; a cursor past the last row goes to the
    // last row (to row 0 when the unit has no items).
    void SetPersonItems(Person* unit);

    // Cursor steps for lists of `total` rows of which `visible` are shown from
    // `scroll` on; visible 0 means all rows. They return the new scroll.
    int CursorDown(bool skipEmpty, int scroll, int visible, int total);
    int CursorUp(bool skipEmpty, int scroll, int visible, int total);
    // Down over the item rows, wrapping to 0 after the last.
    void CursorDownItem(bool skipEmpty);
    // Up over the item rows, from the first to the last; with skipEmpty it
    // passes over items whose name is empty (a null row stops it).
    void CursorUpItem(bool skipEmpty);

    // Target size (the Actor's cell size) and the open/shut state.
    void SetTargetSize(int width, int height)
    {
        cellWidth = width;
        cellHeight = height;
    }
    int TargetWidth() const { return cellWidth; }
    int TargetHeight() const { return cellHeight; }
    bool IsShut() const { return currentWidth == 0 && currentHeight == 0; }
    int EntryCount() const { return static_cast<int>(commands.size()); }
    // Screen rectangle of the current size: left, top (20 pixels above the
    // rows' half height) and right.
    void GetFrame(int& left, int& top, int& right) const;

    double step = 20.0;
    int currentWidth = 0;
    int currentHeight = 0;
    int centreX = 320;
    int centreY = 240;
    int filled = 0;
    std::vector<CommandEntry> commands;
    unsigned char active = 1;
    int cursor = 0;
    int scroll = 0;

protected:
    // The item rows that CursorDownItem walks.
    virtual int ItemCount() const;
    virtual Item* ItemAt(int index) const;
    virtual void AddItemPointer(Item*) {}
    bool EntryEmpty(int index) const;
    // Cursor bar (IDB_SENTAKU_WAKU) and the bobbing finger (IDB_FINGER_ICON).
    void DrawCursorBar(int left, int top, int right) const;
    void DrawFinger(int left, int top) const;
};

class ItemCommandWaku : public CommandWaku {
public:
    ItemCommandWaku(int imageId, int width, int height, int cellCount, int centreX, int centreY, bool priceShown);
    ~ItemCommandWaku() override;

    void ClearCommands() override;

    // The unit's status, then its items in the window (filled from the unit
    // the first time: 280 wide, 25 per item, no cursor).
    void DrawPersonItems(Person* unit, int x, int y);
    void DrawItemList(int left, int top, int right, int bottom, Person* unit, bool showHeader, bool showOwner,
                      bool fullPrice, bool showCard);
    void DrawItems(Person* unit, bool showHeader, bool showOwner, bool fullPrice, bool showCard);
    // Plain text rows, as a command window.
    void DrawCommandWaku();
    // Empties the window; with keepSize it stays open at its size and is filled
    // again by the next DrawPersonItems, else it shrinks shut.
    void Reset(bool keepSize);
    using CommandWaku::Reset;
    // 0..10 and back over the window's 40-frame animation.
    int GetBlink() const;

    unsigned char priceShown = 0;
    std::vector<Item*> items; // not owned; one per row

protected:
    int ItemCount() const override;
    Item* ItemAt(int index) const override;
    void AddItemPointer(Item* item) override;
};
