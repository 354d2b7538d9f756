// Free cells near a cell, for units placed or sent somewhere by the story or
// the computer; the player's route through a unit's move cells, the walk
// along a route and what its end starts; the camera's glide onto the current
// unit.
#include "stage/StageState.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <vector>

#include "ExlornGuard.h"

#include "battle/AttackState.h"
#include "core/GameFunctions.h"
#include "core/Input.h"
#include "core/SystemSettei.h"
#include "rules/Item.h"
#include "rules/MapState.h"
#include "rules/Person.h"
#include "rules/Zahyou.h"

using exlorn::Form;

bool StageState::GetSpace(std::vector<Zahyou>& cells, unsigned start, int& outX, int& outY, Person* unit,
                          bool inMoveRange)
{
    return exlorn::Guard(Form::A, "StageState::GetSpace", [&]() -> bool {
        const int width = terrain != nullptr ? terrain->Width() : 0;
        const int height = terrain != nullptr ? terrain->Height() : 0;
        const long long most = static_cast<long long>(height - 1) * (width - 1);
        long long examined = 0;
        // The list grows while it is read: by index, never by reference.
        for (std::size_t i = start; i < cells.size() && examined < most; ++i, ++examined) {
            const int x = cells[i].x;
            const int y = cells[i].y;
            if (IsFreeEnterableMasu(x, y, unit) && (!inMoveRange || IsInMoveRange(currentPerson, x, y))) {
                outX = x;
                outY = y;
                return true;
            }
            for (const auto& step : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
                Zahyou next;
                next.x = x + step.first;
                next.y = y + step.second;
                cells.push_back(next);
            }
        }
        return false;
    });
}

bool StageState::GetSpaceArroundPerson(int x, int y, int& outX, int& outY, Person* unit, bool inMoveRange)
{
    return exlorn::Guard(Form::A, "StageState::GetSpaceArroundPerson", [&]() -> bool {
        std::vector<Zahyou> cells(1);
        cells[0].x = x;
        cells[0].y = y;
        return GetSpace(cells, 0, outX, outY, unit, inMoveRange);
    });
}

// ---- the player's route and the walk ----

void StageState::PersonNormalMove(Person* unit, int x, int y)
{
    exlorn::Guard(Form::A, "StageState::PersonNormalMove", [&] { NormalRoute(unit, x, y); });
}

void StageState::NormalRoute(Person* unit, int x, int y)
{
    if (unit == nullptr) return;
    int left = -1;
    EnterCriticalSection(&unit->moveCellLock);
    for (const Zahyou& cell : unit->moveCells) {
        if (cell.x == x && cell.y == y) {
            left = cell.value;
            break;
        }
    }
    LeaveCriticalSection(&unit->moveCellLock);
    if (left < 0 || GetPersonOnMasu(x, y) != nullptr) return;
    // The search costs its cells by the current unit's class.
    Person* const before = currentPerson;
    currentPerson = unit;
    std::deque<Zahyou> path;
    const bool found = SearchPath(x, y, unit->GetMasX(), unit->GetMasY(), path, left, unit->GetMove());
    currentPerson = before;
    if (!found) return;
    // The route is walked from its back: its first entry is (x, y).
    for (auto step = path.rbegin(); step != path.rend(); ++step) unit->route.push_back(*step);
}

bool StageState::SearchPath(int tx, int ty, int cx, int cy, std::deque<Zahyou>& path, int left, int move)
{
    const int cost = GetMoveCost(currentPerson, path);
    // 1-2. The target reached with the most movement left, or no way on.
    if (cx == tx && cy == ty && move - cost >= left) return true;
    if (move - cost <= left) return false;
    // 3. A unit of the other side blocks the cell.
    if (const Person* on = GetPersonOnMasu(cx, cy)) {
        const bool blocks = phase == 1 ? on->side != 0 : on->side == 0;
        if (blocks) return false;
    }
    // 4. Enterable, and the target still within reach.
    if (terrain == nullptr || cx < 0 || cy < 0 || cx >= terrain->Width() || cy >= terrain->Height()) return false;
    if (!IsEnterableMasu(currentPerson, terrain->GetMasChikei(cx, cy, true), cx, cy)) return false;
    if (std::abs(tx - cx) + std::abs(ty - cy) > move - cost) return false;
    // 5. Right, left, down, up; the first success ends the search.
    static const int kSteps[4][3] = {{1, 0, 2}, {-1, 0, 1}, {0, 1, 0}, {0, -1, 3}};
    for (const auto& step : kSteps) {
        path.push_back(Zahyou{cx + step[0], cy + step[1], 0, step[2]});
        if (SearchPath(tx, ty, cx + step[0], cy + step[1], path, left, move)) return true;
        path.pop_back();
    }
    return false;
}

int StageState::GetMoveCost(Person* unit, std::deque<Zahyou> path)
{
    return exlorn::Guard(Form::A, "StageState::GetMoveCost", [&]() -> int {
        if (unit == nullptr || terrain == nullptr) return 0;
        int cost = 0;
        const int job = unit->GetJob();
        for (const Zahyou& cell : path)
            cost += MapState::GetMasMoveCost(job, terrain->GetMasChikei(cell.x, cell.y, true), unit);
        return cost;
    });
}

void StageState::WalkMove()
{
    exlorn::Guard(Form::A, "StageState::WalkMove", [&] { WalkStep(); });
}

void StageState::WalkStep()
{
    Person* unit = currentPerson;
    if (unit == nullptr) return;
    // 1. One step of the route, taken from its back.
    if (!unit->route.empty()) {
        const Zahyou step = unit->route.back();
        if (unit->mapX == step.x && unit->mapY == step.y) {
            unit->route.pop_back();
            return;
        }
        unit->facing = step.kind;
        double speed = unit->GetMoveSpeed();
        if ((gPadState & PAD_DECIDE) != 0 && GetDecideHoldTime() >= 167) speed = 1.0;
        // Each axis: a step sound whenever it lands on the step's line.
        auto advance = [&](double& position, int goal) {
            const double gap = goal - position;
            if (std::abs(gap) < speed) {
                position = goal;
                unit->PlayStepSound();
            } else {
                position += gap > 0 ? speed : -speed;
            }
        };
        advance(unit->mapX, step.x);
        advance(unit->mapY, step.y);
        return;
    }
    // 2. Arrived.
    if (phase == 1) {
        SetShuuiOf(unit);
        mode = STAGE_PERSON_COMMAND;
        return;
    }
    switch (cpuDecision) {
    case 0: ArriveMasu(unit); break;
    case 1:
    case 4: {
        const bool staff = cpuDecision == 4;
        const int d = std::abs(unit->GetMasX() - cpuTargetX) + std::abs(unit->GetMasY() - cpuTargetY);
        *cursorX = cpuTargetX;
        *cursorY = cpuTargetY;
        if (!staff) {
            if (unit->equipped == nullptr) unit->EquipItemForKyori(d, false);
        } else {
            const Item* item = unit->equipped;
            const bool suits =
                item != nullptr && item->kind == BUKI_TUE && item->CoversRange(d) && CanUseTueOn(cpuTarget, item->name);
            if (!suits) unit->EquipItemForKyori(d, true);
        }
        unit->target = cpuTarget;
        if (cpuTarget == nullptr || battle == nullptr || units == nullptr) {
            // Nothing to fight: the unit ends its turn where it stands.
            ArriveMasu(unit);
            break;
        }
        battle->SetBattle(unit, cpuTarget, *units, supportTable, MapId(), staff, staff ? false : IsTrioAttack());
        mode = STAGE_BATTLE;
        battle->MakeAttackList();
        break;
    }
    default: break;
    }
}

// ---- the camera onto the current unit ----

namespace {
// Lives across uses, as the glide's frame count of the last focus.
int gFocusCounter = 0;
} // namespace

void StageState::FocusPersonMove()
{
    Person* unit = currentPerson;
    if (unit != nullptr) {
        // 1. A small nudge first.
        if (gFocusCounter <= 2) {
            *cursorX += static_cast<double>(1.0f / 12.0f);
            ++gFocusCounter;
        }
        // 2. Onto the unit.
        const int speed = Setting(SystemSettei::GAME_SPEED);
        if (speed == 2) {
            *cursorX = unit->mapX;
            *cursorY = unit->mapY;
        } else {
            MoveToTargetEaseF(unit->mapX, unit->mapY, *cursorX, *cursorY, 2);
        }
        if (*cursorX == unit->mapX) {
            if (gFocusCounter == 3) {
                unit->acted = 1;
                unit->undoAllowed = 0;
            }
            if (gFocusCounter == 13) {
                currentPerson = nullptr;
                mode = STAGE_NORMAL;
                gFocusCounter = 1;
            } else {
                ++gFocusCounter;
            }
        }
    }
    // 3. The camera follows.
    ScrollCamera(*cursorX, *cursorY);
}
