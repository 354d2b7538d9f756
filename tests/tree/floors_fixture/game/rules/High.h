// A rule that reads the foundation, as it may.
#pragma once

#include "core/Low.h"
