// The scene of the save slots (10 pages of 8), and the save files it writes
// and reads: a slot is a set of files "<slot><suffix>" in "savedata\" below
// the data folder; slots 0-79 are the player's, 1000 the suspend save.
//
// SaveFiles.cpp holds the writer and the loader of a slot.
#pragma once

#include <string>
#include <vector>

#include "campaign/SaveData.h"
#include "core/BaseState.h"
#include "core/SavePaths.h"

// Header states of a slot.
enum E_SlotHeader : int {
    SLOT_EMPTY = 0, // no "ge.dat"
    SLOT_READABLE = 1,
    SLOT_UNREADABLE = 2, // "ge.dat" exists but cannot be opened or read
};

// What a full load came to.
enum E_LoadResult : int {
    LOAD_OK = 0,      // the record holds a story scene
    LOAD_EMPTY = 1,   // no "ge.dat": no story scene
    LOAD_REFUSED = 2, // a damaged file: nothing kept, the player was told
};

// Reads the five header values of a slot's "ge.dat" into the record.
int ReadSlotHeader(SaveData& record, int slot);

// A date stored in the Japanese form ("2024年3月5日　14時7分") in the English
// form "2024/03/05 14:07"; any other text (a date stored in English mode, or
// no valid date) unchanged.
std::string ConvertDateText(const std::string& text);

class SaveLoadGamanState : public BaseState {
public:
    static constexpr int kSuspendSlot = kSuspendSaveSlot;
    static constexpr int kPages = 10;
    static constexpr int kSlotsPerPage = 8;

    // Load mode, the page list, then the last save's page and cursor.
    SaveLoadGamanState();
    ~SaveLoadGamanState() override;

    // Page and cursor of the last save from "savedata\savedat.dat"; missing,
    // damaged or out of range: page -1, cursor 0.
    void LoadSlotCursor();
    void SetSaveMode(bool on) { saveMode = on ? 1 : 0; }

    // Writes the slot page x 8 + cursor (1000 with suspend) from the record,
    // all files or none. False after telling the player.
    bool SaveSaveData(SaveData& record, bool suspend);
    // Header only: ReadSlotHeader's state. Otherwise reads the whole slot
    // into the record (a new story scene, map scene, units and items, which
    // the caller takes over) and gives an E_LoadResult; slot 1000 is then
    // deleted.
    int LoadSaveData(SaveData& record, int slot, bool headerOnly);

    // One frame of the page list or the slot grid (SaveLoadScene.cpp). As the
    // current scene (load mode) it leaves to a new title from the exit row or
    // to the story scene of a loaded slot; in save mode it writes `passed`
    // and never leaves by itself: its owner watches `finished`.
    BaseState* Move(int arg) override;
    BaseState* Move(SaveData* passed);
    void Draw() override;
    // The slot under the cursor in the grid.
    int CursorSlot() const { return page * kSlotsPerPage + cursor; }
    // The page whose slots are shown: the open page; on the list the page
    // under the cursor, on the exit row the page last left.
    int ShownPage() const;

    // ---- members, in order ----
    unsigned char saveMode = 0;     // 1 in the story scene's save screen
    unsigned char confirmShown = 0; // the overwrite question is open
    int cursor = 0;                 // page list: 0-9 a page, 10 exit; grid: 0-7
    int page = -1;                  // -1 on the page list
    int confirmChoice = 0;          // 0 yes, 1 no
    int lastPage = 0;
    int finished = 0;
    SaveData record; // the record a load fills

private:
    // The shown page's slot headers, read again after a save or when
    // another page is shown.
    struct ShownSlot {
        int state = SLOT_EMPTY;
        SaveData header;
    };
    const ShownSlot& Shown(int slot);
    void MovePageList();
    void MoveGrid(SaveData* passed);
    void DecideLoad();
    void DecideSave(SaveData* passed);
    void DrawChapter(const SaveData& header, bool left, int rowTop);
    // The page without the overwrite question (background, page list,
    // cursor, slots), and the key of its kept picture: everything it shows.
    void DrawPage();
    unsigned long long PageKey();

    // The kit's kept picture of the page (the map's ground keeps slot 0).
    static constexpr int kKeptPageSlot = 1;

    int shownPage_ = -1;       // the page whose headers shownSlots_ holds; -1 none
    int pageDrawFailures_ = 0; // failed page scripts: part of the key, so never kept
    std::vector<ShownSlot> shownSlots_;
};
