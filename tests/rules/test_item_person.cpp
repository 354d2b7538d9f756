// Items from the generic script's table, their sale value, and the item rules
// of a unit that decide how the item window shows a row.
#include <string>

#include <gtest/gtest.h>

#include "WindowsTestSupport.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace itempersontest {

using namespace windowstest;

// The value is price / 2 * usesLeft / uses, moved by 0.5 away from zero and then truncated. The
// sign matters for the negative row: -50.0 - 0.5 truncates to -50, while adding 0.5 would give
// -49.5 and so -49.
TEST(ItemSaleValue, HalfThePriceScaledByUsesLeftRoundedHalfAway)
{
    struct Case {
        int price, usesLeft, uses, value;
    };
    const Case cases[] = {
        {1000, 15, 30, 250},                     // 250.0 + 0.5 truncates to 250
        {100, 1, 3, 17},                         // 16.67 + 0.5
        {1000, 30, 30, 500}, {460, 45, 46, 225}, // 224.999... + 0.5
        {300, 0, 3, 0},      {1000, 1, 0, 0},    // no uses at all: worth nothing, not a division by zero
        {1000, -3, 30, -50},                     // a negative count rounds away from zero too
    };
    for (const Case& c : cases) {
        Item item(1, "item", c.price, 0, 1, c.uses);
        // The constructor takes a single count of uses, so partly used, spent and negative items
        // are made by overwriting the remaining count afterwards.
        item.usesLeft = c.usesLeft;
        EXPECT_EQ(item.GetSaleValue(), c.value) << c.price << " at " << c.usesLeft << "/" << c.uses;
    }
}

TEST(ItemData, BuiltFromTheGenericScriptsTable)
{
    FreshTrail trail;
    // The generic script must be running before an item is built from a code alone, because that
    // constructor asks it for the data.
    GenericScript generic;
    Item sword(1);
    EXPECT_EQ(sword.name, "てつの剣"_sj);
    EXPECT_EQ(sword.price, 460);
    EXPECT_EQ(sword.kind, 0);
    EXPECT_EQ(sword.requiredLevel, 1);
    EXPECT_EQ(sword.uses, 46);
    EXPECT_EQ(sword.usesLeft, 46);
    EXPECT_EQ(sword.might, 5);
    EXPECT_EQ(sword.weight, 5);
    EXPECT_EQ(sword.hit, 90);
    EXPECT_EQ(sword.critical, 0);
    EXPECT_EQ(sword.maxRange, 1);
    EXPECT_EQ(sword.minRange, 1);
    EXPECT_EQ(sword.icon, 100043);
    EXPECT_EQ(sword.code, 1);
    EXPECT_EQ(sword.dropFlag, 0);
    EXPECT_FALSE(sword.text.empty());

    // The item-name constants are the names the table gives.
    EXPECT_EQ(Item(63).name, ITEM_PERSONAL_SWORD);
    EXPECT_EQ(Item(26).name, ITEM_LUMBRA);
    EXPECT_EQ(Item(116).name, ITEM_PERSONAL_DRINK);

    // A code the table does not know gives an empty item that is no weapon,
    // and a trail line.
    Item unknown(9999);
    EXPECT_TRUE(unknown.name.empty());
    // Kind 0 is the sword's kind above, so an empty item needs this separate value; a zeroed kind
    // would make it pass for a sword.
    EXPECT_EQ(unknown.kind, 6);
    EXPECT_EQ(unknown.price, 0);
    EXPECT_EQ(unknown.uses, 0);
    EXPECT_NE(ReadTrail().find("no item data for code 9999"), std::string::npos);
}

TEST(ItemData, WeaponKindNames)
{
    // The arguments are an item's kind and required level. The level can change the name within
    // one kind: kind 3 is a plain bow at level 2 but a shooter at level 6.
    EXPECT_STREQ(GetBukiTypeName(3, 6), "シューター"_sj);
    EXPECT_STREQ(GetBukiTypeName(4, 7), "竜石"_sj);
    EXPECT_STREQ(GetBukiTypeName(3, 2), "弓"_sj);
    EXPECT_STREQ(GetBukiTypeName(5, 1), "杖"_sj);
    EXPECT_STREQ(GetBukiTypeName(8, 0), "");
}

namespace {

// The caller owns the returned unit; the tests put it in a unique_ptr. Only the sword rank can be
// set here.
Person* Unit(int chara, int job, int swordLevel = 0)
{
    auto* p = new Person();
    p->charaId = chara;
    p->job = job;
    p->weaponLevels[BUKI_KEN] = swordLevel;
    return p;
}

} // namespace

TEST(PersonItems, EquipRulesAsTheWindowColoursRows)
{
    struct Case {
        const char* what;
        const char* name;
        int kind, required, code;
        int chara, job, swordLevel, bowLevel;
        bool can;
    };
    // The rows pair up so that one condition at a time decides. The owner of the twin sword passes
    // with rank 0 against a required 5, while another character fails with rank 5 against 1. The
    // royal sword asks for both owner and rank: 3 against 4 fails, 4 against 4 passes.
    const Case cases[] = {
        {"rapier refused to a class other than 23 and 24", "レイピア"_sj, 0, 1, 4, 1, 1, 5, 0, false},
        {"rapier for a lord at rank", "レイピア"_sj, 0, 1, 4, 1, 23, 1, 0, true},
        {"personal weapon, its owner at any level", ITEM_TWIN_SWORD_1, 0, 5, 20, 12, 1, 0, 0, true},
        {"personal weapon, anyone else", ITEM_TWIN_SWORD_1, 0, 1, 20, 13, 1, 5, 0, false},
        {"royal sword, owner below the rank", ITEM_PERSONAL_SWORD, 0, 4, 28, 0, 23, 3, 0, false},
        {"royal sword, owner at the rank", ITEM_PERSONAL_SWORD, 0, 4, 28, 38, 23, 4, 0, true},
        {"shooter's bow by class 27 without bow rank", "大弓"_sj, 3, 6, 30, 5, 27, 0, 0, true},
        {"shooter's bow by an archer at rank A", "大弓"_sj, 3, 6, 30, 5, 0, 0, 5, false},
        {"dragon stone for character 2", "火竜石"_sj, 4, 7, 98, 2, 1, 0, 0, true},
        {"dragon stone for anyone else", "火竜石"_sj, 4, 7, 98, 3, 1, 0, 0, false},
        {"not a weapon", "きずぐすり"_sj, 8, 0, 40, 0, 1, 5, 5, false},
        {"rank reached", "鉄の剣"_sj, 0, 1, 1, 5, 1, 1, 0, true},
        {"rank missing", "銀の剣"_sj, 0, 4, 3, 5, 1, 3, 0, false},
        {"below rank, but the named exception", ITEM_LUMBRA, 4, 4, 15, 17, 4, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Person> unit(Unit(c.chara, c.job, c.swordLevel));
        // The bow rank is set directly since the helper has no parameter for it. Each row builds a
        // new unit, so no rank carries over.
        unit->weaponLevels[BUKI_YUMI] = c.bowLevel;
        Item item(c.code, c.name, 100, c.kind, c.required, 10);
        EXPECT_EQ(unit->CanEquip(&item), c.can);
    }
}

TEST(PersonItems, UseRulesReadTheFormInEffect)
{
    std::unique_ptr<Person> unit(Unit(5, 1));
    unit->maxHP = 20;
    unit->HP = 20;
    Item vulnerary(40, "きずぐすり"_sj, 300, 8, 0, 3);
    EXPECT_FALSE(unit->CanUseItem(&vulnerary)) << "full HP";
    // Transformed into a form with more HP: the form's maximum counts.
    Person form;
    // The unit stays at 20 of its own 20 HP, so only the form's maximum of 30 can turn the refusal
    // into a yes.
    form.maxHP = 30;
    unit->transformLink = &form;
    EXPECT_TRUE(unit->CanUseItem(&vulnerary));
    // The link is a plain pointer to a local that is destroyed before the unit, and the checks
    // below need the untransformed unit again.
    unit->transformLink = nullptr;

    Item proof(44, "マスタープルフ"_sj, 10000, 8, 0, 1);
    unit->level = 9;
    EXPECT_FALSE(unit->CanUseItem(&proof)) << "level 9";
    unit->level = 10;
    EXPECT_TRUE(unit->CanUseItem(&proof));
    // The level stays at 10, which was enough a moment ago, so the class alone causes this
    // refusal.
    unit->job = 23;
    EXPECT_FALSE(unit->CanUseItem(&proof)) << "class 23";

    Item water(41, "聖水"_sj, 900, 8, 0, 5);
    // The unit is back at full HP, so this item of the same kind 8 does not share the healing
    // item's HP condition.
    EXPECT_TRUE(unit->CanUseItem(&water));
    Item sword(1, "鉄の剣"_sj, 460, 0, 1, 46);
    EXPECT_FALSE(unit->CanUseItem(&sword));
}

TEST(PersonItems, RemovingTheEquippedItemUnequipsIt)
{
    Person unit;
    Item* a = new Item(1, "a", 0, 0, 1, 1);
    Item* b = new Item(2, "b", 0, 0, 1, 1);
    unit.AddItem(a);
    unit.AddItem(b);
    // The equipped pointer refers to an object also held in the item list. Removal has to clear
    // it, or it would dangle once the caller deletes the item.
    unit.equipped = b;
    unit.RemoveItem(b);
    EXPECT_EQ(unit.equipped, nullptr);
    // This stops the test on a wrong size, before the index below could read past the end.
    ASSERT_EQ(unit.items.size(), 1u);
    EXPECT_EQ(unit.items[0], a);
    delete b; // removing does not delete
}

TEST(ItemData, ScriptErrorGivesAnEmptyItemNotOneNamedAfterTheError)
{
    FreshTrail trail;
    InitLuaState(gLuaGeneric, nullptr);
    // Loading succeeds because it only defines the function; the error is raised later, when the
    // item calls it. Lua then leaves the message on the stack where the first result, the name,
    // would be.
    ASSERT_EQ(luaL_dostring(gLuaGeneric, "function GetItem(code) error('no table') end"), 0);
    Item item(3);
    EXPECT_TRUE(item.name.empty());
    EXPECT_TRUE(item.text.empty());
    EXPECT_EQ(item.price, 0);
    EXPECT_EQ(item.kind, 6) << "no weapon";
    // The requested code is kept even though the lookup failed.
    EXPECT_EQ(item.code, 3);
    lua_close(gLuaGeneric);
    gLuaGeneric = nullptr;
}

} // namespace itempersontest
