// Character data: the character table by unit name, and the level-data texts
// (one row of statistics per level and a row of growth rates) split into
// lines and fields.
#pragma once

#include <string>
#include <vector>

// Looks the unit name up (whole name, byte for byte). Before the lookup the
// outputs hold: battle sprite 54 x 72, move 6, attack motion 1, battle
// animations 0; the other outputs keep the caller's values. A row sets all
// eleven (move from the class's default move, level cap from GetMaxLevel).
// Five class names that have no row ("海賊", "ダークマージ", "ハンター",
// "ソーサラー", "マムクート") give false quietly; any other unknown name shows
// "<name> is not found." captioned "ERROR" and gives false.
bool GetCharaData(const std::string& name, int& charaId, int& levelDataId, int& imageId, int& battleWidth,
                  int& battleHeight, int& move, int& attackMotion, int& battleAnimA, int& battleAnimB, int& job,
                  int& levelCap);
// The character id of a unit name; for an unknown name (after the table's
// message) -1, which is no character id.
int GetCharaIdFromName(const std::string& name);

// Splits a text into lines at each line feed (a carriage return stays in its
// line) up to the first line that begins "*END", which is not a line.
void SetLevelDataFromStr(const std::string& text, std::vector<std::string>& lines);
// Splits a line into fields at each comma: no quoting, no trimming; ",,"
// gives an empty field, an empty line none, a comma at the end no extra field.
void SetCSVLine(const std::string& line, std::vector<std::string>& fields);

// A decimal number as the data read it: optional blanks and sign, then the
// leading digits; 0 when there are none. Clamped to the int range.
int ReadDataInt(const std::string& text);
// The level-data text of a unit (data3.dll, unscrambled); empty when missing.
std::string LoadLevelDataText(int levelDataId);
