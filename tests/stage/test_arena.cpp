// The arena with the random source fed: opponents (level, class, distance),
// the power and the weapon tiers, the bets, a visit from the greeting to its
// end (declining, money equal to the bet, withdrawal at the round's end, a
// fall over a withdrawal, money that saturates), and what the arena gives
// back when it is deleted.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "StageFixture.h"
#include "Units.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"
#include "rules/CharaData.h"
#include "rules/Item.h"
#include "rules/Person.h"
#include "stage/Tougijou.h"

using gametest::GameFixture;
using stagetest::MakeUnit;
using stagetest::Press;

namespace {

// Decide on every frame until the state changes (messages read page by page).
void Read(Tougijou& arena)
{
    const int state = arena.state;
    for (int i = 0; i < 100 && arena.state == state && arena.done == 0; ++i) Press(arena, PAD_DECIDE);
}

// Frames until the fight is over, decide now and then for the defeat line
// and the experience.
void Fight(Tougijou& arena)
{
    for (int i = 0; i < 20000 && arena.state == Tougijou::FIGHT; ++i) Press(arena, i % 8 == 7 ? PAD_DECIDE : 0);
}

// The greeting and the offer read, the answer given (0 yes, 1 no).
void Answer(Tougijou& arena, int choice)
{
    if (arena.state != Tougijou::CONFIRM) Read(arena);
    ASSERT_EQ(arena.state, Tougijou::CONFIRM);
    arena.confirmWindow->cursor = choice;
    Press(arena, PAD_DECIDE);
}

void Sturdy(Person* unit) { unit->maxHP = unit->HP = unit->shownHP = 250; }

class ArenaTest : public GameFixture {
protected:
    void TearDown() override
    {
        ResetInputState();
        SeedGameRand(1);
        GameFixture::TearDown();
    }
    int money = 1000;
};

class ArenaSettingsTest : public gametest::WithSounds<ArenaTest> {
protected:
};

} // namespace

TEST_F(ArenaTest, OpponentLevelClassAndPlace)
{
    struct Case {
        const char* fighter;
        int level;
        int levelDraw;
        int classDraw;
        int opponentLevel;
        int opponentJob;
        int distance;
    };
    const Case cases[] = {
        {"傭兵"_sj, 18, 0, 7, 18, 10, 1}, // A, B, 22: the eighth is 傭兵
        {"傭兵"_sj, 18, 1, 0, 19, 28, 1},       {"傭兵"_sj, 18, 2, 8, 20, 22, 1},
        {"傭兵"_sj, 18, 5, 4, 20, 3, 1},                                                // at most 20
        {"傭兵"_sj, 20, 3, 1, 20, 25, 1},       {"シューター"_sj, 10, 0, 2, 10, 11, 3}, // 27, 27, 11
        {"シューター"_sj, 10, 0, 3, 10, 27, 3},                                         // a draw past the list wraps
        {"アーチャー"_sj, 10, 0, 3, 10, 12, 2},                                         // 4, 0, 0, 12
        {"アーチャー"_sj, 10, 0, 1, 10, 0, 2},
    };
    for (const Case& c : cases) {
        auto fighter = MakeUnit(c.fighter, c.level, 3, 4);
        ASSERT_NE(fighter, nullptr);
        FeedGameRand({c.levelDraw, c.classDraw});
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
        ASSERT_NE(arena.opponent, nullptr) << c.fighter;
        EXPECT_EQ(arena.opponent->level, c.opponentLevel) << c.fighter << " " << c.levelDraw;
        EXPECT_EQ(arena.opponent->GetJob(), c.opponentJob) << c.fighter << " " << c.classDraw;
        EXPECT_EQ(arena.opponent->side, 1);
        EXPECT_EQ(arena.opponent->mapX, 3 + c.distance) << c.fighter;
        EXPECT_EQ(arena.opponent->mapY, 4);
        EXPECT_EQ(arena.bet, 0) << "no bet before the greeting is read";
    }
    // A bow on either side keeps the fight at 2, before the shooter's 3.
    EXPECT_EQ(Tougijou::GetDistance(10, 0), 2);
    EXPECT_EQ(Tougijou::GetDistance(27, 13), 2);
    EXPECT_EQ(Tougijou::GetDistance(23, 28), 1);
}

TEST_F(ArenaTest, BetsByLevelAndTheOpponentsClass)
{
    struct Case {
        const char* fighter;
        int classDraw;
        int bet;
    };
    const Case cases[] = {
        {"傭兵"_sj, 7, 790},            // 傭兵
        {"傭兵"_sj, 0, 690},            // ソルジャー
        {"ソードマスター"_sj, 4, 1090}, // 火竜
        {"ソードマスター"_sj, 2, 990},  // ジェネラル
        {"ソードマスター"_sj, 7, 990},  // 魔竜
        {"シューター"_sj, 0, 990},      // シューター
        {"シューター"_sj, 2, 990},      // 賢者, an upper class
    };
    for (const Case& c : cases) {
        auto fighter = MakeUnit(c.fighter, 10, 3, 4);
        FeedGameRand({0, c.classDraw});
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
        arena.SetBet();
        EXPECT_EQ(arena.bet, c.bet) << c.fighter << " against class " << arena.opponent->GetJob();
    }
}

TEST_F(ArenaTest, PowerTiersAndWeapons)
{
    auto stats = [](Person& p, int job) {
        p.job = job;
        p.magic = 8;
        p.strength = 3;
        p.defence = 2;
        p.resistance = 5;
        p.resistanceBonus = 1;
        p.speed = 6;
    };
    Person caster;
    stats(caster, 4);
    EXPECT_EQ(Person::GetTougijouPower(&caster), 8 + 2 + 6 + 6);
    Person fighter;
    stats(fighter, 10);
    EXPECT_EQ(Person::GetTougijouPower(&fighter), 3 + 2 + 6 + 6);
    // The attack statistic by the unit's own class, the values by its form.
    fighter.transformLink = &caster;
    caster.strength = 9;
    EXPECT_EQ(Person::GetTougijouPower(&fighter), 9 + 2 + 6 + 6);
    fighter.transformLink = nullptr;
    EXPECT_EQ(Person::GetTougijouPower(nullptr), 0);

    struct Tiers {
        int difference, fighter, opponent;
    };
    for (const Tiers& t : {Tiers{-7, 3, 1}, Tiers{-6, 2, 1}, Tiers{-1, 2, 1}, Tiers{0, 2, 2}, Tiers{1, 1, 2},
                           Tiers{6, 1, 2}, Tiers{7, 1, 3}}) {
        int f = 0, o = 0;
        Tougijou::GetTiers(t.difference, f, o);
        EXPECT_EQ(f, t.fighter) << t.difference;
        EXPECT_EQ(o, t.opponent) << t.difference;
    }

    struct Weapon {
        int job, tier;
        const char* name;
    };
    for (const Weapon& w :
         {Weapon{0, 1, "てつの弓"_sj}, Weapon{21, 3, "ぎんの弓"_sj}, Weapon{10, 2, "はがねの剣"_sj},
          Weapon{16, 3, "ぎんの槍"_sj}, Weapon{20, 1, "てつの斧"_sj}, Weapon{12, 3, "トロン"_sj},
          Weapon{4, 2, "エルファイアー"_sj}, Weapon{27, 1, "クインクレイン"_sj}, Weapon{27, 3, "エレファント"_sj},
          Weapon{35, 2, "火竜石"_sj}, Weapon{2, 1, "てつの剣"_sj}}) {
        std::unique_ptr<Item> item(Tougijou::GetArenaWeapon(&caster, w.job, w.tier));
        EXPECT_EQ(item->name, w.name) << w.job << " tier " << w.tier;
    }
    // Another class fights with what it holds.
    Item breath(99);
    caster.equipped = &breath;
    std::unique_ptr<Item> item(Tougijou::GetArenaWeapon(&caster, 30, 3));
    EXPECT_EQ(item->code, 99);
    caster.equipped = nullptr;
}

TEST_F(ArenaTest, DecliningTheFirstOfferLeavesTheUnitFree)
{
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    EXPECT_EQ(arena.message->pages.size(), 2u) << "the greeting's two pages";
    Answer(arena, 1);
    EXPECT_EQ(arena.state, Tougijou::LEAVE);
    EXPECT_EQ(arena.message->currentText, "なんだ冷やかしか。とっとと帰りな"_sj);
    Read(arena);
    EXPECT_EQ(arena.done, 1);
    EXPECT_EQ(arena.noFightYet, 1);
    EXPECT_EQ(money, 1000);
}

// An opponent whose level data the unit data library lacks cannot be made:
// the box names its class, the trail says why, and the arena ends unfought.
TEST_F(ArenaTest, AnOpponentThatCannotBeMadeIsNamedInItsBox)
{
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    const HMODULE units = gData3Module;
    gData3Module = gData1Module; // a real library without the level data (nor the arena's pictures)
    FeedGameRand({0, 7});        // level 10, class 10
    Boxes().clear();
    const std::string trailBefore = Trail();
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    gData3Module = units;
    EXPECT_EQ(arena.opponent, nullptr);
    EXPECT_EQ(arena.done, 1);
    // (The arena's pictures are missing from that library too: their boxes aside.)
    std::vector<std::string> named;
    for (const auto& box : Boxes()) {
        if (box.caption == "NO FOUND CHARACTOR ERROR") named.push_back(box.text);
    }
    EXPECT_EQ(named, std::vector<std::string>{"傭兵"_sj});
    EXPECT_NE(Trail().substr(trailBefore.size()).find("no unit is made"), std::string::npos);
    EXPECT_EQ(money, 1000);
}

TEST_F(ArenaTest, TheBetMustBeCovered)
{
    for (int over : {0, 1}) {
        auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
        Read(arena); // the greeting: the offer follows with its bet
        money = arena.bet - over;
        Answer(arena, 0);
        if (over == 0) {
            EXPECT_EQ(arena.state, Tougijou::START) << "money equal to the bet";
            EXPECT_EQ(arena.noFightYet, 0);
        } else {
            EXPECT_EQ(arena.state, Tougijou::LEAVE);
            EXPECT_EQ(arena.message->currentText, "掛け金を持ってから来るんだな"_sj);
            EXPECT_EQ(arena.noFightYet, 1);
        }
    }
}

TEST_F(ArenaTest, AWithdrawalTakesEffectAtTheRoundsEnd)
{
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    Sturdy(fighter.get());
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    Sturdy(arena.opponent.get());
    Answer(arena, 0);
    const int bet = arena.bet;
    Read(arena);
    ASSERT_EQ(arena.state, Tougijou::FIGHT);
    Press(arena, PAD_CANCEL);
    EXPECT_EQ(arena.withdrawalAsked, 1);
    EXPECT_EQ(arena.state, Tougijou::FIGHT) << "the round goes on";
    Fight(arena);
    EXPECT_EQ(arena.state, Tougijou::DEFEAT);
    EXPECT_EQ(arena.message->currentText, "おう、降りるのかい、掛け金は没収するぜ"_sj);
    EXPECT_GT(fighter->HP, 0u);
    EXPECT_GT(arena.opponent->HP, 0u);
    EXPECT_EQ(money, 1000 - bet);
    Read(arena);
    EXPECT_EQ(arena.done, 1);
    EXPECT_EQ(arena.noFightYet, 0);
}

TEST_F(ArenaTest, AFallWinsOverAWithdrawalAndTheMoneySaturates)
{
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    Sturdy(fighter.get());
    const int countBefore = gTougijouCount;
    Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    arena.attacker = fighter.get();
    arena.defender = arena.opponent.get();
    arena.opponent->HP = arena.opponent->shownHP = 1;
    arena.fighterWeapon->might = 60;
    money = INT_MAX - 5;
    Answer(arena, 0);
    const int bet = arena.bet;
    Read(arena);
    ASSERT_EQ(arena.state, Tougijou::FIGHT);
    FeedGameRand(std::vector<int>(40, 0)); // every roll hits
    Press(arena, PAD_CANCEL);
    Fight(arena);
    EXPECT_EQ(arena.state, Tougijou::VICTORY);
    EXPECT_EQ(arena.message->currentText,
              "おう、なかなかやるじゃないか、ほらよ掛け金の"_sj + std::to_string(bet) + "Ｇだ"_sj);
    EXPECT_EQ(money, INT_MAX);
    EXPECT_EQ(arena.wins, 1);
    EXPECT_EQ(gTougijouCount, countBefore + 1);

    // The next offer, declined: the unit has acted.
    Read(arena);
    EXPECT_EQ(arena.state, Tougijou::MESSAGE);
    EXPECT_GT(arena.bet, 0);
    EXPECT_EQ(arena.message->currentText, "もう一戦やるかい？　掛け金は"_sj + std::to_string(arena.bet) + "Ｇだ"_sj);
    EXPECT_EQ(arena.opponent->HP, arena.opponent->maxHP) << "a new opponent";
    Answer(arena, 1);
    EXPECT_EQ(arena.message->currentText, "そうか、じゃあな！"_sj);
    Read(arena);
    EXPECT_EQ(arena.done, 1);
    EXPECT_EQ(arena.noFightYet, 0);
}

TEST_F(ArenaSettingsTest, LeavingRestoresTheWeaponAndTheSetting)
{
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 0);
    auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
    ASSERT_FALSE(fighter->items.empty());
    Item* own = fighter->items.front();
    fighter->equipped = own;
    {
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
        EXPECT_EQ(gSystemSettei->Value(SystemSettei::BATTLE_ANIME), 1);
        EXPECT_EQ(fighter->equipped, arena.fighterWeapon.get());
        EXPECT_EQ(arena.opponent->equipped, arena.opponentWeapon.get());
        EXPECT_EQ(arena.savedWeapon, own);
        EXPECT_EQ(fighter->items.front(), own) << "no arena weapon in the item list";
    }
    EXPECT_EQ(fighter->equipped, own);
    EXPECT_EQ(gSystemSettei->Value(SystemSettei::BATTLE_ANIME), 0);

    // A unit without a weapon leaves with none; so does one that can no longer
    // equip its own.
    fighter->equipped = nullptr;
    {
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
    }
    EXPECT_EQ(fighter->equipped, nullptr);
    fighter->equipped = own;
    {
        Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
        for (int& level : fighter->weaponLevels) level = 0;
    }
    EXPECT_EQ(fighter->equipped, nullptr);
}

TEST_F(ArenaTest, TraceAtConstructionAndOnEveryChange)
{
    int bet = 0;
    std::vector<std::string> lines;
    {
        gametest::TraceFile trace;
        {
            auto fighter = MakeUnit("傭兵"_sj, 10, 3, 4);
            Tougijou arena(nullptr, fighter.get(), &money, nullptr, nullptr);
            Answer(arena, 1);
            bet = arena.bet;
        }
        lines = trace.Lines("stage arena");
    }
    const std::string b = std::to_string(bet);
    const std::vector<std::string> expected = {"stage arena 0 0 1000", "stage arena 0 " + b + " 1000",
                                               "stage arena 1 " + b + " 1000", "stage arena 4 " + b + " 1000"};
    EXPECT_EQ(lines, expected);
}
