// A unit's character data: its level row, weapon levels, growth rates and
// defeat line from its level-data text, the sprite values of the character
// table, and the starting items of generic units.
#include <new>
#include <string>
#include <vector>

#include "DxLib.h"
#include "Exlorn.h"
#include "ExlornGuard.h"

#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/TextFunctions.h"
#include "rules/CharaData.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

namespace {

using Fields = std::vector<std::string>;

// The level-data lines of a unit; one trail line when the text is missing or
// empty.
std::vector<std::string> ReadLevelData(int levelDataId)
{
    std::vector<std::string> lines;
    const std::string text = LoadLevelDataText(levelDataId);
    if (text.empty()) {
        CExlorn log;
        log.WriteLog("Person::LoadCharaData: no level data " + std::to_string(levelDataId));
        return lines;
    }
    SetLevelDataFromStr(text, lines);
    return lines;
}

Fields Split(const std::string& line)
{
    Fields fields;
    SetCSVLine(line, fields);
    return fields;
}

// A short row yields an empty string for its absent columns instead of a read past the end. The
// result refers into fields, so it must not outlive that vector.
const std::string& Field(const Fields& fields, std::size_t i)
{
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

// A statistic: negative values of the data read 0.
unsigned Stat(const Fields& fields, std::size_t i)
{
    const int value = ReadDataInt(Field(fields, i));
    return value < 0 ? 0u : static_cast<unsigned>(value);
}

// The number a line's first n characters form (n = 1 below level 10, else 2).
int LeadingNumber(const std::string& line, int level) { return ReadDataInt(line.substr(0, level < 10 ? 1 : 2)); }

void SetGrowth(Person& unit, const Fields& fields)
{
    // Column 0 is the line's own number, so growth 0 comes from column 1 and growth 7 from column
    // 8.
    for (int i = 0; i < 8; ++i) unit.growth[i] = ReadDataInt(Field(fields, static_cast<std::size_t>(i) + 1));
}

} // namespace

void Person::Init()
{
    exlorn::Guard(exlorn::Form::E, "PlayState::Init", [&] { LoadCharaData(charaId >= 100); });
}

// Column 0 is the level, 1 to 8 the statistics, 9 to 14 the weapon levels of kinds 0 to 5 and 15
// the defeat line. All three HP values take column 1, so loading a row also puts the unit at full
// HP.
void Person::SetStatusFromCSV(const std::vector<std::string>& fields)
{
    HP = shownHP = maxHP = Stat(fields, 1);
    strength = Stat(fields, 2);
    magic = Stat(fields, 3);
    skill = Stat(fields, 4);
    speed = Stat(fields, 5);
    luck = Stat(fields, 6);
    defence = Stat(fields, 7);
    resistance = Stat(fields, 8);
    for (int kind = 0; kind < 6; ++kind)
        weaponLevels[kind] = ConvertForBukiLevel(Field(fields, static_cast<std::size_t>(kind) + 9));
    defeatLine = fields.size() >= 16 ? fields[15] : std::string();
}

void Person::LoadCharaData(bool generic)
{
    exlorn::Guard(exlorn::Form::E, "Person::LoadCharaData", [&] {
        const std::vector<std::string> lines = ReadLevelData(levelDataId);
        bool found = false;
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            // Reads as many characters as the unit's level has digits. At level 1 a row for level
            // 10 also reads 1, so the level 1 row has to come earlier in the data.
            const int number = LeadingNumber(line, level);
            if (number == level) {
                SetStatusFromCSV(Split(line));
                found = true;
                break;
            }
            if (number == 0) SetGrowth(*this, Split(line));
        }
        // No row of the unit's level: the first row of any level, and its level.
        for (std::size_t i = 1; !found && i < lines.size(); ++i) {
            // The search starts at the second line and wants a first character from 1 to 9, which
            // passes over the growth line. A level 20 unit whose first such row is for level 5
            // becomes level 5.
            if (lines[i].empty() || lines[i][0] < '1' || lines[i][0] > '9') continue;
            const Fields fields = Split(lines[i]);
            SetStatusFromCSV(fields);
            level = ReadDataInt(Field(fields, 0));
            found = true;
        }

        // Items come after the statistics because SetDefaultItems picks them by weaponLevels and
        // level, and the test below uses the level that the fallback row may have changed.
        if (generic && charaId != 199) SetDefaultItems();
        if (charaId == 199 && level > 14) {
            Item* weapon = new Item(94);
            AddItem(weapon);
            if (CanEquip(weapon)) equipped = weapon;
            Item* drop = new Item(100);
            drop->dropFlag = 1;
            AddItem(drop);
        }
    });
}

void Person::SetImgSize()
{
    exlorn::Guard(exlorn::Form::B, "Person::SetImgSize", [&] {
        // The map sheet is four cells wide.
        if (gPersonImgManager != nullptr) {
            const int sheet = gPersonImgManager->GetHandle(imageId, 1);
            int width = 0, height = 0;
            // GetGraphSize returns 0 on success. A sheet 128 pixels wide gives cells of 32; under
            // 4 pixels the division would give 0, so the old cellWidth stays.
            if (sheet > 0 && GetGraphSize(sheet, &width, &height) == 0 && width >= 4) cellWidth = width / 4;
        }

        // The call works on these copies instead of the fields, so table values for id, image,
        // move, class and cap cannot overwrite the unit's own. The battle sizes, attackMotion and
        // the two animations are passed as the unit's fields.
        int chara = charaId, levelData = levelDataId, tableImage = imageId, tableMove = move, cls = job, cap = levelCap;
        GetCharaData(GetCharaName(static_cast<E_Chara>(charaId)), chara, levelData, tableImage, battleWidth,
                     battleHeight, tableMove, attackMotion, battleAnimA, battleAnimB, cls, cap);

        for (const std::string& line : ReadLevelData(levelDataId)) {
            if (!line.empty() && LeadingNumber(line, level) == 0) SetGrowth(*this, Split(line));
        }
        levelCap = GetMaxLevel(GetJob());
        if (charaId == 8 && deathChapter == 14) {
            deathChapter = -1;
            fadeOut = 0;
            gone = 0;
        }
    });
}

void Person::SetDefaultItems()
{
    auto give = [&](int code, bool mayEquip) {
        Item* item = new Item(code);
        AddItem(item);
        if (!mayEquip || !CanEquip(item)) return;
        // A later item replaces the equipped one only with a strictly higher weapon level, so on a
        // tie the earlier kind stays in hand.
        if (equipped == nullptr || GetBukiLevel(item->kind) > GetBukiLevel(equipped->kind)) equipped = item;
    };
    // Units that carry one weapon of their own kind.
    int fixed = 0;
    switch (charaId) {
    case 123: fixed = 84; break;
    case 125: fixed = 96; break;
    case 128:
    case 130: fixed = 97; break;
    case 129: fixed = 98; break;
    case 127: fixed = 99; break;
    default: break;
    }
    if (fixed != 0) {
        Item* item = new Item(fixed);
        AddItem(item);
        if (CanEquip(item)) equipped = item;
        return;
    }

    // One item per weapon kind the unit can use, by its weapon level.
    static const int kByLevel[6][3] = {
        {1, 2, 3}, {7, 8, 9}, {11, 12, 13}, {4, 5, 6}, {20, 22, 37}, {15, 16, 43},
    };
    for (int kind = 0; kind < 6; ++kind) {
        const int weaponLevel = weaponLevels[kind];
        if (weaponLevel < 1) continue;
        // Level 1 takes the first column, 2 and 3 the second, 4 and up the third; kind 0 at level
        // 3 gets code 2.
        const int band = weaponLevel == 1 ? 0 : weaponLevel <= 3 ? 1 : 2;
        int code = kByLevel[kind][band];
        if (kind == BUKI_MAHOU && band == 0 && level > 3) code = GetGameRand() % 2 != 0 ? 21 : 20;
        if (kind == BUKI_MAHOU && band == 1) code = GetGameRand() % 2 != 0 ? 22 : 36;
        give(code, kind != BUKI_TUE);
    }
}

// Null means that no unit was made, so callers must test the result; otherwise they receive a unit
// allocated with new. The text is checked first because LoadCharaData would merely log its absence
// and leave the statistics unread.
Person* BuildTableUnit(int chara, int level, int levelData, int image, int width, int height, int move, int motion,
                       int animA, int animB, int cls)
{
    if (LoadLevelDataText(levelData).empty()) {
        CExlorn log;
        log.WriteLog("Person: level data " + std::to_string(levelData) + " of character " + std::to_string(chara) +
                     " is not in the unit data library; no unit is made");
        return nullptr;
    }
    try {
        return new Person(chara, level, levelData, image, width, height, move, motion, animA, animB, cls);
    } catch (const std::bad_alloc&) {
        CExlorn log;
        log.WriteLog("Person: out of memory for character " + std::to_string(chara) + "; no unit is made");
        return nullptr;
    }
}
