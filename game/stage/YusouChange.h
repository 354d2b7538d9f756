// The convoy window: a unit deposits its items into the army's convoy and
// takes items from it. The convoy is seven lists of items by kind (0 sword,
// 1 lance, 2 axe, 3 bow, 4 magic, 5 staff, 6 everything else), owned by the
// story scene; the window shows one list (a page) at a time, seven rows of it
// from its scroll row.
//
// The owner (the map scene's mode 17, the preparation screens) makes the
// window, calls Move every frame and Draw every drawn frame, and deletes it
// once `done` is set.
//
// Trace lines (TAVRIN_KIT_TRACE): "stage yusou S P R" (state, page, scroll)
// when the window opens and whenever one of them changes; "stage deposit C K"
// and "stage take C K" (item code, convoy list) for each item moved.
#pragma once

#include <memory>
#include <vector>

class CommandWaku;
class Item;
class ItemCommandWaku;
class Person;

// Fills an empty item window with `count` rows from entry `first` of the
// list: each entry (a null row past the list's end) with its name as the
// row's text. A window that already has rows is left as it is.
void SetWakuItem(ItemCommandWaku* window, const std::vector<Item*>& list, int first, int count);

class YusouChange {
public:
    // States.
    enum : int {
        CHOOSE = 0,  // "預ける" or "受け取る"
        DEPOSIT = 1, // a unit item to deposit
        TAKE = 2,    // a convoy item to take
    };
    static constexpr unsigned kPages = 7;
    static constexpr int kUnitRows = 5;
    static constexpr int kConvoyRows = 7;
    // A unit takes nothing from the convoy while it holds this many items.
    static constexpr int kMaxItems = 5;

    // The unit at the convoy and the seven lists (not owned).
    YusouChange(Person* unit, std::vector<std::vector<Item*>>* convoy);
    // Deletes the three windows.
    virtual ~YusouChange();
    YusouChange(const YusouChange&) = delete;
    YusouChange& operator=(const YusouChange&) = delete;

    // One frame of input: cancel, the windows' animation, the cursor of the
    // state's window, decide.
    void Move();
    // Both item windows emptied and filled again: the unit's items, and the
    // page from the scroll row.
    void ResetWaku();
    void Draw();

    // The list shown on the page; an empty list when the convoy lacks it.
    std::vector<Item*>& PageList();

    unsigned char done = 0;
    int state = CHOOSE;
    unsigned int page = 0;
    std::unique_ptr<CommandWaku> commandWindow;
    std::unique_ptr<ItemCommandWaku> unitWindow;
    std::unique_ptr<ItemCommandWaku> convoyWindow;
    Person* unit = nullptr;
    std::vector<std::vector<Item*>>* convoy = nullptr;
    int scroll = 0;

private:
    void CursorStep();
    void DecideStep();
    void Deposit();
    void Take();
    // "stage yusou S P R" when state, page or scroll differ from the last line.
    void TraceView();
    int tracedState_ = -1;
    long long tracedPage_ = -1;
    int tracedScroll_ = -1;
    std::vector<Item*> noList_;
};
