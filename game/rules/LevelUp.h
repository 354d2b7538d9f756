// Level-up and class change: the level cap of a class.
#pragma once

#include "rules/Enums.h"

// 30 for classes 20, 23, 24, 25, 27, 29 and 35; 20 for every other class.
int GetMaxLevel(E_Job job);
