// The map scene's mode 1: the player's free step, and in the computer's
// phase its units acting one after another (the unit picked, its decision
// asked and carried out, the cell it walks toward).
#include "stage/StageState.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExlornGuard.h"
#include "win32/Thread.h"

#include "battle/Cpu.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SoundIds.h"
#include "core/SystemSettei.h"
#include "core/Trace.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/Zahyou.h"

using exlorn::Form;

namespace {

constexpr int kNoDecision = 8; // the scene's own value: a decision is still to be made

constexpr int kThief = 25;
constexpr int kThiefFleeing = 7;

// Compares x and y alone; the other two fields of a Zahyou do not count.
bool InCells(const std::vector<Zahyou>& cells, int x, int y)
{
    return std::any_of(cells.begin(), cells.end(), [&](const Zahyou& c) { return c.x == x && c.y == y; });
}

} // namespace

// ---- the player's free step ----

void StageState::NormalMove()
{
    exlorn::Guard(Form::A, "StageState::NormalMove", [&] {
        CursorMove(gPadState);
        // The cursor can stand between cells. The cast cuts off the fraction, so at 4.5 cx is 4
        // and onCell is false; confirming a unit on its own cell needs both coordinates whole.
        const int cx = static_cast<int>(*cursorX), cy = static_cast<int>(*cursorY);
        const bool onCell = *cursorX == cx && *cursorY == cy;

        if (DecidePressed()) {
            bool chosen = false; // 2.2 to 2.4 ran
            if (hoveredPerson == nullptr && currentPerson == nullptr) {
                PlaySe(kSeDecide, false);
                mode = STAGE_TURN_COMMAND;
                gDecideLock = 1;
            } else if (currentPerson == nullptr) {
                PlaySe(kSeSelect, false);
                if (hoveredPerson->side != 0) {
                    savedMode = mode;
                    mode = STAGE_STATUS;
                    statusPerson = hoveredPerson;
                } else if (hoveredPerson->acted != 0) {
                    mode = STAGE_TURN_COMMAND;
                } else {
                    currentPerson = hoveredPerson;
                }
                gDecideLock = 1;
                // Lets the route check at the end run for the unit just selected: if it still
                // holds a route that ends at the cursor, the same press starts the walk.
                chosen = true;
            } else if (onCell && currentPerson->mapX == cx && currentPerson->mapY == cy) {
                currentPerson->moveStartX = cx;
                currentPerson->moveStartY = cy;
                mode = STAGE_WALK;
                PlaySe(kSeDecide, false);
                gDecideLock = 1;
                chosen = true;
            } else {
                const std::vector<Zahyou>& route = currentPerson->route;
                // A route's front() is its destination. A press there keeps the route, a press on
                // another free cell plans a new one, and a press on an occupied cell leaves the
                // old route standing.
                const bool endsHere = !route.empty() && route.front().x == cx && route.front().y == cy;
                if (!endsHere && GetPersonOnMasu(cx, cy) == nullptr) {
                    currentPerson->route.clear();
                    PersonNormalMove(currentPerson, cx, cy);
                }
                chosen = true;
            }
            // The walk starts once the route ends under the cursor, whether this press or an
            // earlier one planned it.
            if (chosen && currentPerson != nullptr && !currentPerson->route.empty() &&
                currentPerson->route.front().x == cx && currentPerson->route.front().y == cy) {
                currentPerson->moveStartX = currentPerson->mapX;
                currentPerson->moveStartY = currentPerson->mapY;
                mode = STAGE_WALK;
                PlaySe(kSeDecide, false);
                gDecideLock = 1;
            }
        }

        if (ButtonPressed(PAD_Y, gYLock) && hoveredPerson != nullptr) {
            savedMode = mode;
            mode = STAGE_STATUS;
            statusPerson = hoveredPerson;
            PlaySe(kSeDecide, false);
            gYLock = 1;
        }
        if (ButtonPressed(PAD_X, gXLock) && phase == 1) {
            enemyRange = enemyRange != 0 ? 0 : 1;
            PlaySe(kSeDecide, false);
            gXLock = 1;
        }
    });
}

// ---- the computer's phase ----

void StageState::EnemyNormalMove()
{
    exlorn::Guard(Form::A, "StageState::EnemyNormalMove", [&] {
        // Matches the test PickNPC makes with an empty skip list, so while it succeeds and nobody
        // is current, NPCMove finds a unit.
        const bool anyLeft = std::any_of(cpu->allies.begin(), cpu->allies.end(),
                                         [](const Person* p) { return p->HP > 0 && p->acted == 0; });
        if (anyLeft) {
            NPCMove(cpu);
        } else {
            mode = STAGE_PLAYER_TURN_START;
        }
    });
}

// Takes the first unit in list order that has HP, has not acted and whose charaId is not in skip.
// On false, currentPerson keeps its old value.
bool StageState::PickNPC(Cpu* player, const std::vector<int>& skip)
{
    for (Person* unit : player->allies) {
        if (unit->HP == 0 || unit->acted != 0) continue;
        if (std::find(skip.begin(), skip.end(), unit->charaId) != skip.end()) continue;
        currentPerson = unit;
        CalcRange(unit, false);
        return true;
    }
    return false;
}

// Advances one unit by one step per call: pick it, ask for its decision, bring the cursor to it,
// carry the decision out. currentPerson, cpuDecision, cpuMoveX, cpuMoveY and cpuTarget hold the
// progress between calls.
void StageState::NPCMove(Cpu* player)
{
    exlorn::Guard(Form::A, "StageState::NPCMove", [&] {
        // 1. The next unit in list order.
        if (currentPerson == nullptr) {
            PickNPC(player, {});
            // Drops the decision of the unit before; otherwise the next call could carry it out
            // for the new unit.
            cpuDecision = kNoDecision;
            return;
        }
        Person* unit = currentPerson;

        // 2. Its decision, asked until it is made.
        if (cpuDecision == kNoDecision || cpuDecision == CPU_WAIT) {
            int x = -1, y = -1;
            Person* target = nullptr;
            cpuMoveX = -1; // no cell left over from the unit before
            cpuMoveY = -1;
            cpuDecision = player->Thinking(unit, x, y, target, static_cast<int>(turn), this);
            if (target != nullptr) {
                cpuTarget = target;
                cpuTargetX = target->GetMasX();
                cpuTargetY = target->GetMasY();
            }
            if (x != -1) {
                cpuMoveX = x;
                cpuMoveY = y;
            }
            // A walk with nowhere to go (a thief with nothing left to loot).
            if (cpuDecision == CPU_WALK && cpuMoveX == -1) cpuDecision = CPU_NONE;
            // CPU_WAIT is asked again on the next call, so it is kept out of the trace.
            if (cpuDecision != CPU_WAIT) {
                trace::Fields("stage think",
                              {unit->GetMasX(), unit->GetMasY(), cpuDecision, cpuMoveX, cpuMoveY,
                               target != nullptr ? target->GetMasX() : -1, target != nullptr ? target->GetMasY() : -1});
            }
        } else if (Setting(SystemSettei::GAME_SPEED) == 2 && cpuDecision == CPU_NONE) {
            // At speed setting 2 a unit with nothing to do ends its move here, without passing
            // through STAGE_FOCUS_PERSON.
            ArriveMasu(unit);
            return;
        }

        // 4. The cursor goes to the unit first.
        if (*cursorX != unit->GetMasX() || *cursorY != unit->GetMasY()) {
            if (Setting(SystemSettei::GAME_SPEED) < 2) {
                MoveToTargetEaseF(unit->mapX, unit->mapY, *cursorX, *cursorY, 2);
                ScrollCamera(*cursorX, *cursorY);
            } else {
                *cursorX = unit->mapX;
                *cursorY = unit->mapY;
            }
            return;
        }

        // 3. The decision carried out.
        switch (cpuDecision) {
        case CPU_WAIT: ScrollCamera(*cursorX, *cursorY); return;
        case CPU_WALK: {
            unit->route.clear();
            std::vector<Zahyou> cells;
            {
                // Copied under the lock so that GetNPCDestination can go through the cells without
                // holding it.
                win32::CriticalSectionScope lock(unit->moveCellLock);
                cells = unit->moveCells;
            }
            const Zahyou to = GetNPCDestination(unit, cells, cpuMoveX, cpuMoveY, true);
            if (to.x == unit->GetMasX() && to.y == unit->GetMasY() && unit->GetJob() == kThief &&
                unit->cpuType == kThiefFleeing) {
                // The return also passes over the rule at the end, which would set cpuType
                // straight back to kThiefFleeing. The next call asks Thinking again.
                unit->cpuType = 1; // nowhere to flee: it turns back
                cpuDecision = kNoDecision;
                return;
            }
            PersonNormalMove(unit, to.x, to.y);
            mode = STAGE_WALK;
            *cursorX = to.x;
            *cursorY = to.y;
            break;
        }
        case CPU_ATTACK:
        case CPU_HEAL:
            unit->route.clear();
            PersonNormalMove(unit, cpuMoveX, cpuMoveY);
            cpuTargetX = cpuTarget->GetMasX();
            cpuTargetY = cpuTarget->GetMasY();
            unit->target = cpuTarget;
            mode = STAGE_WALK;
            SetCursorToPerson(cpuTarget);
            break;
        case CPU_NONE: mode = STAGE_FOCUS_PERSON; break;
        case CPU_LEAVE:
            mode = STAGE_FOCUS_PERSON;
            // With HP at 0 the unit no longer passes the tests in PickNPC and EnemyNormalMove, so
            // the phase goes on without it.
            unit->SetHP(0, true);
            break;
        default: break;
        }
        // A thief that has acted flees.
        if (unit->GetJob() == kThief && unit->cpuType != kThiefFleeing && unit->charaId != 51)
            unit->cpuType = kThiefFleeing;
    });
}

// Turns a wished-for cell into one for this turn. With toward set it tries the cell itself, then
// the path to it; without a path, or with toward false, it takes the nearest reachable free cell.
// If nothing fits, the unit stays on its own cell.
Zahyou StageState::GetNPCDestination(Person* unit, const std::vector<Zahyou>& cells, int tx, int ty, bool toward)
{
    const Zahyou own{unit->GetMasX(), unit->GetMasY(), 0, 0};
    const int width = terrain->Width(), height = terrain->Height();
    auto onMap = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    auto enterable = [&](int x, int y) {
        return onMap(x, y) && IsEnterableMasu(unit, terrain->GetMasChikei(x, y, true), x, y);
    };

    if (toward) {
        if (InCells(cells, tx, ty) && GetPersonOnMasu(tx, ty) == nullptr) return Zahyou{tx, ty, 0, 0};
        std::vector<Zahyou> path;
        if (SearchRoute(unit, path, tx, ty, false)) {
            // From the far end back toward the unit: the first cell of the
            // path it can reach this turn.
            for (const Zahyou& c : path) {
                // If the first five cells of the path are out of reach, the sixth is the first one
                // examined.
                if (!InCells(cells, c.x, c.y)) continue;
                if (GetPersonOnMasu(c.x, c.y) != nullptr) {
                    // An occupied cell is replaced by a free one near it; if there is none, the
                    // loop goes on to the next cell closer to the unit.
                    int fx = 0, fy = 0;
                    if (GetSpaceArroundPerson(c.x, c.y, fx, fy, currentPerson, true)) return Zahyou{fx, fy, 0, 0};
                } else if (enterable(c.x, c.y)) {
                    return Zahyou{c.x, c.y, 0, 0};
                }
            }
            return own;
        }
        // Staying put is how NPCMove sees that a fleeing thief has nowhere to go; the nearest-cell
        // search below would hide it.
        if (unit->GetJob() == kThief && unit->cpuType == kThiefFleeing) return own;
    }

    // The reachable free cell nearest to (tx, ty).
    const Zahyou* best = nullptr;
    // Distance is the sum of the x and y differences, and cells 100 or more away are not taken.
    // The strict comparison keeps the first of equals: for a target at (10, 10), the cells (8, 9)
    // and (9, 8) both give 3 and the one listed first wins.
    int bestDistance = 100;
    for (const Zahyou& c : cells) {
        if (!enterable(c.x, c.y) || GetPersonOnMasu(c.x, c.y) != nullptr) continue;
        const int d = std::abs(c.x - tx) + std::abs(c.y - ty);
        if (d < bestDistance) {
            best = &c;
            bestDistance = d;
        }
    }
    return best != nullptr ? Zahyou{best->x, best->y, 0, 0} : own;
}
