// One strike between plain units, played on the map (no battle animation):
// sides, continuation, timing, rolls, the impact and what it applies, the
// lunge, staff actions frame by frame, and the trace of each impact.
#include <gtest/gtest.h>

#include "StrikeSupport.h"
#include "win32/Sjis.h"

namespace striketest {

// At distance 1 the striker's facing decides the side: 2 and 3 put it on the left; 0, 1 and the
// front view 4 put it on the right. At distance 2 the positions decide: the smaller x goes left,
// and on equal x the larger y goes left, so a striker at y 6 against a target at y 4 is on the
// left. On a shared cell the striker is left even with facing 1, which at distance 1 would put it
// on the right.
TEST(StrikeSetUp, SidesByDistanceFacingAndPosition)
{
    Settings settings(false, 0);
    struct Case {
        const char* what;
        double sx, sy;
        int facing;
        double tx, ty;
        bool strikerLeft;
    };
    const Case cases[] = {
        {"distance 1, facing right", 4, 5, 2, 5, 5, true},
        {"distance 1, facing up", 4, 5, 3, 4, 4, true},
        {"distance 1, facing left", 5, 5, 1, 4, 5, false},
        {"distance 1, facing down", 4, 4, 0, 4, 5, false},
        {"distance 1, front view", 4, 5, 4, 5, 5, false},
        {"distance 2, smaller x", 3, 5, 4, 5, 5, true},
        {"distance 2, larger x", 5, 5, 2, 3, 5, false},
        {"distance 2, equal x, lower unit left", 4, 6, 0, 4, 4, true},
        {"distance 2, equal x, upper striker right", 4, 4, 0, 4, 6, false},
        {"distance 0: striker left", 4, 5, 1, 4, 5, true},
    };
    for (const Case& c : cases) {
        auto s = Unit(3, 7, 30, c.sx, c.sy);
        auto t = Unit(104, 22, 30, c.tx, c.ty);
        s->facing = c.facing;
        Stage stage;
        Spec spec;
        spec.striker = s.get();
        spec.target = t.get();
        // The strike refers to both units by plain pointer, as the leftUnit and rightUnit checks
        // show, so the units are declared before it and outlive it.
        auto f = stage.Make(spec);
        EXPECT_EQ(f->strikerOnLeft != 0, c.strikerLeft) << c.what;
        EXPECT_EQ(f->leftUnit, c.strikerLeft ? s.get() : t.get()) << c.what;
        EXPECT_EQ(f->rightUnit, c.strikerLeft ? t.get() : s.get()) << c.what;
    }
}

// Both flags are requested in every row, so a false result means Make refused the request. With
// animation and motion both 0 neither flag survives; animation 1 or motion 3 is enough to keep
// both. Character 130 with motion 3 loses only the follows flag, and gets it back with animation
// 8: the two flags are decided separately.
TEST(StrikeSetUp, ContinuationFlagsNeedACloseOrAerialForm)
{
    Settings settings(false, 0);
    struct Case {
        int animA, motion, chara;
        bool follows, followed; // expected, both given
    };
    const Case cases[] = {
        {0, 0, 3, false, false},  {1, 0, 3, true, true},   {0, 3, 3, true, true},
        {0, 3, 130, false, true}, {8, 3, 130, true, true},
    };
    for (const Case& c : cases) {
        Duel d;
        d.striker->charaId = c.chara;
        d.striker->battleAnimA = c.animA;
        d.striker->attackMotion = c.motion;
        Spec s = d.Blow();
        s.follows = s.followed = true;
        auto f = d.stage.Make(s);
        EXPECT_EQ(f->followsOwnStrike != 0, c.follows) << c.animA << " " << c.motion << " " << c.chara;
        EXPECT_EQ(f->followedByOwnStrike != 0, c.followed) << c.animA << " " << c.motion << " " << c.chara;
    }
    // Not given: never set.
    Duel d;
    // A nonzero animation alone must not raise the flags. They also need the request in the Spec,
    // which stays unset here.
    d.striker->battleAnimA = 5;
    auto f = d.stage.Make(d.Blow());
    EXPECT_FALSE(f->followsOwnStrike || f->followedByOwnStrike);
}

// Speed 1 halves the 50 / 90 of speed 0 and speed 2 takes a fifth of it, 10 / 18, so the impact
// keeps its place within the strike at each speed. A staff strike ignores the setting and keeps 50
// / 90 even at speed 2.
TEST(StrikeSetUp, TimingOnTheMapByGameSpeed)
{
    struct Case {
        int speed;
        bool staff;
        int impact, end;
    };
    for (const Case& c :
         {Case{0, false, 50, 90}, Case{1, false, 25, 45}, Case{2, false, 10, 18}, Case{2, true, 50, 90}}) {
        Settings settings(false, c.speed);
        Duel d;
        Spec s = d.Blow();
        s.staff = c.staff;
        auto f = d.stage.Make(s);
        EXPECT_EQ(f->impactFrame, c.impact) << c.speed << c.staff;
        EXPECT_EQ(f->endFrame, c.end) << c.speed << c.staff;
        EXPECT_EQ(f->introLength, 0);
    }
}

// With the animation on, speed 2 does not shorten a close strike to the map's 10 / 18; it runs 50
// / 100. Following an own strike takes 30 frames off the impact and the end, giving 20 / 70, while
// being followed takes 30 off the end only. Animation 8 keeps the full 50 / 100 even when
// following.
TEST(StrikeSetUp, TimingWithAnimationAndIntros)
{
    Settings settings(true, 2);
    struct Case {
        const char* what;
        int animA;
        bool follows, followed;
        double targetX;
        const char* item;
        int strikerChara, targetChara;
        unsigned char appearance;
        // The intro length is counted apart from the two frame numbers: an intro of 45 or 50
        // leaves impact and end at 50 / 100. When the sword's intro and character 2's would both
        // apply, the result is 45, not their sum of 95.
        int impact, end, intro;
    };
    const Case cases[] = {
        {"close", 1, false, false, 5, "てつの剣"_sj, 3, 104, 0, 50, 100, 0},
        {"close, followed by its own strike", 1, false, true, 5, "てつの剣"_sj, 3, 104, 0, 50, 70, 0},
        {"close, following its own strike", 1, true, false, 5, "てつの剣"_sj, 3, 104, 0, 20, 70, 0},
        {"following, slow first motion", 8, true, false, 5, "てつの剣"_sj, 3, 104, 0, 50, 100, 0},
        {"at range", 0, false, false, 6, "てつの弓"_sj, 3, 104, 0, 60, 120, 0},
        {"beam spell", 0, false, false, 6, ITEM_LUMBRA, 17, 104, 0, 180, 360, 0},
        {"dragon stone", 0, false, false, 5, ITEM_SOLVANE_STONE, 35, 104, 0, 180, 360, 0},
        {"character 2's first battle", 0, false, false, 5, "てつの剣"_sj, 3, 2, 0, 50, 100, 50},
        {"character 2 seen already", 0, false, false, 5, "てつの剣"_sj, 3, 2, 1, 50, 100, 0},
        {"the lord's sword", 0, false, false, 5, ITEM_PERSONAL_SWORD, 0, 104, 0, 50, 100, 45},
        {"the sword against character 2", 0, false, false, 5, ITEM_PERSONAL_SWORD, 0, 2, 0, 50, 100, 45},
        {"the sword in other hands", 0, false, false, 5, ITEM_PERSONAL_SWORD, 38, 104, 0, 50, 100, 0},
        {"a named spear, anyone", 0, false, false, 5, "グラディウス"_sj, 45, 104, 0, 50, 100, 45},
    };
    for (const Case& c : cases) {
        Duel d;
        d.striker->charaId = c.strikerChara;
        d.striker->battleAnimA = c.animA;
        d.target->charaId = c.targetChara;
        d.target->battleAppearance = c.appearance;
        // The striker stands at x 4, so a target at x 5 is adjacent and one at x 6 is at distance
        // 2, which selects the ranged timing.
        d.target->mapX = c.targetX;
        Equip(*d.striker, c.item, 0, 30);
        Spec s = d.Blow();
        s.follows = c.follows;
        s.followed = c.followed;
        auto f = d.stage.Make(s);
        EXPECT_EQ(f->impactFrame, c.impact) << c.what;
        EXPECT_EQ(f->endFrame, c.end) << c.what;
        EXPECT_EQ(f->introLength, c.intro) << c.what;
    }
}

// The rolls are drawn inside Make, since the results are read before any Move. The fed numbers
// must therefore be queued before each Make and in the order it draws them: hit, then the backfire
// draw for the devil axe, then the critical.
TEST(StrikeSetUp, RollsInTheirOrder)
{
    Settings settings(false, 2);
    {
        // Immunity: the special unit holding its orb takes nothing but from the beam.
        Duel d;
        d.target->charaId = 199;
        Equip(*d.target, "orb", 4, 10, 72);
        Equip(*d.striker, "てつの剣"_sj, 0, 30);
        FeedGameRand({0, 99});
        EXPECT_EQ(d.stage.Make(d.Blow())->damage, 0);
        Equip(*d.striker, ITEM_LUMBRA, 4, 30);
        // The first strike has used up its draws, so the same pair is queued again. Only the
        // weapon differs between the two strikes, which pins the change from 0 to 5 damage on it.
        FeedGameRand({0, 99});
        EXPECT_EQ(d.stage.Make(d.Blow())->damage, 5);
    }
    {
        // Miss at a hit rate of 0; the devil axe's draw comes after the miss draw.
        Duel d;
        Equip(*d.striker, "デビルアクス"_sj, 2, 30);
        d.striker->luck = 4; // backfire below 21 - 2 = 19
        Spec s = d.Blow();
        s.hitRate = 0;
        // 99 misses at a hit rate of 0, and 18 is below the limit of 19, so the axe backfires
        // although the blow missed. No third number is fed because a miss draws no critical.
        FeedGameRand({99, 18});
        auto f = d.stage.Make(s);
        EXPECT_TRUE(f->missed);
        EXPECT_TRUE(f->backfire);
        // A critical on a hit at effectiveness 1 triples the damage.
        s.hitRate = 80;
        s.criticalRate = 10;
        // Each draw sits at the edge of its limit. 79 is below 80 and hits, 19 is not below 19 and
        // does not backfire, and 9 is below 10 and is critical, so the base damage of 5 becomes
        // 15.
        FeedGameRand({79, 19, 9});
        f = d.stage.Make(s);
        EXPECT_FALSE(f->missed);
        EXPECT_FALSE(f->backfire);
        EXPECT_EQ(f->multiplier, 3);
        EXPECT_EQ(f->damage, 15);
    }
}

// The length of each draw list is part of the rule: a miss takes one number, a plain hit two and
// the devil axe three. The effective row takes only one, because effectiveness 3 skips the
// critical draw in spite of a rate of 50, and its damage stays 5. In the kill row the damage of 5
// is cut to the 4 HP left, and the trace reports 4. A backfire costs the striker the 5 HP and
// leaves the target at 30.
TEST(StrikeImpact, HappensOnceWithHPExperienceUsesAndTrace)
{
    Settings settings(false, 2);
    TraceFile trace;
    struct Case {
        const char* what;
        int hitRate, criticalRate, effectiveness;
        const char* weapon;
        std::vector<int> draws;
        unsigned targetHP;
        const char* line;
        unsigned strikerHP, targetAfter;
    };
    const Case cases[] = {
        {"hit", 100, 0, 1, "てつの剣"_sj, {0, 99}, 30, "strike 3 104 hit 5", 30, 25},
        {"kill", 100, 0, 1, "てつの剣"_sj, {0, 99}, 4, "strike 3 104 hit 4", 30, 0},
        {"miss", 0, 0, 1, "てつの剣"_sj, {50}, 30, "strike 3 104 miss 0", 30, 30},
        {"critical", 100, 50, 1, "てつの剣"_sj, {0, 0}, 30, "strike 3 104 crit 15", 30, 15},
        {"effective", 100, 50, 3, "てつの剣"_sj, {0}, 30, "strike 3 104 eff 5", 30, 25},
        {"backfire", 100, 0, 1, "デビルアクス"_sj, {0, 0, 99}, 30, "strike 3 104 backfire 5", 25, 30},
    };
    // One trace file serves all the cases, so this index runs on across them and the file is
    // expected to grow by one line per case.
    int line = 0;
    for (const Case& c : cases) {
        Duel d;
        d.target->HP = c.targetHP;
        Item* weapon = Equip(*d.striker, c.weapon, 0, 30);
        Spec s = d.Blow();
        s.hitRate = c.hitRate;
        s.criticalRate = c.criticalRate;
        s.effectiveness = c.effectiveness;
        FeedGameRand(c.draws);
        auto f = d.stage.Make(s);
        RunToEnd(*f);
        EXPECT_EQ(d.striker->HP, c.strikerHP) << c.what;
        EXPECT_EQ(d.target->HP, c.targetAfter) << c.what;
        // Experience: 1 on a miss, the kill and then the hit amount on a kill.
        unsigned exp = f->missed ? 1 : AttackField::GetExp(d.striker.get(), d.target.get(), false);
        if (c.targetAfter == 0) exp += AttackField::GetExp(d.striker.get(), d.target.get(), true);
        EXPECT_EQ(d.striker->pendingExp, exp) << c.what;
        EXPECT_EQ(weapon->usesLeft, f->missed ? 30 : 29) << c.what;
        const auto lines = trace.Lines();
        // This has to be an ASSERT: the next check indexes the lines, which would read past the
        // end if the impact had written none. A second line from the same strike fails here too.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(line + 1)) << c.what << ": one line per impact";
        EXPECT_EQ(lines[line], c.line);
        ++line;
    }
}

// A weapon with 0 uses misses on a draw that hits with 1 use, and its count stays at 0. From 1 to
// 99 a strike costs one use, and the last use still hits. At 100 and 250 the count does not go
// down, unlike a staff, which wears from 100 to 99.
TEST(StrikeImpact, UsesLeftAndTheFirstFrame)
{
    Settings settings(false, 2);
    struct Case {
        int usesLeft, after;
        bool missed;
    };
    for (const Case& c :
         {Case{0, 0, true}, Case{1, 0, false}, Case{99, 98, false}, Case{100, 100, false}, Case{250, 250, false}}) {
        Duel d;
        d.target->battles = 6;
        Item* weapon = Equip(*d.striker, "てつの剣"_sj, 0, c.usesLeft);
        FeedGameRand({0, 99});
        auto f = d.stage.Make(d.Blow());
        // The miss of a spent weapon is checked after one frame, long before the impact, so it
        // must be settled by then.
        f->Move(0, 1);
        EXPECT_EQ(f->missed != 0, c.missed) << c.usesLeft << ": a spent weapon misses";
        RunToEnd(*f);
        EXPECT_EQ(weapon->usesLeft, c.after) << c.usesLeft;
        EXPECT_EQ(d.target->HP, c.missed ? 30u : 25u);
        // Strike records: made, missed; dodged, and the battle last struck in.
        EXPECT_EQ(d.striker->strikeCounters[0], 1);
        EXPECT_EQ(d.striker->strikeCounters[1], c.missed ? 1 : 0);
        EXPECT_EQ(d.target->strikeCounters[2], c.missed ? 1 : 0);
        // The target had 6 battles behind it, and the record holds that count plus one. It is
        // written on a hit and on a miss alike.
        EXPECT_EQ(d.target->strikeCounters[3], 7);
    }
    // No weapon at all: a miss.
    Duel d;
    FeedGameRand({0, 99});
    auto f = d.stage.Make(d.Blow());
    RunToEnd(*f);
    EXPECT_TRUE(f->missed);
    EXPECT_EQ(d.target->HP, 30u);
}

// The striker moves toward the target in the last five frames before the impact and returns one
// step per frame from the impact on. The moves are added to the map position itself, so each
// forward step needs its matching step back or the unit would end up off its cell.
TEST(StrikeImpact, LungeOnTheMapAndHeldLastFrames)
{
    Settings settings(false, 0);
    Duel d;
    d.striker->mapX = 3;
    d.target->mapX = 5; // distance 2: a step of 2 / 11 of a cell divided by the distance
    Equip(*d.striker, "てつの剣"_sj, 0, 30);
    FeedGameRand({0, 99});
    auto f = d.stage.Make(d.Blow());
    // For this pair the step is 2 / 11 / 2, about 0.0909 of a cell. The striker therefore stands
    // near 3.4545 on the frame before the impact and near 3.3636 on the impact frame. The checks
    // allow a tiny tolerance because the sums are floating point.
    const double step = (5.0 - 3.0) / 11 / 2;
    while (f->frameCounter < f->impactFrame - 1) f->Move(0, 1);
    EXPECT_NEAR(d.striker->mapX, 3 + 5 * step, 1e-12) << "five frames forward before the impact";
    f->Move(0, 1);
    EXPECT_NEAR(d.striker->mapX, 3 + 4 * step, 1e-12) << "and back from the impact on";
    RunToEnd(*f);
    EXPECT_NEAR(d.striker->mapX, 3.0, 1e-12);
    // The units share a row, so the lunge has no vertical part and y can be compared exactly.
    EXPECT_EQ(d.striker->mapY, 5.0);

    // A finished strike kept moving stays inside its last five frames.
    for (int i = 0; i < 12; ++i) {
        // Twelve moves are more than the window is wide, so the counter has to be brought back at
        // least once. At speed 0 the end frame is 90 and the counter must stay within 91 to 94.
        f->Move(0, 1);
        f->HoldLastFrames();
        EXPECT_GE(f->frameCounter, f->endFrame + 1);
        EXPECT_LE(f->frameCounter, f->endFrame + 4);
    }

    // Both units on one cell: no lunge (the step would divide by 0).
    Duel same;
    same.target->mapX = same.striker->mapX;
    auto g = same.stage.Make(same.Blow());
    RunToEnd(*g);
    // Exact equality also catches a bad division: 0 / 0 would give NaN, which compares unequal to
    // everything and would stay in the position.
    EXPECT_EQ(same.striker->mapX, 4.0);
}

// ---------------------------------------------------------------------------
// Staff strikes

namespace {

// Holds the units, stage and staff for one use. The strike returned by Make points at these units,
// so the StaffUse must outlive it. To only steps forward and does nothing when the frame is
// already reached, so a test has to check its frames in rising order.
struct StaffUse {
    std::unique_ptr<Person> healer = Unit(1, 2, 20, 4, 5); // class 2
    std::unique_ptr<Person> target = Unit(3, 7, 40, 5, 5);
    Stage stage;
    Item* staff = nullptr;

    explicit StaffUse(const std::string& name, int uses = 10, int code = 15)
    {
        healer->magic = 7;
        staff = Equip(*healer, name, 5, uses, code);
    }
    std::unique_ptr<AttackField> Make(bool trio = false, int destX = -1, int destY = -1)
    {
        Spec s;
        s.striker = healer.get();
        s.target = target.get();
        // Damage, hit rate and effectiveness are all zero, so whatever a staff does in these tests
        // cannot come from the Spec's combat numbers.
        s.damage = s.hitRate = s.effectiveness = 0;
        s.staff = true;
        s.trio = trio;
        s.destX = destX;
        s.destY = destY;
        return stage.Make(s);
    }
    // Steps to frame n (inclusive).
    static void To(AttackField& f, int n)
    {
        while (f.frameCounter < n) f.Move(0, 1);
    }
};

} // namespace

// Half the magic is rounded down: 7 / 2 gives 3, so the first staff heals 8 + 3 = 11 and takes 10
// HP to 21. For a trio the whole sum is tripled, not just the base: 33, from 5 to 38. Healing
// stops at the maximum of 40.
TEST(StaffStrike, HealsByBasePlusHalfMagicTripledForATrio)
{
    Settings settings(false, 2); // staff strikes keep 50 / 90
    TraceFile trace;
    struct Case {
        const char* staff;
        bool trio;
        unsigned hp, after;
    };
    const Case cases[] = {
        {"ライブ"_sj, false, 10, 21},   // 8 + 7 / 2
        {"ライブ"_sj, true, 5, 38},     // (8 + 3) x 3
        {"リライブ"_sj, false, 10, 29}, // 16 + 3
        {"リカバー"_sj, false, 1, 40},  // clamped to the maximum
        {"ライブ"_sj, false, 40, 40},   // full: nothing healed
    };
    for (const Case& c : cases) {
        StaffUse u(c.staff, 100);
        u.target->HP = c.hp;
        auto f = u.Make(c.trio);
        EXPECT_EQ(f->impactFrame, 50);
        // One frame before the impact the HP must still be untouched, so the healing cannot have
        // been applied when the strike was made.
        StaffUse::To(*f, 49);
        EXPECT_EQ(u.target->HP, c.hp);
        RunToEnd(*f);
        EXPECT_EQ(u.target->HP, c.after) << c.staff << c.trio;
        // A staff with 100 uses still wears; experience in every case.
        EXPECT_EQ(u.staff->usesLeft, 99) << c.staff;
        EXPECT_EQ(u.healer->pendingExp,
                  static_cast<unsigned>(AttackField::GetExp(u.healer.get(), u.target.get(), false, true)));
    }
    const auto lines = trace.Lines();
    // The use on a target with full HP is traced as well, so five cases give five lines.
    ASSERT_EQ(lines.size(), 5u);
    // The last number matches the default code StaffUse gives the staff; it is not the healing,
    // which is 11 in this case.
    EXPECT_EQ(lines[0], "staff 1 3 15");
}

// The target leaves the map at frame 30 and lands only at frame 90. In between its x is -1000, so
// code that reads its position during those frames does not find it on a cell. The cursor goes
// from the target to the destination at frame 50, ahead of the landing.
TEST(StaffStrike, WarpMovesTheTargetAtFrames30And90)
{
    Settings settings(false, 0);
    StaffUse u("ワープ"_sj, 5, 41);
    auto f = u.Make(false, 9, 2);
    StaffUse::To(*f, 1);
    EXPECT_EQ(u.stage.cursorX, 5.0);
    EXPECT_EQ(f->effects.size(), 1u) << "a ring at the target's cell";
    StaffUse::To(*f, 30);
    EXPECT_EQ(u.target->mapX, -1000.0);
    StaffUse::To(*f, 50);
    EXPECT_EQ(u.stage.cursorX, 9.0);
    EXPECT_EQ(u.stage.cursorY, 2.0);
    // Set by hand between the two moves, so the 0 found after frame 90 can only come from the
    // landing and not from the departure at frame 30.
    u.target->rangesValid = 1;
    StaffUse::To(*f, 90);
    EXPECT_EQ(u.target->mapX, 9.0);
    EXPECT_EQ(u.target->mapY, 2.0);
    EXPECT_EQ(u.target->rangesValid, 0);
    EXPECT_EQ(u.stage.cursorX, 4.0) << "back on the striker at the end frame";
    EXPECT_EQ(u.staff->usesLeft, 4);
}

// Each block checks one effect at the frame where it takes hold. Most wait for the end frame 90
// instead of the impact at 50; only the revival restores its target at frame 30. The dance and the
// transformation are chosen by the healer's job, with an item whose name stands for no staff.
TEST(StaffStrike, ShieldRepairReviveDanceAndTransform)
{
    Settings settings(false, 0);
    {
        StaffUse u("マジックシールド"_sj);
        auto f = u.Make();
        StaffUse::To(*f, 89);
        EXPECT_EQ(u.target->resistanceBonus, 0);
        StaffUse::To(*f, 90);
        EXPECT_EQ(u.target->resistanceBonus, 7);
    }
    {
        StaffUse u("ハマーン"_sj);
        Item* worn = Equip(*u.target, "てつの剣"_sj, 0, 40);
        // The item is created with 40 uses and then worn down to 3, so a repair has to restore the
        // original count of 40, not add a fixed amount.
        worn->usesLeft = 3;
        u.healer->equipped = u.staff;
        auto f = u.Make();
        // The item to repair is set on the strike itself after Make, and has to be in place before
        // the effect is applied at frame 90.
        f->repairTarget = worn;
        StaffUse::To(*f, 90);
        EXPECT_EQ(worn->usesLeft, 40);
    }
    {
        StaffUse u("オーム"_sj);
        u.target->HP = 0;
        u.target->gone = 1;
        auto f = u.Make(false, 7, 7);
        // HP and the gone flag are restored at frame 30, with HP at the full 40, but the unit is
        // placed on its destination only at the end frame.
        StaffUse::To(*f, 30);
        EXPECT_EQ(u.target->HP, 40u);
        EXPECT_EQ(u.target->gone, 0);
        StaffUse::To(*f, 90);
        EXPECT_EQ(u.target->mapX, 7.0);
    }
    {
        // A dancer's form dances: the target may act again.
        StaffUse u("nothing");
        u.healer->job = 24;
        u.target->acted = 1;
        u.target->undoAllowed = 0;
        auto f = u.Make();
        StaffUse::To(*f, 89);
        EXPECT_EQ(u.target->acted, 1);
        StaffUse::To(*f, 90);
        EXPECT_EQ(u.target->acted, 0);
        EXPECT_EQ(u.target->undoAllowed, 1);
    }
    {
        // Class 29 in its own form takes the target's.
        StaffUse u("nothing");
        u.healer->job = 29;
        u.healer->HP = 20;
        // The target's maximum of 15 is below the healer's 20 HP. Taking the form must bring the
        // healer's HP down to 15, and the shown HP with it.
        u.target->maxHP = 15;
        u.target->charaId = 104;
        u.healer->equipped = nullptr;
        auto f = u.Make();
        StaffUse::To(*f, 90);
        EXPECT_EQ(u.healer->transformLink, u.target.get());
        EXPECT_EQ(u.healer->copiedCharaId, 104);
        EXPECT_EQ(u.healer->transformTurns, 5);
        EXPECT_EQ(u.healer->HP, 15u);
        EXPECT_EQ(u.healer->shownHP, 15u);
        RunToEnd(*f);
        // The healer started with nothing equipped. Once the strike has run out, its equipped item
        // must be the first one it can equip in the new form, so this is checked after RunToEnd
        // and not at frame 90.
        EXPECT_EQ(u.healer->equipped, u.healer->GetFirstEquipItem());
    }
}

} // namespace striketest
