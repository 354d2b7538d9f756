/*
 * Gives the level cap by class id; unlisted values get 20.
 */
#include "rules/LevelUp.h"

int GetMaxLevel(E_Job job)
{
    switch (static_cast<int>(job)) {
    case 20:
    case 23:
    case 24:
    case 25:
    case 27:
    case 29:
    case 35: return 30;
    default: return 20;
    }
}
