// The army before a chapter's battle: its living player units, the lineup
// that takes part and the chapter's start cells, with the state of the
// preparation screens (screen, item step, cursors, windows). The story scene
// makes one when a chapter's script fields the army and deletes it when the
// battle starts.
#pragma once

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

    // ---- members, in order ----
    int screen = 0;                      // 0 top menu .. 4 item screens; 5 battle start, 6 save
    int itemStep = 0;
    int startCellCount = 12;             // 12 until loaded
    std::vector<std::pair<int, int>> startCells;
    unsigned chapter = 0;
    int* money = nullptr;                // the story scene's
    std::vector<Person*>* army = nullptr;   // owned vector, units not owned
    std::vector<Person*>* lineup = nullptr; // owned vector, units not owned
    std::vector<std::vector<Item*>>* convoy = nullptr; // the story scene's
    int menuCursor = 0;
    int actionCursor = 0;
    int gridRow = 0, gridColumn = 0;     // the unit grid's cursor
    int slotCursor = 0, slotScroll = 0;  // the merge slots
    int savedGridRow = 0, savedGridColumn = 0;
    double currentScroll = 0.0;          // rows of the unit grid, animated by the script
    double targetScroll = 0.0;
    StageState* stage = nullptr;
    Item* chosenItem = nullptr;
    ItemCommandWaku* itemWindowA = nullptr; // owned: the status panel and the item popup
    ItemCommandWaku* itemWindowB = nullptr; // owned: the item screens' list
    int frameCounter = 0;
    Shop* shop = nullptr;
    Person* chosenUnit = nullptr;
    Person* secondUnit = nullptr;
    YusouChange* convoyWindow = nullptr;
    ItemChangesList* tradeWindow = nullptr;
    std::vector<Item*> itemSlots;        // not owned
    unsigned char opening = 0;
    unsigned char windowRefresh = 0;     // the screens refill the item window once

private:
    void MakeItemWindows();
};
