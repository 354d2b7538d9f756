// Level-up and class change: the statistic limits of the classes, the rolls
// of a level-up over the game's random source with its catch-up and limits,
// its application, the confirmation after the screen, the screen's script
// arguments, and the class-change table with what it does to a unit.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "GameFixture.h"
#include "ScriptRecorder.h"
#include "Units.h"
#include "battle/LevelUp.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/LuaHost.h"
#include "kit/TestSeams.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using namespace gametest;

namespace {

using Limits = std::vector<int>;

Limits LimitsOf(const std::string& name, int job)
{
    int l[7];
    GetStatLimits(name, static_cast<E_Job>(job), l);
    return Limits(l, l + 7);
}

std::vector<int> Gains(const LevelUp& up) { return std::vector<int>(up.gains, up.gains + 7); }

// A plain unit of a class with every statistic and growth given.
std::unique_ptr<Person> Plain(int job, unsigned stat, int growth, int levelData = 0)
{
    auto unit = std::make_unique<Person>();
    unit->job = job;
    unit->level = 9;
    unit->levelDataId = levelData;
    unit->name = "ラディス"_sj;
    unit->maxHP = unit->HP = 20;
    for (unsigned* s :
         {&unit->strength, &unit->magic, &unit->skill, &unit->speed, &unit->luck, &unit->defence, &unit->resistance})
        *s = stat;
    for (int& g : unit->growth) g = growth;
    return unit;
}

std::string Num(long long n) { return std::to_string(n); }

} // namespace

TEST(StatLimits, TheClassesAndTheRiderWithDragonBlood)
{
    const std::string lord = "ラディス"_sj, rider = "ミルカ"_sj;
    const Limits twenty(7, 20), dragon{60, 60, 60, 60, 30, 60, 60};
    EXPECT_EQ(LimitsOf(lord, 19), (Limits{20, 20, 20, 20, 30, 20, 20}));
    EXPECT_EQ(LimitsOf(lord, 24), (Limits{20, 20, 20, 20, 30, 20, 20}));
    EXPECT_EQ(LimitsOf(lord, 32), twenty) << "a class without limits";
    EXPECT_EQ(LimitsOf(lord, 11), (Limits{20, 30, 28, 25, 30, 20, 25}));
    EXPECT_EQ(LimitsOf(lord, 20), (Limits{30, 20, 24, 28, 22, 24, 20}));
    EXPECT_EQ(LimitsOf(lord, 30), dragon);
    EXPECT_EQ(LimitsOf(lord, 31), dragon);
    EXPECT_EQ(LimitsOf(rider, 23), dragon);
    EXPECT_EQ(LimitsOf(rider, 19), dragon);
    EXPECT_EQ(LimitsOf(rider, 16), (Limits{25, 21, 28, 25, 30, 25, 25})) << "class 16 keeps its own row";
    EXPECT_EQ(LimitsOf(rider, 26), twenty) << "her own class has no limits";
    EXPECT_EQ(GetMaxLevel(JOB_ODORIKO), 30);
    EXPECT_EQ(GetMaxLevel(JOB_PEGASUS_KNIGHT), 20);
}

class LevelUpTest : public WithSounds<> {
protected:
};

TEST_F(LevelUpTest, RollsInOrderAgainstGrowthAndLimits)
{
    struct Case {
        const char* what;
        std::vector<int> draws; // strength ... resistance, then HP
        std::vector<int> gains;
        int hp;
    };
    // Every statistic 10 of 20, growth 50.
    const Case cases[] = {
        {"below the growth rises", {49, 50, 0, 99, 10, 60, 30, 49}, {1, 0, 1, 0, 1, 0, 1}, 1},
        {"a draw of the growth stays", {50, 50, 50, 50, 50, 50, 50, 50}, {0, 0, 0, 0, 0, 0, 0}, 0},
        {"draws are taken modulo 100", {149, 32767, 100, 250, 0, 0, 0, 199}, {1, 0, 1, 0, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto unit = Plain(0, 10, 50);
        LevelUp up(unit.get());
        FeedGameRand(c.draws);
        up.Decide();
        EXPECT_EQ(Gains(up), c.gains);
        EXPECT_EQ(up.hpGain, c.hp);
    }

    // Growth 100 always rises, but not past a limit: strength 19 rises, magic
    // 20 stays; maximum HP 60 never rises, 59 does.
    auto strong = Plain(0, 5, 100);
    strong->strength = 19;
    strong->magic = 20;
    strong->maxHP = 60;
    LevelUp capped(strong.get());
    FeedGameRand({99, 99, 99, 99, 99, 99, 99, 99});
    capped.Decide();
    EXPECT_EQ(Gains(capped), (std::vector<int>{1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(capped.hpGain, 0);
    strong->maxHP = 59;
    FeedGameRand({99, 99, 99, 99, 99, 99, 99, 99});
    capped.Decide();
    EXPECT_EQ(capped.hpGain, 1);

    // The bell adds 10: luck growth 95 rises on a draw of 99.
    auto lucky = Plain(0, 5, 0);
    lucky->growth[5] = 95;
    LevelUp without(lucky.get());
    FeedGameRand({99, 99, 99, 99, 99, 99, 99, 99});
    without.Decide();
    EXPECT_EQ(without.gains[4], 0);
    lucky->AddItem(new Item(70, "厄除けの鈴"_sj, 0, 6, 0, 1));
    LevelUp with(lucky.get());
    FeedGameRand({99, 99, 99, 99, 99, 99, 99, 99});
    with.Decide();
    EXPECT_EQ(Gains(with), (std::vector<int>{0, 0, 0, 0, 1, 0, 0}));

    // Limits of the form's class with the unit's own name: strength 25 in
    // class 23 is the lord's limit, not the rider's.
    for (const char* name : {"ラディス"_sj, "ミルカ"_sj}) {
        auto unit = Plain(23, 25, 100);
        unit->name = name;
        LevelUp up(unit.get());
        FeedGameRand({0, 0, 0, 0, 0, 0, 0, 0});
        up.Decide();
        EXPECT_EQ(up.gains[0], unit->name == "ミルカ"_sj ? 1 : 0) << unit->name;
    }
}

TEST_F(LevelUpTest, CatchUpAgainstTheFirstRowOfTheLevelData)
{
    HMODULE fixture = LoadLibraryA(RULES_FIXTURE_LIBRARY);
    ASSERT_NE(fixture, nullptr);
    HMODULE real = gData3Module;
    gData3Module = fixture;
    const std::vector<int> misses(8, 99);

    // Base row level 1, strength 5, growth 50, the unit at level 9: g = 9 and
    // strength is expected at floor(5 + 4.5) = 9. The level-2 row would
    // expect 10 and force strength 8 as well.
    for (unsigned strength : {7u, 8u}) {
        auto unit = Plain(0, 5, 0, 61009);
        unit->growth[1] = 50;
        unit->strength = strength;
        LevelUp up(unit.get());
        FeedGameRand(misses);
        up.Decide();
        EXPECT_EQ(Gains(up), (std::vector<int>{strength == 7 ? 1 : 0, 0, 0, 0, 0, 0, 0})) << strength;
        EXPECT_EQ(up.hpGain, 0);
    }
    // HP too: 20 + 0.5 x 9 = 24, the unit has 22.
    auto hardy = Plain(0, 5, 0, 61009);
    hardy->growth[0] = 50;
    hardy->maxHP = 22;
    LevelUp hp(hardy.get());
    FeedGameRand(misses);
    hp.Decide();
    EXPECT_EQ(hp.hpGain, 1);
    // Resistance counts its temporary bonus.
    auto shielded = Plain(0, 5, 0, 61009);
    shielded->growth[7] = 50;
    shielded->resistance = 2;
    shielded->resistanceBonus = 7;
    LevelUp bonus(shielded.get());
    FeedGameRand(misses);
    bonus.Decide();
    EXPECT_EQ(bonus.gains[6], 0) << "2 + 7 lags 9 by nothing";

    // A text without a row starting with 1-9: no catch-up.
    auto lagging = Plain(0, 0, 50, 61008);
    LevelUp none(lagging.get());
    FeedGameRand(misses);
    none.Decide();
    EXPECT_EQ(Gains(none), std::vector<int>(7, 0));
    EXPECT_EQ(none.hpGain, 0);

    gData3Module = real;
    FreeLibrary(fixture);
}

TEST_F(LevelUpTest, ApplyRaisesTheUnitItselfAndIsTraced)
{
    TraceFile trace;
    auto unit = Plain(0, 10, 0);
    unit->charaId = 2;
    Person form;
    form.job = 0;
    form.strength = 3;
    unit->transformLink = &form;
    LevelUp up(unit.get());
    up.gains[0] = up.gains[6] = 1;
    up.hpGain = 1;
    up.Apply();
    EXPECT_EQ(unit->level, 10);
    EXPECT_EQ(unit->maxHP, 21u);
    EXPECT_EQ(unit->HP, 20u) << "only the maximum rises";
    EXPECT_EQ(unit->strength, 11u);
    EXPECT_EQ(unit->magic, 10u);
    EXPECT_EQ(unit->resistance, 11u);
    EXPECT_EQ(form.strength, 3u) << "never the form's";
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"levelup 2 10"}));
}

TEST_F(LevelUpTest, ConfirmedOnlyAfterTheScreenHasRun)
{
    TraceFile trace;
    auto unit = MakeUnit("ミルカ"_sj, 4);
    ASSERT_NE(unit, nullptr);
    LevelUp up(unit.get());
    FeedGameRand({0, 0, 0, 0, 0, 0, 0, 0});
    up.Decide();

    // Decide held from the first frame: nothing until the screen reports it
    // has run, which it never does on its first frame.
    int frames = 0;
    while (!up.displayFinished && frames < 1000) {
        gPadState = PAD_DECIDE;
        gDecideLock = 0;
        up.Move();
        EXPECT_EQ(up.confirmed, 0) << frames;
        up.Draw();
        ++frames;
        if (frames == 1) {
            EXPECT_EQ(up.displayFinished, 0) << "never on the first frame";
        }
    }
    ASSERT_TRUE(up.displayFinished);
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(trace.Lines("se ").empty());

    // A press still held (its latch set) is not taken; a new one is, also
    // beside another button.
    gPadState = PAD_DECIDE;
    gDecideLock = 1;
    up.Move();
    EXPECT_EQ(up.confirmed, 0);
    gPadState = PAD_DECIDE | PAD_L;
    gDecideLock = 0;
    up.Move();
    EXPECT_EQ(up.confirmed, 1);
    EXPECT_EQ(gDecideLock, 1);
    EXPECT_EQ(trace.Lines("se "), (std::vector<std::string>{"se 70002"}));
    up.Move();
    EXPECT_EQ(trace.Lines("se ").size(), 1u) << "confirmed once";

    up.frameCounter = 99999;
    gPadState = 0;
    up.Move();
    EXPECT_EQ(up.frameCounter, 100000);
    up.Move();
    EXPECT_EQ(up.frameCounter, 10000) << "past 100000";
    ClearInputLocks();
    gPadState = 0;
}

TEST_F(LevelUpTest, TheScreensArgumentsInOrder)
{
    auto unit = MakeUnit("ミルカ"_sj, 7);
    ASSERT_NE(unit, nullptr);
    unit->resistanceBonus = 2;
    auto image = [](int id) { return Num(gImgManager->GetHandle(id, 0)); };
    // The eight (value, rises) pairs: the values as they stand, resistance
    // with its bonus of 2.
    auto pairs = [](const Person& u, const std::vector<bool>& flags) {
        const long long values[8] = {u.maxHP, u.strength, u.magic,   u.skill,
                                     u.speed, u.luck,     u.defence, u.resistance + 2};
        std::vector<std::string> out;
        for (int i = 0; i < 8; ++i) {
            out.push_back(Num(values[i]));
            out.push_back(flags[i] ? "true" : "false");
        }
        return out;
    };

    Record("DrawLevelUp", "0");
    LevelUp up(unit.get());
    up.frameCounter = 12;
    up.gains[1] = up.gains[4] = 1;
    up.hpGain = 1;
    up.Draw();
    EXPECT_EQ(up.displayFinished, 0) << "a result of 0";
    std::vector<std::string> expected{
        image(100039), image(100038), image(100036), image(100037), Num(unit->GetTatieImg()), "12"};
    for (const auto& p : pairs(*unit, {true, false, true, false, false, true, false, false})) expected.push_back(p);
    expected.push_back("ミルカ"_sj);
    expected.push_back(GetJobName(JOB_PEGASUS_KNIGHT));
    expected.push_back("7");
    for (int i = 0; i < 9; ++i) expected.push_back("1");
    ASSERT_EQ(expected.size(), 34u);
    // Last, the screen that keeps the windows' ground.
    auto call = LastCall("DrawLevelUp");
    ASSERT_EQ(call.size(), 35u);
    EXPECT_GT(std::stoi(call.back()), 0);
    call.pop_back();
    EXPECT_EQ(call, expected);

    // The class change: image 100133 first, then after the class name 0, 0
    // and the eight bonuses (the values before they are added).
    auto before = MakeUnit("ミルカ"_sj, 7);
    before->resistanceBonus = 2;
    const auto beforePairs = pairs(*before, {true, true, false, false, false, false, true, true});
    Record("DrawLevelUp", "1");
    ClassUp change(before.get());
    change.Draw();
    EXPECT_EQ(change.displayFinished, 1);
    std::vector<std::string> classExpected{
        image(100133), image(100038), image(100036), image(100037), Num(before->GetTatieImg()), "0"};
    for (const auto& p : beforePairs) classExpected.push_back(p);
    classExpected.push_back("ミルカ"_sj);
    classExpected.push_back(GetJobName(JOB_DRAGON_KNIGHT));
    for (const char* n : {"0", "0", "4", "4", "0", "0", "0", "0", "5", "-3"}) classExpected.push_back(n);
    auto classCall = LastCall("DrawLevelUp");
    ASSERT_FALSE(classCall.empty());
    classCall.pop_back();
    EXPECT_EQ(classCall, classExpected);
}

TEST_F(LevelUpTest, TheKeptGroundShowsWhatDrawingItEveryFrameShows)
{
    // On the back buffer the windows' ground is drawn once and copied; on any
    // other screen the script draws it every time. Both show the same pixels.
    auto unit = MakeUnit("ミルカ"_sj, 7);
    ASSERT_NE(unit, nullptr);
    const int mode = GetDrawMode();
    auto frame = [&](LevelUp& up) {
        SetDrawMode(DX_DRAWMODE_BILINEAR);
        ClearDrawScreen();
        DrawBox(90, 70, 300, 200, GetColor(200, 120, 40), TRUE); // something under the window
        for (int i = 0; i < 3; ++i) up.Draw();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(kit::test::ReadFrame(rgba, w, h));
        return rgba;
    };
    std::vector<std::uint8_t> kept, drawn;
    int graphs = 0;
    {
        LevelUp up(unit.get());
        up.frameCounter = 40;
        frame(up);
        graphs = GetGraphNum();
        kept = frame(up);
        EXPECT_EQ(GetGraphNum(), graphs) << "one ground for every frame";
        int w = 0, h = 0;
        GetScreenState(&w, &h, nullptr);
        const int screen = MakeScreen(w, h, FALSE);
        SetDrawScreen(screen);
        drawn = frame(up);
        SetDrawScreen(DX_SCREEN_BACK);
        DeleteGraph(screen);
    }
    EXPECT_EQ(GetGraphNum(), graphs - 1) << "the ground goes with its level-up screen";
    ASSERT_EQ(kept.size(), drawn.size());
    EXPECT_TRUE(kept == drawn);
    SetDrawMode(mode);
}

TEST_F(LevelUpTest, ClassChangeByTheFormsClass)
{
    struct Row {
        int from, to;
        std::vector<int> bonus; // HP, strength, magic, skill, speed, defence, resistance, move
        std::vector<int> minimum;
    };
    const Row rows[] = {
        {0, 13, {8, 2, 1, 5, 5, 1, 3, 2}, {0, 0, 0, 3, 0, 0}},   {1, 14, {6, 2, 1, 2, 2, 2, 3, 1}, {3, 0, 0, 0, 0, 0}},
        {2, 12, {6, 0, 2, 1, 4, 0, 3, 1}, {0, 0, 0, 0, 1, 2}},   {3, 16, {4, 2, 1, 3, 1, 1, 6, 1}, {1, 2, 0, 0, 0, 0}},
        {4, 11, {6, 0, 2, 1, 1, 1, 2, 0}, {0, 0, 0, 0, 2, 1}},   {5, 18, {10, 2, 1, 1, 4, 4, 3, 1}, {0, 2, 0, 1, 0, 0}},
        {7, 17, {6, 2, 0, 1, 1, 2, 1, 1}, {0, 0, 2, 1, 0, 0}},   {10, 22, {6, 2, 0, 2, 2, 2, 3, 1}, {2, 0, 1, 0, 0, 0}},
        {26, 15, {4, 4, 0, 0, 0, 5, -3, 2}, {0, 2, 1, 0, 0, 0}}, {23, 23, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.from);
        auto unit = Plain(r.from, 10, 0);
        unit->level = 12;
        unit->move = 5;
        unit->resistance = 2;
        unit->weaponLevels[BUKI_YARI] = 3; // above every minimum
        for (int& e : unit->weaponExp) e = 20;
        ClassUp change(unit.get());
        EXPECT_EQ(unit->job, r.to);
        EXPECT_EQ(unit->move, 5 + r.bonus[7]);
        EXPECT_EQ(unit->level, 1);
        EXPECT_EQ(change.hpGain, r.bonus[0] != 0);
        const std::vector<int> flags{r.bonus[1] != 0, r.bonus[2] != 0, r.bonus[3] != 0, r.bonus[4] != 0, 0,
                                     r.bonus[5] != 0, r.bonus[6] != 0};
        EXPECT_EQ(Gains(change), flags) << "luck never";

        change.Apply();
        EXPECT_EQ(unit->maxHP, 20u + r.bonus[0]);
        EXPECT_EQ(unit->HP, 20u);
        const unsigned stats[] = {unit->strength, unit->magic, unit->skill, unit->speed, unit->defence};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(stats[i], 10u + r.bonus[1 + i]) << i;
        EXPECT_EQ(unit->luck, 10u);
        EXPECT_EQ(unit->resistance, r.bonus[6] < -2 ? 0u : 2u + r.bonus[6]) << "never wraps below 0";
        for (int k = 0; k < 6; ++k) {
            const int expected = k == BUKI_YARI ? 3 : r.minimum[k];
            EXPECT_EQ(unit->weaponLevels[k], expected) << k;
            EXPECT_EQ(unit->weaponExp[k], expected != 0 && k != BUKI_YARI ? 0 : 20) << k;
        }
    }
}

TEST_F(LevelUpTest, ATransformedUnitChangesByItsFormAndRaisesItsOwnRanks)
{
    TraceFile trace;
    auto unit = Plain(29, 10, 0);
    unit->charaId = 32;
    Person form;
    form.job = 26;
    form.weaponLevels[BUKI_YARI] = 4;
    unit->transformLink = &form;
    ClassUp change(unit.get());
    EXPECT_EQ(unit->job, 15) << "by the form's class";
    EXPECT_EQ(form.job, 26);
    change.Apply();
    EXPECT_EQ(unit->weaponLevels[BUKI_YARI], 2);
    EXPECT_EQ(unit->weaponLevels[BUKI_ONO], 1);
    EXPECT_EQ(form.weaponLevels[BUKI_YARI], 4) << "the form is another unit";
    EXPECT_EQ(form.weaponLevels[BUKI_ONO], 0);
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"classup 32 15"})) << "the unit's new class";
}
