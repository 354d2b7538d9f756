// The unit's side of the map commands: weapon experience and weapon levels
// after a battle, the key checks for doors and drawbridges, spending an
// item's uses and the weapon search for an attack distance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using gametest::TraceFile;

namespace {

// Returns a raw pointer that the tests here hand to a unit through AddItem and never delete
// themselves. The required weapon rank is fixed at 1, so a unit with level 1 in the item's kind
// passes the rank rule.
Item* Ranged(int code, const std::string& name, int kind, int minRange, int maxRange, int usesLeft = 10)
{
    auto* item = new Item(code, name, 100, kind, 1, 10);
    item->minRange = minRange;
    item->maxRange = maxRange;
    // Replaces the count the constructor set, so that an item can start with 2, 1 or 0 uses.
    item->usesLeft = usesLeft;
    return item;
}

} // namespace

// AddBukiEx adds 2 to the counter of the equipped item's kind and then compares it with the
// threshold of the current level: 30 at level 1, 45 at level 2, 60 at levels 3 and 4. When the
// threshold is reached the level rises by one and the counter starts again from 0.
TEST(PersonWeaponExperience, ThresholdsByLevelAndNoCap)
{
    struct Case {
        int level, exp;
        // The value AddBukiEx must return.
        bool rose;
        int levelAfter, expAfter;
    };
    // At level 1, 26 + 2 = 28 stays and 28 + 2 = 30 rises; at level 2, 42 + 2 = 44 stays and 43 +
    // 2 = 45 rises. A counter already past its threshold, 40 + 2 = 42, gives one level, and the 12
    // points over are dropped, not carried on.
    const Case cases[] = {
        {1, 26, false, 1, 28},
        {1, 28, true, 2, 0},
        {2, 42, false, 2, 44},
        {2, 43, true, 3, 0},
        {3, 58, true, 4, 0},
        {4, 57, false, 4, 59},
        {4, 58, true, 5, 0},
        {1, 40, true, 2, 0},
        // Levels 0 and 5 never rise; the counter keeps growing.
        {0, 100, false, 0, 102},
        {5, 200, false, 5, 202},
    };
    for (const Case& c : cases) {
        TraceFile trace;
        Person unit;
        unit.charaId = 7;
        Item* lance = Ranged(14, "手槍"_sj, BUKI_YARI, 1, 2);
        unit.AddItem(lance);
        // AddBukiEx takes the weapon kind from this pointer, so holding the lance in the list is
        // not enough.
        unit.equipped = lance;
        unit.weaponLevels[BUKI_YARI] = c.level;
        unit.weaponExp[BUKI_YARI] = c.exp;
        EXPECT_EQ(unit.AddBukiEx(), c.rose) << c.level << "/" << c.exp;
        EXPECT_EQ(unit.weaponLevels[BUKI_YARI], c.levelAfter) << c.level << "/" << c.exp;
        EXPECT_EQ(unit.weaponExp[BUKI_YARI], c.expAfter) << c.level << "/" << c.exp;
        EXPECT_EQ(unit.weaponExp[BUKI_KEN], 0) << "only the equipped kind";
        // One line is written per call, whether or not the level rose: character, weapon kind,
        // level and counter after the call. The first case gives "stage weapon 7 1 1 28".
        EXPECT_EQ(trace.Lines("stage weapon"),
                  (std::vector<std::string>{"stage weapon 7 1 " + std::to_string(c.levelAfter) + " " +
                                            std::to_string(c.expAfter)}));
    }
}

// Experience belongs to the unit itself, while GetBukiLevel follows transformLink. With 28 + 2 =
// 30 the unit's own level goes from 1 to 2 and the form's 3 is untouched.
TEST(PersonWeaponExperience, TheUnitsOwnLevelRisesNotTheForms)
{
    Person form;
    form.weaponLevels[BUKI_KEN] = 3;
    Person unit;
    unit.transformLink = &form;
    Item* sword = Ranged(1, "てつの剣"_sj, BUKI_KEN, 1, 1);
    unit.AddItem(sword);
    unit.equipped = sword;
    unit.weaponLevels[BUKI_KEN] = 1;
    unit.weaponExp[BUKI_KEN] = 28;
    EXPECT_TRUE(unit.AddBukiEx());
    EXPECT_EQ(unit.weaponLevels[BUKI_KEN], 2);
    EXPECT_EQ(form.weaponLevels[BUKI_KEN], 3);
    EXPECT_EQ(unit.GetBukiLevel(BUKI_KEN), 3) << "a message reads the form in effect";
}

// Both an empty hand and an equipped item of kind 6, which is no weapon, make AddBukiEx return
// false before it counts or traces anything.
TEST(PersonWeaponExperience, NothingWithoutAWeapon)
{
    TraceFile trace;
    Person unit;
    EXPECT_FALSE(unit.AddBukiEx());
    Item* herb = Ranged(105, "きずぐすり"_sj, 6, 0, 0);
    unit.AddItem(herb);
    unit.equipped = herb;
    EXPECT_FALSE(unit.AddBukiEx());
    EXPECT_TRUE(trace.Lines("stage weapon").empty());
}

// Class 25 opens both without carrying anything. Other classes need a key, and each check accepts
// its own key and the one that fits both; the chest key fits neither.
TEST(PersonKeys, DoorsAndDrawbridges)
{
    struct Case {
        int job;
        const char* item;
        bool door, bridge;
    };
    const Case cases[] = {
        {25, nullptr, true, true},       {1, nullptr, false, false},          {1, "万能カギ"_sj, true, true},
        {1, "扉のカギ"_sj, true, false}, {1, "跳ね橋のカギ"_sj, false, true}, {1, "宝箱のカギ"_sj, false, false},
    };
    for (const Case& c : cases) {
        Person unit;
        unit.job = c.job;
        // Every key gets the same code and kind, so the name alone can decide the answer.
        if (c.item != nullptr) unit.AddItem(Ranged(200, c.item, 6, 0, 0));
        EXPECT_EQ(unit.CanOpenDoor(), c.door) << c.job << " " << (c.item ? c.item : "");
        EXPECT_EQ(unit.CanOpenHanebashi(), c.bridge) << c.job << " " << (c.item ? c.item : "");
    }

    // The class of the form in effect counts, not the unit's own.
    Person thiefForm;
    thiefForm.job = 25;
    Person unit;
    unit.job = 1;
    unit.transformLink = &thiefForm;
    EXPECT_TRUE(unit.CanOpenDoor());
    // A form with the default class takes the ability away from a unit whose own class is 25.
    Person plainForm;
    Person thief;
    thief.job = 25;
    thief.transformLink = &plainForm;
    EXPECT_FALSE(thief.CanOpenHanebashi());
}

TEST(PersonItems, UsingUpAnItem)
{
    Person unit;
    // The three items start with 2, 1 and 0 uses: one that survives a use, one on its last use and
    // one already used up.
    Item* herb = Ranged(105, "きずぐすり"_sj, 6, 0, 0, 2);
    Item* sword = Ranged(1, "てつの剣"_sj, BUKI_KEN, 1, 1, 1);
    Item* spent = Ranged(2, "ほそみの剣"_sj, BUKI_KEN, 1, 1, 0);
    for (Item* item : {herb, sword, spent}) unit.AddItem(item);
    unit.equipped = sword;

    unit.ConsumeItem(herb);
    EXPECT_EQ(herb->usesLeft, 1);
    EXPECT_EQ(unit.items.size(), 3u);

    // The sword goes from 1 use to 0 and leaves the list. The equipped pointer has to be cleared
    // with it, or it would name an item the unit no longer holds.
    unit.UseUpItem(sword);
    EXPECT_EQ(unit.items, (std::vector<Item*>{herb, spent})) << "the last use takes it away";
    EXPECT_EQ(unit.equipped, nullptr);

    // An item that starts at 0 is not taken away either: the list keeps its two entries.
    unit.UseUpItem(spent);
    EXPECT_EQ(spent->usesLeft, 0) << "never below 0";
    EXPECT_EQ(unit.items.size(), 2u);

    Item stranger(3, "てつの斧"_sj, 0, BUKI_ONO, 1, 1);
    unit.UseUpItem(&stranger);
    EXPECT_EQ(stranger.usesLeft, 1) << "an item the unit does not hold is left alone";
}

// The search walks the item list from the equipped item, that item included, wraps at the end and
// stops after one round.
TEST(PersonItems, WeaponForADistanceSearchesOnwardWithWrap)
{
    Person unit;
    // Level 1 in all three kinds meets the rank of each weapon and of the staff, so the staff is
    // passed over for its kind and not for a missing rank.
    unit.weaponLevels[BUKI_KEN] = 1;
    unit.weaponLevels[BUKI_YUMI] = 1;
    unit.weaponLevels[BUKI_TUE] = 1;
    Item* herb = Ranged(105, "きずぐすり"_sj, 6, 0, 0);
    Item* sword = Ranged(1, "てつの剣"_sj, BUKI_KEN, 1, 1);
    Item* staff = Ranged(15, "ライブ"_sj, BUKI_TUE, 1, 2);
    Item* bow = Ranged(4, "てつの弓"_sj, BUKI_YUMI, 2, 2);
    Item* sword2 = Ranged(2, "ほそみの剣"_sj, BUKI_KEN, 1, 1);
    for (Item* item : {herb, sword, staff, bow, sword2}) unit.AddItem(item);

    // The sword reaches only 1 and the staff, though it reaches 2, is skipped, which leaves the
    // bow.
    unit.FindWeaponForKyori(2);
    EXPECT_EQ(unit.equipped, bow) << "nothing equipped: the first equippable, then onward past the staff";
    // The first sword reaches 1 as well, but from the bow the second one comes earlier.
    unit.FindWeaponForKyori(1);
    EXPECT_EQ(unit.equipped, sword2) << "onward from the bow";
    unit.FindWeaponForKyori(2);
    EXPECT_EQ(unit.equipped, bow) << "round the end of the list";
    unit.FindWeaponForKyori(3);
    EXPECT_EQ(unit.equipped, bow) << "a full round finds none: unchanged";
    unit.equipped = sword;
    unit.FindWeaponForKyori(1);
    EXPECT_EQ(unit.equipped, sword) << "the equipped item itself is tried first";

    // With nothing equippable there is no place to start from, and the equipped pointer stays
    // null.
    Person bare;
    bare.AddItem(Ranged(105, "きずぐすり"_sj, 6, 0, 0));
    bare.FindWeaponForKyori(1);
    EXPECT_EQ(bare.equipped, nullptr);
}
