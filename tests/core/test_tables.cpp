// Name tables, class predicates, distances, easing steps and overlap tests:
// plain functions without any resource.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/GameFunctions.h"
#include "rules/ClassFacts.h"
#include "win32/Sjis.h"

namespace {

E_Job Job(int id) { return static_cast<E_Job>(id); }
E_Chara Chara(int id) { return static_cast<E_Chara>(id); }

TEST(JobNames, KnownClassesAndOthers)
{
    EXPECT_STREQ(GetJobName(JOB_ARCHER), "アーチャー"_sj);
    EXPECT_STREQ(GetJobName(JOB_SOCIAL_KNIGHT), "ソシアルナイト"_sj);
    EXPECT_STREQ(GetJobName(JOB_LORD), "ロード"_sj);
    EXPECT_STREQ(GetJobName(JOB_MAMKUTE), "マムクート"_sj);
    std::set<std::string> names;
    for (int id = 0; id < JOB_COUNT; ++id) names.insert(GetJobName(Job(id)));
    EXPECT_EQ(names.size(), 36u);
    for (int id : {36, -1, 100, -2147483647 - 1}) EXPECT_STREQ(GetJobName(Job(id)), "その他"_sj) << id;
}

TEST(CharaNames, EightyNineDistinctNamesAndEmptyElsewhere)
{
    std::set<std::string> names;
    int named = 0;
    for (int id = -5; id < 205; ++id) {
        const std::string name = GetCharaName(Chara(id));
        const bool story = (id >= 0 && id <= 9) || (id >= 11 && id <= 60);
        const bool generic = id >= 103 && id <= 130;
        if (story || generic || id == 199) {
            EXPECT_FALSE(name.empty()) << id;
            ++named;
            names.insert(name);
        } else {
            EXPECT_EQ(name, "") << id;
        }
        EXPECT_EQ(GetCharaNameImg(Chara(id)), 0);
    }
    EXPECT_EQ(named, 89);
    EXPECT_EQ(names.size(), 89u);
}

TEST(CharaNames, GenericUnitsCarryTheNameOfTheirClass)
{
    // The character table keys each generic row by its class name.
    const struct {
        int chara;
        E_Job job;
    } rows[] = {{103, JOB_MADOUSHI}, {106, JOB_ARCHER},  {108, JOB_ARMOR_KNIGHT}, {110, JOB_PEGASUS_KNIGHT},
                {117, JOB_WARRIOR},  {123, JOB_SHOOTER}, {125, JOB_CHIRYU},       {126, JOB_HORSE_FAIRY},
                {127, JOB_MARYU},    {130, JOB_HIRYU}};
    for (const auto& r : rows) EXPECT_STREQ(GetCharaName(Chara(r.chara)), GetJobName(r.job)) << r.chara;

    std::set<std::string> classes;
    for (int id = 0; id < JOB_COUNT; ++id) classes.insert(GetJobName(Job(id)));
    for (int id = 103; id <= 130; ++id) EXPECT_TRUE(classes.count(GetCharaName(Chara(id)))) << id;
    // No story character is named like a class.
    for (int id = 0; id <= 60; ++id) EXPECT_FALSE(classes.count(GetCharaName(Chara(id)))) << id;
}

TEST(TriangleAttack, TwelveRidersShoutDistinctLinesEndingInTheAttack)
{
    const std::string attack = "トライエッジ"_sj;
    std::set<std::string> lines;
    for (int id : {13, 14, 15, 17, 18, 19, 27, 28, 29, 49, 50, 51}) {
        const std::string line = GetTriangleAttackSerihu(id);
        ASSERT_GT(line.size(), attack.size()) << id;
        EXPECT_EQ(line.substr(line.size() - attack.size()), attack) << id;
        lines.insert(line);
    }
    EXPECT_EQ(lines.size(), 12u);
    for (int id : {0, 12, 16, 24, 25, 26, 30, 48, 52, 199, -1}) EXPECT_STREQ(GetTriangleAttackSerihu(id), "") << id;
}

TEST(ClassPredicates, MembershipByClass)
{
    const struct {
        const char* what;
        bool (*predicate)(E_Job);
        std::set<int> members;
    } tables[] = {
        {"upper", IsUpperClassJob, {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 24, 30, 31}},
        {"stat limit", HasJobStatLimit, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 30, 31}},
        {"horse", IsHorseJob, {3, 16, 21}},
        {"bow", IsBowJob, {0, 9, 13, 21}},
        {"dragon", IsDragonJob, {30, 31, 32, 33, 34}},
    };
    for (const auto& t : tables) {
        for (int id = -1; id <= 36; ++id)
            EXPECT_EQ(t.predicate(Job(id)), t.members.count(id) == 1) << t.what << " " << id;
    }
}

TEST(ClassValues, MoveAndWalkSpeed)
{
    const int moves[JOB_COUNT] = {5, 7, 5, 9,  6, 5, 6, 6, 6, 6, 7, 6, 6, 7, 8, 10, 10, 7,
                                  6, 6, 7, 10, 8, 7, 6, 7, 8, 4, 6, 6, 6, 6, 6, 6,  9,  6};
    for (int id = 0; id < JOB_COUNT; ++id) EXPECT_EQ(GetDefaultMove(Job(id)), moves[id]) << id;
    EXPECT_EQ(GetDefaultMove(Job(36)), 6);
    EXPECT_EQ(GetDefaultMove(Job(-1)), 6);

    const struct {
        int job;
        double speed;
    } speeds[] = {{3, 0.3},  {16, 0.3}, {5, 0.05}, {18, 0.05}, {7, 0.1},
                  {17, 0.1}, {15, 0.4}, {26, 0.4}, {0, 0.2},   {36, 0.2}};
    for (const auto& s : speeds) EXPECT_DOUBLE_EQ(GetWalkSpeed(Job(s.job)), s.speed) << s.job;
}

TEST(StaffAndWeaponNames, ExperienceHealingAndTheDevilAxe)
{
    const struct {
        const char* name;
        int experience;
        bool healing;
    } staves[] = {{"オーム"_sj, 100, false},
                  {"ライブ"_sj, 17, true},
                  {"リライブ"_sj, 22, true},
                  {"リカバー"_sj, 30, true},
                  {"リブロー"_sj, 40, true},
                  {"リザーブ"_sj, 70, true},
                  {"マジックシールド"_sj, 19, false},
                  {"ガラスの杖"_sj, 25, false},
                  {"ワープ"_sj, 50, false},
                  {"霧柱の杖"_sj, 10, false},
                  {"", 10, false},
                  {"ライブ "_sj, 10, false}};
    for (const auto& s : staves) {
        EXPECT_EQ(GetTueEx(s.name), s.experience) << s.name;
        EXPECT_EQ(IsKaihukuTue(s.name), s.healing) << s.name;
    }
    EXPECT_TRUE(IsDevilAxe("デビルアクス"_sj));
    EXPECT_FALSE(IsDevilAxe("鉄の斧"_sj));
    EXPECT_FALSE(IsDevilAxe("デビルアクス2"_sj));
}

TEST(Distances, KyoriIsTheGridDistance)
{
    EXPECT_EQ(GetKyori(1, 1, 4, 3), 5);
    EXPECT_EQ(GetKyori(4, 3, 1, 1), 5);
    EXPECT_EQ(GetKyori(2, 2, 2, 2), 0);
    EXPECT_EQ(GetKyori(-1, 0, 1, -2), 4);
}

TEST(Easing, SingleValueStepsWithoutPassingTheTarget)
{
    int v = 0;
    EXPECT_FALSE(MoveToTarget(7, v, 5));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(MoveToTarget(7, v, 5));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(MoveToTarget(7, v, 5)); // at the target nothing changes
    EXPECT_EQ(v, 7);
    v = 10;
    EXPECT_FALSE(MoveToTarget(-3, v, 6));
    EXPECT_EQ(v, 4);
    v = 2147483647;
    EXPECT_FALSE(MoveToTarget(-2147483647 - 1, v, 1000)); // no overflow on far targets
    EXPECT_EQ(v, 2147483647 - 1000);

    double d = 1.0;
    EXPECT_FALSE(MoveToTarget(2.0, d, 0.75));
    EXPECT_DOUBLE_EQ(d, 1.75);
    EXPECT_TRUE(MoveToTarget(2.0, d, 0.75));
    EXPECT_EQ(d, 2.0);

    // A fifth of the remaining distance per call, and straight to the target
    // with no frames left.
    EXPECT_DOUBLE_EQ(MoveToOneTarget(200.0, 400.0, 5), 360.0);
    EXPECT_DOUBLE_EQ(MoveToOneTarget(200.0, 360.0, 5), 328.0);
    EXPECT_DOUBLE_EQ(MoveToOneTarget(200.0, 400.0, 0), 200.0);
    EXPECT_DOUBLE_EQ(MoveToOneTarget(200.0, 200.0, 0), 200.0);
}

TEST(Easing, PairsShareOneBudgetInIntegersAndMoveFreelyInReals)
{
    const struct {
        int tx, ty, x, y, step, nx, ny;
        bool reached;
    } cases[] = {
        {10, 10, 0, 0, 4, 2, 2, false},   // both clamp to 4; the excess 4 comes off x, y, x, y
        {10, 3, 0, 0, 4, 2, 2, false},    // 4 + 3: excess 3 off x, y, x
        {10, 0, 0, 0, 4, 4, 0, false},    // one axis: the whole budget
        {-10, 10, 0, 0, 5, -2, 3, false}, // signs kept: excess 5 off x, y, x, y, x
        {1, 1, 0, 0, 4, 1, 1, true},      {3, 4, 3, 4, 2, 3, 4, true},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        EXPECT_EQ(MoveToTarget(c.tx, c.ty, x, y, c.step), c.reached) << c.tx << "," << c.ty;
        EXPECT_EQ(x, c.nx) << c.tx << "," << c.ty;
        EXPECT_EQ(y, c.ny) << c.tx << "," << c.ty;
    }

    double x = 0, y = 0;
    EXPECT_FALSE(MoveToTarget(10.0, 1.0, x, y, 4.0));
    EXPECT_DOUBLE_EQ(x, 4.0);
    EXPECT_DOUBLE_EQ(y, 1.0);
}

TEST(Easing, GlidesReachTheirTargets)
{
    // Integer glide: an eighth of the straight-line distance, at least 1.
    int x = 0, y = 0;
    EXPECT_FALSE(MoveToTargetEase(80, 60, x, y, 8)); // distance 100: step 12
    EXPECT_EQ(x + y, 12);
    int calls = 1;
    while (!MoveToTargetEase(80, 60, x, y, 8)) ASSERT_LT(++calls, 200);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 60);
    int a = 0, b = 0;
    EXPECT_FALSE(MoveToTargetEase(3, 0, a, b, 8)); // a short way moves by 1
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(MoveToTargetEase(3, 0, a, b, 0)); // no divisor: straight to the target
    EXPECT_EQ(a, 3);

    // Real glide: half the distance per axis, snapping once closer than 0.01.
    double cx = 0.0, cy = 0.0;
    calls = 1;
    while (!MoveToTargetEaseF(5.0, 3.0, cx, cy, 2.0)) ASSERT_LT(++calls, 200);
    EXPECT_EQ(cx, 5.0);
    EXPECT_EQ(cy, 3.0);
    double px = 0.0, py = 0.0;
    MoveToTargetEaseF(3.0, 4.0, px, py, 2.0); // distance 5: step 2.5 on each axis
    EXPECT_DOUBLE_EQ(px, 2.5);
    EXPECT_DOUBLE_EQ(py, 2.5);
}

TEST(Overlaps, BoxesOverlapOnlyWithAreaInCommon)
{
    EXPECT_EQ(IsShoutotsuWithInBox2(0, 0, 10, 10, 5, 5, 15, 15), 1);
    EXPECT_EQ(IsShoutotsuWithInBox2(0, 0, 10, 10, 2, 2, 3, 3), 1);    // inside
    EXPECT_EQ(IsShoutotsuWithInBox2(0, 0, 10, 10, 10, 0, 20, 10), 0); // touching at an edge
    EXPECT_EQ(IsShoutotsuWithInBox2(0, 0, 10, 10, 0, 10, 10, 20), 0);
    EXPECT_EQ(IsShoutotsuWithInBox2(0, 0, 10, 10, 11, 11, 20, 20), 0);
}

TEST(Overlaps, QuadrilateralsByTheirCorners)
{
    // A square with its inside on the positive side of every edge, and the
    // same square with its corners in the other order.
    const double ccw[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const double cw[8] = {0, 0, 0, 10, 10, 10, 10, 0};
    auto test = [](const double* a, const double* b) {
        return IsShoutotsuWithInBox(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], b[0], b[1], b[2], b[3], b[4], b[5],
                                    b[6], b[7]);
    };
    auto shifted = [](const double* q, double dx, double dy, double* out) {
        for (int i = 0; i < 8; i += 2) {
            out[i] = q[i] + dx;
            out[i + 1] = q[i + 1] + dy;
        }
        return out;
    };
    double b[8];
    EXPECT_EQ(test(ccw, shifted(ccw, 5, 5, b)), 1);
    EXPECT_EQ(test(shifted(ccw, 5, 5, b), ccw), 1);
    EXPECT_EQ(test(ccw, shifted(ccw, 20, 0, b)), 0);
    EXPECT_EQ(test(ccw, shifted(ccw, 10, 0, b)), 0); // corners on an edge are outside
    // In the other order the inside lies on the negative side: no corner is
    // ever inside, so even identical squares do not meet.
    EXPECT_EQ(test(cw, shifted(cw, 5, 5, b)), 0);
    EXPECT_EQ(test(cw, cw), 0);
    // One well-ordered square is enough when the other's corner lies in it.
    EXPECT_EQ(test(ccw, shifted(cw, 5, 5, b)), 1);
    // A small square wholly inside a large one: its corners are inside.
    const double small[8] = {4, 4, 6, 4, 6, 6, 4, 6};
    EXPECT_EQ(test(ccw, small), 1);
    EXPECT_EQ(test(small, ccw), 1);
}

} // namespace
