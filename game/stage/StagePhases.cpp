// The map scene's phases and the computer's turn: terrain healing, the route
// search the computer's units walk by, reinforcements, defeated units, the
// map's support conversations and the trios.
#include "stage/StageState.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ExlornGuard.h"

#include "battle/Cpu.h"
#include "core/GameFunctions.h"
#include "core/Trace.h"
#include "rules/ClassFacts.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/ShienkaiwaTable.h"
#include "rules/Zahyou.h"

namespace {

std::string NameOf(int chara)
{
    const char* name = GetCharaName(static_cast<E_Chara>(chara));
    return name != nullptr ? name : "";
}

} // namespace

// ---- phase starts ----

namespace {

// The banner shows for this many frames before the phase begins.
constexpr int kBannerFrames = 120;

} // namespace

// Expects one call per frame with phaseCounter starting at 0. Call 1 opens the turn, call 120
// queues the terrain heal, and call 121 switches the phase and resets the counter, so the next
// phase start counts afresh.
void StageState::PlayerTurnStartMove()
{
    ++phaseCounter;
    if (phaseCounter == 1) {
        ++turn;
        StartRangesOnce();
        ReleaseImagesIfLowVram(6400000);
    }
    if (phaseCounter == kBannerFrames) PushTerrainHeal();
    if (phaseCounter <= kBannerFrames) return;

    PlaySound(playerMusic, "SND", 0, false);
    ResetFacing();
    phase = 1;
    mode = STAGE_HEAL_QUEUE;
    phaseCounter = 0;
    if (units != nullptr) {
        for (Person* p : *units) {
            p->acted = 0;
            p->undoAllowed = 1;
            // The order of the tests matters: the counter is lowered only while positive, so a
            // unit at 0 stays there and the form ends once. With 2 turns left, the first player
            // phase leaves 1 and the second reaches 0.
            if (p->job == JOB_COMMAND && p->transformTurns > 0 && --p->transformTurns == 0) {
                // The transformation wears off.
                p->copiedCharaId = 201;
                p->transformLink = nullptr;
                p->equipped = nullptr;
                if (p->HP > p->GetMaxHP()) p->SetHP(p->GetMaxHP(), false);
                p->rangesValid = 0;
            }
            if (p->resistanceBonus > 0) --p->resistanceBonus;
            p->mapX = RoundToCell(p->mapX);
            p->mapY = RoundToCell(p->mapY);
        }
    }
    trace::Fields("stage phase", {1, turn});
}

void StageState::EnemyTurnStartMove()
{
    ++phaseCounter;
    if (phaseCounter == kBannerFrames) {
        PushTerrainHeal();
        // Map 16: character 45 grows stronger while the first ten turns last.
        if (MapId() == 16) {
            Person* p = GetPersonFromId(45);
            if (p != nullptr && p->shownHP > 0 && p->side != 0 && turn <= 10) {
                ++p->strength;
                ++p->skill;
                ++p->speed;
                ++p->luck;
                ++p->defence;
                ++p->resistance;
            }
        }
    }
    if (phaseCounter <= kBannerFrames) return;

    PlaySound(enemyMusic, "SND", 0, false);
    ResetFacing();
    phase = 0;
    mode = STAGE_HEAL_QUEUE;
    phaseCounter = 0;
    if (units != nullptr) {
        for (Person* p : *units) {
            if (p->side == 0 && p->HP > 0) {
                p->acted = 0;
                p->undoAllowed = 1;
            }
        }
    }
    if (cpu != nullptr) {
        // Emptied even when units is null, so no pointers from an earlier turn remain. The names
        // take the player's view: foes gets side 0, which moves in this phase.
        cpu->allies.clear();
        cpu->foes.clear();
        if (units != nullptr) {
            for (Person* p : *units) {
                if (p->HP == 0) continue;
                (p->side != 0 ? cpu->allies : cpu->foes).push_back(p);
            }
        }
    }
    trace::Fields("stage phase", {0, turn});
}

// ---- terrain healing ----

void StageState::PushTerrainHeal()
{
    if (units == nullptr || terrain == nullptr) return;
    for (Person* p : *units) {
        if (p->HP == 0 || p->side != phase) continue;
        int tile = terrain->GetMasChikeiAt(p->mapX, p->mapY, true);
        if (tile >= 30000) tile -= 30000; // a ground model names its tile
        if (tile != 3282 && tile != 3283 && tile != 3292) continue;
        const unsigned maximum = p->GetMaxHP();
        if (p->HP >= maximum) continue;
        // A fifth of the maximum, rounded to the nearest whole: 27 gives 5.4 and so 5, 28 gives
        // 5.6 and so 6. The amount isn't cut to the missing hit points here.
        healQueue.push_back(KaihukuEntry{p, static_cast<int>(std::round(maximum * 0.2))});
    }
}

// ---- the route search ----

bool StageState::SearchRoute(Person* unit, std::vector<Zahyou>& route, int tx, int ty, bool exact)
{
    // A breadth-first search: the route has the fewest steps, while cost is only added up along
    // it, not minimised. With exact the goal is (tx, ty) itself, otherwise the first cell found
    // from which a usable weapon reaches it. On failure route is left as it was.
    if (unit == nullptr || terrain == nullptr) return false;
    const int width = terrain->Width(), height = terrain->Height();
    if (width <= 0 || height <= 0) return false;
    auto onMap = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };

    // Cells held by units of another side, and the cells already visited.
    std::vector<unsigned char> blocked(static_cast<std::size_t>(width) * height, 0);
    std::vector<unsigned char> visited(blocked.size(), 0);
    if (units != nullptr) {
        for (const Person* p : *units) {
            const int px = p->GetMasX(), py = p->GetMasY();
            // Living units of another side block; cells held by the unit's own side can be crossed
            // and can even end the route.
            if (p->HP > 0 && p->side != unit->side && onMap(px, py)) blocked[py * width + px] = 1;
        }
    }
    // The reach of the unit's usable weapons, for the search without `exact`.
    std::vector<std::pair<int, int>> reach;
    if (!exact) {
        for (const Item* item : unit->items) {
            if (item != nullptr && item->kind != BUKI_TUE && unit->CanEquip(item))
                reach.emplace_back(item->minRange, item->maxRange);
        }
    }
    // Distance is counted in steps along rows and columns. A weapon of range 2 to 3 accepts a cell
    // two steps from the target, but not one directly beside it. With no usable weapon nothing
    // qualifies and the search fails.
    auto reaches = [&](int x, int y) {
        const int d = std::abs(tx - x) + std::abs(ty - y);
        for (const auto& r : reach) {
            if (r.first <= d && d <= r.second) return true;
        }
        return false;
    };

    struct Node {
        int x, y, cost, direction, parent;
    };
    std::vector<Node> nodes;
    const int sx = unit->GetMasX(), sy = unit->GetMasY();
    // The start has no parent and no direction, both -1. It isn't tested as a goal, so a route
    // that is found holds at least one step.
    nodes.push_back(Node{sx, sy, 0, -1, -1});
    if (onMap(sx, sy)) visited[sy * width + sx] = 1;
    // Each row is the x step, the y step and the direction number stored in the node; the row
    // order settles ties between equally short routes.
    static const int kSteps[4][3] = {{1, 0, 2}, {-1, 0, 1}, {0, 1, 0}, {0, -1, 3}};

    int found = -1;
    for (std::size_t i = 0; i < nodes.size() && found < 0; ++i) {
        // A copy, since push_back below may move the vector's storage and leave a reference
        // dangling.
        const Node from = nodes[i];
        for (const auto& step : kSteps) {
            const int x = from.x + step[0], y = from.y + step[1];
            const bool inside = onMap(x, y);
            if (inside && visited[y * width + x]) continue;
            const bool isTarget = x == tx && y == ty;
            int tile = 0;
            // An exact target skips the blocking and entry tests and may even lie off the map,
            // where its tile counts as 0. This lets a route end on an occupied cell.
            if (exact && isTarget) {
                tile = inside ? terrain->GetMasChikei(x, y, true) : 0;
            } else {
                if (!inside) continue;
                tile = terrain->GetMasChikei(x, y, true);
                if (blocked[y * width + x] || !IsEnterableMasu(unit, tile, x, y)) continue;
            }
            // Marked when queued, not when expanded, so a cell is queued once.
            if (inside) visited[y * width + x] = 1;
            const int cost = from.cost + MapState::GetMasMoveCost(unit->GetJob(), tile, unit);
            nodes.push_back(Node{x, y, cost, step[2], static_cast<int>(i)});
            if (exact ? isTarget : reaches(x, y)) {
                found = static_cast<int>(nodes.size()) - 1;
                break;
            }
        }
    }
    if (found < 0) return false;
    // Walks the parents back from the goal, so route receives the goal first and the unit's own
    // cell last, with cost 0 and direction -1.
    for (int n = found; n >= 0; n = nodes[n].parent)
        route.push_back(Zahyou{nodes[n].x, nodes[n].y, nodes[n].cost, nodes[n].direction});
    return true;
}

// ---- reinforcements ----

void StageState::QueueEngun()
{
    if (engunList == nullptr) return;
    for (Engun& entry : *engunList) {
        if (entry.turn != static_cast<int>(turn) || entry.done != 0) continue;
        std::string name;
        int x = 0, y = 0;
        ReadEngunText(entry.text, name, x, y);
        if (GetPersonOnMasu(x, y) != nullptr) {
            // An occupied cell postpones the entry by ten turns: one due on turn 4 is tried again
            // on turn 14. The loop's reference makes the change stick in engunList.
            entry.turn += 10;
            trace::Fields("stage engun-wait", {x, y, entry.turn});
            continue;
        }
        entry.done = 1;
        entry.x = x;
        entry.y = y;
        engunQueue.push_back(entry);
    }
}

// ---- a defeated unit ----

void StageState::RemoveDefeatedPerson(Person* unit, Person* victor)
{
    if (unit == nullptr) return;
    if (unit->side == 0 && convoy != nullptr) {
        EnterCriticalSection(&unit->itemLock);
        for (Item* item : unit->items) {
            if (item == nullptr) continue;
            // The convoy has seven lists; a kind outside them goes to the last.
            const int kind = item->kind < 0 || item->kind > 6 ? 6 : item->kind;
            if (static_cast<int>(convoy->size()) <= kind) convoy->resize(7);
            (*convoy)[kind].push_back(item);
        }
        // The convoy now holds these pointers, so the unit must drop both its list and its
        // equipped item.
        unit->items.clear();
        unit->equipped = nullptr;
        LeaveCriticalSection(&unit->itemLock);
    }
    unit->deathChapter = MapId();
    if (victor != nullptr) ++victor->kills;
    ClearPersonRange(unit);
    ResetRangeAround(unit);
    trace::Fields("stage fall", {unit->charaId, unit->GetMasX(), unit->GetMasY()});
}

// ---- support conversations and trios ----

void StageState::SetShienkaiwaList(const std::string& text)
{
    if (supportTable == nullptr) return;
    std::vector<TalkEntry>& talks = TalkList(MapId());
    for (int a = 0; a < ShienkaiwaTable::kCharas; ++a) {
        for (int b = 0; b < ShienkaiwaTable::kCharas; ++b) {
            const int s = supportTable->GetState(a, b);
            if (s < 1 || s > 3) continue;
            // States 1 to 3 map to Done indices 0 to 2. The text scan comes last because it can
            // walk the whole text for a single pair.
            if (supportTable->Done(a, b, s - 1) != 0) continue;
            if (!HasShienkaiwaLabel(text, a, b, s)) continue;
            talks.push_back(TalkEntry{a, b, s});
        }
    }
}

int StageState::GetTrioGroup(const std::string& name)
{
    static const int kFirsts[3] = {13, 27, 49};
    for (int group = 0; group < 3; ++group) {
        for (int i = 0; i < 3; ++i) {
            // Matches by name, not id: the name of character 28 falls in the second row (27 to 29)
            // and gives 2. A name that matches none of the nine gives 0.
            if (name == NameOf(kFirsts[group] + i)) return group + 1;
        }
    }
    return 0;
}
