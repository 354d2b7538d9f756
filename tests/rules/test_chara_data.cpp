// Character data: the character table, the splitters of the level-data
// texts, and a unit's level row, growth rates and defeat line read from
// texts of a fixture library (rows out of order, odd fields, CR LF, none).
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/GameFunctions.h"
#include "rules/CharaData.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

#include "UnitData.h"

using namespace gametest;

namespace {

// Hands the splitter a fresh, empty vector on each call, so a case compares the whole result and
// nothing is left over from the case before.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    SetLevelDataFromStr(text, lines);
    return lines;
}

// The same wrapper for the comma splitter. The tests call the two separately, so a line can be
// given here exactly as the line splitter would leave it, carriage return included.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    SetCSVLine(line, fields);
    return fields;
}

using V = std::vector<std::string>;

} // namespace

TEST(LevelDataText, LinesEndAtLineFeedsUpToTheEndLine)
{
    const struct {
        const char* text;
        V lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a\r", "b"}},     // a carriage return stays in its line
        {"a\n\nb\n", {"a", "", "b"}}, // an empty line is a line
        {"a\n*END\nb\n", {"a"}},      // nothing from the end line on
        {"a\n*ENDING\nb", {"a"}},     // four characters decide
        {"a\n*EN\nb", {"a", "*EN", "b"}},
        {" *END\n", {" *END"}}, // only at the start of a line
        {"*END", {}},
        {"", {}},
    };
    // The end test looks at the first four characters of a line. "*ENDING" starts with "*END" and
    // stops the reading, "*EN" is one character short and stays a line, and " *END" starts with a
    // blank and stays too.
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

TEST(LevelDataText, FieldsSplitAtEveryComma)
{
    const struct {
        const char* line;
        V fields;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1,,3", {"1", "", "3"}}, // consecutive commas: an empty field
        {"1,2,", {"1", "2"}},     // a comma at the end adds none
        {",1", {"", "1"}},
        {"", {}},                      // an empty line: no fields
        {" a , b\r", {" a ", " b\r"}}, // no trimming
        {",", {""}},
    };
    // A comma closes the field before it, and an empty rest after the last comma is dropped. So
    // "," closes one empty field and gives {""}, while ",1" gives two fields because its rest is
    // not empty.
    for (const auto& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
}

TEST(LevelDataText, NumbersAsTheDataReadThem)
{
    // Blanks and tabs in front are skipped, then one sign may follow, then digits up to the first
    // other character. In "- 3" a blank follows the sign, so no digit is read and the value is 0.
    // Values outside int stop at its bounds. The limit goes by value and not by the number of
    // digits, as the long run of zeros before 42 shows.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {" 7", 7},
        {"+8", 8},
        {"-5", -5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"\t-3x", -3},
        {"- 3", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"00000000000000000000042", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDataInt(c.text), c.value) << c.text;
}

// ---- the character table ----

class CharaTableTest : public ::testing::Test {
protected:
    // Records each message box in boxes_ instead of showing it and answers IDOK, so a failed
    // lookup can be checked without anyone pressing a button.
    void SetUp() override
    {
        win32::SetMessageBoxHook([this](const std::string& text, const std::string& caption, UINT) {
            boxes_.push_back({text, caption});
            return IDOK;
        });
    }
    // The hook's lambda holds this fixture's address. It has to be dropped before the fixture is
    // destroyed, or a later box would write into a dead object.
    void TearDown() override { win32::SetMessageBoxHook({}); }
    std::vector<Box> boxes_;
};

namespace {

// The start value -7 is expected from no row of the table, so a field that still holds it after a
// lookup was not written. UnknownNames relies on this.
struct Data {
    int chara = -7, levelData = -7, image = -7, width = -7, height = -7, move = -7, motion = -7, animA = -7, animB = -7,
        job = -7, cap = -7;
    bool found = false;
};

// GetCharaData writes through its arguments, which are nearly all ints. The order here must follow
// its parameter list, since the compiler would accept two swapped fields.
Data Look(const char* name)
{
    Data d;
    d.found = GetCharaData(name, d.chara, d.levelData, d.image, d.width, d.height, d.move, d.motion, d.animA, d.animB,
                           d.job, d.cap);
    return d;
}

} // namespace

TEST_F(CharaTableTest, RowsAndTheirCompletions)
{
    // Level data ids mostly step by 2 and image ids by 3 per character: 103 has 20117 and 10177,
    // 104 has 20119 and 10180. Character 124 leaves the pattern with 20169 and 10204, so the ids
    // can't be worked out from the character number and are listed in full.
    const struct {
        const char* name;
        int chara, levelData, image, width, height, move, motion, animA, animB, job, cap;
    } cases[] = {
        // the default row (heavy, motion 1), by both keys
        {"ラディス"_sj, 0, 20001, 10003, 54, 72, 7, 1, 4, 0, 23, 30},
        {"ロード"_sj, 0, 20001, 10003, 54, 72, 7, 1, 4, 0, 23, 30},
        {"魔道士"_sj, 103, 20117, 10177, 48, 48, 6, 0, 0, 0, 4, 20},          // plain
        {"勇者"_sj, 104, 20119, 10180, 48, 48, 8, 1, 0, 0, 22, 20},           // standard
        {"ソードマスター"_sj, 107, 20125, 10189, 81, 72, 8, 2, 0, 0, 14, 20}, // quick
        {"Ｐナイト"_sj, 110, 20131, 10198, 120, 100, 8, 3, 0, 0, 26, 20},     // aerial
        {"ウオーリアー"_sj, 117, 20145, 10219, 54, 72, 7, 2, 4, 0, 17, 20},   // heavy
        {"シューター"_sj, 123, 20157, 10237, 81, 72, 4, 0, 0, 0, 27, 30},
        {"バーサーカー"_sj, 124, 20169, 10204, 54, 72, 7, 2, 4, 0, 20, 30},
        {"飛竜"_sj, 130, 20179, 10261, 136, 136, 9, 3, 0, 0, 34, 20},
        {"踊り子"_sj, 48, 20097, 10147, 72, 96, 6, 1, 8, 0, 24, 30}, // dancer
        {"ファラ"_sj, 48, 20097, 10147, 72, 96, 6, 1, 8, 0, 24, 30},
        {"フェンネル"_sj, 6, 20013, 10021, 54, 72, 6, 0, 8, 8, 4, 20}, // caster
        {"ドランテ"_sj, 4, 20009, 10015, 54, 72, 9, 3, 0, 6, 3, 20},   // the story row with B = 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Data d = Look(c.name);
        // Stops at a row that was not found. Its ids would still be -7, and the comparisons below
        // would only add noise.
        ASSERT_TRUE(d.found);
        EXPECT_EQ(d.chara, c.chara);
        EXPECT_EQ(d.levelData, c.levelData);
        EXPECT_EQ(d.image, c.image);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.move, c.move);
        EXPECT_EQ(d.motion, c.motion);
        EXPECT_EQ(d.animA, c.animA);
        EXPECT_EQ(d.animB, c.animB);
        EXPECT_EQ(d.job, c.job);
        EXPECT_EQ(d.cap, c.cap);
    }
    // Looking up a known name opens no box. Boxes belong to the names tested in UnknownNames.
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CharaTableTest, KeysOfOneRowAndEveryRowByItsCharacterName)
{
    // Three different keys lead to the same row, so a name is not a unique handle for a character,
    // but each key has exactly one id.
    for (const char* archer : {"アーチャー"_sj, "弓兵"_sj, "弓矢"_sj}) EXPECT_EQ(Look(archer).chara, 106) << archer;
    // Every generic unit finds its own row by the name the game gives it.
    for (int chara = 103; chara <= 130; ++chara)
        EXPECT_EQ(GetCharaIdFromName(GetCharaName(static_cast<E_Chara>(chara))), chara) << chara;
    // A round trip through two functions: GetCharaName gives the name and GetCharaIdFromName must
    // lead back to the same number. Changing the spelling on one side alone breaks it.
    for (int chara : {0, 1, 2, 3, 4, 5, 6, 7, 20, 32, 48})
        EXPECT_EQ(GetCharaIdFromName(GetCharaName(static_cast<E_Chara>(chara))), chara) << chara;
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CharaTableTest, UnknownNames)
{
    // Before the lookup the outputs hold the defaults; ids, class and cap
    // keep the caller's values.
    for (const char* silent : {"海賊"_sj, "ダークマージ"_sj, "ハンター"_sj, "ソーサラー"_sj, "マムクート"_sj}) {
        const Data d = Look(silent);
        EXPECT_FALSE(d.found) << silent;
        EXPECT_EQ(d.width, 54);
        EXPECT_EQ(d.height, 72);
        EXPECT_EQ(d.move, 6);
        EXPECT_EQ(d.motion, 1);
        EXPECT_EQ(d.animA, 0);
        EXPECT_EQ(d.animB, 0);
        // The sizes above were written although the lookup failed, but the ids were not. A caller
        // has to test the result before it uses the ids, because they still hold whatever it
        // passed in.
        EXPECT_EQ(d.chara, -7);
        EXPECT_EQ(d.levelData, -7);
        EXPECT_EQ(d.image, -7);
        EXPECT_EQ(d.job, -7);
        EXPECT_EQ(d.cap, -7);
    }
    // These five names fail without a box, unlike the unknown names below. The check must stand
    // before those lookups, which do add boxes.
    EXPECT_TRUE(boxes_.empty()) << "quietly";

    EXPECT_FALSE(Look("見知らぬ者"_sj).found);
    // This is the beginning of a name that has a row. A comparison by prefix would find character
    // 0 here.
    EXPECT_FALSE(Look("ラディ"_sj).found) << "the whole name";
    // One box for each of the two failed lookups. It is an ASSERT because the next lines index
    // into the vector.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "見知らぬ者 is not found."_sj);
    EXPECT_EQ(boxes_[0].caption, "ERROR");

    // The value for an unknown name is not fixed here. It only has to lie outside 0 to 60 and 100
    // to 199, so that it can't be taken for a character in those ranges.
    const int id = GetCharaIdFromName("見知らぬ者"_sj);
    EXPECT_FALSE((id >= 0 && id <= 60) || (id >= 100 && id <= 199)) << id;
}

// ---- a unit's level data, from the fixture library ----

class LevelDataTest : public GameFixture {
protected:
    // Puts the fixture library in place of the game's data library by swapping gData3Module, so
    // the level data ids of 61000 and up are found in it. The old handle is kept in real_ for
    // TearDown and for the test that needs the real data.
    void SetUp() override
    {
        GameFixture::SetUp();
        fixture_ = LoadLibraryA(RULES_FIXTURE_LIBRARY);
        ASSERT_NE(fixture_, nullptr);
        real_ = gData3Module;
        gData3Module = fixture_;
    }
    void TearDown() override
    {
        // The global gets its old handle back before the fixture library is freed, so it does not
        // point at an unloaded module, and the base class is torn down with the real library in
        // place.
        gData3Module = real_;
        if (fixture_ != nullptr) FreeLibrary(fixture_);
        GameFixture::TearDown();
    }

    // A unit of the character and level, loaded from level data id.
    std::unique_ptr<Person> Load(int id, int level, int chara = 3)
    {
        // The id, level and character must be set before LoadCharaData, which reads them. The
        // level data id is given by hand and not taken from the character table, so one text can
        // be tried with different characters.
        auto unit = std::make_unique<Person>();
        unit->charaId = chara;
        unit->levelDataId = id;
        unit->level = level;
        unit->LoadCharaData(chara >= 100);
        return unit;
    }

    static std::vector<unsigned> Stats(const Person& p)
    {
        // The order of the expected lists below: the three HP values first, which the loader sets
        // to the same number, then the seven other stats in column order.
        return {p.HP, p.shownHP, p.maxHP, p.strength, p.magic, p.skill, p.speed, p.luck, p.defence, p.resistance};
    }
    // Copies the array into a vector so that a test can compare all six ranks at once. Growth does
    // the same with the eight rates.
    static std::vector<int> Ranks(const Person& p) { return std::vector<int>(p.weaponLevels, p.weaponLevels + 6); }
    static std::vector<int> Growth(const Person& p) { return std::vector<int>(p.growth, p.growth + 8); }

    HMODULE fixture_ = nullptr;
    HMODULE real_ = nullptr;
};

TEST_F(LevelDataTest, TheRowOfTheUnitsLevel)
{
    // One character below level 10, two from level 10 on; level rows before
    // the match are passed by.
    auto two = Load(61002, 2);
    EXPECT_EQ(Stats(*two), (std::vector<unsigned>{12, 12, 12, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(Ranks(*two), (std::vector<int>{2, 0, 0, 0, 0, 0}));
    // A row holds the level, eight stats and six weapon ranks, which makes 15 fields. The defeat
    // line would be the sixteenth.
    EXPECT_EQ(two->defeatLine, "") << "15 fields: no defeat line";
    EXPECT_EQ(Growth(*two), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    auto twelve = Load(61002, 12);
    EXPECT_EQ(twelve->maxHP, 22u);
    EXPECT_EQ(twelve->defeatLine, "lv12");
    EXPECT_EQ(Load(61002, 20)->defeatLine, "lv20");
    // Out of order: the level-2 unit takes the first row that starts with 2.
    auto early = Load(61003, 2);
    // With one character compared, a row for level 20 matches a level-2 unit as well. That is why
    // the order of the rows matters and why the content tool below insists on ascending levels.
    EXPECT_EQ(early->maxHP, 30u);
    EXPECT_EQ(early->level, 2);
}

TEST_F(LevelDataTest, NoRowOfTheLevelTakesTheFirstRowAndItsLevel)
{
    // The level-5 row lies after the end line.
    auto unit = Load(61001, 5);
    // The fallback changes the unit too: it asked for level 5 and now has level 1, so its level
    // and its stats come from the same row.
    EXPECT_EQ(unit->level, 1);
    // The seven stats after HP all differ, so two swapped columns would show.
    EXPECT_EQ(Stats(*unit), (std::vector<unsigned>{20, 20, 20, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Ranks(*unit), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Growth(*unit), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_TRUE(Trail().empty()) << Trail();
}

TEST_F(LevelDataTest, OddFieldsReadZeroAndNeverWrap)
{
    auto unit = Load(61004, 1);
    // The stats are unsigned. A negative number stored as it is would turn into a huge one, so it
    // is cut to 0 first.
    EXPECT_EQ(Stats(*unit), (std::vector<unsigned>{40, 40, 40, 0, 2147483647u, 0, 0, 7, 8, 9}))
        << "negative reads 0, beyond int the int maximum, text and empty 0, blank and sign read";
    EXPECT_EQ(Ranks(*unit), (std::vector<int>{5, 4, 0, 0, 0, 0})) << "an unknown letter and missing fields: 0";
    EXPECT_EQ(unit->defeatLine, "");
    EXPECT_EQ(Growth(*unit), (std::vector<int>{5, 6, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LevelDataTest, CarriageReturnsStayInTheLastField)
{
    auto unit = Load(61005, 1);
    // The last rate is read from "8" with the carriage return behind it. Number reading stops at
    // the first character that is no digit, so the value is still 8.
    EXPECT_EQ(Growth(*unit), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(unit->weaponLevels[BUKI_TUE], 5);
    // A text field has no such stop and keeps the carriage return. The content tool's test below
    // expects texts with one to be refused.
    EXPECT_EQ(unit->defeatLine, "さらば\r"_sj);
}

TEST_F(LevelDataTest, MissingOrEmptyTextsSetNothingAndNameTheirId)
{
    for (int id : {61006, 61099, 61008}) {
        auto unit = Load(id, 3);
        EXPECT_EQ(unit->maxHP, 0u) << id;
        // The level stays 3: without any row there is no first row to fall back on.
        EXPECT_EQ(unit->level, 3) << id;
    }
    const std::string trail = Trail();
    EXPECT_NE(trail.find("no level data 61006"), std::string::npos) << trail;
    EXPECT_NE(trail.find("no level data 61099"), std::string::npos) << trail;
    EXPECT_EQ(trail.find("61008"), std::string::npos) << "a text without rows is no fault of the library";

    // A generic unit still gets its items.
    auto generic = Load(61008, 3, 113);
    EXPECT_TRUE(generic->items.empty()) << "no weapon levels: no items";
    // Character 123 gets its one item even though its text is missing and it has no weapon ranks,
    // while 113 above comes away with none.
    auto shooter = Load(61006, 3, 123);
    ASSERT_EQ(shooter->items.size(), 1u);
    EXPECT_EQ(shooter->items[0]->code, 84);
}

TEST_F(LevelDataTest, GrowthLines)
{
    // The walk stops at the level row; SetImgSize reads every growth line.
    auto unit = Load(61007, 1, 5);
    // The text has a further growth line behind the level row. Loading ends at that row and does
    // not see it, so the rates are those of the line before.
    EXPECT_EQ(Growth(*unit), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    unit->SetImgSize();
    // SetImgSize goes through the whole text and each growth line overwrites the one before, so
    // the last one stays.
    EXPECT_EQ(Growth(*unit), (std::vector<int>{9, 9, 9, 9, 9, 9, 9, 9}));
}

TEST_F(LevelDataTest, SetImgSizeTakesTheTableAndBringsCharacterEightBack)
{
    gData3Module = real_; // the unit images and the real level data
    Person unit;
    unit.charaId = 5;
    unit.levelDataId = 20011;
    unit.imageId = 10240; // a sheet of 90-pixel cells
    // Class 4 has a cap of 20 in the table and class 23, given to the form below, has 30. The cap
    // of 30 expected later can therefore only come from the form. The 99 and the motion 9 are
    // there to be overwritten.
    unit.job = 4;
    unit.levelCap = 99;
    unit.attackMotion = 9;
    Person form;
    form.job = 23;
    unit.transformLink = &form;
    unit.SetImgSize();
    // Two widths from two sources: the cell width comes from the image sheet, the battle width
    // from the character table.
    EXPECT_EQ(unit.cellWidth, 90);
    EXPECT_EQ(unit.battleWidth, 54) << "character 5's row";
    EXPECT_EQ(unit.attackMotion, 0);
    EXPECT_EQ(unit.levelCap, 30) << "the cap of the form's class";
    EXPECT_EQ(unit.growth[0], 70) << "the growth line of text 20011";

    // Chapter 14 clears the death chapter, the gone flag and the fade. Chapter 13 leaves all three
    // as they were, so the reset hangs on that one chapter number.
    for (int chapter : {14, 13}) {
        Person fallen;
        fallen.charaId = 8;
        fallen.deathChapter = chapter;
        fallen.fadeOut = 400;
        fallen.gone = 1;
        fallen.SetImgSize();
        EXPECT_EQ(fallen.deathChapter, chapter == 14 ? -1 : 13);
        EXPECT_EQ(fallen.gone, chapter == 14 ? 0 : 1);
        EXPECT_EQ(fallen.fadeOut, chapter == 14 ? 0 : 400);
        // In both cases HP is still 0: SetImgSize undoes the marks of the fall but does not heal.
        EXPECT_EQ(fallen.HP, 0u);
    }
    // Character 8 has no row in the demo cast: the table says so.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, std::string(GetCharaName(static_cast<E_Chara>(8))) + " is not found.");
}

TEST_F(LevelDataTest, TheSpecialUnitAboveLevelFourteen)
{
    // The same text and character at two levels: at 12 there are no items, at 20 there are two.
    // Only the level makes the difference.
    auto low = Load(61002, 12, 199);
    EXPECT_TRUE(low->items.empty());
    auto unit = Load(61002, 20, 199);
    ASSERT_EQ(unit->items.size(), 2u);
    EXPECT_EQ(unit->items[0]->code, 94);
    EXPECT_EQ(unit->items[0]->dropFlag, 0);
    EXPECT_EQ(unit->items[1]->code, 100);
    EXPECT_EQ(unit->items[1]->dropFlag, 1);
    EXPECT_EQ(unit->equipped, nullptr) << "no magic rank in this text";
    // Load can't be used here, because the form has to be linked before LoadCharaData runs and
    // chooses what to equip.
    unit = std::make_unique<Person>();
    unit->charaId = 199;
    unit->levelDataId = 61002;
    unit->level = 20;
    // The row sets the unit's ranks before the items: give the rank through
    // the form, which the equip rule reads.
    Person form;
    form.weaponLevels[BUKI_MAHOU] = 5;
    unit->transformLink = &form;
    // The argument is false here, while Load passes true for character 199. The two items come
    // either way.
    unit->LoadCharaData(false);
    ASSERT_EQ(unit->items.size(), 2u);
    // Compares the pointers, so the equipped item must be the very object in the list and not an
    // equal copy.
    EXPECT_EQ(unit->equipped, unit->items[0]);
}

// ---- the content tool's checks ----

namespace {

// UTF-8 text, as the content sources are written.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

} // namespace

TEST(UnitDataTool, RefusesTextsTheGameWouldMisread)
{
    const std::string growth = U8(u8"成長率,1,2,3,4,5,6,7,8");
    // A valid row without a defeat line: level 1, eight stats, six rank letters. The faulty
    // sources below mostly alter this row or what stands around it.
    const std::string row = "1,18,5,0,5,7,7,6,0,D,F,F,F,F,F";
    // Each refused source breaks one rule the game's reader depends on. A repeated level counts as
    // not ascending, since the second row could not be reached. A comma in the defeat line would
    // split it into two fields.
    const struct {
        std::string source;
        const char* fault; // empty: accepted
    } cases[] = {
        {"# lord\n" + growth + "\n" + row + U8(u8",倒れた") + "\n2,18,5,0,5,7,7,6,0,D,F,F,F,F,F\n*END\n", ""},
        {row + "\n*END\n", "growth line must come first"},
        {U8(u8"成長率,1,2,3,4,5,6,7") + "\n" + row + "\n*END\n", "8 rates"},
        {growth + "\n" + row + "\n" + row + "\n*END\n", "ascend"},
        {growth + "\n20,1,1,1,1,1,1,1,1,F,F,F,F,F,F\n2,1,1,1,1,1,1,1,1,F,F,F,F,F,F\n*END\n", "ascend"},
        {growth + "\n1,18,5,0,5,7,7,6,0,3,F,F,F,F,F\n*END\n", "rank"},
        {growth + "\n" + row + ",a,b\n*END\n", "comma"},
        {growth + "\r\n" + row + "\r\n*END\r\n", "carriage return"},
        {growth + "\n" + row + "\n", "*END"},
        {growth + "\n" + row + "\n*END\n1\n", "after"},
        {growth + "\n" + row + U8(u8",\U0001F600") + "\n*END\n", "CP932"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        const bool ok = unitdata::Convert(c.source, bytes, error);
        if (*c.fault == '\0') {
            EXPECT_TRUE(ok) << error;
            // Convert stores the text scrambled. Undoing that and splitting the result with the
            // game's own function checks the path from source to game.
            const std::string text = unitdata::Descramble(bytes);
            EXPECT_EQ(text.find('\r'), std::string::npos);
            EXPECT_EQ(text.find('#'), std::string::npos) << "comments are not stored";
            // The source is UTF-8 and the expected lines are CP932, so this also checks the
            // conversion. The end line is missing from the list because the splitter stops there.
            EXPECT_EQ(Lines(text),
                      (V{"成長率,1,2,3,4,5,6,7,8"_sj, row + ",倒れた"_sj, "2,18,5,0,5,7,7,6,0,D,F,F,F,F,F"}));
            // No zero byte among the stored bytes, so code that reads them as a C string gets them
            // to the end.
            EXPECT_EQ(bytes.find('\0'), std::string::npos);
        } else {
            EXPECT_FALSE(ok) << c.source;
            // Looks for a part of the message only, so its wording may change around the key word.
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}
