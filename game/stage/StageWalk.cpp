// Free cells near a cell, for units placed or sent somewhere by the story or
// the computer.
#include "stage/StageState.h"

#include <vector>

#include "ExlornGuard.h"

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
