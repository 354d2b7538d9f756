// What the computer player asks of the map it plays on; the map scene answers.
#pragma once

#include <vector>

#include "rules/Zahyou.h"

class Person;

class Board {
public:
    // The first living unit whose rounded position is the rounded (x, y).
    virtual Person* GetPersonOnMasu(double x, double y) = 0;
    // The cell is one of the unit's movable cells (the caller holds the
    // unit's movable-cell lock).
    virtual bool IsInMoveRange(const Person* unit, int x, int y) const = 0;
    // A route from the unit's cell, breadth first, not limited by its move:
    // with `exact` to (tx, ty) itself, else to the first cell from which one
    // of its weapons reaches (tx, ty); appended end first, start last.
    virtual bool SearchRoute(Person* unit, std::vector<Zahyou>& route, int tx, int ty, bool exact) = 0;

protected:
    ~Board() = default;
};
