// The unit operations a strike uses: experience, HP, equipping.
#include <gtest/gtest.h>

#include "StrikeSupport.h"
#include "win32/Sjis.h"

using namespace striketest;

// Pending experience must stay between the shown value and the shown value + 100. A sum outside
// that range, above or below, becomes shown + 100: 90 + 60 = 150 gives 130, and so does 30 - 3 =
// 27, while 40 - 3 = 37 is still in range. At or above the level cap pending does not move.
TEST(PersonStrike, AddExpKeepsPendingWithinAFullLevel)
{
    struct Case {
        const char* what;
        int level, cap;
        unsigned shown, pending;
        int amount;
        unsigned pendingAfter;
    };
    const Case cases[] = {
        {"a hit below the cap", 5, 20, 30, 30, 12, 42},
        {"a kill past the next level", 5, 20, 30, 60, 50, 110},
        {"beyond a full level: a full level", 5, 20, 30, 90, 60, 130},
        {"a negative amount: a full level", 5, 20, 30, 30, -3, 130},
        {"negative but still above shown", 5, 20, 30, 40, -3, 37},
        {"at the cap nothing is pending", 20, 20, 0, 0, 12, 0},
        {"above the cap neither", 21, 20, 10, 15, 5, 15},
    };
    for (const Case& c : cases) {
        auto u = Unit(0, 23, 20, 0, 0);
        u->level = c.level;
        u->levelCap = c.cap;
        u->experience = c.shown;
        u->pendingExp = c.pending;
        u->totalExp = 100;
        u->AddExp(c.amount);
        EXPECT_EQ(u->pendingExp, c.pendingAfter) << c.what;
        // The total takes the whole amount, even where pending is cut or the level cap holds it
        // back.
        EXPECT_EQ(u->totalExp, 100 + c.amount) << c.what;
    }
    // A record that had become negative starts again from 0.
    auto u = Unit(0, 23, 20, 0, 0);
    u->totalExp = -40;
    u->AddExp(7);
    EXPECT_EQ(u->totalExp, 7);
}

TEST(PersonStrike, SetHPClampsSignedAndRevivesAtTheMaximum)
{
    auto u = Unit(0, 23, 30, 0, 0);
    u->HP = 5;
    u->SetHP(static_cast<long long>(u->HP) - 10, false); // a lethal hit never wraps into a full heal
    EXPECT_EQ(u->HP, 0u);
    EXPECT_EQ(u->shownHP, 30u) << "the shown HP catches up over the frames";
    u->SetHP(12, true);
    EXPECT_EQ(u->HP, 12u);
    EXPECT_EQ(u->shownHP, 12u);

    // HP above 0 has to clear both marks of defeat, or the unit would go on fading with full HP.
    u->fadeOut = 57;
    u->gone = 1;
    u->SetHP(u->HP + 1000LL, false);
    EXPECT_EQ(u->HP, 30u);
    EXPECT_EQ(u->fadeOut, 0);
    EXPECT_EQ(u->gone, 0);

    // The maximum is the form's.
    auto form = Unit(5, 7, 18, 0, 0);
    // 25 is below the unit's own maximum of 30 but above the form's 18, so 18 shows which limit
    // applied.
    u->transformLink = form.get();
    u->SetHP(25, false);
    EXPECT_EQ(u->HP, 18u);
}

// The second argument of SetEquipItem asks for the usability check. A refused item leaves the
// weapon in hand, and null empties the hand even with the check on.
TEST(PersonStrike, SetEquipItemAndIsEquipItemName)
{
    auto u = Unit(5, 0, 20, 0, 0); // an archer
    // Level 1 in kind 3 lets the archer use the bow; the sword's kind gets no level here.
    u->weaponLevels[3] = 1;
    Item* bow = Equip(*u, "てつの弓"_sj, 3, 40, 4, 1);
    Item* sword = new Item(1, "てつの剣"_sj, 100, 0, 1, 40);
    u->AddItem(sword);

    u->SetEquipItem(sword, true); // an archer cannot use a sword
    EXPECT_EQ(u->equipped, bow);
    EXPECT_TRUE(u->IsEquipItemName("てつの弓"_sj));
    EXPECT_FALSE(u->IsEquipItemName("てつの剣"_sj));

    u->SetEquipItem(sword, false); // unchecked
    EXPECT_EQ(u->equipped, sword);
    u->SetEquipItem(nullptr, true);
    EXPECT_EQ(u->equipped, nullptr);
    EXPECT_FALSE(u->IsEquipItemName(""));
}
