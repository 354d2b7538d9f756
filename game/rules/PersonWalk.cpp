// One frame of a unit's scripted walk.
#include <cmath>

#include "rules/Person.h"

namespace {

// A coordinate reached by a walk: the target rounded half away from zero.
double Arrive(double target) { return std::round(target); }

} // namespace

void MovePersonStep(Person* unit)
{
    if (unit == nullptr || unit->walking == 0) return;
    const double s = unit->walkSpeed;
    const double tx = unit->walkTargetX;
    const double ty = unit->walkTargetY;
    double& x = unit->mapX;
    double& y = unit->mapY;
    if (x > tx) {
        unit->facing = 1;
        x = x > tx + s ? x - s : Arrive(tx);
    } else if (x < tx) {
        unit->facing = 2;
        x += s;
        if (x >= tx) x = Arrive(tx);
    }
    if (y > ty) {
        unit->facing = 3;
        y = y > ty + s ? y - s : Arrive(ty);
    } else if (y < ty) {
        unit->facing = 0;
        y += s;
        if (y >= ty) y = Arrive(ty);
    }
    if (x == tx && y == ty) unit->walking = 0;
}
