// Character data: the character table by unit name and the level-data texts.
#include "rules/CharaData.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "ExlornGuard.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

#include "core/Globals.h"
#include "core/TextFunctions.h"
#include "rules/CharaTable.h"
#include "rules/ClassFacts.h"

namespace {

// Rows are tried in table order and the first key that matches wins, so a name used in two rows
// would always find the earlier one. The pointer refers to the constant table and stays valid for
// the whole run.
const CharaRow* FindRow(const std::string& name)
{
    for (const CharaRow& row : kCharaRows) {
        for (const char* key : row.keys) {
            // The null test has to come first, because comparing a std::string with a null pointer
            // is undefined and most rows leave some key slots unused.
            if (key != nullptr && name == key) return &row;
        }
    }
    return nullptr;
}

// Class names that have no row of their own: no message for them.
bool IsSilentName(const std::string& name)
{
    for (const char* silent : {"海賊"_sj, "ダークマージ"_sj, "ハンター"_sj, "ソーサラー"_sj, "マムクート"_sj}) {
        if (name == silent) return true;
    }
    return false;
}

} // namespace

bool GetCharaData(const std::string& name, int& charaId, int& levelDataId, int& imageId, int& battleWidth,
                  int& battleHeight, int& move, int& attackMotion, int& battleAnimA, int& battleAnimB, int& job,
                  int& levelCap)
{
    battleWidth = 54;
    battleHeight = 72;
    move = 6;
    attackMotion = 1;
    battleAnimA = 0;
    battleAnimB = 0;
    const CharaRow* row = FindRow(name);
    if (row == nullptr) {
        if (!IsSilentName(name)) MessageBoxA(nullptr, (name + " is not found.").c_str(), "ERROR", MB_OK);
        return false;
    }
    charaId = row->chara;
    levelDataId = row->levelData;
    imageId = row->image;
    battleWidth = row->battleWidth;
    battleHeight = row->battleHeight;
    job = row->job;
    // Each case sets only what differs from the presets above, so those must stay ahead of it.
    // "ドランテ" is Standard with motion 3 and animation B 6, and ends with 3, 0, 6 because
    // battleAnimA keeps its preset 0.
    switch (row->completion) {
    case CharaCompletion::Plain: attackMotion = 0; break;
    case CharaCompletion::Standard:
        attackMotion = row->motion;
        battleAnimB = row->animB;
        break;
    case CharaCompletion::Heavy:
        attackMotion = row->motion;
        battleAnimA = 4;
        break;
    case CharaCompletion::Quick: attackMotion = 2; break;
    case CharaCompletion::Aerial: attackMotion = 3; break;
    case CharaCompletion::Caster:
        attackMotion = 0;
        battleAnimA = 8;
        battleAnimB = 8;
        break;
    case CharaCompletion::Dancer:
        attackMotion = 1;
        battleAnimA = 8;
        break;
    }
    // Both values come from the class, so job must be filled from the row first. "ラディス" has class
    // 23, which gives move 7 and level cap 30.
    move = GetDefaultMove(static_cast<E_Job>(job));
    levelCap = GetMaxLevel(static_cast<E_Job>(job));
    return true;
}

int GetCharaIdFromName(const std::string& name)
{
    // A failed lookup leaves charaId untouched, so the -1 set here is what an unknown name
    // returns. The other variables only receive outputs that are not used.
    int charaId = -1, levelDataId = 0, imageId = 0, width = 0, height = 0, move = 0, motion = 0, animA = 0, animB = 0,
        job = 0, levelCap = 0;
    GetCharaData(name, charaId, levelDataId, imageId, width, height, move, motion, animA, animB, job, levelCap);
    return charaId;
}

void SetLevelDataFromStr(const std::string& text, std::vector<std::string>& lines)
{
    exlorn::Guard(exlorn::Form::E, "PlayState::SetLevelDataFromStr", [&] {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            // Tested before the line is stored, so the marker never reaches the caller:
            // "a\nb\n*END\nc" appends "a" and "b". The return leaves only the lambda, and lines
            // already in the vector are kept.
            if (text.compare(start, 4, "*END") == 0) return;
            lines.push_back(text.substr(start, end - start));
            // For a last line without a line feed this goes one past the size, which ends the
            // loop. A text that ends in a line feed adds no empty line.
            start = end + 1;
        }
    });
}

void SetCSVLine(const std::string& line, std::vector<std::string>& fields)
{
    exlorn::Guard(exlorn::Form::E, "PlayState::SetCSVLine", [&] {
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t comma = line.find(',', start);
            if (comma == std::string::npos) {
                // The last field has no comma after it and runs to the end of the line; "a,,b"
                // gives "a", "" and "b".
                fields.push_back(line.substr(start));
                return;
            }
            fields.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
    });
}

int ReadDataInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // At most one sign is taken, so "+-5" stops at the second sign and reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the multiplication from overflowing however long the number
        // is. The bound is one above INT_MAX so that "-2147483648" still negates to exactly
        // INT_MIN, while the positive case is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string LoadLevelDataText(int levelDataId)
{
    // The key must be the one the content build scrambled the texts with, or they come out
    // unreadable.
    return GetTextDataFromResource(gData3Module, levelDataId, kUnitDataKey);
}
