// One reinforcement entry: a unit that enters the map at a turn. Made by the
// scenario and by stage events; the map scene places it in its turn.
#pragma once

#include <string>

struct Engun {
    // The unit's name, the cell as two numbers joined by a comma, then further
    // numbers, as the script gives them ("火竜 4,5 1 20").
    std::string text;
    int turn = 0;           // the turn number at which the unit enters
    unsigned char done = 0; // 1 once the map scene has queued it for display
    int x = -1;             // the cell where it appeared; -1, -1 until then (not saved)
    int y = -1;
};

// Reads an entry's text: the unit's name up to the first blank, x up to the
// comma after it, y up to the next blank. A part that is missing (no blank,
// no comma) reads as an empty name or 0; numbers are leading digits after
// optional blanks and a sign, 0 when there are none.
void ReadEngunText(const std::string& text, std::string& name, int& x, int& y);
