// One level-data text: checked, turned from its UTF-8 source into the bytes
// the game reads (CP932, LF line ends, scrambled with the unit data's key).
//
// A source holds, after any comment lines that begin with "#":
//   - the growth line: a word (not starting with a digit 1-9), then the eight
//     growth rates (HP, strength, magic, skill, speed, luck, defence,
//     resistance) as whole numbers;
//   - one level row per level, levels ascending: level, HP, the seven
//     statistics, the six weapon ranks (sword, lance, axe, bow, magic, staff)
//     as letters F, E, D, C, B or A, and optionally the defeat line (which
//     holds no ASCII comma, so it stays one field);
//   - "*END" as its last line.
#pragma once

#include <string>

namespace unitdata {

// Converts a source. On a fault returns false with a message naming the line.
bool Convert(const std::string& utf8Source, std::string& scrambled, std::string& error);

// The readable CP932 text of converted bytes (the game's unscrambling).
std::string Descramble(const std::string& scrambled);

} // namespace unitdata
