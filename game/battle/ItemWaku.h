// The item window: a command window that lists a unit's items with uses,
// prices and an item card ("DrawItemData" of the generic script), and the
// cursor steps over item rows.
#pragma once

#include <vector>

#include "core/CommandWaku.h"

class Item;
class Person;

class ItemCommandWaku : public CommandWaku {
public:
    ItemCommandWaku(int imageId, int width, int height, int cellCount, int centreX, int centreY, bool priceShown);
    ~ItemCommandWaku() override;

    void ClearCommands() override;

    // A row with the item's name (empty for null) pointing at the item.
    void AddItemCommand(Item* item);
    // Rows for the unit's items in order; a cursor past the last row goes to the
    // last row (to row 0 when the unit has no items).
    void SetPersonItems(Person* unit);
    // Down over the item rows, wrapping to 0 after the last.
    void CursorDownItem(bool skipEmpty);
    // Up over the item rows, from the first to the last; with skipEmpty it
    // passes over items whose name is empty (a null row stops it).
    void CursorUpItem(bool skipEmpty);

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
    // The item rows that CursorDownItem walks.
    int ItemCount() const;
    Item* ItemAt(int index) const;
};
