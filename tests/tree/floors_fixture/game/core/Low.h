// A foundation header that wrongly reads a rule.
#pragma once

#include "rules/High.h"
#include "win32/Text.h"
