// A map cell record: column, row and two values that the range and command
// code give their own meaning. Sets of cells are ordered by row, then column;
// value and kind take no part in the order or in IsSame.
#pragma once

#include <cstdint>

struct Zahyou {
    std::int32_t x = 0;     // column
    std::int32_t y = 0;     // row
    std::int32_t value = 0; // e.g. the movement left on arrival
    std::int32_t kind = 0;

    // Same cell (x and y only).
    bool IsSame(const Zahyou& other) const { return x == other.x && y == other.y; }
    // The cell of a position in cells: x and y rounded half away from zero,
    // value 0; kind stays.
    void SetFromPosition(double px, double py);

    // Row first, then column: the order of cell sets.
    bool operator<(const Zahyou& other) const { return y != other.y ? y < other.y : x < other.x; }
};

// Rounds half away from zero into the int range (NaN gives 0).
std::int32_t RoundToCell(double value);
