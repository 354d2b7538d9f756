// Units built from the real content, in-process: every row of the character
// table made as the scenario makes a unit, on the runtime folder's level data,
// item table and unit images; and the item table's fixed codes and names.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Units.h"
#include "battle/ItemWaku.h"
#include "battle/LevelUp.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "rules/CharaData.h"
#include "rules/CharaTable.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

using namespace gametest;

namespace {

// The parts keep empty fields between two separators, but an empty field after a trailing
// separator is lost: "a,,b" gives three parts, "a,b," gives two.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream s(text);
    std::string part;
    while (std::getline(s, part, separator)) parts.push_back(part);
    return parts;
}

// A level-data source of content/units as written (UTF-8): its growth rates
// and its level rows.
struct Source {
    // Taken from the first data line without its leading field; stays empty when the file could
    // not be read.
    std::vector<int> growth;
    // Fields stay as text: 0 is the level, 1 the HP, 2 to 8 the seven stats, 9 to 14 the weapon
    // ranks as letters, and 15, where present, the defeat line.
    std::vector<std::vector<std::string>> rows;

    // A file that cannot be opened raises nothing here: the loop reads no line and both members
    // stay empty, so callers must check rows before relying on the rest.
    explicit Source(int levelDataId)
    {
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/content/units/" + std::to_string(levelDataId) + ".txt");
        std::string line;
        while (std::getline(in, line)) {
            // The end mark is skipped like a comment; it does not stop the reading.
            if (line.empty() || line[0] == '#' || line == "*END") continue;
            std::vector<std::string> fields = SplitAt(line, ',');
            // An empty growth list is what marks the first data line, so the growth rates must
            // come before every level row in the file.
            if (growth.empty()) {
                for (std::size_t i = 1; i < fields.size(); ++i) growth.push_back(std::stoi(fields[i]));
            } else {
                rows.push_back(fields);
            }
        }
    }
    // The pointer goes into rows and is good only as long as this Source lives; nullptr means no
    // row has that level.
    const std::vector<std::string>* Row(int level) const
    {
        for (const auto& row : rows) {
            if (std::stoi(row[0]) == level) return &row;
        }
        return nullptr;
    }
    // Reads only the last row, so it relies on the rows standing in ascending order of level; 0
    // when there are none.
    int MaxLevel() const { return rows.empty() ? 0 : std::stoi(rows.back()[0]); }
};

// The position in the string is the rank: F is 0, E is 1, up to A, which is 5. Text that is not
// found gives npos, which is -1 as an int.
int Rank(const std::string& letter) { return static_cast<int>(std::string("FEDCBA").find(letter)); }

// The width in pixels of the whole map sheet, not of one cell; callers divide it by the four cells
// of a row. It is 0 if the size is not filled in.
int SheetWidth(int image)
{
    int w = 0, h = 0;
    GetGraphSize(gPersonImgManager->GetHandle(image, 1), &w, &h);
    return w;
}

} // namespace

class UnitsContentTest : public GameFixture {};

// Each unit comes from the game's own loading code, while the expected values come from Source, a
// separate reading of the text files, so the two check each other. The ASSERT lines end the whole
// test at the first row they fail on, since later lines would read fields that are not there.
TEST_F(UnitsContentTest, EveryRowOfTheTableMakesItsUnit)
{
    for (const CharaRow& row : kCharaRows) {
        const Source source(row.levelData);
        ASSERT_FALSE(source.rows.empty()) << "content/units/" << row.levelData << ".txt";
        // The unit's growth array is compared over exactly eight entries below, so a shorter or
        // longer line in the file has to be caught here.
        ASSERT_EQ(source.growth.size(), 8u) << row.levelData;
        EXPECT_EQ(source.MaxLevel(), GetMaxLevel(static_cast<E_Job>(row.job))) << "a row for every level up to the cap";
        // The large sheets are asked for first, then the small ones; all others have cells 54
        // wide. The same width is checked against the image below: a sheet of 54-pixel cells must
        // be 216 wide.
        const int cellWidth = IsLargeMapSheet(row.image) ? 90 : IsSmallMapSheet(row.image) ? 48 : 54;

        // Levels 9 and 10 lie on both sides of the step from one digit to two in the level field,
        // and the first and last rows are the ends of the table.
        for (int level : {1, 9, 10, source.MaxLevel()}) {
            SCOPED_TRACE(std::to_string(row.chara) + " at level " + std::to_string(level));
            auto unit = MakeUnit(row.keys[0], level);
            ASSERT_NE(unit, nullptr);
            const auto* expected = source.Row(level);
            ASSERT_NE(expected, nullptr);
            const auto& f = *expected;
            EXPECT_EQ(unit->level, level);
            EXPECT_EQ(unit->job, row.job);
            EXPECT_EQ(unit->name, GetCharaName(static_cast<E_Chara>(row.chara)));
            EXPECT_EQ(unit->levelCap, GetMaxLevel(static_cast<E_Job>(row.job)));
            EXPECT_EQ(unit->HP, static_cast<unsigned>(std::stoi(f[1])));
            // A newly made unit is at full health, so the HP, the shown HP and the maximum all
            // come from the one HP field.
            EXPECT_EQ(unit->shownHP, unit->HP);
            EXPECT_EQ(unit->maxHP, unit->HP);
            // The order here must follow the fields of the level row: strength is field 2 and
            // resistance is field 8.
            const unsigned stats[] = {unit->strength, unit->magic,   unit->skill,     unit->speed,
                                      unit->luck,     unit->defence, unit->resistance};
            for (int i = 0; i < 7; ++i) EXPECT_EQ(stats[i], static_cast<unsigned>(std::stoi(f[2 + i]))) << i;
            // The file holds letters and the unit holds numbers, so a "C" in field 9 must arrive
            // as 3 in weaponLevels[0].
            for (int k = 0; k < 6; ++k) EXPECT_EQ(unit->weaponLevels[k], Rank(f[9 + k])) << k;
            // Rows may end before field 15, which means no defeat line. The file is UTF-8 but the
            // unit keeps its text in CP932, so the expected text is converted before the
            // comparison.
            EXPECT_EQ(unit->defeatLine, f.size() > 15 ? win32::Utf8ToCp932(f[15]) : std::string());
            EXPECT_EQ(std::vector<int>(unit->growth, unit->growth + 8), source.growth);
            EXPECT_EQ(unit->cellWidth, cellWidth);
            // The line above compares with the rule for the sheet kind; this one compares with the
            // real image, so a sheet drawn at another size is noticed too.
            EXPECT_EQ(unit->cellWidth, SheetWidth(row.image) / 4);
            EXPECT_EQ(unit->battleWidth, row.battleWidth);
            EXPECT_EQ(unit->battleHeight, row.battleHeight);
            EXPECT_GT(unit->GetBattleImg(), 0);
            int bw = 0, bh = 0;
            GetGraphSize(unit->GetBattleImg(), &bw, &bh);
            EXPECT_EQ(bw, 4 * row.battleWidth) << "four columns of the row's sprite";
            EXPECT_GE(bh, 3 * row.battleHeight) << "stand, strike and evade";
            EXPECT_GT(unit->GetTatieImg(), 0);
            EXPECT_EQ(unit->framesPerCell, 15);
            EXPECT_EQ(unit->cellCount, 4);

            if (row.chara < 100) {
                EXPECT_TRUE(unit->items.empty()) << "story characters bring their items from the scenario";
                // Goes on with the next level of the same row; the item checks below are for
                // characters numbered 100 and up.
                continue;
            }
            // Generic units: their starting items, all of the table, usable
            // at their ranks, a weapon equipped.
            ASSERT_FALSE(unit->items.empty());
            for (const Item* item : unit->items) {
                EXPECT_FALSE(item->name.empty()) << item->code;
                EXPECT_TRUE(unit->CanEquip(item)) << item->code;
            }
            // Two counts over the same ranks: kinds takes in all six, weapons stops before index
            // 5, the staff. A unit with only a staff rank has kinds 1 and weapons 0, so it owns an
            // item but equips nothing.
            int kinds = 0, weapons = 0;
            for (int k = 0; k < 6; ++k) kinds += unit->weaponLevels[k] >= 1;
            for (int k = 0; k < 5; ++k) weapons += unit->weaponLevels[k] >= 1;
            // These characters get one set item whatever their ranks are: 123, 125 and everything
            // from 127 up. 124 and 126 are handled by rank like the others.
            const bool fixedItem = row.chara == 123 || (row.chara >= 125 && row.chara != 126);
            if (weapons > 0 || fixedItem) {
                ASSERT_NE(unit->equipped, nullptr);
                // A unit that holds both a weapon and a staff must have the weapon in hand.
                EXPECT_NE(unit->equipped->kind, BUKI_TUE);
            } else {
                EXPECT_EQ(unit->equipped, nullptr) << "a staff is never equipped here";
            }
            // One item for each kind with a rank of at least E, so ranks in sword and lance make
            // two items.
            EXPECT_EQ(unit->items.size(), fixedItem ? 1u : static_cast<std::size_t>(kinds));
        }
    }
    // Making the whole table must neither open a message box nor write to the trail. The streamed
    // text is evaluated only when the check fails, so Boxes()[0] is not reached on an empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
    EXPECT_TRUE(Trail().empty()) << Trail();
}

// The item for a weapon kind depends on the band its rank falls in. For swords, ranks D and C give
// code 2 and B gives code 3; for lances the same bands give 8 and 9. When there are several
// weapons, the one of the highest rank is equipped, wherever it stands in the list.
TEST_F(UnitsContentTest, StartingItemsByWeaponLevel)
{
    // Swordmaster (sword C from level 1) and general (sword D, lance C).
    auto master = MakeUnit("ソードマスター"_sj, 1);
    ASSERT_EQ(master->items.size(), 1u);
    EXPECT_EQ(master->items[0]->code, 2);
    EXPECT_EQ(master->equipped, master->items[0]);

    // The items come in the order of the weapon kinds, sword before lance, although the lance is
    // the one equipped.
    auto general = MakeUnit("ジェネラル"_sj, 1);
    ASSERT_EQ(general->items.size(), 2u);
    EXPECT_EQ(general->items[0]->code, 2);
    EXPECT_EQ(general->items[1]->code, 8);
    EXPECT_EQ(general->equipped, general->items[1]) << "the higher rank";
    // By level 16 both ranks have reached the next band, so both codes go up by one.
    auto high = MakeUnit("ジェネラル"_sj, 16);
    EXPECT_EQ(high->items[0]->code, 3);
    EXPECT_EQ(high->items[1]->code, 9);

    // Sword 3 and lance 4: items 2 then 9, and the lance of the higher rank.
    Person unit;
    // This unit is filled by hand instead of by MakeUnit, so that the two ranks can be set to a
    // chosen pair without a level row that holds them.
    unit.charaId = 105;
    unit.weaponLevels[BUKI_KEN] = 3;
    unit.weaponLevels[BUKI_YARI] = 4;
    unit.SetDefaultItems();
    ASSERT_EQ(unit.items.size(), 2u);
    EXPECT_EQ(unit.items[0]->code, 2);
    EXPECT_EQ(unit.items[1]->code, 9);
    // The sword is first in the list but has the lower rank, 3 against 4, so taking the first item
    // would fail here.
    EXPECT_EQ(unit.equipped, unit.items[1]);

    auto priest = MakeUnit("僧侶"_sj, 1);
    ASSERT_EQ(priest->items.size(), 1u);
    EXPECT_EQ(priest->items[0]->code, 15);
    EXPECT_EQ(priest->equipped, nullptr) << "a staff is never equipped here";

    // Characters whose single item does not follow from a weapon rank; two of the names share code
    // 97.
    const struct {
        const char* name;
        int code;
    } fixed[] = {{"シューター"_sj, 84}, {"地竜"_sj, 96}, {"火竜"_sj, 97},
                 {"飛竜"_sj, 97},       {"氷竜"_sj, 98}, {"魔竜"_sj, 99}};
    for (const auto& f : fixed) {
        auto fixedUnit = MakeUnit(f.name, 5);
        ASSERT_EQ(fixedUnit->items.size(), 1u) << f.name;
        EXPECT_EQ(fixedUnit->items[0]->code, f.code) << f.name;
        EXPECT_EQ(fixedUnit->equipped, fixedUnit->items[0]) << f.name;
    }
}

// Within a rank band the starting spell is chosen by whether a draw is odd or even: rank E gives
// 21 or 20, ranks D and C give 22 or 36. Some cases take no draw at all, so the test checks both
// the items and how many numbers were used; an extra draw would shift every later random result.
TEST_F(UnitsContentTest, SpellsDrawnFromTheRandomSource)
{
    struct Case {
        const char* name;
        int level;
        std::vector<int> draws; // fed to the random source
        std::vector<int> codes; // the items, in order
        int left;               // draws not taken
    };
    // The mage has magic E to level 5, D to 10, C to 15, B from 16; the sage
    // magic C and staff D at level 1.
    const Case cases[] = {
        {"魔道士"_sj, 3, {7}, {20}, 1},      // rank E up to unit level 3: no draw
        {"魔道士"_sj, 4, {7}, {21}, 0},      // odd: 21
        {"魔道士"_sj, 5, {8}, {20}, 0},      // even: 20
        {"魔道士"_sj, 6, {9}, {22}, 0},      // rank D: odd 22
        {"魔道士"_sj, 11, {10}, {36}, 0},    // rank C: even 36
        {"魔道士"_sj, 16, {7}, {37}, 1},     // rank B: 37, no draw
        {"賢者"_sj, 1, {2, 5}, {36, 16}, 1}, // magic before staff; one draw
    };
    for (const Case& c : cases) {
        // The name is compared as text, not as a pointer, and is traced as an English word because
        // the string itself is in CP932.
        SCOPED_TRACE(std::string(c.name == std::string("魔道士"_sj) ? "mage" : "sage") + " at " +
                     std::to_string(c.level));
        // Must come before MakeUnit, which is where the draws are taken.
        FeedGameRand(c.draws);
        auto unit = MakeUnit(c.name, c.level);
        std::vector<int> codes;
        for (const Item* item : unit->items) codes.push_back(item->code);
        EXPECT_EQ(codes, c.codes);
        ASSERT_FALSE(unit->items.empty());
        // The spell is first in the list and is the item equipped, also for the sage, who carries
        // a staff after it.
        EXPECT_EQ(unit->equipped, unit->items[0]);
        // What was not drawn is still queued; clear it for the next case.
        std::vector<int> rest;
        for (int i = 0; i < c.left; ++i) rest.push_back(GetGameRand());
        // Shows how many draws were taken. For the sage, {2, 5} with one left must leave 5; if
        // nothing had been drawn, the next number would be 2 and the check would fail.
        EXPECT_EQ(rest, std::vector<int>(c.draws.end() - c.left, c.draws.end()));
        SeedGameRand(GetGameRandSeed());
    }
}

// ---- the item table ----

TEST_F(UnitsContentTest, FixedCodesOfTheItemTable)
{
    // Codes that the starting items rely on. A null name means that only the kind and the level
    // are checked, as for the spells and staves here.
    const struct {
        int code;
        const char* name;
        int kind;
        int maxRequired; // the band SetDefaultItems hands the item out at
    } fixed[] = {
        {1, "てつの剣"_sj, 0, 1},   {2, "はがねの剣"_sj, 0, 2}, {3, "ぎんの剣"_sj, 0, 4},    {4, "てつの弓"_sj, 3, 1},
        {5, "はがねの弓"_sj, 3, 2}, {6, "ぎんの弓"_sj, 3, 4},   {7, "てつの槍"_sj, 1, 1},    {8, "はがねの槍"_sj, 1, 2},
        {9, "ぎんの槍"_sj, 1, 4},   {11, "てつの斧"_sj, 2, 1},  {12, "はがねの斧"_sj, 2, 2}, {13, "ぎんの斧"_sj, 2, 4},
        {15, nullptr, 5, 1},        {16, nullptr, 5, 2},        {43, nullptr, 5, 4},         {20, nullptr, 4, 1},
        {21, nullptr, 4, 1},        {22, nullptr, 4, 2},        {36, nullptr, 4, 2},         {37, nullptr, 4, 4},
    };
    for (const auto& f : fixed) {
        Item item(f.code);
        if (f.name != nullptr) {
            EXPECT_EQ(item.name, f.name) << f.code;
        }
        EXPECT_EQ(item.kind, f.kind) << f.code;
        EXPECT_GE(item.requiredLevel, 1) << f.code;
        // An item handed out from some rank up must be usable at that rank. Code 3 is given from
        // rank 4, so it may require 4 or less; a required level of 5 would leave a rank B unit
        // with a sword it cannot wield.
        EXPECT_LE(item.requiredLevel, f.maxRequired) << f.code;
        // Staff experience is looked up by the item's name, so a staff whose name is changed in
        // the table alone would end up without any.
        if (f.kind == 5) {
            EXPECT_GT(GetTueEx(item.name), 0) << f.code;
        }
    }
    // A bow by kind, but it requires level 6, one above A, the highest rank that a letter in the
    // level data can give.
    Item shooter(84);
    EXPECT_EQ(shooter.kind, 3);
    EXPECT_EQ(shooter.requiredLevel, 6);
    // The names accepted for codes 96 to 99. For 103 and 104 only the kind and the required level
    // are checked.
    const std::vector<std::string> stones{ITEM_SOLVANE_STONE, "火のブレス"_sj, "火竜石"_sj,
                                          "氷のブレス"_sj,    "魔のブレス"_sj, "闇のブレス"_sj};
    for (int code : {96, 97, 98, 99, 103, 104}) {
        Item stone(code);
        EXPECT_EQ(stone.kind, 4) << code;
        EXPECT_EQ(stone.requiredLevel, 7) << code;
        if (code <= 99) {
            EXPECT_NE(std::find(stones.begin(), stones.end(), stone.name), stones.end()) << code;
        }
    }
    // For these codes it is enough that the table knows them; nothing else about them is fixed
    // here.
    for (int code : {72, 94, 95, 100}) EXPECT_FALSE(Item(code).name.empty()) << code;

    // Every staff of the table is one that gives staff experience.
    for (int code = 0; code <= 1023; ++code) {
        Item item(code);
        // An unknown code makes an item with an empty name, so gaps in the range are passed over
        // and do not fail.
        if (item.name.empty()) continue;
        EXPECT_LE(item.kind, 6) << code;
        if (item.kind == BUKI_TUE) {
            EXPECT_GT(GetTueEx(item.name), 0) << code << " " << win32::Cp932ToUtf8(item.name);
        }
    }
}

// Goes from name to code and back to the name. The names must match byte for byte in CP932, so a
// changed spelling in the item table shows up here as code 0.
TEST_F(UnitsContentTest, EveryNamedItemExists)
{
    const char* names[] = {
        ITEM_TWIN_SWORD_1,
        ITEM_TWIN_SWORD_2,
        ITEM_PERSONAL_SPEAR,
        ITEM_PERSONAL_PILLAR,
        ITEM_PERSONAL_BLADE,
        ITEM_PERSONAL_BOW,
        ITEM_PERSONAL_KNIVES,
        ITEM_PERSONAL_AXE,
        ITEM_PERSONAL_SWORD,
        ITEM_PERSONAL_LANCE,
        ITEM_LUMBRA,
        ITEM_LUMBRA_FINAL,
        ITEM_SOLVANE_STONE,
        ITEM_RING_SPELL,
        ITEM_PERSONAL_DRINK,
        ITEM_PERSONAL_ROBE,
        "レイピア"_sj,
        "サンダーボルト"_sj,
        "オーム"_sj,
        "ウイングスピア"_sj,
        "ウォーム"_sj,
        "きずぐすり"_sj,
        "聖水"_sj,
        "パワーリング"_sj,
        "スピードリング"_sj,
        "竜の盾"_sj,
        "ブーツ"_sj,
        "魔除け"_sj,
        "秘伝書"_sj,
        "女神像"_sj,
        "精霊の粉"_sj,
        "マスタープルフ"_sj,
        "アイオテの盾"_sj,
        "厄除けの鈴"_sj,
        "ナイトキラー"_sj,
        "ソードキラー"_sj,
        "ドラゴンランス"_sj,
        "ドラゴンソード"_sj,
        "ハンマー"_sj,
        "アーマーキラー"_sj,
        "クインクレイン"_sj,
        "ポールアクス"_sj,
        "デビルアクス"_sj,
        "グラディウス"_sj,
        "メリクル"_sj,
        "パルティア"_sj,
        "トロン"_sj,
        "ブリザー"_sj,
        "サンダー"_sj,
        "メティオ"_sj,
        "ファイアー"_sj,
        "エルファイアー"_sj,
        "ボルカノン"_sj,
        "ファイアーガン"_sj,
        "エレファント"_sj,
        "手斧"_sj,
        "手槍"_sj,
        "火竜石"_sj,
        "火のブレス"_sj,
        "氷のブレス"_sj,
        "魔のブレス"_sj,
        "闇のブレス"_sj,
        "ライブ"_sj,
        "リブロー"_sj,
        "リザーブ"_sj,
        "リライブ"_sj,
        "リカバー"_sj,
        "ワープ"_sj,
        "レスキュー"_sj,
        "ハマーン"_sj,
        "マジックシールド"_sj,
        "アゲイン"_sj,
        "扉のカギ"_sj,
        "跳ね橋のカギ"_sj,
        "万能カギ"_sj,
        "メンバーズカード"_sj,
        "てつの弓"_sj,
        "はがねの弓"_sj,
        "ぎんの弓"_sj,
        "てつの剣"_sj,
        "はがねの剣"_sj,
        "ぎんの剣"_sj,
        "てつの槍"_sj,
        "はがねの槍"_sj,
        "ぎんの槍"_sj,
        "てつの斧"_sj,
        "はがねの斧"_sj,
        "ぎんの斧"_sj,
    };
    for (const char* name : names) {
        const int code = GetItemCodeByName(name);
        EXPECT_GT(code, 0) << win32::Cp932ToUtf8(name);
        // A std::string on the left makes this a comparison of the text, not of two pointers.
        EXPECT_EQ(Item(code).name, name) << code;
    }
    EXPECT_EQ(Item(GetItemCodeByName(ITEM_PERSONAL_PILLAR)).kind, BUKI_YARI) << "a lance: it flies as one";
    EXPECT_EQ(Item(GetItemCodeByName(ITEM_RING_SPELL)).kind, BUKI_MAHOU);
    // 0 is the answer for a name that is not in the table. The key is found under the spelling in
    // the list above, not under this one.
    EXPECT_EQ(GetItemCodeByName("扉の鍵"_sj), 0) << "renamed";
}

TEST(ItemFromScript, EachResultLandsInItsMember)
{
    // There is no game fixture in this test, so it sets up its own trail and its own Lua state,
    // and has to put the state away at the end.
    FreshTrail trail;
    // Started without a script, so the only GetItem in the state is the one defined next.
    InitLuaState(gLuaGeneric, nullptr);
    ASSERT_EQ(luaL_dostring(gLuaGeneric,
                            "function GetItem(code)\n"
                            "  if code == 1 then return 'blade', 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 'text' end\n"
                            "  if code == 2 then return {}, '20', true, nil, 5.9, -6.9, 'x' end\n"
                            "  if code == 3 then error('broken') end\n"
                            "end"),
              0);
    // The numbers 2 to 12 are all different, so two results stored in each other's members cannot
    // go unnoticed. The fifth result fills both uses and usesLeft, which is why might is 6 and not
    // the value after a separate usesLeft.
    Item item(1);
    EXPECT_EQ(item.name, "blade");
    EXPECT_EQ(item.price, 2);
    EXPECT_EQ(item.kind, 3);
    EXPECT_EQ(item.requiredLevel, 4);
    EXPECT_EQ(item.uses, 5);
    EXPECT_EQ(item.usesLeft, 5);
    EXPECT_EQ(item.might, 6);
    EXPECT_EQ(item.weight, 7);
    EXPECT_EQ(item.hit, 8);
    EXPECT_EQ(item.critical, 9);
    EXPECT_EQ(item.maxRange, 10);
    EXPECT_EQ(item.minRange, 11);
    EXPECT_EQ(item.icon, 12);
    EXPECT_EQ(item.text, "text");
    EXPECT_EQ(item.code, 1);
    EXPECT_EQ(item.dropFlag, 0);

    // Results of the wrong type: a table for the name is no name, so the item
    // is unknown; so is a code the script does not know, and no result is
    // read from a failed call (which runs "generic.bin" again: last).
    for (int code : {2, 4, 3}) {
        Item unknown(code);
        EXPECT_TRUE(unknown.name.empty()) << code;
        // The kind of an unknown item cannot be 0, because 0 is a real kind, the sword.
        EXPECT_EQ(unknown.kind, Item::kNoWeaponKind) << code;
        EXPECT_EQ(unknown.price, 0) << code;
        EXPECT_EQ(unknown.uses, 0) << code;
        // The code asked for is kept even when no data was found for it.
        EXPECT_EQ(unknown.code, code);
        EXPECT_NE(ReadTrail().find("no item data for code " + std::to_string(code)), std::string::npos) << code;
    }
    // GetItem is defined again here, since the function from the start of the test cannot be
    // relied on once the failed call has run the script again.
    ASSERT_EQ(luaL_dostring(gLuaGeneric, "function GetItem(code) return 'odd', '20', true, nil, 5.9, -6.9 end"), 0)
        << "the script's own state after the failed call";
    Item odd(5);
    EXPECT_EQ(odd.price, 20) << "a number in a text reads as Lua reads it";
    EXPECT_EQ(odd.kind, 0) << "a boolean reads 0";
    EXPECT_EQ(odd.requiredLevel, 0);
    EXPECT_EQ(odd.uses, 5) << "truncated";
    // Truncated toward zero like the uses: -6.9 becomes -6, where rounding down would give -7.
    EXPECT_EQ(odd.might, -6);
    EXPECT_EQ(odd.text, "") << "missing";
    // The state is a global that other tests use too. It is closed and the pointer cleared, so
    // nothing later can reach a closed state.
    lua_close(gLuaGeneric);
    gLuaGeneric = nullptr;
}

TEST_F(UnitsContentTest, ChapterOneStartCellsAreFiveEnterableCellsOfMapOne)
{
    LuaCall call(gLuaGeneric, "GetZahyouData", gGenericScriptName);
    // Ten results are asked for, an x and a y for each of five cells; cell i is then read from
    // results 2i and 2i + 1, counted from 0.
    call.Run(10, 1, 5);
    ASSERT_FALSE(call.Failed());
    MapState map(1);
    ASSERT_GT(map.Width(), 0);
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 5; ++i) {
        const int x = call.Int(2 * i), y = call.Int(2 * i + 1);
        // Reading the same result as a double shows whether the int dropped a fraction.
        EXPECT_EQ(call.Double(2 * i), x) << "whole numbers";
        EXPECT_TRUE(x >= 0 && y >= 0 && x < map.Width() && y < map.Height()) << x << "," << y;
        cells.insert({x, y});
        const int tile = map.GetMasChikei(x, y, true);
        // Every class has to be able to stand on a start cell; a cost of 99 or more counts as
        // closed here.
        for (int job = 0; job < JOB_COUNT; ++job)
            EXPECT_LT(MapState::GetMasMoveCost(job, tile, nullptr), 99) << x << "," << y << " class " << job;
    }
    // The set drops repeated pairs, so two equal cells would leave fewer than five.
    EXPECT_EQ(cells.size(), 5u) << "distinct";
    EXPECT_TRUE(Boxes().empty());

    // A chapter without start cells gives none.
    LuaCall none(gLuaGeneric, "GetZahyouData", gGenericScriptName);
    // Two results for one cell. The call must succeed and give 0, so a missing chapter is not an
    // error.
    none.Run(2, 77, 1);
    EXPECT_FALSE(none.Failed());
    EXPECT_EQ(none.Int(0), 0);
}

// ---- in English ----

namespace {

// Every defeat line the level data of the table's rows hold.
std::set<std::string> DefeatLines()
{
    std::set<std::string> lines;
    for (const CharaRow& row : kCharaRows) {
        std::vector<std::string> text;
        // Loaded through the game's own functions, not through Source, so the lines are in the
        // same CP932 form in which they are later looked up.
        SetLevelDataFromStr(LoadLevelDataText(row.levelData), text);
        for (const std::string& line : text) {
            std::vector<std::string> fields;
            SetCSVLine(line, fields);
            // Short rows have no field 15 and some leave it empty. The set keeps a line shared by
            // many levels only once.
            if (fields.size() > 15 && !fields[15].empty()) lines.insert(fields[15]);
        }
    }
    return lines;
}

// The pictures are only for looking at: if no frame can be read it returns without failing, and
// the tests read the frame again for their own checks.
void CaptureFrame(const std::string& name)
{
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!kit::test::ReadFrame(rgba, w, h)) return;
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "rules-frames";
    fs::create_directories(dir);
    kit::test::WritePng((dir / (name + ".png")).string(), rgba, w, h);
}

} // namespace

class UnitsEnglishTest : public GameFixture {
protected:
    GameOptions Options() const override
    {
        GameOptions options;
        // 1 selects English and 0 Japanese.
        options.language = 1;
        return options;
    }
};

TEST_F(UnitsEnglishTest, EveryNameAndTextOfTheUnitsAndItemsHasItsEnglish)
{
    for (int code = 0; code <= 1023; ++code) {
        Item item(code);
        // Unknown codes have no text to translate.
        if (item.name.empty()) continue;
        EXPECT_TRUE(HasTranslation(item.name)) << code << " " << win32::Cp932ToUtf8(item.name);
        EXPECT_TRUE(HasTranslation(item.text)) << code << " " << win32::Cp932ToUtf8(item.text);
    }
    const std::set<std::string> lines = DefeatLines();
    // Without a lower bound an empty set would pass, because the loop below would then check
    // nothing.
    EXPECT_GE(lines.size(), 9u);
    for (const std::string& line : lines) EXPECT_TRUE(HasTranslation(line)) << win32::Cp932ToUtf8(line);
    for (const CharaRow& row : kCharaRows) {
        EXPECT_TRUE(HasTranslation(GetCharaName(static_cast<E_Chara>(row.chara)))) << row.chara;
        EXPECT_TRUE(HasTranslation(GetJobName(static_cast<E_Job>(row.job)))) << row.job;
    }
}

// A generic unit's starting items and a few named items in the item window
// with the card of the item under the cursor, in both languages (captured
// under TAVRIN_TEST_TMP/rules-frames for a look).
TEST(UnitsOnScreen, ItemWindowOfAGenericUnitInBothLanguages)
{
    for (int language : {0, 1}) {
        // Both the trail and the world are made anew for each language, so nothing drawn or logged
        // in one pass counts in the other.
        FreshTrail trail;
        GameOptions options;
        options.language = language;
        GameWorld world(options);
        ASSERT_TRUE(world.Ready());
        auto hero = MakeUnit("勇者"_sj, 12);
        // The three items added below make five rows only if the unit starts with two, and the
        // cursor position used later depends on that: indexes 0 and 1 are its own, the tonic is
        // index 3.
        ASSERT_EQ(hero->items.size(), 2u);
        for (const char* name : {"ボルカノン"_sj, "きずぐすり"_sj, "扉のカギ"_sj})
            hero->AddItem(new Item(GetItemCodeByName(name)));

        ItemCommandWaku window(IDB_KOMMAND_WAKU, 320, 75, 1, 240, 200, false);
        window.SetPersonItems(hero.get());
        for (int i = 0; i < 30; ++i) window.Move();
        ClearDrawScreen();
        window.DrawItems(hero.get(), true, false, false, true);
        CaptureFrame(language == 0 ? "items-ja" : "items-en");
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
        // Each of the five rows shows its name right of its icon.
        int left = 0, top = 0, right = 0;
        window.GetFrame(left, top, right);
        // A row is 25 pixels high and the first starts 25 below the top of the frame, so row 3
        // covers top + 100 to top + 124. The scan starts 45 pixels from the left to leave out the
        // icon, and a pixel counts as lit when its red is above 100.
        for (int row = 0; row < 5; ++row) {
            int lit = 0;
            for (int y = top + 25 * (row + 1); y < top + 25 * (row + 2); ++y)
                for (int x = left + 45; x < left + 165; ++x)
                    lit += rgba[(static_cast<std::size_t>(y) * w + x) * 4] > 100;
            EXPECT_GT(lit, 40) << "row " << row << " in language " << language;
        }
        // The card: a weapon's labelled values; an item (the fourth row, a
        // vulnerary) has none, only its text.
        auto labelPixels = [&](int& pink) {
            // ASSERT_TRUE returns without a value when it fails, so the lambda has to be void and
            // gives its count through the reference.
            ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
            pink = 0;
            for (int y = 322; y < 472; ++y)
                for (int x = 385; x < 635; ++x) {
                    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    // The upper bounds on green and blue keep out white text: 255, 255, 255 is not
                    // counted, while 255, 180, 180 is.
                    pink += p[0] > 200 && p[1] > 140 && p[1] < 215 && p[2] > 140 && p[2] < 215;
                }
        };
        int weaponLabels = 0, itemLabels = 0;
        labelPixels(weaponLabels);
        window.cursor = 3;
        // Without clearing, the weapon's labels from the first drawing could remain under the new
        // card and be counted for the tonic.
        ClearDrawScreen();
        window.DrawItems(hero.get(), true, false, false, true);
        CaptureFrame(language == 0 ? "items-tonic-ja" : "items-tonic-en");
        labelPixels(itemLabels);
        EXPECT_GT(weaponLabels, 50) << language;
        EXPECT_EQ(itemLabels, 0) << language;
        EXPECT_TRUE(world.boxes.empty()) << language;
        EXPECT_TRUE(ReadTrail().empty()) << ReadTrail();
    }
}
