// The cells of one unit's ranges: where it can move this turn (with the
// movement left on each), the cells it can attack and the cells its staves
// reach, and, for a unit not on the player's side, the ordered sets of cells
// it could strike or help.
//
// A computation reads the units and the unit's items only through a
// snapshot taken at once on the thread that owns them (the main thread), so a
// range worker never reads unit data another thread may change. The movement
// costs come from the terrain model's tile table. Cells are kept in the
// order the rules visit them (the computer's choices read that order); the
// look-ups behind the rules go through grids over the map's cells instead of
// searching the lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/Zahyou.h"

class MapState;
class Person;
struct MoveCostGrid;

// One unit of the list as a range computation sees it.
struct RangeUnit {
    const Person* unit = nullptr; // identity only: never read through
    int x = 0;                    // position rounded half away from zero
    int y = 0;
    unsigned char side = 0;
    bool alive = false; // HP above 0
};

// Everything one range computation reads.
struct RangeSnapshot {
    const Person* self = nullptr;
    int charaId = 0;
    unsigned char side = 0;
    int move = 0;   // of the form in effect
    int job = 0;    // class of the form in effect
    int startX = 0; // the unit's cell
    int startY = 0;
    // Reach of the usable weapons and staves (0 and 99 when there are none).
    int weaponMax = 0;
    int weaponMin = 99;
    int staffMax = 0;
    int staffMin = 99;
    int width = 0; // the map, at most 100 x 100
    int height = 0;
    std::vector<RangeUnit> units; // the unit list in order
};

// Takes the snapshot of `unit` among `units` on a map of the given size;
// the reaches are read under the unit's item lock when lockItems is set.
RangeSnapshot TakeRangeSnapshot(Person& unit, const std::vector<Person*>& units, int width, int height, bool lockItems);

// What one computation produces.
struct RangeCells {
    std::vector<Zahyou> move; // {x, y, movement left, 0}
    std::vector<Zahyou> attack;
    std::vector<Zahyou> staff;
    // The cells for the reach sets, in set order without repeats (filled
    // only for a computer-side unit).
    std::vector<Zahyou> attackSet;
    std::vector<Zahyou> staffSet;
};

// Adds cells given in set order to a set of cells kept as a sorted vector.
void InsertSorted(std::vector<Zahyou>& set, const std::vector<Zahyou>& sorted);

class RangeBuilder {
public:
    // `terrain` is needed only by Flood and Spread.
    RangeBuilder(const RangeSnapshot& snapshot, MapState* terrain);

    // Starts from cells the unit already has (their order kept; a cell held
    // twice is held once in the look-ups).
    void Load(const std::vector<Zahyou>& move, const std::vector<Zahyou>& attack, const std::vector<Zahyou>& staff);

    // The movement range: the start cell with the whole move, then depth
    // first into the right, left, lower and upper neighbours, each with the
    // movement left after entering it. A cell reached again with more left
    // spreads again. Foes block; friends are spread through.
    void Flood();
    // One cell of the flood at `left` movement left.
    void Spread(long long x, long long y, int left);

    // Attack and staff cells around every move cell, in move-cell order.
    void AddAttackCells();
    // One attack cell / staff cell; cells outside the map are ignored.
    void PushAttack(long long x, long long y);
    void PushStaff(long long x, long long y);

    // The reach-set cells gathered so far, put in set order.
    void FinishSets();

    RangeCells cells;

private:
    // The grids cover the map and a ring of one cell around it, so that the
    // flood looks at a cell's neighbours without bounds checks.
    // All zero to start (a trivial type, so the grid is cleared as a block).
    struct Cell {
        std::int16_t moveSlot; // index in cells.move + 1, 0 none
        std::int16_t otherOn;  // side + 1 of the first living unit on it, the unit itself left out
        unsigned char marks;   // the k* bits below
    };
    static constexpr unsigned char kAttack = 1, kStaff = 2, kPushedAttack = 4, kPushedStaff = 8, kClosed = 16,
                                   kTaken = 32;

    bool Inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < s_.width && y < s_.height; }
    std::size_t Index(long long x, long long y) const { return static_cast<std::size_t>((y + 1) * stride_ + (x + 1)); }
    Cell& At(long long x, long long y) { return grid_[Index(x, y)]; }
    // Enters the cell (x, y) at `index` from a neighbour with `from` movement
    // left, then spreads on.
    void Enter(int x, int y, std::size_t index, int from);
    // Puts the cell (x, y) at `index` into the move cells with `left` (unless a
    // foe holds it or it has as much already), then spreads on.
    void Place(int x, int y, std::size_t index, int left);
    void SpreadAround(int x, int y, std::size_t index, int left);
    void PushAttackAt(Cell& c, int x, int y);
    void PushStaffAt(Cell& c, int x, int y);
    // Pushes the cells at distance min..max around every move cell in the
    // rule's order; `pushed` marks a cell already pushed.
    template <class PushAt>
    void Diamond(int max, int min, unsigned char pushed, PushAt pushAt);
    // The cells marked `mark`, in set order (row, then column).
    void Collect(unsigned char mark, std::vector<Zahyou>& out) const;
    void Touch(int x, int y);

    const RangeSnapshot& s_;
    MapState* terrain_;
    long long stride_;
    std::unique_ptr<Cell[]> grid_;
    // Costs of entering each cell, laid out as the grid (with a terrain).
    std::shared_ptr<const MoveCostGrid> costs_;
    // The rectangle of the cells pushed so far (for FinishSets).
    int minX_, minY_, maxX_, maxY_;
};
