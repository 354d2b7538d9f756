// The map scene's small queries: who takes part in the running battle, cells
// in reach or enterable, items of the army, support conversations, doors.
// None of them changes anything.
#include "stage/StageState.h"

#include <cmath>
#include <string>

#include "battle/AttackState.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"

namespace {

// Character id that stands for any character in the battle queries.
constexpr int kAnyChara = 201;

// Null counts as no boss, so callers can pass a target without testing it first. A bossValue of 19
// fails, 20 passes.
bool IsBoss(const Person* p) { return p != nullptr && p->bossValue >= 20; }

std::string NameOf(int chara)
{
    const char* name = GetCharaName(static_cast<E_Chara>(chara));
    return name != nullptr ? name : "";
}

} // namespace

bool StageState::IsInBattle(int charaId) const
{
    if (!ModeHas(kBattleRuns) || currentPerson == nullptr) return false;
    const Person* target = currentPerson->target;
    // The two fighters are currentPerson and its target; a missing target just leaves one to
    // compare.
    return currentPerson->charaId == charaId || (target != nullptr && target->charaId == charaId);
}

bool StageState::IsNamedInBattle(const std::string& name) const
{
    if (!ModeHas(kBattleRuns) || currentPerson == nullptr) return false;
    // With character 120 or 121 as currentPerson the answer is false even if the target bears the
    // name.
    if (currentPerson->charaId == 120 || currentPerson->charaId == 121) return false;
    const Person* target = currentPerson->target;
    return currentPerson->name == name || (target != nullptr && target->name == name);
}

bool StageState::IsBossBattle(int charaId) const
{
    if (!ModeHas(kBattleRuns) || currentPerson == nullptr) return false;
    const Person* target = currentPerson->target;
    // One boss among the two is enough, and charaId may name either fighter: an ordinary unit
    // facing a boss matches with its own id.
    if (!IsBoss(currentPerson) && !IsBoss(target)) return false;
    return charaId == kAnyChara || currentPerson->charaId == charaId ||
           (target != nullptr && target->charaId == charaId);
}

bool StageState::IsBossDefeated(int charaId) const
{
    // Only once the strikes and the defeat line are over: the item-drop phase.
    if (!ModeHas(kBattleRuns) || currentPerson == nullptr || battle == nullptr || battle->phase != 3) return false;
    const Person* target = currentPerson->target;
    const Person* fallenBoss = nullptr;
    // A boss at zero shown hit points is the condition; charaId below can still be the survivor's.
    if (IsBoss(currentPerson) && currentPerson->shownHP == 0) fallenBoss = currentPerson;
    else if (IsBoss(target) && target->shownHP == 0) fallenBoss = target;
    if (fallenBoss == nullptr) return false;
    return charaId == kAnyChara || currentPerson->charaId == charaId ||
           (target != nullptr && target->charaId == charaId);
}

bool StageState::IsInMoveRange(const Person* unit, int x, int y) const
{
    if (unit == nullptr) return false;
    // Reads the list as it stands and computes nothing, so an empty list gives false.
    for (const Zahyou& cell : unit->moveCells) {
        if (cell.x == x && cell.y == y) return true;
    }
    return false;
}

bool StageState::HasItemInArmy(const std::string& itemName) const
{
    if (fallenUnits != nullptr) {
        for (const Person* p : *fallenUnits) {
            for (const Item* item : p->items) {
                if (item->name == itemName) return true;
            }
        }
    }
    if (convoy != nullptr) {
        for (const std::vector<Item*>& list : *convoy) {
            // These items are read without a null test; RemoveDefeatedPerson skips null entries
            // when it fills the convoy.
            for (const Item* item : list) {
                if (item->name == itemName) return true;
            }
        }
    }
    return false;
}

bool StageState::HasShienkaiwaLabel(const std::string& text, int charaA, int charaB, int level) const
{
    // The order of the names counts, and the whole line must match, so level 1 isn't found in a
    // line ending in _10.
    const std::string wanted = ";" + NameOf(charaA) + "_" + NameOf(charaB) + "_" + std::to_string(level);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(start, end - start);
        // A line of a CR LF text keeps its carriage return until here; an LF
        // text's lines keep every character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == wanted) return true;
        if (last) break;
        start = end + 1;
    }
    return false;
}

bool StageState::IsEnterableMasu(const Person* unit, int tile, int x, int y) const
{
    if (terrain == nullptr) return false;
    if (x < 0 || y < 0 || x >= terrain->Width() || y >= terrain->Height()) return false;
    // Compares the cost of this one cell with the unit's full move, not with what is left of it,
    // so SearchRoute can plan routes longer than one turn's walk.
    if (unit != nullptr) return MapState::GetMasMoveCost(unit->GetJob(), tile, unit) <= unit->GetMove();
    const Person* first = units != nullptr && !units->empty() ? units->front() : nullptr;
    // With no unit given, job 1 and a limit of 5 stand in; the first unit, or null if there is
    // none, goes along to the cost lookup.
    return MapState::GetMasMoveCost(1, tile, first) <= 5;
}

int StageState::FindDoorBeside(int& x, int& y) const
{
    if (currentPerson == nullptr || terrain == nullptr) return 0;
    const int cx = currentPerson->GetMasX(), cy = currentPerson->GetMasY();
    static const int kSides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}; // right, left, below, above
    // The first match in kSides order wins: with matching tiles to the right of and above a unit
    // at (5, 5), the result is (6, 5). x and y are written only on a match.
    for (const auto& side : kSides) {
        const int nx = cx + side[0], ny = cy + side[1];
        const int tile = terrain->GetMasIndex2(nx, ny);
        const int kind = tile == 3042 ? 1 : tile == 3325 ? 2 : 0;
        if (kind != 0) {
            x = nx;
            y = ny;
            return kind;
        }
    }
    return 0;
}

bool StageState::IsFreeEnterableMasu(int x, int y, const Person* unit)
{
    if (terrain == nullptr) return false;
    if (x < 0 || y < 0 || x >= terrain->Width() || y >= terrain->Height()) return false;
    // A unit on the cell rules it out whichever side it is on, with no exception for the given
    // unit itself.
    if (GetPersonOnMasu(x, y) != nullptr) return false;
    return IsEnterableMasu(unit, terrain->GetMasChikei(x, y, true), x, y);
}
