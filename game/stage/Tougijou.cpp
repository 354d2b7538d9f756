// The arena: its opponents, weapons and bets, the course of a visit from the
// greeting to the last fight, and its drawing.
#include "stage/Tougijou.h"

#include <climits>
#include <memory>
#include <string>

#include "DxLib.h"
#include "win32/MessageBox.h"
#include "win32/Sjis.h"

#include "battle/AttackState.h"
#include "battle/ItemWaku.h"
#include "core/CommandWaku.h"
#include "core/GameFunctions.h"
#include "core/Globals.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "core/Input.h"
#include "core/Localization.h"
#include "core/LuaHost.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"
#include "core/Trace.h"
#include "rules/CharaData.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/Person.h"

// Runs a visit to the arena as a state machine that Move advances once per frame, from the
// greeting and the yes/no question to rounds fought by a battle object, a payout or a loss, and
// perhaps a further offer. The constructor prepares the first opponent, both weapons and the
// striking order, and a win prepares the next set in the same order. That order matters, because
// the weapons depend on the opponent's power and the striking order holds a raw pointer to the
// opponent. Money changes only when a fight is settled, and the destructor puts back the fighter's
// weapon and the animation setting that the visit replaced.
int gTougijouCount = 0;

namespace {

constexpr int kMaxLevel = 20;

// The candidate groups.
const std::vector<int> kGroupA = {28, 25, 7, 4};
const std::vector<int> kGroupB = {3, 26, 5, 10};
const std::vector<int> kGroupC = {16, 15, 18, 22};
const std::vector<int> kGroupD = {32, 33, 34};

// Duplicates are kept on purpose of the draw: MakeOpponent picks an index, so a class listed twice
// is twice as likely as one listed once.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const std::vector<int>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value) return true;
    return false;
}

// Adds in 64 bits and saturates, so a large purse cannot wrap to a negative one. For example
// 2147483000 + 990 exceeds INT_MAX and becomes 2147483647. A loss is passed as a negative amount,
// widened before it is negated.
int AddMoney(int money, long long amount)
{
    const long long sum = static_cast<long long>(money) + amount;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

void SetBattleAnimation(int value)
{
    if (gSystemSettei != nullptr) gSystemSettei->SetValue(SystemSettei::BATTLE_ANIME, value);
}

// The arena's weapons by class: tiers 1, 2 and 3.
struct WeaponRow {
    std::initializer_list<int> jobs;
    const char* names[3];
};

// GetArenaWeapon takes the first row that lists the class, so a class should stand in one row
// only. The three names are indexed by tier - 1. Classes 30, 32, 33 and 34, which GetCandidates
// can offer, have no row and take the fallback there.
const WeaponRow kWeaponRows[] = {
    {{0, 9, 13, 21}, {"てつの弓"_sj, "はがねの弓"_sj, "ぎんの弓"_sj}},
    {{1, 10, 14, 22, 23, 24, 25}, {"てつの剣"_sj, "はがねの剣"_sj, "ぎんの剣"_sj}},
    {{3, 5, 15, 16, 18, 26, 28}, {"てつの槍"_sj, "はがねの槍"_sj, "ぎんの槍"_sj}},
    {{7, 17, 20}, {"てつの斧"_sj, "はがねの斧"_sj, "ぎんの斧"_sj}},
    {{4, 11, 12}, {"サンダー"_sj, "エルファイアー"_sj, "トロン"_sj}},
    {{27}, {"クインクレイン"_sj, "ファイアーガン"_sj, "エレファント"_sj}},
    {{35}, {"火竜石"_sj, "火竜石"_sj, "火竜石"_sj}},
};

} // namespace

// ---- the arena's power of a unit ----

int Person::GetTougijouPower(const Person* unit)
{
    // The power is one attacking statistic plus defence, magic defence and attack speed, and
    // SetWeapons uses only the difference of two such sums. With strength 8, defence 6, magic
    // defence 2 and speed 7 a unit that is no caster has 23; against an opponent of 30 the
    // difference is -7, which GetTiers turns into tier 3 for the fighter and tier 1 for the
    // opponent.
    if (unit == nullptr) return 0;
    const bool caster = IsOneOf(unit->job, {JOB_MADOUSHI, JOB_KENJA, JOB_SHISAI});
    const int attack = SignedStat(caster ? unit->GetMagic() : unit->GetStr());
    return attack + SignedStat(unit->GetDefence()) + unit->GetMagicDefence() + unit->GetAttackSpeed(false);
}

// ---- construction and destruction ----

Tougijou::Tougijou(MapState* terrainArg, Person* fighterArg, int* moneyArg, double* cursorX, double* cursorY)
    : terrain(terrainArg), fighter(fighterArg), money(moneyArg)
{
    // 1. The arena's own support table: thresholds only, nothing gathered.
    supportTable.SetData();
    for (int a = 0; a < ShienkaiwaTable::kCharas; ++a) {
        for (int b = 0; b < ShienkaiwaTable::kCharas; ++b) {
            supportTable.Points(a, b) = 0;
            for (int k = 0; k < 3; ++k) supportTable.Done(a, b, k) = 0;
        }
    }
    // 2. The yes/no window.
    confirmWindow = std::make_unique<ItemCommandWaku>(IDB_KOMMAND_WAKU, 100, 125, 1, 320, 240, true);
    confirmWindow->ClearCommands();
    confirmWindow->AddCommand("はい"_sj);
    confirmWindow->AddCommand("いいえ"_sj);
    confirmWindow->SetTargetSize(100, 125);
    confirmWindow->cellCount = 1;
    confirmWindow->filled = 1;
    confirmWindow->cursor = 0;
    // 3. The greeting's two pages.
    message = std::make_unique<MessageWaku>(std::vector<std::string>{"よく来たな"_sj, "ここは闘技場だ"_sj});
    // 4. The battle.
    battle = std::make_unique<AttackState>(terrainArg, cursorX, cursorY);
    // 5. The fights are always shown.
    savedBattleAnimation = Setting(SystemSettei::BATTLE_ANIME) != 0 ? 1 : 0;
    // The player's setting has to be read before this line, since afterwards it reads 1 whatever
    // the player chose.
    SetBattleAnimation(1);
    // 6. The first opponent and the weapons.
    if (MakeOpponent()) {
        SetWeapons();
        // 7. Who strikes first.
        DrawOrder();
    } else {
        // Nobody to fight: the arena is over before it began.
        done = 1;
    }
    Trace();
}

Tougijou::~Tougijou()
{
    // Released in this order, before the fighter's own weapon goes back.
    opponent.reset();
    opponentWeapon.reset();
    battle.reset();
    confirmWindow.reset();
    message.reset();
    if (fighter != nullptr) {
        // The fighter's own weapon back; one it can no longer equip leaves it
        // with nothing equipped, never the arena's deleted weapon.
        if (savedWeapon == nullptr || fighter->CanEquip(savedWeapon)) fighter->equipped = savedWeapon;
        else fighter->equipped = nullptr;
    }
    // The arena weapon may go only now: until the block above has run, fighter->equipped can still
    // point at it.
    fighterWeapon.reset();
    SetBattleAnimation(savedBattleAnimation);
}

// ---- the opponent, weapons and bet ----

std::vector<int> Tougijou::GetCandidates(int job)
{
    // The lists are weighted by repetition and none is empty, which MakeOpponent needs for its
    // modulo. Class 24 gets 28, 25, 7, 4, 25, 25, 25, so class 25 fills four of the seven places.
    switch (job) {
    case 0: return {4, 0, 0, 12};
    case 3:
    case 10:
    case 26: return Join({kGroupA, kGroupB, {22}});
    case 4: return Join({kGroupA, {4}, kGroupB, {0}});
    case 5: return Join({{28, 7, 4}, kGroupB, {22}});
    case 7:
    case 25: return Join({kGroupA, kGroupB});
    case 11:
    case 12: return Join({{28, 7, 4, 0}, kGroupB, kGroupC, kGroupD});
    case 13:
    case 21: return {21, 21, 12, 13, 13, 30, 30};
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 22: return Join({kGroupC, kGroupD, {30}});
    case 23: return Join({kGroupA, kGroupB, kGroupC});
    case 24: return Join({kGroupA, {25, 25, 25}});
    case 27: return {27, 27, 11};
    case 35: return Join({kGroupC, kGroupD});
    default: return Join({kGroupA, {25, 25, 3, 26, 10}});
    }
}

int Tougijou::GetDistance(int fighterJob, int opponentJob)
{
    // The bow test comes first, so a bow class on either side gives 2 even when the fighter is a
    // shooter. A shooter as the opponent does not bring the distance to 3; only the fighter's
    // class is tested for that.
    if (IsBowJob(static_cast<E_Job>(fighterJob)) || IsBowJob(static_cast<E_Job>(opponentJob))) return 2;
    if (fighterJob == JOB_SHOOTER) return 3;
    return 1;
}

bool Tougijou::MakeOpponent()
{
    // 1.-3. The level, then the class.
    const std::vector<int> candidates = GetCandidates(fighter->GetJob());
    // The draw adds 0 to 5 levels. A fighter of level 17 with a draw of 5 would meet level 22 and
    // gets 20 instead; a fighter above the cap also meets level 20.
    int level = fighter->level + GetGameRand() % 6;
    if (level > kMaxLevel) level = kMaxLevel;
    // The cast to unsigned keeps the index in range even for a negative draw.
    const int job = candidates[static_cast<unsigned>(GetGameRand()) % candidates.size()];

    // 4. The class name as a unit name of the character table.
    const std::string name = GetJobName(static_cast<E_Job>(job));
    int charaId = 0, levelDataId = 0, imageId = 0, battleWidth = 0, battleHeight = 0, move = 0, motion = 0;
    int animA = 0, animB = 0, rowJob = 0, levelCap = kMaxLevel;
    if (!GetCharaData(name, charaId, levelDataId, imageId, battleWidth, battleHeight, move, motion, animA, animB,
                      rowJob, levelCap)) {
        MessageBoxA(nullptr, name.c_str(), "NO FOUND CHARACTOR ERROR", MB_OK);
        return false;
    }

    // 5.-6. The new unit replaces the previous opponent.
    Person* unit =
        BuildTableUnit(charaId, level, levelDataId, imageId, battleWidth, battleHeight, move, motion, 0, 0, job);
    if (unit == nullptr) {
        MessageBoxA(nullptr, name.c_str(), "NO FOUND CHARACTOR ERROR", MB_OK);
        return false;
    }
    unit->job = job;
    unit->side = 1;
    // Deletes the previous opponent. After a win attacker or defender still points at it, so
    // DrawOrder must run before the battle is set up again. The failure returns above leave the
    // old opponent untouched.
    opponent.reset(unit);

    // 7. Beside the fighter.
    opponent->mapY = fighter->mapY;
    opponent->mapX = fighter->mapX + GetDistance(fighter->GetJob(), opponent->GetJob());
    return true;
}

void Tougijou::GetTiers(int difference, int& fighterTier, int& opponentTier)
{
    // Negative means the fighter is weaker. Differences of -7 and below give tiers 3 and 1, -6 to
    // -1 give 2 and 1, 0 gives 2 and 2, 1 to 6 give 1 and 2, and 7 upwards gives 1 and 3.
    if (difference < -6) {
        fighterTier = 3;
        opponentTier = 1;
    } else if (difference < 0) {
        fighterTier = 2;
        opponentTier = 1;
    } else if (difference == 0) {
        fighterTier = 2;
        opponentTier = 2;
    } else if (difference <= 6) {
        fighterTier = 1;
        opponentTier = 2;
    } else {
        fighterTier = 1;
        opponentTier = 3;
    }
}

void Tougijou::SetWeapons()
{
    const int difference = Person::GetTougijouPower(fighter) - Person::GetTougijouPower(opponent.get());
    // Saved once, before the first win. Later calls find an arena weapon in the fighter's hand,
    // and the test on wins keeps that from being taken for its own, also when it came in unarmed
    // and savedWeapon is still null.
    if (savedWeapon == nullptr && fighter->equipped != nullptr && wins == 0) savedWeapon = fighter->equipped;
    int fighterTier = 0, opponentTier = 0;
    GetTiers(difference, fighterTier, opponentTier);
    // Both new weapons are made before the old ones are deleted, because the fallback in
    // GetArenaWeapon reads the code of the weapon the unit still holds.
    Item* forFighter = GetArenaWeapon(fighter, fighter->GetJob(), fighterTier);
    Item* forOpponent = GetArenaWeapon(opponent.get(), opponent->GetJob(), opponentTier);
    fighterWeapon.reset(forFighter);
    opponentWeapon.reset(forOpponent);
    fighter->equipped = fighterWeapon.get();
    opponent->equipped = opponentWeapon.get();
}

Item* Tougijou::GetArenaWeapon(Person* unit, int job, int tier)
{
    if (tier < 1) tier = 1;
    if (tier > 3) tier = 3;
    for (const WeaponRow& row : kWeaponRows) {
        if (IsOneOf(job, row.jobs)) return new Item(GetItemCodeByName(row.names[tier - 1]));
    }
    // Any other class keeps the kind of what it holds.
    if (unit != nullptr && unit->equipped != nullptr) return new Item(unit->equipped->code);
    return new Item(GetItemCodeByName("てつの剣"_sj));
}

void Tougijou::SetBet()
{
    const int job = opponent != nullptr ? static_cast<int>(opponent->GetJob()) : 0;
    int base = 590;
    if (IsOneOf(job, {JOB_ARCHER, JOB_SOCIAL_KNIGHT, JOB_ARMOR_KNIGHT, JOB_YOUHEI, JOB_PEGASUS_KNIGHT})) base = 690;
    else if (IsOneOf(job, {JOB_MADOUSHI, JOB_SENSHI, JOB_TOUZOKU, JOB_SOLDIER})) base = 590;
    else if (job == JOB_SHOOTER) base = 890;
    else if (IsUpperClassJob(static_cast<E_Job>(job))) base = 890;
    else if (IsDragonJob(static_cast<E_Job>(job))) base = 990;
    // A level 5 fighter against an archer stakes 5 * 10 + 690 = 740. The class lists are tested
    // before the upper class and dragon checks, so a class named in a list keeps that list's base.
    bet = fighter->level * 10 + base;
}

void Tougijou::DrawOrder()
{
    // The two pointers stay as drawn for the whole fight; Move passes them on again for each
    // further round.
    if (GetGameRand() % 2 == 0) {
        attacker = fighter;
        defender = opponent.get();
    } else {
        attacker = opponent.get();
        defender = fighter;
    }
}

// ---- the frame ----

void Tougijou::Say(const std::string& text)
{
    message.reset();
    message = std::make_unique<MessageWaku>(text);
}

void Tougijou::Trace() const
{
    trace::Line("stage arena " + std::to_string(state) + " " + std::to_string(bet) + " " +
                std::to_string(money != nullptr ? *money : 0));
}

void Tougijou::Move()
{
    if (done != 0) return;
    // Taken before the switch so that the end of Move can tell whether this frame changed anything
    // worth tracing.
    const int stateBefore = state;
    const int betBefore = bet;
    const int moneyBefore = money != nullptr ? *money : 0;
    const int funds = moneyBefore;

    switch (state) {
    case MESSAGE:
        message->Move();
        if (message->closed == 0) break;
        // A bet of 0 means that no offer has been made yet, so the greeting is followed by the
        // first offer in the same state. When that closes, or after a win, where VICTORY has
        // already set the bet, the next step is the yes/no window.
        if (bet == 0) {
            SetBet();
            Say(FormatTranslated("掛け金は%dＧになるが、やるかい？"_sj, bet));
        } else {
            state = CONFIRM;
            confirmWindow->SetTargetSize(100, 125);
            confirmWindow->cellCount = 1;
            confirmWindow->filled = 1;
            confirmWindow->cursor = 0;
            confirmWindow->active = 1;
        }
        break;
    case CONFIRM:
        confirmWindow->Move();
        confirmWindow->MoveCommandWaku();
        if (!DecidePressed()) break;
        // Entry 1 is the second command added in the constructor, the refusal. The farewell
        // depends on whether a fight has been won during this visit.
        if (confirmWindow->cursor == 1) {
            state = LEAVE;
            Say(wins != 0 ? "そうか、じゃあな！"_sj : "なんだ冷やかしか。とっとと帰りな"_sj);
        } else if (bet > funds) {
            state = LEAVE;
            Say("掛け金を持ってから来るんだな"_sj);
        } else {
            // Cleared on acceptance, before the battle starts. The stake is not taken here: with
            // 1000 in the purse and a bet of 740, the end is 1740 after a win or 260 after a loss.
            noFightYet = 0;
            Say("おっしゃ、途中でやめる時はキャンセルボタンを押すんだぜ"_sj);
            state = START;
        }
        break;
    case START:
        message->Move();
        if (message->closed == 0) break;
        battle->SetBattle(attacker, defender, units, &supportTable, kArenaMapId, false, false);
        battle->MakeAttackList();
        state = FIGHT;
        break;
    case FIGHT:
        // Only notes the wish to withdraw. It is looked at when the round is over, and after both
        // HP checks, so a round that fells someone is settled as a defeat or a win instead.
        if (gPadState == PAD_CANCEL && withdrawalAsked == 0) withdrawalAsked = 1;
        battle->Move();
        opponent->Move();
        if (battle->done == 0) break;
        if (fighter->HP == 0) {
            Say("残念だったな、掛け金は没収するぜ"_sj);
            if (money != nullptr) *money = AddMoney(*money, -static_cast<long long>(bet));
            state = DEFEAT;
            PlayPreviousSound();
        } else if (opponent->HP == 0) {
            Say(FormatTranslated("おう、なかなかやるじゃないか、ほらよ掛け金の%dＧだ"_sj, bet));
            if (money != nullptr) *money = AddMoney(*money, bet);
            state = VICTORY;
            if (gTougijouCount < INT_MAX) ++gTougijouCount;
            ++wins;
            PlayPreviousSound();
        } else if (withdrawalAsked != 0) {
            Say("おう、降りるのかい、掛け金は没収するぜ"_sj);
            if (money != nullptr) *money = AddMoney(*money, -static_cast<long long>(bet));
            state = DEFEAT;
            PlayPreviousSound();
        } else {
            // Another round in the same order.
            battle->SetBattle(attacker, defender, units, &supportTable, kArenaMapId, false, false);
            battle->MakeAttackList();
        }
        break;
    case VICTORY:
        message->Move();
        if (message->closed == 0) break;
        // The win has been paid already, so a failure here ends the visit without touching the
        // money.
        if (!MakeOpponent()) {
            done = 1;
            break;
        }
        SetWeapons();
        DrawOrder();
        // Needs the new opponent's class, and must come before the text below, which quotes the
        // bet.
        SetBet();
        Say(FormatTranslated("もう一戦やるかい？　掛け金は%dＧだ"_sj, bet));
        state = MESSAGE;
        break;
    case LEAVE:
    case DEFEAT:
        message->Move();
        if (message->closed != 0) done = 1;
        break;
    default: break;
    }

    if (state != stateBefore || bet != betBefore || (money != nullptr ? *money : 0) != moneyBefore) Trace();
}

void Tougijou::Draw()
{
    DrawGraph(0, 0, GeneralImage(100124), FALSE);
    // Without the script host only the panel with the money is skipped; the picture behind it and
    // the current state's window are still drawn.
    if (gLuaGeneric != nullptr) {
        LuaCall(gLuaGeneric, "DrawTougijou", gGenericScriptName)
            .Run(0, GeneralImage(100123), money != nullptr ? *money : 0);
    }
    switch (state) {
    case MESSAGE:
    case LEAVE:
    case VICTORY:
    case START:
    case DEFEAT:
        if (message != nullptr) message->Draw();
        break;
    case CONFIRM:
        confirmWindow->Draw();
        DrawGraph(20, 340, GeneralImage(IDB_MESSAGEWAKU), TRUE);
        break;
    case FIGHT: battle->Draw(); break;
    default: break;
    }
}
