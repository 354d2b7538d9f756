// The trade window: two units exchange items, the unit that opened the trade
// on the left and its partner on the right, five rows each.
//
// The player chooses a row on one side, then a row on the other: two items
// swap places, an item and an empty row move the item to the other unit, two
// empty rows change nothing. A unit that trades its equipped weapon away
// equips the first item it may use.
//
// The owner (the map scene's mode 23, the preparation screens) makes the
// window, calls Move every frame and Draw every drawn frame, leaves it when
// Cancel reports nothing chosen, and deletes it. `untouched` turns 0 with the
// first trade carried out.
//
// Trace line (TAVRIN_KIT_TRACE): "stage trade LC RC" whenever ExeExchange
// runs (the left and right items' codes, -1 for an empty row).
#pragma once

#include <memory>
#include <vector>

class Item;
class ItemCommandWaku;
class Person;

class ItemChangesList {
public:
    static constexpr int kRows = 5;

    // The unit that opened the trade and its partner (not owned).
    ItemChangesList(Person* left, Person* right);
    // Deletes both windows.
    virtual ~ItemChangesList();
    ItemChangesList(const ItemChangesList&) = delete;
    ItemChangesList& operator=(const ItemChangesList&) = delete;

    // One frame: the windows' animation and rows, decide on the active side,
    // the trade once both sides are decided, the cursor.
    void Move();
    // Carries out the chosen trade: an item to the unit with the empty row,
    // or two items exchanging their contents in place.
    void ExeExchange();
    // True when nothing was chosen; otherwise the choice is dropped (false).
    bool Cancel();
    // Both windows with their units' names.
    void Draw();

    unsigned char activeSide = 0; // 0 left, 1 right
    Item* leftChoice = nullptr;
    Item* rightChoice = nullptr;
    std::vector<Item*>* leftItems = nullptr;  // the left unit's item list
    std::vector<Item*>* rightItems = nullptr; // the right unit's item list
    std::unique_ptr<ItemCommandWaku> leftWindow;
    std::unique_ptr<ItemCommandWaku> rightWindow;
    Person* leftUnit = nullptr;
    Person* rightUnit = nullptr;
    unsigned char rightDecided = 0;
    unsigned char leftDecided = 0;
    unsigned char untouched = 1;
    unsigned exchanges = 0; // trades carried out, for owners that show the units' items beside the window

private:
    // Makes one side's window the one that takes input.
    void Activate(unsigned char side);
    void DirectionStep();
    void Refill();
};
