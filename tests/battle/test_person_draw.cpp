// How a unit is shown: the HP gauge's pieces, the unit on the 3-D map, the
// status window's values through the generic script, the HP window, the
// portrait's file names and the footstep sounds; and pictures of the status
// window in both languages.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "GameFixture.h"
#include "ScriptRecorder.h"
#include "Units.h"
#include "app/MainLoop.h"
#include "battle/LevelUp.h"
#include "core/GameFunctions.h"
#include "core/ImgManager.h"
#include "core/Localization.h"
#include "core/SystemSettei.h"
#include "kit/TestSeams.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Files.h"
#include "win32/Sjis.h"
#include "win32/Text.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// A gauge piece reduced to its image and horizontal extent, in a form the tests can compare and
// print.
struct Piece {
    int image;
    double left, right;
    bool operator==(const Piece& o) const
    {
        // The edges come from divisions of doubles, so they are compared with a small tolerance
        // instead of exactly.
        return image == o.image && std::abs(left - o.left) < 1e-9 && std::abs(right - o.right) < 1e-9;
    }
};

// GoogleTest finds this operator next to the type and uses it to print readable pieces when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Piece& p)
{
    return os << "{" << p.image << ", " << p.left << ", " << p.right << "}";
}

std::vector<Piece> Pieces(unsigned shown, unsigned maximum)
{
    std::vector<Piece> out;
    for (const HPGaugePiece& p : HPGaugePieces(shown, maximum)) out.push_back({p.image, p.left, p.right});
    return out;
}

// Recorded script arguments are text, so expected numbers are turned into text before they are
// compared.
std::string NumText(long long n) { return std::to_string(n); }

} // namespace

TEST(HPGauge, PiecesByShownHP)
{
    // The gauge runs from -15 to 15 and the empty piece comes first in each list. The fill ends at
    // -15 + 30 * shown / maximum: 24 of 30 gives 9. The end pieces are 2 wide; 100150 begins where
    // the fill ends and 100149 finishes there.
    const Piece empty{100151, -15, 15};
    // Shown 0: the filled part has no width; of the end pieces only the
    // wider one (its HP is not above 2).
    EXPECT_EQ(Pieces(0, 30), (std::vector<Piece>{empty, {100148, -15, -15}, {100150, -15, -13}}));
    EXPECT_EQ(Pieces(2, 30), (std::vector<Piece>{empty, {100148, -15, -13}, {100150, -13, -11}}));
    EXPECT_EQ(Pieces(15, 30), (std::vector<Piece>{empty, {100148, -15, 0}, {100150, 0, 2}, {100149, -2, 0}}));
    EXPECT_EQ(Pieces(24, 30), (std::vector<Piece>{empty, {100148, -15, 9}, {100149, 7, 9}})) << "l = 6";
    EXPECT_EQ(Pieces(30, 30), (std::vector<Piece>{empty, {100148, -15, 15}}));
    EXPECT_EQ(Pieces(0, 0), (std::vector<Piece>{empty})) << "no maximum: the empty gauge";
    // A maximum of 0 must not be divided by, even when the shown HP is above 0.
    EXPECT_EQ(Pieces(7, 0), (std::vector<Piece>{empty}));
}

class PersonDrawTest : public GameFixture {
protected:
    // Derived fixtures choose the language by setting language_ in their constructor, which
    // GoogleTest runs before SetUp.
    GameOptions Options() const override { return {.language = language_, .sounds = true}; }
    void TearDown() override
    {
        // The camera position is global, so it is put back here for the tests that follow.
        gCameraX = 0;
        gCameraY = 0;
        GameFixture::TearDown();
    }

    // The map camera with the cell (cx, cy) in the middle of the screen.
    static void Look(int cx, int cy)
    {
        gCameraZoom = 400;
        gCameraAngle = 440;
        gCameraX = cx * 64 - 320;
        gCameraY = cy * 64 - 240;
        SetCamera();
    }

    // The pixels of a box of the screen.
    static std::vector<std::uint32_t> Box(int left, int top, int right, int bottom)
    {
        std::vector<std::uint32_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) out.push_back(kit::test::ReadPixel(x, y));
        return out;
    }

    // 0 is Japanese, 1 is English.
    int language_ = 0;
};

TEST_F(PersonDrawTest, TheStatusWindowsValues)
{
    struct Case {
        const char* what;
        int skill;
        int kind; // of the equipped item; -1 none
        int itemCritical;
        int staffLevel;
        std::vector<int> expected; // attack, hit, avoid, critical, max range, min range
    };
    // Strength 8, magic 6, speed 9, luck 7; the item: might 5, hit 70,
    // range 1-2; sword level 3.
    const Case cases[] = {
        {"skill 40: skill / 2", 40, 0, 0, 0, {8 + 5 + 1, 70 + 40 + 3, 9 + 3, 20, 2, 1}},
        {"skill 42: skill / 2 - 10", 42, 0, 0, 0, {14, 115, 12, 11, 2, 1}},
        {"magic", 10, 4, 5, 0, {6 + 5, 83, 12, 5 + 5, 2, 1}},
        {"a staff: only its rank bonus, no ranges", 10, 5, 0, 4, {2, 83, 12, 5, 0, 0}},
        {"nothing equipped", 10, -1, 0, 0, {0, 0, 12, 0, 0, 0}},
    };
    // The script functions must be recorded before the first DrawStatus, since LastCall reads back
    // what they were called with.
    Record("DrawPersonStatusPlace", "300, 200");
    Record("DrawBaseAbility");
    Record("DrawBukiData");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = MakeUnit("ラディス"_sj, 3);
        ASSERT_NE(unit, nullptr);
        unit->strength = 8;
        unit->magic = 6;
        unit->skill = c.skill;
        unit->speed = 9;
        unit->luck = 7;
        unit->weaponLevels[BUKI_KEN] = 3;
        unit->weaponLevels[BUKI_TUE] = c.staffLevel;
        unit->equipped = nullptr;
        if (c.kind >= 0) {
            auto* item = new Item(200, "テスト"_sj, 0, c.kind, 1, 30);
            item->might = 5;
            item->hit = 70;
            item->critical = c.itemCritical;
            item->minRange = 1;
            item->maxRange = 2;
            // The item goes into the unit's inventory before it is equipped, and this test does
            // not delete it.
            unit->AddItem(item);
            unit->equipped = item;
        }
        unit->DrawStatus();
        const auto place = LastCall("DrawPersonStatusPlace");
        // Fourteen arguments: seven of head, six computed values and the movement. The assertion
        // also guards the iterator arithmetic below.
        ASSERT_EQ(place.size(), 14u);
        const std::vector<std::string> head{NumText(unit->GetTatieImg()),
                                            "ラディス"_sj,
                                            GetJobName(JOB_LORD),
                                            "3",
                                            NumText(unit->shownHP),
                                            NumText(unit->maxHP),
                                            "0"};
        EXPECT_EQ(std::vector<std::string>(place.begin(), place.begin() + 7), head);
        std::vector<std::string> values;
        for (int v : c.expected) values.push_back(NumText(v));
        values.push_back(NumText(unit->move));
        EXPECT_EQ(std::vector<std::string>(place.begin() + 7, place.end()), values);
    }

    // Statistics of the form in effect with the class's limits; the weapon
    // ranks in the order sword, lance, axe, bow, staff, magic.
    auto rider = MakeUnit("ミルカ"_sj, 3);
    ASSERT_NE(rider, nullptr);
    // The form's statistics are all different, so a swapped or missing argument shows. Resistance
    // is expected as 7 + 3 = 10, its bonus included.
    Person form;
    form.job = 11;
    form.strength = 1;
    form.magic = 2;
    form.skill = 3;
    form.speed = 4;
    form.luck = 5;
    form.defence = 6;
    form.resistance = 7;
    form.resistanceBonus = 3;
    const int ranks[6] = {1, 2, 3, 4, 5, 0}; // by kind: sword, lance, axe, bow, magic, staff
    // The array is indexed by item kind, where magic (5) comes before staff (0). The script gets
    // those last two the other way round, hence "0", "5" in the expected ranks.
    std::copy(ranks, ranks + 6, form.weaponLevels);
    rider->transformLink = &form;
    // The blink counter is handed on as the first argument, ahead of the statistics.
    gBlink = 17;
    rider->DrawStatus();
    EXPECT_EQ(LastCall("DrawBaseAbility"), (std::vector<std::string>{"17", "1", "2", "3", "4", "5", "6", "10", "60",
                                                                     "60", "60", "60", "30", "60", "60"}))
        << "class 11 for the rider: the dragons' limits";
    EXPECT_EQ(LastCall("DrawBukiData"), (std::vector<std::string>{"1", "2", "3", "4", "0", "5"}));
    // The form is declared after the rider and is destroyed first, so the link is cleared before
    // the end of the test. Drawing again also shows that the rider's own class is used without a
    // form.
    rider->transformLink = nullptr;
    rider->DrawStatus();
    const auto plain = LastCall("DrawBaseAbility");
    // Skips the blink counter and the seven statistics, which leaves the seven limits.
    EXPECT_EQ(std::vector<std::string>(plain.begin() + 8, plain.end()), std::vector<std::string>(7, "20"))
        << "class 26 has no limits";
    EXPECT_TRUE(Boxes().empty());
}

// The window's place is the cell's screen position moved 50 left and 60 up: 3 * 64 - 10 - 50 = 132
// and 4 * 64 - 20 - 60 = 176. Shown HP 9 and HP 7 differ so that the two cannot be confused.
TEST_F(PersonDrawTest, TheHPWindowOnTheMap)
{
    Record("DrawHPBar");
    auto unit = MakeUnit("ガルバス"_sj, 2);
    ASSERT_NE(unit, nullptr);
    unit->mapX = 3;
    unit->mapY = 4;
    unit->shownHP = 9;
    unit->HP = 7;
    gCameraX = 10;
    gCameraY = 20;
    unit->DrawHPBar();
    auto image = [](int id) { return NumText(gImgManager->GetHandle(id, 0)); };
    EXPECT_EQ(LastCall("DrawHPBar"),
              (std::vector<std::string>{"132", "176", "9", NumText(unit->maxHP), "7", "ガルバス"_sj, image(100032),
                                        image(100033), image(100034), "false"}));
}

TEST_F(PersonDrawTest, OnTheMapByFacingActedAndFade)
{
    auto unit = MakeUnit("ラディス"_sj, 1);
    ASSERT_NE(unit, nullptr);
    unit->mapX = 5;
    unit->mapY = 5;
    Look(5, 5);
    SetBackgroundColor(0, 0, 0);
    // Sets every state that the cases vary and clears the screen first, so each result depends on
    // its four arguments and not on the call before. The box is 80 x 80 pixels around the middle
    // of the screen, where Look has put the unit.
    auto drawn = [&](int facing, int frontRow, int acted, int fadeOut) {
        unit->facing = facing;
        unit->frontRow = static_cast<unsigned char>(frontRow);
        unit->acted = static_cast<unsigned char>(acted);
        unit->fadeOut = fadeOut;
        ClearDrawScreen();
        unit->Draw(0);
        return Box(280, 180, 360, 260);
    };
    const auto front = drawn(4, 1, 0, 0);
    const auto down = drawn(0, 1, 0, 0);
    EXPECT_NE(front, down) << "the rows differ";
    EXPECT_EQ(drawn(4, 0, 0, 0), down) << "the front view without front row draws row 0";
    EXPECT_EQ(drawn(2, 0, 0, 0), drawn(2, 1, 0, 0)) << "other facings are their own row";

    // Adds up the three colour bytes and leaves out the lowest byte, the alpha, which would add
    // the same amount to black pixels.
    auto sum = [](const std::vector<std::uint32_t>& pixels) {
        long long s = 0;
        for (std::uint32_t p : pixels) s += (p >> 24) + ((p >> 16) & 255) + ((p >> 8) & 255);
        return s;
    };
    const long long bright = sum(down);
    // An empty picture would make the comparisons above pass for nothing, and the ratios below
    // would divide by zero.
    ASSERT_GT(bright, 0);
    const long long dim = sum(drawn(0, 1, 1, 0));
    EXPECT_NEAR(static_cast<double>(dim) / bright, 0.5, 0.05) << "acted: half brightness";
    // 255 - 129 = 126, so a little under half of the brightness should remain. At 257 the
    // difference is negative, and nothing may be drawn.
    const long long faded = sum(drawn(0, 1, 0, 129));
    EXPECT_NEAR(static_cast<double>(faded) / bright, 126.0 / 255.0, 0.05) << "fading: 255 - counter";
    EXPECT_EQ(sum(drawn(0, 1, 0, 257)), 0) << "a counter past 255 draws nothing";
    EXPECT_EQ(sum(drawn(0, 1, 0, 0)), bright) << "blending and brightness reset";
}

// The file names a portrait lookup tries, in order (each once).
std::vector<std::string> TriedFiles(Person& unit)
{
    gPersonImgManager->ReleaseAll(); // nothing loaded: the files are tried first
    win32::StartFileSeam();
    const int handle = unit.GetTatieImg();
    std::vector<std::string> tried;
    for (const auto& call : win32::FileCalls()) {
        const std::string file = fs::path(call.path).filename().string();
        if (std::find(tried.begin(), tried.end(), file) == tried.end()) tried.push_back(file);
    }
    win32::StopFileSeam();
    // None of the names tried here needs to exist as a file: the lookup must still end with a
    // usable handle.
    EXPECT_GT(handle, 0) << "the data libraries give the portrait";
    return tried;
}

TEST_F(PersonDrawTest, PortraitFilesArePlainNamesOnly)
{
    auto unit = MakeUnit("ミルカ"_sj, 1);
    ASSERT_NE(unit, nullptr);
    // Names with a separator, a drive prefix or a parent folder, and the empty name, must not lead
    // to any file call. In the Shift-JIS name the first character itself ends in 0x5C, and a real
    // backslash follows it.
    for (const char* name : {"..\\x", "a/b", "C:x", "..", "", "表\\x"_sj, "/x"}) {
        unit->name = name;
        EXPECT_EQ(TriedFiles(*unit), std::vector<std::string>{}) << name;
    }
    // A plain name is tried as a file of the game's folder (a lead byte whose
    // trail byte is 0x5C is no separator); none exists.
    for (const char* name : {"ミルカ"_sj, "表示"_sj}) {
        unit->name = name;
        // Unit names are CP932 while the recorded paths are UTF-8, so the expected name is
        // converted.
        EXPECT_EQ(TriedFiles(*unit), std::vector<std::string>{win32::Cp932ToUtf8(std::string(name) + ".png")});
    }
    EXPECT_TRUE(Boxes().empty());
}

class PersonDrawEnglishTest : public PersonDrawTest {
protected:
    PersonDrawEnglishTest() { language_ = 1; }
};

TEST_F(PersonDrawEnglishTest, TheEnglishPortraitNameIsTriedFirst)
{
    auto unit = MakeUnit("ミルカ"_sj, 1);
    ASSERT_NE(unit, nullptr);
    // The translated name comes first and the Japanese one stays as the second choice.
    EXPECT_EQ(TriedFiles(*unit), (std::vector<std::string>{"Milka.png", win32::Cp932ToUtf8("ミルカ.png"_sj)}));
}

TEST_F(PersonDrawTest, FootstepsByTheUnitsOwnClass)
{
    TraceFile trace;
    struct Case {
        int job;
        const char* se;
    };
    // The form has class 5 in every case, so if it counted, each case would give 70006. Classes
    // 15, 26 and 0 show that the unit's own class decides.
    for (const Case& c : {Case{5, "se 70006"}, Case{15, "se 70005"}, Case{26, "se 70005"}, Case{0, "se 70004"}}) {
        Person unit;
        unit.job = c.job;
        Person form;
        form.job = 5;
        unit.transformLink = &form; // the form plays no part
        // A step sound that is still playing is not started again, so one left over from the case
        // before would hide the new start.
        for (int id : {70004, 70005, 70006}) gSounds->At(id)->Stop();
        const auto before = trace.Lines("se ").size();
        unit.PlayStepSound();
        unit.PlayStepSound(); // still playing: not started again
        const auto lines = trace.Lines("se ");
        // One new line for two calls: the first starts the sound, the second finds it playing.
        ASSERT_EQ(lines.size(), before + 1) << c.job;
        EXPECT_EQ(lines.back(), c.se);
    }
}

// ---- pictures ----

namespace {

// Writes the back buffer as TAVRIN_TEST_TMP/pictures/<name>.png (to look at)
// and gives how many pixels of the box differ from black.
int Picture(const std::string& name, int left, int top, int right, int bottom)
{
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!kit::test::ReadFrame(rgba, w, h)) return 0;
    const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "pictures";
    fs::create_directories(dir);
    kit::test::WritePng((dir / (name + ".png")).string(), rgba, w, h);
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The frame is packed in rows with four bytes per pixel. The index is computed as
            // size_t before it is multiplied.
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            if (p[0] + p[1] + p[2] > 60) ++lit;
        }
    return lit;
}

// Every Japanese text literal of a script source (UTF-8), as CP932.
std::vector<std::string> JapaneseLiterals(const std::string& file)
{
    std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/content/scripts/" + file);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::vector<std::string> out;
    for (std::size_t i = text.find('"'); i != std::string::npos; i = text.find('"', i + 1)) {
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string::npos) break;
        const std::string literal = text.substr(i + 1, end - i - 1);
        // char may be signed, so the cast is needed for bytes from 0x80 up to compare as large
        // values. Those bytes mark text beyond ASCII.
        if (std::any_of(literal.begin(), literal.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            out.push_back(win32::Utf8ToCp932(literal));
        i = end;
    }
    return out;
}

} // namespace

class UnitPicturesTest : public PersonDrawTest, public ::testing::WithParamInterface<int> {
protected:
    // The test's parameter is the language. It is already available in the constructor, before the
    // fixture is set up.
    UnitPicturesTest() { language_ = GetParam(); }
};

TEST_P(UnitPicturesTest, StatusWindowAndLevelUpScreens)
{
    const std::string lang = GetParam() == 1 ? "en" : "ja";
    auto unit = MakeUnit("ラディス"_sj, 5);
    ASSERT_NE(unit, nullptr);
    // Shown HP differs from HP, so the window is drawn with two distinct values.
    unit->shownHP = unit->HP - 4;
    unit->experience = 42;
    unit->AddItem(new Item(1));
    unit->equipped = unit->GetFirstEquipItem();
    ASSERT_NE(unit->equipped, nullptr);
    unit->strength = 25; // at class 23's limit: blinks

    SetBackgroundColor(0, 0, 0);
    ClearDrawScreen();
    gBlink = 10;
    unit->DrawStatus();
    // The box holds 280 * 460 = 128800 pixels, so about a sixth of it must be lit. The threshold
    // catches a missing window, not small changes in its look.
    EXPECT_GT(Picture("status-" + lang, 10, 10, 290, 470), 20000);

    LevelUp up(unit.get());
    up.gains[0] = up.gains[3] = up.gains[6] = 1;
    up.hpGain = 1;
    // The counter is set by hand to reach an early, a middle and a late stage of the screen
    // without playing the frames between. After the late one the display must report itself
    // finished.
    for (int frame : {10, 60, 200}) {
        ClearDrawScreen();
        up.frameCounter = frame;
        up.Draw();
        EXPECT_GT(Picture("levelup-" + lang + "-" + std::to_string(frame), 100, 80, 540, 440), 20000);
    }
    EXPECT_EQ(up.displayFinished, 1);

    auto rider = MakeUnit("ミルカ"_sj, 12);
    ASSERT_NE(rider, nullptr);
    ClassUp change(rider.get());
    ClearDrawScreen();
    change.frameCounter = 200;
    change.Draw();
    EXPECT_GT(Picture("classchange-" + lang, 100, 80, 540, 440), 20000);

    ClearDrawScreen();
    unit->mapX = 4;
    unit->mapY = 3;
    gCameraX = gCameraY = 0;
    unit->DrawHPBar();
    // With the camera at 0 the window starts at 4 * 64 - 50 = 206 and 3 * 64 - 60 = 132, the
    // corner of the box examined here.
    EXPECT_GT(Picture("hpbar-" + lang, 206, 132, 406, 184), 2000);
    EXPECT_TRUE(Boxes().empty());

    // A picture cannot tell a label left in Japanese from a translated one, so in English each
    // Japanese literal of the two scripts is looked up in the translations.
    if (GetParam() == 1) {
        for (const char* file : {"generic_unit.lua", "generic_levelup.lua"}) {
            for (const std::string& label : JapaneseLiterals(file))
                EXPECT_TRUE(HasTranslation(label)) << file << ": " << win32::Cp932ToUtf8(label);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, UnitPicturesTest, ::testing::Values(0, 1));
