// A whole battle of AttackState: the strike list with its facings and music,
// the phases after the strikes (defeat line, drop, experience count-up and
// level-up), and the battle drawn, in-process on the real kit, data
// libraries, generic script and sound bank.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "GameFixture.h"
#include "ScriptRecorder.h"
#include "SettingsGuard.h"
#include "Units.h"
#include "battle/AttackField.h"
#include "battle/AttackState.h"
#include "battle/LevelUp.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/Input.h"
#include "core/MessageWaku.h"
#include "core/Sound.h"
#include "core/SystemSettei.h"
#include "kit/TestSeams.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

using namespace gametest;

namespace {

// Two plain units on map cells, each with a sword of 30 uses that always hits
// for `might` (no terrain: the battle has no terrain model).
struct Duel {
    // The two units stand on neighbouring cells of row 5, so the distance is 1, the one range that
    // the swords from Arm reach. Both units and the cursor values are declared before the battle,
    // which is therefore destroyed first, while what it points to still exists.
    std::unique_ptr<Person> a = Plain(0, 3, 5);
    std::unique_ptr<Person> d = Plain(1, 4, 5);
    double cursorX = 0, cursorY = 0;
    AttackState battle{nullptr, &cursorX, &cursorY};

    // Both sides get the same statistics, so a test changes just the value it is about. Equal
    // speeds of 5 mean that nobody doubles until a test raises one of them. The character numbers
    // 3 and 104 come back in the expected trace lines and in the music table.
    static std::unique_ptr<Person> Plain(int side, double x, double y)
    {
        auto p = std::make_unique<Person>();
        p->side = static_cast<unsigned char>(side);
        p->charaId = side == 0 ? 3 : 104;
        p->job = 1;
        p->level = 5;
        p->maxHP = p->HP = p->shownHP = 30;
        p->strength = 5;
        p->skill = 10;
        p->speed = 5;
        p->mapX = x;
        p->mapY = y;
        p->battleAnimA = 1; // keeps the continuation flags
        p->battleAppearance = 1;
        p->imageId = 10003; // the lord's pictures
        return p;
    }
    // The same item object goes into the unit's list and into `equipped`, so the returned pointer
    // is for changing the item, not for deleting it. Strength 5 is added to `might`: 1 or 6 leaves
    // a unit of 30 HP standing after a hit or two, while 60 fells it with one.
    static Item* Arm(Person* p, int might, int uses = 30, const std::string& name = "てつの剣"_sj, int code = 1)
    {
        auto* item = new Item(code, name, 100, 0, 1, uses);
        item->might = might;
        // Far above 100, so the rate stays certain after the target's avoid is taken off.
        item->hit = 300;
        item->minRange = 1;
        item->maxRange = 1;
        p->AddItem(item);
        p->equipped = item;
        return item;
    }
    bool Set(bool staff = false, bool trio = false, int mapId = 1)
    {
        // The support table is null, so no support bonus enters the numbers. The result tells
        // whether the defender can counter.
        return battle.SetBattle(a.get(), d.get(), {a.get(), d.get()}, nullptr, mapId, staff, trio);
    }
};

// The random source gives exactly these draws next (each strike that hits
// takes two: the hit roll, then the critical roll).
void Feed(const std::vector<int>& draws)
{
    // The draws are queued after the seeding and must be fed right before the call under test,
    // because whatever draws first takes them.
    SeedGameRand(1);
    FeedGameRand(draws);
}

// Hits without criticals for up to three strikes.
void FeedHits() { Feed({0, 99, 0, 99, 0, 99}); }

// The striker and flags of each strike: "A", "D", with "+" for followed by
// its own strike and "<" for following its own strike.
std::vector<std::string> Strikes(const AttackState& b)
{
    // The striker is told by comparing pointers with the battle's attacker; any other striker
    // counts as "D". A strike with both flags would read "A<+", since "<" is added first.
    std::vector<std::string> out;
    for (const AttackField* s : b.strikes) {
        std::string t = s->striker == b.attacker ? "A" : "D";
        if (s->followsOwnStrike) t += "<";
        if (s->followedByOwnStrike) t += "+";
        out.push_back(t);
    }
    return out;
}

using Settings = testsupport::SettingsGuard;

} // namespace

// Each row sets the counter and doubling results by hand, so the order of the list is tested apart
// from the speed and range rules that normally decide them.
TEST(BattleSequence, StrikeListsFlagsAndTrace)
{
    Settings settings(false, 2);
    TraceFile trace;
    struct Case {
        const char* what;
        // Goes into `gSavedBattleValue`. With 1 and a player attacker the defender's strike comes
        // first; with a computer attacker the order is the usual one; -1 gives an empty list.
        int saved;
        int cpuAttacker;
        bool counter;
        int doubling;
        std::vector<std::string> strikes;
    };
    // Without a saved value the order is attacker, counter, then the second strike of whoever
    // doubles. The flags mark two strikes of one unit in a row: "A", "D", "A" has none, while
    // "A+", "A<" has both. A doubling defender who cannot counter adds nothing. In the row that
    // gives a lone "A<", the strike keeps its flag although no first strike is in the list.
    const Case cases[] = {
        {"no counter", 0, 0, false, 0, {"A"}},
        {"counter", 0, 0, true, 0, {"A", "D"}},
        {"attacker doubles", 0, 0, true, 1, {"A", "D", "A"}},
        {"attacker doubles, no counter", 0, 0, false, 1, {"A+", "A<"}},
        {"defender doubles", 0, 0, true, -1, {"A", "D+", "D<"}},
        {"defender doubles, no counter", 0, 0, false, -1, {"A"}},
        {"saved value, counter", 1, 0, true, 0, {"D", "A"}},
        {"saved value, counter, attacker doubles", 1, 0, true, 1, {"D", "A+", "A<"}},
        {"saved value, no counter", 1, 0, false, 0, {}},
        {"saved value, no counter, attacker doubles", 1, 0, false, 1, {"A<"}},
        {"negative saved value", -1, 0, true, 0, {}},
        {"saved value, computer attacker", 1, 1, true, 0, {"A", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Duel duel;
        duel.a->side = static_cast<unsigned char>(c.cpuAttacker);
        Duel::Arm(duel.a.get(), 5);
        Duel::Arm(duel.d.get(), 5);
        duel.Set();
        // Must follow Set, which works out both values itself: with equal speeds and swords in
        // range it would leave a counter and no doubling in every row.
        duel.battle.counter = c.counter ? 1 : 0;
        duel.battle.doubling = c.doubling;
        gSavedBattleValue = c.saved;
        FeedHits();
        duel.battle.MakeAttackList();
        // Reset at once, since the value is global and would reorder the lists of later rows and
        // tests.
        gSavedBattleValue = 0;
        EXPECT_EQ(Strikes(duel.battle), c.strikes);
        // The battle is counted once for each unit however many strikes are listed, also in the
        // rows whose list is empty.
        EXPECT_EQ(duel.a->battles, 1);
        EXPECT_EQ(duel.d->battles, 1);
        for (std::size_t i = 0; i < duel.battle.strikes.size(); ++i) EXPECT_EQ(duel.battle.strikes[i]->index, (int)i);
    }
    const auto lines = trace.Lines();
    ASSERT_FALSE(lines.empty());
    // The line holds the two character numbers and then a number that fits the strike count: 3 for
    // the rows with a counter and a doubled strike, 0 for the rows with an empty list.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "battle 3 104 3"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "battle 3 104 0"), lines.end());

    // A counter strike carries the defender's damage; a staff use one empty
    // strike with nothing rolled.
    Duel staff;
    Item* heal = Duel::Arm(staff.a.get(), 0, 10, "ライブ"_sj);
    // Kind 5 is a staff. Arm makes a sword of kind 0, so the kind has to be changed before Set.
    heal->kind = 5;
    staff.Set(true);
    staff.battle.MakeAttackList();
    ASSERT_EQ(Strikes(staff.battle), std::vector<std::string>{"A"});
    EXPECT_TRUE(staff.battle.strikes[0]->staffStrike);
    EXPECT_EQ(staff.battle.strikes[0]->damage, 0);
    // No battle music is chosen for a staff use; -1 stands for none.
    EXPECT_EQ(staff.battle.musicId, -1);
    EXPECT_EQ(staff.a->battles, 0) << "a staff use is no battle";
}

// Checks what MakeAttackList derives from the two positions: where each unit faces, who is shown
// on the left and whether the defender stands high on the screen. The expected values read as 0
// down, 1 left, 2 right and 3 up, with y growing downwards.
TEST(BattleSequence, FacingsSidesAndHeight)
{
    Settings settings(false, 2);
    struct Case {
        double dx, dy;
        int attackerFacing, defenderFacing;
        int attackerOnLeft;
    };
    // The attacker at (5, 5).
    const Case cases[] = {
        {6, 5, 2, 1, 1}, {4, 5, 1, 2, 0}, // same row
        {5, 6, 0, 3, 0}, {6, 6, 0, 3, 1}, // below: left only when right of it
        {5, 4, 3, 0, 1}, {4, 4, 3, 0, 0}, // above: left unless left of it
        {5, 5, 4, 4, 0},                  // one cell: nothing changes
    };
    // The camera is global and is changed in each row, so it is put back after the loop.
    const int cameraY = gCameraY;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Duel duel;
        duel.a->mapX = duel.a->mapY = 5;
        duel.d->mapX = c.dx;
        duel.d->mapY = c.dy;
        // 4 is none of the four directions, so a facing that MakeAttackList leaves alone can be
        // told from one it sets.
        duel.a->facing = duel.d->facing = 4;
        duel.Set();
        // The defender's height on the screen is its row times 64 minus the camera. For row 5 the
        // camera is 320 - 239 = 81, which puts the unit at 239, the last height that counts as
        // high; the second call below puts it at 240, the first that does not.
        gCameraY = static_cast<int>(c.dy * 64) - 239;
        duel.battle.MakeAttackList();
        EXPECT_EQ(duel.a->facing, c.attackerFacing);
        EXPECT_EQ(duel.d->facing, c.defenderFacing);
        EXPECT_EQ(duel.battle.attackerOnLeft, c.attackerOnLeft);
        EXPECT_EQ(duel.battle.defenderHigh, 1);
        gCameraY = static_cast<int>(c.dy * 64) - 240;
        duel.battle.MakeAttackList();
        EXPECT_EQ(duel.battle.defenderHigh, 0);
    }
    gCameraY = cameraY;
}

// ChooseMusic is called directly, with the fighters and the trio flag set by hand, so it depends
// on nothing that SetBattle prepares. Several rows meet more than one condition, which shows which
// one wins.
TEST(BattleSequence, MusicByTheFirstMatchingRow)
{
    struct Case {
        const char* what;
        int attacker, defender;
        const char* item;
        int attackerSide;
        bool trio;
        // Becomes the defender's `bossValue`. With 20 the plain pairing changes from 50003 to
        // 50001, yet the row with character 2 defending still gets its own piece.
        int boss;
        std::vector<int> draws;
        int music;
    };
    // The axe rows differ in the draw alone: 6 is even and gives 60043, 7 is odd and gives 60045.
    // Character 14 outside a trio gets the default piece even against a boss, because its row ends
    // the search. The last row shows that a personal weapon counts only with its own holder:
    // character 0 with the sword gets 60026, character 3 does not.
    const Case cases[] = {
        {"default", 3, 104, "", 0, false, 0, {}, 50003},
        {"computer attacker", 104, 3, "", 1, false, 0, {}, 50002},
        {"a boss", 3, 104, "", 0, false, 20, {}, 50001},
        {"lumbra", 17, 104, ITEM_LUMBRA, 0, false, 0, {}, 60024},
        {"199 either side", 3, 199, "", 0, false, 0, {}, 60028},
        {"45 on the computer side", 45, 3, "", 1, false, 0, {}, 60041},
        {"45 with the gladius", 45, 104, "グラディウス"_sj, 0, false, 0, {}, 60041},
        {"the personal sword", 0, 104, ITEM_PERSONAL_SWORD, 0, false, 0, {}, 60026},
        {"the axe, an even draw", 31, 104, ITEM_PERSONAL_AXE, 0, false, 0, {6}, 60043},
        {"the axe, an odd draw", 31, 104, ITEM_PERSONAL_AXE, 0, false, 0, {7}, 60045},
        {"the lance", 47, 104, ITEM_PERSONAL_LANCE, 0, false, 0, {}, 60044},
        {"character 2 defending", 3, 2, "", 0, false, 20, {}, 60027},
        {"the trio's leader", 13, 104, "", 0, true, 0, {}, 60035},
        {"row 13 stops before the boss row", 14, 104, "", 0, false, 20, {}, 50003},
        {"58 on the computer side", 58, 3, "", 1, false, 0, {}, 60038},
        {"the pillar", 24, 104, ITEM_PERSONAL_PILLAR, 0, false, 0, {}, 60040},
        {"an item of another row's holder", 3, 104, ITEM_PERSONAL_SWORD, 0, false, 0, {}, 50003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Duel duel;
        duel.a->charaId = c.attacker;
        duel.d->charaId = c.defender;
        duel.a->side = static_cast<unsigned char>(c.attackerSide);
        duel.d->bossValue = c.boss;
        if (*c.item != '\0') Duel::Arm(duel.a.get(), 5, 30, c.item);
        duel.battle.attacker = duel.a.get();
        duel.battle.defender = duel.d.get();
        duel.battle.trioAttack = c.trio ? 1 : 0;
        // Fed last, so the first draw is the one ChooseMusic takes for the axe.
        Feed(c.draws);
        EXPECT_EQ(duel.battle.ChooseMusic(), c.music);
    }
}

// ---------------------------------------------------------------------------
// Phases, on the real sound bank and generic script.

class BattlePhases : public WithSounds<> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below write to `gSystemSettei`. The music
        // has to be playing so that MusicVolume has a sound to ask.
        GameFixture::SetUp();
        gBgm = new Sound();
        gBgm->Play(60003, "SND", DX_PLAYTYPE_LOOP, false);
        // 60 makes the lowered volume easy to tell: a third of it is 20, so the tests expect 153
        // normally and 51 while the music is held down.
        gSystemSettei->SetValue(SystemSettei::VOLUME, 60);
        gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 0);
        // With the animation off and speed 2 a strike has one animation frame and no start delay,
        // which keeps the frame counts below short and exact.
        gSystemSettei->SetValue(SystemSettei::GAME_SPEED, 2);
    }
    void TearDown() override
    {
        // The music is deleted before the base fixture closes what it runs on, and the pointer is
        // cleared so that nothing reaches the deleted object.
        delete gBgm;
        gBgm = nullptr;
        gPadState = 0;
        gDecideLock = 0;
        GameFixture::TearDown();
    }
    static int MusicVolume() { return GetVolumeSoundMem2(gBgm->Handle()); }
    // Turns a setting of 0 to 100 into the 0 to 255 scale, multiplying first because the division
    // drops the rest: 60 gives 153, 20 gives 51.
    static int Scaled(int setting) { return setting * 255 / 100; }

    // Steps the battle until done (drawing its level-up screen); a press of decide every
    // other frame. Returns the frames taken.
    static int Run(AttackState& b, int limit = 5000, std::vector<int>* phases = nullptr)
    {
        // Stops at `limit` too, so a battle that hangs fails its test instead of blocking the run;
        // callers check `done` or the exact count where that matters.
        int frames = 0;
        for (; frames < limit && !b.done; ++frames) {
            gPadState = frames % 2 == 0 ? PAD_DECIDE : 0;
            // The lock is cleared in the released frames, so that the next press counts as a new
            // one and not as the old one still held.
            if (gPadState == 0) gDecideLock = 0;
            b.Move();
            if (b.levelUp != nullptr) b.Draw(); // the screen tells when it has run
            // The phase is noted after Move and only when it differs from the last one noted. A
            // phase left during the first Move therefore does not appear.
            if (phases != nullptr && (phases->empty() || phases->back() != b.phase)) phases->push_back(b.phase);
        }
        gPadState = 0;
        gDecideLock = 0;
        return frames;
    }
};

TEST_F(BattlePhases, BothLiveCountUpAndWait)
{
    Duel duel;
    Duel::Arm(duel.a.get(), 6);
    Duel::Arm(duel.d.get(), 6);
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    EXPECT_EQ(duel.battle.startDelay, 0);
    // Frames 0 to 18 make 19 calls of Move for a strike. Two strikes take 38, and one more call
    // changes the phase, hence the 39 expected below.
    EXPECT_EQ(duel.battle.strikes[0]->endFrame, 18);

    // Through the strikes: phase 1 the frame after the last one is over.
    int frames = 0;
    while (duel.battle.phase == 0 && frames < 100) {
        duel.battle.Move();
        ++frames;
    }
    EXPECT_EQ(frames, 2 * 19 + 1);
    ASSERT_EQ(duel.battle.phase, 1);
    const unsigned pending = duel.a->pendingExp;
    // The next two frames must still be part of the count-up, so the target has to lie above 2.
    ASSERT_GT(pending, 2u);
    duel.battle.Move();
    EXPECT_EQ(duel.a->experience, 1u) << "one point a frame";
    duel.battle.Move();
    EXPECT_EQ(duel.a->experience, 2u);
    EXPECT_EQ(duel.d->experience, 0u) << "only the player's unit counts up";
    frames = Run(duel.battle);
    EXPECT_EQ(duel.a->experience, pending);
    // `pendingExp` is the value counted up to, not the points left. Two points were counted above,
    // so the rest takes pending - 2 frames, and the wait adds 60.
    EXPECT_EQ(frames, static_cast<int>(pending) - 2 + 60);
    EXPECT_EQ(duel.battle.waitCounter, 60);
}

TEST_F(BattlePhases, CountUpWrapsIntoALevelUpConfirmedAfterItsScreen)
{
    TraceFile trace;
    Duel duel;
    Duel::Arm(duel.a.get(), 6);
    Duel::Arm(duel.d.get(), 6);
    duel.a->levelCap = 20;
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    while (duel.battle.phase == 0) duel.battle.Move();
    // Set by hand after the strikes, which have already worked out their own experience. The count
    // goes 98, 99, 100; at 100 it wraps to 0 and takes 100 off the target, so 103 becomes 3 and
    // three more frames finish it.
    duel.a->experience = 98;
    duel.a->pendingExp = 103;
    duel.battle.Move();
    duel.battle.Move();
    EXPECT_EQ(duel.a->experience, 100u - 100u);
    EXPECT_EQ(duel.a->pendingExp, 3u);
    EXPECT_TRUE(duel.a->levelUpPending);
    for (int i = 0; i < 3; ++i) duel.battle.Move();
    EXPECT_EQ(duel.a->experience, 3u) << "the rest counts on";

    // The wait, then the level-up at a third of the volume.
    for (int i = 0; i < 60; ++i) duel.battle.Move();
    ASSERT_NE(duel.battle.levelUp, nullptr);
    EXPECT_EQ(MusicVolume(), Scaled(20));
    // Fed only now, since draws queued earlier could have been used up before the level-up takes
    // its own.
    Feed(std::vector<int>(8, 0));
    Run(duel.battle);
    EXPECT_TRUE(duel.battle.done);
    EXPECT_EQ(duel.a->level, 6);
    EXPECT_FALSE(duel.a->levelUpPending);
    EXPECT_EQ(duel.battle.levelUp, nullptr);
    EXPECT_EQ(MusicVolume(), Scaled(60));
    const auto lines = trace.Lines();
    // Gives the position of a line, or the number of lines if it is not there. The last check
    // proves that "levelup 3 6" exists; the two before it put the sounds at smaller positions, so
    // they exist too.
    const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at("se 70023"), at("se 70002"));
    EXPECT_LT(at("se 70002"), at("levelup 3 6"));
    EXPECT_LT(at("levelup 3 6"), static_cast<long>(lines.size()));

    // At the last level before the cap the wrap leaves nothing pending.
    Duel capped;
    // This duel skips Set and starts in the count-up phase, with the fighters set by hand. One
    // frame takes 99 to 100 and wraps it to 0; the 50 points left of the 150 are dropped, because
    // the unit reaches its last level.
    capped.a->level = 19;
    capped.a->experience = 99;
    capped.a->pendingExp = 150;
    capped.battle.attacker = capped.a.get();
    capped.battle.defender = capped.d.get();
    capped.battle.phase = 1;
    capped.battle.Move();
    EXPECT_EQ(capped.a->experience, 0u);
    EXPECT_EQ(capped.a->pendingExp, 0u);

    // Shown experience above pending (bad save data) never wraps the pending
    // value round.
    Duel bad;
    // The same single step wraps 99 to 0, but taking 100 off a target of 50 would turn the
    // unsigned value into a huge one and the count-up would run on; the target must stop at 0.
    bad.a->experience = 99;
    bad.a->pendingExp = 50;
    bad.battle.attacker = bad.a.get();
    bad.battle.defender = bad.d.get();
    bad.battle.phase = 1;
    bad.battle.Move();
    EXPECT_EQ(bad.a->experience, 0u);
    EXPECT_EQ(bad.a->pendingExp, 0u);
}

// A level-up left on the screen by an earlier battle (its unit gone since) is
// deleted when the next battle is set up: the next level-up is its own.
TEST_F(BattlePhases, ALevelUpLeftFromAnEarlierBattleIsDeleted)
{
    Duel duel;
    auto gone = Duel::Plain(0, 1, 1);
    duel.battle.levelUp = std::make_unique<LevelUp>(gone.get());
    // The unit goes before its level-up does, so from here on the level-up may be deleted but not
    // moved or drawn. Set has to do that before anything else uses it.
    gone.reset();
    Duel::Arm(duel.a.get(), 6);
    Duel::Arm(duel.d.get(), 6);
    duel.Set();
    EXPECT_EQ(duel.battle.levelUp, nullptr);
    FeedHits();
    duel.battle.MakeAttackList();
    while (duel.battle.phase == 0) duel.battle.Move();
    // A single point reaches 100, so this battle must make a level-up of its own, for the
    // attacker, which ends at level 6.
    duel.a->experience = 99;
    duel.a->pendingExp = 100;
    Feed(std::vector<int>(8, 0));
    Run(duel.battle);
    EXPECT_TRUE(duel.battle.done);
    EXPECT_EQ(duel.a->level, 6);

    // One still on the screen when the battle goes is deleted with it (the
    // sanitizer build sees a leak otherwise).
    Duel left;
    left.battle.levelUp = std::make_unique<LevelUp>(left.a.get());
}

TEST_F(BattlePhases, ACappedUnitOnlyWaits)
{
    Duel duel;
    Duel::Arm(duel.a.get(), 6);
    Duel::Arm(duel.d.get(), 6);
    // Level and cap are made equal before the strikes, because the experience is worked out there:
    // a unit at its cap gets no target, and just the 60 frames of the wait remain.
    duel.a->level = duel.a->levelCap = 20;
    duel.a->experience = 0;
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    while (duel.battle.phase == 0) duel.battle.Move();
    EXPECT_EQ(duel.a->pendingExp, 0u);
    EXPECT_EQ(Run(duel.battle), 60);
    EXPECT_EQ(duel.a->experience, 0u);
}

TEST_F(BattlePhases, AFallenPlayerUnitGainsAndDropsNothing)
{
    TraceFile trace;
    Duel duel;
    Duel::Arm(duel.a.get(), 1);
    // The counter is far stronger than the attacker's 30 HP, so the unit that started the battle
    // is the one that falls.
    Duel::Arm(duel.d.get(), 60);
    duel.a->defeatLine = "まだ……"_sj;
    // The winner carries an item marked to drop. Nothing may come of it, since a drop belongs to a
    // defeated computer unit and this one lives.
    duel.d->items.front()->dropFlag = 1;
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    std::vector<int> phases;
    while (duel.battle.phase == 0) duel.battle.Move();
    EXPECT_EQ(duel.a->HP, 0u);
    EXPECT_EQ(duel.battle.phase, 2);
    EXPECT_EQ(MusicVolume(), Scaled(20));
    duel.battle.Move();
    ASSERT_NE(duel.battle.message, nullptr) << "the defeat line";
    Run(duel.battle, 5000, &phases);
    // The battle ends out of phase 3 without entering phase 1, the count-up, as the fallen unit
    // has no experience to show.
    EXPECT_EQ(phases, (std::vector<int>{2, 3}));
    EXPECT_EQ(MusicVolume(), Scaled(60)) << "restored after the line";
    EXPECT_EQ(duel.battle.droppedItem, nullptr);
    EXPECT_EQ(duel.a->experience, 0u);
    const auto lines = trace.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "se 70013"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "se 70014"), lines.end());

    // The lord's fall silences the music and keeps it so.
    Duel lord;
    // Character 0 is the lord. The other fall lowers the music to 51 and brings it back to 153;
    // here it must still be at 0 when the battle is done.
    lord.a->charaId = 0;
    Duel::Arm(lord.a.get(), 1);
    Duel::Arm(lord.d.get(), 60);
    lord.Set();
    FeedHits();
    lord.battle.MakeAttackList();
    Run(lord.battle);
    EXPECT_EQ(MusicVolume(), 0);
}

TEST_F(BattlePhases, DropsOfADefeatedComputerUnit)
{
    struct Case {
        const char* what;
        const char* dropName;
        bool flagged;
        // Code of the sword in the defender's hand. It decides whether the personal sword itself
        // is dropped (95) or a new item of code 2 takes its place.
        int equippedCode;
        int droppedCode; // -1 nothing
        bool kept;       // the flagged item is the dropped one
    };
    const Case cases[] = {
        {"a flagged item", "きずぐすり"_sj, true, 1, 50, true},
        {"nothing flagged", "きずぐすり"_sj, false, 1, -1, false},
        {"the sword under code 95", ITEM_PERSONAL_SWORD, true, 95, 50, true},
        {"the sword under anything else", ITEM_PERSONAL_SWORD, true, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Duel duel;
        Duel::Arm(duel.a.get(), 60);
        Duel::Arm(duel.d.get(), 1, 30, "てつの剣"_sj, c.equippedCode);
        auto* drop = new Item(50, c.dropName, 100, 6, 0, 1);
        drop->dropFlag = c.flagged ? 1 : 0;
        duel.d->AddItem(drop);
        duel.Set();
        FeedHits();
        duel.battle.MakeAttackList();
        std::vector<int> phases;
        Run(duel.battle, 5000, &phases);
        // Phase 3 is passed through in each row, also when nothing is flagged, and the survivor's
        // count-up comes after it.
        EXPECT_EQ(phases, (std::vector<int>{0, 2, 3, 1}));
        if (c.droppedCode < 0) {
            EXPECT_EQ(duel.battle.droppedItem, nullptr);
            EXPECT_TRUE(duel.d->HasItem(c.dropName));
            continue;
        }
        ASSERT_NE(duel.battle.droppedItem, nullptr);
        EXPECT_EQ(duel.battle.droppedItem->code, c.droppedCode);
        // (A new item may take the deleted sword's address: compare names.)
        EXPECT_EQ(duel.battle.droppedItem->name == c.dropName, c.kept);
        // The flagged item leaves the fallen unit's list in both cases, whether it is handed over
        // itself or replaced by the new item.
        EXPECT_FALSE(duel.d->HasItem(c.dropName));
        // Out of the unit's list, the dropped item is no longer deleted with the unit, so the test
        // has to do it.
        delete duel.battle.droppedItem;
    }
}

// The doubling unit's weapon has a single use and breaks on its first strike, so the second one
// planned for it cannot take place. Might 1 keeps both units alive through all three strikes;
// otherwise a defeat could shorten the battle instead.
TEST_F(BattlePhases, ABrokenWeaponDropsItsDoubledStrike)
{
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        Duel duel;
        Duel::Arm(duel.a.get(), 1, side == 1 ? 1 : 30);
        Duel::Arm(duel.d.get(), 1, side == -1 ? 1 : 30);
        (side == 1 ? duel.a : duel.d)->speed = 12;
        duel.Set();
        // Speed 12 against 5 is well past the lead of 4 needed to double, so the side under test
        // is the one that doubles.
        ASSERT_EQ(duel.battle.doubling, side);
        FeedHits();
        duel.battle.MakeAttackList();
        // The list is made with the second strike in it; that strike is taken out while the battle
        // runs, when the weapon breaks.
        ASSERT_EQ(duel.battle.strikes.size(), 3u);
        Run(duel.battle);
        EXPECT_EQ(duel.battle.strikes.size(), 2u);
        EXPECT_TRUE(duel.battle.secondStrikeDropped);
        const std::string broken = side == 1 ? "てつの剣"_sj : "";
        // The breaking strike is the first of its unit: index 0 for the attacker, index 1 for the
        // defender, who strikes second.
        EXPECT_EQ(duel.battle.strikes[side == 1 ? 0 : 1]->brokenWeaponName, broken)
            << "only a player unit's weapon is named";
    }
}

TEST_F(BattlePhases, TwoComputerUnitsShowTheGaugeAndWaitAsEveryBattle)
{
    // A computer unit's staff on another: nobody of the player's side. The
    // battle still draws the gauge and waits its 60 frames; no experience
    // counts up.
    Duel duel;
    duel.a->side = 1;
    Duel::Arm(duel.a.get(), 3);
    Duel::Arm(duel.d.get(), 3);
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    // Recording has to start before Draw, which calls the script function.
    Record("DrawEx");
    while (duel.battle.phase == 0 && !duel.battle.done) duel.battle.Move();
    ASSERT_EQ(duel.battle.phase, 1);
    duel.battle.Draw();
    EXPECT_EQ(Recorded("DrawEx").size(), 1u);
    int frames = 0;
    while (!duel.battle.done && frames < 200) {
        duel.battle.Move();
        ++frames;
    }
    EXPECT_TRUE(duel.battle.done);
    EXPECT_EQ(duel.battle.waitCounter, 60);
    // The wait alone: any count-up would add a frame for each point.
    EXPECT_EQ(frames, 60) << "the 60-frame wait";
}

TEST_F(BattlePhases, TheArenaEndsWithoutExperience)
{
    Duel duel;
    Duel::Arm(duel.a.get(), 3);
    Duel::Arm(duel.d.get(), 3);
    // Map 100 is the arena. The strikes still work out a target, as the last check shows, but the
    // count-up is skipped and the battle ends in phase 1.
    duel.Set(false, false, 100);
    FeedHits();
    duel.battle.MakeAttackList();
    Run(duel.battle);
    EXPECT_TRUE(duel.battle.done);
    EXPECT_EQ(duel.battle.phase, 1);
    EXPECT_EQ(duel.a->experience, 0u);
    EXPECT_GT(duel.a->pendingExp, 0u);
}

TEST_F(BattlePhases, ATrioShoutsBeforeItsStrikes)
{
    Duel duel;
    duel.a->charaId = 13;
    Duel::Arm(duel.a.get(), 1);
    Duel::Arm(duel.d.get(), 1);
    duel.Set(false, true);
    FeedHits();
    duel.battle.MakeAttackList();
    // MakeAttackList itself starts a trio attack in phase 4, in place of phase 0, so the shout
    // comes ahead of the first strike without any call by the owner.
    EXPECT_EQ(duel.battle.phase, 4);
    duel.battle.Move();
    ASSERT_NE(duel.battle.message, nullptr);
    EXPECT_EQ(duel.battle.strikes[0]->frameCounter, 0) << "no strike during the shout";
    std::vector<int> phases;
    Run(duel.battle, 5000, &phases);
    EXPECT_EQ(phases.front(), 4);
    EXPECT_EQ(phases[1], 0);
}

// ---------------------------------------------------------------------------
// The drawn battle.

TEST_F(BattlePhases, DrawHPBarArgumentsAndDrawEx)
{
    Duel duel;
    Duel::Arm(duel.a.get(), 6);
    duel.Set();
    FeedHits();
    // Row 5 is at 5 * 64 - 100 = 220, above the limit of 240. The height is kept by
    // MakeAttackList, so the camera can go back to 0 before the drawing without changing it.
    gCameraY = 100; // the defender's row 5 in the upper half
    duel.battle.MakeAttackList();
    gCameraY = 0;
    Record("DrawHPBar");
    Record("DrawEx");
    duel.battle.Draw();
    const auto calls = Recorded("DrawHPBar");
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 16u);
    EXPECT_EQ(calls[0][0], "120");
    // The windows keep clear of the defender: it stands high, so they are drawn low, at 320. When
    // a message takes the lower screen they move to 20, whatever the defender's height.
    EXPECT_EQ(calls[0][1], "320") << "the defender stands high";
    EXPECT_EQ(calls[1][0], "320");
    EXPECT_EQ(calls[0][9], "true");
    EXPECT_EQ(calls[1][10], "0") << "no counter: the defender shows nothing";
    EXPECT_EQ(calls[1][11], "0");
    EXPECT_EQ(calls[0][13], "false");
    EXPECT_EQ(calls[1][13], "true");
    EXPECT_EQ(calls[0][14], "false") << "animation off";
    EXPECT_EQ(calls[0][15], "てつの剣"_sj);
    EXPECT_EQ(calls[1][15], "");
    EXPECT_TRUE(Recorded("DrawEx").empty());
    // The gauge belongs to the count-up, so setting the phase by hand is enough to have it drawn;
    // it gets the shown value and the target.
    duel.battle.phase = 1;
    duel.a->experience = 7;
    duel.a->pendingExp = 19;
    duel.battle.Draw();
    EXPECT_EQ(Recorded("DrawEx"), (std::vector<std::vector<std::string>>{{"7", "19"}}));

    // While a message window covers the lower screen (the owner's, or the
    // battle's own defeat line) the windows stand above it.
    duel.battle.messageOver = true;
    // Recording again starts a new list, so the checks see the calls of the next Draw alone.
    Record("DrawHPBar");
    duel.battle.Draw();
    for (const auto& call : Recorded("DrawHPBar")) EXPECT_EQ(call[1], "20");
    duel.battle.messageOver = false;
    duel.battle.phase = 2;
    duel.battle.message = std::make_unique<MessageWaku>("……"_sj);
    Record("DrawHPBar");
    duel.battle.Draw();
    ASSERT_EQ(Recorded("DrawHPBar").size(), 2u);
    for (const auto& call : Recorded("DrawHPBar")) EXPECT_EQ(call[1], "20");
}

// The level-up screen's opaque ground hides the HP windows and the gauge
// below it: they are not drawn, unless something of them would show.
TEST_F(BattlePhases, WhatTheLevelUpScreenHidesIsNotDrawn)
{
    Duel duel;
    Duel::Arm(duel.a.get(), 6);
    duel.Set();
    FeedHits();
    duel.battle.MakeAttackList();
    duel.battle.phase = 1;
    // 60 is the end of the wait, from which the level-up screen is up. With the phase and the
    // pending flag set by hand, Draw finds the state that a battle reaches after its count-up.
    duel.battle.waitCounter = 60;
    duel.a->levelUpPending = 1;
    duel.battle.levelUp = std::make_unique<LevelUp>(duel.a.get());
    struct Case {
        const char* what;
        bool messageOver;
        const char* nameWidth;    // GetTextDrawWidth's answer, or none (the real one)
        const char* covers;       // LevelUpCovers' answer, or none (the script's)
        std::size_t bars, gauges; // DrawHPBar and DrawEx calls
    };
    const Case cases[] = {
        {"under the ground", false, nullptr, nullptr, 0, 0},
        {"the windows above a message", true, nullptr, nullptr, 2, 0},
        {"a name running past the ground (the right window's)", false, "300", nullptr, 1, 0},
        {"a screen that covers nothing", false, nullptr, "0", 2, 1},
    };
    // Record replaces the script's global functions, so the real two are kept in a table and put
    // back at the start of each row. Otherwise the answer recorded for one row would still hold in
    // the next.
    ASSERT_EQ(luaL_dostring(gLuaGeneric, "kept = {GetTextDrawWidth, LevelUpCovers}"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(luaL_dostring(gLuaGeneric, "GetTextDrawWidth, LevelUpCovers = kept[1], kept[2]"), 0);
        duel.battle.messageOver = c.messageOver;
        if (c.nameWidth != nullptr) Record("GetTextDrawWidth", c.nameWidth);
        if (c.covers != nullptr) Record("LevelUpCovers", c.covers);
        Record("DrawHPBar");
        Record("DrawEx");
        Record("DrawLevelUp", "0");
        duel.battle.Draw();
        EXPECT_EQ(Recorded("DrawHPBar").size(), c.bars);
        EXPECT_EQ(Recorded("DrawEx").size(), c.gauges);
        EXPECT_EQ(Recorded("DrawLevelUp").size(), 1u);
    }
    // Before its wait is over the screen is not up: everything is drawn.
    duel.battle.messageOver = false;
    // One frame short of the wait. The level-up object exists already, so its mere presence must
    // not hide the windows and the gauge.
    duel.battle.waitCounter = 59;
    Record("DrawHPBar");
    Record("DrawEx");
    duel.battle.Draw();
    EXPECT_EQ(Recorded("DrawHPBar").size(), 2u);
    EXPECT_EQ(Recorded("DrawEx").size(), 1u);
}

// A whole battle with animation on, between the lord and a mercenary of the
// demo cast on map 1, in both languages; frames captured to
// test-tmp/battle-frames/ at the first impact, in the count-up and on the
// level-up screen.
class BattleScene : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    GameOptions Options() const override { return {.language = GetParam(), .sounds = true}; }
    void SaveFrame(const std::string& name) const
    {
        const auto dir = std::filesystem::path(TAVRIN_TEST_TMP) / "battle-frames";
        std::filesystem::create_directories(dir);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        // A failed ASSERT leaves this helper alone, not the test that called it; the battle goes
        // on and the test is still marked as failed.
        ASSERT_TRUE(kit::test::ReadFrame(rgba, w, h));
        const std::string file = (GetParam() == 1 ? "en-" : "ja-") + name + ".png";
        ASSERT_TRUE(kit::test::WritePng((dir / file).string(), rgba, w, h));
    }
    // Any pixel of the box that is not black.
    static bool Lit(int x0, int y0, int x1, int y1)
    {
        // Looks at every second pixel in both directions, which is enough for a window and saves
        // reads. 0x000000FF is opaque black, the state after ClearDrawScreen.
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2)
                if (kit::test::ReadPixel(x, y) != 0x000000FFu) return true;
        return false;
    }
};

TEST_P(BattleScene, AWholeBattleDrawn)
{
    gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, 1);
    gSystemSettei->SetValue(SystemSettei::GAME_SPEED, 0);
    TraceFile trace;
    // Declared before the battle, which keeps a pointer to it, so the map is still there when the
    // battle is destroyed.
    MapState map(1);
    auto lord = MakeUnit("ラディス"_sj, 5);
    auto foe = MakeUnit("傭兵"_sj, 1);
    ASSERT_TRUE(lord && foe);
    foe->side = 1;
    lord->mapX = 5, lord->mapY = 10;
    foe->mapX = 6, foe->mapY = 10;
    lord->battleAppearance = foe->battleAppearance = 1;
    lord->AddItem(new Item(1)); // an iron sword: story units start with none
    // Called after AddItem, so that the lord has a weapon to choose; the 1 is the distance between
    // the two neighbouring cells.
    lord->EquipItemForKyori(1, false);
    foe->EquipItemForKyori(1, false);
    // Ten points below the wrap, so this one battle brings the count-up past 95, where a frame is
    // captured, and on into a level-up.
    lord->experience = 90;
    const int cameraY = gCameraY;
    gCameraY = 400;
    double cx = 0, cy = 0;
    AttackState battle(&map, &cx, &cy);
    battle.SetBattle(lord.get(), foe.get(), {lord.get(), foe.get()}, nullptr, 1, false, false);
    Feed({0, 99, 99, 0, 99, 0, 99});
    battle.MakeAttackList();
    gCameraY = cameraY;
    ASSERT_FALSE(battle.strikes.empty());
    EXPECT_EQ(battle.framesPerStrike, 127);
    EXPECT_EQ(battle.startDelay, 30);

    // Each picture is taken once. The flags also tell at the end that all three moments came up
    // before the frame limit.
    bool impact = false, countUp = false, levelUp = false;
    for (int frame = 0; frame < 3000 && !battle.done; ++frame) {
        gPadState = frame % 2 == 0 ? PAD_DECIDE : 0;
        if (gPadState == 0) gDecideLock = 0;
        battle.Move();
        ClearDrawScreen();
        battle.Draw();
        const AttackField* first = battle.strikes.front();
        // Three frames after the impact, when the hit can be seen in the picture. The counter is
        // compared for equality, which works because the battle is looked at after each single
        // Move.
        if (!impact && battle.phase == 0 && first->frameCounter == first->impactFrame + 3) {
            impact = true;
            SaveFrame("first-impact");
            EXPECT_TRUE(Lit(130, 330, 300, 400)) << "the attacker's HP window, lower left";
        }
        if (!countUp && battle.phase == 1 && lord->experience == 95) {
            countUp = true;
            SaveFrame("count-up");
        }
        if (!levelUp && battle.levelUp != nullptr && battle.levelUp->displayFinished) {
            levelUp = true;
            SaveFrame("level-up");
        }
    }
    gPadState = 0;
    gDecideLock = 0;
    EXPECT_TRUE(battle.done);
    EXPECT_TRUE(impact);
    EXPECT_TRUE(countUp);
    EXPECT_TRUE(levelUp);
    EXPECT_EQ(lord->level, 6);
    const auto lines = trace.Lines();
    // Character 0 is the lord, 6 the level reached.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "levelup 0 6"), lines.end());
    EXPECT_TRUE(Boxes().empty());
}

// The parameter is the language option: 0 gives the files starting with "ja-", 1 those starting
// with "en-", so the two runs do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(BothLanguages, BattleScene, ::testing::Values(0, 1));
