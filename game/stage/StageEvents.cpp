// The map scene's side of the label hand-over: a scenario label or a stage
// event asked of the story scene, which runs that part of its text while the
// map waits, then lets the battle go on where it stopped. Also the stage
// check of every frame: defeat, the rout of the first map and the scripted
// moments of each map.
#include "stage/StageState.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Exlorn.h"
#include "ExlornGuard.h"

#include "core/GameFunctions.h"
#include "core/SoundIds.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "stage/StageEventNames.h"

using exlorn::Form;

namespace {

// Talk flags share storage with the map state values: flag 1507 is value 7 of the current map.
constexpr int kTalkFlagBase = 1500;
// Stands for every unit not on the player's side in IsCharaAlive.
constexpr int kAnyEnemy = 200;
// Passed to IsBossBattle and IsBossDefeated in place of a character id. IsCharaAlive has no branch
// for it and would look it up as an ordinary unit.
constexpr int kAnyFighter = 201;
// Music once a map has no enemy left.

bool EquippedCode(const Person* p, int code)
{
    return p != nullptr && p->equipped != nullptr && p->equipped->code == code;
}

// The match is by item name, where EquippedCode goes by item code. A unit with nothing equipped
// does not match.
bool EquippedMap21Spell(const Person* p)
{
    if (p == nullptr || p->equipped == nullptr) return false;
    const std::string& name = p->equipped->name;
    return name == std::string(kMap21SpellA) || name == std::string(kMap21SpellB);
}

} // namespace

// Defeat is judged first, then the rout of map 0, then the events in rising number, so a lost map
// never starts a scene. A returned event is not marked done here; ExeStageEvent does that, and
// until it runs the same number can be returned again.
int StageState::CheckStageEvent()
{
    return exlorn::Guard(Form::A, "StageState::CheckStageEvent", [&]() -> int {
        const int m = MapId();
        if (ModeHas(kRests)) {
            const Person* leader = GetPersonFromId(0);
            if (leader == nullptr || leader->shownHP == 0) return kGameOver;
            // The second argument decides what a missing unit means. With true, a unit that cannot
            // be found counts as fallen, so the map is lost; with false, as on maps 13 and 14, it
            // counts as standing.
            if (m == 6 && !IsCharaAlive(kMap6RescueChara, true)) return kGameOver;
            if (m == 10 && (turn >= 21 || !IsCharaAlive(30, true))) return kGameOver;
            if ((m == 13 || m == 14) && !IsCharaAlive(17, false)) return kGameOver;
            if (!IsCharaAlive(kAnyEnemy, true)) {
                if (m == 0) return kStageClear;
                // Both comparisons must be taken before the tracks are overwritten. Once both
                // tracks are set they come out false, so the music starts once and is not
                // restarted on each later check. Only a change to the track of the running phase
                // is played.
                const bool playerChanged = playerMusic != kBgmNoEnemy;
                const bool enemyChanged = enemyMusic != kBgmNoEnemy;
                playerMusic = enemyMusic = kBgmNoEnemy;
                if ((playerChanged && phase == 1) || (enemyChanged && phase == 0))
                    PlaySound(kBgmNoEnemy, "SND", 0, false);
            }
        }
        // The event records exist for map ids 0..29 only: elsewhere an event
        // could never be marked done and would fire on every frame.
        if (m < 0 || m >= kGridMaps) return kNoStageEvent;
        // One event is returned per check, the lowest first; others that are due wait for a later
        // check. Events already done are skipped before StageEventFires is asked, because asking
        // can itself change the map.
        for (int n = 0; n < kGridValues; ++n) {
            if (GetEventDone(m, n) != 0) continue;
            if (StageEventFires(m, n)) return n;
        }
        return kNoStageEvent;
    });
}

// More than a test: some cases write map state, change terrain or close other events. A case that
// does its work and returns false acts without a scene, since only a true answer gives
// CheckStageEvent a number to return.
bool StageState::StageEventFires(int m, int n)
{
    // On the other maps, events 0 and 1 are the boss's battle and the boss's fall. Maps 2 and 19
    // give these numbers their own conditions below.
    if (m != 2 && m != 19) {
        if (n == 0 && IsBossBattle(kAnyFighter)) return true;
        if (n == 1 && IsBossDefeated(kAnyFighter)) return true;
    }
    const bool normal = ModeHas(kRests);
    const bool battling = ModeHas(kBattleRuns);
    auto markDone = [&](int other) { SetEventDone(m, other, 1); };
    switch (m) {
    case 2:
        if (n == 0) return IsBossBattle(53);
        if (n == 1) return IsBossBattle(kAnyFighter);
        if (n == 2) return IsBossDefeated(kAnyFighter);
        return false;
    case 5:
        // Events 2 and 3 exclude each other: the first to fire marks the other done, so the turn 2
        // scene and the scene for a loss among 25, 28 and 29 never both play.
        if (n == 2 && normal && turn == 2 && phase == 0) {
            markDone(3);
            return true;
        }
        if (n == 3 && normal && (!IsCharaAlive(25, true) || !IsCharaAlive(29, true) || !IsCharaAlive(28, true))) {
            markDone(2);
            return true;
        }
        return false;
    case 10:
        if (n == 2) {
            const Person* general = GetPersonFromId(115);
            if (general == nullptr || units == nullptr) return false;
            for (const Person* p : *units) {
                if (p->side == 0 && p->shownHP > 0 && GetKyoriOfPerson(p, general) <= 6) return true;
            }
        }
        return false;
    case 11: return n == 2 && normal && turn == 5 && phase == 0;
    case 14: return n == 2 && terrain != nullptr && terrain->GetMasChikei(19, 17, true) == 0;
    case 16:
        if (n == 2) {
            const Person* p = GetPersonFromId(45);
            return p != nullptr && p->side != 0 && IsInBattle(45);
        }
        // This never returns true, so the event is not marked done and the state can switch both
        // ways: 0 with the bell, 2 without. Giving the bell away turns 0 into 2, and getting it
        // back restores 0. Any other value is left alone.
        if (n == 10) {
            // The brothers' state follows whether each holds the bell.
            const int brothers[2] = {42, 43};
            for (int index = 0; index < 2; ++index) {
                const Person* p = GetPersonFromId(brothers[index]);
                if (p == nullptr) continue;
                const int value = GetMapStateValue(m, index);
                const bool bell = p->HasItem(kWardingBell);
                if (value == 2 && bell) SetMapStateValue(m, index, 0);
                else if (value == 0 && !bell) SetMapStateValue(m, index, 2);
            }
        }
        return false;
    case 17: {
        // Row n - 3 belongs to event n: event 3 watches cell (6, 40) and event 11 watches (12,
        // 16). The range check below keeps the row within 0 to 8.
        static const int kSwitches[9][2] = {{6, 40},  {6, 34},  {6, 28},  {6, 22}, {18, 40},
                                            {18, 34}, {18, 28}, {18, 22}, {12, 16}};
        if (n < 3 || n > 11 || !normal || terrain == nullptr) return false;
        return terrain->GetMasIndex2(kSwitches[n - 3][0], kSwitches[n - 3][1]) == 3000;
    }
    case 18:
        // VisitMove sets a visited village's cell to 0, which is what this looks for. The other
        // cell is then cleared too, so its event must be marked done or that clearing would set it
        // off. Event 3 mirrors this.
        if (n == 2 && normal && terrain != nullptr && terrain->GetMasIndex3(3, 31) == 0) {
            terrain->SetMasIndex(3, 3, 12, 0);
            markDone(3);
            return true;
        }
        if (n == 3 && normal && terrain != nullptr && terrain->GetMasIndex3(3, 12) == 0) {
            terrain->SetMasIndex(3, 3, 31, 0);
            markDone(2);
            return true;
        }
        if (n == 4 && IsNamedInBattle(kMap18Troop)) {
            markDone(2);
            return true;
        }
        return false;
    case 19: {
        // True from the first fallen rider, not when the whole troop is gone, because
        // IsNamedEnemyAlive turns false at a single loss.
        const bool troopFallen = !IsNamedEnemyAlive(kMap19Troop, true);
        const Person* seven = GetPersonFromId(7);
        const bool sevenStands = seven != nullptr && seven->HP > 0;
        switch (n) {
        case 0: return battling && IsBossBattle(6) && !troopFallen;
        case 1: return battling && IsBossBattle(6) && troopFallen;
        case 2:
            if (normal && sevenStands && seven->side == 0 && troopFallen) {
                SetMapStateValue(m, 0, 1);
                SetMapStateValue(m, 1, 1);
                return true;
            }
            return false;
        case 3:
            // The counterpart of event 2 for when character 7 is not on the player's side. It has
            // no scene, so ExeStageEvent never runs for it and it must mark itself done.
            if (normal && sevenStands && seven->side != 0 && troopFallen) {
                SetMapStateValue(m, 0, 1);
                SetMapStateValue(m, 1, 0);
                markDone(3);
            }
            return false;
        case 4: return battling && IsBossDefeated(kAnyFighter);
        case 5: return battling && IsBossBattle(kAnyFighter) && !troopFallen && IsInBattle(6);
        case 6: return battling && IsBossBattle(kAnyFighter) && troopFallen && IsInBattle(6);
        default: return false;
        }
    }
    case 20:
        if (n == 2 && normal && units != nullptr) {
            for (const Person* p : *units) {
                if (p->side != 0 || p->HP == 0) continue;
                const int x = static_cast<int>(p->mapX), y = static_cast<int>(p->mapY);
                // Distance is counted in steps along the grid. A unit at (20, 21) is 3 + 3 = 6
                // from (23, 24) and fires the event; at (20, 20) it is 7, and 11 from (12, 23), so
                // it does not.
                if (std::abs(x - 23) + std::abs(y - 24) <= 6 || std::abs(x - 12) + std::abs(y - 23) <= 6) return true;
            }
        }
        // Another silent event: once its conditions hold it clears value 2 and closes itself.
        // Values 0 and 1 can also be written through SetTalkFlag as flags 1500 and 1501.
        if (n == 10 && normal) {
            const Person* p = GetPersonFromId(24);
            if (p != nullptr && p->HP >= 1 && p->HP <= 10 && GetMapStateValue(m, 0) == 1 &&
                GetMapStateValue(m, 1) == 1 && GetEventDone(m, 0) != 0) {
                SetMapStateValue(m, 2, 0);
                markDone(10);
            }
        }
        return false;
    case 21: {
        if (!battling) return false;
        // The shadow dragon's forms that have fallen, by what they held.
        auto fallenHolding = [&](int code) {
            int count = 0;
            if (units == nullptr) return 0;
            for (const Person* p : *units) {
                if (p->charaId == 199 && EquippedCode(p, code) && p->HP == 0) ++count;
            }
            return count;
        };
        switch (n) {
        case 2: return IsInBattle(199);
        case 3:
            // Asked before 5 and 6, so when the orb's holder has fallen, the scenes for the first
            // and second fallen breath holder are dropped if they have not played yet.
            if (fallenHolding(kTrueShadowOrbCode) > 0) {
                markDone(5);
                markDone(6);
                return true;
            }
            return false;
        case 4: return IsInBattle(17) && IsInBattle(199) && EquippedMap21Spell(GetPersonFromId(17));
        case 5: return fallenHolding(kShadowBreathCode) >= 1;
        case 6: return fallenHolding(kShadowBreathCode) >= 2;
        case 7: return IsInBattle(58) && IsInBattle(199) && EquippedMap21Spell(GetPersonFromId(58));
        default: return false;
        }
    }
    case 22:
        if (n == 2) return battling && IsInBattle(36) && IsInBattle(37);
        if (n == 3) return battling && IsInBattle(38) && IsInBattle(37);
        return false;
    case 24:
        if (n >= 2 && n <= 7) {
            // Event n pairs character 2 with entry n - 2: event 4 needs characters 2 and 11 in the
            // same battle.
            static const int kPartners[6] = {0, 1, 11, 3, 4, 5};
            return battling && IsInBattle(2) && IsInBattle(kPartners[n - 2]);
        }
        // On turns 3, 5, 7 and so on, two entries are queued for the following turn, 4, 6, 8.
        // Without the test on phaseCounter, each check during the banner would queue them again.
        // Returning false keeps the event open for later turns.
        if (n == 10 && ModeHas(kEnemyBanner) && phaseCounter == 1 && turn >= 3 && turn % 2 == 1)
            AddEngun({"火竜 4,5 1 20"_sj, "氷竜 9,7 1 20"_sj}, static_cast<int>(turn) + 1);
        return false;
    default: return false;
    }
}

// When the unit or the whole list is missing, the answer is the opposite of def. For kAnyEnemy,
// def matters only if there is no list.
bool StageState::IsCharaAlive(int charaId, bool def)
{
    if (units == nullptr) return !def;
    if (charaId == kAnyEnemy) {
        for (const Person* p : *units) {
            if (p->side != 0 && p->shownHP > 0) return true;
        }
        return false;
    }
    const Person* p = GetPersonFromId(charaId);
    return p != nullptr ? p->shownHP > 0 : !def;
}

// Answers false as soon as one unit of that name off the player's side has 0 HP, even if others
// still stand. If no such unit is listed, the answer is true.
bool StageState::IsNamedEnemyAlive(const std::string& name, bool flag)
{
    if (!flag || units == nullptr) return true;
    for (const Person* p : *units) {
        if (p->side != 0 && p->name == name && p->HP == 0) return false;
    }
    return true;
}

// The texts are stored as they are, all with the same turn. Nothing is checked for duplicates, so
// a repeated call adds the entries again.
void StageState::AddEngun(const std::vector<std::string>& texts, int turnNumber)
{
    exlorn::Guard(Form::A, "StageState::AddEngun", [&] {
        if (engunList == nullptr) return;
        for (const std::string& text : texts) {
            Engun entry;
            entry.text = text;
            entry.turn = turnNumber;
            engunList->push_back(entry);
        }
    });
}

void StageState::ExeStageEvent(int n)
{
    exlorn::Guard(Form::A, "StageState::ExeStageEvent", [&] {
        char eventLabel[64];
        std::snprintf(eventLabel, sizeof eventLabel, "STAGE_%d", n);
        SetScenarioLabel(eventLabel);
        // VisitMove passes cell values here as well. A village value such as 500 makes the label
        // STAGE_500 but lies beyond the event records, so nothing is marked.
        if (n < kGridValues) SetEventDone(MapId(), n, 1);
    });
}

void StageState::SetScenarioLabel(const std::string& text)
{
    exlorn::Guard(Form::A, "StageState::SetScenarioLabel", [&] {
        if (text == "STAGECLEAR" && units != nullptr) {
            for (Person* unit : *units) {
                if (unit == nullptr || unit->side != 0) continue;
                unit->acted = 0;
                unit->undoAllowed = 1;
            }
        }
        // Person and mode must be saved before they are replaced. There is one slot for each,
        // shared with SetEventLabel, so a second hand-over before the first is restored would save
        // a null person and the label mode.
        savedPerson = currentPerson;
        currentPerson = nullptr;
        savedMode = mode;
        mode = STAGE_SCENARIO_LABEL;
        label = text;
    });
}

void StageState::SetEventLabel(const std::string& text)
{
    exlorn::Guard(Form::A, "StageState::SetEventLabel", [&] {
        savedPerson = currentPerson;
        currentPerson = nullptr;
        savedMode = mode;
        mode = STAGE_EVENT_LABEL;
        label = text;
    });
}

void StageState::SetTalkFlag(int n, int value)
{
    // Only 1500 to 1519 map onto the values 0 to 19; any other number is logged and changes
    // nothing.
    if (n < kTalkFlagBase || n >= kTalkFlagBase + kGridValues) {
        CExlorn log;
        log.WriteLog("StageState::SetTalkFlag: no talk flag " + std::to_string(n) + " (1500-1519); nothing set");
        return;
    }
    SetMapStateValue(MapId(), n - kTalkFlagBase, value);
}
