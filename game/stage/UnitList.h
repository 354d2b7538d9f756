// The unit list of the map scene ("部隊表" in the turn menu): the player's
// units in a table of four pages (names and levels, statistics, battle
// values, the equipped weapon). A row cursor runs over the units or the
// header row; on the header row decide sorts the whole list by the column
// under the cursor, largest first on the first choice of a column and then
// flipping at every choice of it. Deciding on a living unit closes the list
// with the map cursor on it.
//
// The map scene makes the list in mode 12, runs Move every frame, draws it
// and deletes it once `done` is set. The list keeps nothing between openings.
#pragma once

#include <string>
#include <vector>

#include "win32/Types.h"

class Person;

class UnitList {
public:
    static constexpr int kPages = 4;
    static constexpr int kRowsPerScreen = 8;
    static constexpr int kMaxColumns = 10;

    // The cursor (cells) and the scene's unit list are the scene's; the
    // listed units are its player units (side 0, fallen ones too) in order.
    UnitList(double* cursorX, double* cursorY, std::vector<Person*>* sceneUnits);

    UnitList(const UnitList&) = delete;
    UnitList& operator=(const UnitList&) = delete;

    // One frame of input: one button alone, each with its lock.
    void Move();
    // Sorts every listed unit by the header column of the current page and
    // traces "stage sort PAGE COLUMN IDS".
    void Sort();
    void Draw();
    // The rectangles of the screen that Draw fills with the opaque ground of
    // its frames, whatever lay below (none when it would draw no frame).
    std::vector<RECT> OpaqueRects() const;

    // The header columns of a page, the name column included (6, 8, 6, 4).
    static int ColumnCount(int page);

    // A column's sort key for a unit: a number, or bytes for the text columns.
    struct SortKey {
        bool text = false;
        long long number = 0;
        std::string bytes;
        bool operator<(const SortKey& o) const { return text ? bytes < o.bytes : number < o.number; }
    };
    static SortKey KeyOf(const Person* unit, int page, int column);

    // ---- members, in order ----
    unsigned char done = 0;
    int spritePhase = 0;       // 0..79: the sprite's cell is phase / 20
    double* cursorX = nullptr; // the map cursor (not owned)
    double* cursorY = nullptr;
    int page = 0;
    int pageTarget = 0; // becomes the page at the end of every input step
    unsigned row = 0;   // 0 the header row; row r is unit r - 1
    int highlight = 0;  // the row's place on its screen (set by the drawing)
    int column = 0;     // the header column under the cursor
    int pageCount = kPages;
    int screen = 0; // which eight units are shown (set by the drawing)
    std::vector<Person*>* sceneUnits = nullptr;
    std::vector<Person*> units; // the listed units in the current order (not owned)
    int fingerPeriod = 40;
    int fingerPhase = 0;
    unsigned char sortDirections[kPages][kMaxColumns] = {}; // 1: that column's last sort was descending

private:
    void PageForward();
    void PageBack();
    // The row's place on its screen of eight and the screen (drawing's rule).
    void PlaceRow();
    void DrawRows(int nameX, int firstY, int rowHeight);
    void DrawUnitSprite(Person* unit, int nameX, int y) const;
    void DrawPage(int firstY, int rowHeight, int labelY);
};
