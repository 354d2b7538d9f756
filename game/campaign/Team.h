// The army before a chapter's battle: its living player units, the lineup
// that takes part and the chapter's start cells, with the state of the
// preparation screens (screen, item step, cursors, windows). The story scene
// makes one when a chapter's script fields the army and deletes it when the
// battle starts.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class Item;
class ItemChangesList;
class ItemCommandWaku;
class Person;
class Shop;
class StageState;
class YusouChange;

class Team {
public:
    // The first visit of a chapter's screens: the army from the living
    // player units of `units`, a lineup of at most the start-cell count
    // placed on the start cells. `storyArmy` is not read.
    Team(unsigned chapter, int* money, std::vector<Person*>* storyArmy, std::vector<Person*>* units,
         std::vector<std::vector<Item*>>* convoy, StageState* stage);
    // The screens rebuilt after a save was loaded: the lineup from the units'
    // in-lineup flags, nobody placed. The flag is not read.
    Team(unsigned chapter, int* money, std::vector<Person*>* storyArmy, std::vector<Person*>* units,
         std::vector<std::vector<Item*>>* convoy, StageState* stage, bool loaded);
    // The army and lineup vectors (not their units), the item windows.
    virtual ~Team();

    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // The chapter's start-cell count, then its cells from the generic
    // script's "GetZahyouData" (fewer results add fewer cells).
    void LoadStartZahyou();
    // The i-th lineup unit on the i-th start cell, as far as both go.
    void SetStartZahyou();
    // Appends the unit unless one of its character is in the lineup.
    static void AddToLineup(std::vector<Person*>& lineup, Person* unit);
    // The start-cell count of a chapter.
    static int StartCellCount(unsigned chapter);

    // ---- the preparation screens (TeamMove.cpp, TeamDraw.cpp) ----
    // One frame: the music, the frame counter, the item popup or the
    // screen's step. Screen 5 asks the story scene to start the battle, 6 to
    // save.
    void Move();
    // The unit grid: the cursor, the lineup (screen 1), the unit of the item
    // screens and the trade partner (screen 4), the item popup (Y).
    void UnitSelectMove();
    // The item screens by item step.
    void ItemMove();
    // The map behind, then the screen.
    void Draw();
    void DrawUnitWaku();
    void DrawUnitAnt(Person* unit, int i);
    void DrawUnitStatus(Person* unit, bool withItems);
    void DrawTeamUnion();
    // Army units whose in-lineup flag is set.
    int CountLineup() const;
    // The merge candidates of an item: the identical items of its convoy
    // list, then those of every army unit in order (the item itself not).
    void CollectSameItems(Item* item);
    // The grid index of the cursor, and the army unit there (null past the end).
    int GridIndex() const;
    Person* UnitUnderCursor() const;

    // A merge candidate: its owner (null for the convoy) and the item.
    struct ItemSlot {
        Person* owner = nullptr;
        Item* item = nullptr;
    };

    // ---- members, in order ----
    int screen = 0; // 0 top menu .. 4 item screens; 5 battle start, 6 save
    int itemStep = 0;
    int startCellCount = 12; // 12 until loaded
    std::vector<std::pair<int, int>> startCells;
    unsigned chapter = 0;
    int* money = nullptr;                              // the story scene's
    std::vector<Person*>* army = nullptr;              // owned vector, units not owned
    std::vector<Person*>* lineup = nullptr;            // owned vector, units not owned
    std::vector<std::vector<Item*>>* convoy = nullptr; // the story scene's
    int menuCursor = 0;
    int actionCursor = 0;
    int gridRow = 0, gridColumn = 0;    // the unit grid's cursor
    int slotCursor = 0, slotScroll = 0; // the merge slots
    int savedGridRow = 0, savedGridColumn = 0;
    double currentScroll = 0.0; // rows of the unit grid, animated by the script
    double targetScroll = 0.0;
    StageState* stage = nullptr;
    Item* chosenItem = nullptr;
    std::unique_ptr<ItemCommandWaku> itemWindowA; // the status panel and the item popup
    std::unique_ptr<ItemCommandWaku> itemWindowB; // the item screens' list
    int frameCounter = 0;
    std::unique_ptr<Shop> shop;
    Person* chosenUnit = nullptr;
    Person* secondUnit = nullptr;
    std::unique_ptr<YusouChange> convoyWindow;
    std::unique_ptr<ItemChangesList> tradeWindow;
    unsigned tradeExchangesShown = 0; // the trade window's exchanges the status panel shows
    std::vector<ItemSlot> itemSlots;  // the merge candidates (not owned)
    unsigned char opening = 0;
    unsigned char windowRefresh = 0; // the screens refill the item window once

    // The preparation shop's sold-out word: every row sells again at every visit.
    int shopSoldOut = 0;

private:
    void MakeItemWindows();
    void MenuMove();
    void MapViewMove();
    void ShopMove();
    // Decide on a grid unit: into or out of the lineup, the unit of the item
    // screens or the trade partner.
    void PickUnit(Person* unit);
    // The first start cell no lineup unit stands on, else (-1, -1).
    void PlaceOnFreeStartCell(Person* unit);
    void ChooseUnitStep();
    void ActionMenuStep();
    void ItemsStep();
    void ConvoyStep();
    void TradeStep();
    void MergeStep();
    // Merges the slot under the slot cursor into the chosen item.
    void Merge();
    // Window B filled with the chosen unit's items and opened, cursor 0.
    void FillItemWindowB();
    Item* ItemUnderWindowB() const;
    // The chosen item leaves the chosen unit and is deleted; both item
    // windows list the unit's items again.
    void DiscardChosenItem();
    void DeleteConvoyWindow();
    void DeleteTradeWindow();
    void DrawItemStep();
    void DrawItemWindowB();
    // A frame whose grid the shop covers: what drawing the grid and the
    // status panel advances (the scroll's easing, the item window's fill and
    // opening) advances without drawing.
    void StepCoveredUnitWaku();
    // The status panel's item window: filled with the unit's items when
    // empty, then one step of its opening.
    void StepStatusItems(Person* unit);
};
