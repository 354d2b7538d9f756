// The support table: thresholds and levels from a support text, the level
// rule of AddPoints, GetState's fallbacks, the save files and their bad
// input, and the support text that data3.dll carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "rules/ClassFacts.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

namespace supporttabletest {

namespace fs = std::filesystem;

namespace {

std::string CharaName(int chara) { return GetCharaName(static_cast<E_Chara>(chara)); }

// A support text: the header, then the given rows, CR LF as the content has them.
std::string Text(const std::vector<std::string>& rows)
{
    std::string text = "a,b,one-way,spare,1,2,3\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    return text + "*END\r\n";
}

std::string Row(int a, int b, const std::string& oneWay, const std::string& t1, const std::string& t2,
                const std::string& t3)
{
    return (a < 0 ? std::string() : CharaName(a)) + "," + CharaName(b) + "," + oneWay + ",x," + t1 + "," + t2 + "," +
           t3;
}

// Every message box remembered as its text.
class Boxes {
public:
    Boxes()
    {
        win32::SetMessageBoxHook([this](const std::string& text, const std::string&, UINT) {
            texts.push_back(text);
            return IDOK;
        });
    }
    ~Boxes() { win32::SetMessageBoxHook({}); }
    std::vector<std::string> texts;
};

std::unique_ptr<ShienkaiwaTable> Table(const std::vector<std::string>& rows)
{
    auto table = std::make_unique<ShienkaiwaTable>();
    table->SetDataFromText(Text(rows));
    return table;
}

TEST(SupportTable, ARowSetsThresholdsAndTheLastZeroLevelBothWaysUnlessOneWay)
{
    const auto table =
        Table({Row(1, 2, "無"_sj, "0", "10", "20"), Row(3, 4, "", "5", "0", "0"), Row(5, 6, "", "7", "8", "9")});
    EXPECT_EQ(table->Level(1, 2), 1);
    EXPECT_EQ(table->Threshold(1, 2, 0), 0);
    EXPECT_EQ(table->Threshold(1, 2, 1), 10);
    EXPECT_EQ(table->Threshold(1, 2, 2), 20);
    EXPECT_EQ(table->Level(2, 1), 0); // one-way: (b, a) untouched
    EXPECT_EQ(table->Threshold(2, 1, 0), ShienkaiwaTable::kUnreachable);

    EXPECT_EQ(table->Level(3, 4), 3); // 5, 0, 0: the last zero wins
    EXPECT_EQ(table->Level(4, 3), 3);
    EXPECT_EQ(table->Threshold(4, 3, 0), 5);
    EXPECT_EQ(table->Level(5, 6), 0);
    EXPECT_EQ(table->Threshold(6, 5, 2), 9);
    // Every threshold no row sets holds the four bytes 99.
    EXPECT_EQ(table->Threshold(0, 0, 0), 1667457891);
    EXPECT_EQ(table->Threshold(60, 60, 2), 1667457891);
}

TEST(SupportTable, RowsOfOtherWidthsEmptyNamesAndBadNumbers)
{
    // Names of the demo cast (characters 0-7 and 48 have rows in the character table).
    Boxes boxes;
    const auto table = Table({
        Row(1, 2, "", "1", "2", "3") + ",extra",       // 8 fields: skipped
        CharaName(1) + "," + CharaName(3) + ",,1,2,3", // 6 fields: skipped
        Row(1, 3, "", "4", "5", "6"),                  // counted
        Row(-1, 4, "", "x", "", "12abc"),              // empty first name: 1 again; letters read 0
        CharaName(5) + ",,,,0,0,0",                    // empty second name: sets nothing
        Row(-1, 6, "", "1", "2", "3"),                 // ... but 5 is the previous first name
        "Nobody," + CharaName(7) + ",,,0,0,0",         // unknown: the box, nothing set
        Row(-1, 0, "", "0", "0", "0"),                 // the unknown first name carries on: nothing
        Row(48, 2, "", "99999999999999", "-3", "2"),   // a huge number is clamped, never wrapped
        "",                                            // an empty line has no fields
    });
    EXPECT_EQ(table->Level(1, 2), 0);
    EXPECT_EQ(table->Threshold(1, 2, 0), ShienkaiwaTable::kUnreachable);
    EXPECT_EQ(table->Threshold(1, 3, 2), 6);
    EXPECT_EQ(table->Level(1, 4), 2); // x and "" read 0; "12abc" reads 12
    EXPECT_EQ(table->Threshold(1, 4, 2), 12);
    EXPECT_EQ(table->Threshold(4, 1, 0), 0);
    EXPECT_EQ(table->Level(5, 6), 0);
    EXPECT_EQ(table->Threshold(5, 6, 1), 2);
    EXPECT_EQ(table->Threshold(7, 7, 0), ShienkaiwaTable::kUnreachable);
    for (int a = 0; a < ShienkaiwaTable::kCharas; ++a) EXPECT_EQ(table->Level(a, 0), 0) << a;
    EXPECT_EQ(table->Threshold(48, 2, 0), 2147483647);
    EXPECT_EQ(table->Threshold(48, 2, 1), -3);
    EXPECT_EQ(table->Level(2, 48), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Nobody is not found.");
}

TEST(SupportTable, SetDataKeepsPointsAndDoneFlagsAndResetsLevels)
{
    ShienkaiwaTable table;
    table.Points(1, 2) = 4;
    table.Done(1, 2, 1) = 1;
    table.Level(9, 9) = 2;
    table.SetDataFromText(Text({Row(1, 2, "", "0", "3", "5")}));
    EXPECT_EQ(table.Points(1, 2), 4);
    EXPECT_EQ(table.Done(1, 2, 1), 1);
    EXPECT_EQ(table.Level(9, 9), 0);
    EXPECT_EQ(table.Level(2, 1), 1);
}

TEST(SupportTable, GetStateFallsBackOnCharacter23AndStaysInsideTheTable)
{
    ShienkaiwaTable table;
    table.Level(40, 23) = 0;
    table.Level(5, 6) = 2;
    const struct {
        int a, b, expected;
    } cases[] = {
        {23, 40, 1},
        {40, 23, 0},
        {70, 5, 0},
        {5, 70, 0},
        {-1, 5, 0},
        {5, -1, 0},
        {23, -1, 1},
        {23, 61, 1},
        {5, 6, 2},
        {6, 5, 0},
        {-2147483647 - 1, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(table.GetState(c.a, c.b), c.expected) << c.a << ", " << c.b;
    table.Level(23, 40) = 3;
    EXPECT_EQ(table.GetState(23, 40), 3);
}

Person* Unit(int chara, int side)
{
    auto* p = new Person();
    p->charaId = chara;
    p->side = static_cast<unsigned char>(side);
    return p;
}

TEST(SupportTable, AddPointsCountsEveryOrderedPairOfPlayerUnits)
{
    auto table = Table({Row(1, 2, "", "10", "12", "14")});
    table->Points(1, 2) = 9;
    std::vector<std::unique_ptr<Person>> owned;
    owned.emplace_back(Unit(1, 0));
    owned.emplace_back(Unit(2, 0));
    owned.emplace_back(Unit(3, 1));  // the computer's: no points
    owned.emplace_back(Unit(-5, 0)); // no character id of the table: no points, no access
    owned.emplace_back(Unit(61, 0));
    std::vector<Person*> units;
    for (auto& p : owned) units.push_back(p.get());

    table->AddPoints(units);
    EXPECT_EQ(table->Points(1, 2), 10);
    EXPECT_EQ(table->Level(1, 2), 1); // the tenth point reaches level 1
    EXPECT_EQ(table->Points(2, 1), 1);
    EXPECT_EQ(table->Points(1, 3), 0);
    EXPECT_EQ(table->Points(3, 1), 0);
    table->AddPoints(units);
    EXPECT_EQ(table->Level(1, 2), 1); // 11 equals no threshold
    table->AddPoints(units);
    EXPECT_EQ(table->Level(1, 2), 2); // 12 equals the level-2 threshold
    table->Points(1, 2) = 20;
    table->AddPoints(units);
    EXPECT_EQ(table->Level(1, 2), 2); // past every threshold: unchanged
    int others = 0;
    for (int i = 0; i < ShienkaiwaTable::kPairs; ++i) others += table->values[ShienkaiwaTable::kPointBase + i];
    EXPECT_EQ(others, 21 + 4); // (1, 2) and (2, 1) only
}

// The save files in a folder of their own.
class SupportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(TAVRIN_TEST_TMP) / ("support-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "savedata");
        saved_ = gDataFolder;
        gDataFolder = dir_.string() + "/";
    }
    void TearDown() override
    {
        gDataFolder = saved_;
        fs::remove_all(dir_);
    }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path dir_;
    std::string saved_;
};

TEST_F(SupportFiles, ARoundTripKeepsPointsLevelsAndDoneFlagsButNotThresholds)
{
    ShienkaiwaTable table;
    table.SetDataFromText(Text({Row(1, 2, "", "0", "3", "5")}));
    table.Points(0, 0) = 7;
    table.Points(60, 60) = 123456;
    table.Level(4, 9) = 2;
    table.Done(60, 60, 2) = 1;
    table.Done(0, 1, 0) = 1;
    ASSERT_TRUE(table.SaveFile(3));

    std::ifstream points(dir_ / "savedata" / "3_data400.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(points, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3721u);
    EXPECT_EQ(lines[0], "7");
    EXPECT_EQ(lines[3720], "123456");
    EXPECT_EQ(fs::file_size(dir_ / "savedata" / "3_data401.txt"), (3721u + 11163u) * 2); // one digit a line

    ShienkaiwaTable loaded;
    loaded.SetDataFromText(Text({}));
    ASSERT_TRUE(loaded.LoadSaveFile(3));
    for (int i = ShienkaiwaTable::kLevelBase; i < ShienkaiwaTable::kSize; ++i) {
        ASSERT_EQ(loaded.values[i], table.values[i]) << i;
    }
    EXPECT_EQ(loaded.Threshold(1, 2, 1), ShienkaiwaTable::kUnreachable);
}

TEST_F(SupportFiles, BadFilesLoadZerosAndAPathThatCannotBeOpenedFails)
{
    ShienkaiwaTable table;
    for (int i = ShienkaiwaTable::kLevelBase; i < ShienkaiwaTable::kSize; ++i) table.values[i] = 5;
    Write(dir_ / "savedata" / "2_data400.txt", "-4\n8\n9\n");       // short, negative first
    Write(dir_ / "savedata" / "2_data401.txt", "1\n2\nthree\n3\n"); // text stops the reading
    std::string damaged;
    EXPECT_TRUE(table.LoadSaveFile(2, &damaged));
    // Both files are named, with where their reading stopped.
    EXPECT_NE(damaged.find("2_data400.txt: value 4 of 3721 is missing"), std::string::npos) << damaged;
    EXPECT_NE(damaged.find("2_data401.txt: value 3 of 14884 does not read"), std::string::npos) << damaged;
    EXPECT_EQ(table.Points(0, 0), 0);
    EXPECT_EQ(table.Points(0, 1), 8);
    EXPECT_EQ(table.Points(0, 2), 9);
    EXPECT_EQ(table.Points(0, 3), 0);
    EXPECT_EQ(table.Points(60, 60), 0);
    EXPECT_EQ(table.Level(0, 1), 2);
    EXPECT_EQ(table.Level(0, 2), 0);
    EXPECT_EQ(table.Level(0, 3), 0);
    EXPECT_EQ(table.Done(0, 0, 0), 0);

    for (int i = ShienkaiwaTable::kLevelBase; i < ShienkaiwaTable::kSize; ++i) table.values[i] = 5;
    EXPECT_FALSE(table.LoadSaveFile(9, &damaged)); // missing: everything 0, no damage
    EXPECT_EQ(damaged, "");
    for (int i = ShienkaiwaTable::kLevelBase; i < ShienkaiwaTable::kSize; ++i) ASSERT_EQ(table.values[i], 0) << i;

    EXPECT_FALSE(table.SaveFile(1, (dir_ / "no" / "such" / "points.txt").string(), ""));
    EXPECT_FALSE(table.SaveFile(1, "", (dir_ / "no" / "levels.txt").string()));
    EXPECT_FALSE(table.SaveFile(1, "/dev/full", ""));
    EXPECT_TRUE(table.SaveFile(1, (dir_ / "p.txt").string(), (dir_ / "l.txt").string()));
    EXPECT_TRUE(fs::exists(dir_ / "p.txt"));
}

} // namespace

} // namespace supporttabletest
