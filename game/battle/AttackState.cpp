// One battle's set-up and formulas: sides, support partners, terrain, the counter and doubling.
#include "battle/AttackState.h"

#include <string>

#include "battle/AttackField.h"
#include "battle/LevelUp.h"
#include "core/GameFunctions.h"
#include "core/MessageWaku.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "win32/Sjis.h"

namespace {

constexpr int kAnimatedFramesPerStrike = 127;
constexpr double kBattleViewStart = 400.0;

// Frames before the first strike by the game-speed setting 0, 1, 2.
int StartDelayFor(int gameSpeed) { return gameSpeed == 0 ? 30 : gameSpeed == 1 ? 10 : 0; }

// The settings a battle reads; the defaults (animation on, speed 0) without
// settings.
bool BattleAnimationOn() { return gSystemSettei == nullptr || gSystemSettei->Value(SystemSettei::BATTLE_ANIME) != 0; }

// A statistic kept unsigned, for signed sums.
int Signed(unsigned value) { return static_cast<int>(value); }

} // namespace

// The three pointers are borrowed: the destructor leaves them alone, so the terrain model and both
// cursor coordinates must outlive this object. The units stay null until SetBattle stores them.
AttackState::AttackState(MapState* terrainArg, double* cursorXArg, double* cursorYArg)
    : terrain(terrainArg), cursorX(cursorXArg), cursorY(cursorYArg)
{
    destination.x = -1;
    destination.y = -1;
}

AttackState::~AttackState()
{
    // The vector would release only the pointers, so the strikes they point to are deleted by
    // hand. The dropped item is not deleted here because it belongs to the caller.
    for (AttackField* strike : strikes) delete strike;
    message.reset();
    levelUp.reset();
}

// Nothing is cached: each formula gathers afresh, so a change of weapon or cell shows in the next
// answer. It is static so that GetCriticalRate can use it without a battle.
battle::Combatant AttackState::Gather(const Person* unit, MapState* terrain)
{
    battle::Combatant c;
    if (unit == nullptr) return c;
    if (const Item* item = unit->equipped) {
        c.hasItem = true;
        c.itemKind = item->kind;
        c.itemMight = item->might;
        c.itemHit = item->hit;
        c.itemCritical = item->critical;
        c.itemRequiredLevel = item->requiredLevel;
        c.itemName = item->name;
    }
    c.job = unit->GetJob();
    c.strength = Signed(unit->GetStr());
    c.magic = Signed(unit->GetMagic());
    c.skill = Signed(unit->GetSkill());
    // The flag is false here but true in SetBattle's doubling test, so the speed the formulas read
    // and the one that decides doubling come from different calls.
    c.speed = unit->GetAttackSpeed(false);
    c.luck = Signed(unit->GetLuck());
    c.defence = Signed(unit->GetDefence());
    c.magicDefence = unit->GetMagicDefence();
    const int* levels = unit->GetBukiLevels(false);
    // Copies exactly six entries, so the array returned by GetBukiLevels must hold at least that
    // many.
    for (int kind = 0; kind < 6; ++kind) c.bukiLevels[kind] = levels[kind];
    c.chara = unit->charaId;
    c.holdsAioteShield = unit->HasItem("アイオテの盾"_sj);
    // Counts partners per level and ignores other values: levels 1, 3, 3, 0 give one partner of
    // level 1, none of level 2 and two of level 3.
    for (const int level : unit->supportLevels) {
        if (level == 1) ++c.supportLevel1;
        else if (level == 2) ++c.supportLevel2;
        else if (level == 3) ++c.supportLevel3;
    }
    if (terrain != nullptr) {
        const int tile = terrain->GetMasChikeiAt(unit->mapX, unit->mapY, true);
        int recovery = 0;
        std::string name;
        // Only defence and avoid are kept; the recovery and the name are further results of the
        // call that no formula here needs. Without a terrain model both fields keep their
        // defaults.
        MapState::GetChikeiKouka(tile, unit, c.terrainDefence, c.terrainAvoid, recovery, name);
    }
    return c;
}

// Both units must be non-null, since they are dereferenced unchecked. The formulas that compare a
// unit with the attacker, and the two hit rates without parameters, depend on the members stored
// here.
bool AttackState::SetBattle(Person* attackerArg, Person* defenderArg, const std::vector<Person*>& units,
                            ShienkaiwaTable* table, int mapIdArg, bool staffUseArg, bool trioAttackArg)
{
    // 1. The battle's own state.
    this->mapId = mapIdArg;
    // Only the pointer is forgotten, as an item from the last battle is the caller's by now.
    droppedItem = nullptr;
    levelUp.reset(); // left by an earlier battle that ended on its screen
    this->staffUse = staffUseArg ? 1 : 0;
    this->defender = defenderArg;
    this->attacker = attackerArg;
    this->trioAttack = trioAttackArg ? 1 : 0;
    phase = 0;
    frameCounter = 0;
    dropCounter = 0;
    waitCounter = 0;
    done = 0;

    // 2. Support partners within three cells.
    attackerArg->SetSupportList(units, table);
    // Both lists must be fresh before any formula is asked, because Gather counts the support
    // levels straight from the units.
    defenderArg->SetSupportList(units, table);

    // 3. The tiles the two units stand on.
    attackerTile = terrain != nullptr ? terrain->GetMasChikeiAt(attackerArg->mapX, attackerArg->mapY, true) : 0;
    defenderTile = terrain != nullptr ? terrain->GetMasChikeiAt(defenderArg->mapX, defenderArg->mapY, true) : 0;

    // 4.-5. Pace by the settings.
    framesPerStrike = BattleAnimationOn() && !staffUseArg ? kAnimatedFramesPerStrike : 1;
    startDelay = StartDelayFor(Setting(SystemSettei::GAME_SPEED));
    startCounter = 0;
    battleViewX = kBattleViewStart;

    // 6.-8. Distance and doubling (whether or not the defender can counter).
    distance = GetKyoriOfPerson(attackerArg, defenderArg);
    // The result can be -1 while the counter is 0, so code that gives the defender a second strike
    // has to check both.
    doubling = battle::Doubling(attackerArg->GetAttackSpeed(true), defenderArg->GetAttackSpeed(true));

    // 9. The counter.
    const Item* item = defenderArg->equipped;
    // The null test comes first and guards the reads of the item's kind and range; a defender with
    // nothing equipped cannot counter.
    const bool canCounter =
        item != nullptr && battle::CanCounter(true, item->kind, item->minRange, item->maxRange, distance);
    counter = canCounter ? 1 : 0;
    return canCounter;
}

int AttackState::GetHit(const Person* unit, const Person* foe) const
{
    return battle::Hit(Gather(unit, terrain), Gather(foe, terrain));
}

int AttackState::GetAvoid(const Person* unit, const Person*) const { return battle::Avoid(Gather(unit, terrain)); }

int AttackState::GetTokkouRate(const Person* unit, const Person* foe) const
{
    // The trio flag counts only when the unit is the stored attacker, compared by pointer. The
    // defender's strikes are worked out without it.
    return battle::Effectiveness(Gather(unit, terrain), Gather(foe, terrain), trioAttack != 0 && unit == attacker);
}

int AttackState::GetAttackPower(const Person* unit, const Person* foe) const
{
    // Each unit is gathered once and used for both the effectiveness and the power, so the two
    // work from the same values.
    const battle::Combatant u = Gather(unit, terrain);
    const battle::Combatant f = Gather(foe, terrain);
    return battle::AttackPower(u, f, battle::Effectiveness(u, f, trioAttack != 0 && unit == attacker));
}

int AttackState::GetDamage(const Person* unit, const Person* foe) const
{
    const battle::Combatant u = Gather(unit, terrain);
    const battle::Combatant f = Gather(foe, terrain);
    return battle::Damage(u, f, battle::Effectiveness(u, f, trioAttack != 0 && unit == attacker));
}

int AttackState::GetHitRate(const Person* unit, const Person* foe) const
{
    return battle::HitRate(Gather(unit, terrain), Gather(foe, terrain));
}

int AttackState::GetAttackerHitRate() const { return GetHitRate(attacker, defender); }

// Reads the counter flag left by SetBattle, so it answers 0 until a battle has been set up.
int AttackState::GetDefenderHitRate() const { return counter != 0 ? GetHitRate(defender, attacker) : 0; }

int GetCriticalRate(const Person* unit, const Person* foe)
{
    // No terrain model is passed, so the critical rate is worked out with default terrain values
    // whatever cells the units stand on.
    return battle::Critical(AttackState::Gather(unit, nullptr), AttackState::Gather(foe, nullptr));
}

int GetBukiTriangle(const Item* item, const Item* foeItem)
{
    if (item == nullptr || foeItem == nullptr) return 0;
    return battle::Triangle(item->kind, foeItem->kind);
}

bool IsDragonTypeJob(E_Job job) { return battle::IsDragonType(job); }
